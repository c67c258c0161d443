// The employee header of the settlement report: days worked and not worked, the monthly
// settlement base, the days in the company and the contract texts of the employee block.
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "DFasquelTextos.h"
#include "UGnLibre.h"
#include "sclientdataset.h"

#include <QStringList>

namespace {

// Compared with rot_turn; a match sends the header down the accumulated-days road.
const QString kSabatinos = QStringLiteral("S");
// The same letter as kIndefinido but a code of another column: this one is compared with tip_sala,
// the other with tip_cont. They must stay separate constants.
const QString kIntegral = QStringLiteral("I");
const QString kIndefinido = QStringLiteral("I");

// Day quantities of the accumulated-days road: the concepts that add days and the unpaid
// leaves that take them away.
const QString kConceptosDias =
    QStringLiteral("  AND COD_CONC IN (100,140,141,143,144,145,146,147,148,149,150,151,162,184)");
const QString kConceptosSinDias = QStringLiteral("  AND COD_CONC IN (540,541,542)");

// One row of a code table: the stored letter and the text printed for it.
struct TCodigoTexto
{
    QChar codigo;
    QString texto;
};

const QVector<TCodigoTexto> &Regimenes()
{
    // Built on the first call and kept, so the reference handed out stays valid for the whole run.
    static const QVector<TCodigoTexto> t = {
        {u'A', QStringLiteral("Tradicional Mensual")}, {u'C', QStringLiteral("Consignado")},
        {u'L', QStringLiteral("Ley 33")}, {u'N', QStringLiteral("No Aplica")},
        {u'O', QStringLiteral("Consignación Mensual")}, {u'T', QStringLiteral("Tradicional")}};
    return t;
}

const QVector<TCodigoTexto> &TiposSalario()
{
    static const QVector<TCodigoTexto> t = {{u'F', QStringLiteral("Ordinario")},
                                            {u'I', QStringLiteral("Integral")},
                                            {u'V', QStringLiteral("Variable")}};
    return t;
}

const QVector<TCodigoTexto> &TerminosContrato()
{
    static const QVector<TCodigoTexto> t = {
        {u'C', QStringLiteral("Catedrático")}, {u'F', QStringLiteral("Fijo")},
        {u'I', QStringLiteral("Indefinido")}, {u'P', QStringLiteral("Pensionado")},
        {u'S', QStringLiteral("Aprendices")}};
    return t;
}

// The text of the code in the field's first character; empty for an empty field or a code
// outside the table, so that no earlier employee's text stays in the memo.
QString TextoCodigoTabla(const QString &pStValor, const QVector<TCodigoTexto> &pTabla)
{
    if (pStValor.isEmpty())
        return QString();
    // Only the first character takes part, so a longer value starting with 'F' reads as 'F'.
    for (const TCodigoTexto &c : pTabla)
        if (c.codigo == pStValor.at(0))
            return c.texto;
    return QString();
}

// The configured codes of an exclusion list, comma-separated; a code left empty excludes
// nothing instead of leaving a bare comma in the statement.
QStringList CodigosConfigurados(const TField &pCampo1, const TField &pCampo2)
{
    // With codes 7 and null the result is {"7"}; with both null it is an empty list, which callers
    // must handle because an empty SQL list is not valid.
    QStringList codigos;
    for (const TField *campo : {&pCampo1, &pCampo2})
        if (!campo->IsNull())
            codigos << QString::number(campo->AsInteger());
    return codigos;
}

// The key of the contract being printed, gathered once so that the scratch queries of one header
// use the same company, employee and contract.
struct TContrato
{
    int16_t empresa = 0;
    double empleado = 0;
    QString contrato;
};

// Closes the scratch query, replaces its statement, sets the contract's key by name under
// the company parameter's name, lets the caller set the rest and opens it.
template <class TParametros>
TField &AbrirTemporal(SClientDataSet &pQry, const QStringList &pLineas,
                      const QString &pStParamEmpresa, const TContrato &pContrato,
                      TParametros pParametros, const QString &pStCampo)
{
    // The statement is replaced before the parameters are set, since they are looked up by name in
    // the new text. The returned field belongs to the query, so its value must be read before the
    // next call reopens that query.
    pQry.Close();
    pQry.clearSQL();
    pQry.setSQL(pLineas);
    pQry.ParamByName(pStParamEmpresa).setAsSmallInt(pContrato.empresa);
    pQry.ParamByName(QStringLiteral("P_COD_EMPL")).setAsFloat(pContrato.empleado);
    pQry.ParamByName(QStringLiteral("P_NRO_CONT")).setAsString(pContrato.contrato);
    pParametros(pQry);
    pQry.Open();
    pQry.First();
    return pQry.FieldByName(pStCampo);
}

} // namespace

long double TDtmFasquel::RptBfGpHeader1()
{
    gExLice = 0;
    const bool conBase = forma().CheckBox1();
    const QString memoNoTrab = conBase ? QStringLiteral("QRLblDiasNoTrab")
                                       : QStringLiteral("QRLblDiasNoTrab2");
    const QString memoTrab = conBase ? QStringLiteral("QRLblDiasTrab")
                                     : QStringLiteral("QRLblDiasTrab2");
    const QString memoEmpresa = conBase ? QStringLiteral("QRLblDiasEmpr")
                                        : QStringLiteral("QRLblDiasEmpr2");

    TContrato k;
    k.empresa = int16_t(codigoEmpresa());
    k.empleado = QryEmpleado->FieldByName(QStringLiteral("cod_empl")).AsFloat();
    k.contrato = QryEmpleado->FieldByName(QStringLiteral("nro_cont")).AsString();
    const TDateTime fecIngr = QryEmpleado->FieldByName(QStringLiteral("fec_ingr")).AsDateTime();
    const TDateTime fecDeja = QryEmpleado->FieldByName(QStringLiteral("fec_deja")).AsDateTime();
    const QString tipSala = QryEmpleado->FieldByName(QStringLiteral("tip_sala")).AsString();
    const bool sabatinos =
        QryEmpleado->FieldByName(QStringLiteral("rot_turn")).AsString() == kSabatinos;

    // Days worked and not worked, as the application server counts them.
    const QVariantList entrada = {toQDate(gDtFecCesan), QryEmpleado->CommandText(),
                                  toQDate(fecIngr), toQDate(fecDeja), int(k.empresa),
                                  k.empleado, k.contrato};
    QVariantList salida;
    QString mensaje;
    long double diasTrab = 0;
    long double diasNoTrab = 0;
    if (forma().ExecRemoteFunction(QStringLiteral("PNmDiasTrabajados"), entrada, salida,
                                   mensaje) == 0) {
        // An answer short of its two numbers counts as a failed call.
        bool okTrab = false;
        bool okNoTrab = false;
        const double trab = salida.value(0).toDouble(&okTrab);
        const double noTrab = salida.value(1).toDouble(&okNoTrab);
        if (okTrab && okNoTrab) {
            diasTrab = trab;
            diasNoTrab = noTrab;
        }
    }
    EscribirTexto(memoNoTrab, TextoNumero(diasNoTrab));

    long double diasAcumulados = 0;
    if (!sabatinos) {
        EscribirTexto(memoTrab, TextoNumero(diasTrab));
    } else {
        // The accumulated-days road: days from the payroll history up to its last period.
        // The first row is the history's: ORDEN says so on every backend, a UNION ALL alone
        // promises no order.
        const TField &fecFina = AbrirTemporal(
            *QryTemporal,
            {QStringLiteral("SELECT MAX(FEC_FINA) AS FEC_FINA, 1 AS ORDEN"),
             QStringLiteral("FROM NM_ACUMU"), QStringLiteral("WHERE COD_EMPR = :P_COD_EMPR"),
             QStringLiteral("  AND COD_EMPL = :P_COD_EMPL"),
             QStringLiteral("  AND NRO_CONT = :P_NRO_CONT"), QStringLiteral("  UNION ALL( "),
             QStringLiteral("SELECT MAX(FEC_FINA) AS FEC_FINA, 2 AS ORDEN"),
             QStringLiteral("FROM NM_PRENO"), QStringLiteral("WHERE COD_EMPR = :P_COD_EMPR"),
             QStringLiteral("  AND COD_EMPL = :P_COD_EMPL"),
             QStringLiteral("  AND NRO_CONT = :P_NRO_CONT )"), QStringLiteral("ORDER BY ORDEN")},
            QStringLiteral("P_COD_EMPR"), k, [](SClientDataSet &) {},
            QStringLiteral("FEC_FINA"));
        const TDateTime fechaFin =
            !fecFina.IsNull() && fecFina.AsDateTime() > fecDeja ? fecFina.AsDateTime() : fecDeja;

        auto sumaDias = [&](const char *tabla, const QString &conceptos) -> long double {
            const TField &canAcum = AbrirTemporal(
                *QryTemporal,
                {QStringLiteral("SELECT SUM(CAN_ACUM) AS CAN_ACUM"),
                 QStringLiteral("FROM ") + QLatin1String(tabla),
                 QStringLiteral("WHERE COD_EMPR = :P_COD_EMPR"),
                 QStringLiteral("  AND COD_EMPL = :P_COD_EMPL"),
                 QStringLiteral("  AND NRO_CONT = :P_NRO_CONT"), conceptos,
                 QStringLiteral("  AND FEC_ACUM >= :P_FEC_INIC"),
                 QStringLiteral("  AND FEC_ACUM <= :P_FEC_FINA")},
                QStringLiteral("P_COD_EMPR"), k,
                [&](SClientDataSet &q) {
                    q.ParamByName(QStringLiteral("P_FEC_INIC")).setAsDate(fecIngr);
                    q.ParamByName(QStringLiteral("P_FEC_FINA")).setAsDate(fechaFin);
                },
                QStringLiteral("CAN_ACUM"));
            const long double suma = canAcum.AsFloat();
            return suma > 0 ? suma : 0;
        };
        const long double acumuladoMas = sumaDias("NM_ACUMU", kConceptosDias);
        const long double acumuladoMenos = sumaDias("NM_ACUMU", kConceptosSinDias);
        const long double prenominaMas = sumaDias("NM_PRENO", kConceptosDias);
        const long double prenominaMenos = sumaDias("NM_PRENO", kConceptosSinDias);
        diasAcumulados = (prenominaMas + acumuladoMas) - (prenominaMenos + acumuladoMenos);
        EscribirTexto(memoTrab, TextoNumero(diasAcumulados));
    }

    gExLice = diasNoTrab;

    // Monthly settlement base.
    const long double subTran = QryNmParam->FieldByName(QStringLiteral("SUB_TRAN")).AsFloat();
    const long double salMinl = QryNmParam->FieldByName(QStringLiteral("SAL_MINL")).AsFloat();
    const TField &codSuel = QryNmParco->FieldByName(QStringLiteral("COD_SUEL"));
    const TField &codTran = QryNmParco->FieldByName(QStringLiteral("COD_TRAN"));
    const TVariantArray clave = {Variant(int32_t(k.empresa)), Variant(k.empleado),
                                 Variant(k.contrato), Variant::fromDate(gDtFecCesan)};
    long double total = 0;
    auto moneda = [](long double v) { return TextoMonedaLarga(v); };
    auto monedaEntera = [](long double v) { return TextoMonedaLarga(RedondearPar(v)); };

    if (!sabatinos) {
        TVariantArray claveSueldo = clave;
        claveSueldo << Variant(int32_t(codSuel.AsInteger()));
        gnLibre().ReConsultar(*QryBasSuel, claveSueldo);
        const long double sueldo = QryBasSuel->FieldByName(QStringLiteral("val_base")).AsFloat();
        if (sueldo > 0)
            total += sueldo;
        EscribirTexto(QStringLiteral("QRLSueBasiB"), moneda(sueldo > 0 ? sueldo : 0));

        const bool conAuxilio = subTran > 0 && tipSala != kIntegral && sueldo < 2 * salMinl;
        if (conAuxilio)
            total += subTran;
        EscribirTexto(QStringLiteral("QRLAuxTran"), moneda(conAuxilio ? subTran : 0));

        gnLibre().ReConsultar(*QryVaOtCo, clave);
        const long double otros = QryVaOtCo->FieldByName(QStringLiteral("val_base")).AsFloat();
        if (otros > 0)
            total += otros;
        EscribirTexto(QStringLiteral("QRLValOtrC"), moneda(otros > 0 ? otros : 0));

        auto fechaLiquidacion = [](SClientDataSet &q) {
            q.ParamByName(QStringLiteral("P_FEC_LIQU")).setAsDate(gDtFecCesan);
        };
        const QStringList excluidos = CodigosConfigurados(codSuel, codTran);
        const QStringList variableC = {
            QStringLiteral("SELECT SUM(CASE TIP_CONC WHEN 'I' THEN VAL_BASE ELSE (-1)* VAL_BASE "
                           "END) AS VAL_BASE"),
            QStringLiteral("FROM NM_BASES"), QStringLiteral("INNER JOIN NM_CONCE ON"),
            QStringLiteral("NM_BASES.COD_EMPR = NM_CONCE.COD_EMPR AND"),
            QStringLiteral("NM_BASES.COD_CONC = NM_CONCE.COD_CONC"),
            QStringLiteral("WHERE NM_BASES.COD_EMPR = :P_COD_MEPR"),
            QStringLiteral("  AND NM_BASES.COD_EMPL = :P_COD_EMPL"),
            QStringLiteral("  AND NM_BASES.NRO_CONT = :P_NRO_CONT"),
            QStringLiteral("  AND NM_BASES.FEC_LIQU = :P_FEC_LIQU"),
            QStringLiteral("  AND NM_BASES.PRO_CESO = 'C'"),
            QStringLiteral("  AND NM_BASES.COD_CONC NOT IN (")
                + (excluidos + QStringList{QStringLiteral("131,133)")}).join(u',')};
        const long double variable =
            AbrirTemporal(*QryTemporal, variableC, QStringLiteral("P_COD_MEPR"), k,
                          fechaLiquidacion, QStringLiteral("VAL_BASE"))
                .AsFloat();
        if (variable > 0)
            total += variable;
        EscribirTexto(QStringLiteral("QRLPromVari"), monedaEntera(variable > 0 ? variable : 0));
        EscribirTexto(QStringLiteral("QRLsumBase"), monedaEntera(total));

        QStringList variableD = {
            QStringLiteral("SELECT SUM(VAL_BASE) AS VAL_BASE"), QStringLiteral("FROM NM_BASES"),
            QStringLiteral("WHERE COD_EMPR = :P_COD_MEPR"),
            QStringLiteral("  AND COD_EMPL = :P_COD_EMPL"),
            QStringLiteral("  AND NRO_CONT = :P_NRO_CONT"),
            QStringLiteral("  AND FEC_LIQU = :P_FEC_LIQU"),
            QStringLiteral("  AND PRO_CESO = 'P'")};
        if (!excluidos.isEmpty())
            variableD << QStringLiteral("  AND COD_CONC NOT IN (") + excluidos.join(u',')
                             + QStringLiteral(")");
        const long double variablePrima =
            AbrirTemporal(*QryTemporal, variableD, QStringLiteral("P_COD_MEPR"), k,
                          fechaLiquidacion, QStringLiteral("VAL_BASE"))
                .AsFloat();
        EscribirTexto(QStringLiteral("QRLPromVariPrim"),
                      monedaEntera(variablePrima > 0 ? variablePrima : 0));
    } else {
        gnLibre().ReConsultar(*QryValCesan, clave);
        long double sueBasi = 0;
        if (QryValCesan->IsEmpty()) {
            EscribirTexto(QStringLiteral("QRLSueBasiB"), moneda(0));
            EscribirTexto(QStringLiteral("QRLPromVari"), moneda(0));
            EscribirTexto(QStringLiteral("QRLAuxTran"), moneda(0));
        } else {
            sueBasi = QryValCesan->FieldByName(QStringLiteral("sue_basi")).AsFloat();
            const long double salVari =
                QryValCesan->FieldByName(QStringLiteral("sal_vari")).AsFloat();
            total += sueBasi;
            total += salVari;
            EscribirTexto(QStringLiteral("QRLSueBasiB"), moneda(sueBasi));
            EscribirTexto(QStringLiteral("QRLPromVari"), moneda(salVari - subTran));
            const bool sinAuxilio = sueBasi >= 2 * salMinl && tipSala == kIntegral;
            EscribirTexto(QStringLiteral("QRLAuxTran"), moneda(sinAuxilio ? 0 : subTran));
        }
        EscribirTexto(QStringLiteral("QRLsumBase"), monedaEntera(total));
        EscribirTexto(QStringLiteral("QRLValOtrC"), moneda(0));

        gnLibre().ReConsultar(*QryLPrima, clave);
        const TField &basLiqu = QryLPrima->FieldByName(QStringLiteral("bas_liqu"));
        EscribirTexto(QStringLiteral("QRLPromVariPrim"),
                      basLiqu.IsNull() ? moneda(0)
                                       : moneda(basLiqu.AsFloat() - sueBasi - subTran));
    }

    if (!sabatinos)
        EscribirTexto(memoEmpresa, QString::number(gnLibre().DiasEntre(
                                       fecIngr, gDtFecCesan, QStringLiteral("C"))));
    else
        EscribirTexto(memoEmpresa, TextoNumero(diasAcumulados));

    ReConsultarQryDLCesan();

    // Contract texts of the block without the monthly base.
    const QString tipCont = QryEmpleado->FieldByName(QStringLiteral("tip_cont")).AsString();
    EscribirTexto(QStringLiteral("QRLblRegCesa"),
                  TextoCodigoTabla(QryEmpleado->FieldByName(QStringLiteral("reg_cesa")).AsString(),
                                   Regimenes()));
    EscribirTexto(QStringLiteral("QRLblTipSala"), TextoCodigoTabla(tipSala, TiposSalario()));
    EscribirTexto(QStringLiteral("QRLblTipCont"), TextoCodigoTabla(tipCont, TerminosContrato()));
    EscribirTexto(QStringLiteral("QRLblFacPres"),
                  tipCont == kIndefinido
                      ? QryEmpleado->FieldByName(QStringLiteral("nom_gpro")).AsString()
                      : QString());

    QryNmFopev->Close();
    QryNmFopev->ParamByName(QStringLiteral("P_COD_EMPR")).setAsInteger(k.empresa);
    QryNmFopev->ParamByName(QStringLiteral("P_COD_EMPL")).setAsFloat(k.empleado);
    QryNmFopev->ParamByName(QStringLiteral("P_NRO_CONT")).setAsString(k.contrato);
    QryNmFopev->ParamByName(QStringLiteral("P_FEC_LIQU")).setAsDate(gDtFecCesan);
    QryNmFopev->Open();
    const TField &retDife = QryNmFopev->FieldByName(QStringLiteral("RET_DIFE"));
    EscribirTexto(QStringLiteral("QRLblRetDife"),
                  QryNmFopev->IsEmpty() || retDife.IsNull() ? QString()
                                                            : TextoNumero(retDife.AsFloat()));

    QryBanco->Close();
    QryBanco->ParamByName(QStringLiteral("P_COD_EMPR")).setAsInteger(k.empresa);
    QryBanco->ParamByName(QStringLiteral("P_COD_EMPL")).setAsFloat(k.empleado);
    QryBanco->ParamByName(QStringLiteral("P_NRO_CONT")).setAsString(k.contrato);
    QryBanco->Open();
    const bool sinCuenta = QryBanco->IsEmpty();
    EscribirTexto(QStringLiteral("QRLblBanco"),
                  sinCuenta ? QString()
                            : QryBanco->FieldByName(QStringLiteral("NOM_ENTI")).AsString());
    EscribirTexto(QStringLiteral("QRLblCuenta"),
                  sinCuenta ? QString()
                            : QryBanco->FieldByName(QStringLiteral("NRO_CUEN")).AsString());

    return gExLice;
}

// Counts the queries that returned rows, not the rows themselves: five rows in the first and none
// in the other two give 1. Null pointers are skipped, so the result lies between 0 and 3.
int TDtmFasquel::ContarConceptosParco()
{
    int cuenta = 0;
    for (SClientDataSet *qry : {QryConcParco1, QryConcParco2, QryConcParco3})
        if (qry && qry->RecordCount() > 0)
            ++cuenta;
    return cuenta;
}
