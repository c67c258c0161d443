/*
 * Checks the application object's form creation, exception display, parameters and posted
 * messages. The fixture swaps message boxes for a recording hook, so tests read what would have
 * been shown and no dialog blocks the run. Two helper classes make hidden steps visible: one notes
 * the state during its own start-up, the other keeps the messages that reach it. The application
 * object outlives each test, so TearDown undoes the hook and the parameter list.
 */
#include "application.h"
#include "eabort.h"
#include "exceptions.h"
#include "messageevent.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Shown
{
    QString text;
    QString caption;
    // Starts at -1 so that an unset value can't pass for MB_OK, which is 0.
    int flags = -1;
};

// Records the message boxes instead of showing them.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application()->setMessageBoxHook([this](const QString &t, const QString &c, int f) {
            shown.append({t, c, f});
            // Answers as if the user had pressed OK, so the calling code carries on.
            return IDOK;
        });
    }
    void TearDown() override
    {
        Application()->setMessageBoxHook({});
        // An invalid QVariant removes the dynamic property, so one test's parameters don't reach
        // the next.
        qApp->setProperty(TApplication::kParamsProperty, QVariant());
    }
    QVector<Shown> shown;
};

// An object with a start-up of its own, as the module's data modules and forms have.
class StartUp : public QObject
{
public:
    // Address of the caller's own variable, which lets DoCreate look at it while CreateForm is
    // still running.
    static inline StartUp **reference = nullptr;
    static inline bool sawReference = false;
    static inline bool fail = false;
    static inline int destroyed = 0;
    // Counts over the whole process, so tests compare against a value taken beforehand.
    ~StartUp() override { ++destroyed; }
    void DoCreate()
    {
        // True only if the caller's variable already holds this object when the start-up begins.
        sawReference = reference && *reference == this;
        if (fail)
            throw EDatabaseError(QStringLiteral("falla de arranque"));
    }
};

class Recorder : public QWidget
{
public:
    QVector<TMessage> received;

protected:
    bool event(QEvent *e) override
    {
        // The message event's type is registered at run time, so it is compared here and not in a
        // switch.
        if (e->type() == TMessageEvent::eventType()) {
            received.append(static_cast<TMessageEvent *>(e)->message());
            // Returning true marks the message as handled; other events go on to QWidget.
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

TEST_F(ApplicationTest, CreateFormSetsTheReferenceBeforeTheStartUp)
{
    StartUp *ref = nullptr;
    StartUp::reference = &ref;
    StartUp::fail = false;
    StartUp *made = Application()->CreateForm(ref);
    EXPECT_EQ(ref, made);
    EXPECT_TRUE(StartUp::sawReference);
    EXPECT_GT(Application()->ComponentCount(), 0);
    delete made;  // an owned object deleted elsewhere leaves the list by itself
    for (int i = 0; i < Application()->ComponentCount(); ++i)
        EXPECT_NE(Application()->Components(i), static_cast<QObject *>(made));
}

// When DoCreate throws, the exception must reach the caller with nothing left over: variable null,
// object destroyed once, component count as before.
TEST_F(ApplicationTest, AFailedStartUpReleasesTheObjectAndEmptiesTheReference)
{
    StartUp *ref = nullptr;
    StartUp::reference = &ref;
    StartUp::fail = true;
    const int before = StartUp::destroyed;
    const int owned = Application()->ComponentCount();
    EXPECT_THROW(Application()->CreateForm(ref), EDatabaseError);
    StartUp::fail = false;
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(StartUp::destroyed, before + 1);
    EXPECT_EQ(Application()->ComponentCount(), owned);
}

TEST_F(ApplicationTest, ComponentsOutsideTheRangeRaise)
{
    EXPECT_THROW(Application()->Components(-1), EListError);
    // Valid indexes end at count - 1, so the count itself is the first one past the end.
    EXPECT_THROW(Application()->Components(Application()->ComponentCount()), EListError);
}

TEST_F(ApplicationTest, ShowExceptionShowsTheMessageWithTheErrorIcon)
{
    Application()->Title = QStringLiteral("Vorbax");
    Application()->ShowException(EConvertError(QStringLiteral("'x' no es una fecha válida")));
    // ASSERT leaves the test here if nothing was recorded, before shown[0] reads past the end.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("'x' no es una fecha válida"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("Vorbax"));
    EXPECT_EQ(shown[0].flags, MB_OK | MB_ICONERROR);
}

TEST_F(ApplicationTest, TheSilentAbortShowsNothing)
{
    try {
        // Raises the silent abort; HandleException must be called inside the catch block, where
        // the exception is still current.
        Abort();
    } catch (...) {
        Application()->HandleException();
    }
    try {
        throw std::runtime_error("plain failure");
    } catch (...) {
        Application()->HandleException();
    }
    // Two exceptions were handled but one box is expected, the one from the runtime_error.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("plain failure"));
}

TEST_F(ApplicationTest, MessageBoxPassesTextCaptionAndFlags)
{
    EXPECT_EQ(Application()->MessageBox(QStringLiteral("Proceso Terminado Exitosamente."),
                                        QStringLiteral("Liquidación"),
                                        MB_OK | MB_ICONINFORMATION),
              IDOK);
    ASSERT_EQ(shown.size(), 1);
    // MB_OK is 0 and MB_ICONINFORMATION is 0x40, so the combined flags are 64.
    EXPECT_EQ(shown[0].flags, 64);
}

TEST_F(ApplicationTest, ParamStrReadsTheHostsListAndGivesEmptyOutsideIt)
{
    qApp->setProperty(TApplication::kParamsProperty,
                      QStringList{QStringLiteral("/bin/host"), QStringLiteral("a"),
                                  QStringLiteral("b"), QStringLiteral("c"),
                                  QStringLiteral("xSQLy")});
    // Five entries give a count of 4, because index 0 is the program path; index 4 is thus the
    // last valid one.
    EXPECT_EQ(Application()->ParamCount(), 4);
    EXPECT_EQ(Application()->ParamStr(0), QStringLiteral("/bin/host"));
    EXPECT_EQ(Application()->ParamStr(4), QStringLiteral("xSQLy"));
    EXPECT_EQ(Application()->ParamStr(5), QString());
    EXPECT_EQ(Application()->ParamStr(-1), QString());
    qApp->setProperty(TApplication::kParamsProperty, QVariant());
    // Without the host's list, the parameters come from the process's own command line.
    EXPECT_EQ(Application()->ParamStr(0), QCoreApplication::arguments().value(0));
}

TEST_F(ApplicationTest, PostedMessagesArriveAfterTheCallerReturns)
{
    Recorder target;
    Application()->PostMessage(&target, WM_USER + 100, 0, reinterpret_cast<intptr_t>(&target));
    // Posting only queues the message; it is delivered when ProcessMessages runs.
    EXPECT_TRUE(target.received.isEmpty());
    Application()->ProcessMessages();
    ASSERT_EQ(target.received.size(), 1);
    // WM_USER is 1024, so adding 100 gives 1124.
    EXPECT_EQ(target.received[0].Msg, 1124u);
    EXPECT_EQ(target.received[0].WParam, 0);
    EXPECT_EQ(target.received[0].LParam, reinterpret_cast<intptr_t>(&target));
}

TEST_F(ApplicationTest, AMessageForAnObjectThatIsGoneIsDropped)
{
    auto *target = new Recorder;
    Application()->PostMessage(target, WM_USER + 100, 0, 0);
    delete target;
    Application()->ProcessMessages();   // must not reach the deleted object
    // A null target must be accepted without a crash.
    Application()->PostMessage(nullptr, WM_USER, 0, 0);
    SUCCEED();
}
