#include "idioma.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTreeView>
#include <QVariant>

namespace {

// Kept on the Qt application, which the host and the module share.
constexpr const char *kInstaladas = "vorbaxQtEspanol";
constexpr const char *kPropia = "vorbaxTraduccionPropia";
constexpr const char *kDialogos = "vorbaxDialogosArchivo";

// The file list's sizes and dates as the suite's locale writes them: Qt's file model writes
// them in the system's locale ("31 Dec 2026" under the C locale).
class TListaArchivos : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *archivos = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !archivos || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex origen = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (archivos->isDir(origen))
                break;
            return vxidioma::Locale().formattedDataSize(archivos->size(origen));
        case 3:
            return vxidioma::Locale().toString(archivos->lastModified(origen),
                                               QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Room for the longest size and date the list writes, which Qt measures in English.
void anchoDeColumnas(QFileDialog &dialogo)
{
    auto *lista = dialogo.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!lista)
        return;
    const QFontMetrics letra(lista->font());
    const int margen = letra.horizontalAdvance(QStringLiteral("mm"));
    const QLocale co = vxidioma::Locale();
    const QDateTime ancha(QDate(2026, 12, 28), QTime(10, 48));
    const QString tamano = co.formattedDataSize(qint64(1023.9 * 1024 * 1024));
    const QString fecha = co.toString(ancha, QLocale::ShortFormat);
    QHeaderView &titulos = *lista->header();
    titulos.resizeSection(1, qMax(titulos.sectionSize(1),
                                  letra.horizontalAdvance(tamano) + margen));
    titulos.resizeSection(3, qMax(titulos.sectionSize(3),
                                  letra.horizontalAdvance(fecha) + margen));
}

// Gives every file dialog of Qt's widgets (those the program opens and those Qt opens
// itself, as the print dialog's) the list above, as it shows.
class TDialogosArchivo : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialogo = qobject_cast<QFileDialog *>(watched);
            if (dialogo && !dialogo->proxyModel()) {
                dialogo->setProxyModel(new TListaArchivos(dialogo));
                anchoDeColumnas(*dialogo);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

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

bool TraduccionPropiaInstalada()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->property(kPropia).toBool();
}

void UsarEspanol()
{
    QLocale::setDefault(Locale());
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Owned by the Qt application: they outlive a module that is unloaded.
    if (!TraduccionesInstaladas()) {
        auto *qt = new QTranslator(app);
        if (qt->load(Locale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
            app->setProperty(kInstaladas, true);
        } else {
            delete qt;
        }
    }
    // Installed after Qt's, so asked before it.
    if (TraduccionesInstaladas() && !TraduccionPropiaInstalada()) {
        auto *propia = new QTranslator(app);
        if (propia->load(QStringLiteral(":/vx/idioma/vorbax_es.qm"))) {
            QCoreApplication::installTranslator(propia);
            app->setProperty(kPropia, true);
        } else {
            delete propia;
        }
    }
    if (!app->property(kDialogos).toBool()) {
        app->installEventFilter(new TDialogosArchivo(app));
        app->setProperty(kDialogos, true);
    }
}

} // namespace vxidioma
