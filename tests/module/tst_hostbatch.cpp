// What the batch road writes for an outcome the form gives: a stand-in form answers the run,
// so that every outcome can be had without the database that would cause it.
#include "hostbatch.h"

#include <QVariantMap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class FormaDePrueba : public QWidget
{
    Q_OBJECT
public:
    QVariantMap respuesta;
    Q_INVOKABLE QVariantMap EjecutarLote(const QVariantMap &) { return respuesta; }
};

struct Salida
{
    int codigo = -1;
    std::string salida;
    std::string errores;
};

Salida correr(FormaDePrueba &forma)
{
    THostBatch lote;
    lote.todos = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Salida s;
    s.codigo = lote.run(&forma);
    s.salida = testing::internal::GetCapturedStdout();
    s.errores = testing::internal::GetCapturedStderr();
    return s;
}

} // namespace

// A listing that failed as a whole is in the run's error list and is the run's failure: one
// line on standard error, not two.
TEST(LoteSalida, AFailureInTheErrorListIsWrittenOnce)
{
    const QString fallo = QStringLiteral("Se perdió la conexión con la base de datos: el "
                                         "servidor cerró la conexión.");
    FormaDePrueba forma;
    forma.respuesta = {
        {QStringLiteral("resumen"),
         QStringLiteral("Tiempo Total de Liquidación: 0D:0H:0M:1S.\rRegistros procesados: 3 de "
                        "10\rProceso Terminado con Errores. Ver Detalle.\rNo se generó el "
                        "reporte: ") + fallo},
        {QStringLiteral("errores"),
         QStringList{QStringLiteral("<b>31567890</b>  Contrato CT-000102: sin salario"), fallo}},
        {QStringLiteral("error"), QString(fallo).replace(QLatin1Char(' '), QLatin1Char('\r'))},
        {QStringLiteral("conErrores"), true},
    };
    const Salida s = correr(forma);
    EXPECT_EQ(s.codigo, THostBatch::kFallo);
    EXPECT_EQ(s.errores, "vorbax-host: 31567890  Contrato CT-000102: sin salario\n"
                         "vorbax-host: "
                             + fallo.toStdString() + "\n");
    EXPECT_NE(s.salida.find("No se generó el reporte: " + fallo.toStdString()),
              std::string::npos);

    // A failure of its own, not in the list, is still written.
    forma.respuesta.insert(QStringLiteral("error"), QStringLiteral("Otro fallo."));
    const Salida otra = correr(forma);
    EXPECT_EQ(otra.codigo, THostBatch::kFallo);
    EXPECT_NE(otra.errores.find("vorbax-host: Otro fallo.\n"), std::string::npos);
}

#include "tst_hostbatch.moc"
