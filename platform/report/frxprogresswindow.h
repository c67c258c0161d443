#pragma once

#include "frxreportsettings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <functional>
#include <memory>

class QObject;
class QWidget;
class TfrxReport;

// The progress of a report's long step (preparing, printing, exporting) for the person who
// waits: while it lives it is the report's progress callback, shows the pages done in a
// modal window with "Cancelar" once the step lasts a moment, keeps the busy cursor up and
// lets the application repaint. "Cancelar" makes the callback answer false, so the report
// stops the step with the silent EAbort. A callback the report already had is still told
// first, and is the report's callback again afterwards. The person's clicks and keys reach
// no other window meanwhile, also before the window shows: the step must not be started
// again from under itself. Without a screen (no widget application) it does nothing at all.
class TfrxProgressWindow
{
public:
    TfrxProgressWindow(TfrxReport &report, QWidget *parent);
    ~TfrxProgressWindow();
    TfrxProgressWindow(const TfrxProgressWindow &) = delete;
    TfrxProgressWindow &operator=(const TfrxProgressWindow &) = delete;

    // Prepares the report anew with the progress window attached; as PrepareReport.
    static bool prepareReport(TfrxReport &report, QWidget *parent);
    static bool screenAvailable();

    bool attached() const { return m_attached; }
    bool cancelled() const { return m_cancelled; }
    // The window, once shown; null before.
    QProgressDialog *dialog() const { return m_dialog; }

    // The window shows when a step has lasted this long (short steps never flash it).
    static constexpr int kShowAfterMs = 250;
    // Window and events are refreshed at most this often, so the step pays next to nothing.
    static constexpr int kRefreshMs = 80;

private:
    bool progress(TfrxProgressStep step, int done, int total);
    void showDialog();
    void update(int done, int total);

    TfrxReport &m_report;
    QPointer<QWidget> m_parent;
    std::function<bool(TfrxProgressStep, int, int)> m_previous;
    QPointer<QProgressDialog> m_dialog;   // its parent may take it along
    std::unique_ptr<QObject> m_inputGuard;
    QElapsedTimer m_stepTime;
    QElapsedTimer m_sinceRefresh;
    TfrxProgressStep m_step = TfrxProgressStep::Preparing;
    bool m_stepStarted = false;
    bool m_attached = false;
    bool m_cancelled = false;
};
