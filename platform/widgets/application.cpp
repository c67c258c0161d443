/*
 * Creates, hands out and releases the one application object behind Application(), and gives the
 * rest of the module its message box, error display and parameter list. The first call to
 * instance() builds the object, after making a QApplication if the process has none. Objects
 * registered through InsertComponent are held by weak pointers, so one may be deleted elsewhere
 * first; the destructor releases those still alive. Errors reach the user through HandleException,
 * ShowException and then MessageBox, where a hook can take the place of the window.
 */
#include "application.h"

#include "eabort.h"
#include "exceptions.h"
#include "idioma.h"
#include "messageevent.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>

namespace {

TApplication *g_instance = nullptr;
// The Qt application made here when the host runs none of its own.
QApplication *g_ownApplication = nullptr;

// Releases the application object when the process image goes (the module is unloaded),
// unless Qt's application is already gone: then the process is ending and nothing remains
// that could be released safely.
struct InstanceGuard
{
    ~InstanceGuard()
    {
        if (QCoreApplication::instance())
            TApplication::destroyInstance();
    }
} g_guard;

QString messageOf(const std::exception &error)
{
    // An Exception gives its QString directly; the what() bytes of other types are read as UTF-8.
    if (const auto *e = dynamic_cast<const Exception *>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}

} // namespace

TApplication *Application()
{
    return TApplication::instance();
}

TApplication *TApplication::instance()
{
    if (!g_instance) {
        if (!QCoreApplication::instance()) {
            // QApplication keeps references to argc and argv for its whole life, so they are
            // static rather than locals of this call.
            static int argc = 1;
            static char name[] = "vorbax";
            static char *argv[] = {name, nullptr};
            g_ownApplication = new QApplication(argc, argv);
        }
        // The cast gives null for a QCoreApplication or QGuiApplication, which cannot show
        // widgets. The throw comes before the assignment, so g_instance stays null and a later
        // call checks again.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw Exception(QStringLiteral(
                "El proceso no tiene una aplicación con interfaz gráfica iniciada."));
        g_instance = new TApplication();
    }
    return g_instance;
}

void TApplication::destroyInstance()
{
    // The components may be widgets, which must go before the QApplication. The pointer is cleared
    // only after the delete, so a component destructor that calls Application() still reaches this
    // object instead of creating a second one.
    delete g_instance;
    g_instance = nullptr;
    // Null when the host runs its own Qt application, which is then left alone.
    delete g_ownApplication;
    g_ownApplication = nullptr;
}

TApplication::TApplication()
{
    Title = QGuiApplication::applicationDisplayName();
    // The module's dialogs speak Spanish also inside a host that has not seen to it.
    vxidioma::UsarEspanol();
}

TApplication::~TApplication()
{
    // Last created first, as the run-time releases its components.
    while (!m_components.isEmpty()) {
        // Taken off the list before the delete, so a destructor that calls RemoveComponent finds
        // nothing left to remove. A component already deleted elsewhere reads as null, and
        // deleting null does nothing.
        QPointer<QObject> component = m_components.takeLast();
        delete component.data();
    }
}

void TApplication::InsertComponent(QObject *component)
{
    if (component && !m_components.contains(component))
        m_components.append(component);
}

void TApplication::RemoveComponent(QObject *component)
{
    m_components.removeAll(component);
}

int TApplication::ComponentCount() const
{
    int count = 0;
    for (const auto &c : m_components)
        if (c)
            ++count;
    return count;
}

QObject *TApplication::Components(int index) const
{
    // Counts live entries only, to agree with ComponentCount: with A, a deleted entry and B, index
    // 1 gives B and index 2 throws. A negative index matches nothing and throws too.
    int i = 0;
    for (const auto &c : m_components) {
        if (!c)
            continue;
        if (i == index)
            return c.data();
        ++i;
    }
    throw EListError(QStringLiteral("Índice de componente fuera de rango (%1)").arg(index));
}

void TApplication::ProcessMessages()
{
    // Handlers run inside this call, user input included, so the caller's state may have changed
    // when it returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::PostMessage(QObject *target, unsigned msg, intptr_t wParam, intptr_t lParam)
{
    if (!target)
        return;
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    // Qt's queue takes ownership of the event and discards it if the target is destroyed first.
    QCoreApplication::postEvent(target, new TMessageEvent(message));
}

int TApplication::MessageBox(const QString &text, const QString &caption, int flags)
{
    if (m_messageBoxHook)
        return m_messageBoxHook(text, caption, flags);

    QMessageBox box(QApplication::activeWindow());
    box.setLocale(vxidioma::Locale());
    box.setWindowTitle(caption);
    box.setText(text);
    // The high digit of the flags picks the icon and the low digit the buttons: MB_YESNO |
    // MB_ICONQUESTION is 0x24, so 0x20 gives the question icon and 0x04 gives Sí and No.
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Choice { const char *text; int id; QMessageBox::ButtonRole role; };
    QVector<Choice> choices;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        choices = {{"Aceptar", IDOK, QMessageBox::AcceptRole},
                   {"Cancelar", IDCANCEL, QMessageBox::RejectRole}};
        break;
    case MB_YESNOCANCEL:
        choices = {{"Sí", IDYES, QMessageBox::YesRole}, {"No", IDNO, QMessageBox::NoRole},
                   {"Cancelar", IDCANCEL, QMessageBox::RejectRole}};
        break;
    case MB_YESNO:
        choices = {{"Sí", IDYES, QMessageBox::YesRole}, {"No", IDNO, QMessageBox::NoRole}};
        break;
    default:
        choices = {{"Aceptar", IDOK, QMessageBox::AcceptRole}};
        break;
    }
    QHash<QAbstractButton *, int> ids;
    for (const Choice &c : choices)
        ids.insert(box.addButton(QString::fromUtf8(c.text), c.role), c.id);
    box.exec();
    // With no known button clicked, a single-button box answers IDOK and the others IDCANCEL.
    return ids.value(box.clickedButton(), choices.size() == 1 ? IDOK : IDCANCEL);
}

void TApplication::ShowException(const std::exception &error)
{
    if (dynamic_cast<const EAbort *>(&error))
        return;
    MessageBox(messageOf(error), Title, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException()
{
    try {
        // Rethrows the current exception to find its type; outside a catch block this would end
        // the process.
        throw;
    } catch (const std::exception &e) {
        ShowException(e);
    } catch (...) {
        MessageBox(QStringLiteral("Error desconocido."), Title, MB_OK | MB_ICONERROR);
    }
}

QStringList TApplication::params() const
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        const QVariant given = app->property(kParamsProperty);
        // A property that is set wins even when its list is empty.
        if (given.isValid())
            return given.toStringList();
    }
    return QCoreApplication::arguments();
}

QString TApplication::ParamStr(int index) const
{
    const QStringList list = params();
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

int TApplication::ParamCount() const
{
    // The program name is not counted: a list of program, a and b gives 2, and ParamStr(2) is b.
    // An empty list gives 0, not -1.
    return qMax(0, int(params().size()) - 1);
}
