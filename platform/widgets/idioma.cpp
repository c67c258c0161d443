#include "idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QVariant>

namespace {

// Kept on the Qt application, which the host and the module share.
constexpr const char *kInstaladas = "vorbaxQtEspanol";

} // namespace

namespace vxidioma {

QLocale Locale()
{
    return QLocale(QLocale::Spanish, QLocale::Colombia);
}

bool TraduccionesInstaladas()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->property(kInstaladas).toBool();
}

void UsarEspanol()
{
    QLocale::setDefault(Locale());
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || TraduccionesInstaladas())
        return;
    // Owned by the Qt application: it outlives a module that is unloaded.
    auto *traductor = new QTranslator(app);
    if (!traductor->load(Locale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traductor;
        return;
    }
    QCoreApplication::installTranslator(traductor);
    app->setProperty(kInstaladas, true);
}

} // namespace vxidioma
