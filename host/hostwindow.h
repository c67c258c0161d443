#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>

class TModuleHost;

// The host's main window: the module's form lives in its central area, which passes every
// size change on to the module; closing the window unloads the module, once the form has
// agreed to close (it refuses while a run goes on).
class THostWindow : public QMainWindow
{
public:
    explicit THostWindow(TModuleHost &module, QWidget *parent = nullptr);

    // Places the module's form in the central area and sizes the window to the form's own
    // size (its client area), within the screen.
    void embed(QWidget *form);

    // Puts the settlement date the window opens with (--fecha) in the module's form, once
    // the form has loaded its company; answers the message to show when it is not put.
    static QString setSettlementDate(QWidget *form, const QString &date);

    // The window's size (without its frame) for a client area: the client area itself,
    // made smaller where the window with its frame would not fit in the screen's available
    // area.
    static QSize sizeOnScreen(const QSize &client, const QMargins &frame, const QRect &available);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Brings the window with its real frame inside the screen's available area.
    void fitScreen();

    TModuleHost &m_module;
    QWidget *m_area = nullptr;
    QPointer<QWidget> m_form;
};
