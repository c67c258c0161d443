// vorbax-host: stands in for the suite's host application. It takes the user's session,
// loads the module at run time, shows the module's process form in its window, forwards
// the window's size to the module and unloads the module when the window closes.

#include "archivossesion.h"
#include "hostayuda.h"
#include "hostbatch.h"
#include "hostsession.h"
#include "hostwindow.h"
#include "idioma.h"
#include "modulehost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

// The message reaches stderr in every case. The dialog is left out on the platforms that draw
// nothing, where it would wait for a click nobody can give. It needs a live QApplication, which is
// why main() prints directly when it finds no display.
void report(const QString &message)
{
    std::fprintf(stderr, "vorbax-host: %s\n", message.toLocal8Bit().constData());
    if (QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("Vorbax"), message);
}

// The settings file the session was read from: the PDF must never take its place.
void protegerConfiguracion(const QCommandLineParser &parser)
{
    if (parser.isSet(QStringLiteral("configuracion")))
        vxarchivos::ProtegerConfiguracion(parser.value(QStringLiteral("configuracion")));
}

} // namespace

// The batch road and the help need no display; the window does.
bool prepareDisplay(bool batch)
{
    // A platform chosen by the user is kept as it is, for a batch run too.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    if (batch) {
        // Qt picks its platform plugin while the QApplication is constructed, so this has to be in
        // the environment before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString dir = QDir::tempPath() + QStringLiteral("/vx-runtime-")
                                + QString::number(getuid());
            QDir().mkpath(dir);
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
        }
        return true;
    }
    // Either an X11 or a Wayland display will do; a variable that is set but empty counts as none.
    return !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int main(int argc, char **argv)
{
    const bool batch = THostBatch::requested(argc, argv);
    if (!prepareDisplay(batch || hostayuda::Pedida(argc, argv))) {
        std::fprintf(stderr, "vorbax-host: no hay pantalla para la ventana; sin ella, "
                             "liquide con --pdf ARCHIVO (vea --help).\n");
        return 1;
    }
    if (batch) {
        THostBatch::silenceMessages();
        THostBatch::keepWritesAlive();
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorbax-host"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vorbax"));
    // Qt's own texts (dialogs, buttons, calendar) in Spanish before any window is made.
    vxidioma::UsarEspanol();
    hostayuda::TextosEnEspanol();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Anfitrión de Vorbax: carga el módulo de Liquidación Definitiva con la sesión dada. "
        "Sin opciones abre la base de datos de demostración."));
    parser.addHelpOption();
    THostSession::addOptions(parser);
    THostBatch::addOptions(parser);
    const QCommandLineOption moduleOption(QStringLiteral("modulo"),
                                          QStringLiteral("Ruta del módulo (CFasquel.vxmd)."),
                                          QStringLiteral("archivo"));
    const QCommandLineOption closeOption(
        QStringLiteral("cerrar-tras"),
        QStringLiteral("Cierra la ventana tras los milisegundos dados (pruebas)."),
        QStringLiteral("ms"));
    const QCommandLineOption captureOption(
        QStringLiteral("captura"),
        QStringLiteral("Guarda una imagen PNG de la ventana en el archivo dado, una vez abierta, "
                       "y la cierra (capturas de pantalla de la documentación)."),
        QStringLiteral("archivo"));
    parser.addOption(moduleOption);
    parser.addOption(closeOption);
    parser.addOption(captureOption);
    parser.addPositionalArgument(QStringLiteral("parametros"),
                                 QStringLiteral("Parámetros de línea de comandos del anfitrión "
                                                "que el módulo lee (el cuarto puede llevar SQL)."),
                                 QStringLiteral("[parametros...]"));
    parser.process(app);

    // The module reads "the host's command line" as the program and the positional
    // parameters only, never the options.
    app.setProperty("vorbaxParams", QStringList{QApplication::applicationFilePath()}
                                        + parser.positionalArguments());

    TModuleHost module;
    if (batch) {
        int code = THostBatch::kFallo;
        try {
            const THostSession session = THostSession::fromCommandLine(parser);
            protegerConfiguracion(parser);
            module.open(parser.isSet(moduleOption) ? parser.value(moduleOption)
                                                   : TModuleHost::defaultPath());
            const THostBatch road = THostBatch::fromCommandLine(parser, session.empresa);
            code = road.run(module.load(session));
        } catch (const std::exception &e) {
            report(QString::fromUtf8(e.what()));
        }
        module.unload();
        return code;
    }
    THostWindow window(module);
    QString failure;
    try {
        const THostSession session = THostSession::fromCommandLine(parser);
        protegerConfiguracion(parser);
        module.open(parser.isSet(moduleOption) ? parser.value(moduleOption)
                                               : TModuleHost::defaultPath());
        QWidget *form = module.load(session);
        window.embed(form);
        // After the form's start-up, whose company change puts today's date there.
        if (parser.isSet(QStringLiteral("fecha")))
            failure = THostWindow::setSettlementDate(form, parser.value(QStringLiteral("fecha")));
    } catch (const std::exception &e) {
        // The exception's code lives in the module: take the message and let it go before
        // the module is unloaded.
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        report(failure);
        module.unload();
        return 1;
    }
    window.show();

    if (parser.isSet(closeOption)) {
        bool ok = false;
        const int ms = parser.value(closeOption).toInt(&ok);
        if (!ok || ms < 0) {
            report(QStringLiteral("«%1» no es un número de milisegundos válido.")
                       .arg(parser.value(closeOption)));
            window.close();
            return 1;
        }
        QTimer::singleShot(ms, &window, &QWidget::close);
    }
    if (parser.isSet(captureOption)) {
        // Once the window has settled on the screen: the first paint and the frame fitting.
        const QString file = parser.value(captureOption);
        QTimer::singleShot(1000, &window, [&window, file] {
            if (!window.grab().save(file, "PNG"))
                report(QStringLiteral("No se pudo guardar la imagen «%1».").arg(file));
            window.close();
        });
    }
    return app.exec();
}
