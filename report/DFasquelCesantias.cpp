// The severance lines: the "Cesantias" and "Interes/Cesantias" rows of the benefits table,
// one pair per final settlement record of the employee.
#include "DFasquel.h"

#include "DFasquelTextos.h"
#include "sclientdataset.h"

// Writes the current QryDLCesan record into both rows, severance and interest. Returns false
// without touching any text when the query is closed or has no rows, and true once the texts are
// written.
bool TDtmFasquel::RptBfSubDetal1()
{
    if (!QryDLCesan->Active() || QryDLCesan->IsEmpty())
        return false;

    const TField &fecDesd = QryDLCesan->FieldByName(QStringLiteral("fec_desd"));
    const TField &fecHast = QryDLCesan->FieldByName(QStringLiteral("fec_hast"));
    const TField &diaTrab = QryDLCesan->FieldByName(QStringLiteral("dia_Trab"));
    const TField &diaNotr = QryDLCesan->FieldByName(QStringLiteral("dia_notr"));
    const TField &sueBasi = QryDLCesan->FieldByName(QStringLiteral("sue_basi"));
    const TField &salVari = QryDLCesan->FieldByName(QStringLiteral("sal_vari"));
    const TField &porInte = QryDLCesan->FieldByName(QStringLiteral("por_inte"));
    const TField &valInte = QryDLCesan->FieldByName(QStringLiteral("val_inte"));
    const TField &valCesa = QryDLCesan->FieldByName(QStringLiteral("val_Cesa"));

    // A null column leaves its objects as the benefits detail (or an earlier record) wrote
    // them.
    if (!fecDesd.IsNull()) {
        EscribirTexto(QStringLiteral("QRLblFec_Desde"), TextoCampo(fecDesd));
        EscribirTexto(QStringLiteral("QRLblFec_Desdei"), TextoCampo(fecDesd));
    }
    if (!fecHast.IsNull()) {
        EscribirTexto(QStringLiteral("QRLblFec_Hasta"), TextoCampo(fecHast));
        EscribirTexto(QStringLiteral("QRLblFec_Hastai"), TextoCampo(fecHast));
    }
    if (!diaNotr.IsNull()) {
        EscribirTexto(QStringLiteral("QRLblLiceC"), TextoCampo(diaNotr));
        // The interest row shows 0 licence days because its day count, written below, already
        // includes them.
        EscribirTexto(QStringLiteral("QRLblLiceI"), QStringLiteral("0"));
    }
    // With 350 days worked and 10 not worked, the severance row shows 350 and the interest row
    // 360. The severance quantity repeats the 350.
    if (!diaTrab.IsNull()) {
        EscribirTexto(QStringLiteral("QRLblNumDiaC"), TextoCampo(diaTrab));
        // Null reads 0: the interest row counts the licences only when there are any.
        EscribirTexto(QStringLiteral("QRLblNumDiaI"),
                      TextoNumero(static_cast<long double>(diaTrab.AsFloat())
                                  + diaNotr.AsFloat()));
        EscribirTexto(QStringLiteral("QRLblCanCes"), TextoCampo(diaTrab));
    }
    if (!porInte.IsNull())
        EscribirTexto(QStringLiteral("QRLblCanInt"), TextoCampo(porInte));

    // Only employees marked "S" get basic plus variable pay as the severance base: 1000000 and
    // 200000 give 1200000. For the others the text written earlier stays.
    if (QryEmpleado->FieldByName(QStringLiteral("rot_turn")).AsString() == QLatin1String("S"))
        EscribirTexto(QStringLiteral("QRLblValbas_liqu"),
                      TextoMonedaEntera(static_cast<long double>(sueBasi.AsFloat())
                                        + salVari.AsFloat()));

    // The severance amount is both the value of its own row and the base of the interest row.
    // These three texts are written without a null test, so a null amount prints as zero and does
    // not keep an earlier record's figure.
    EscribirTexto(QStringLiteral("QRLblValbas_liqui"), TextoMonedaEntera(valCesa.AsFloat()));
    EscribirTexto(QStringLiteral("QRLblValval_pces"), TextoMoneda(valCesa.AsFloat()));
    EscribirTexto(QStringLiteral("QRLblValval_pint"), TextoMoneda(valInte.AsFloat()));
    return true;
}
