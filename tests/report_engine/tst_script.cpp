/*
 * Runs scripted reports through TfrxReport and checks what the prepared pages, the callbacks and
 * the thrown exceptions show. Each test builds a JSON report with definition(), which ties the
 * script's Antes() to the band over "Ds", then loads and prepares it. prepare() bundles these
 * steps where success is expected; the tests of failures call LoadFromText and PrepareReport
 * themselves to catch the exception. Callbacks and AddFunction declarations are set before
 * preparation, because the script and the memos use them while it runs. Results are read from the
 * prepared pages with column(), or from the report's own memos with FindMemo.
 */
#include "exceptions.h"
#include "formatsettings.h"
#include "formatting.h"
#include "frxmemorydataset.h"
#include "frxreport.h"
#include "reporttestutil.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// One band over "Ds" whose before-print procedure is the script's Antes(); memos M1..M3
// show what the script wrote.
QString definition(const QStringList &script, const QString &m3 = QString())
{
    QString lines;
    for (const QString &l : script) {
        // Backslashes must be doubled before the quotes are escaped. In the other order the
        // backslash added for a quote would itself be doubled, and a"b would become a\\"b, which
        // ends the JSON string too early.
        QString q = l;
        q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'),
                                                                    QLatin1String("\\\""));
        lines += (lines.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char('"') + q
                 + QLatin1Char('"');
    }
    // The two-argument arg() replaces both markers in one pass, so a %1 or %2 inside the script
    // text is left alone. Unlike the script, m3 goes in unescaped: a quote or backslash in it
    // would break the JSON.
    return QStringLiteral(R"({"report": "guion", "dataSets": ["Ds"],
      "variables": [{"category": " Reporte", "names": ["gBoCheck", "gStFijo"]}],
      "script": [%1],
      "bands": [
        {"name": "Banda", "kind": "masterData", "dataSet": "Ds", "height": 20,
         "onBeforePrint": "Antes", "child": "Hija", "objects": [
          {"name": "M1", "width": 300, "height": 16, "text": ""},
          {"name": "M2", "left": 300, "width": 300, "height": 16, "text": ""},
          {"name": "M3", "top": 16, "width": 300, "height": 4, "text": "%2"}]},
        {"name": "Hija", "kind": "child", "height": 10, "objects": [
          {"name": "H1", "width": 100, "height": 10, "text": "hija"}]}
      ]})").arg(lines, m3);
}

class ScriptReport : public ::testing::Test
{
protected:
    // The reset comes first because the expected dates and amounts depend on the format settings.
    // MARCA is an invalid variant in the first row and a string without text in the second, so
    // both kinds of "no date" are met.
    void SetUp() override
    {
        resetFormatSettings();
        ds.appendRow({QStringLiteral("  Ana  "), 1250000.5, QDateTime(QDate(2025, 1, 31),
                                                                      QTime(0, 0)), QVariant()});
        ds.appendRow({QStringLiteral("Beto"), 7.0, QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
                      QString()});
        report.setDataSet(QStringLiteral("Ds"), &ds);
    }

    // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on to its own
    // checks.
    void prepare(const QStringList &script, const QString &m3 = QString())
    {
        report.LoadFromText(definition(script, m3));
        ASSERT_TRUE(report.PrepareReport());
    }

    // Gives one text per prepared item of that name, so a memo on a band printed for two records
    // yields two entries.
    QStringList column(const QString &name) const
    {
        QStringList r;
        for (const TfrxPrimitive *p : rpttest::items(report.PreparedPages(), name))
            r << p->text;
        return r;
    }

    TfrxReport report;
    TfrxMemoryDataSet ds{QStringLiteral("Ds"), {"NOMBRE", "SUELDO", "FECHA", "MARCA"}};
};

} // namespace

// n is declared outside Antes(), so it keeps its value between records: 1 for Ana, 2 for Beto.
// Hija.Visible is set anew for each record before the child band is due, false and then true,
// which leaves a single H1.
TEST_F(ScriptReport, ScriptReadsFieldsAndWritesObjectsAndBands)
{
    prepare({"var n = 0;",
             "function Antes() {",
             "  n = n + 1;",
             "  M1.Text = Trim(<Ds.\"NOMBRE\">) + ' ' + n;",
             "  M2.Text = FormatFloat('$ ###,###,##0.00', <Ds.\"SUELDO\">) + ' ' +",
             "            DateToStr(<Ds.\"FECHA\">) + ' [' + DateToStr(<Ds.\"MARCA\">) + ']';",
             "  Hija.Visible = (n == 2);",
             "}"});
    EXPECT_EQ(column(QStringLiteral("M1")), (QStringList{"Ana 1", "Beto 2"}));
    // The expected amounts come from the C++ FormatFloat, so this checks that the script's
    // function agrees with it; the dates are fixed text. An absent MARCA must give an empty string
    // between the brackets.
    EXPECT_EQ(column(QStringLiteral("M2")),
              (QStringList{FormatFloat("$ ###,###,##0.00", 1250000.5) + " 31/01/2025 []",
                           FormatFloat("$ ###,###,##0.00", 7) + " 29/02/2024 []"}));
    EXPECT_EQ(column(QStringLiteral("H1")), QStringList{"hija"});   // only the second row
}

// Tries the ways to read a variable: the bare name, the <name> form, Get() and a memo expression.
// gChTipCesa is not listed in the definition, yet the event's answer is enough for it to have a
// value.
TEST_F(ScriptReport, VariablesComeFromTheGetValueEventInTheirExactCase)
{
    QStringList asked;
    report.OnGetValue = [&](const QString &name) -> QVariant {
        asked << name;
        // The comparison is case-sensitive on purpose: GBOCHECK falls through to the invalid
        // variant, and the script sees it as undefined, not as the value of gBoCheck.
        if (name == QLatin1String("gBoCheck"))
            return true;
        if (name == QLatin1String("gChTipCesa"))
            return QStringLiteral("D");
        return QVariant();
    };
    prepare({"function Antes() {",
             "  M1.Text = (gBoCheck ? 'si' : 'no') + ' ' + <gChTipCesa> + ' ' + <GBOCHECK>;",
             "  M2.Text = String(Get('gStFijo'));",
             "}"},
            QStringLiteral("[gChTipCesa]/[gStFijo]/[gBoCheck]"));
    EXPECT_EQ(column(QStringLiteral("M1")).first(), QStringLiteral("si D undefined"));
    // A listed variable nobody answers is null; an unknown name is an error in a memo.
    EXPECT_EQ(column(QStringLiteral("M2")).first(), QStringLiteral("null"));
    EXPECT_TRUE(asked.contains(QStringLiteral("GBOCHECK")));
    // The memo turns values into text differently from the script: the unanswered gStFijo prints
    // as nothing instead of "null", and the boolean as "True", hence "D", "/", nothing, "/",
    // "True".
    EXPECT_EQ(column(QStringLiteral("M3")).first(), QStringLiteral("D//True"));
}

// The name differs from the listed gBoCheck only in case, and that alone makes it unknown. The
// message must name both the variable and the memo that holds it.
TEST_F(ScriptReport, UnknownNameInAMemoIsAnError)
{
    report.LoadFromText(definition({"function Antes() {}"}, QStringLiteral("[gbocheck]")));
    try {
        report.PrepareReport();
        FAIL() << "no error";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("La variable \"gbocheck\" de \"M3\" no existe ni tiene valor."));
    }
}

// Function names are matched without regard to case, but the handler receives the spelling used at
// the call. A function declared without parameters is still called with parentheses in the script.
TEST_F(ScriptReport, UserFunctionsGetTheNameAsCalledAndTheirArguments)
{
    report.AddFunction(QStringLiteral("function RptBfDetail : Boolean;"));
    report.AddFunction(QStringLiteral("function RptBfGpHeader1 : Extended;"));
    report.AddFunction(QStringLiteral("function Suma(a, b: Integer): Integer;"));
    QStringList calls;
    report.OnUserFunction = [&](const QString &name, const QVariantList &args) -> QVariant {
        calls << name + QLatin1Char('/') + QString::number(args.size());
        // Compared in upper case because the name arrives as the caller wrote it, once as
        // RptBfDetail and once as rptbfdetail.
        if (name.toUpper() == QLatin1String("RPTBFDETAIL"))
            return QStringLiteral("true text");   // converted to the declared Boolean
        if (name.toUpper() == QLatin1String("RPTBFGPHEADER1"))
            return 2;
        if (name.toUpper() == QLatin1String("SUMA"))
            return args.value(0).toInt() + args.value(1).toInt();
        return QVariant();
    };
    prepare({"function Antes() {",
             "  var a = RptBfDetail();",
             "  var b = rptbfdetail();",
             "  var g = RptBfGpHeader1() / 4;",
             "  M1.Text = typeof a + ' ' + a + ' ' + b + ' ' + g;",
             "  M2.Text = '' + Suma(2, 3);",
             "}"},
            QStringLiteral("[SUMA(1, 1)]"));
    // typeof shows that the handler's "true text" reached the script as a real boolean. The
    // Extended result 2 divided by 4 gives 0.5, so the number is not cut to an integer.
    EXPECT_EQ(column(QStringLiteral("M1")).first(), QStringLiteral("boolean true true 0.5"));
    EXPECT_EQ(column(QStringLiteral("M2")).first(), QStringLiteral("5"));
    EXPECT_EQ(column(QStringLiteral("M3")).first(), QStringLiteral("2"));
    // Only the first five calls are compared, since the second record repeats them. Their order
    // shows that Antes() finishes before the memo expression [SUMA(1, 1)] is evaluated.
    EXPECT_EQ(calls.mid(0, 5), (QStringList{"RptBfDetail/0", "rptbfdetail/0",
                                            "RptBfGpHeader1/0", "Suma/2", "SUMA/2"}));
}

TEST_F(ScriptReport, ScriptErrorStopsPreparationWithItsLine)
{
    report.LoadFromText(definition({"function Antes() {",
                                    "  var x = 1;",
                                    "  noExiste.Text = 'x';",
                                    "}"}));
    try {
        report.PrepareReport();
        FAIL() << "no error";
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Error en el guion del reporte, línea 3 (Antes): ReferenceError")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(report.PreparedPages().count(), 0);

    // The same report is loaded again after the failure. This error is thrown while the script's
    // top level runs, so the message names the main block in place of a function.
    report.LoadFromText(definition({"function Antes() {}", "throw new Error('al iniciar');"}));
    try {
        report.PrepareReport();
        FAIL() << "no error";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error en el guion del reporte, línea 2 (bloque "
                                              "principal): Error: al iniciar"));
    }
}

// The C++ exception passes through the script like a script exception, since the finally block
// runs, yet it arrives with its own type and text and not as an EReportError.
TEST_F(ScriptReport, ExceptionOfAUserFunctionReachesTheCallerUnchanged)
{
    report.AddFunction(QStringLiteral("function RptBfDetail : Boolean;"));
    int calls = 0;
    report.OnUserFunction = [&](const QString &, const QVariantList &) -> QVariant {
        ++calls;
        throw EDatabaseError(QStringLiteral("No se ha asignado el parámetro 2 de la consulta "
                                            "QryDLCesan"));
    };
    report.LoadFromText(definition({"function Antes() {",
                                    "  try { RptBfDetail(); } finally { M1.Text = 'visto'; }",
                                    "  M2.Text = 'no debe llegar';",
                                    "}"}));
    try {
        report.PrepareReport();
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se ha asignado el parámetro 2 de la consulta "
                                              "QryDLCesan"));
    }
    // One call for two records: preparation ends at the first failure. The statement after the try
    // block must not run, while the assignment in finally stays in the report's own memo.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(report.FindMemo(QStringLiteral("M2"))->text(), QString());
    EXPECT_EQ(report.FindMemo(QStringLiteral("M1"))->text(), QStringLiteral("visto"));
}

// The field tag stands once inside a string literal and once in a trailing comment. Neither may be
// replaced by the field's value, so M1 shows the tag's own characters.
TEST_F(ScriptReport, AStringThatLooksLikeATagIsLeftAlone)
{
    prepare({"function Antes() {",
             "  M1.Text = '<b>' + \"<Ds.\\\"NOMBRE\\\">\" + '</b>'; // <Ds.\"NOMBRE\">",
             "}"});
    EXPECT_EQ(column(QStringLiteral("M1")).first(), QStringLiteral("<b><Ds.\"NOMBRE\"></b>"));
}

TEST(ScriptOwnership, ObjectsSurviveTheScriptEngine)
{
    // The script engine must not delete report objects it was handed.
    TfrxReport report;
    TfrxMemoryDataSet ds(QStringLiteral("Ds"), {"A"});
    ds.appendRow({1});
    report.setDataSet(QStringLiteral("Ds"), &ds);
    report.LoadFromText(definition({"function Antes() { M1.Text = 'uno'; }"}));
    // Repeated on one report so that a memo deleted during or after one run would be missed by the
    // next run or by the lookup below.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(report.PrepareReport());
    ASSERT_NE(report.FindMemo(QStringLiteral("M1")), nullptr);
    EXPECT_EQ(report.FindMemo(QStringLiteral("M1"))->text(), QStringLiteral("uno"));
}
