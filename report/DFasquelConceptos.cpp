// The concept lines of an employee's section, their totals, the net to pay and the closing
// text.
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "DFasquelTextos.h"
#include "UGnLibre.h"
#include "exceptions.h"
#include "frxband.h"
#include "frxreport.h"
#include "sclientdataset.h"

namespace {

// Stands between the concept name and the entity name on health and pension lines.
const QString kSeparadorEntidad = QStringLiteral("  -  ");

// The concept code equals the company's code for it; an unset code matches no concept.
bool EsConcepto(const TField &pFdConcepto, SClientDataSet &pQryParco, const QString &pStCampo)
{
    if (!pQryParco.Active() || pQryParco.IsEmpty())
        return false;
    // The null test matters because a null code reads as 0 and would otherwise match a concept
    // whose code reads 0.
    const TField &codigo = pQryParco.FieldByName(pStCampo);
    return !codigo.IsNull() && pFdConcepto.AsFloat() == codigo.AsFloat();
}

} // namespace

// Prepares the concept lines of the current employee: narrows the run's query to the contract,
// clears the totals and shows or hides the band. It has to run before the lines are printed, since
// RptBfDetail2 adds to the totals cleared here.
bool TDtmFasquel::RptBfChild5()
{
    // The employee code as exact digits and the contract quoted with its quotes doubled, as
    // the listing builds the same filter.
    QryPrenoIngYEgr->setFilter(
        QStringLiteral("COD_EMPL = ")
        + TextoCodigo(QryEmpleado->FieldByName(QStringLiteral("cod_empl")).AsFloat())
        + QStringLiteral(" AND NRO_CONT = ")
        + TextoLiteral(QryEmpleado->FieldByName(QStringLiteral("nro_cont")).AsString()));
    // From here on the dataset shows only this contract's rows, so the IsEmpty test below asks
    // about this employee and not the whole run. A filter looks like COD_EMPL = 1234567890123 AND
    // NRO_CONT = 'A1'.
    QryPrenoIngYEgr->setFiltered(true);

    gExValDed = 0;
    gExValDev = 0;

    // A report that has not been created and a report lacking this band both give null, and so end
    // in the same exception.
    TfrxBand *banda = frxRptFasquel ? frxRptFasquel->FindBand(QStringLiteral("DetailData2"))
                                    : nullptr;
    if (!banda)
        throw EReportError(QStringLiteral("El reporte no tiene la banda \"DetailData2\"."));
    gBoPrintBandDeven = QryPrenoIngYEgr->Active() && !QryPrenoIngYEgr->IsEmpty();
    banda->setVisible(gBoPrintBandDeven);
    return false;
}

// Prints the concept row the query stands on and adds its value to the running totals. It must run
// once per row: a second call for the same row would count its value twice.
bool TDtmFasquel::RptBfDetail2()
{
    const TField &codConc = QryPrenoIngYEgr->FieldByName(QStringLiteral("COD_CONC"));
    const TField &nomConc = QryPrenoIngYEgr->FieldByName(QStringLiteral("NOM_CONC"));
    const TField &tipConc = QryPrenoIngYEgr->FieldByName(QStringLiteral("TIP_CONC"));
    const TField &canAcum = QryPrenoIngYEgr->FieldByName(QStringLiteral("CAN_ACUM"));
    const TField &valAcum = QryPrenoIngYEgr->FieldByName(QStringLiteral("VAL_ACUM"));

    EscribirTexto(QStringLiteral("QRLblConc"), TextoCampo(codConc));
    // The plain name is written for every concept; health and pension concepts overwrite it below
    // with the entity added.
    EscribirTexto(QStringLiteral("QRLblNombConc"), TextoCampo(nomConc));

    // Health is tested first: a code that is both prints the health entity.
    QString tipoEntidad;
    if (EsConcepto(codConc, *QryNmParco, QStringLiteral("COD_SALU")))
        tipoEntidad = QStringLiteral("EPS");
    else if (EsConcepto(codConc, *QryNmParco, QStringLiteral("COD_PENS")))
        tipoEntidad = QStringLiteral("AFP");
    if (!tipoEntidad.isEmpty()) {
        // The values follow the order of the query's parameters: company, employee, contract,
        // entity type. Employee and contract come from the concept row itself.
        gnLibre().ReConsultar(
            *QryNmCuent,
            TVariantArray{Variant(int32_t(codigoEmpresa())),
                          Variant(QryPrenoIngYEgr->FieldByName(QStringLiteral("COD_EMPL"))
                                      .AsFloat()),
                          Variant(QryPrenoIngYEgr->FieldByName(QStringLiteral("NRO_CONT"))
                                      .AsString()),
                          Variant(tipoEntidad)});
        // When no entity is found the name is still followed by the separator, with nothing after
        // it.
        const QString entidad =
            QryNmCuent->IsEmpty()
                ? QString()
                : QryNmCuent->FieldByName(QStringLiteral("nom_enti")).AsString();
        EscribirTexto(QStringLiteral("QRLblNombConc"),
                      TextoCampo(nomConc) + kSeparadorEntidad + entidad);
    }

    // A null quantity prints as 0 does: empty.
    const double cantidad = canAcum.AsFloat();
    EscribirTexto(QStringLiteral("QRLblCantidadDeven"),
                  cantidad == 0 ? QString() : TextoNumero(cantidad));

    // A null value counts 0.
    const long double valor = valAcum.AsFloat();
    const QString tipo = tipConc.AsString();
    // Type "I" adds to earnings and "E" to deductions; any other type prints no value and changes
    // neither total. Both columns are written in each case, because a text object keeps the
    // previous line's value until it is replaced.
    if (tipo == QLatin1String("I")) {
        gExValDev += valor;
        EscribirTexto(QStringLiteral("QRLblValorDev"), TextoMonedaLarga(valor));
        EscribirTexto(QStringLiteral("QRLblValorDed"), QString());
    } else if (tipo == QLatin1String("E")) {
        gExValDed += valor;
        EscribirTexto(QStringLiteral("QRLblValorDev"), QString());
        EscribirTexto(QStringLiteral("QRLblValorDed"), TextoMonedaLarga(valor));
    } else {
        EscribirTexto(QStringLiteral("QRLblValorDev"), QString());
        EscribirTexto(QStringLiteral("QRLblValorDed"), QString());
    }
    return true;
}

// Closes the employee's section with the totals gathered by RptBfDetail2, so it must run after the
// last concept line and before RptBfChild5 clears them for the next employee.
bool TDtmFasquel::RptBfGpFooter1()
{
    EscribirTexto(QStringLiteral("QRLblValNetoDev"), TextoTotal(gExValDev));
    EscribirTexto(QStringLiteral("QRLblValNetoDed"), TextoTotal(gExValDed));
    // Earnings of 1500000 and deductions of 300000 give a net of 1200000; the net is negative when
    // deductions are larger.
    EscribirTexto(QStringLiteral("QRLblValNetoAPagar"), TextoTotal(gExValDev - gExValDed));

    gnLibre().ReConsultar(*QryGnTexpr,
                          TVariantArray{Variant(int32_t(codigoEmpresa())),
                                        Variant(QStringLiteral("VFasquel")),
                                        Variant(int32_t(1))});
    // Without a stored text the closing starts empty, and the memo then holds only what
    // TextoFechaCierre returns.
    const QString cierre = QryGnTexpr->IsEmpty()
                               ? QString()
                               : QryGnTexpr->FieldByName(QStringLiteral("TEX_PROG")).AsString();
    // A contract without a leaving date prints the text alone.
    EscribirTexto(QStringLiteral("QRMemoLiteratura"),
                  cierre + TextoFechaCierre(QryEmpleado->FieldByName(QStringLiteral("fec_deja"))));
    return false;
}
