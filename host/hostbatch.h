#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;
class QWidget;

// The main job without a person: the company of the session, a settlement date, a selection
// (every employee of the company, or query-by-example conditions), the run, and the report
// exported to a PDF file without a preview. The summary's text, once the whole run has
// ended, goes to standard output, the run's error list and the PDF's path to standard error.
struct THostBatch
{
    QString empresa;
    QString fecha;              // dd/mm/aaaa; empty: the form's own (today)
    bool todos = false;
    QStringList condiciones;    // "<campo> <operador> <valor>", "O " in front joins by OR
    QString pdf;                // absolute; empty: the report is only prepared
    bool pdfDado = false;       // --pdf given, even empty

    // Exit codes of the batch road.
    static constexpr int kExito = 0;
    static constexpr int kFallo = 1;        // the run did not end (message on stderr)
    static constexpr int kConErrores = 2;   // it ended, with errors in its list

    static void addOptions(QCommandLineParser &parser);
    // True when the command line asks for the batch road (--pdf, --todos or --condicion; a
    // date alone opens the window with it). Reads the raw arguments, so that it can be
    // asked before the application (and its display) exists.
    static bool requested(int argc, char **argv);
    static THostBatch fromCommandLine(const QCommandLineParser &parser, const QString &empresa);
    // Keeps platform messages (display, drivers) off the road's output, which holds only the
    // host's and the module's own lines.
    static void silenceMessages();
    // A write past the file-size limit (ulimit -f) fails with its message, the old file
    // kept, instead of the system ending the process without a word.
    static void keepWritesAlive();

    // Runs the road on the module's form; answers the exit code. A run that selects nobody,
    // an empty --pdf and a target that is a file of the session or no regular file are
    // refused before the run.
    int run(QWidget *form) const;
};
