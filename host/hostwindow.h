#pragma once

#include <QMainWindow>
#include <QPointer>

class TModuleHost;

// The host's main window: the module's form lives in its central area, which passes every
// size change on to the module; closing the window unloads the module, once the form has
// agreed to close (it refuses while a run goes on).
class THostWindow : public QMainWindow
{
public:
    explicit THostWindow(TModuleHost &module, QWidget *parent = nullptr);

    // Places the module's form in the central area and sizes the window around it.
    void embed(QWidget *form);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TModuleHost &m_module;
    QWidget *m_area = nullptr;
    QPointer<QWidget> m_form;
};
