// The settlement report definition over in-memory datasets named like the module's, with
// stand-ins for the six report functions that write a few texts each.
#include "exceptions.h"
#include "formatsettings.h"
#include "formatting.h"
#include "frxband.h"
#include "frxmemorydataset.h"
#include "frxreport.h"
#include "reporttestutil.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// One employee as the tests know it. The list row comes from the first five fields, and the two
// row lists are handed to their datasets as they are, so their values must follow the field order
// of qryDLCesan and qryPreno.
struct Empleado
{
    // The key: current() matches it with RMT_EMPL of the list's row, so it must be unique within a
    // test.
    int rmt;
    double cod;
    QString cont;
    QString nom;
    QString ape;
    // "I" prints as Indefinido and "S" as SENA; another value, such as "X", prints an empty type.
    QString tipCont;
    QVector<QVariantList> cesantias;   // rows of QryDLCesan
    QVector<QVariantList> conceptos;   // COD_CONC, NOM_CONC, TIP_CONC, CAN_ACUM, VAL_ACUM
};

// Builds a picture in memory, so the tests need no image file. Its 80 by 40 size is what the first
// page's logo is compared with.
QByteArray logo()
{
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(qRgb(20, 60, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes and has to be open before the image is saved to it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Holds the report together with the data and hooks it needs. While a report is prepared, a move
// in tblLocal refills qryEmpleado through onScroll, the script's calls arrive at OnUserFunction,
// and dispatch() writes texts into the report's objects and fills the two detail datasets.
// GoogleTest makes a new fixture for each test, so nothing carries over between tests, but state
// does carry over between two PrepareReport calls within one.
class FasquelReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // gStDateFormat below is read from these settings and the tests expect dates like
        // 28/02/2026, so they must not depend on what another test left behind.
        resetFormatSettings();
        report.LoadFromResource(QStringLiteral(":/report/frxRptFasquel.json"));
        // A fixed print moment, so that nothing taken from the clock can change the golden dump
        // between runs.
        report.setPrintDateTime(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
        for (const char *d : {"function RptBfGpHeader1 : Extended;",
                              "function RptBfDetail : Boolean;",
                              "function RptBfSubDetal1 : Boolean;",
                              "function RptBfChild5 : Boolean;",
                              "function RptBfDetail2 : Boolean;",
                              "function RptBfGpFooter1 : Boolean;"})
            report.AddFunction(QString::fromLatin1(d));
        // The names are the ones the definition declares. The report gets pointers to the
        // fixture's members, so rows set later, even in the middle of printing, are the ones its
        // bands read.
        report.setDataSet(QStringLiteral("TblLocal"), &tblLocal);
        report.setDataSet(QStringLiteral("QryEmpleado"), &qryEmpleado);
        report.setDataSet(QStringLiteral("QryDLCesan"), &qryDLCesan);
        report.setDataSet(QStringLiteral("QryPrenoIngYEgr"), &qryPreno);
        report.setDataSet(QStringLiteral("QryGnEmpresa"), &qryGnEmpresa);
        // The company row stays the same for the whole test. The logo bytes sit in BMP_REPO, the
        // fourth field.
        qryGnEmpresa.appendRow({1, "TG", "TESSEL GRAIN S.A.S.", logo(), "900123456-7", "CO"});
        // The code is a double, and Qt's default number format would show 1010123456 as
        // 1.01012e+09. With 'f' and no decimals all ten digits are printed.
        qryEmpleado.setDisplayFunction(QStringLiteral("cod_empl"), [](const QVariant &v) {
            return QString::number(v.toDouble(), 'f', 0);
        });

        // Moving the list moves the employee query to the same employee.
        tblLocal.onScroll = [this] {
            const Empleado *e = current();
            if (!e) {
                // Without a current employee the query is emptied, so the previous employee's data
                // cannot stay in it.
                qryEmpleado.clear();
                return;
            }
            // Twelve values in qryEmpleado's field order. Only the code, contract, names and
            // contract type come from the employee; dates, salary and reason are the same for all,
            // which is why the tests expect three equal texts for them. A null QTime with a valid
            // date means midnight.
            qryEmpleado.setRows({{e->cod, e->cont, e->nom, e->ape, "CC", "Analista",
                                  QDateTime(QDate(2020, 2, 1), QTime()),
                                  QDateTime(QDate(2026, 2, 28), QTime()), e->tipCont, 2500000.0,
                                  "Renuncia voluntaria", "N"}});
        };
        // Answers the names the report cannot resolve from its datasets. Values are read at the
        // moment of the call, so a test can change checkBox1 between two preparations. A name not
        // listed gives an invalid QVariant.
        report.OnGetValue = [this](const QString &name) -> QVariant {
            if (name == QLatin1String("gChTipCesa"))
                return QStringLiteral("D");
            if (name == QLatin1String("gBoCheckBox1"))
                return checkBox1;
            if (name == QLatin1String("gStDateFormat"))
                return FormatSettings().ShortDateFormat;
            if (name == QLatin1String("gSmCodEmpr"))
                return 1;
            if (name == QLatin1String("gStCodUsua"))
                return QStringLiteral("ADMIN");
            if (name == QLatin1String("gStNomProg"))
                return QStringLiteral("VFasquel");
            return QVariant();
        };
        // The log keeps the spelling the script used, while dispatch() compares in capitals. The
        // arguments are ignored.
        report.OnUserFunction = [this](const QString &name, const QVariantList &) -> QVariant {
            called << name;
            return dispatch(name.toUpper());
        };
    }

    // Finds the employee of the list's current row, or null when the list is empty or no employee
    // has that key. The pointer leads into empleados and is good only until setEmployees replaces
    // that list.
    const Empleado *current() const
    {
        if (tblLocal.RecordCount() == 0)
            return nullptr;
        const int rmt = tblLocal.value(QStringLiteral("RMT_EMPL")).toInt();
        for (const Empleado &e : empleados) {
            if (e.rmt == rmt)
                return &e;
        }
        return nullptr;
    }

    // Changes the text of the report's own object, so it must run before the band that holds the
    // object is laid out. When the name is missing, ASSERT_NE fails the test but leaves only this
    // helper, and the caller goes on with its next text.
    void setText(const char *object, const QString &text)
    {
        TfrxComponent *o = report.FindObject(QString::fromLatin1(object));
        ASSERT_NE(o, nullptr) << object;
        o->setText(text);
    }

    // Stands in for the six report functions; the name must come in capitals. The order of calls
    // matters: the header call loads the severance rows, Child5 loads the concept rows and clears
    // the totals, each Detail2 call adds to them, and the footer call prints them. A name not
    // known here gives an invalid QVariant.
    QVariant dispatch(const QString &name)
    {
        const Empleado *e = current();
        if (name == QLatin1String("RPTBFGPHEADER1")) {
            setText("QRLblDiasEmpr", QStringLiteral("2188"));
            setText("QRLblDiasEmpr2", QStringLiteral("2188"));
            setText("QRLblBanco", QStringLiteral("Banco de Bogotá"));
            // Loaded in the group header, before DetailData1 walks the dataset; otherwise it would
            // still hold the previous employee's rows.
            qryDLCesan.setRows(e->cesantias);
            return 3.0;
        }
        if (name == QLatin1String("RPTBFDETAIL")) {
            setText("QRLblValval_prim", FormatFloat(QStringLiteral("$ #,##0.00"), 1250000));
            // Set in both directions, so that a second preparation with the check box off brings
            // Child3 back.
            report.FindBand(QStringLiteral("Child3"))->setVisible(!checkBox1);
            return true;
        }
        if (name == QLatin1String("RPTBFSUBDETAL1")) {
            // With no severance record there is no value to read, so it answers before touching
            // the fields.
            if (qryDLCesan.RecordCount() == 0)
                return false;
            setText("QRLblValval_pces",
                    FormatFloat(QStringLiteral("$ #,##0.00"),
                                qryDLCesan.value(QStringLiteral("val_Cesa")).toDouble()));
            return true;
        }
        if (name == QLatin1String("RPTBFCHILD5")) {
            // The concept rows must be in place before DetailData2 starts. With none, as for the
            // second employee, that band is hidden.
            qryPreno.setRows(e->conceptos);
            report.FindBand(QStringLiteral("DetailData2"))->setVisible(qryPreno.RecordCount() > 0);
            // Starts the sums again for each employee; without this the next one's net pay would
            // include the amounts of the one before.
            totalDev = totalDed = 0;
            return false;
        }
        if (name == QLatin1String("RPTBFDETAIL2")) {
            setText("QRLblConc", qryPreno.value(QStringLiteral("COD_CONC")).toString());
            setText("QRLblNombConc", qryPreno.value(QStringLiteral("NOM_CONC")).toString());
            const double v = qryPreno.value(QStringLiteral("VAL_ACUM")).toDouble();
            // "I" counts as earned and any other type as deducted. The first employee has 2500000
            // of type "I" and 100000 of type "E", so the totals end at 2500000 and 100000 and the
            // net at 2400000.
            const bool dev = qryPreno.value(QStringLiteral("TIP_CONC")) == QStringLiteral("I");
            (dev ? totalDev : totalDed) += v;
            const QString money = FormatFloat(QStringLiteral("$ ###,###,##0.00"), v);
            // The column that does not apply gets an empty text, or it would still show the amount
            // of the row before.
            setText("QRLblValorDev", dev ? money : QString());
            setText("QRLblValorDed", dev ? QString() : money);
            return true;
        }
        if (name == QLatin1String("RPTBFGPFOOTER1")) {
            setText("QRLblValNetoDev", CurrToStrF(totalDev, 2));
            setText("QRLblValNetoDed", CurrToStrF(totalDed, 2));
            setText("QRLblValNetoAPagar", CurrToStrF(totalDev - totalDed, 2));
            // The date goes on the end of whatever closingText holds, so a test can make the memo
            // longer and still know how it ends.
            setText("QRMemoLiteratura", closingText + QStringLiteral("28/02/2026"));
            return false;
        }
        return QVariant();
    }

    void setEmployees(const QVector<Empleado> &list)
    {
        // Stored before the rows are set, so that a scroll event raised by setRows already finds
        // the new employees.
        empleados = list;
        QVector<QVariantList> rows;
        for (const Empleado &e : list)
            rows << QVariantList{e.rmt, e.cod, e.cont, e.nom, e.ape};
        tblLocal.setRows(rows);
    }

    // A severance row in qryDLCesan's field order. Only the last value, val_Cesa, differs between
    // rows, so the printed amounts tell them apart.
    static QVariantList cesantia(double valor)
    {
        return {QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2026, 2, 28), QTime()),
                58.0, 0.0, 2500000.0, 0.0, 12.0, 19333.0, valor};
    }

    // The three differ where the layout branches: severance rows 1, 2 and 0, concept rows 2, 0 and
    // 1, and contract types "I", "S" and one that is not known. The blanks around "  Ana María "
    // must be gone in the printed name.
    QVector<Empleado> threeEmployees() const
    {
        return {
            {1, 1010123456, "C-001", "  Ana María ", "Pérez Gómez", "I", {cesantia(402777.5)},
             {{1, "Sueldo básico", "I", 30.0, 2500000.0}, {131, "Salud", "E", 0.0, 100000.0}}},
            {2, 1020987654, "C-007", "Beto", "Ruiz", "S", {cesantia(100.0), cesantia(200.0)}, {}},
            {3, 1030555111, "C-010", "Carla", "Díaz", "X", {},
             {{1, "Sueldo básico", "I", 15.0, 1200000.0}}},
        };
    }

    // Counts over all pages; for one page a test needs its own count.
    int count(const char *name) const
    {
        return int(rpttest::items(report.PreparedPages(), QString::fromLatin1(name)).size());
    }

    // One entry for each time the object was printed, in page order, so comparing the whole list
    // checks the count as well as the texts.
    QStringList textsOf(const char *name) const
    {
        QStringList r;
        for (const TfrxPrimitive *p : rpttest::items(report.PreparedPages(),
                                                     QString::fromLatin1(name)))
            r << p->text;
        return r;
    }

    TfrxReport report;
    // The field names also fix the order in which a row's values must be given; this holds for
    // each of the datasets below.
    TfrxMemoryDataSet tblLocal{QStringLiteral("TblLocal"),
                               {"RMT_EMPL", "COD_EMPL", "NRO_CONT", "NOM_EMPL", "APE_EMPL"}};
    TfrxMemoryDataSet qryEmpleado{QStringLiteral("QryEmpleado"),
                                  {"cod_empl", "nro_cont", "nom_empl", "ape_empl", "tip_docu",
                                   "DtfNombCargo", "fec_ingr", "fec_deja", "tip_cont", "sue_basi",
                                   "DtfNombMdeja", "rot_turn"}};
    TfrxMemoryDataSet qryDLCesan{QStringLiteral("QryDLCesan"),
                                 {"fec_desd", "fec_hast", "dia_Trab", "dia_notr", "sue_basi",
                                  "sal_vari", "por_inte", "val_inte", "val_Cesa"}};
    TfrxMemoryDataSet qryPreno{QStringLiteral("QryPrenoIngYEgr"),
                               {"COD_CONC", "NOM_CONC", "TIP_CONC", "CAN_ACUM", "VAL_ACUM"}};
    TfrxMemoryDataSet qryGnEmpresa{QStringLiteral("QryGnEmpresa"),
                                   {"COD_EMPR", "INI_EMPR", "NOM_EMPR", "BMP_REPO", "NIT_EMPR",
                                    "PAI_EMPR"}};
    QVector<Empleado> empleados;
    // Read both by the script, through gBoCheckBox1, and by dispatch(), so the two cannot
    // disagree.
    bool checkBox1 = false;
    double totalDev = 0;
    double totalDed = 0;
    QString closingText = QStringLiteral("Se deja constancia de que el trabajador recibe a "
                                         "satisfacción el valor de la liquidación. ");
    // Keeps growing from one preparation to the next until a test clears it.
    QStringList called;
};

} // namespace

TEST_F(FasquelReport, DefinitionHoldsThePageBandsDatasetsAndVariables)
{
    EXPECT_EQ(report.name(), QStringLiteral("frxRptFasquel"));
    const TfrxPageSettings &page = report.PageSettings();
    EXPECT_EQ(page.paperSize, 1);
    EXPECT_DOUBLE_EQ(page.paperWidth, 215.9);
    EXPECT_DOUBLE_EQ(page.paperHeight, 279.4);
    // Checks only the sum of the four margins, not each one.
    EXPECT_DOUBLE_EQ(page.leftMargin + page.rightMargin + page.topMargin + page.bottomMargin, 40);
    EXPECT_EQ(report.PrinterName, QStringLiteral("Por defecto"));
    EXPECT_DOUBLE_EQ(report.PreviewOptions.zoom, 1.0);
    EXPECT_FALSE(report.PreviewOptions.allowEdit);
    EXPECT_EQ(report.PDFExport.name, QStringLiteral("frxPDFExport1"));
    EXPECT_EQ(report.PDFExport.imageQuality, 95);
    EXPECT_FALSE(report.PDFExport.outline);
    EXPECT_TRUE(report.PDFExport.htmlTags);
    EXPECT_EQ(report.declaredDataSets(),
              (QStringList{"TblLocal", "QryEmpleado", "QryDLCesan", "QryPrenoIngYEgr",
                           "QryGnEmpresa"}));
    EXPECT_EQ(report.Variables.categories(), (QStringList{" Globales", " Reporte"}));
    EXPECT_EQ(report.Variables.names(QStringLiteral(" Globales")),
              (QStringList{"gStCodUsua", "gStDateFormat", "gStNomProg"}));
    EXPECT_EQ(report.Variables.names(QStringLiteral(" Reporte")),
              (QStringList{"gSmCodEmpr", "gStTipCesa", "gBoCheckBox1"}));

    struct BandCase
    {
        const char *name;
        TfrxBandKind kind;
        const char *data;
        const char *procedure;
    };
    // In the order of the definition, since the loop compares by index. An empty procedure means
    // the band has no script handler.
    const BandCase bands[] = {
        {"PageHeader1", TfrxBandKind::PageHeader, "", ""},
        {"GroupHeader1", TfrxBandKind::GroupHeader, "", "GroupHeader1OnBeforePrint"},
        {"Child1", TfrxBandKind::Child, "", "Child1OnBeforePrint"},
        {"Child2", TfrxBandKind::Child, "", ""},
        {"MasterData1", TfrxBandKind::MasterData, "TblLocal", "MasterData1OnBeforePrint"},
        {"Child3", TfrxBandKind::Child, "", ""},
        {"DetailData1", TfrxBandKind::DetailData, "QryDLCesan", "DetailData1OnBeforePrint"},
        {"Child4", TfrxBandKind::Child, "", ""},
        {"Child5", TfrxBandKind::Child, "", "Child5OnBeforePrint"},
        {"DetailData2", TfrxBandKind::DetailData, "QryPrenoIngYEgr", "DetailData2OnBeforePrint"},
        {"GroupFooter1", TfrxBandKind::GroupFooter, "", "GroupFooter1OnBeforePrint"},
        {"Child6", TfrxBandKind::Child, "", ""},
        {"PageFooter1", TfrxBandKind::PageFooter, "", ""},
    };
    // An ASSERT, because with fewer bands the loop would read past the end of the list.
    ASSERT_EQ(report.bands().size(), int(std::size(bands)));
    for (int i = 0; i < int(std::size(bands)); ++i) {
        const TfrxBand *b = report.bands().at(i);
        EXPECT_EQ(b->name(), QString::fromLatin1(bands[i].name));
        EXPECT_EQ(b->kind(), bands[i].kind) << bands[i].name;
        EXPECT_EQ(b->dataSet, QString::fromLatin1(bands[i].data)) << bands[i].name;
        EXPECT_EQ(b->onBeforePrint, QString::fromLatin1(bands[i].procedure)) << bands[i].name;
    }
    const TfrxBand *group = report.FindBand(QStringLiteral("GroupHeader1"));
    EXPECT_TRUE(group->startNewPage);
    // The key changes with each employee, so each one opens a new group, and startNewPage puts it
    // on a new page.
    EXPECT_EQ(group->condition, QStringLiteral("TblLocal.\"RMT_EMPL\""));
    EXPECT_DOUBLE_EQ(group->height(), 0);
    // Needed for an employee like the third one, who has no severance rows.
    EXPECT_TRUE(report.FindBand(QStringLiteral("MasterData1"))->printIfDetailEmpty);
    EXPECT_TRUE(report.FindBand(QStringLiteral("GroupFooter1"))->stretched);
}

TEST_F(FasquelReport, EveryObjectTheFunctionsWriteExistsAsATextObject)
{
    const QStringList names = {
        "QrlNomTrab", "QrlDesTipo", "QRLblFecReti", "QRLblDiasEmpr", "QRLblDiasNoTrab",
        "lblDiasTrab", "QRLblDiasTrab", "QRLSueBasi", "QRLSueBasiB", "QRLAuxTran", "QRLValOtrC",
        "QRLPromVari", "QRLsumBase", "QRLPromVariPrim",
        "QrlNomTrab2", "QrlDesTipo2", "QRLblFecReti2", "QRLblDiasEmpr2", "QRLblDiasNoTrab2",
        "lblDiasTrab2", "QRLblDiasTrab2", "QRLSueBasi2", "QRLblRegCesa", "QRLblTipSala",
        "QRLblTipCont", "QRLblFacPres", "QRLblRetDife", "QRLblBanco", "QRLblCuenta",
        "QRLblFec_DesdP", "QRLblFec_HastaP", "QRLblLiceP", "QRLblNumDiaP", "QRLblAcumsum_prim",
        "QRLblCanPrim", "QrlBasePrimas", "QRLblValval_prim",
        "QRLblFec_DesdV", "QRLblFec_HastV", "QRLblLiceV", "QRLblNumDiaV", "QRLblAcumsum_vaca",
        "QRLblCanVaca", "QrlBaseVacaciones", "QRLblValval_vaca",
        "QRLblFec_DesdPX", "QRLblFec_HastaPX", "QRLblLicePX", "QRLblNumDiaPX",
        "QRLblAcumsum_primx", "QRLblCanPrimX", "QrlBasePrimasX", "QRLblValval_primX",
        "QRLblFec_DesdVX", "QRLblFec_HastVX", "QRLblLiceVX", "QRLblNumDiaVX",
        "QRLblAcumsum_vacaX", "QRLblCanVacaX", "QrlBaseVacacionesX", "QRLblValval_vacaX",
        "QRLblFec_DesdInde", "QRLblFec_HastaInde", "QRLblLiceInde", "QRLblNumDiaInde",
        "QRLblAcumsum_inde", "QRLblCanInde", "QrlBaseInde", "QRLblValInde",
        "QRLblFec_DesdBoxi", "QRLblFec_HastaBoxi", "QRLblLiceBoxi", "QRLblNumDiaBoxi",
        "QRLblAcumsum_Boxi", "QRLblCanBoxi", "QrlBaseBoxi", "QRLblValBoxi",
        "QRLblFec_DesdBoni", "QRLblFec_HastaBoni", "QRLblLiceBoni", "QRLblNumDiaBoni",
        "QRLblAcumsum_Boni", "QRLblCanBoni", "QrlBaseBoni", "QRLblValBoni",
        "QRLblFec_Desde", "QRLblFec_Hasta", "QRLblLiceC", "QRLblNumDiaC", "QRLblAcumsum_pces",
        "QRLblCanCes", "QRLblValbas_liqu", "QRLblValval_pces",
        "QRLblFec_Desdei", "QRLblFec_Hastai", "QRLblLiceI", "QRLblNumDiaI", "QRLblAcumsum_pint",
        "QRLblCanInt", "QRLblValbas_liqui", "QRLblValval_pint",
        "QRLblConc", "QRLblNombConc", "QRLblCantidadDeven", "QRLblValorDev", "QRLblValorDed",
        "QRLblValNetoDev", "QRLblValNetoDed", "QRLblValNetoAPagar", "QRMemoLiteratura"};
    // EXPECT and not ASSERT, so one run lists all the missing names. FindMemo also gives null for
    // an object that exists but is not a text, which would fail here too.
    for (const QString &n : names)
        EXPECT_NE(report.FindMemo(n), nullptr) << n.toStdString();
    EXPECT_EQ(report.FindMemo(QStringLiteral("lblDiasTrab"))->text(),
              QStringLiteral("Total Dias Trabajados:"));
    EXPECT_EQ(report.FindMemo(QStringLiteral("QRMemoLiteratura"))->stretchMode,
              TfrxStretchMode::Grow);
    EXPECT_EQ(report.FindMemo(QStringLiteral("MemoPieProg"))->text(),
              QStringLiteral("VorbaX: [gStNomProg]"));
}

TEST_F(FasquelReport, OneSectionPerEmployeeEachOnANewPage)
{
    setEmployees(threeEmployees());
    ASSERT_TRUE(report.PrepareReport());
    const TfrxPreparedPages &pages = report.PreparedPages();
    // Checked first, since the loop below asks for pages 0 to 2.
    ASSERT_EQ(pages.count(), 3);
    const QStringList names = {"Ana María Pérez Gómez", "Beto Ruiz", "Carla Díaz"};
    for (int p = 0; p < 3; ++p) {
        const QStringList t = rpttest::texts(pages, p);
        EXPECT_TRUE(t.contains(QStringLiteral("QrlNomTrab2=") + names.at(p))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("MemoNomEmpr=TESSEL GRAIN S.A.S."))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("MemoTituloReporte=LIQUIDACIÓN FINAL DEL "
                                              "CONTRATO"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("MemoPieProg=VorbaX: VFasquel"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("MemoPieUsua=Usuario: ADMIN"))) << p;
        EXPECT_NE(rpttest::item(pages, p, QStringLiteral("PicLogoEmpresa")), nullptr);
    }
    EXPECT_EQ(rpttest::item(pages, 0, QStringLiteral("PicLogoEmpresa"))->image.size(),
              QSize(80, 40));
    // Contract types: "I" Indefinido, "S" SENA with the apprenticeship label, other: empty.
    EXPECT_EQ(textsOf("QrlDesTipo2"), (QStringList{"Indefinido", "SENA", ""}));
    EXPECT_EQ(textsOf("lblDiasTrab2"), (QStringList{"Total Dias Trabajados:",
                                                    "Total Dias de Aprendizaje:",
                                                    "Total Dias Trabajados:"}));
    EXPECT_EQ(textsOf("QRLblFecReti2"), QStringList(3, QStringLiteral("28/02/2026")));
    EXPECT_EQ(textsOf("QRLSueBasi2"),
              QStringList(3, FormatFloat(QStringLiteral("$ ###,###,##0.00"), 2500000)));
    // The bold tags stay in the text of a prepared page.
    EXPECT_EQ(textsOf("MemoIdentificacion2"), (QStringList{"CC <b>1010123456</b>",
                                                           "CC <b>1020987654</b>",
                                                           "CC <b>1030555111</b>"}));

    // The functions run in the print sequence, by the names the script calls.
    const QStringList perEmployee1 = {"RptBfGpHeader1", "RptBfDetail", "RptBfSubDetal1",
                                      "RptBfChild5", "RptBfDetail2", "RptBfDetail2",
                                      "RptBfGpFooter1"};
    // The first seven calls belong to the first employee: one severance row gives one
    // RptBfSubDetal1, and two concept rows give two RptBfDetail2.
    EXPECT_EQ(called.mid(0, perEmployee1.size()), perEmployee1);
    EXPECT_EQ(called.count(QStringLiteral("RptBfGpHeader1")), 3);
    // 1 + 2 + 0 rows; the other three counts are one per employee.
    EXPECT_EQ(called.count(QStringLiteral("RptBfSubDetal1")), 3);   // one per severance row
    EXPECT_EQ(called.count(QStringLiteral("RptBfChild5")), 3);
    EXPECT_EQ(called.count(QStringLiteral("RptBfGpFooter1")), 3);
}

TEST_F(FasquelReport, SeveranceRowsOncePerRecordAndOneClosingRuleAndConceptHeader)
{
    setEmployees(threeEmployees());
    ASSERT_TRUE(report.PrepareReport());
    const TfrxPreparedPages &pages = report.PreparedPages();
    // Counts the items of one page by exact name; the comparison adds 1 or 0.
    auto countOn = [&](int page, const char *name) {
        int n = 0;
        for (const TfrxPrimitive &p : pages.page(page).items)
            n += p.name == QLatin1String(name);
        return n;
    };
    // Severance rows per page, one page for each employee. The closing rule and the headings must
    // appear once even on the last page, which has no such rows.
    const int records[] = {1, 2, 0};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(countOn(p, "LblDescD11"), records[p]) << p;   // "Cesantias"
        EXPECT_EQ(countOn(p, "LblDescD12"), records[p]) << p;   // "Interes/Cesantias"
        EXPECT_EQ(countOn(p, "LinCierrePrestaciones"), 1) << p;
        EXPECT_EQ(countOn(p, "LblConc1"), 1) << p;
        EXPECT_EQ(countOn(p, "LblTotalDev"), 1) << p;
        EXPECT_EQ(countOn(p, "LblFirmaIzq3"), 1) << p;
    }
    EXPECT_EQ(textsOf("QRLblValval_pces"),
              (QStringList{FormatFloat("$ #,##0.00", 402777.5), FormatFloat("$ #,##0.00", 100),
                           FormatFloat("$ #,##0.00", 200)}));
    // The severance rows come after the benefits rows and before the closing rule.
    const TfrxPrimitive *ces = rpttest::item(pages, 1, QStringLiteral("LblDescD11"), 1);
    const TfrxPrimitive *rule = rpttest::item(pages, 1, QStringLiteral("LinCierrePrestaciones"));
    const TfrxPrimitive *vac = rpttest::item(pages, 1, QStringLiteral("LblDescC35"));
    EXPECT_LT(vac->rect.top(), ces->rect.top());
    // Tops and bottoms grow down the page. The 0.01 allows for rounding in the positions.
    EXPECT_LE(ces->rect.bottom(), rule->rect.top() + 0.01);
    // No concept rows: no concept lines, totals of zero.
    EXPECT_EQ(countOn(1, "QRLblConc"), 0);
    EXPECT_EQ(countOn(0, "QRLblConc"), 2);
    EXPECT_EQ(rpttest::item(pages, 1, QStringLiteral("QRLblValNetoAPagar"))->text,
              CurrToStrF(0, 2));
}

TEST_F(FasquelReport, CheckBoxChoosesTheMonthlyBaseBlockAndHidesChild3)
{
    // The first employee alone, so each block that is printed counts exactly 1.
    setEmployees(threeEmployees().mid(0, 1));
    checkBox1 = true;
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(count("QrlNomTrab"), 1);
    EXPECT_EQ(count("QrlNomTrab2"), 0);
    EXPECT_EQ(count("QRLSueBasiB"), 1);
    EXPECT_EQ(count("LblBaseLiquidacion"), 1);
    EXPECT_EQ(count("LblDescC31"), 0);          // no Child3
    EXPECT_EQ(textsOf("QrlNomTrab"), QStringList{"Ana María Pérez Gómez"});

    // The same report is prepared again with the box off, which also shows that the first run left
    // no band hidden or shown for good.
    checkBox1 = false;
    called.clear();
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(count("QrlNomTrab"), 0);
    EXPECT_EQ(count("QrlNomTrab2"), 1);
    EXPECT_EQ(count("QRLblBanco"), 1);
    EXPECT_EQ(textsOf("LblDescC31"), QStringList{"Bonificación Fin de Año"});
    EXPECT_EQ(textsOf("LblDescC35"), QStringList{"Bonificación por Retiro"});
}

TEST_F(FasquelReport, ClosingTextGrowsAndPushesTheSignaturesDown)
{
    setEmployees(threeEmployees().mid(0, 1));
    ASSERT_TRUE(report.PrepareReport());
    // This reference is used again after the second preparation, so PreparedPages must keep
    // returning the same object.
    const TfrxPreparedPages &pages = report.PreparedPages();
    // Kept as numbers, because the items of the first run are not kept once the report is prepared
    // again.
    const double shortHeight = rpttest::item(pages, 0, QStringLiteral("QRMemoLiteratura"))->rect
                                   .height();
    const double shortSign = rpttest::item(pages, 0, QStringLiteral("LinFirmaIzq1"))->rect.top();
    // dispatch() adds the date after the line break, which gives the ending checked below.
    closingText = closingText.repeated(10) + QStringLiteral("\nFecha de retiro: ");
    ASSERT_TRUE(report.PrepareReport());
    const TfrxPrimitive *memo = rpttest::item(pages, 0, QStringLiteral("QRMemoLiteratura"));
    EXPECT_GT(memo->rect.height() - shortHeight, 40);
    EXPECT_TRUE(memo->text.endsWith(QStringLiteral("\nFecha de retiro: 28/02/2026")));
    // The footer band (62 high, the memo 44 down in it) grows to the memo; the signatures
    // that follow move by as much.
    const double bandGrowth = 44 + memo->rect.height() - 62;
    // With a memo 30 high, for instance, the band would end at 44 + 30 = 74 and grow by 12. The
    // sum holds only if the short text fits the 18 left under the memo's top, so that the first
    // run's band had not grown.
    EXPECT_NEAR(rpttest::item(pages, 0, QStringLiteral("LinFirmaIzq1"))->rect.top(),
                shortSign + bandGrowth, 0.01);
}

TEST_F(FasquelReport, DumpOfTwoEmployeesMatchesTheGoldenFile)
{
    // Two employees cover both cases of detail data: one with concept rows and one without.
    setEmployees(threeEmployees().mid(0, 2));
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_EQ(report.PreparedPages().count(), 2);
    rpttest::expectGolden(QStringLiteral("frxRptFasquel.dump"), report.dumpPreparedPages());

    const QString pdf = vxtest::scratchDir(QStringLiteral("fasquel_pdf"))
                        + QStringLiteral("/liquidacion.pdf");
    report.ExportToPDF(pdf);
    // Needs pdftotext on the machine. The "-" sends the text to standard output, which is what
    // run() returns.
    const QString text = rpttest::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char *fixed : {"DETALLE DE PRESTACIONES SOCIALES Y VACACIONES",
                              "Prima de Ley y/o Servicios", "Interes/Cesantias",
                              "Valor Deducciones", "Neto a Pagar :", "El Empleador",
                              "VorbaX: VFasquel", "Tessel Grain"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(fixed))) << fixed;
    // The exported text has no bold tags, while the prepared page checked below still has them.
    EXPECT_TRUE(text.contains(QStringLiteral("Nit: 900123456-7")));
    // The three blanks before "Nit:" are kept in the page's text.
    EXPECT_EQ(textsOf("LblFirmaIzq1").first(),
              QStringLiteral("El Empleador   Nit: <b>900123456-7</b>"));
}
