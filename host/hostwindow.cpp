#include "hostwindow.h"

#include "modulehost.h"

#include <QCloseEvent>
#include <QTimer>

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
    const QSize wanted = form->size().expandedTo(form->sizeHint());
    resize(wanted + (size() - m_area->size()).expandedTo(QSize(0, 0)));
    m_module.resize(m_area->width(), m_area->height());
    form->show();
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
