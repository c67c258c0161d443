/*
 * Loads JSON report definitions into a TfrxReport and checks what comes out, either the built
 * bands, objects and variables or the Spanish text of the EReportError. The good cases read the
 * pedidos.json fixture. The bad ones are built as text by minimal(), which fills a valid shell
 * with one faulty piece, and go through loadError(), which turns the exception into a plain
 * string. Two further tests parse without a definition file: the bracket expressions inside a
 * memo's text, and Pascal-style function declarations.
 */
#include "exceptions.h"
#include "frxband.h"
#include "frxmemoview.h"
#include "frxreport.h"
#include "reporttestutil.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A minimal valid definition; cases below break one piece of it.
QString minimal(const QString &bands, const QString &script = QString(),
                const QString &extra = QString())
{
    // The markers bind by number and not by position: bands is %1, script %2 and extra %3,
    // although %3 stands first in the text. All three are replaced in one pass, so a percent sign
    // inside an argument is left alone. The script goes in as raw JSON, so a caller passes a
    // quoted string or an array of lines, and an empty one becomes "". extra must end with its own
    // comma, as the margins case does.
    return QStringLiteral(R"({"report": "t", "dataSets": ["Ds"], %3
        "script": %2, "bands": [%1]})")
        .arg(bands, script.isEmpty() ? QStringLiteral("\"\"") : script, extra);
}

// A valid data band over the dataset that minimal() declares. Cases use it alone, or put ", {...}"
// after it to add a second band.
const char *kMaster =
    R"({"name": "MasterData1", "kind": "masterData", "dataSet": "Ds", "height": 10})";

// Returns the error message, or an empty text when the load succeeds, so a case that wrongly loads
// fails on the missing fragment. Another exception type is not caught here and fails the test by
// itself.
QString loadError(const QString &text)
{
    TfrxReport report;
    try {
        // The second argument is the name quoted in the message, as in: Definición de reporte
        // "prueba".
        report.LoadFromText(text, QStringLiteral("prueba"));
    } catch (const EReportError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(ReportDefinition, LoadsPageBandsObjectsDatasetsAndVariables)
{
    TfrxReport report;
    report.LoadFromFile(rpttest::fixture(QStringLiteral("pedidos.json")));
    EXPECT_EQ(report.name(), QStringLiteral("pedidos"));
    const TfrxPageSettings &page = report.PageSettings();
    EXPECT_EQ(page.paperSize, 1);
    EXPECT_DOUBLE_EQ(page.paperWidth, 215.9);
    EXPECT_DOUBLE_EQ(page.paperHeight, 279.4);
    EXPECT_DOUBLE_EQ(page.leftMargin, 10);
    EXPECT_DOUBLE_EQ(page.bottomMargin, 10);
    EXPECT_FALSE(page.landscape);
    EXPECT_EQ(report.declaredDataSets(), (QStringList{"Clientes", "Pedidos"}));

    ASSERT_EQ(report.bands().size(), 8);
    TfrxBand *master = report.FindBand(QStringLiteral("MasterData1"));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->kind(), TfrxBandKind::MasterData);
    EXPECT_EQ(master->dataSet, QStringLiteral("Clientes"));
    // The fixture links bands by name; after loading, the links are pointers to the same band
    // objects that FindBand returns, which is what the comparisons below check.
    ASSERT_EQ(master->details.size(), 1);
    EXPECT_EQ(master->details.at(0)->name(), QStringLiteral("DetailData1"));
    EXPECT_EQ(master->child, report.FindBand(QStringLiteral("Child1")));
    ASSERT_EQ(master->groups.size(), 1);
    EXPECT_EQ(master->groups.at(0)->groupFooter, report.FindBand(QStringLiteral("GroupFooter1")));
    EXPECT_EQ(master->details.at(0)->footer, report.FindBand(QStringLiteral("Footer1")));

    // Objects by name in any letter case; styles and the default font merged in.
    TfrxMemoView *title = report.FindMemo(QStringLiteral("memotitulo"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("LISTADO DE PEDIDOS"));
    EXPECT_EQ(title->style()->font.name, QStringLiteral("Arial"));
    EXPECT_EQ(title->style()->font.size, 12);
    EXPECT_TRUE(title->style()->font.bold);
    EXPECT_TRUE(title->style()->align & Qt::AlignHCenter);
    EXPECT_EQ(report.FindMemo(QStringLiteral("MemoNumero"))->style()->font.size, 9);
    EXPECT_EQ(report.FindMemo(QStringLiteral("MemoFinCiudad"))->style()->frame.sides, fsAll);
    EXPECT_EQ(report.FindObject(QStringLiteral("NoExiste")), nullptr);
    EXPECT_EQ(report.FindMemo(QStringLiteral("LineaPedido")), nullptr);  // a line, not a memo

    // A category name keeps its leading blank, and names() is asked with that same blank.
    EXPECT_EQ(report.Variables.categories(), QStringList{" Globales"});
    EXPECT_EQ(report.Variables.names(QStringLiteral(" Globales")),
              (QStringList{"gStCodUsua", "gStEmpresa"}));
    EXPECT_EQ(report.Variables.value(QStringLiteral("gStEmpresa")).toString(),
              QStringLiteral("Tessel Grain"));
}

TEST(ReportDefinition, ParsesDesignTextsIntoFixedTextAndExpressions)
{
    const QVector<TfrxTextSegment> s = TfrxMemoView::parse(
        QStringLiteral("VorbaX: [gStNomProg] [Ds.\"a]b\"] [sin cerrar"));
    // The blank between the two closed expressions is a segment of its own, s[2], which makes
    // five. The bracket that is never closed is no error: it joins the blank before it as fixed
    // text.
    ASSERT_EQ(s.size(), 5);
    EXPECT_FALSE(s[0].expression);
    EXPECT_EQ(s[0].text, QStringLiteral("VorbaX: "));
    EXPECT_TRUE(s[1].expression);
    EXPECT_EQ(s[1].text, QStringLiteral("gStNomProg"));
    EXPECT_EQ(s[3].text, QStringLiteral("Ds.\"a]b\""));   // a bracket inside quotes
    EXPECT_FALSE(s[4].expression);
    EXPECT_EQ(s[4].text, QStringLiteral(" [sin cerrar"));
}

TEST(ReportDefinition, BadDefinitionsFailWithAClearMessage)
{
    struct Case
    {
        const char *what;
        QString text;
        // A fragment is enough, since the check uses contains(). It is read as UTF-8 because of
        // the accented letters.
        const char *message;
    };
    const QString master = QString::fromLatin1(kMaster);
    const Case cases[] = {
        {"json syntax", QStringLiteral("{\n\"report\": \"t\",\n\"bands\": [ }"),
         "error de sintaxis en la línea 3"},
        {"no bands", QStringLiteral(R"({"report": "t", "bands": []})"), "no hay bandas"},
        {"unknown kind", minimal(R"({"name": "B1", "kind": "banner"})"),
         "la banda \"B1\" tiene un tipo desconocido \"banner\""},
        {"unknown key", minimal(R"({"name": "B1", "kind": "child", "heigth": 3})"),
         "propiedad desconocida \"heigth\" en la banda \"B1\""},
        {"duplicate name",
         minimal(master + R"(, {"name": "masterdata1", "kind": "pageHeader"})"),
         "el nombre \"masterdata1\" está repetido"},
        {"data band without dataset", minimal(R"({"name": "M", "kind": "masterData"})"),
         "la banda de datos \"M\" no indica su conjunto de datos"},
        {"undeclared dataset", minimal(R"({"name": "M", "kind": "masterData", "dataSet": "X"})"),
         "el conjunto de datos \"X\" de la banda \"M\" no está declarado"},
        {"detail without master",
         minimal(R"({"name": "D", "kind": "detailData", "dataSet": "Ds"})"),
         "la banda de detalle \"D\" no indica su banda maestra"},
        {"dangling child", minimal(R"({"name": "C1", "kind": "child"})"),
         "la banda \"C1\" no está unida a ninguna otra banda"},
        {"missing reference",
         minimal(R"({"name": "M", "kind": "masterData", "dataSet": "Ds", "child": "C9"})"),
         "hace referencia a la banda inexistente \"C9\""},
        {"child twice",
         minimal(R"({"name": "M", "kind": "masterData", "dataSet": "Ds", "child": "C1"},
                    {"name": "P", "kind": "pageHeader", "child": "C1"},
                    {"name": "C1", "kind": "child"})"),
         "la banda \"C1\" está unida a más de una banda"},
        {"group without condition",
         minimal(master + R"(, {"name": "G", "kind": "groupHeader", "dataBand": "MasterData1"})"),
         "el encabezado de grupo \"G\" no tiene condición"},
        {"missing procedure",
         minimal(R"({"name": "M", "kind": "masterData", "dataSet": "Ds",
                     "onBeforePrint": "MOnBeforePrint"})",
                 QStringLiteral("\"function Otro() {}\"")),
         "el procedimiento \"MOnBeforePrint\" de la banda \"M\" no está en el guion"},
        {"script syntax", minimal(master, QStringLiteral(R"(["var a = 1;", "if (a {", "}"])")),
         "Error en el guion del reporte, línea 2"},
        {"margins", minimal(master, QString(),
                            R"("page": {"margins": {"left": 120, "right": 120}},)"),
         "los márgenes no caben en el papel"},
        {"bad frame",
         minimal(R"({"name": "M", "kind": "masterData", "dataSet": "Ds", "objects": [
                     {"name": "T", "frame": "LX"}]})"),
         "marco no válido \"LX\" en el objeto \"T\""},
        {"unknown style",
         minimal(R"({"name": "M", "kind": "masterData", "dataSet": "Ds", "objects": [
                     {"name": "T", "style": "nada"}]})"),
         "el estilo \"nada\" de el objeto \"T\" no existe"},
        {"unknown object type",
         minimal(R"({"name": "M", "kind": "masterData", "dataSet": "Ds", "objects": [
                     {"name": "T", "type": "chart"}]})"),
         "el objeto \"T\" tiene un tipo desconocido \"chart\""},
        {"fixed picture from a file",
         minimal(R"({"name": "M", "kind": "masterData", "dataSet": "Ds", "objects": [
                     {"name": "P", "type": "picture", "file": "/etc/passwd"}]})"),
         "debe ser un recurso"},
    };
    for (const Case &c : cases) {
        const QString message = loadError(c.text);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << message.toStdString();
        // Messages open in one of two ways, for the definition or for its script. An empty message
        // passes here because the check above has already failed for it, so one fault is not
        // reported twice.
        EXPECT_TRUE(message.isEmpty() || message.startsWith(QStringLiteral("Definición de "
                                                                           "reporte \"prueba\""))
                    || message.startsWith(QStringLiteral("Error en el guion")))
            << c.what << ": " << message.toStdString();
    }
}

TEST(ReportDefinition, AFailedLoadLeavesNoHalfDefinition)
{
    TfrxReport report;
    report.LoadFromFile(rpttest::fixture(QStringLiteral("pedidos.json")));
    // The good load before this gives the report something to lose. After the failure neither the
    // old bands nor the new ones may remain, and PrepareReport answers false instead of printing a
    // mixture.
    EXPECT_THROW(report.LoadFromText(minimal(R"({"name": "X", "kind": "banner"})")),
                 EReportError);
    EXPECT_TRUE(report.bands().isEmpty());
    EXPECT_EQ(report.FindObject(QStringLiteral("MemoTitulo")), nullptr);
    EXPECT_FALSE(report.PrepareReport());
}

TEST(ReportDefinition, MissingFilesAndResourcesAreReported)
{
    TfrxReport report;
    try {
        report.LoadFromFile(QStringLiteral("/no/existe/reporte.json"));
        // Reached only when nothing was thrown. FAIL returns from the test, so the resource check
        // below is then skipped.
        FAIL() << "no error";
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
            "No se puede abrir la definición de reporte \"/no/existe/reporte.json\"")));
    }
    EXPECT_THROW(report.LoadFromResource(QStringLiteral(":/report/NoExiste.json")), EReportError);
}

TEST(ReportDefinition, FunctionDeclarationsGiveNameArgumentsAndResult)
{
    struct Case
    {
        const char *declaration;
        const char *name;
        QStringList parameters;
        const char *result;
    };
    // The forms accepted: no parameter list, with or without the final semicolon; names that share
    // one type, so "a, b: Integer" gives two parameters; const and a default value, which stay out
    // of the name; a procedure, whose result is empty; and a keyword in capitals with blanks
    // around and empty parentheses.
    const Case cases[] = {
        {"function RptBfGpHeader1 : Extended;", "RptBfGpHeader1", {}, "Extended"},
        {"function RptBfDetail: Boolean", "RptBfDetail", {}, "Boolean"},
        {"function Suma(a, b: Integer; const c: String = 'x'): Double;", "Suma",
         {"a", "b", "c"}, "Double"},
        {"procedure Avisar(Texto: String);", "Avisar", {"Texto"}, ""},
        {"  FUNCTION Ahora() : TDateTime ;  ", "Ahora", {}, "TDateTime"},
    };
    TfrxReport report;
    for (const Case &c : cases) {
        report.AddFunction(QString::fromLatin1(c.declaration), QStringLiteral("cat"));
        // Looked up in capitals to show that letter case does not matter, while the stored name
        // keeps the spelling of the declaration.
        const TfrxFunctionInfo *f = report.findFunction(QString::fromLatin1(c.name).toUpper());
        ASSERT_NE(f, nullptr) << c.declaration;
        EXPECT_EQ(f->name, QString::fromLatin1(c.name));
        EXPECT_EQ(f->parameters, c.parameters) << c.declaration;
        EXPECT_EQ(f->resultType, QString::fromLatin1(c.result)) << c.declaration;
        EXPECT_EQ(f->category, QStringLiteral("cat"));
    }
    EXPECT_EQ(report.functions().size(), 5);
    // Refused in turn: no keyword, no name, a function without a result type, a procedure with
    // one, and a name that begins with a digit.
    for (const char *bad : {"RptBfDetail : Boolean;", "function : Boolean;", "function SinTipo;",
                            "procedure P : Boolean;", "function 9x: Integer;"}) {
        EXPECT_THROW(report.AddFunction(QString::fromLatin1(bad)), EReportError) << bad;
    }
}
