/*
 * Carries a settlement from the raw command line to an exit code without showing a window. The
 * arguments are scanned once before Qt starts, to choose this road, and read again through the
 * parser to fill the object. The run then checks the selection and the PDF target, hands
 * everything to the module's form as a map, and turns the map it answers into console lines and a
 * code. Messages go to standard error and the summary alone to standard output, so the two can be
 * redirected apart.
 */
#include "hostbatch.h"

#include "archivossesion.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QVariantMap>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The date alone does not ask for it: the window opens with it too.
const char *const kOpciones[] = {"pdf", "todos", "condicion"};

// Converts to the locale's encoding, which the terminal expects, and flushes each line so that the
// order of the two streams is kept even when standard output is a buffered pipe.
void escribir(FILE *destino, const QString &texto)
{
    std::fprintf(destino, "%s\n", texto.toLocal8Bit().constData());
    std::fflush(destino);
}

// The error list's lines carry the employee code in bold tags.
QString sinEtiquetas(QString texto)
{
    // Compiled once and shared by all calls. "<b>123</b> sin datos" becomes "123 sin datos".
    static const QRegularExpression etiqueta(QStringLiteral("<[^>]*>"));
    return texto.remove(etiqueta);
}

// Drops every message but the fatal ones. Those are printed before the process aborts, since
// otherwise it would end with no explanation.
void sinMensajesDePlataforma(QtMsgType tipo, const QMessageLogContext &, const QString &texto)
{
    if (tipo == QtFatalMsg) {
        std::fprintf(stderr, "vorbax-host: %s\n", texto.toLocal8Bit().constData());
        std::abort();
    }
}

} // namespace

void THostBatch::silenceMessages()
{
    qInstallMessageHandler(sinMensajesDePlataforma);
}

// With the signal ignored, a write over the limit returns an error that the writing code can
// report. The guard leaves this empty on platforms that lack the signal.
void THostBatch::keepWritesAlive()
{
#ifdef SIGXFSZ
    // For the whole run: the report engine's own files (its script stack) come before the PDF.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void THostBatch::addOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(
        QStringLiteral("pdf"),
        QStringLiteral("Sin ventana: liquida y exporta el reporte a este archivo PDF."),
        QStringLiteral("archivo")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("fecha"),
        QStringLiteral("Fecha de liquidación (dd/mm/aaaa); sin ella, la de hoy. Sin ventana, la "
                       "de la corrida; con ventana, la que muestra «Fecha de Pago» al abrir."),
        QStringLiteral("fecha")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("todos"),
        QStringLiteral("Sin ventana: todos los empleados de la empresa.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("condicion"),
        QStringLiteral("Sin ventana: una condición de la consulta por ejemplo, «campo operador "
                       "valor» (por ejemplo «cod_empl = 31567890»; «O » delante la une con "
                       "O). Se puede repetir."),
        QStringLiteral("condicion")));
}

// Only decides which road to take; values are not looked at, so "--pdf" with nothing after it
// still counts as asking for the batch road.
bool THostBatch::requested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            return false;
        // Any number of leading dashes is skipped, so "-pdf" and "--pdf" are both recognised.
        while (*a == '-')
            ++a;
        // Nothing was skipped: the argument has no dash and is a value or a positional parameter,
        // even if its text is "pdf".
        if (a == argv[i])
            continue;
        for (const char *o : kOpciones) {
            const size_t n = std::strlen(o);
            // The character after the name must end it. "--pdf=a.pdf" matches with n = 3 because
            // a[3] is '='; "--pdfs" does not.
            if (std::strncmp(a, o, n) == 0 && (a[n] == '\0' || a[n] == '='))
                return true;
        }
    }
    return false;
}

THostBatch THostBatch::fromCommandLine(const QCommandLineParser &parser, const QString &empresa)
{
    THostBatch b;
    b.empresa = empresa;
    b.fecha = parser.value(QStringLiteral("fecha"));
    b.todos = parser.isSet(QStringLiteral("todos"));
    b.condiciones = parser.values(QStringLiteral("condicion"));
    // Kept apart from the path so that run() can tell an absent --pdf, which is allowed, from one
    // given with an empty value, which is refused.
    b.pdfDado = parser.isSet(QStringLiteral("pdf"));
    const QString pdf = parser.value(QStringLiteral("pdf"));
    // Made absolute here, against the current folder at start. A blank value leaves pdf empty.
    if (!pdf.trimmed().isEmpty())
        b.pdf = QFileInfo(pdf).absoluteFilePath();
    return b;
}

// Every refusal returns kFallo before the form is called, so a rejected command line starts no
// settlement.
int THostBatch::run(QWidget *form) const
{
    if (!form) {
        escribir(stderr, QStringLiteral("vorbax-host: el módulo no entregó su forma."));
        return kFallo;
    }
    if (!todos && condiciones.isEmpty()) {
        escribir(stderr, QStringLiteral("vorbax-host: no se indicó a quién liquidar: use "
                                        "--todos para todos los empleados de la empresa, o "
                                        "--condicion (por ejemplo --condicion \"cod_empl = "
                                        "31567890\"), que se puede repetir."));
        return kFallo;
    }
    if (pdfDado && pdf.isEmpty()) {
        escribir(stderr, QStringLiteral("vorbax-host: --pdf no indica ningún archivo: dé el "
                                        "nombre del PDF (--pdf liquidacion.pdf)."));
        return kFallo;
    }
    if (!pdf.isEmpty()) {
        const QFileInfo destino(pdf);
        // Only the folder is required to exist; the file itself may be new.
        if (!destino.absoluteDir().exists()) {
            escribir(stderr, QStringLiteral("vorbax-host: la carpeta de «%1» no existe.")
                                 .arg(pdf));
            return kFallo;
        }
        // Before the run: the PDF would take the place of a file the session works on, or
        // of something that is no file at all.
        const QString motivo = vxarchivos::MotivoDeRechazo(pdf);
        if (!motivo.isEmpty()) {
            escribir(stderr, QStringLiteral("vorbax-host: no se exporta el reporte a «%1»: %2; "
                                            "indique otro archivo en --pdf.")
                                 .arg(pdf, motivo));
            return kFallo;
        }
    }
    // These keys are the contract with the form's EjecutarLote; a key renamed on one side only
    // would not fail to compile.
    QVariantMap opciones;
    opciones.insert(QStringLiteral("empresa"), empresa);
    opciones.insert(QStringLiteral("fecha"), fecha);
    opciones.insert(QStringLiteral("todos"), todos);
    opciones.insert(QStringLiteral("condiciones"), condiciones);
    opciones.insert(QStringLiteral("pdf"), pdf);

    // The host links none of the module's code: the form offers the road by name.
    QVariantMap r;
    // The direct connection runs the whole settlement inside this call, so r is filled when it
    // returns. A false result means the form has no invokable method with this name and signature.
    if (!QMetaObject::invokeMethod(form, "EjecutarLote", Qt::DirectConnection,
                                   Q_RETURN_ARG(QVariantMap, r), Q_ARG(QVariantMap, opciones))) {
        escribir(stderr, QStringLiteral("vorbax-host: el módulo no ofrece la liquidación sin "
                                        "ventana."));
        return kFallo;
    }

    const QString resumen = r.value(QStringLiteral("resumen")).toString();
    // The summary's lines are separated by carriage returns, which on a terminal would overwrite
    // one another.
    if (!resumen.isEmpty())
        escribir(stdout, QString(resumen).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    QStringList listados;
    for (const QString &linea : r.value(QStringLiteral("errores")).toStringList()) {
        const QString texto = sinEtiquetas(linea);
        escribir(stderr, QStringLiteral("vorbax-host: ") + texto);
        // Kept with its whitespace collapsed, the same form the final error is given below, so
        // that the two compare equal despite different line breaks.
        listados << texto.simplified();
    }
    // As the window tells the clerk; how many times the report was prepared says what the
    // employees left out cost the run.
    if (const int omitidos = r.value(QStringLiteral("omitidos")).toInt(); omitidos > 0)
        escribir(stderr, QStringLiteral("vorbax-host: %1 empleado(s) no se incluyeron en el "
                                        "reporte porque sus datos no se pudieron leer (el "
                                        "reporte se preparó %2 veces).")
                             .arg(omitidos)
                             .arg(r.value(QStringLiteral("preparaciones")).toInt()));
    // The presence of the key marks failure, even if its text is empty. It is tested after the
    // lists are printed, so a failed run still shows what it gathered.
    if (r.contains(QStringLiteral("error"))) {
        // A failure the run put in its error list (a listing that failed as a whole) is
        // written once.
        const QString error = r.value(QStringLiteral("error")).toString().simplified();
        if (!listados.contains(error))
            escribir(stderr, QStringLiteral("vorbax-host: ") + error);
        return kFallo;
    }
    if (r.contains(QStringLiteral("pdf")))
        escribir(stderr, QStringLiteral("vorbax-host: reporte exportado a %1")
                             .arg(r.value(QStringLiteral("pdf")).toString()));
    // Reached only when the run ended. Listed errors alone do not change the code; the form's
    // conErrores flag does, and a missing flag reads as false.
    return r.value(QStringLiteral("conErrores")).toBool() ? kConErrores : kExito;
}
