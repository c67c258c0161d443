/*
 * Drives the settlement form through its handlers, buttons, menu items and batch method, and
 * checks what comes out: messages, the local result table, the error list and the prepared report.
 * The fixture supplies the form and collects messages in mostrados, which the tests clear between
 * steps. CorridaFasquel adds a selected company, a date and a hook that copies each preview; its
 * subclasses damage the database through prepararBase to provoke failures. FormaInterpuesta can
 * stand between the report data module and the form to fail one employee or act in the middle of a
 * run. A run needs a company, a date and an open employee list, in that order.
 */
#include "formafixture.h"

#include "DFasquelForma.h"
#include "UGnLibre.h"
#include "clientdataset.h"
#include "dbgrid.h"
#include "eabort.h"
#include "formatting.h"
#include "frxpreviewform.h"
#include "frxreport.h"
#include "gauge.h"
#include "sclientdataset.h"
#include "sdcomconnection.h"
#include "vnotas.h"
#include "vxdbqbe.h"
#include "vxfecha.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>

namespace {

// One of these two texts is the last line of the summary of a run that was not interrupted.
const QString kExito = QStringLiteral("Proceso Terminado Exitosamente.");
const QString kConErrores = QStringLiteral("Proceso Terminado con Errores. Ver Detalle.");

// The form as the report data module sees it, with one employee made to fail and a look at
// the form while the listing goes on.
class FormaInterpuesta : public IFrmFasquel
{
public:
    // Only RegistrarProc adds behaviour. The other calls go straight to the real form, so a run
    // sees its true state; that form must outlive this object, which keeps just a reference.
    explicit FormaInterpuesta(IFrmFasquel &real) : m_real(real) {}
    // An employee code; the default 0 matches none of the employees used here. The codes are whole
    // numbers that a double holds exactly, so comparing with == is reliable.
    double falla = 0;                              // this employee's progress report fails
    std::function<void()> durante;                 // runs at every progress report

    QString Driver() const override { return m_real.Driver(); }
    QString CodiUsua() const override { return m_real.CodiUsua(); }
    bool CheckBox1() const override { return m_real.CheckBox1(); }
    void RegistrarProc(double c, const QString &n, int r, const QString &d, int t) override
    {
        // The callback comes first, so it also sees the employee that is about to fail. The
        // exception then leaves before the call is forwarded, and the real form does not hear of
        // that employee: with three employees it counts two.
        if (durante)
            durante();
        if (c == falla)
            throw Exception(QStringLiteral("Registro de prueba fallido"));
        m_real.RegistrarProc(c, n, r, d, t);
    }
    QString gStTipNomi() const override { return m_real.gStTipNomi(); }
    QChar gChTipCesa() const override { return m_real.gChTipCesa(); }
    int cmbEmpresaItemIndex() const override { return m_real.cmbEmpresaItemIndex(); }
    QString cmbEmpresaItemText(int i) const override { return m_real.cmbEmpresaItemText(i); }
    int VXDBQbe1Tag() const override { return m_real.VXDBQbe1Tag(); }
    SClientDataSet &QryGeneral() override { return m_real.QryGeneral(); }
    void setRecordCountText(const QString &t) override { m_real.setRecordCountText(t); }
    TCustomRemoteServer *DCOMCnction() override { return m_real.DCOMCnction(); }
    TDataSet *CdsGnEmpre() override { return m_real.CdsGnEmpre(); }
    int ExecRemoteFunction(const QString &n, const QVariantList &p, QVariantList &r,
                           QString &m) override
    {
        return m_real.ExecRemoteFunction(n, p, r, m);
    }
    int ApplicationTag() const override { return m_real.ApplicationTag(); }
    QString ApplicationTitle() const override { return m_real.ApplicationTitle(); }
    QString ParamStr(int i) const override { return m_real.ParamStr(i); }

private:
    IFrmFasquel &m_real;
};

// Focusable widgets after the given one, in tab order.
QList<QWidget *> siguientesEnTab(QWidget *desde, int cuantos)
{
    QList<QWidget *> r;
    // The focus chain is a ring, so the walk ends on coming back to its start. Widgets without tab
    // focus, such as labels, also belong to the chain and are skipped; the starting widget is not
    // part of the result.
    for (QWidget *w = desde->nextInFocusChain(); w && w != desde && r.size() < cuantos;
         w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            r.append(w);
    return r;
}

} // namespace

// ---- creation and company change -------------------------------------------------------------

TEST_F(FormaFasquel, CreationSetsTheProgramTheLayoutAndTheStatisticsPage)
{
    EXPECT_EQ(gStNombProg, QStringLiteral("VFasquel"));
    EXPECT_EQ(gChTipCesa, QLatin1Char('D'));
    EXPECT_EQ(forma->windowTitle(),
              QStringLiteral("GESTION ADMON. DE REC. HUMANOS - Nómina - Reporte de Liquidación"));
    EXPECT_EQ(forma->HelpContext, 5604005);
    EXPECT_EQ(forma->NotasVorbax->TituloForma, QStringLiteral("Liquidación Definitiva Tervaloma"));
    EXPECT_EQ(forma->DCOMCnction->ServerName, QStringLiteral("VFasquel.VFasquelDmr"));
    EXPECT_EQ(forma->DCOMCnction->ServerGUID, gStServerGUID);
    // The stored text is the one before the start-up's company change added its filter.
    EXPECT_FALSE(gStSqlEmpleado.contains(QLatin1String("cod_empl = -1")));
    // The open query is the stored text plus a filter. Later selections start from the stored
    // text, so a filter kept inside it would hold back every later list.
    EXPECT_TRUE(DtmFasquel->QryEmpleado->CommandText().startsWith(gStSqlEmpleado));

    // The monthly-base option comes first in its panel and starts ticked.
    EXPECT_TRUE(forma->CheckBox1());
    EXPECT_EQ(siguientesEnTab(forma->ChkCheckBox1, 2),
              (QList<QWidget *>{forma->EdtFecCesan, forma->VxFecCesan}));
    EXPECT_EQ(forma->LblFecCesan->buddy(), forma->EdtFecCesan);
    // Tab runs top to bottom: company, date panel, pages, then the buttons in their row.
    const QList<QWidget *> orden = siguientesEnTab(forma->cmbEmpresa, 100);
    const QList<QWidget *> esperado = {forma->ChkCheckBox1, forma->EdtFecCesan,
                                       forma->dbgrdDBGrdEmpleados, forma->btnActualizar,
                                       forma->VXDBQbe1, forma->BitBtnTodos, forma->BitBtnAcepta,
                                       forma->BitBtnImprimir, forma->btnErrores};
    // Only the order of neighbours is compared, so other focusable widgets may stand between them
    // without breaking the test.
    for (qsizetype i = 1; i < esperado.size(); ++i)
        EXPECT_LT(orden.indexOf(esperado[i - 1]), orden.indexOf(esperado[i]))
            << esperado[i]->objectName().toStdString();
    EXPECT_EQ(forma->VxFecCesan->toolTip(), QStringLiteral("Fecha"));

    // The host's company came in as a company change brings it: its row, its (empty) list,
    // its parameters, today's date; the statistics page waits for a run.
    EXPECT_TRUE(mostrados.isEmpty());
    EXPECT_EQ(forma->cmbEmpresa->currentText(), QStringLiteral("1"));
    EXPECT_EQ(Application()->Tag, 1);
    EXPECT_TRUE(forma->CdsGnEmpre->Active());
    EXPECT_EQ(forma->VXDBQbe1->Empresa, QStringLiteral("1"));
    // The list is open but holds no rows, which differs from a closed list: a closed one means
    // that opening failed.
    ASSERT_TRUE(DtmFasquel->QryEmpleado->Active());
    EXPECT_EQ(DtmFasquel->QryEmpleado->RecordCount(), 0);
    EXPECT_TRUE(DtmFasquel->QryNmParco->Active());
    EXPECT_EQ(forma->EdtFecCesan->text(), DateToStr(Date()));
    EXPECT_FALSE(forma->EstadisticasVisibles());
    EXPECT_EQ(forma->PgeProceso->currentWidget(), forma->tsGrid);
    EXPECT_EQ(forma->PgeProceso->tabText(0), QStringLiteral("Empleados a procesar"));
    EXPECT_EQ(forma->PgeProceso->tabText(1), QStringLiteral("Estadísticas del proceso"));
    EXPECT_EQ(forma->LblItemActual->text(), QStringLiteral("0 de 0"));
    EXPECT_EQ(forma->LblNomEmpl->text(), QStringLiteral("Último Empleado"));
    EXPECT_FALSE(forma->LblDesProc->isVisibleTo(forma));
    // No run has set a total yet, in agreement with "0 de 0" above.
    EXPECT_EQ(forma->GgePorProc->MaxValue(), 0);

    // Buttons and menu.
    EXPECT_EQ(forma->BitBtnAcepta->text(), QStringLiteral("&Preliminar"));
    EXPECT_EQ(forma->BitBtnAcepta->toolTip(), QStringLiteral("Presentación Preliminar"));
    EXPECT_EQ(forma->BitBtnImprimir->text(), QStringLiteral("Imprimir"));
    EXPECT_FALSE(forma->btnErrores->isEnabled());
    EXPECT_FALSE(forma->BitBtnAyuda->isVisibleTo(forma));
    EXPECT_FALSE(forma->BitBtnCancela->isVisibleTo(forma));
    EXPECT_TRUE(forma->VXDBQbe1->isEnabled());      // gStParPerCon "S"
    EXPECT_TRUE(forma->BitBtnTodos->isEnabled());
    EXPECT_EQ(forma->VXDBQbe1->Tag, 1);
    EXPECT_EQ(forma->VXDBQbe1->DataSet(), DtmFasquel->QryEmpleado);
    ASSERT_FALSE(forma->MnMnuPrincipal->actions().isEmpty());
    EXPECT_EQ(forma->MnMnuPrincipal->actions().first()->menu(), forma->Archivo1);
    QStringList items;
    // Separators have no text of their own, so they become "-" and their place in the menu is
    // checked too. The & in the other texts marks the shortcut letter.
    for (QAction *a : forma->Archivo1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"&Presentación Preliminar", "&Preparar Página", "&Imprimir",
                                  "-", "&Salir"}));

    // The grid's columns, titled by the employee query's fields.
    const QStringList columnas = forma->dbgrdDBGrdEmpleados->Columns();
    ASSERT_EQ(columnas.size(), 22);
    EXPECT_EQ(columnas.first(), QStringLiteral("cod_empl"));
    EXPECT_EQ(columnas.last(), QStringLiteral("cod_esca"));
    EXPECT_EQ(forma->dbgrdDBGrdEmpleados->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Identificación"));
}

TEST_F(FormaFasquel, CompanyChangeEmptiesTheListResetsTheDateAndHidesTheStatistics)
{
    // An old date, so that the return to today's date can be seen.
    forma->EdtFecCesan->setText(QStringLiteral("01/01/2020"));
    forma->cmbEmpresaChange();
    EXPECT_TRUE(mostrados.isEmpty());
    EXPECT_EQ(Application()->Tag, 1);
    EXPECT_EQ(forma->VXDBQbe1->Empresa, QStringLiteral("1"));
    ASSERT_TRUE(DtmFasquel->QryEmpleado->Active());
    EXPECT_EQ(DtmFasquel->QryEmpleado->RecordCount(), 0);
    EXPECT_EQ(forma->dbgrdDBGrdEmpleados->model()->rowCount(), 0);
    EXPECT_EQ(forma->EdtFecCesan->text(), DateToStr(Date()));
    EXPECT_FALSE(forma->EstadisticasVisibles());
    EXPECT_TRUE(DtmFasquel->QryNmParco->Active());
    EXPECT_TRUE(DtmFasquel->QryNmPadef->Active());

    // The selection starts from the stored text and the grid shows it.
    seleccionarTres();
    EXPECT_EQ(DtmFasquel->QryEmpleado->RecordCount(), 3);
    // The grid must follow the data set by itself: its model had no rows before the selection and
    // now has three.
    EXPECT_EQ(forma->dbgrdDBGrdEmpleados->model()->rowCount(), 3);
    EXPECT_EQ(forma->LblRegistros->text(), QStringLiteral("3"));

    // The second company: a new empty list.
    forma->cmbEmpresa->setCurrentIndex(forma->cmbEmpresa->findText(QStringLiteral("2")));
    forma->cmbEmpresaChange();
    EXPECT_EQ(Application()->Tag, 2);
    EXPECT_EQ(DtmFasquel->QryEmpleado->RecordCount(), 0);
    forma->VXDBQbe1->OnClick(*forma->VXDBQbe1);
    forma->VXDBQbe1->ConsultarTodos();
    // Ten rows for company 2, against the 26 that the unfiltered list holds for both companies,
    // show that the query is limited to the company.
    EXPECT_EQ(DtmFasquel->QryEmpleado->RecordCount(), 10);
}

TEST_F(FormaFasquel, TheGridShowsTheTextsOfTheCodedColumns)
{
    forma->cmbEmpresaChange();
    seleccionarTres();
    TDBGrid &grid = *forma->dbgrdDBGrdEmpleados;
    // The column is found by field name, so reordering the grid does not break the test; a name
    // that is absent gives -1 and stops it.
    const int tipCont = int(grid.Columns().indexOf(QStringLiteral("tip_cont")));
    ASSERT_GE(tipCont, 0);
    TDataSet &lista = *DtmFasquel->QryEmpleado;
    // The cursor is put on the last row first. Reading the cells of every row must not leave it
    // anywhere else, which the final check confirms; a grid that moved it while painting would
    // disturb a walk over the same list.
    lista.Last();
    for (int fila = 0; fila < lista.RecordCount(); ++fila) {
        EXPECT_EQ(grid.cellText(fila, tipCont), QStringLiteral("Indefinido")) << fila;
        EXPECT_EQ(grid.model()->data(grid.model()->index(fila, tipCont)).toString(),
                  QStringLiteral("Indefinido"));
    }
    EXPECT_EQ(lista.RecNo(), lista.RecordCount());   // reading the rows moved nothing
}

TEST_F(FormaFasquel, QueryByExampleNeedsThePermissionInCapitals)
{
    // Created with "S"; a form created with anything else leaves both controls off.
    VOpUnLoadDll();
    // The permission is read when the form is created, so each value needs a form of its own. A
    // lower-case "s" and an empty text both count as refused.
    for (const QString &permiso : {QStringLiteral("s"), QString()}) {
        gStParPerCon = permiso;
        CrearFormas();
        ASSERT_NE(FrmFasquel, nullptr);
        EXPECT_FALSE(FrmFasquel->VXDBQbe1->isEnabled()) << permiso.toStdString();
        EXPECT_FALSE(FrmFasquel->BitBtnTodos->isEnabled()) << permiso.toStdString();
        VOpUnLoadDll();
    }
    // The unload destroyed the form the fixture points to. A new one is created and forma is set
    // again, so that it does not point to a destroyed object.
    CrearFormas();
    forma = FrmFasquel;
}

TEST_F(FormaFasquel, TheFourthCommandLineParameterFlagsAnSqlFragment)
{
    // The flag is read at creation and spent by the list's first opening, which the
    // start-up's company change does: the fragment replaces the company filter then.
    VOpUnLoadDll();
    // Begins with AND because it is appended to the conditions of the employee query, and selects
    // exactly one employee.
    const QString fragmento = QStringLiteral(" AND a.cod_empl = 31567890");
    struct Caso { QStringList parametros; bool sql; };
    // Entry 0 is the program name, so the fourth parameter is entry 4. Capital SQL counts anywhere
    // in it, lower-case sql does not, and the same text in entry 3 is ignored.
    const Caso casos[] = {
        {{"prog", "a", "b", "c", "SQL" + fragmento}, true},
        {{"prog", "a", "b", "c", "xSQLy"}, true},      // "Ly" is no SQL: the opening fails
        {{"prog", "a", "b", "c", "sql" + fragmento}, false},
        {{"prog", "a", "b", "SQL" + fragmento}, false},     // the third is not the fourth
        {{"prog"}, false},
    };
    for (const Caso &c : casos) {
        const std::string nombre = c.parametros.join(' ').toStdString();
        mostrados.clear();
        // Replaces the command line of the test program for the forms created next; it must be set
        // before CrearFormas, which reads it.
        qApp->setProperty(TApplication::kParamsProperty, c.parametros);
        CrearFormas();
        ASSERT_NE(FrmFasquel, nullptr) << nombre;
        EXPECT_TRUE(mostrados.isEmpty()) << nombre;   // nothing shown during the load
        // A failure during start-up is posted rather than shown at once, so it appears only when
        // events are processed.
        QApplication::processEvents();
        // The flag must be spent even when the fragment was bad; otherwise the next opening of the
        // list would use it again.
        EXPECT_FALSE(gBoSqlParam) << nombre;
        TDataSet &lista = *DtmFasquel->QryEmpleado;
        if (!c.sql) {
            EXPECT_TRUE(mostrados.isEmpty()) << nombre;
            EXPECT_TRUE(lista.Active()) << nombre;
            EXPECT_EQ(lista.RecordCount(), 0) << nombre;   // the company's empty list
        } else if (c.parametros.last().startsWith(QLatin1String("SQL"))) {
            EXPECT_TRUE(mostrados.isEmpty()) << nombre;
            ASSERT_TRUE(lista.Active()) << nombre;
            // One row, where the normal start-up leaves an empty list, proves that the fragment
            // took the place of the company filter.
            EXPECT_EQ(lista.RecordCount(), 1) << nombre;
        } else {
            // The failure is shown and nothing stays selected, so no run can use it.
            ASSERT_EQ(mostrados.size(), 1) << nombre;
            EXPECT_EQ(mostrados[0].flags & 0xF0, MB_ICONERROR);
            EXPECT_EQ(FrmFasquel->cmbEmpresa->currentIndex(), -1) << nombre;
            EXPECT_EQ(Application()->Tag, 0) << nombre;
        }
        VOpUnLoadDll();
    }
    // The property belongs to the application object and outlives the form. Left in place, it
    // would pass the last case's parameters to every form created afterwards.
    qApp->setProperty(TApplication::kParamsProperty, QVariant());
    gBoSqlParam = false;
    mostrados.clear();
    CrearFormas();
    forma = FrmFasquel;
}

TEST_F(FormaFasquel, ACompanyChangeWithNoSelectionOpensTheListUnfiltered)
{
    forma->cmbEmpresa->setCurrentIndex(-1);
    forma->cmbEmpresaChange();
    EXPECT_EQ(Application()->Tag, 0);
    EXPECT_TRUE(forma->VXDBQbe1->Empresa.isEmpty());
    // Without a company there is no filter at all, so the 26 employees of both companies appear.
    // This differs from choosing a company, which starts with an empty list.
    EXPECT_EQ(DtmFasquel->QryEmpleado->RecordCount(), 26);   // both companies
    EXPECT_FALSE(forma->EstadisticasVisibles());
}

// ---- the settlement date ------------------------------------------------------------------

TEST_F(FormaFasquel, AnInvalidDateOnExitGivesTheMessageAndTheFocusBack)
{
    forma->cmbEmpresaChange();
    forma->show();
    // Widgets receive focus events only in the active window, and leaving the field is what starts
    // the check.
    QApplication::setActiveWindow(forma);
    // A day that is not in the calendar, a word and an empty field are all refused.
    for (const QString &texto : {QStringLiteral("31/02/2026"), QStringLiteral("mañana"),
                                 QString()}) {
        mostrados.clear();
        forma->EdtFecCesan->setFocus();
        forma->EdtFecCesan->setText(texto);
        forma->ChkCheckBox1->setFocus();   // leaving the field runs its check
        EXPECT_TRUE(mostrados.isEmpty());   // posted: shown once the exit was abandoned
        QApplication::processEvents();
        ASSERT_EQ(mostrados.size(), 1) << texto.toStdString();
        EXPECT_EQ(mostrados[0].texto, QStringLiteral("La Fecha de Liquidación de Cesantías no "
                                                     "tiene un formato válido de fecha"));
        // The mask 0xF0 keeps the icon bits of the message flags. Here they are 0, a message
        // without an icon, while an unreadable date in a run shows MB_ICONERROR.
        EXPECT_EQ(mostrados[0].flags & 0xF0, 0);
        EXPECT_TRUE(forma->EdtFecCesan->hasFocus()) << texto.toStdString();
        // The whole text is selected, so typing replaces it; for the empty field both sides are
        // empty.
        EXPECT_EQ(forma->EdtFecCesan->selectedText(), texto);
    }

    // The check itself: the silent abort, and the message once the caller is done.
    mostrados.clear();
    // EAbort is the exception that ends an action without a message of its own. The explanation is
    // posted separately, so a caller that stops on the exception still gets it shown once.
    EXPECT_THROW(forma->EdtFecExit(), EAbort);
    QApplication::processEvents();
    EXPECT_EQ(mostrados.size(), 1);

    // A good date passes without a word.
    mostrados.clear();
    forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
    EXPECT_NO_THROW(forma->EdtFecExit());
    QApplication::processEvents();
    EXPECT_TRUE(mostrados.isEmpty());

    // The form's own message for anything but the date field does nothing.
    Application()->PostMessage(forma, WM_FECHA_INVALIDA, 0, 12345);
    Application()->PostMessage(forma, WM_FECHA_INVALIDA, 0, 0);
    QApplication::processEvents();
    EXPECT_TRUE(mostrados.isEmpty());
}

TEST_F(FormaFasquel, ThePickerWritesTheChosenDate)
{
    forma->VxFecCesan->Choose(QDate(2026, 12, 24));
    EXPECT_EQ(forma->EdtFecCesan->text(), QStringLiteral("24/12/2026"));
}

TEST_F(FormaFasquel, AnUnreadableDateStopsTheRunBeforeAnything)
{
    forma->cmbEmpresaChange();
    seleccionarTres();
    // The run reads the date again by itself, because the handler can be reached without leaving
    // the field. The check comes before the statistics page is shown, so nothing has to be undone.
    forma->EdtFecCesan->setText(QStringLiteral("26-12-2026x"));
    forma->BitBtnProceso();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(mostrados[0].texto.contains(QStringLiteral("no es una fecha válida")))
        << mostrados[0].texto.toStdString();
    EXPECT_EQ(mostrados[0].flags & 0xF0, MB_ICONERROR);
    EXPECT_FALSE(forma->EstadisticasVisibles());
    EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
}

// ---- statistics page ----------------------------------------------------------------------

TEST_F(FormaFasquel, TheRefreshButtonIsCentredOnThePageControl)
{
    // Each half is cut to a whole number before the subtraction: 647 / 2 - 94 / 2 = 323 - 47 =
    // 276. The third case tells this apart from halving the difference: 46 - 47 gives -1, while
    // (93 - 94) / 2 would give 0.
    EXPECT_EQ(TFrmFasquel::Centrado(647, 94), 276);
    EXPECT_EQ(TFrmFasquel::Centrado(95, 94), 0);     // 47 - 47
    EXPECT_EQ(TFrmFasquel::Centrado(93, 94), -1);    // 46 - 47
    forma->show();
    ASSERT_EQ(forma->btnActualizar->width(), 94);
    // Resizing the page control must move the button without further calls.
    forma->PgeProceso->resize(647, forma->PgeProceso->height());
    EXPECT_EQ(forma->btnActualizar->x(), 276);
}

TEST_F(FormaFasquel, RefreshBeforeAnyRunDoesNothing)
{
    forma->btnActualizar->click();
    EXPECT_TRUE(mostrados.isEmpty());
    EXPECT_EQ(forma->LblNomEmpl->text(), QStringLiteral("Último Empleado"));
    EXPECT_EQ(forma->LblItemActual->text(), QStringLiteral("0 de 0"));
}

TEST_F(FormaFasquel, PayrollTypeList)
{
    // The list comes quoted and separated by commas, the form an SQL IN clause takes. A comma is
    // added only when the list already holds something, so the first item gets none in front.
    EXPECT_EQ(forma->ListaTiposNomina(), QStringLiteral("'D'"));
    QString lista;
    TFrmFasquel::AgregarItemLista(QStringLiteral("A"), lista);
    TFrmFasquel::AgregarItemLista(QStringLiteral("B"), lista);
    EXPECT_EQ(lista, QStringLiteral("'A','B'"));
    EXPECT_EQ(forma->TipoCesa(), QLatin1Char('D'));
}

// ---- the run ------------------------------------------------------------------------------

class CorridaFasquel : public FormaFasquel
{
protected:
    void SetUp() override
    {
        FormaFasquel::SetUp();
        // Leaving the base SetUp by a skip or a fatal failure does not stop this one. Without the
        // check, the lines below could use a form that was not created.
        if (IsSkipped() || HasFatalFailure())
            return;
        forma->cmbEmpresaChange();
        forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
        // Takes the place of the preview's display and copies what the tests need while the
        // preview exists; after the run only these copies are read. The count in vistas shows
        // whether a run reached its report.
        forma->AlMostrarVista = [this](TfrxPreviewForm &vista) {
            ++vistas;
            paginas = vista.pageCount();
            volcado = DtmFasquel->frxRptFasquel->dumpPreparedPages();
        };
    }

    void TearDown() override
    {
        if (m_interpuesta && DtmFasquel)
            DtmFasquel->setForma(m_real);
        FormaFasquel::TearDown();
    }

    // Puts a stand-in between the report data module and the form, until the test ends.
    FormaInterpuesta &interponer()
    {
        // The form in place is remembered for TearDown, so this is called at most once in a test,
        // and before the run starts.
        m_real = DtmFasquel->Forma();
        m_interpuesta = std::make_unique<FormaInterpuesta>(*m_real);
        DtmFasquel->setForma(m_interpuesta.get());
        return *m_interpuesta;
    }

    QStringList lineasResumen() const
    {
        // The summary is recognised by its opening words, wherever it stands among the messages.
        // Without one the result is empty, and value(n) on it gives an empty text instead of
        // failing.
        for (const Mostrado &m : mostrados)
            if (m.texto.startsWith(QStringLiteral("Tiempo Total de Liquidación: ")))
                return m.texto.split(QLatin1Char('\r'));
        return {};
    }

    QStringList empleadosListados() const
    {
        QStringList r;
        TClientDataSet &t = *DtmFasquel->TblLocal;
        // Walks the table in its current index order, so the result also shows how the report's
        // sections are sorted. The walk leaves the cursor at the end.
        for (t.First(); !t.Eof(); t.Next())
            r << t.FieldByName(QStringLiteral("COD_EMPL")).AsString() + QLatin1Char('/')
                     + t.FieldByName(QStringLiteral("NRO_CONT")).AsString();
        return r;
    }

    int vistas = 0;
    int paginas = 0;
    QString volcado;

private:
    IFrmFasquel *m_real = nullptr;
    std::unique_ptr<FormaInterpuesta> m_interpuesta;
};

TEST_F(CorridaFasquel, ThreeEmployeesTwoWithConceptsEndInTheSummaryAndThePreview)
{
    seleccionarTres();
    forma->BitBtnProceso();

    ASSERT_EQ(mostrados.size(), 1) << mostrados.value(0).texto.toStdString();
    const Mostrado &resumen = mostrados[0];
    // The lines of the summary are separated by a carriage return alone, which is what
    // lineasResumen splits on.
    EXPECT_FALSE(resumen.texto.contains(QLatin1Char('\n')));
    const QStringList lineas = lineasResumen();
    ASSERT_EQ(lineas.size(), 3) << resumen.texto.toStdString();
    // The elapsed time differs from run to run, so only its form is checked.
    EXPECT_TRUE(lineas[0].contains(QRegularExpression(
        QStringLiteral("^Tiempo Total de Liquidación: \\d+D:\\d+H:\\d+M:\\d+S\\.$"))))
        << lineas[0].toStdString();
    EXPECT_EQ(lineas[1], QStringLiteral("Registros procesados: 3 de 3"));
    EXPECT_EQ(lineas[2], kExito);
    EXPECT_EQ(resumen.titulo, QStringLiteral("Liquidación Definitiva Tervaloma"));
    EXPECT_EQ(resumen.flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(forma->btnErrores->isEnabled());
    EXPECT_FALSE(forma->EstadisticasVisibles());

    // Run values.
    EXPECT_EQ(gDtFecCesan, EncodeDate(2026, 12, 26));
    EXPECT_EQ(gDtFecInic, EncodeDate(2026, 12, 1));
    EXPECT_EQ(gDtFecFina, EncodeDate(2026, 12, 31));
    EXPECT_EQ(gStTipNomi, QStringLiteral("'D'"));
    // All three listed employees are counted, although only the two with concepts get a section
    // below.
    EXPECT_EQ(DtmFasquel->gInNumEmpl, 3);

    // Two sections, in employee and contract order (the list was walked E01, E02).
    EXPECT_EQ(empleadosListados(),
              (QStringList{"31567890/CT-000102", "1144056789/CT-000101"}));
    EXPECT_EQ(DtmFasquel->TblLocal->IndexFieldNames(), QStringLiteral("COD_EMPL;NRO_CONT"));
    EXPECT_EQ(vistas, 1);
    EXPECT_GE(paginas, 2);
    // Positions in the dumped text show the printed order, which follows the index of the table
    // and not the order of selection. The employee without concepts does not appear.
    const qsizetype luz = volcado.indexOf(QStringLiteral("LUZ MARINA"));
    const qsizetype juan = volcado.indexOf(QStringLiteral("JUAN CARLOS"));
    EXPECT_GE(luz, 0);
    EXPECT_GT(juan, luz);
    EXPECT_EQ(volcado.indexOf(QStringLiteral("CAMILO ERNESTO")), -1);

    // The controls are back after the run.
    EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
    EXPECT_TRUE(forma->cmbEmpresa->isEnabled());
    EXPECT_TRUE(forma->VXDBQbe1->isEnabled());
    EXPECT_TRUE(forma->Salir1->isEnabled());
    EXPECT_FALSE(forma->CorridaEnCurso());

    // "Actualizar" now shows the last employee reported.
    forma->btnActualizar->click();
    // The labels kept their start-up values during the run and are filled on request from the last
    // progress report.
    EXPECT_EQ(forma->LblItemActual->text(), QStringLiteral("3 de 3"));

    // "Preparar Página" shows the last run's list again, without a run.
    mostrados.clear();
    // The report is prepared again from the table the run left behind: no new summary appears and
    // the preview count goes from 1 to 2.
    forma->PrepararPgina1->trigger();
    EXPECT_TRUE(mostrados.isEmpty());
    EXPECT_EQ(vistas, 2);
    EXPECT_GT(volcado.indexOf(QStringLiteral("JUAN CARLOS")),
              volcado.indexOf(QStringLiteral("LUZ MARINA")));
}

TEST_F(CorridaFasquel, PreparePageBeforeAnyRunShowsTheEmptyList)
{
    forma->PrepararPgina1->trigger();
    EXPECT_TRUE(mostrados.isEmpty()) << mostrados.value(0).texto.toStdString();
    EXPECT_EQ(vistas, 1);
    // The prepared report may have no page or one empty page, but no section heading.
    EXPECT_LE(paginas, 1);
    EXPECT_EQ(volcado.indexOf(QStringLiteral("Nombre del Trabajador")), -1)
        << volcado.left(1500).toStdString();
}

TEST_F(CorridaFasquel, PrintAndTheMenuItemsRunTheSameRoad)
{
    seleccionarTres();
    // The print button and both menu items behave like the preview button: each runs the three
    // employees again and opens one more preview.
    for (const std::function<void()> &clic : std::initializer_list<std::function<void()>>{
             [this] { forma->BitBtnImprimir->click(); },
             [this] { forma->PresentacinPreliminar1->trigger(); },
             [this] { forma->Imprimir1->trigger(); }}) {
        mostrados.clear();
        const int antes = vistas;
        clic();
        EXPECT_EQ(lineasResumen().value(1), QStringLiteral("Registros procesados: 3 de 3"));
        EXPECT_EQ(vistas, antes + 1);
    }
}

TEST_F(CorridaFasquel, OneFailingEmployeeEndsWithErrors)
{
    // Set before the run: this employee's progress report will throw, while the other two go on.
    interponer().falla = 1144056789;
    seleccionarTres();
    forma->BitBtnProceso();

    const QStringList lineas = lineasResumen();
    ASSERT_EQ(lineas.size(), 3);
    // One employee's failure is caught for that employee alone, so the run continues and still
    // shows the report. The one that failed is absent from the count and from the table.
    EXPECT_EQ(lineas[1], QStringLiteral("Registros procesados: 2 de 3"));
    EXPECT_EQ(lineas[2], kConErrores);
    EXPECT_EQ(mostrados[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(forma->btnErrores->isEnabled());
    EXPECT_EQ(empleadosListados(), (QStringList{"31567890/CT-000102"}));
    EXPECT_EQ(vistas, 1);
    TClientDataSet &errores = *DtmGnLibre->CdsRptErrores;
    ASSERT_EQ(errores.RecordCount(), 1);
    errores.First();
    // An error line carries the employee code in bold, two blanks and the text of the exception.
    EXPECT_EQ(errores.FieldByName(QStringLiteral("TXT_ERRO")).AsString(),
              QStringLiteral("<b>1144056789</b>  Registro de prueba fallido"));

    // "Errores" opens the error report: the run's list, then the server's rows of this
    // session and company only (another process wrote them after the run began).
    {
        // A connection with its own name, apart from those of the program. The inner block
        // destroys the handle before removeDatabase is called, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("servidor"));
        db.setDatabaseName(m_base);
        ASSERT_TRUE(db.open());
        const QString fila = QStringLiteral(
            "INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, "
            "COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) VALUES ('PRUEBAS', '2026-12-26 10:00:00', "
            "'A', %1, %2, 'PRUEBAS', 'VFasquel', '2026-12-26 10:00:00', 0, '%3')");
        // Three rows that differ in one value each: the first has this company and session, the
        // second another session, the third another company. Only the first belongs in the report.
        ejecutar(db, fila.arg(1).arg(gInSessionID).arg(QStringLiteral("Fila del servidor")));
        ejecutar(db, fila.arg(1).arg(gInSessionID + 1).arg(QStringLiteral("Otra sesion")));
        ejecutar(db, fila.arg(2).arg(gInSessionID).arg(QStringLiteral("Otra empresa")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("servidor"));
    QString informe;
    int abiertas = 0;
    // The click below does not return while the error preview is open, because that window is
    // modal. The timer fires inside its event loop, copies the report and closes the window so
    // that the test can go on.
    QTimer::singleShot(0, [&] {
        auto *vista = qobject_cast<TfrxPreviewForm *>(QApplication::activeModalWidget());
        if (!vista)
            return;
        ++abiertas;
        informe = DtmGnLibre->RptErrores().dumpPreparedPages();
        vista->close();
    });
    mostrados.clear();
    // A mouse click needs a visible form; click() alone would not show that the button can be
    // reached.
    forma->show();
    QTest::mouseClick(forma->btnErrores, Qt::LeftButton);
    EXPECT_TRUE(mostrados.isEmpty()) << mostrados.value(0).texto.toStdString();
    EXPECT_EQ(abiertas, 1);
    // The run's own errors come before the server's rows, so both must be present and in this
    // order.
    const qsizetype lista = informe.indexOf(QStringLiteral("Registro de prueba fallido"));
    const qsizetype servidor = informe.indexOf(QStringLiteral("Fila del servidor"));
    EXPECT_GE(lista, 0) << informe.left(2000).toStdString();
    EXPECT_GT(servidor, lista);
    EXPECT_EQ(informe.indexOf(QStringLiteral("Otra sesion")), -1);
    EXPECT_EQ(informe.indexOf(QStringLiteral("Otra empresa")), -1);
    EXPECT_GE(informe.indexOf(QStringLiteral("INDUSTRIAS ANDINAS DEL VALLE")), 0);
    EXPECT_EQ(vistas, 1);   // the settlement report was not shown again

    // Another company leaves that run behind: its errors are not offered under the new header.
    const int otra = forma->cmbEmpresa->findText(QStringLiteral("2"));
    ASSERT_GE(otra, 0);
    forma->cmbEmpresa->setCurrentIndex(otra);
    // Emits the signal a user's choice would give, so the connection to the company change is
    // tested along with the handler.
    emit forma->cmbEmpresa->activated(otra);
    EXPECT_EQ(Application()->Tag, 2);
    EXPECT_FALSE(forma->btnErrores->isEnabled());
}

TEST_F(CorridaFasquel, OneRunAtATime)
{
    FormaInterpuesta &interpuesta = interponer();
    // Starts true and is combined with && at every report, so a single moment with an enabled
    // control leaves it false for good.
    bool deshabilitados = true;
    int reentradas = 0;
    interpuesta.durante = [&] {
        deshabilitados = deshabilitados && !forma->BitBtnAcepta->isEnabled()
                         && !forma->BitBtnImprimir->isEnabled()
                         && !forma->PresentacinPreliminar1->isEnabled()
                         && !forma->Imprimir1->isEnabled() && !forma->PrepararPgina1->isEnabled()
                         && !forma->cmbEmpresa->isEnabled() && !forma->VXDBQbe1->isEnabled()
                         && !forma->dbgrdDBGrdEmpleados->isEnabled()
                         && !forma->Salir1->isEnabled() && forma->CorridaEnCurso();
        // A second click that pending messages let through is ignored.
        ++reentradas;
        // These calls come from inside the run that is being reported. If they were not refused,
        // each would start another run or preview within the first and reach this callback again.
        forma->BitBtnProceso();
        forma->PrepararPgina1Click();
    };
    seleccionarTres();
    forma->BitBtnProceso();

    // One progress report for each employee, including the one without concepts. Together with a
    // single message and a single preview, this shows that the repeated calls did nothing.
    EXPECT_EQ(reentradas, 3);
    EXPECT_TRUE(deshabilitados);
    EXPECT_EQ(mostrados.size(), 1);
    EXPECT_EQ(vistas, 1);
    EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
    EXPECT_TRUE(forma->PrepararPgina1->isEnabled());
    EXPECT_TRUE(forma->dbgrdDBGrdEmpleados->isEnabled());
}

TEST_F(CorridaFasquel, ListingThatFailsAsAWholeNeverEndsInSuccess)
{
    FormaInterpuesta &interpuesta = interponer();
    // The list itself goes away under the walk: moving on fails outside any one employee.
    interpuesta.durante = [&] { DtmFasquel->QryEmpleado->Close(); };
    seleccionarTres();
    forma->BitBtnProceso();

    // The summary comes first and the failure's own message second. The summary must not claim
    // success although no single employee was recorded as failed.
    ASSERT_EQ(mostrados.size(), 2);
    const QStringList lineas = lineasResumen();
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[2], kConErrores);
    EXPECT_EQ(mostrados[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(mostrados[1].texto.startsWith(QStringLiteral("Error al Inicializar Datos.\r")))
        << mostrados[1].texto.toStdString();
    EXPECT_TRUE(forma->btnErrores->isEnabled());
    // In the error list it is one line, as every other.
    TClientDataSet &errores = *DtmGnLibre->CdsRptErrores;
    ASSERT_EQ(errores.RecordCount(), 1);
    errores.First();
    // The message breaks its lines with a carriage return; in the error list these become blanks,
    // so that each error stays on one line.
    EXPECT_EQ(errores.FieldByName(QStringLiteral("TXT_ERRO")).AsString(),
              QString(mostrados[1].texto).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    // With the listing cut short, the table may hold only part of the employees, so no report is
    // made from it.
    EXPECT_EQ(vistas, 0);                  // no report after a failed listing
    EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
}

// A list that could not be opened said why; a run after it says there is none to settle.
TEST_F(CorridaFasquel, ARunWithoutAListToSettleSaysSo)
{
    {
        // The table is dropped over a separate connection to the same file, so the form's list
        // query fails as it would if the database had changed underneath it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("otro"));
        db.setDatabaseName(m_base);
        ASSERT_TRUE(db.open());
        ejecutar(db, QStringLiteral("DROP TABLE NM_GPROT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otro"));
    // Opening the list must throw here, and the text must name the absent table, so the cause is
    // not lost. If nothing is thrown, the test records a failure and goes on to the checks below.
    try {
        seleccionarTres();
        ADD_FAILURE() << "the list opened";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("NM_GPROT"), Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
    ASSERT_FALSE(DtmFasquel->QryEmpleado->Active());
    for (const std::function<void()> &clic : std::initializer_list<std::function<void()>>{
             [this] { forma->BitBtnProceso(); }, [this] { forma->Imprimir1->trigger(); }}) {
        mostrados.clear();
        // The same refusal is expected from the run handler and from the menu item: one message
        // about the list, no preview and the buttons usable again afterwards.
        clic();
        ASSERT_EQ(mostrados.size(), 1);
        EXPECT_TRUE(mostrados[0].texto.startsWith(
            QStringLiteral("No hay una lista de empleados para liquidar")))
            << mostrados[0].texto.toStdString();
        EXPECT_FALSE(mostrados[0].texto.contains(QStringLiteral("cerrado")));
        EXPECT_EQ(vistas, 0);
        EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
    }
}

// The report's own data go wrong: only the preparation of the report reads them.
class DatosDelReporte : public CorridaFasquel
{
protected:
    // SQLite keeps a text that is not a number as text even in a numeric column, so this update
    // succeeds and the trouble appears only when the value is read for the report.
    void prepararBase(QSqlDatabase &db) override
    {
        // JUAN CARLOS: his salary base is a text.
        ejecutar(db, QStringLiteral("UPDATE NM_BASES SET VAL_BASE = 'abc' WHERE COD_EMPL = "
                                    "1144056789 AND PRO_CESO = 'C'"));
    }

    QStringList listaErrores() const
    {
        // Reads the error table from the beginning in its own order and leaves its cursor at the
        // end.
        QStringList r;
        TClientDataSet &lista = *DtmGnLibre->CdsRptErrores;
        for (lista.First(); !lista.Eof(); lista.Next())
            r << lista.FieldByName(QStringLiteral("TXT_ERRO")).AsString();
        return r;
    }
};

TEST_F(DatosDelReporte, AnEmployeeWhoseDataDoNotReadIsLeftOutRecordedAndShown)
{
    seleccionarTres();
    forma->BitBtnProceso();

    // One message: the summary, once the report is prepared, says the run had errors.
    ASSERT_EQ(mostrados.size(), 1) << mostrados.value(1).texto.toStdString();
    EXPECT_EQ(lineasResumen().value(2), kConErrores) << mostrados[0].texto.toStdString();
    EXPECT_EQ(mostrados[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(forma->btnErrores->isEnabled());
    EXPECT_TRUE(DtmGnLibre->gBoIndErro);
    // The text names contract, value, column and table, so the faulty row can be found without
    // searching.
    EXPECT_EQ(listaErrores(),
              QStringList{QStringLiteral("<b>1144056789</b>  Contrato CT-000101: El valor «abc» "
                                         "de la columna VAL_BASE de la tabla NM_BASES no es un "
                                         "número.")});
    // The preview shows the others, no figure for him.
    EXPECT_EQ(vistas, 1);
    EXPECT_GE(volcado.indexOf(QStringLiteral("LUZ MARINA")), 0);
    EXPECT_EQ(volcado.indexOf(QStringLiteral("JUAN CARLOS")), -1);
    // The employee is also gone from the local table, so showing the last list again cannot bring
    // back a section with wrong figures.
    EXPECT_EQ(empleadosListados(), QStringList{QStringLiteral("31567890/CT-000102")});
}

// FABIO NELSON's salary base is a text too.
class VariosDatosDelReporte : public DatosDelReporte
{
protected:
    void prepararBase(QSqlDatabase &db) override
    {
        // The base class damages the first employee's row and this one adds a second, so two
        // employees fail in the same report.
        DatosDelReporte::prepararBase(db);
        ejecutar(db, QStringLiteral("UPDATE NM_BASES SET VAL_BASE = 'xyz' WHERE COD_EMPL = "
                                    "8305123 AND PRO_CESO = 'C'"));
    }
};

TEST_F(VariosDatosDelReporte, EveryEmployeeWhoseDataDoNotReadIsLeftOutOnce)
{
    // The last member, true, joins a condition to the ones before it with OR; joined with AND,
    // three different codes for one field would select nobody.
    seleccionar({{QStringLiteral("cod_empl"), QStringLiteral("="), QStringLiteral("1144056789")},
                 {QStringLiteral("cod_empl"), QStringLiteral("="), QStringLiteral("31567890"),
                  true},
                 {QStringLiteral("cod_empl"), QStringLiteral("="), QStringLiteral("8305123"),
                  true}});
    forma->BitBtnProceso();

    ASSERT_EQ(mostrados.size(), 1) << mostrados.value(1).texto.toStdString();
    EXPECT_EQ(lineasResumen().value(2), kConErrores);
    EXPECT_TRUE(forma->btnErrores->isEnabled());
    QStringList errores = listaErrores();
    // The lines are sorted because the order of discovery does not matter here. Exactly two lines
    // mean that leaving one employee out neither hides the other nor records anyone twice.
    errores.sort();
    ASSERT_EQ(errores.size(), 2) << errores.join('|').toStdString();
    EXPECT_TRUE(errores[0].startsWith(QStringLiteral("<b>1144056789</b>  Contrato CT-000101:")));
    EXPECT_TRUE(errores[1].startsWith(QStringLiteral("<b>8305123</b>  Contrato CT-000114:")));
    EXPECT_EQ(vistas, 1);
    EXPECT_GE(volcado.indexOf(QStringLiteral("LUZ MARINA")), 0);
    EXPECT_EQ(volcado.indexOf(QStringLiteral("JUAN CARLOS")), -1);
    EXPECT_EQ(volcado.indexOf(QStringLiteral("FABIO NELSON")), -1);
    EXPECT_EQ(empleadosListados(), QStringList{QStringLiteral("31567890/CT-000102")});
}

class ReporteSinTextoFinal : public DatosDelReporte
{
protected:
    void prepararBase(QSqlDatabase &db) override
    {
        // Read only by the report's footer, after the listing.
        ejecutar(db, QStringLiteral("DROP TABLE GN_TEXPR"));
    }
};

TEST_F(ReporteSinTextoFinal, AReportThatCannotBePreparedIsAnErrorOfTheRun)
{
    seleccionarTres();
    forma->BitBtnProceso();

    // The summary says so, then the failure's own message follows.
    ASSERT_EQ(mostrados.size(), 2);
    EXPECT_EQ(lineasResumen().value(2), kConErrores);
    EXPECT_EQ(mostrados[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(mostrados[1].flags & 0xF0, MB_ICONERROR);
    EXPECT_TRUE(mostrados[1].texto.startsWith(QStringLiteral("No se pudo preparar el reporte: ")))
        << mostrados[1].texto.toStdString();
    EXPECT_TRUE(mostrados[1].texto.contains(QStringLiteral("GN_TEXPR"), Qt::CaseInsensitive));
    EXPECT_TRUE(forma->btnErrores->isEnabled());
    const QStringList errores = listaErrores();
    ASSERT_EQ(errores.size(), 1);
    // The error list repeats the shown message word for word, without an employee code in front,
    // because the failure belongs to no employee.
    EXPECT_EQ(errores[0], mostrados[1].texto);
    EXPECT_EQ(vistas, 0);
    EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
}

class SinConceptos : public CorridaFasquel
{
protected:
    void prepararBase(QSqlDatabase &db) override
    {
        // One code is NULL and the other 0, since both mean that no concept is set. Only company 1
        // is changed, the one the run uses.
        ejecutar(db, QStringLiteral("UPDATE NM_PARCO SET COD_CESA = NULL, COD_INTC = 0 "
                                    "WHERE COD_EMPR = 1"));
    }
};

TEST_F(SinConceptos, ACompanyWithoutConceptCodesStopsBeforeTheStatistics)
{
    seleccionarTres();
    forma->BitBtnProceso();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(mostrados[0].texto,
              QStringLiteral("No Existe Código de Conceptos e Intereses Asociados"));
    EXPECT_EQ(mostrados[0].flags & 0xF0, MB_ICONERROR);
    // The check comes before the run changes the form, so there is no statistics page to hide
    // again.
    EXPECT_FALSE(forma->EstadisticasVisibles());
    EXPECT_EQ(vistas, 0);
    EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
}

// ---- without a person ---------------------------------------------------------------------

TEST_F(FormaFasquel, TheBatchRoadAnswersTheSummaryAndWritesThePdf)
{
    const QString pdf = vxtest::scratchDir(QStringLiteral("form-lote")) + "/liquidacion.pdf";
    QVariantMap resultado;
    // The method is called by its name through Qt's meta-object system, so name and argument types
    // must match its declaration exactly. In the same thread the call is direct, and the result is
    // filled in when it returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(
        forma, "EjecutarLote", Q_RETURN_ARG(QVariantMap, resultado),
        Q_ARG(QVariantMap, (QVariantMap{{"empresa", "1"},
                                        {"fecha", "26/12/2026"},
                                        {"condiciones", QStringList{"cod_empl = 31567890",
                                                                    "O cod_empl = 1144056789"}},
                                        {"pdf", pdf}}))));
    EXPECT_FALSE(resultado.contains("error")) << resultado.value("error").toString().toStdString();
    const QStringList lineas = resultado.value("resumen").toString().split(QLatin1Char('\r'));
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[1], QStringLiteral("Registros procesados: 2 de 2"));
    EXPECT_EQ(lineas[2], kExito);
    // The answer holds the icon the summary would have had on screen, so a caller can tell success
    // from errors without reading the text.
    EXPECT_EQ(resultado.value("icono").toInt(), MB_ICONINFORMATION);
    EXPECT_FALSE(resultado.value("conErrores").toBool());
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_TRUE(mostrados.isEmpty());      // nothing shown: the batch road answers it all

    // Bad input: clear messages, no run.
    struct Caso { QVariantMap opciones; QString mensaje; };
    // One case for each check: a company that is not listed, a day that is not in the calendar, a
    // condition without operator, an unknown operator and a value that is not a number. The last
    // one is refused whole, so its second statement does not run.
    const Caso casos[] = {
        {{{"empresa", "99"}}, QStringLiteral("La empresa «99» no está en la lista")},
        {{{"fecha", "31/02/2026"}, {"todos", true}},
         QStringLiteral("no tiene un formato válido de fecha")},
        {{{"condiciones", QStringList{"cod_empl"}}}, QStringLiteral("no tiene la forma")},
        {{{"condiciones", QStringList{"cod_empl ~ 1"}}}, QStringLiteral("operador válido")},
        {{{"condiciones", QStringList{"cod_empl = 1; DROP TABLE NM_CONTR"}}},
         QStringLiteral("no es un número")},
    };
    for (const Caso &c : casos) {
        QMetaObject::invokeMethod(forma, "EjecutarLote", Q_RETURN_ARG(QVariantMap, resultado),
                                  Q_ARG(QVariantMap, c.opciones));
        EXPECT_TRUE(resultado.value("error").toString().contains(c.mensaje))
            << resultado.value("error").toString().toStdString();
        // An empty summary shows that the options were checked before any run began.
        EXPECT_TRUE(resultado.value("resumen").toString().isEmpty());
    }
}

// A stop that comes when the run has taken its last look at it: after the last page went to
// the painting thread, or once the report is prepared. It is never lost: the file that was
// there stays (the export looks once more before the rename) and the run says it stopped.
TEST_F(FormaFasquel, AStopAtTheLastMomentOfTheBatchRoadIsNeverLost)
{
    const QVariantMap seleccion{{"empresa", "1"}, {"fecha", "26/12/2026"}, {"todos", true}};
    QVariantMap resultado;
    // A first run without interruption, which only serves to learn how many pages the report has.
    // The stops below are tied to that number.
    ASSERT_TRUE(QMetaObject::invokeMethod(forma, "EjecutarLote",
                                          Q_RETURN_ARG(QVariantMap, resultado),
                                          Q_ARG(QVariantMap, seleccion)));
    const int paginas = resultado.value("paginas").toInt();
    ASSERT_GT(paginas, 1) << resultado.value("error").toString().toStdString();

    const QString pdf = vxtest::scratchDir(QStringLiteral("form-lote-parada")) + "/rep.pdf";
    // Stands for a report from an earlier run; it has to survive byte for byte.
    const QByteArray viejo("%PDF-1.4 el reporte de ayer\n%%EOF\n");
    struct Caso
    {
        const char *que;
        TfrxProgressStep paso;   // the stop comes right after this step's last page
        QString pdf;
        QString mensaje;
        QString ultimaLinea;
    };
    // The number in the message is that of SIGTERM, the signal raised below.
    const QString interrumpida = QStringLiteral("Corrida interrumpida (se pidió terminarla, "
                                                "señal 15)");
    const QString noEscrito = interrumpida + QStringLiteral(": el PDF no se escribió y «%1» "
                                                            "quedó como estaba.").arg(pdf);
    // In the first case the pages are being written to the file, so the error speaks of the PDF
    // that was not replaced. In the second there is no file to write and the stop comes when the
    // last page has been prepared.
    const Caso casos[] = {
        {"la última página ya en el hilo que pinta", TfrxProgressStep::Exporting, pdf,
         noEscrito, QStringLiteral("No se generó el reporte: ") + noEscrito},
        {"el reporte ya preparado", TfrxProgressStep::Preparing, QString(),
         interrumpida + QStringLiteral(" con el reporte ya preparado."),
         interrumpida + QStringLiteral(" con el reporte ya preparado.")},
    };
    TfrxReport &reporte = *DtmFasquel->frxRptFasquel;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        QFile f(pdf);
        // Written again for each case, so that neither depends on what the one before left.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(viejo);
        f.close();
        // Raises the signal once the chosen step reports its last page. Returning true asks the
        // report to continue, so an interruption can come only from the signal. The run must have
        // its own handler installed by then, because the default action of SIGTERM would end the
        // test program.
        reporte.OnProgress = [&c, paginas](TfrxProgressStep paso, int hechas, int) {
            if (paso == c.paso && hechas == paginas)
                std::raise(SIGTERM);   // the run's guard has it
            return true;
        };
        QVariantMap opciones = seleccion;
        opciones.insert("pdf", c.pdf);
        ASSERT_TRUE(QMetaObject::invokeMethod(forma, "EjecutarLote",
                                              Q_RETURN_ARG(QVariantMap, resultado),
                                              Q_ARG(QVariantMap, opciones)));
        // The hook holds a reference to the current case, which ends with the loop, while the
        // report object lives on.
        reporte.OnProgress = nullptr;
        EXPECT_EQ(resultado.value("error").toString(), c.mensaje);
        const QStringList lineas = resultado.value("resumen").toString().split(QLatin1Char('\r'));
        ASSERT_EQ(lineas.size(), 3);
        // The interruption takes the place of the usual last line, so the summary claims neither
        // success nor ordinary errors.
        EXPECT_EQ(lineas[2], c.ultimaLinea);
        EXPECT_EQ(resultado.value("icono").toInt(), MB_ICONERROR);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), viejo);
        f.close();
        // Hidden files are listed too: the export may leave no temporary file next to the old
        // report.
        EXPECT_EQ(QDir(QFileInfo(pdf).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("rep.pdf")});
    }
}
