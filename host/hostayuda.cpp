#include "hostayuda.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstring>

namespace {

struct TTexto
{
    const char *ingles;
    const char *espanol;
};

// QCommandLineParser's own texts, as Qt 6 writes them.
const TTexto kTextos[] = {
    {"Usage: %1", "Uso: %1"},
    {"Options:", "Opciones:"},
    {"Arguments:", "Argumentos:"},
    {"Displays help on commandline options.",
     "Muestra esta ayuda sobre las opciones de la línea de comandos."},
    {"Displays help including Qt specific options.",
     "Muestra la ayuda con las opciones propias de Qt."},
    {"Displays version information.", "Muestra la versión."},
    {"Unknown option '%1'.", "Opción desconocida «%1»."},
    {"Unknown options: %1.", "Opciones desconocidas: %1."},
    {"Missing value after '%1'.", "Falta valor tras «%1»."},
    {"Unexpected value after '%1'.", "Valor inesperado tras «%1»."},
};

// Asked before Qt's own translation (the last installed is asked first); a null text lets
// the others answer.
class TTextosDelParser : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        if (!context || !sourceText || std::strcmp(context, "QCommandLineParser") != 0)
            return QString();
        for (const TTexto &t : kTextos)
            if (std::strcmp(sourceText, t.ingles) == 0)
                return QString::fromUtf8(t.espanol);
        return QString();
    }
};

} // namespace

namespace hostayuda {

bool Pedida(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            return false;
        for (const char *o : {"-h", "--help", "-help", "-?", "--help-all", "-help-all"})
            if (std::strcmp(a, o) == 0)
                return true;
    }
    return false;
}

void TextosEnEspanol()
{
    // Owned by the application; its code is the host's, which outlives every module.
    QCoreApplication *app = QCoreApplication::instance();
    if (app)
        QCoreApplication::installTranslator(new TTextosDelParser(app));
}

} // namespace hostayuda
