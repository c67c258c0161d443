/*
 * Tests the component that turns rows of field, operator and typed text into SQL conditions and
 * runs them on a dataset. Condiciones only builds text: a line for the company, then one bracketed
 * group with the rows, each field name replaced by its column from the SELECT list. Ejecutar
 * applies such rows to the dataset and opens it, while Click gets them from a modal dialog. The
 * first half compares the text without a connection; the second runs the same employee query on
 * the demo database and looks at the rows.
 */
#include "demosession.h"
#include "exceptions.h"
#include "field.h"
#include "formatsettings.h"
#include "sclientdataset.h"
#include "sdcomconnection.h"
#include "vxdbqbe.h"
#include "vxdbqbedialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {

// The select list is what maps a field to its column: fec_reti is only an alias, so its conditions
// must name B.FEC_DEJA, and IDE_ARBO stays without a prefix. The statement ends inside its WHERE
// clause, so added lines have to begin with AND.
const QStringList kSql = {
    QStringLiteral("SELECT A.COD_EMPR, A.COD_EMPL, A.NOM_EMPL"),
    QStringLiteral("     , A.APE_EMPL, B.NRO_CONT, B.FEC_INGR, B.SUE_BASI"),
    QStringLiteral("     , B.COD_CCOS, IDE_ARBO, B.FEC_DEJA FEC_RETI"),
    QStringLiteral("  FROM BI_EMPLE A, NM_CONTR B"),
    QStringLiteral(" WHERE A.COD_EMPR = B.COD_EMPR AND"),
    QStringLiteral("       A.COD_EMPL = B.COD_EMPL"),
};

// The employee list as the report data module declares it, in small.
std::unique_ptr<SClientDataSet> employees(TCustomRemoteServer *server = nullptr)
{
    // Without a server the dataset still carries its SQL and fields, which is enough to build
    // conditions but not to open it.
    auto ds = std::make_unique<SClientDataSet>();
    ds->setName(QStringLiteral("QryEmpleado"));
    ds->setProviderName(QStringLiteral("DtsPEmpleado"));
    ds->setRemoteServer(server);
    ds->setSQL(kSql);
    struct F { const char *name; TFieldType type; int size; const char *label; };
    // The field types decide how a typed value is checked and written: text is quoted, numbers
    // stay bare and dates become date literals.
    const F fields[] = {
        {"cod_empr", ftSmallint, 0, "Empresa"},   {"cod_empl", ftFloat, 0, "Identificación"},
        {"nom_empl", ftString, 25, "Nombre"},     {"ape_empl", ftString, 25, "Apellido"},
        {"nro_cont", ftString, 12, "Nro. Contrato"}, {"fec_ingr", ftDateTime, 0,
                                                      "Fecha de ingreso"},
        {"sue_basi", ftFloat, 0, "Sueldo básico"}, {"cod_ccos", ftSmallint, 0,
                                                    "Centro de Costo"},
        {"ide_arbo", ftString, 2, "Identificador Arbol"},
        {"fec_reti", ftDateTime, 0, "Fecha Dejación"},
    };
    for (const F &f : fields)
        ds->addField(QString::fromUtf8(f.name), f.type, f.size)
            .setDisplayLabel(QString::fromUtf8(f.label));
    // A calculated field has no column in the SELECT list, so it must be neither offered nor
    // accepted for a query.
    ds->addField(QStringLiteral("DtfNombCargo"), ftString, 60, fkCalculated);
    return ds;
}

// The last argument joins a row to the one before it with OR instead of AND; on the first row it
// has no effect.
TQbeCondicion cond(const char *campo, const char *op, const QString &valor, bool o = false)
{
    return {QString::fromUtf8(campo), QString::fromUtf8(op), valor, o};
}

class QbeConditions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetFormatSettings();
        ds = employees();
        qbe.setDataSet(ds.get());
        // Tag 1 says that the statement already has a WHERE, so the first line starts with AND;
        // Tag 0 makes it start with WHERE.
        qbe.Tag = 1;
        qbe.Empresa = QStringLiteral("1");
    }
    // Declared before qbe, which is given its raw pointer, so the dataset is destroyed after the
    // component.
    std::unique_ptr<SClientDataSet> ds;
    TVXDBQbe qbe;
};

} // namespace

TEST_F(QbeConditions, TheCompanyComesFirstAndTheConditionsAreLiterals)
{
    struct Case { TQbeCondicion c; QString expected; };
    // Quotes inside a text are doubled, so O'Neil becomes 'O''Neil' and the whole input stays one
    // literal. Numbers are trimmed and get a decimal point: 1800000,5 turns into 1800000.5. The
    // null operators ignore the value. The pattern operators compare in upper case and put a
    // backslash before % and _, so CT_1%' becomes CT\_1\%'' followed by the wildcard.
    const Case cases[] = {
        {cond("nom_empl", "=", QStringLiteral("JUAN")), QStringLiteral("A.NOM_EMPL = 'JUAN'")},
        {cond("nom_empl", "=", QStringLiteral("O'Neil")),
         QStringLiteral("A.NOM_EMPL = 'O''Neil'")},
        {cond("nom_empl", "=", QStringLiteral("x' OR '1'='1")),
         QStringLiteral("A.NOM_EMPL = 'x'' OR ''1''=''1'")},
        {cond("nom_empl", "=", QStringLiteral("'; DROP TABLE BI_EMPLE; --")),
         QStringLiteral("A.NOM_EMPL = '''; DROP TABLE BI_EMPLE; --'")},
        {cond("ape_empl", "<>", QStringLiteral("/* nada */")),
         QStringLiteral("A.APE_EMPL <> '/* nada */'")},
        {cond("cod_empl", ">=", QStringLiteral(" 31567890 ")),
         QStringLiteral("A.COD_EMPL >= 31567890")},
        {cond("sue_basi", "<", QStringLiteral("1800000,5")),
         QStringLiteral("B.SUE_BASI < 1800000.5")},
        {cond("cod_ccos", "=", QStringLiteral("-3")), QStringLiteral("B.COD_CCOS = -3")},
        {cond("fec_ingr", "=", QStringLiteral("01/03/2021")),
         QStringLiteral("B.FEC_INGR = '2021-03-01 00:00:00'")},
        {cond("fec_reti", "es nulo", QString()), QStringLiteral("B.FEC_DEJA IS NULL")},
        {cond("ide_arbo", "no es nulo", QStringLiteral("ignorado")),
         QStringLiteral("IDE_ARBO IS NOT NULL")},
        {cond("nom_empl", "contiene", QStringLiteral("an")),
         QStringLiteral("UPPER(A.NOM_EMPL) LIKE '%AN%' ESCAPE '\\'")},
        {cond("nro_cont", "empieza por", QStringLiteral("CT_1%'")),
         QStringLiteral("UPPER(B.NRO_CONT) LIKE 'CT\\_1\\%''%' ESCAPE '\\'")},
    };
    for (const Case &c : cases) {
        const QStringList lines = qbe.Condiciones({c.c});
        ASSERT_EQ(lines.size(), 2) << c.expected.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral(" AND A.COD_EMPR = 1"));
        EXPECT_EQ(lines[1], QStringLiteral(" AND (") + c.expected + QLatin1Char(')'));
    }
}

TEST_F(QbeConditions, ConditionsJoinWithAndOrInsideOneGroup)
{
    // AND binds tighter than OR in SQL, so without the brackets the last row would match cost
    // centre 2 in other companies too. The first row's OR flag is dropped because nothing stands
    // before it.
    const QStringList lines = qbe.Condiciones(
        {cond("nom_empl", "contiene", QStringLiteral("A"), true),
         cond("cod_ccos", "=", QStringLiteral("1")),
         cond("cod_ccos", "=", QStringLiteral("2"), true)});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral(" AND (UPPER(A.NOM_EMPL) LIKE '%A%' ESCAPE '\\' AND "
                                       "B.COD_CCOS = 1 OR B.COD_CCOS = 2)"));
}

TEST_F(QbeConditions, TheTagDecidesBetweenWhereAndAnd)
{
    qbe.Tag = 0;
    EXPECT_EQ(qbe.Condiciones({}), QStringList{QStringLiteral(" WHERE A.COD_EMPR = 1")});
    // Without a company the first line disappears, and the condition group takes over the WHERE or
    // AND; with no conditions either, the result is empty.
    qbe.Empresa.clear();
    EXPECT_TRUE(qbe.Condiciones({}).isEmpty());
    EXPECT_EQ(qbe.Condiciones({cond("cod_ccos", "=", QStringLiteral("4"))}),
              QStringList{QStringLiteral(" WHERE (B.COD_CCOS = 4)")});
    qbe.Tag = 1;
    EXPECT_EQ(qbe.Condiciones({cond("cod_ccos", "=", QStringLiteral("4"))}),
              QStringList{QStringLiteral(" AND (B.COD_CCOS = 4)")});
}

TEST_F(QbeConditions, DatesAreLiteralsOfTheConnectionsDialect)
{
    const TQbeCondicion c = cond("fec_ingr", ">", QStringLiteral("15/05/2020"));
    struct Case { const char *dialect; QString literal; };
    const Case cases[] = {
        {"SQLITE", QStringLiteral("'2020-05-15 00:00:00'")},
        {"PGSQL", QStringLiteral("'2020-05-15 00:00:00'")},
        {"MSSQL", QStringLiteral("CONVERT(datetime, '2020-05-15 00:00:00', 120)")},
        {"SYBASE", QStringLiteral("CONVERT(datetime, '2020-05-15 00:00:00', 120)")},
        {"ORACLE", QStringLiteral("TO_DATE('2020-05-15 00:00:00', 'YYYY-MM-DD HH24:MI:SS')")},
    };
    for (const Case &k : cases) {
        // The dialect is read when the conditions are built, so one component can serve all the
        // cases in turn.
        qbe.Dialecto = QString::fromLatin1(k.dialect);
        EXPECT_EQ(qbe.Condiciones({c}).value(1),
                  QStringLiteral(" AND (B.FEC_INGR > ") + k.literal + QLatin1Char(')'))
            << k.dialect;
    }
}

TEST_F(QbeConditions, BadInputGetsAClearMessageAndNoSql)
{
    struct Case { TQbeCondicion c; const char *company; const char *message; };
    // Operators and field names go into the SQL unquoted, so only known ones pass: A.NOM_EMPL is a
    // column, not a field name. Numbers and the company code are bare as well and must parse as a
    // whole, so 1 OR 1=1 is refused instead of being cut to 1. An impossible day such as
    // 31/02/2026 is an error, not moved into March.
    const Case cases[] = {
        {cond("cod_empl", "=", QStringLiteral("1 OR 1=1")), "1", "no es un número válido"},
        {cond("cod_ccos", "=", QStringLiteral("1; DELETE FROM NM_CONTR")), "1",
         "no es un número entero válido"},
        {cond("cod_ccos", "=", QStringLiteral("1.5")), "1", "no es un número entero válido"},
        {cond("cod_ccos", "<", QString()), "1", "Escriba un valor"},
        {cond("fec_ingr", "=", QStringLiteral("31/02/2026")), "1", "no es una fecha válida"},
        {cond("fec_ingr", "=", QStringLiteral("2021-03-01' OR '1'='1")), "1",
         "no es una fecha válida"},
        {cond("nom_empl", "= 1 OR 1=1 --", QStringLiteral("x")), "1", "no es un operador"},
        {cond("cod_ccos", "contiene", QStringLiteral("1")), "1", "solo sirve para campos"},
        {cond("A.NOM_EMPL", "=", QStringLiteral("x")), "1", "no se puede consultar"},
        {cond("DtfNombCargo", "=", QStringLiteral("x")), "1", "no se puede consultar"},
        {cond("nom_empl", "=", QStringLiteral("a\nb")), "1", "caracteres de control"},
        {cond("nom_empl", "=", QStringLiteral("x")), "1 OR 1=1", "no es un código de empresa"},
        {cond("nom_empl", "=", QStringLiteral("x")), "1; --", "no es un código de empresa"},
    };
    for (const Case &k : cases) {
        qbe.Empresa = QString::fromUtf8(k.company);
        try {
            qbe.Condiciones({k.c});
            // Does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << k.c.valor.toStdString();
        } catch (const EArgumentError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(k.message)))
                << e.Message().toStdString();
        }
    }
}

TEST_F(QbeConditions, OnlyTheDataFieldsCanBeQueried)
{
    QStringList names;
    for (TField *f : qbe.CamposConsultables())
        names << f->FieldName();
    // Ten data fields were declared; the eleventh is the calculated one.
    EXPECT_EQ(names.size(), 10);
    EXPECT_FALSE(names.contains(QStringLiteral("DtfNombCargo")));
}

// ---- on the demo database ---------------------------------------------------------------

namespace {

class QbeOnDemo : public DemoSession
{
protected:
    void SetUp() override
    {
        DemoSession::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the database is opened.
        if (IsSkipped())
            return;
        resetFormatSettings();
        TSessionConnection session;
        session.protocol = QStringLiteral("SQLITE");
        session.alias = demoFile();
        connection.open(session);
        ds = employees(&connection);
        qbe.setDataSet(ds.get());
        qbe.Tag = 1;
        qbe.Empresa = QStringLiteral("1");
        // Each selection starts from the stored statement, as the process form does.
        qbe.OnClick = [this](TVXDBQbe &) { ds->setSQL(kSql); };
    }

    // Puts the stored statement back first, so conditions from an earlier call cannot narrow this
    // one. The dataset stays open on the result, and callers may read its fields afterwards.
    int rowsFor(const QVector<TQbeCondicion> &conditions)
    {
        ds->setSQL(kSql);
        qbe.Ejecutar(conditions);
        return ds->RecordCount();
    }

    // Counts the whole table, whatever the company, through a dataset of its own so that the list
    // under test is left alone.
    int employeesInDatabase()
    {
        SClientDataSet count;
        count.setRemoteServer(&connection);
        count.setProviderName(QStringLiteral("DtspTemporal"));
        count.setSQL({QStringLiteral("SELECT COUNT(*) AS N FROM BI_EMPLE")});
        count.Open();
        return count.Fields(0).AsInteger();
    }

    // Members are destroyed in reverse order: the component first, then the dataset it points to,
    // and the connection last.
    SDCOMConnection connection;
    std::unique_ptr<SClientDataSet> ds;
    TVXDBQbe qbe;
};

} // namespace

TEST_F(QbeOnDemo, NarrowsTheListOfTheCompany)
{
    // No conditions still means company 1 only; this count is the yardstick for the narrower
    // searches.
    const int all = rowsFor({});
    EXPECT_GT(all, 0);
    for (ds->First(); !ds->Eof(); ds->Next())
        EXPECT_EQ(ds->FieldByName(QStringLiteral("cod_empr")).AsInteger(), 1);
    // Lower case finds the name because both sides are compared in upper case.
    EXPECT_EQ(rowsFor({cond("nom_empl", "contiene", QStringLiteral("juan carlos"))}), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("nro_cont")).AsString(), QStringLiteral("CT-000101"));
    EXPECT_EQ(rowsFor({cond("fec_ingr", "=", QStringLiteral("01/03/2021"))}), 1);
    // The second row is joined with OR; with AND no employee could have both numbers and the count
    // would be 0.
    EXPECT_EQ(rowsFor({cond("cod_empl", "=", QStringLiteral("1144056789")),
                       cond("cod_empl", "=", QStringLiteral("31567890"), true)}),
              2);
    EXPECT_LT(rowsFor({cond("fec_ingr", "<", QStringLiteral("01/01/2020"))}), all);
}

TEST_F(QbeOnDemo, HostileTextsAreSearchedForAndChangeNothing)
{
    const int before = employeesInDatabase();
    const QString hostile[] = {
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("'; DROP TABLE BI_EMPLE; --"),
        QStringLiteral("JUAN CARLOS' --"),
        QStringLiteral("*/ OR 1=1 /*"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("\\"),
    };
    for (const QString &h : hostile) {
        EXPECT_EQ(rowsFor({cond("nom_empl", "=", h)}), 0) << h.toStdString();
        // A bare % or _ would match nearly every name if it still worked as a wildcard; zero rows
        // show that it is searched for as a plain character.
        EXPECT_EQ(rowsFor({cond("nom_empl", "contiene", h)}), 0) << h.toStdString();
    }
    EXPECT_EQ(employeesInDatabase(), before);
}

TEST_F(QbeOnDemo, TheDialogNarrowsTheListAndKeepsItOpenOnABadValue)
{
    ds->setSQL(kSql);
    bool sawDialog = false;
    // Click blocks while the modal dialog is open, so the steps are queued beforehand and run
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        TVXDBQbeDialog *dialog = qbe.Dialogo();
        ASSERT_NE(dialog, nullptr);
        sawDialog = true;
        ASSERT_EQ(dialog->rowCount(), 1);
        // The item is looked up by its data, the field name, because the visible text may be the
        // display label.
        dialog->fieldBox(0)->setCurrentIndex(dialog->fieldBox(0)->findData(
            QStringLiteral("cod_empl")));
        dialog->operatorBox(0)->setCurrentText(QStringLiteral("="));
        dialog->valueEdit(0)->setText(QStringLiteral("31567890 OR 1=1"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnAceptar"))->click();
        EXPECT_TRUE(dialog->isVisible());              // refused: still open
        dialog->valueEdit(0)->setText(QStringLiteral("31567890"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnAceptar"))->click();
    });
    qbe.Click();
    // Checks that the queued steps ran at all; otherwise their own checks would be missing without
    // notice.
    EXPECT_TRUE(sawDialog);
    // One message, from the first attempt only: the corrected value is accepted silently.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("no es un número válido")));
    EXPECT_EQ(shown[0].flags, MB_OK | MB_ICONERROR);
    ASSERT_TRUE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("nom_empl")).AsString(),
              QStringLiteral("LUZ MARINA"));
    // The dialog exists only while Click is running.
    EXPECT_EQ(qbe.Dialogo(), nullptr);
}

TEST_F(QbeOnDemo, TodosListsTheWholeCompanyAndCancelChangesNothing)
{
    ds->setSQL(kSql);
    // Starts from a narrowed list, so the button has to widen it again to pass.
    qbe.Ejecutar({cond("nom_empl", "contiene", QStringLiteral("JUAN"))});
    QTimer::singleShot(0, [&] {
        qbe.Dialogo()->findChild<QPushButton *>(QStringLiteral("btnTodos"))->click();
    });
    qbe.Click();
    // Taken before rowsFor runs, since that call reloads the same dataset.
    const int all = ds->RecordCount();
    EXPECT_EQ(all, rowsFor({}));

    // A single-shot timer fires once, so the second dialog needs its own.
    QTimer::singleShot(0, [&] {
        qbe.Dialogo()->findChild<QPushButton *>(QStringLiteral("btnCancelar"))->click();
    });
    qbe.Click();
    EXPECT_EQ(ds->RecordCount(), all);
    EXPECT_TRUE(shown.isEmpty());
}
