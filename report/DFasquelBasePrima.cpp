// The service-bonus base of the current contract from the payroll bases table.
#include "DFasquel.h"

#include "DFasquelForma.h"
#include "sclientdataset.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kDevengado = QStringLiteral("I");

// The latest accrual date of one payroll table for the contract; 0 when it has none.
TDateTime UltimaAcumulacion(SClientDataSet &pQry, int16_t pSmEmpresa, double pDoEmpleado,
                            const QString &pStContrato)
{
    pQry.Close();
    pQry.Params().Items(0).setAsSmallInt(pSmEmpresa);
    pQry.Params().Items(1).setAsFloat(pDoEmpleado);
    pQry.Params().Items(2).setAsString(pStContrato);
    pQry.Open();
    pQry.First();
    return pQry.FieldByName(QStringLiteral("maximo")).AsDateTime();
}

} // namespace

long double TDtmFasquel::calculaBasePrima()
{
    long double devengos = 0;
    long double otros = 0;

    const int16_t empresa = int16_t(codigoEmpresa());
    const double codEmpl = QryEmpleado->FieldByName(QStringLiteral("cod_empl")).AsFloat();
    const QString nroCont = QryEmpleado->FieldByName(QStringLiteral("nro_cont")).AsString();

    // The bases of the contract's latest accrual, whether it is still in the pre-payroll or
    // already accumulated; bonus bases recorded for earlier settlements stay out. With no
    // accrual at all there is no such date (it would read as 30/12/1899 and let every base
    // ever recorded in): only the bases of this settlement date count.
    const TDateTime acumulacion =
        std::max(UltimaAcumulacion(*qrynmprenomaxfecha, empresa, codEmpl, nroCont),
                 UltimaAcumulacion(*qrynmacumumaxfecha, empresa, codEmpl, nroCont));
    const bool sinAcumulacion = acumulacion <= 0;
    const TDateTime corte = sinAcumulacion ? std::floor(gDtFecCesan) : acumulacion;

    QryPrimaBases->Close();
    TParams &p = QryPrimaBases->Params();
    p.Items(0).setAsSmallInt(empresa);
    p.Items(1).setAsFloat(codEmpl);
    p.Items(2).setAsString(nroCont);
    p.Items(3).setAsSmallInt(
        int16_t(QryNmParco->FieldByName(QStringLiteral("COD_PRI1")).AsInteger()));
    p.Items(4).setAsSmallInt(
        int16_t(QryNmParco->FieldByName(QStringLiteral("COD_PRI2")).AsInteger()));
    p.Items(5).setAsDateTime(corte);
    QryPrimaBases->Open();

    QryPrimaBases->First();
    while (!QryPrimaBases->Eof()) {
        if (sinAcumulacion
            && std::floor(QryPrimaBases->FieldByName(QStringLiteral("FEC_LIQU")).AsDateTime())
                   != corte) {
            QryPrimaBases->Next();
            continue;
        }
        const long double base = QryPrimaBases->FieldByName(QStringLiteral("VAL_BASE")).AsFloat();
        if (QryPrimaBases->FieldByName(QStringLiteral("TIP_CONC")).AsString() == kDevengado)
            devengos += base;
        else
            otros += base;
        QryPrimaBases->Next();
    }
    return devengos - otros;
}
