/*
 * Takes over the report's OnProgress callback for the lifetime of one object and turns the page
 * counts it receives into a dialog, a repaint and a continue-or-stop answer. The report's own loop
 * drives it: a callback reaches progress(), where two timers decide whether showDialog() creates
 * the dialog and whether update() redraws it. The input guard watches the same m_dialog pointer,
 * so it recognises the dialog from the moment it exists. The destructor undoes what the
 * constructor set up.
 */
#include "frxprogresswindow.h"

#include "frxreport.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWindow>

namespace {

QString stepTitle(TfrxProgressStep step)
{
    switch (step) {
    case TfrxProgressStep::Printing:
        return QStringLiteral("Imprimiendo el reporte");
    case TfrxProgressStep::Exporting:
        return QStringLiteral("Exportando el reporte");
    case TfrxProgressStep::Preparing:
        break;
    }
    return QStringLiteral("Preparando el reporte");
}

// A total of 0 means unknown and drops the " de N" part: printing 3 of 12 gives "Página 3 de 12
// impresa.", preparing 3 of 0 gives "Páginas preparadas: 3".
QString stepText(TfrxProgressStep step, int done, int total)
{
    const QString of = total > 0 ? QStringLiteral(" de %1").arg(total) : QString();
    switch (step) {
    case TfrxProgressStep::Printing:
        return QStringLiteral("Página %1%2 impresa.").arg(done).arg(of);
    case TfrxProgressStep::Exporting:
        return QStringLiteral("Página %1%2 exportada.").arg(done).arg(of);
    case TfrxProgressStep::Preparing:
        break;
    }
    return QStringLiteral("Páginas preparadas: %1%2").arg(done).arg(of);
}

// Eats the person's input to every window but the progress window's while a step runs.
class InputGuard : public QObject
{
public:
    // Keeps a reference to the owner's pointer, not a copy, because the dialog is created later.
    // The owner must therefore outlive the guard.
    explicit InputGuard(const QPointer<QProgressDialog> &dialog) : m_dialog(dialog)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            break;
        default:
            return false;
        }
        // Windows pass their input on to their widgets: it is eaten there.
        if (qobject_cast<QWindow *>(watched))
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Until the dialog exists m_dialog is null and no widget passes this test. Afterwards the
        // dialog and its children, such as the cancel button, do.
        if (widget && m_dialog && (widget == m_dialog || m_dialog->isAncestorOf(widget)))
            return false;
        return true;   // any other widget, and actions (their shortcuts)
    }

private:
    const QPointer<QProgressDialog> &m_dialog;
};

} // namespace

TfrxProgressWindow::TfrxProgressWindow(TfrxReport &report, QWidget *parent)
    : m_report(report), m_parent(parent)
{
    if (!screenAvailable())
        return;
    m_previous = report.OnProgress;
    report.OnProgress = [this](TfrxProgressStep step, int done, int total) {
        return progress(step, done, total);
    };
    m_attached = true;
    m_inputGuard = std::make_unique<InputGuard>(m_dialog);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

TfrxProgressWindow::~TfrxProgressWindow()
{
    if (!m_attached)
        return;
    // The installed lambda captures this object, so it must leave the report before the object is
    // gone. Destroying the guard also removes its event filter.
    m_report.OnProgress = m_previous;
    m_inputGuard.reset();
    delete m_dialog.data();
    QApplication::restoreOverrideCursor();
}

bool TfrxProgressWindow::screenAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance())
           && QGuiApplication::primaryScreen();
}

bool TfrxProgressWindow::prepareReport(TfrxReport &report, QWidget *parent)
{
    // A named local, so its destructor puts the callback and the cursor back whether PrepareReport
    // returns or throws.
    const TfrxProgressWindow window(report, parent);
    return report.PrepareReport();
}

bool TfrxProgressWindow::progress(TfrxProgressStep step, int done, int total)
{
    if (m_previous && !m_previous(step, done, total))
        return false;
    // m_step already starts as Preparing, so m_stepStarted is what makes the first call start the
    // timers.
    if (!m_stepStarted || step != m_step) {
        m_step = step;
        m_stepStarted = true;
        m_stepTime.start();
        m_sinceRefresh.start();
        if (m_dialog)
            m_dialog->setWindowTitle(stepTitle(step));
    }
    if (!m_dialog && m_stepTime.elapsed() >= kShowAfterMs) {
        showDialog();
        update(done, total);
        m_sinceRefresh.start();
    } else if (m_sinceRefresh.elapsed() >= kRefreshMs) {
        if (m_dialog)
            update(done, total);
        else
            QCoreApplication::processEvents();   // not shown yet: the windows still repaint
        m_sinceRefresh.start();
    }
    // Processing events may have run a click on the button, or destroyed the dialog with its
    // parent, hence the new null test. Once set, m_cancelled stays true even if the dialog goes.
    if (m_dialog && m_dialog->wasCanceled())
        m_cancelled = true;
    return !m_cancelled;
}

void TfrxProgressWindow::showDialog()
{
    QWidget *owner = m_parent ? m_parent->window() : QApplication::activeWindow();
    m_dialog = new QProgressDialog(owner);
    m_dialog->setWindowTitle(stepTitle(m_step));
    m_dialog->setCancelButtonText(QStringLiteral("Cancelar"));
    // The step runs under this window: nothing else may start meanwhile.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // Reaching the maximum must not hide or reset the dialog, since a following step reuses it.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setMinimumWidth(360);
    // A range of 0 to 0 shows a busy indicator until update() is given a total.
    m_dialog->setRange(0, 0);
    m_dialog->setValue(0);
    m_dialog->show();
}

void TfrxProgressWindow::update(int done, int total)
{
    if (total > 0) {
        if (m_dialog->maximum() != total)
            m_dialog->setRange(0, total);
        m_dialog->setValue(qMin(done, total));
    } else if (m_dialog->maximum() != 0) {
        m_dialog->setRange(0, 0);
    }
    m_dialog->setLabelText(stepText(m_step, done, total));
    QCoreApplication::processEvents();
}
