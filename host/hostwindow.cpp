#include "hostwindow.h"

#include "modulehost.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <QWindow>

THostWindow::THostWindow(TModuleHost &module, QWidget *parent)
    : QMainWindow(parent), m_module(module)
{
    setWindowTitle(QStringLiteral("Vorbax"));
    m_area = new QWidget(this);
    m_area->installEventFilter(this);
    setCentralWidget(m_area);
}

void THostWindow::embed(QWidget *form)
{
    m_form = form;
    if (!form)
        return;
    form->setParent(m_area);
    form->move(0, 0);
    form->installEventFilter(this);
    if (!form->windowTitle().isEmpty())
        setWindowTitle(form->windowTitle());
    // The form's size is its client area. Its layout's size hint is no measure: the grid
    // asks for every column.
    const QSize client = form->size();
    if (layout())
        layout()->activate();
    const QSize around = (size() - m_area->size()).expandedTo(QSize(0, 0));
    const QScreen *where = screen();
    const QRect available = where ? where->availableGeometry() : QRect();
    resize(sizeOnScreen(client + around, QMargins(), available));
    m_module.resize(m_area->width(), m_area->height());
    form->show();
}

QString THostWindow::setSettlementDate(QWidget *form, const QString &date)
{
    // The host links none of the module's code: the form offers it by name.
    QString message;
    if (!form
        || !QMetaObject::invokeMethod(form, "PonerFechaLiquidacion", Qt::DirectConnection,
                                      Q_RETURN_ARG(QString, message), Q_ARG(QString, date)))
        return QStringLiteral("El módulo no recibe la fecha de liquidación de --fecha.");
    return message;
}

QSize THostWindow::sizeOnScreen(const QSize &client, const QMargins &frame,
                                const QRect &available)
{
    if (!available.isValid())
        return client;
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    return client.boundedTo(room.expandedTo(QSize(1, 1)));
}

void THostWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The frame is the window manager's: known only once the window is on screen, and on
    // some systems a moment later.
    QTimer::singleShot(0, this, &THostWindow::fitScreen);
    QTimer::singleShot(250, this, &THostWindow::fitScreen);
}

void THostWindow::fitScreen()
{
    if (!m_form || !isVisible() || isMaximized() || isFullScreen())
        return;
    const QScreen *where = screen();
    if (!where)
        return;
    const QRect available = where->availableGeometry();
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QSize wanted = sizeOnScreen(size(), frame, available);
    if (wanted != size())
        resize(wanted);
    // Moved in where an edge is outside, the title bar first.
    QRect placed = frameGeometry();
    placed.setSize(QSize(wanted.width() + frame.left() + frame.right(),
                         wanted.height() + frame.top() + frame.bottom()));
    QPoint topLeft = placed.topLeft();
    if (placed.right() > available.right())
        topLeft.setX(available.right() - placed.width() + 1);
    if (placed.bottom() > available.bottom())
        topLeft.setY(available.bottom() - placed.height() + 1);
    topLeft.setX(qMax(topLeft.x(), available.left()));
    topLeft.setY(qMax(topLeft.y(), available.top()));
    if (topLeft != placed.topLeft())
        move(topLeft);
}

bool THostWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        m_module.resize(m_area->width(), m_area->height());
    } else if (watched == m_form && event->type() == QEvent::Close) {
        // The form closed itself ("Salir"): the session ends with it, once its own close
        // has finished.
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return QMainWindow::eventFilter(watched, event);
}

void THostWindow::closeEvent(QCloseEvent *event)
{
    if (m_form) {
        // The form is asked first: while a run goes on it refuses, and closes itself when
        // the run ends, which brings the session to its end then. Unloading now would free
        // the form under its own run.
        m_form->removeEventFilter(this);
        if (!m_form->close()) {
            m_form->installEventFilter(this);
            event->ignore();
            return;
        }
    }
    m_form = nullptr;
    m_module.unload();
    event->accept();
}
