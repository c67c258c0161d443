// The host's window closed while the form is busy: pending messages are processed during a
// run, its summary and its preview, and a close then must wait until the run has ended
// (the host unloads the module when its window closes).
#include "formafixture.h"

#include "frxpreviewform.h"
#include "hostwindow.h"
#include "modulehost.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace {

class CierreFasquel : public FormaFasquel
{
protected:
    void SetUp() override
    {
        FormaFasquel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ventana = std::make_unique<THostWindow>(modulo);
        ventana->embed(forma);
        ventana->show();
        forma->cmbEmpresaChange();
        forma->EdtFecCesan->setText(QStringLiteral("26/12/2026"));
        seleccionarTres();
        Application()->setMessageBoxHook([this](const QString &t, const QString &c, int f) {
            mostrados.append({t, c, f});
            if (enResumen)
                enResumen();
            return IDOK;
        });
        forma->AlMostrarVista = [this](TfrxPreviewForm &) {
            ++vistas;
            if (enVista)
                enVista();
        };
    }

    void TearDown() override
    {
        // The window owns the form once embedded; the unload finds it gone.
        ventana.reset();
        FormaFasquel::TearDown();
    }

    // Asks the host's window to close, as its close button does, and notes what happened.
    void cerrarVentana()
    {
        ventana->close();
        abiertaTrasPedido = abiertaTrasPedido && ventana->isVisible() && FrmFasquel == forma;
    }

    TModuleHost modulo;     // never opened: its unload does nothing
    std::unique_ptr<THostWindow> ventana;
    std::function<void()> enResumen;
    std::function<void()> enVista;
    int vistas = 0;
    bool abiertaTrasPedido = true;
};

} // namespace

TEST_F(CierreFasquel, AWindowClosedDuringTheRunClosesOnceTheRunHasEnded)
{
    enum Momento { Mensajes, Resumen, Vista };
    struct Caso
    {
        const char *momento;
        Momento cuando;
        bool preparar;      // "Preparar Página" instead of a run
    };
    const Caso casos[] = {
        {"mientras se procesan los mensajes de la corrida", Mensajes, false},
        {"con el resumen en pantalla", Resumen, false},
        {"con la vista preliminar abierta", Vista, false},
        {"con la vista de Preparar Página abierta", Vista, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.momento);
        ASSERT_TRUE(ventana->isVisible());
        abiertaTrasPedido = true;
        enResumen = nullptr;
        enVista = nullptr;
        const int vistasAntes = vistas;
        const auto cerrar = [this] { cerrarVentana(); };
        switch (c.cuando) {
        case Mensajes: QTimer::singleShot(0, ventana.get(), cerrar); break;
        case Resumen: enResumen = cerrar; break;
        case Vista: enVista = cerrar; break;
        }
        if (c.preparar)
            forma->PrepararPgina1Click();
        else
            forma->BitBtnProceso();

        // The whole road ran with the window and the form still there.
        EXPECT_TRUE(abiertaTrasPedido);
        EXPECT_EQ(vistas, vistasAntes + 1);
        EXPECT_TRUE(ventana->isVisible());
        ASSERT_EQ(FrmFasquel, forma);

        // Then the refused close is carried out: the window closes.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(ventana->isVisible());

        // A fresh window for the next case, with the same form.
        forma->setParent(nullptr);
        ventana = std::make_unique<THostWindow>(modulo);
        ventana->embed(forma);
        ventana->show();
    }
}

TEST_F(CierreFasquel, OutsideARunTheWindowClosesAtOnce)
{
    EXPECT_TRUE(ventana->close());
    EXPECT_FALSE(ventana->isVisible());
}

TEST_F(CierreFasquel, TheFormItselfRefusesToCloseDuringTheRun)
{
    bool cerro = true;
    enResumen = [&] { cerro = forma->close(); };
    forma->BitBtnProceso();
    EXPECT_FALSE(cerro);
    EXPECT_EQ(vistas, 1);
    // Its deferred close reaches the host's window, which ends the session.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(ventana->isVisible());
}
