// The payroll period of the run and the run's concept query.
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "exceptions.h"
#include "sclientdataset.h"

namespace {

// A concept code counts when it is set and not 0.
bool CodigoAsignado(SClientDataSet &pQryDatos, const QString &pStCampo)
{
    // A closed or empty query counts as having no code, so ReConsultarQryPreno stops with its own
    // message when no company row is loaded, too.
    if (!pQryDatos.Active() || pQryDatos.IsEmpty())
        return false;
    const TField &campo = pQryDatos.FieldByName(pStCampo);
    return !campo.IsNull() && campo.AsInteger() != 0;
}

} // namespace

// Looks up the payroll period that contains gDtFecCesan, both ends included. With periods 1 to 15
// and 16 to 31, a date on the 15th takes the first and one on the 16th the second. When no period
// matches, both output dates keep the values the caller passed in, so they must be set beforehand.
void TDtmFasquel::CalcularFechasPeriodo(int16_t pSmCodPare, TDateTime &pDtFecInic,
                                        TDateTime &pDtFecFina)
{
    // MaximoRmtCesa writes its own text into this same query, so rows have to be read out before
    // the other method runs.
    SClientDataSet &qry = forma().QryGeneral();
    // Closed on purpose: an open query would keep the previous run's period.
    qry.Close();
    qry.clearSQL();
    qry.addSQL(QStringLiteral("SELECT FEC_DESD, FEC_HAST"));
    qry.addSQL(QStringLiteral("FROM NM_PERIO"));
    qry.addSQL(QStringLiteral("WHERE COD_EMPR = ") + QString::number(codigoEmpresa()));
    qry.addSQL(QStringLiteral("  AND COD_PARE = ") + QString::number(pSmCodPare));
    qry.addSQL(QStringLiteral("  AND FEC_DESD <= :FECDESD"));
    qry.addSQL(QStringLiteral("  AND FEC_HAST >= :FECHAST"));
    // Periods that overlap: the earliest one, on every backend.
    qry.addSQL(QStringLiteral("ORDER BY FEC_DESD"));
    // One date fills both parameters: the period must start on or before it and end on or after
    // it.
    qry.ParamByName(QStringLiteral("FECDESD")).setAsDate(gDtFecCesan);
    qry.ParamByName(QStringLiteral("FECHAST")).setAsDate(gDtFecCesan);
    qry.Open();
    if (qry.IsEmpty())
        return;
    qry.First();
    pDtFecInic = qry.FieldByName(QStringLiteral("FEC_DESD")).AsDateTime();
    pDtFecFina = qry.FieldByName(QStringLiteral("FEC_HAST")).AsDateTime();
}

// Rewrites the concept query for the run and opens it. gDtFecInic and gDtFecFina have to be set
// before the call, because they bound the accumulated rows.
void TDtmFasquel::ReConsultarQryPreno()
{
    gStDriverBD = forma().Driver();
    // One code is enough: COD_CESA 0 with COD_INTC 120 goes on, and the exception comes only when
    // neither is set.
    if (!CodigoAsignado(*QryEmpresa, QStringLiteral("COD_CESA"))
        && !CodigoAsignado(*QryEmpresa, QStringLiteral("COD_INTC")))
        throw Exception(QStringLiteral("No Existe Código de Conceptos e Intereses Asociados"));

    // Both pieces stay empty for other drivers, where the column is then a plain SUM(A.CAN_ACUM).
    // With MSSQL or SYBASE it becomes convert(Float, SUM(A.CAN_ACUM)).
    QString prefijo;
    QString sufijo;
    if (gStDriverBD == QLatin1String("MSSQL") || gStDriverBD == QLatin1String("SYBASE")) {
        prefijo = QStringLiteral("convert(Float, ");
        sufijo = QStringLiteral(")");
    }
    const QString empresa = QString::number(codigoEmpresa());
    // This text goes inside IN (...) as it stands, so it has to be a ready comma-separated list of
    // SQL values.
    const QString tipos = forma().gStTipNomi();

    QryPrenoIngYEgr->Close();
    QryPrenoIngYEgr->clearSQL();
    // The first half takes the NM_PRENO rows whatever their date; only the NM_ACUMU half is
    // limited by the period. UNION drops duplicates, so a row equal in all eleven columns in both
    // halves comes out once. A new column must go into both halves at the same position, into
    // their GROUP BY where it is not a sum, and into the positions of the ORDER BY.
    const QStringList lineas = {
        QStringLiteral("SELECT A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC"),
        QStringLiteral("     , B.NOM_CONC, A.NUM_DIAS, A.FEC_INIC AS FEC_INIC, A.FEC_ACUM AS "
                       "FEC_FINA, SUM(A.VAL_TOTA) AS VAL_TOTA, SUM(A.VAL_ACUM) AS VAL_ACUM, "),
        prefijo + QStringLiteral("SUM(A.CAN_ACUM) ") + sufijo + QStringLiteral(" AS CAN_ACUM"),
        QStringLiteral("FROM NM_PRENO A, NM_CONCE B"),
        QStringLiteral("WHERE A.COD_EMPR = B.COD_EMPR"),
        QStringLiteral("  AND A.COD_CONC = B.COD_CONC"),
        QStringLiteral("  AND A.COD_EMPR = ") + empresa,
        QStringLiteral("  AND A.TIP_NOMI IN (") + tipos + QStringLiteral(")"),
        QStringLiteral("GROUP BY A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC"),
        QStringLiteral("       , B.NOM_CONC, A.NUM_DIAS, A.FEC_INIC, A.FEC_ACUM"),
        QStringLiteral(" UNION"),
        QStringLiteral("SELECT A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC"),
        QStringLiteral("     , B.NOM_CONC, A.NUM_DIAS, A.FEC_INIC AS FEC_INIC, A.FEC_ACUM AS "
                       "FEC_FINA, SUM(A.VAL_TOTA) AS VAL_TOTA, SUM(A.VAL_ACUM) AS VAL_ACUM,"),
        prefijo + QStringLiteral("SUM(A.CAN_ACUM)") + sufijo + QStringLiteral(" AS CAN_ACUM"),
        QStringLiteral("FROM NM_ACUMU A, NM_CONCE B"),
        QStringLiteral("WHERE A.COD_EMPR = B.COD_EMPR"),
        QStringLiteral("  AND A.COD_CONC = B.COD_CONC"),
        QStringLiteral("  AND A.COD_EMPR = ") + empresa,
        QStringLiteral("  AND A.TIP_NOMI IN (") + tipos + QStringLiteral(")"),
        QStringLiteral("  AND A.FEC_ACUM >= :P_FEC_INIC"),
        QStringLiteral("  AND A.FEC_ACUM <= :P_FEC_FINA"),
        QStringLiteral("GROUP BY COD_EMPL, NRO_CONT, A.COD_CONC, TIP_CONC, NOM_CONC, A.NUM_DIAS, "
                       "A.FEC_INIC, A.FEC_ACUM"),
        // Every column, left to right: the order SQLite's UNION has always given. Without it
        // a server that hashes the UNION prints the concept lines in its plan's order, and
        // the look-ups of a concept's first row take another row.
        QStringLiteral("ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11"),
    };
    QryPrenoIngYEgr->setSQL(lineas);
    // The parameters exist only in the text set just above, so they are filled after setSQL and
    // before Open. Rows dated on either end of the period are included.
    QryPrenoIngYEgr->ParamByName(QStringLiteral("P_FEC_INIC")).setAsDateTime(gDtFecInic);
    QryPrenoIngYEgr->ParamByName(QStringLiteral("P_FEC_FINA")).setAsDateTime(gDtFecFina);
    QryPrenoIngYEgr->Open();

    // Only the text is set here. The query is not opened, and its four parameters have to be
    // filled for one contract and date before it is.
    QryRegLiqu->setSQL({
        QStringLiteral("SELECT *"),
        QStringLiteral("FROM NM_CESAN"),
        QStringLiteral("WHERE COD_EMPR = :P_COD_EMPR"),
        QStringLiteral("  AND COD_EMPL = :P_COD_EMPL"),
        QStringLiteral("  AND NRO_CONT = :P_NRO_CONT"),
        QStringLiteral("  AND FEC_CESA = :P_FEC_CESA"),
        QStringLiteral("  AND TIP_CESA = 'D'"),
        QStringLiteral("ORDER BY RMT_CESA"),
    });
}

// Gives the highest rmt_cesa stored for a contract of the run's company, or 0 when it has none.
// Rows of every date and settlement type count, since neither is part of the condition.
int TDtmFasquel::MaximoRmtCesa(long double pExCodEmpl, const QString &pStNroCont)
{
    SClientDataSet &qry = forma().QryGeneral();
    qry.Close();
    qry.clearSQL();
    qry.addSQL(QStringLiteral("select max(rmt_cesa) as maximo"));
    qry.addSQL(QStringLiteral("from nm_cesan"));
    qry.addSQL(QStringLiteral("where cod_empr = :codempr"));
    qry.addSQL(QStringLiteral("  and cod_empl = :codempl"));
    qry.addSQL(QStringLiteral("  and nro_cont = :nrocont"));
    qry.ParamByName(QStringLiteral("codempr")).setValue(Variant(int32_t(codigoEmpresa())));
    qry.ParamByName(QStringLiteral("codempl")).setValue(Variant(double(pExCodEmpl)));
    qry.ParamByName(QStringLiteral("nrocont")).setValue(Variant(pStNroCont));
    qry.Open();
    if (qry.IsEmpty())
        return 0;
    // An aggregate without GROUP BY answers one row even when nothing matches, and its value is
    // then null. For a contract with no rows it is therefore this null test that gives the 0, not
    // the empty test before it.
    const TField &maximo = qry.FieldByName(QStringLiteral("maximo"));
    return maximo.IsNull() ? 0 : maximo.AsInteger();
}

void TDtmFasquel::CrearCampoConcepto()
{
    // Persistent from now on: the query keeps this field (and only its declared ones).
    QryPrenoIngYEgr->addField(QStringLiteral("cod_conc"), ftSmallint);
}
