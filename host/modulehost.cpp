/*
 * Drives a module library through its C exports. The calls go in order: open() loads the file and
 * fills the function pointers, load() passes the session and keeps the form it gets back, and
 * unload() undoes both. The form pointer doubles as the sign that a load succeeded, so resizing
 * and the module's own unload depend on it.
 */
#include "modulehost.h"

#include "hostsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Borrows the string's own buffer without copying: the QString must outlive every use of the
// pointer.
const char16_t *utf16(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// Copies the module's text into a QString, so the result outlasts the library. Without a resolved
// function it is empty.
QString textOf(TGetServerTextW function)
{
    const char16_t *text = nullptr;
    if (function)
        function(&text);
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

TModuleHost::~TModuleHost()
{
    unload();
}

QString TModuleHost::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("CFasquel.vxmd"));
}

template <class F> F TModuleHost::resolve(const char *name)
{
    auto f = reinterpret_cast<F>(m_library.resolve(name));
    if (!f)
        fail(QStringLiteral("El módulo «%1» no exporta %2.")
                 .arg(m_library.fileName(), QString::fromLatin1(name)));
    return f;
}

void TModuleHost::open(const QString &path)
{
    m_library.setFileName(path);
    if (!m_library.load())
        fail(QStringLiteral("No se pudo cargar el módulo «%1»: %2")
                 .arg(path, m_library.errorString()));
    m_load = resolve<TVOpLoadDllW>("VOpLoadDllW");
    m_unload = resolve<TVOpUnLoadDll>("VOpUnLoadDll");
    m_resize = resolve<TCambiarTamano>("CambiarTamano");
    m_guidNet = resolve<TGetServerTextW>("getServerGuidNetW");
    m_nameNet = resolve<TGetServerTextW>("getServerNameNetW");
    m_token = resolve<TGetServerTextW>("getServerPublicTW");
}

QWidget *TModuleHost::load(const THostSession &s)
{
    // What the load arguments do not carry, the host leaves in the shared application object.
    QCoreApplication *app = QCoreApplication::instance();
    QVariantMap session;
    session.insert(QStringLiteral("driver"), s.dialecto);
    session.insert(QStringLiteral("perCon"), s.permisoConsulta);
    session.insert(QStringLiteral("codiUsua"), s.codigoUsuario);
    session.insert(QStringLiteral("sessionId"), s.sesion);
    app->setProperty("vorbaxSession", session);

    // For example "1.0;05/03/2025". It is a named variable so that its buffer lives through the
    // call below.
    const QString versionFecha = s.versionCliente + QLatin1Char(';') + s.fechaCliente;
    // The window handle is the address of the module's form widget.
    m_form = static_cast<QWidget *>(
        m_load(nullptr, utf16(s.protocolo), utf16(s.alias), utf16(s.servidor), utf16(s.usuario),
               utf16(s.clave), utf16(s.empresa), utf16(s.parametros), utf16(versionFecha)));
    return m_form;
}

void TModuleHost::resize(int width, int height)
{
    if (m_form && m_resize)
        m_resize(width, height);
}

void TModuleHost::unload()
{
    if (m_unload && m_form) {
        // Cleared before the call, so a resize() that arrives while the module closes its form
        // does nothing.
        m_form = nullptr;
        m_unload();
    }
    m_form = nullptr;
    // The library goes after the module's objects, because their destructors are code inside it.
    if (m_library.isLoaded())
        m_library.unload();
    // These addresses mean nothing once the library is gone; as nulls they turn later calls to
    // resize(), unload() and the text getters into no-ops.
    m_load = nullptr;
    m_unload = nullptr;
    m_resize = nullptr;
    m_guidNet = m_nameNet = m_token = nullptr;
}

QString TModuleHost::serverGuidNet() const
{
    return textOf(m_guidNet);
}

QString TModuleHost::serverNameNet() const
{
    return textOf(m_nameNet);
}

QString TModuleHost::serverPublicToken() const
{
    return textOf(m_token);
}
