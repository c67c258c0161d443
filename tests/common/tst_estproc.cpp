/*
 * Checks the progress display of long processes, whose state lives in the global gEstTimer.
 * IniciarEstado creates or resets it for a run, and RegistrarProceso then records each item. In
 * local mode a registration writes an in-memory row and refreshes the gauge and labels at once. In
 * remote mode registrations do nothing here, and ActualizarEstado fetches the progress from the
 * server and starts a timer that repeats the refresh. The elapsed time in the local tests comes
 * from the fake server's clock, so its text is predictable.
 */
#include "UEstProc.h"
#include "clientdataset.h"
#include "commontest.h"
#include "exceptions.h"
#include "fakeappserver.h"
#include "formatsettings.h"
#include "gaugeinterface.h"
#include "sclientdataset.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace {

// Holds its values the way the platform's gauge does: progress within min..max.
class FakeGauge : public IGauge
{
public:
    int MinValue() const override { return m_min; }
    void setMinValue(int value) override { m_min = value; }
    int MaxValue() const override { return m_max; }
    void setMaxValue(int value) override
    {
        // Refusing a maximum below the minimum makes a test fail if the code under test sets the
        // limits in a wrong order.
        if (value < m_min)
            throw EArgumentError(QStringLiteral("máximo bajo el mínimo"));
        m_max = value;
        // Setting the progress again pulls it inside the new range: with progress 40, a new
        // maximum of 10 leaves it at 10.
        setProgress(m_progress);
    }
    int Progress() const override { return m_progress; }
    // setMinValue does not check the maximum, so qMax keeps the upper bound from falling below the
    // lower one, which qBound requires.
    void setProgress(int value) override { m_progress = qBound(m_min, value, qMax(m_min, m_max)); }
    QColor ForeColor() const override { return m_color; }
    void setForeColor(const QColor &color) override { m_color = color; }
    void Repaint() override { ++repaints; }

    int repaints = 0;

private:
    int m_min = 0;
    int m_max = 100;
    int m_progress = 0;
    QColor m_color = Qt::black;
};

// gEstTimer outlives a single test and points at the gauge and labels of this fixture. TearDown
// deletes it while those members still exist, and SetUp clears it so that a test can begin with no
// run started.
class EstProcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FormatSettings() = colombianFormatSettings();
        delete gEstTimer;
        gEstTimer = nullptr;
    }
    void TearDown() override
    {
        delete gEstTimer;
        gEstTimer = nullptr;
        resetFormatSettings();
    }

    void iniciar(int total, bool local = true)
    {
        // The start time and the connection are set after the call because IniciarEstado is what
        // creates gEstTimer. The fixed start replaces the real one to make the elapsed time
        // predictable.
        IniciarEstado(&gauge, total, &info, &tiempo, &item, &descripcion, local);
        gEstTimer->FDtHorInic = inicio;
        gEstTimer->FDComCnction = &conexion;
    }

    // A total of 0 means that the total of the run stays as it is, and an empty description leaves
    // the label alone.
    void registrar(double codigo, const QString &nombre, int hechos, int total = 0,
                   const QString &desc = QString())
    {
        RegistrarProceso(QStringLiteral("ADMIN"), QStringLiteral("VFasquel"), 666, 1, codigo,
                         nombre, hechos, QStringLiteral("N"), desc, Now(), total);
    }

    static QString rgb(const QColor &c)
    {
        return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
    }

    FakeGauge gauge;
    QLabel info, tiempo, item, descripcion;
    // Declared before the connection that holds its address.
    FakeAppServer servidor;
    FakeRemoteServer conexion{&servidor};
    // Half a second before the server's 10:00:00 plus 65 s, clear of truncation.
    const TDateTime inicio =
        fromQDateTime(QDateTime(QDate(2021, 3, 5), QTime(9, 58, 54, 500)));
};

} // namespace

TEST_F(EstProcTest, StartResetsTheDisplay)
{
    info.setText(QStringLiteral("viejo"));
    // Leaves the gauge in a used state, so that the checks below show a real reset and not the
    // initial values.
    gauge.setMaxValue(50);
    gauge.setProgress(40);
    iniciar(10);
    EXPECT_EQ(info.text(), QString());
    EXPECT_EQ(tiempo.text(), QStringLiteral("0D:0H:0M:0S"));
    EXPECT_EQ(item.text(), QStringLiteral("0 de 10"));
    EXPECT_EQ(descripcion.text(), QStringLiteral("Procesando..."));
    EXPECT_EQ(gauge.MaxValue(), 10);
    EXPECT_EQ(gauge.Progress(), 0);
    EXPECT_EQ(rgb(gauge.ForeColor()), QStringLiteral("(0, 255, 0)"));
    // Red has 255 levels to gain and green 255 to lose, 510 in all; divided among 10 items that is
    // 51 per item.
    EXPECT_DOUBLE_EQ(gEstTimer->FPasosDeColor, 51);
    ASSERT_TRUE(gEstTimer->FTimer);
    EXPECT_FALSE(gEstTimer->FTimer->isActive());
}

TEST_F(EstProcTest, ColourRampsFromGreenToRed)
{
    struct Corrida { int total; QStringList colores; };
    // Each item first tries to add the step to red, and when that would pass 255 it takes the step
    // from green instead. With 3 items the step is 170: red becomes 170, the next 340 is too much,
    // so green drops to 85 and then stops at 0. Red therefore reaches 255 just when the step fits
    // into it evenly, as 51 does.
    const Corrida corridas[] = {
        {10, {"(51, 255, 0)", "(102, 255, 0)", "(153, 255, 0)", "(204, 255, 0)", "(255, 255, 0)",
              "(255, 204, 0)", "(255, 153, 0)", "(255, 102, 0)", "(255, 51, 0)", "(255, 0, 0)"}},
        {3, {"(170, 255, 0)", "(170, 85, 0)", "(170, 0, 0)"}},
        // one item: the step of 510 takes the green out at once
        {1, {"(0, 0, 0)"}},
    };
    for (const Corrida &c : corridas) {
        // Each run starts again from green on the same gEstTimer, so the colours of the previous
        // run must not show.
        iniciar(c.total);
        QStringList vistos;
        for (int i = 1; i <= c.total; ++i) {
            registrar(1000 + i, QStringLiteral("EMPLEADO %1").arg(i), i);
            vistos << rgb(gauge.ForeColor());
            EXPECT_EQ(item.text(), QStringLiteral("%1 de %2").arg(i).arg(c.total));
            EXPECT_EQ(gauge.Progress(), i);
        }
        EXPECT_EQ(vistos, c.colores) << c.total;
        EXPECT_FALSE(gEstTimer->FTimer->isActive());
    }
}

TEST_F(EstProcTest, RegistrationShowsItemAndElapsedTime)
{
    iniciar(4);
    // The code is a double, and its 13 digits must appear in full, without an exponent. The spaces
    // around the name are cut.
    registrar(1234567890123.0, QStringLiteral("  PÉREZ GÓMEZ ANA  "), 1);
    EXPECT_EQ(info.text(), QStringLiteral("1234567890123 PÉREZ GÓMEZ ANA"));
    // The server's 10:00:00 is 65.5 seconds after the start, and the half second is dropped.
    EXPECT_EQ(tiempo.text(), QStringLiteral("0D:0H:1M:5S."));
    EXPECT_EQ(servidor.consultasFecha, 1);
    EXPECT_EQ(descripcion.text(), QStringLiteral("Procesando..."));
    EXPECT_DOUBLE_EQ(gEstTimer->FCodEmpl, 1234567890123.0);
    EXPECT_EQ(gauge.repaints, 1);

    // An empty name still leaves the space that separates it from the code.
    registrar(77, QString(), 2);
    EXPECT_EQ(info.text(), QStringLiteral("77 "));
    // A description made of blanks counts as none, so the previous text stays.
    registrar(78, QStringLiteral("B"), 3, 0, QStringLiteral("   "));
    EXPECT_EQ(descripcion.text(), QStringLiteral("Procesando..."));
    registrar(79, QStringLiteral("C"), 4, 0, QStringLiteral("  Liquidando  "));
    EXPECT_EQ(descripcion.text(), QStringLiteral("Liquidando"));
    // Each of the four registrations asked the server for the time once.
    EXPECT_EQ(servidor.consultasFecha, 4);

    // The in-memory row holds the latest registration only.
    const TClientDataSet &fila = *gEstTimer->FVdsGnRgpro;
    EXPECT_EQ(fila.RecordCount(), 1);
    EXPECT_EQ(fila.FieldByName(QStringLiteral("COD_USUA")).AsString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(fila.FieldByName(QStringLiteral("RMT_IPRO")).AsInteger(), 666);
    EXPECT_EQ(fila.FieldByName(QStringLiteral("RES_RGPR")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(fila.FieldByName(QStringLiteral("NUM_RGPR")).AsInteger(), 4);
    EXPECT_EQ(fila.FieldCount(), 11);
}

TEST_F(EstProcTest, ItemCodeZeroChangesNothingOnScreen)
{
    iniciar(10);
    registrar(5, QStringLiteral("ANTES"), 3);
    const QString antes[] = {info.text(), tiempo.text(), item.text(), descripcion.text()};
    const QString color = rgb(gauge.ForeColor());
    const int consultas = servidor.consultasFecha;
    // The name, position, total and description all differ from what is on screen, so any of them
    // getting through would show in the checks below.
    registrar(0, QStringLiteral("NADIE"), 7, 20, QStringLiteral("Otra cosa"));
    EXPECT_EQ(info.text(), antes[0]);
    EXPECT_EQ(tiempo.text(), antes[1]);
    EXPECT_EQ(item.text(), antes[2]);
    EXPECT_EQ(descripcion.text(), antes[3]);
    EXPECT_EQ(rgb(gauge.ForeColor()), color);
    EXPECT_EQ(gauge.Progress(), 3);
    EXPECT_EQ(gauge.MaxValue(), 10);
    EXPECT_EQ(servidor.consultasFecha, consultas);
    EXPECT_DOUBLE_EQ(gEstTimer->FCodEmpl, 5);
}

TEST_F(EstProcTest, ANewTotalResetsTheGaugeAndCounter)
{
    iniciar(10);
    registrar(1, QStringLiteral("A"), 1, 0);
    EXPECT_EQ(item.text(), QStringLiteral("1 de 10"));
    EXPECT_EQ(gauge.MaxValue(), 10);
    // The new total of 25 replaces 10 in the label and the gauge and stays for the next call,
    // which passes 0. A colour step worked out again for 25 items would be 20.4 instead of 51.
    registrar(2, QStringLiteral("B"), 2, 25);
    EXPECT_EQ(item.text(), QStringLiteral("2 de 25"));
    EXPECT_EQ(gauge.MaxValue(), 25);
    EXPECT_EQ(gEstTimer->FCantRegis, 25);
    registrar(3, QStringLiteral("C"), 3, 0);
    EXPECT_EQ(item.text(), QStringLiteral("3 de 25"));
    // The colour step stays the one the run started with.
    EXPECT_DOUBLE_EQ(gEstTimer->FPasosDeColor, 51);
}

TEST_F(EstProcTest, ARunOfNoItemsAndOverlongRuns)
{
    iniciar(0);
    // With no items there is nothing to divide 510 by, so the step is 0 and the gauge stays green
    // however many registrations follow.
    EXPECT_EQ(gEstTimer->FPasosDeColor, 0);
    EXPECT_EQ(item.text(), QStringLiteral("0 de 0"));
    EXPECT_EQ(gauge.MaxValue(), 0);
    registrar(9, QStringLiteral("X"), 1);
    EXPECT_EQ(rgb(gauge.ForeColor()), QStringLiteral("(0, 255, 0)"));
    // A total can still arrive later in a run that started with none.
    registrar(9, QStringLiteral("X"), 2, 4);
    EXPECT_EQ(item.text(), QStringLiteral("2 de 4"));

    // More registrations than items: the colours stop at their bounds.
    iniciar(2);
    // The step is 255, so the first item fills red and the second empties green. The other four
    // must leave both colours where they are.
    for (int i = 1; i <= 6; ++i)
        registrar(i, QStringLiteral("Y"), i);
    EXPECT_EQ(rgb(gauge.ForeColor()), QStringLiteral("(255, 0, 0)"));
    EXPECT_GE(gEstTimer->FColorVerde, 0);
    EXPECT_LE(gEstTimer->FColorRojo, 255);
}

TEST_F(EstProcTest, FailuresOfTheRegistration)
{
    // Before any run there is nothing to record.
    EXPECT_NO_THROW(registrar(1, QStringLiteral("A"), 1));
    // A registration does not create the global object; IniciarEstado has to come first.
    EXPECT_EQ(gEstTimer, nullptr);
    EXPECT_NO_THROW(ActualizarEstado(&conexion, 1, 666, &gauge, &info, &tiempo, &item, inicio,
                                     nullptr));

    // The gauge and the labels tried here are required, whereas the description label may be null,
    // as a later test relies on.
    EXPECT_THROW(IniciarEstado(nullptr, 3, &info, &tiempo, &item, nullptr, true), EArgumentError);
    EXPECT_THROW(IniciarEstado(&gauge, 3, &info, nullptr, &item, nullptr, true), EArgumentError);

    // The refresh asks the server for the time: without a connection that is an error.
    iniciar(3);
    gEstTimer->FDComCnction = nullptr;
    EXPECT_THROW(registrar(1, QStringLiteral("A"), 1), EServerError);

    // A row that cannot be written gets the step's prefix and shows nothing.
    iniciar(3);
    // The added definition no longer matches the dataset as it was created, which makes the next
    // write fail.
    gEstTimer->FVdsGnRgpro->FieldDefs().push_back({QStringLiteral("OTRA"), ftInteger, 0, false});
    try {
        registrar(1, QStringLiteral("A"), 1);
        ADD_FAILURE() << "the row was written";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Iniciar Registro del Proceso: ")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(info.text(), QString());
    // The row is written before the server is asked for the time, so a failed write ends the
    // registration without a query.
    EXPECT_EQ(servidor.consultasFecha, 0);
}

TEST_F(EstProcTest, StartWithoutDescriptionLabelKeepsThePreviousOne)
{
    iniciar(2);
    QLabel otra;
    IniciarEstado(&gauge, 2, &info, &tiempo, &item, nullptr, true);
    gEstTimer->FDComCnction = &conexion;
    // A null description label does not clear the one set by the earlier run, so later
    // descriptions still go there.
    EXPECT_EQ(gEstTimer->FLblDesProc, &descripcion);
    registrar(1, QStringLiteral("A"), 1, 0, QStringLiteral("Paso dos"));
    EXPECT_EQ(descripcion.text(), QStringLiteral("Paso dos"));
    EXPECT_EQ(otra.text(), QString());
}

TEST_F(EstProcTest, RemoteModeReadsTheProviderRowOnItsTimer)
{
    servidor.respuesta.columns = {
        {QStringLiteral("COD_EMPL"), QMetaType::Double, 0},
        {QStringLiteral("NOM_EMPL"), QMetaType::QString, 128},
        {QStringLiteral("NRO_REGI"), QMetaType::Int, 0},
        {QStringLiteral("DES_RGPR"), QMetaType::QString, 255},
        {QStringLiteral("NUM_RGPR"), QMetaType::Double, 0},
    };
    // One row stands for the progress: item 6 of 12. The total of 12 differs from the 10 given at
    // the start, to show that the row's total wins.
    servidor.respuesta.rows = {{QVariant(4321.0), QVariant(QStringLiteral("REMOTO")), QVariant(6),
                                QVariant(QStringLiteral("Calculando")), QVariant(12.0)}};
    iniciar(10, false);
    // Each mode has its own dataset: remote mode creates the one that reads from the server and
    // leaves the in-memory one null.
    ASSERT_NE(gEstTimer->FCdsGnRgpro, nullptr);
    EXPECT_EQ(gEstTimer->FVdsGnRgpro, nullptr);

    registrar(1, QStringLiteral("LOCAL"), 1);   // no effect in the remote mode
    EXPECT_TRUE(servidor.proveedores.isEmpty());
    EXPECT_EQ(info.text(), QString());

    QElapsedTimer reloj;
    reloj.start();
    ActualizarEstado(&conexion, 7, 555, &gauge, &info, &tiempo, &item, inicio, &descripcion);
    // ActualizarEstado waits before it returns, for two periods of 666 ms. The 20 ms taken off
    // allow for the coarseness of timers.
    EXPECT_GE(reloj.elapsed(), 2 * 666 - 20);
    ASSERT_EQ(servidor.proveedores, QVector<QString>{QStringLiteral("DtsPGnRgpro")});
    const QVector<TProviderParam> &p = servidor.parametros[0];
    // The first two parameters carry the numbers passed to ActualizarEstado; the other two are
    // sent as null.
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0].name, QStringLiteral("PSM_COD_EMPR"));
    EXPECT_EQ(p[0].value.toInt(), 7);
    EXPECT_EQ(p[1].name, QStringLiteral("PIN_RMT_IPRO"));
    EXPECT_EQ(p[1].value.toInt(), 555);
    EXPECT_EQ(p[2].name, QStringLiteral("PST_COD_PROG"));
    EXPECT_TRUE(p[2].value.isNull());
    EXPECT_EQ(p[3].name, QStringLiteral("PST_COD_USUA"));
    EXPECT_TRUE(p[3].value.isNull());

    EXPECT_EQ(info.text(), QStringLiteral("4321 REMOTO"));
    EXPECT_EQ(item.text(), QStringLiteral("6 de 12"));
    EXPECT_EQ(descripcion.text(), QStringLiteral("Calculando"));
    EXPECT_EQ(gauge.MaxValue(), 12);
    ASSERT_TRUE(gEstTimer->FTimer);
    EXPECT_TRUE(gEstTimer->FTimer->isActive());
    EXPECT_EQ(gEstTimer->FTimer->interval(), 19980);

    // The timer's handler refreshes the same way; a failing server does not escape it.
    gEstTimer->TimerActualizar();
    EXPECT_EQ(servidor.proveedores.size(), 2);
    // Here the missing connection is swallowed, unlike in a local registration, because no caller
    // is there to catch an exception raised from a timer.
    gEstTimer->FDComCnction = nullptr;
    EXPECT_NO_THROW(gEstTimer->TimerActualizar());

    // Back to the local mode: the timer stays off.
    iniciar(2, true);
    registrar(1, QStringLiteral("A"), 1);
    // The timer was active from the remote run, so starting a local run has to stop it.
    EXPECT_FALSE(gEstTimer->FTimer->isActive());
}
