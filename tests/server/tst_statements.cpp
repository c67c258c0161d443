// Every statement the module sends (and the dormant ones it declares), run with its
// parameters against the demo data on SQLite and on PostgreSQL. The two backends hold the
// same generated data, so their answers must agree row for row.
#include "exceptions.h"
#include "generator.h"
#include "scratchdatabase.h"
#include "schema.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The demo's settlement date and two of its contracts (db/README-data.md): a common one and
// one on the accumulated-days road (rot_turn "S").
const QDateTime kSettlement(QDate(2026, 12, 26), QTime(0, 0));
// First day of the December period, bound as the lower limit on FEC_ACUM in the concept listing.
// Together with kPeriodEnd it encloses kSettlement.
const QDateTime kPeriodStart(QDate(2026, 12, 1), QTime(0, 0));
// Upper limit of the same listing, and the cut-off date of the severance sums. It falls after the
// settlement on the 26th, so rows dated that day are within the range.
const QDateTime kPeriodEnd(QDate(2026, 12, 31), QTime(0, 0));
// Lower limit on FEC_DESD for the second half of the two severance unions, the one that reads the
// rows with TIP_REGI 'C'.
const QDateTime kYearStart(QDate(2026, 1, 1), QTime(0, 0));
// Some statements carry the company as a literal 1 in their text (concepts, QryEmpleado,
// CalcularFechasPeriodo). Changing this constant alone would leave those asking for company 1.
constexpr int kCompany = 1;
// A double because the parameter is declared as Double and the column is read back as one. A whole
// number of this size is exact in a double, so the test may compare it with plain equality.
constexpr double kEmployee = 31567890;
const char *const kContract = "CT-000102";
// Belongs with kContractS: the statements filter by employee and contract together, so mixing this
// one with kContract would ask for a pair that the two constants do not describe.
constexpr double kEmployeeS = 94512345;
const char *const kContractS = "CT-000106";
// Start of the span over which the day sums of kContractS are taken; the span ends at kSettlement.
const QDateTime kHireS(QDate(2024, 8, 1), QTime(0, 0));

// One parameter as a dataset declares it. The declared type travels beside the value because the
// two may differ: the company is an int declared Short, and QryXPrima declares its parameters with
// no known type at all.
struct Param
{
    // The marker's name without the colon. Latin-1 text, since open() converts it with fromLatin1.
    const char *name;
    QVariant value;
    QMetaType::Type type;
};

// One case of the table that drives the tests: what is sent, with which parameters, and the least
// the answer must show. The checks on columns and minRows are made on SQLite's answer;
// PostgreSQL's is then measured against that one.
struct Statement
{
    // Names the provider in the request and the case in a failure message. find() also looks cases
    // up by it and takes the first match, so a name must not be used twice; variants carry a
    // suffix such as " (MSSQL)".
    const char *dataset;
    // An ORDER BY has to begin the last line for the rows to be compared in their order. Anywhere
    // else, the comparison sorts both answers first and a difference in order goes unseen.
    QStringList lines;
    QVector<Param> params;
    QStringList columns; // every one must be answered (any letter case)
    // With 0 the statement must still run and answer its columns, but it may find no row.
    int minRows = 0;
};

// Joins the lines as a string list's text does, with a line break after each one, the last
// included: {"SELECT A", "FROM T"} becomes "SELECT A\r\nFROM T\r\n". The break separates the
// words, so a line needs no blank at its end.
QString commandText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The three parameters that single out a contract. The company's name is an argument because some
// statements spell their marker P_COD_MEPR; employee and contract should be replaced together.
// Callers append their further parameters with +.
QVector<Param> key(const char *company = "P_COD_EMPR", double employee = kEmployee,
                   const char *contract = kContract)
{
    return {{company, kCompany, QMetaType::Short},
            {"P_COD_EMPL", employee, QMetaType::Double},
            {"P_NRO_CONT", QString::fromLatin1(contract), QMetaType::QString}};
}

// The same company parameter alone, for tables that are not kept per contract.
QVector<Param> company() { return {{"P_COD_EMPR", kCompany, QMetaType::Short}}; }

// The common part of the employee query. It ends inside an open WHERE, so a caller adds its
// conditions as lines beginning with AND and puts its ORDER BY last. IDE_ARBO has no alias, which
// works as long as just one of the four joined tables has that column.
QStringList employeeList()
{
    return {"SELECT A.COD_EMPR, A.COD_EMPL, A.NOM_EMPL",
            "     , A.APE_EMPL, A.TIP_DOCU",
            "     , B.NRO_CONT, B.TIP_CONT, B.COD_CENP",
            "     , B.COD_CCOS, B.FOR_PAGO, B.COD_TNOM",
            "     , B.COD_GPRO, C.NOM_GPRO, B.RMT_NIVE",
            "     , B.SUE_BASI, B.FEC_SUEL, B.SUE_ANTE, B.REG_CESA",
            "     , B.FEC_INGR, B.FEC_CONT, B.TIP_SALA, B.FEC_VENC",
            "     , B.COD_CARG, B.FEC_DEJA, B.COD_MDEJ",
            "     , B.COD_ARBO, IDE_ARBO",
            "     , B.COD_NIV1, B.COD_NIV2, B.COD_NIV3",
            "     , B.COD_NIV4, B.COD_NIV5, B.COD_NIV6",
            "     , B.COD_NIV7, B.FEC_CESA",
            "     , D.COD_PARE, D.DIA_TOMA, D.NUM_PERI",
            "     , D.TIP_PAGO, D.DIA_PERI, B.IND_ACTI",
            "     , B.FEC_ANTI, B.COD_ESCA",
            "     , B.CON_FIJ1, B.CON_FIJ2, B.CON_FIJ3",
            "     , B.ROT_TURN, B.SUS_PATR",
            "  FROM BI_EMPLE A, NM_CONTR B, NM_GPROT C, NM_PARES D",
            " WHERE A.COD_EMPR = B.COD_EMPR AND",
            "       A.COD_EMPL = B.COD_EMPL AND",
            "       B.COD_EMPR = C.COD_EMPR AND",
            "       B.COD_GPRO = C.COD_GPRO AND",
            "       C.COD_EMPR = D.COD_EMPR AND",
            "       C.COD_PARE = D.COD_PARE"};
}

// Prepared and accumulated concepts in one list. The prefix and suffix go round the sum of
// CAN_ACUM: "convert(Float, " and ")" give "convert(Float, SUM(A.CAN_ACUM) ) AS CAN_ACUM", and two
// empty texts leave the plain sum. Both halves of the union need the same wrapping so that their
// columns agree in type. The date limits apply to NM_ACUMU alone. ORDER BY names all eleven
// columns, so rows that tie would be equal, and UNION has already removed those.
QStringList concepts(const QString &prefix, const QString &suffix)
{
    return {"SELECT A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC",
            "     , B.NOM_CONC, A.NUM_DIAS, A.FEC_INIC AS FEC_INIC, A.FEC_ACUM AS FEC_FINA, "
            "SUM(A.VAL_TOTA) AS VAL_TOTA, SUM(A.VAL_ACUM) AS VAL_ACUM, ",
            prefix + "SUM(A.CAN_ACUM) " + suffix + " AS CAN_ACUM",
            "FROM NM_PRENO A, NM_CONCE B",
            "WHERE A.COD_EMPR = B.COD_EMPR",
            "  AND A.COD_CONC = B.COD_CONC",
            "  AND A.COD_EMPR = 1",
            "  AND A.TIP_NOMI IN ('D')",
            "GROUP BY A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC",
            "       , B.NOM_CONC, A.NUM_DIAS, A.FEC_INIC, A.FEC_ACUM",
            " UNION",
            "SELECT A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC",
            "     , B.NOM_CONC, A.NUM_DIAS, A.FEC_INIC AS FEC_INIC, A.FEC_ACUM AS FEC_FINA, "
            "SUM(A.VAL_TOTA) AS VAL_TOTA, SUM(A.VAL_ACUM) AS VAL_ACUM,",
            prefix + "SUM(A.CAN_ACUM)" + suffix + " AS CAN_ACUM",
            "FROM NM_ACUMU A, NM_CONCE B",
            "WHERE A.COD_EMPR = B.COD_EMPR",
            "  AND A.COD_CONC = B.COD_CONC",
            "  AND A.COD_EMPR = 1",
            "  AND A.TIP_NOMI IN ('D')",
            "  AND A.FEC_ACUM >= :P_FEC_INIC",
            "  AND A.FEC_ACUM <= :P_FEC_FINA",
            "GROUP BY COD_EMPL, NRO_CONT, A.COD_CONC, TIP_CONC, NOM_CONC, A.NUM_DIAS, "
            "A.FEC_INIC, A.FEC_ACUM",
            "ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11"};
}

// Table and concept list are put into the text because neither a table name nor a whole IN list
// can be one bound parameter. A SUM without GROUP BY answers exactly one row, NULL when nothing
// matches, so minRows 1 holds for these statements even over an empty range.
QStringList daySum(const char *table, const char *list)
{
    return {"SELECT SUM(CAN_ACUM) AS CAN_ACUM",
            QStringLiteral("FROM %1").arg(QLatin1String(table)),
            "WHERE COD_EMPR = :P_COD_EMPR",
            "  AND COD_EMPL = :P_COD_EMPL",
            "  AND NRO_CONT = :P_NRO_CONT",
            QStringLiteral("  AND COD_CONC IN (%1)").arg(QLatin1String(list)),
            "  AND FEC_ACUM >= :P_FEC_INIC",
            "  AND FEC_ACUM <= :P_FEC_FINA"};
}

// Goes into the IN list as it stands, so it must remain numbers separated by commas. The sums
// whose case name ends in "+" use it; those ending in "-" pass their own three codes.
const char *const kPositive = "100,140,141,143,144,145,146,147,148,149,150,151,162,184";

// Builds the whole table anew on each call and returns it by value. A caller that keeps a
// reference to an entry must therefore keep the vector alive as well.
QVector<Statement> statements()
{
    // The settlement date under the name P_FEC_PAGO; the next one holds the same date as
    // P_FEC_LIQU. Each statement must receive the name that its own marker uses.
    const QVector<Param> settlementAsPago{{"P_FEC_PAGO", kSettlement, QMetaType::QDateTime}};
    const QVector<Param> settlementAsLiqu{{"P_FEC_LIQU", kSettlement, QMetaType::QDateTime}};
    // Contract key and date span for the day sums, from kHireS (1 August 2024) to kSettlement (26
    // December 2026). All four sums share it, so the positive and the negative ones cover the same
    // days.
    const QVector<Param> roadS = key("P_COD_EMPR", kEmployeeS, kContractS)
                                 + QVector<Param>{{"P_FEC_INIC", kHireS, QMetaType::QDateTime},
                                                  {"P_FEC_FINA", kSettlement,
                                                   QMetaType::QDateTime}};
    // Some row counts follow from the SQL itself. Sentencia A joins two aggregates without GROUP
    // BY by UNION ALL, so it answers two rows even if both dates are NULL. The first QryEmpleado
    // asks for employee -1 and is there for its columns, as QryInsGnDlogeCache is with WHERE 1 =
    // 0. QrySumCesan numbers its markers because each half of the union has its own set, while
    // QrySumCesanParc uses FECFINA twice and lists it in two spellings with one value.
    QVector<Statement> s = {
        {"QryEmpleado",
         employeeList() + QStringList{" AND a.cod_empr = 1", " AND a.cod_empl = -1 ",
                                      "ORDER BY A.COD_EMPL, B.NRO_CONT"},
         {}, {"COD_EMPL", "NRO_CONT", "FEC_INGR", "ROT_TURN", "COD_PARE"}, 0},
        {"QryEmpleado (consulta)",
         employeeList() + QStringList{" AND a.cod_empr = 1", "ORDER BY A.COD_EMPL, B.NRO_CONT"},
         {}, {"COD_EMPL", "NRO_CONT", "FEC_INGR", "ROT_TURN", "COD_PARE"}, 10},
        {"QryBiCargo", {"SELECT ", "  COD_EMPR, COD_CARG, NOM_CARG", "FROM ", "  BI_CARGO",
                        "WHERE ", "  COD_EMPR = :P_COD_EMPR AND", "  COD_CARG = :P_COD_CARG"},
         company() + QVector<Param>{{"P_COD_CARG", "ANANOM", QMetaType::QString}},
         {"NOM_CARG"}, 1},
        {"QryNmMdeja", {"SELECT ", "  COD_EMPR, COD_MDEJ, NOM_MDEJ", "FROM ", "  NM_MDEJA",
                        "WHERE ", "  COD_EMPR = :P_COD_EMPR AND", "  COD_MDEJ = :P_COD_MDEJ"},
         company() + QVector<Param>{{"P_COD_MDEJ", "REN", QMetaType::QString}},
         {"NOM_MDEJ"}, 1},
        {"QryNmParco", {"SELECT", "  COD_EMPR, COD_CSCG, COD_SALU, COD_PENS, COD_VACD, COD_PRI1, "
                        "COD_PRI2,", "  COD_VACR, COD_CESD, COD_INTC, COD_SUEL, COD_TRAN, "
                        "COD_CESA, COD_INDE", "FROM ", "  NM_PARCO", "WHERE ",
                        "  COD_EMPR = :P_COD_EMPR"},
         company(), {"COD_SUEL", "COD_TRAN", "COD_INDE"}, 1},
        {"QryNmParam", {"SELECT ", "  SUB_TRAN, SAL_MINL", "FROM ", "  NM_PARAM", "WHERE ",
                        "  COD_EMPR = :P_COD_EMPR"}, company(), {"SUB_TRAN", "SAL_MINL"}, 1},
        {"QryNmPadef", {"SELECT ", "  COD_BOXI, COD_BONI", "FROM ", "  NM_PADEF", "WHERE ",
                        "  COD_EMPR = :P_COD_EMPR"}, company(), {"COD_BOXI", "COD_BONI"}, 1},
        {"QryBiEntpr", {"SELECT A.COD_EMPL, A.COD_PREN, A.CAN_ENTR, A.FEC_ENTR, A.COL_PREN,",
                        "       B.NOM_PREN, B.VAL_PREN", "FROM BI_ENTPR A, ", "     BI_PREND B",
                        "WHERE A.EST_ENTR = 'S' AND", "      A.PRE_DEVO = 'S' AND",
                        "      A.COD_EMPR = :P_COD_EMPR AND", "      A.COD_EMPR = B.COD_EMPR AND",
                        "      A.COD_PREN = B.COD_PREN"},
         company(), {"COD_PREN", "FEC_ENTR", "NOM_PREN"}, 0},
        {"QryNmEscar", {"SELECT ", "  COD_ESCA, NOM_ESCA", "FROM ", "  NM_ESCAR", "WHERE ",
                        "  COD_EMPR = :P_COD_EMPR"}, company(), {"COD_ESCA", "NOM_ESCA"}, 0},
        {"QryEmpresa", {"SELECT ", "  COD_EMPR, COD_CESA, COD_INTC", "FROM ", "  NM_PARCO",
                        "WHERE ", "  COD_EMPR = :P_COD_EMPR "}, company(),
         {"COD_CESA", "COD_INTC"}, 1},
        {"QryDiaNoTrab", {"SELECT ", "  NM_DIASN.*, NM_CONCE.INT_CONT", "FROM ",
                          "  NM_DIASN, NM_CONCE", "WHERE ",
                          "  NM_DIASN.COD_EMPR = :P_COD_EMPR AND",
                          "  NM_DIASN.COD_EMPR = NM_CONCE.COD_EMPR AND",
                          "  NM_DIASN.COD_CONC = NM_CONCE.COD_CONC", "ORDER BY ",
                          "  NM_DIASN.FEC_DESD"}, company(),
         {"RMT_DIAS", "FEC_DESD", "FEC_HAST", "NUM_DIAS", "INT_CONT", "CAS_CONT"}, 0},
        {"CalcularFechasPeriodo", {"SELECT FEC_DESD, FEC_HAST", "FROM NM_PERIO",
                                   "WHERE COD_EMPR = 1", "  AND COD_PARE = 1",
                                   "  AND FEC_DESD <= :FECDESD", "  AND FEC_HAST >= :FECHAST",
                                   "ORDER BY FEC_DESD"},
         {{"FECDESD", kSettlement, QMetaType::QDateTime},
          {"FECHAST", kSettlement, QMetaType::QDateTime}}, {"FEC_DESD", "FEC_HAST"}, 1},
        {"QryPrenoIngYEgr", concepts("", ""),
         {{"P_FEC_INIC", kPeriodStart, QMetaType::QDateTime},
          {"P_FEC_FINA", kPeriodEnd, QMetaType::QDateTime}},
         {"COD_EMPL", "NRO_CONT", "COD_CONC", "TIP_CONC", "NOM_CONC", "NUM_DIAS", "FEC_INIC",
          "FEC_FINA", "VAL_TOTA", "VAL_ACUM", "CAN_ACUM"}, 20},
        {"QryPrenoIngYEgr (MSSQL)", concepts("convert(Float, ", ")"),
         {{"P_FEC_INIC", kPeriodStart, QMetaType::QDateTime},
          {"P_FEC_FINA", kPeriodEnd, QMetaType::QDateTime}},
         {"COD_EMPL", "FEC_FINA", "CAN_ACUM"}, 20},
        {"QryRegLiqu", {"SELECT *", "FROM NM_CESAN", "WHERE COD_EMPR = :P_COD_EMPR",
                        "  AND COD_EMPL = :P_COD_EMPL", "  AND NRO_CONT = :P_NRO_CONT",
                        "  AND FEC_CESA = :P_FEC_CESA", "  AND TIP_CESA = 'D'",
                        "ORDER BY RMT_CESA"},
         key() + QVector<Param>{{"P_FEC_CESA", kSettlement, QMetaType::QDateTime}},
         {"RMT_CESA", "BAS_LIQU", "VAL_PCES", "VAL_PINT", "FEC_CESA"}, 1},
        {"QryDLCesan", {"SELECT FEC_DESD, FEC_HAST, DIA_TRAB, DIA_NOTR, SUE_BASI, SAL_VARI,",
                        " POR_INTE, VAL_INTE, VAL_CESA FROM NM_CESAN",
                        "WHERE COD_EMPR = :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL",
                        "  AND NRO_CONT = :P_NRO_CONT AND FEC_CESA = :P_FEC_PAGO",
                        "  AND TIP_CESA = 'D'", "ORDER BY RMT_CESA"},
         key() + settlementAsPago, {"FEC_DESD", "DIA_TRAB", "VAL_CESA"}, 1},
        {"QryNmCuent", {"SELECT A.NOM_ENTI FROM NM_ENTID A, NM_CUENT B",
                        "WHERE A.COD_EMPR = B.COD_EMPR AND A.TIP_ENTI = B.TIP_ENTI",
                        "  AND A.COD_ENTI = B.COD_ENTI AND A.COD_SUCU = 0",
                        "  AND B.COD_EMPR = :P_COD_EMPR AND B.COD_EMPL = :P_COD_EMPL",
                        "  AND B.NRO_CONT = :P_NRO_CONT AND B.TIP_ENTI = :P_TIP_ENTI",
                        "ORDER BY B.COD_ENTI, B.COD_SUCU"},
         key() + QVector<Param>{{"P_TIP_ENTI", "EPS", QMetaType::QString}}, {"NOM_ENTI"}, 1},
        {"QryGnTexpr", {"SELECT SEC_CUEN, TEX_PROG FROM GN_TEXPR",
                        "WHERE COD_EMPR = :P_COD_EMPR AND COD_PROG = :P_COD_PROG",
                        "  AND SEC_CUEN = :P_SEC_CUEN"},
         company() + QVector<Param>{{"P_COD_PROG", "VFasquel", QMetaType::QString},
                                    {"P_SEC_CUEN", 1, QMetaType::Short}},
         {"SEC_CUEN", "TEX_PROG"}, 1},
        {"QryBasSuel", {"SELECT VAL_BASE FROM NM_BASES",
                        "WHERE COD_EMPR = :P_COD_MEPR AND COD_EMPL = :P_COD_EMPL",
                        "  AND NRO_CONT = :P_NRO_CONT AND PRO_CESO = 'C'",
                        "  AND FEC_LIQU = :P_FEC_LIQU AND COD_CONC = :P_COD_CONC",
                        "ORDER BY CON_LIQU"},
         key("P_COD_MEPR") + settlementAsLiqu
             + QVector<Param>{{"P_COD_CONC", 100, QMetaType::Short}}, {"VAL_BASE"}, 1},
        {"QryVaOtCo", {"SELECT VAL_BASE FROM NM_BASES",
                       "WHERE COD_EMPR = :P_COD_MEPR AND COD_EMPL = :P_COD_EMPL",
                       "  AND NRO_CONT = :P_NRO_CONT AND PRO_CESO = 'C'",
                       "  AND FEC_LIQU = :P_FEC_LIQU AND COD_CONC IN (131, 133)",
                       "ORDER BY CON_LIQU, COD_CONC"},
         key("P_COD_MEPR") + settlementAsLiqu, {"VAL_BASE"}, 0},
        {"QryValCesan", {"SELECT SUE_BASI, SAL_VARI FROM NM_CESAN",
                         "WHERE COD_EMPR = :P_COD_MEPR AND COD_EMPL = :P_COD_EMPL",
                         "  AND NRO_CONT = :P_NRO_CONT AND TIP_CESA = 'D'",
                         "  AND FEC_CESA = :P_FEC_PAGO", "ORDER BY RMT_CESA"},
         key("P_COD_MEPR", kEmployeeS, kContractS) + settlementAsPago,
         {"SUE_BASI", "SAL_VARI"}, 1},
        {"Sentencia A", {"SELECT MAX(FEC_FINA) AS FEC_FINA, 1 AS ORDEN", "FROM NM_ACUMU",
                         "WHERE COD_EMPR = :P_COD_EMPR", "  AND COD_EMPL = :P_COD_EMPL",
                         "  AND NRO_CONT = :P_NRO_CONT", "  UNION ALL( ",
                         "SELECT MAX(FEC_FINA) AS FEC_FINA, 2 AS ORDEN", "FROM NM_PRENO",
                         "WHERE COD_EMPR = :P_COD_EMPR", "  AND COD_EMPL = :P_COD_EMPL",
                         "  AND NRO_CONT = :P_NRO_CONT )", "ORDER BY ORDEN"},
         key("P_COD_EMPR", kEmployeeS, kContractS), {"FEC_FINA"}, 2},
        {"Sentencia B acumulado +", daySum("NM_ACUMU", kPositive), roadS, {"CAN_ACUM"}, 1},
        {"Sentencia B acumulado -", daySum("NM_ACUMU", "540,541,542"), roadS, {"CAN_ACUM"}, 1},
        {"Sentencia B prenómina +", daySum("NM_PRENO", kPositive), roadS, {"CAN_ACUM"}, 1},
        {"Sentencia B prenómina -", daySum("NM_PRENO", "540,541,542"), roadS, {"CAN_ACUM"}, 1},
        {"Sentencia C", {"SELECT SUM(CASE TIP_CONC WHEN 'I' THEN VAL_BASE ELSE (-1)* VAL_BASE "
                         "END) AS VAL_BASE", "FROM NM_BASES", "INNER JOIN NM_CONCE ON",
                         "NM_BASES.COD_EMPR = NM_CONCE.COD_EMPR AND",
                         "NM_BASES.COD_CONC = NM_CONCE.COD_CONC",
                         "WHERE NM_BASES.COD_EMPR = :P_COD_MEPR",
                         "  AND NM_BASES.COD_EMPL = :P_COD_EMPL",
                         "  AND NM_BASES.NRO_CONT = :P_NRO_CONT",
                         "  AND NM_BASES.FEC_LIQU = :P_FEC_LIQU",
                         "  AND NM_BASES.PRO_CESO = 'C'",
                         "  AND NM_BASES.COD_CONC NOT IN (100,102,131,133)"},
         key("P_COD_MEPR") + settlementAsLiqu, {"VAL_BASE"}, 1},
        {"Sentencia D", {"SELECT SUM(VAL_BASE) AS VAL_BASE", "FROM NM_BASES",
                         "WHERE COD_EMPR = :P_COD_MEPR", "  AND COD_EMPL = :P_COD_EMPL",
                         "  AND NRO_CONT = :P_NRO_CONT", "  AND FEC_LIQU = :P_FEC_LIQU",
                         "  AND PRO_CESO = 'P'", "  AND COD_CONC NOT IN (100,102)"},
         key("P_COD_MEPR") + settlementAsLiqu, {"VAL_BASE"}, 1},
        {"QryNmFopev", {"SELECT RET_DIFE FROM NM_FOPEV",
                        "WHERE COD_EMPR = :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL",
                        "  AND NRO_CONT = :P_NRO_CONT AND FEC_LIQU = :P_FEC_LIQU"},
         key() + settlementAsLiqu, {"RET_DIFE"}, 0},
        {"QryBanco", {"SELECT E.NOM_ENTI, C.NRO_CUEN FROM NM_ENTID E, NM_CUENT C",
                      "WHERE E.COD_EMPR = C.COD_EMPR AND E.TIP_ENTI = C.TIP_ENTI",
                      "  AND E.COD_ENTI = C.COD_ENTI AND E.COD_SUCU = C.COD_SUCU",
                      "  AND C.COD_EMPR = :P_COD_EMPR AND C.COD_EMPL = :P_COD_EMPL",
                      "  AND C.NRO_CONT = :P_NRO_CONT AND UPPER(C.TIP_ENTI) = UPPER('BAN')",
                      "  AND C.COD_SUCU <> 0", "ORDER BY C.TIP_ENTI, C.COD_ENTI, C.COD_SUCU"},
         key(), {"NOM_ENTI", "NRO_CUEN"}, 1},
        {"QryNmBasesVacaciones", {"SELECT A.COD_CONC, A.VAL_BASE, B.TIP_CONC",
                                  "FROM NM_BASES A, NM_CONCE B",
                                  "WHERE A.COD_EMPR = :P_COD_EMPR AND A.COD_EMPL = :P_COD_EMPL",
                                  "  AND A.NRO_CONT = :P_NRO_CONT AND A.PRO_CESO = 'V'",
                                  "  AND A.CON_LIQU = :P_CON_LIQU AND A.FEC_LIQU = :P_FEC_LIQU",
                                  "  AND A.COD_EMPR = B.COD_EMPR AND A.COD_CONC = B.COD_CONC"},
         key() + QVector<Param>{{"P_CON_LIQU", 230, QMetaType::Short}} + settlementAsLiqu,
         {"VAL_BASE", "TIP_CONC"}, 1},
        {"QryNmBasesPrimas", {"SELECT A.COD_CONC, A.VAL_BASE, B.TIP_CONC",
                              "FROM NM_BASES A, NM_CONCE B",
                              "WHERE A.COD_EMPR = :P_COD_EMPR AND A.COD_EMPL = :P_COD_EMPL",
                              "  AND A.NRO_CONT = :P_NRO_CONT AND A.PRO_CESO = 'P'",
                              "  AND (A.CON_LIQU = :P_CON_LIQ1 OR A.CON_LIQU = :P_CON_LIQ2)",
                              "  AND A.FEC_LIQU = :P_FEC_LIQU",
                              "  AND A.COD_EMPR = B.COD_EMPR AND A.COD_CONC = B.COD_CONC"},
         key() + QVector<Param>{{"P_CON_LIQ1", 220, QMetaType::Short},
                                {"P_CON_LIQ2", 221, QMetaType::Short}} + settlementAsLiqu,
         {"VAL_BASE", "TIP_CONC"}, 1},
        {"QryBasePrim", {"SELECT BAS_LIQU, COD_CONC FROM NM_PRIMA",
                         "WHERE COD_EMPR = :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL",
                         "  AND NRO_CONT = :P_NRO_CONT AND FEC_PAGO = :P_FEC_PAGO",
                         "  AND TIP_LPRI = 'D'"}, key() + settlementAsPago,
         {"BAS_LIQU", "COD_CONC"}, 1},
        {"QryLVacac", {"SELECT FEC_CAU1, FEC_CAU2, PRO_VARI, ULT_SUEL FROM NM_VACAC",
                       "WHERE COD_EMPR = :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL",
                       "  AND NRO_CONT = :P_NRO_CONT AND FEC_PAGO = :P_FEC_PAGO",
                       "ORDER BY FEC_CAU1"},
         key() + settlementAsPago, {"FEC_CAU1", "FEC_CAU2", "PRO_VARI", "ULT_SUEL"}, 1},
        {"QryLPrima", {"SELECT TIP_PRIM, COD_CONC, FEC_DESD, FEC_HAST, DIA_LABO, VAL_PRIM,",
                       " BAS_LIQU FROM NM_PRIMA",
                       "WHERE COD_EMPR = :P_COD_MEPR AND COD_EMPL = :P_COD_EMPL",
                       "  AND NRO_CONT = :P_NRO_CONT AND FEC_PAGO = :P_FEC_PAGO",
                       "  AND TIP_LPRI = 'D'", "ORDER BY COD_CONC"},
         key("P_COD_MEPR") + settlementAsPago,
         {"TIP_PRIM", "FEC_DESD", "DIA_LABO", "BAS_LIQU"}, 1},
        {"QryNmExvac", {"SELECT COD_CONC, FEC_DESD, FEC_HAST, DIA_LABO, BAS_LIQU, VAL_CONC",
                        "FROM NM_EXVAC",
                        "WHERE COD_EMPR = :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL",
                        "  AND NRO_CONT = :P_NRO_CONT AND FEC_PAGO = :P_FEC_PAGO",
                        "ORDER BY COD_CONC"},
         key() + settlementAsPago, {"COD_CONC", "VAL_CONC"}, 0},
        {"QryLCesan", {"SELECT FEC_DESD, FEC_HAST FROM NM_CESAN",
                       "WHERE COD_EMPR = :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL",
                       "  AND NRO_CONT = :P_NRO_CONT AND FEC_CESA = :P_FEC_PAGO",
                       "  AND TIP_CESA = 'D'", "ORDER BY RMT_CESA"}, key() + settlementAsPago,
         {"FEC_DESD", "FEC_HAST"}, 1},
        {"QrySumCesan", {"SELECT",
                         "{IF MSSQL} CAST(COD_EMPL AS DECIMAL(13,0)) AS COD_EMPL,  {FI}",
                         "{IF MSSQL} CAST(NRO_CONT AS CHAR(12)) AS NRO_CONT,  {FI}",
                         "{IF ORA} CAST(COD_EMPL AS NUMBER(13,0))  AS COD_EMPL, {FI}",
                         "{IF ORA} CAST(NRO_CONT AS VARCHAR2(13)) AS NRO_CONT, {FI}",
                         "  SUM_CESA, SUM_INTE, SUM_PCES, SUM_PINT FROM (",
                         "SELECT COD_EMPL, NRO_CONT, SUM(VAL_CESA) AS SUM_CESA,",
                         " SUM(VAL_INTE) AS SUM_INTE, SUM(VAL_PCES) AS SUM_PCES,",
                         " SUM(VAL_PINT) AS SUM_PINT FROM NM_CESAN",
                         "WHERE COD_EMPR = :P_COD_EMPR1 AND TIP_REGI = 'T'",
                         "  AND FEC_CESA <= :P_FEC_HAST AND COD_EMPL = :P_COD_EMPL1",
                         "  AND NRO_CONT = :P_NRO_CONT1 AND RMT_CESA <= :P_RMT_CESA1",
                         "GROUP BY COD_EMPL, NRO_CONT",
                         "UNION",
                         "SELECT COD_EMPL, NRO_CONT, SUM(VAL_CESA) AS SUM_CESA,",
                         " SUM(VAL_INTE) AS SUM_INTE, SUM(VAL_PCES) AS SUM_PCES,",
                         " SUM(VAL_PINT) AS SUM_PINT FROM NM_CESAN",
                         "WHERE COD_EMPR = :P_COD_EMPR2 AND TIP_REGI = 'C'",
                         "  AND FEC_DESD >= :P_FEC_INIC AND FEC_DESD <= :P_FEC_FINA",
                         "  AND COD_EMPL = :P_COD_EMPL2 AND NRO_CONT = :P_NRO_CONT2",
                         "  AND RMT_CESA <= :P_RMT_CESA2",
                         "GROUP BY COD_EMPL, NRO_CONT) P",
                         "ORDER BY COD_EMPL, NRO_CONT, SUM_CESA, SUM_INTE, SUM_PCES, SUM_PINT"},
         {{"P_COD_EMPR1", kCompany, QMetaType::Short},
          {"P_FEC_HAST", kPeriodEnd, QMetaType::QDateTime},
          {"P_COD_EMPL1", kEmployee, QMetaType::Double},
          {"P_NRO_CONT1", kContract, QMetaType::QString},
          {"P_RMT_CESA1", 2, QMetaType::Int},
          {"P_COD_EMPR2", kCompany, QMetaType::Short},
          {"P_FEC_INIC", kYearStart, QMetaType::QDateTime},
          {"P_FEC_FINA", kSettlement, QMetaType::QDateTime},
          {"P_COD_EMPL2", kEmployee, QMetaType::Double},
          {"P_NRO_CONT2", kContract, QMetaType::QString},
          {"P_RMT_CESA2", 2, QMetaType::Int}},
         {"COD_EMPL", "NRO_CONT", "SUM_PCES", "SUM_PINT"}, 1},
        // Dormant statements: declared by the module, opened by nothing in it.
        {"QryGnProgr", {"SELECT COD_PROG", "FROM GN_PROGR", "WHERE UPPER (COD_PROG) = UPPER "
                        "(:PSTCODPROG)"}, {{"PSTCODPROG", "vfasquel", QMetaType::QString}},
         {"COD_PROG"}, 0},
        {"QryGnDlogeCount", {"SELECT COUNT(COD_EMPR) AS CONTEO", "FROM GN_DLOGE",
                             "WHERE COD_EMPR = :PSM_COD_EMPR", "  AND RMT_LOGP = :PIN_RMT_LOGP",
                             "  AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA)",
                             "  AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG)",
                             "  AND RMT_THRD = :PIN_RMT_THRD"},
         {{"PSM_COD_EMPR", 1, QMetaType::Short}, {"PIN_RMT_LOGP", 7, QMetaType::Int},
          {"PST_COD_USUA", "ADMIN", QMetaType::QString},
          {"PST_COD_PROG", "VFASQUEL", QMetaType::QString}, {"PIN_RMT_THRD", 0, QMetaType::Int}},
         {"CONTEO"}, 1},
        {"QryInsGnDlogeCache", {"SELECT ACT_USUA, ACT_HORA, ACT_ESTA,", "COD_EMPR, RMT_LOGP, "
                                "COD_USUA,", "COD_PROG, FEC_PROC, RMT_ERRO,", "RMT_THRD, TXT_ERRO",
                                "FROM GN_DLOGE", "WHERE 1 = 0"}, {}, {"RMT_ERRO", "TXT_ERRO"}, 0},
        {"QrySumCesanParc", {"select cod_empl, nro_cont", "     , sum(val_cesa) AS sum_cesa",
                             "     , sum(val_inte) AS sum_inte",
                             "     , sum(val_pces) AS sum_pces",
                             "     , sum(val_pint) AS sum_pint", "from nm_cesan",
                             "where cod_empr = :CODEMPR1", "  and tip_regi = 'T'",
                             "  and fec_cesa <= :FECHAST", "  and cod_empl = :CODEMPL1",
                             "  and nro_cont = :NROCONT1", "group by cod_empl, nro_cont", "union",
                             "select cod_empl, nro_cont", "     , sum(val_cesa) AS sum_cesa",
                             "     , sum(val_inte) AS sum_inte",
                             "     , sum(val_pces) AS sum_pces",
                             "     , sum(val_pint) AS sum_pint", "from nm_cesan",
                             "where cod_empr = :CODEMPR2", "  and tip_regi = 'C'",
                             "  and fec_desd >= :FECINIC", "  and fec_desd <= :FECFINA",
                             "  and fec_hast <= :FECFINA", "  and cod_empl = :CODEMPL2",
                             "  and nro_cont = :NROCONT2", "group by cod_empl, nro_cont", ""},
         {{"CODEMPR1", 1, QMetaType::Short}, {"FECHAST", kPeriodEnd, QMetaType::QDateTime},
          {"CODEMPL1", kEmployee, QMetaType::Double}, {"NROCONT1", kContract, QMetaType::QString},
          {"CODEMPR2", 1, QMetaType::Short}, {"FECINIC", kYearStart, QMetaType::QDateTime},
          {"FECFINA", kPeriodEnd, QMetaType::QDateTime},
          {"fecfina", kPeriodEnd, QMetaType::QDateTime},
          {"CODEMPL2", kEmployee, QMetaType::Double}, {"NROCONT2", kContract, QMetaType::QString}},
         {"sum_cesa", "sum_pces"}, 1},
        {"QryNmBases", {"SELECT SUM(VAL_BASE) AS VAL_BASE", "  FROM NM_BASES",
                        " WHERE COD_EMPR = :PSMCOD_EMPR AND COD_EMPL = :PFLCOD_EMPL AND NRO_CONT "
                        "= :PSTNRO_CONT AND", "       COD_PROT = :PSMCOD_PROT AND FEC_LIQU = "
                        ":PDTFEC_LIQU"},
         {{"PSMCOD_EMPR", 1, QMetaType::Short}, {"PFLCOD_EMPL", kEmployee, QMetaType::Double},
          {"PSTNRO_CONT", kContract, QMetaType::QString}, {"PSMCOD_PROT", 1, QMetaType::Short},
          {"PDTFEC_LIQU", kSettlement, QMetaType::QDateTime}}, {"VAL_BASE"}, 1},
        {"QryBaseVaca", {"SELECT ", "  DISTINCT(ULT_SUEL + PRO_VARI) AS BASE", "FROM ",
                         "  NM_VACAC", "WHERE ", "  COD_EMPR = :CODEMPR AND ",
                         "  COD_EMPL = :CODEMPL AND ", "  NRO_CONT = :NROCONT AND  ",
                         "  FEC_PAGO = :FECPAGO"},
         {{"CODEMPR", 1, QMetaType::Short}, {"CODEMPL", kEmployee, QMetaType::Double},
          {"NROCONT", kContract, QMetaType::QString},
          {"FECPAGO", kSettlement, QMetaType::QDateTime}}, {"BASE"}, 1},
        {"QryXPrima", {"select tip_prim, fec_desd, fec_hast, dia_labo, bas_liqu", "from nm_prima",
                       "where cod_empr = :pcodmepr", "and cod_empl = :pcodempl",
                       "and nro_cont = :pnrocont", "and fec_pago = :pfecpago",
                       "and tip_lpri = 'D'"},
         {{"pcodmepr", 1, QMetaType::UnknownType}, {"pcodempl", kEmployee, QMetaType::UnknownType},
          {"pnrocont", kContract, QMetaType::UnknownType},
          {"pfecpago", kSettlement, QMetaType::UnknownType}}, {"bas_liqu"}, 1},
        {"MaximoRmtCesa", {"select max(rmt_cesa) as maximo", "from nm_cesan",
                           "where cod_empr = :codempr", "  and cod_empl = :codempl",
                           "  and nro_cont = :nrocont"},
         {{"codempr", 1, QMetaType::Int}, {"codempl", kEmployee, QMetaType::Double},
          {"nrocont", kContract, QMetaType::QString}}, {"maximo"}, 1},
        {"QryPais", {"select * from gn_paise"}, {}, {"cod_pais", "nom_pais", "act_hora"}, 1},
        {"QryDpto", {"select  cod_pais,cod_dpto,nom_mpio from gn_divip where  cod_mpio =  0"},
         {}, {"cod_dpto", "nom_mpio"}, 1},
        {"QryMpio", {"select   cod_pais,cod_dpto,cod_mpio,nom_mpio from gn_divip where   "
                     "cod_mpio  >  0 and cod_loca = 0"}, {}, {"cod_mpio"}, 1},
        {"QryLoca", {"select cod_pais,cod_dpto,cod_mpio,cod_loca,nom_mpio from gn_divip where "
                     "cod_loca > 0"}, {}, {"cod_loca"}, 1},
        {"GenerarRMT consulta", {" SELECT RMT_MAXI  FROM GN_CORMT  WHERE (COD_EMPR = :P_COD_EMPR) "
                                 "AND  (UPPER (NOM_TABL) = UPPER (:P_NOM_TABL)) "},
         company() + QVector<Param>{{"P_NOM_TABL", "gn_dlogf", QMetaType::QString}},
         {"RMT_MAXI"}, 0},
        {"GenerarRMT máximo", {" SELECT MAX (RMT_FLAG) AS SECUENCIAL  FROM GN_DLOGF WHERE "
                               "(COD_EMPR = :P_COD_EMPR) "}, company(), {"SECUENCIAL"}, 1},
    };
    return s;
}

// A value as text for comparing answers of the two backends.
QString canonical(const QVariant &v)
{
    // Tested before the type, so a NULL reads the same whatever type the column was given. A
    // column that is NULL throughout may be a text on one backend and a number on the other and
    // still compare equal.
    if (v.isNull())
        return QStringLiteral("<null>");
    switch (v.typeId()) {
    case QMetaType::Double:
        // Four fixed decimals absorb the last digits in which two floating-point sums can differ:
        // 0.30000000000000004 and 0.3 both become "0.3000".
        return QString::number(v.toDouble(), 'f', 4);
    case QMetaType::Int: case QMetaType::LongLong:
        // Written like a double, so the whole number 3 and the floating 3.0 give the same
        // "3.0000". A difference between those types is left to the check on the columns.
        return QString::number(v.toDouble(), 'f', 4);
    case QMetaType::QDateTime:
        // The ISO form leaves out milliseconds but adds a "Z" to a UTC value, so both backends
        // must also answer with the same kind of time.
        return v.toDateTime().toString(Qt::ISODate);
    default:
        // Texts are taken as they are. Blanks at the end count, so a padded CHAR on one side would
        // show as a difference.
        return v.toString();
    }
}

// The rows as texts; sorted, unless the statement orders them itself.
QStringList canonicalRows(const TProviderResult &r, bool ordered = false)
{
    // Without an ORDER BY, SQL promises no order, and a hashed UNION may well return another one
    // than SQLite's. Sorting the finished texts removes that difference but keeps duplicates, so
    // the number of equal rows is still compared.
    QStringList rows;
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << canonical(v);
        rows << cells.join(u'|');
    }
    if (!ordered)
        std::sort(rows.begin(), rows.end());
    return rows;
}

// The two widths in which a whole number may arrive. Double is left out on purpose of the type
// check: a whole number on one backend against a floating one on the other is reported.
bool integral(QMetaType::Type t) { return t == QMetaType::Int || t == QMetaType::LongLong; }

// The two databases are loaded once and shared by all tests of the suite, since loading the demo
// for each test would repeat the same work. The writing tests therefore leave their changes behind
// for those that run later; they make the same changes on both backends, so the answers can still
// be compared.
class Statements : public ::testing::Test
{
protected:
    // Runs once, before the first test. Without a PostgreSQL server pg stays null and nothing is
    // skipped: the tests then check SQLite alone.
    static void SetUpTestSuite()
    {
        sqlite = load(ScratchDatabase::Sqlite);
        if (ScratchDatabase::backendAvailable(ScratchDatabase::Postgres))
            pg = load(ScratchDatabase::Postgres);
    }
    // Deleting a null pg does nothing, so no check is needed here.
    static void TearDownTestSuite()
    {
        delete sqlite;
        delete pg;
        // SetUpTestSuite assigns pg just when the server is there. If the suite were run again in
        // the same process without it, an old pointer would be taken for a live database.
        sqlite = pg = nullptr;
    }
    // The caller owns the result; TearDownTestSuite deletes it. The steps are in order: the demo
    // data first, then the extra row, and the statistics last so that they cover both.
    static ScratchDatabase *load(ScratchDatabase::Backend backend)
    {
        auto *db = new ScratchDatabase(backend);
        db->loadDemo();
        // A log entry whose user has small letters and blanks at its end, and whose program has
        // mixed case. The statements look for 'ADMIN' and 'VFASQUEL', so they find it only through
        // their UPPER and RTRIM. ErrorLogDeletesOfTheRun counts on this row for company 1 and run
        // 7.
        db->exec("INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, "
                 "COD_USUA, COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) VALUES ('ADMIN', "
                 "'2026-12-26 08:00:00', 'A', 1, 7, 'admin   ', 'VFasquel', "
                 "'2026-12-26 00:00:00', 0, 'un error')");
        // With statistics the planners choose as they would on a database in use (a hashed
        // UNION on PostgreSQL).
        db->exec("ANALYZE");
        return db;
    }

    // Sends a case the way the module does, as a provider name, a command text and typed
    // parameters. A failing statement throws; a test that wants to go on with the next case has to
    // catch it.
    static TProviderResult open(TSqlAppServer &server, const Statement &s)
    {
        QVector<TProviderParam> params;
        // The parameters keep the order of the table and their declared type, an unknown one
        // included, so the server meets the same declarations as in use.
        for (const Param &p : s.params)
            params.append(TProviderParam{QString::fromLatin1(p.name), p.value, p.type});
        return server.openProvider(QStringLiteral("DtsP") + QLatin1String(s.dataset),
                                   commandText(s.lines), params);
    }

    static ScratchDatabase *sqlite;
    // Null when no PostgreSQL server is available. Each test must check it before use.
    static ScratchDatabase *pg;
};

// Static members need this definition outside the class. Both are null until SetUpTestSuite has
// run.
ScratchDatabase *Statements::sqlite = nullptr;
ScratchDatabase *Statements::pg = nullptr;

// SQLite's answer is checked against the table first and then serves as the measure for
// PostgreSQL's. A statement that fails on one backend is recorded and the loop moves on, so one
// run reports all the broken statements.
TEST_F(Statements, EveryStatementRunsAndBothBackendsAgree)
{
    // The dialect name selects the {IF MSSQL} sections, so QrySumCesan runs with its CAST columns
    // and without the {IF ORA} ones. Both servers need the same name, or they would be running
    // different statements.
    auto onSqlite = sqlite->server("MSSQL");
    std::unique_ptr<TSqlAppServer> onPg = pg ? pg->server("MSSQL") : nullptr;
    for (const Statement &s : statements()) {
        SCOPED_TRACE(s.dataset);
        TProviderResult a;
        try {
            a = open(*onSqlite, s);
        } catch (const Exception &e) {
            ADD_FAILURE() << "SQLite: " << e.Message().toStdString();
            // With no answer from SQLite there is nothing to compare, so PostgreSQL is not asked
            // for this statement.
            continue;
        }
        // Checked here alone: the comparison of rows further down would reveal a different count
        // on PostgreSQL.
        EXPECT_GE(a.rows.size(), s.minRows);
        for (const QString &name : s.columns) {
            // Letter case is ignored because PostgreSQL folds unquoted names to small letters:
            // COD_EMPL in the statement comes back as cod_empl.
            const bool found = std::any_of(a.columns.begin(), a.columns.end(), [&](const auto &c) {
                return c.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            EXPECT_TRUE(found) << name.toStdString();
        }
        if (!onPg)
            continue;
        TProviderResult b;
        try {
            b = open(*onPg, s);
        } catch (const Exception &e) {
            ADD_FAILURE() << "PostgreSQL: " << e.Message().toStdString();
            continue;
        }
        // Fatal, unlike the other checks, because the loop below reads b's columns by a's index. A
        // shorter b would be read past its end.
        ASSERT_EQ(a.columns.size(), b.columns.size());
        for (int i = 0; i < a.columns.size(); ++i) {
            const TProviderColumn &ca = a.columns.at(i), &cb = b.columns.at(i);
            // Names are compared at the same position, so the order of the columns must agree too.
            // That matters for the rows, whose cells are compared by position.
            EXPECT_EQ(ca.name.toUpper(), cb.name.toUpper());
            // A whole number is a whole number, whatever width each backend gives it. SQLite
            // has no type for a computed column that is NULL throughout and named after no
            // table column (MAX(...) AS SECUENCIAL over no rows): it answers a text.
            const bool untyped = ca.type == QMetaType::QString
                                 && std::all_of(a.rows.begin(), a.rows.end(),
                                                [i](const auto &row) { return row[i].isNull(); });
            // Int against LongLong passes, Int against Double fails. A text column of SQLite
            // without a single value is excused; this includes an answer without rows, where
            // all_of is true, as for QryInsGnDlogeCache.
            if (!(integral(ca.type) && integral(cb.type)) && !untyped)
                EXPECT_EQ(ca.type, cb.type) << ca.name.toStdString();
        }
        // An ordered statement answers its rows in the same order on both.
        const bool ordered = s.lines.last().startsWith(QLatin1String("ORDER BY"));
        // Compares the number of rows, their cells and, where ordered, their sequence in one step.
        // QrySumCesan ends in an ORDER BY line and is compared in sequence; QrySumCesanParc ends
        // in an empty line and is sorted first.
        EXPECT_EQ(canonicalRows(a, ordered), canonicalRows(b, ordered));
    }
}

// The other test shows that the backends agree with each other; this one fixes the type itself, so
// that both changing in the same way would also be noticed.
TEST_F(Statements, ColumnsHaveTheModulesTypes)
{
    // Looks a case up by its exact name, which keeps "QryPrenoIngYEgr" and "QryPrenoIngYEgr
    // (MSSQL)" apart. It returns a copy because the table it searches is a temporary that ends
    // with the call. An unknown name records a failure and gives an empty statement.
    auto find = [](const char *dataset) {
        for (const Statement &s : statements()) {
            if (qstrcmp(s.dataset, dataset) == 0)
                return s;
        }
        ADD_FAILURE() << dataset;
        return Statement{};
    };
    // One expected type, required of both backends. Types are exact here: Int for maximo does not
    // accept LongLong, although the comparison between the backends treats the two as one.
    struct Expect { const char *dataset, *column; QMetaType::Type type; };
    // Chosen where the type is easily lost: dates and sums that pass through MAX, SUM or a union,
    // the sum inside convert(Float, ...), and keys that pass through a CAST. Plain columns of the
    // employee query stand beside them.
    const Expect expects[] = {
        {"QryEmpleado (consulta)", "FEC_INGR", QMetaType::QDateTime},
        {"QryEmpleado (consulta)", "COD_EMPL", QMetaType::Double},
        {"QryEmpleado (consulta)", "NRO_CONT", QMetaType::QString},
        {"QryEmpleado (consulta)", "SUE_BASI", QMetaType::Double},
        {"Sentencia A", "FEC_FINA", QMetaType::QDateTime},
        {"Sentencia B acumulado +", "CAN_ACUM", QMetaType::Double},
        {"QryPrenoIngYEgr (MSSQL)", "CAN_ACUM", QMetaType::Double},
        {"QryPrenoIngYEgr", "FEC_FINA", QMetaType::QDateTime},
        {"QrySumCesan", "COD_EMPL", QMetaType::Double},
        {"QrySumCesan", "NRO_CONT", QMetaType::QString},
        {"MaximoRmtCesa", "maximo", QMetaType::Int},
    };
    // The same expectations for each backend in turn; a null pg is passed over, and the trace
    // names the backend in a failure.
    for (ScratchDatabase *db : {sqlite, pg}) {
        if (!db)
            continue;
        SCOPED_TRACE(ScratchDatabase::backendName(db->backend()));
        auto server = db->server("MSSQL");
        for (const Expect &e : expects) {
            const TProviderResult r = open(*server, find(e.dataset));
            for (int i = 0; i < r.columns.size(); ++i) {
                // compare() answers 0 for equal names, so any other result means a different
                // column.
                if (r.columns[i].name.compare(QLatin1String(e.column), Qt::CaseInsensitive))
                    continue;
                EXPECT_EQ(r.columns[i].type, e.type) << e.dataset << " " << e.column;
                // The column's type is a declaration, and the values could still hold another one.
                // Each value that is not NULL must carry the declared type itself.
                for (const auto &row : r.rows)
                    EXPECT_TRUE(row[i].isNull() || row[i].typeId() == int(e.type));
            }
        }
        // The key columns the MSSQL section casts still match the contract's own text.
        const TProviderResult sum = open(*server, find("QrySumCesan"));
        // Fatal, because the next two lines read the first row.
        ASSERT_FALSE(sum.rows.isEmpty());
        // The section casts NRO_CONT to CHAR(12), and "CT-000102" has nine characters. A CHAR
        // padded with blanks would come back with twelve and no longer equal the contract; the
        // rewrite to VARCHAR or TEXT keeps it at nine.
        EXPECT_EQ(sum.rows[0][1].toString(), QLatin1String(kContract));
        // COD_EMPL goes through a cast to DECIMAL(13,0) and must come back as the same whole
        // number, with nothing lost on the way to a double.
        EXPECT_EQ(sum.rows[0][0].toDouble(), kEmployee);
    }
}

// Runs the two deletes that clear a run's log entries and checks that the one from GN_DLOGE
// removes exactly the entry that load() added. The row is not put back, so another test that needs
// such an entry must insert its own.
TEST_F(Statements, ErrorLogDeletesOfTheRun)
{
    // The two texts differ in their table alone. Both take company, run, user and program in that
    // order, which is why one list of values serves them both.
    const QString sql[] = {
        " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = "
        ":PIN_RMT_LOGP)    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND "
        "(UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) ",
        " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = "
        ":PIN_RMT_LOGP)    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND "
        "(UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) "};
    for (ScratchDatabase *db : {sqlite, pg}) {
        if (!db)
            continue;
        SCOPED_TRACE(ScratchDatabase::backendName(db->backend()));
        auto server = db->server("MSSQL");
        // The test compares with the count before the deletes, so it depends neither on how many
        // entries the demo holds nor on what other tests have added.
        const int before = db->scalar("SELECT COUNT(*) FROM GN_DLOGE").toInt();
        for (const QString &statement : sql) {
            // The statement comes first, then one value for each marker in the order of the text.
            // The company is a qint16, the narrow kind that the other parameters declare as Short.
            QVariant data = QVariantList{statement, QVariant::fromValue<qint16>(1), 7, "ADMIN",
                                         "VFASQUEL"};
            QVariant aux, message;
            // Any result but 1 is accepted, whereas the test of the writers asks for 0. The second
            // delete is not required to find a row in GN_LOGPR.
            EXPECT_NE(server->EjecutarSQL(data, aux, message), 1)
                << message.toString().toStdString();
        }
        // One entry less: 'admin   ' becomes 'ADMIN' through RTRIM and UPPER, and 'VFasquel'
        // becomes 'VFASQUEL'. The entry of the writers' test, company 2 and run 9, does not match
        // and stays.
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM GN_DLOGE").toInt(), before - 1);
    }
}

// Inserts a log entry, appends to it with both forms of the update, and reads the text back. Then
// it writes a flag row. Each backend thereby runs the form written for another dialect as well as
// one closer to its own.
TEST_F(Statements, DormantWritersOfTheLibrary)
{
    // Appending to an entry: the other-driver branch (the one this system takes) and the
    // MSSQL branch, which the backends rewrite.
    const char *update[] = {
        " UPDATE GN_DLOGE SET  TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO  "
        "WHERE COD_EMPR = :PSM_COD_EMPR    AND RMT_LOGP = :PIN_RMT_LOGP    AND "
        "UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA)    AND UPPER(RTRIM(COD_PROG)) = "
        "UPPER(:PST_COD_PROG)    AND RMT_THRD = :PIN_RMT_THRD ",
        " UPDATE GN_DLOGE SET  TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + CHAR(10) "
        "+ :PST_TXT_ERRO  WHERE COD_EMPR = :PSM_COD_EMPR    AND RMT_LOGP = :PIN_RMT_LOGP    AND "
        "UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA)    AND UPPER(RTRIM(COD_PROG)) = "
        "UPPER(:PST_COD_PROG)    AND RMT_THRD = :PIN_RMT_THRD "};
    // Ten markers for ten columns in the same order. The flag list below gives its values by
    // position, so a column added here needs its marker and its value at the same place.
    const QString insertFlag = QStringLiteral(
        "INSERT INTO GN_DLOGF(ACT_USUA, ACT_HORA, ACT_ESTA,                      COD_EMPR, "
        "RMT_LOGP, COD_USUA, COD_PROG,                      FEC_PROC, RMT_FLAG, TXT_FLAG )  "
        "             VALUES(:PSTACT_USUA, :PDTACT_HORA,                      :PSTACT_ESTA, "
        ":PSMCOD_EMPR,                      :PINRMT_LOGP,                                    "
        ":PSTCOD_USUA, :PSTCOD_PROG,                      :PDTFEC_PROC, :PINRMT_FLAG,       "
        "               :PSTTXT_FLAG ) ");
    for (ScratchDatabase *db : {sqlite, pg}) {
        if (!db)
            continue;
        SCOPED_TRACE(ScratchDatabase::backendName(db->backend()));
        auto server = db->server("MSSQL");
        // Shared by all the calls on this backend. aux is read right after an update, before
        // another call can replace it, and message explains a result that was not expected.
        QVariant aux, message;
        // Company 2 and run 9 keep this entry apart from the one of load(), which is company 1 and
        // run 7. The thread is 3, and the updates must repeat all of these values to find the row
        // again.
        QVariant insert = QVariantList{
            " INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA,                        COD_EMPR,"
            " RMT_LOGP, COD_USUA,                        COD_PROG, FEC_PROC,                     "
            "   RMT_THRD, TXT_ERRO  ) VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, "
            "         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA,          :PST_COD_PROG, "
            ":PDT_FEC_PROC,          :PIN_RMT_THRD, :PST_TXT_ERRO  ) ",
            "ADMIN", QDateTime::currentDateTime(), "A", 2, 9, "ADMIN", "VFasquel", kSettlement,
            3, "primero"};
        // Fatal, since the updates below have nothing to append to without this row.
        ASSERT_EQ(server->EjecutarSQL(insert, aux, message), 0) << message.toString()
                                                                        .toStdString();
        for (const char *sql : update) {
            // The text to append comes first because its marker stands in the SET part, ahead of
            // the WHERE. The values go by position, so the other order would put the company into
            // the text. The program is given in capitals although it was stored as 'VFasquel';
            // UPPER on both sides makes them meet.
            QVariant data = QVariantList{sql, "siguiente", 2, 9, "ADMIN", "VFASQUEL", 3};
            ASSERT_EQ(server->EjecutarSQL(data, aux, message), 0) << message.toString()
                                                                          .toStdString();
            // After an update aux holds the number of rows changed. Exactly one shows that the
            // WHERE found the entry and touched no other.
            EXPECT_EQ(aux.toInt(), 1);
        }
        // 'primero' followed by one appended line from each update. Both forms must produce the
        // same CR and LF: the first writes CHR, which SQLite needs as char, and the second writes
        // CHAR and +, which become CHR and || on PostgreSQL. The query goes by the run alone, so
        // no other entry may use run 9.
        EXPECT_EQ(db->scalar("SELECT TXT_ERRO FROM GN_DLOGE WHERE RMT_LOGP = 9").toString(),
                  QStringLiteral("primero\r\nsiguiente\r\nsiguiente"));
        // Dates are passed as QDateTime and not as text, so this also checks that each backend
        // binds them into its columns. The flag belongs to company 1, unlike the log entry above.
        QVariant flag = QVariantList{insertFlag, "ADMIN", QDateTime::currentDateTime(), "A", 1, 9,
                                     "ADMIN", "VFasquel", kSettlement, 1, "bandera"};
        // Not fatal, as nothing on this backend follows it and the loop can go on to the next one.
        EXPECT_EQ(server->EjecutarSQL(flag, aux, message), 0) << message.toString().toStdString();
    }
}

} // namespace
