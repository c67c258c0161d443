#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <exception>
#include <functional>

// Message box flags and answers, with the values the suite's code passes and tests.
constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The user-interface run-time's application object, as the module shares it with its host:
// the company code in Tag, the title, the owner of the module's objects, the message box and
// the default error display. One instance per process image of the platform.
class TApplication : public QObject
{
public:
    // The instance; created on first use, with a Qt application of its own when the host
    // runs none. Raises Exception when the host runs a Qt application without widgets.
    static TApplication *instance();
    // Releases what it owns, while the user interface still exists (before unloading).
    static void destroyInstance();

    int Tag = 0;                  // the selected company's code
    QString Title;

    // --- ownership ----------------------------------------------------------------------
    // Objects owned here are released with the application object, last one first.
    void InsertComponent(QObject *component);
    void RemoveComponent(QObject *component);
    int ComponentCount() const;
    QObject *Components(int index) const;   // EListError outside the range

    // Creates an object owned here. The reference is set as soon as the object exists and
    // before its start-up (DoCreate(), when it has one) runs; a failure anywhere releases
    // the object, leaves the reference null and goes on to the caller.
    template <class T> T *CreateForm(T *&reference);

    // --- messages -----------------------------------------------------------------------
    void ProcessMessages();
    // Posts a message to the object's own handler; it runs from the event loop, after the
    // caller has returned. Dropped when the object is gone by then.
    void PostMessage(QObject *target, unsigned msg, intptr_t wParam, intptr_t lParam);

    // The modal message box: text, caption, MB_* buttons and icon. Answers an ID* value.
    int MessageBox(const QString &text, const QString &caption, int flags);
    // Replaces the box by a function (tests record what would have been shown).
    using TMessageBoxHook = std::function<int(const QString &text, const QString &caption,
                                              int flags)>;
    void setMessageBoxHook(TMessageBoxHook hook) { m_messageBoxHook = std::move(hook); }

    // The default error display: the failure's message in an error box; nothing for EAbort.
    void ShowException(const std::exception &error);
    // For a catch block: shows the exception being handled.
    void HandleException();

    // --- the host process's command line --------------------------------------------------
    // ParamStr(0) is the program; out of range gives the empty text. A host may hand its
    // own list in the Qt application's property kParamsProperty (a QStringList).
    static constexpr const char *kParamsProperty = "vorbaxParams";
    QString ParamStr(int index) const;
    int ParamCount() const;

private:
    TApplication();
    ~TApplication() override;
    QStringList params() const;

    QVector<QPointer<QObject>> m_components;
    TMessageBoxHook m_messageBoxHook;
};

// The application object of this process image.
TApplication *Application();

template <class T> T *TApplication::CreateForm(T *&reference)
{
    T *object = nullptr;
    try {
        object = new T();
        reference = object;
        InsertComponent(object);
        if constexpr (requires(T &t) { t.DoCreate(); })
            object->DoCreate();
    } catch (...) {
        if (object) {
            RemoveComponent(object);
            delete object;
        }
        reference = nullptr;
        throw;
    }
    return object;
}
