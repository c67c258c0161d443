// The report reads its rows in the order of their keys, whatever order they were written in:
// the first and last records of a period, the rows of a band and the first account or base
// a look-up takes. Each case writes, after the demo's rows, one that comes first by its key.
#include "reporteprueba.h"

#include "clientdataset.h"
#include "formatsettings.h"
#include "sclientdataset.h"

#include <gtest/gtest.h>

namespace {

// A copy of a final severance record of the contract at the settlement date, numbered 0 so
// that it comes before the demo's record 2; the assignments replace columns of the copy.
QString registroCero(const char *empleado, const QString &cambios)
{
    static const QStringList columnas = QStringLiteral(
        "COD_EMPR, RMT_CESA, COD_EMPL, NRO_CONT, SEC_EMPL, PER_LIQU, FEC_DESD, FEC_HAST, "
        "DIA_TRAB, DIA_NOTR, FEC_CESA, FEC_INTE, SUE_BASI, SAL_VARI, BAS_LIQU, VAL_CESA, "
        "VAL_INTE, POR_INTE, VAL_PCES, VAL_PINT, VAL_CUOT, VAL_TOTA, VAL_PAGA, VAL_SCES, "
        "VAL_SINT, VAL_SALD, TIP_CESA, TIP_REGI, ACT_USUA, ACT_HORA, ACT_ESTA").split(", ");
    QStringList valores = columnas;
    for (const QString &cambio : cambios.split(QStringLiteral(", "))) {
        const QString columna = cambio.section(QLatin1Char('='), 0, 0).trimmed();
        valores[columnas.indexOf(columna)] = cambio.section(QLatin1Char('='), 1).trimmed();
    }
    return QStringLiteral("INSERT INTO NM_CESAN (%1) SELECT %2 FROM NM_CESAN WHERE COD_EMPR = 1"
                          " AND COD_EMPL = %3 AND RMT_CESA = 2 AND TIP_CESA = 'D'")
        .arg(columnas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")),
             QLatin1String(empleado));
}

struct TImpreso
{
    const char *objeto;
    QStringList textos;   // printed one after the other; money with "," and "."
};

struct TCaso
{
    const char *nombre;
    const char *empleado;
    bool casilla;         // "Mostrar Base de Liquidación Mensual"
    QStringList sentencias;
    QVector<TImpreso> impresos;
};

// Juan Carlos Garcia (1144056789, CT-000101) and, on the Saturday road, Jhon Jairo Cardona
// (94512345, CT-000106).
const QString kCuenta =
    QStringLiteral("INSERT INTO NM_CUENT VALUES (1, 1144056789, 'CT-000101', ");
const QString kBase = QStringLiteral(
    "INSERT INTO NM_BASES (COD_EMPR, COD_EMPL, NRO_CONT, PRO_CESO, CON_LIQU, FEC_LIQU,"
    " COD_CONC, VAL_BASE, COD_PROT) VALUES (1, 1144056789, 'CT-000101', 'C', ");

const TCaso kCasos[] = {
    {"vacaciones: del primer periodo al último", "1144056789", false,
     {"INSERT INTO NM_VACAC (COD_EMPR, COD_EMPL, NRO_CONT, FEC_PAGO, FEC_CAU1, FEC_CAU2,"
      " PRO_VARI, ULT_SUEL) VALUES (1, 1144056789, 'CT-000101', '2026-12-26 00:00:00',"
      " '2025-03-01 00:00:00', '2026-02-28 00:00:00', 0, 1800000)"},
     {{"QRLblFec_DesdV", {"01/03/2025"}}, {"QRLblFec_HastV", {"15/12/2026"}}}},
    {"prima: del primer registro al último", "1144056789", false,
     {"INSERT INTO NM_PRIMA (COD_EMPR, COD_EMPL, NRO_CONT, FEC_PAGO, TIP_LPRI, TIP_PRIM,"
      " COD_CONC, FEC_DESD, FEC_HAST, DIA_LABO, VAL_PRIM, BAS_LIQU) VALUES (1, 1144056789,"
      " 'CT-000101', '2026-12-26 00:00:00', 'D', 'S', 215, '2026-01-01 00:00:00',"
      " '2026-06-30 00:00:00', 180, 900000, 1800000)"},
     {{"QRLblFec_DesdP", {"01/01/2026"}}, {"QRLblFec_HastaP", {"15/12/2026"}}}},
    {"cesantías: los registros por su número", "1144056789", false,
     {registroCero("1144056789", "RMT_CESA = 0, VAL_CESA = 75000")},
     {{"QRLblValval_pces", {"$ 75,000.00", "$ 1,916,667.00"}}}},
    {"salud: la primera cuenta de la entidad", "1144056789", false,
     {kCuenta + "'EPS', 2, 0, 'EPS-2-1144056789')"},
     {{"QRLblNombConc", {"APORTE SALUD  -  EPS SURA"}}}},
    {"banco: la primera cuenta fuera de la sucursal 0", "1144056789", false,
     {"INSERT INTO NM_ENTID VALUES (1, 'BAN', 1, 50, 'BANCOLOMBIA NORTE')",
      kCuenta + "'BAN', 1, 50, '001144056789-9')"},
     {{"QRLblBanco", {"BANCOLOMBIA NORTE"}}, {"QRLblCuenta", {"001144056789-9"}}}},
    {"sueldo: la primera base del concepto", "1144056789", true,
     {kBase + "150, '2026-12-26 00:00:00', 100, 2500000, 1)"},
     {{"QRLSueBasiB", {"$ 2,500,000.00"}}}},
    {"otros conceptos: el primero de 131 y 133", "1144056789", true,
     {kBase + "200, '2026-12-26 00:00:00', 133, 300.5, 1)",
      kBase + "200, '2026-12-26 00:00:00', 131, 100.3, 1)"},
     {{"QRLValOtrC", {"$ 100.30"}}}},
    {"sabatinos: el sueldo del primer registro", "94512345", true,
     {registroCero("94512345", "RMT_CESA = 0, SUE_BASI = 1234567")},
     {{"QRLSueBasiB", {"$ 1,234,567.00"}}}},
};

class OrdenReporte : public testing::TestWithParam<ScratchDatabase::Backend>
{
protected:
    void SetUp() override { FormatSettings() = colombianFormatSettings(); }
    void TearDown() override { resetFormatSettings(); }
};

} // namespace

TEST_P(OrdenReporte, RowsWrittenAfterTheDemosAreReadInTheirKeysOrder)
{
    for (const TCaso &c : kCasos) {
        SCOPED_TRACE(c.nombre);
        ReporteDemo reporte(GetParam());
        VX_REQUIERE_BACKEND(reporte);
        for (const QString &sql : c.sentencias)
            reporte.ejecutar(sql);
        // With statistics a small table is read whole, in the order its rows were written.
        reporte.ejecutar(QStringLiteral("ANALYZE"));
        reporte.modulo.forma().casilla = c.casilla;
        reporte.correr(QStringLiteral(" AND a.cod_empr = 1 AND a.cod_empl = %1")
                           .arg(QLatin1String(c.empleado)));
        ASSERT_EQ(reporte.dm().TblLocal->RecordCount(), 1);
        ASSERT_TRUE(reporte.preparar());
        for (const TImpreso &i : c.impresos) {
            QStringList esperados;
            for (const QString &t : i.textos)
                esperados << conSeparadores(t);
            // The texts follow one another among those the object printed.
            const QString impresos =
                u'\n' + reporte.textos(0, QLatin1String(i.objeto)).join(u'\n') + u'\n';
            EXPECT_TRUE(impresos.contains(u'\n' + esperados.join(u'\n') + u'\n'))
                << i.objeto << " imprimió:" << impresos.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, OrdenReporte, testing::ValuesIn(backendsPrueba()),
                         nombreBackend);
