#pragma once

#include <QDialog>
#include <QPageLayout>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class QToolBar;
class TfrxPreviewPage;
class TfrxReport;

// The preview window of a prepared report: print, open and save a prepared report, PDF
// export, page setup, zoom, page navigation and find. Prepared pages are shown, never
// edited. Two tool rows, so every action stays on screen at the window's own size; the
// status line tells the page, the zoom and what the last action did.
class TfrxPreviewForm : public QDialog
{
    Q_OBJECT

public:
    explicit TfrxPreviewForm(TfrxReport &report, QWidget *parent = nullptr);
    ~TfrxPreviewForm() override;

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);           // 1.0 is 100 %; kept between 10 % and 800 %
    void zoomIn();
    void zoomOut();
    void zoomToPageWidth();
    void zoomToWholePage();

    int pageIndex() const { return m_page; }   // 0-based
    int pageCount() const;
    void setPageIndex(int index);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    // Finds the next text that contains the given text (any case): from the last hit on
    // while the same text is sought and its page is on screen, otherwise from the page on
    // screen; past the last page it goes on from the first, once round. Shows the hit's page
    // and marks it; false only when no page holds the text.
    bool findText(const QString &text);
    int markedItem() const { return m_markedItem; }

    // The actions without their dialogs; failures raise, a cancelled step raises EAbort.
    void exportToPdf(const QString &path);
    // The status line names the file printed to, or the printer.
    void printTo(QPrinter &printer);
    void savePrepared(const QString &path);
    // Shows a saved prepared report; a damaged or foreign file changes nothing.
    void openPrepared(const QString &path);

    // The printer the preview prints on and whose page its page setup sets: kept while the
    // preview lives, with what the person chose in the print dialog. It gets the report's
    // paper and orientation when it is made and whenever the report's paper changes.
    QPrinter &printer();

    // The file name (no folder) the save and export dialogs propose.
    QString proposedFileName(const QString &extension) const;

    void refresh();                          // after the report was prepared again
    TfrxPreviewPage *pageView() const { return m_view; }
    // "Página 2 de 10, 100 %"
    QString statusText() const;
    // What the last action said in the status line ("" when it said nothing).
    QString statusMessage() const;

    // The tool rows (file actions; pages, zoom and find).
    QToolBar *fileBar() const { return m_fileBar; }
    QToolBar *pageBar() const { return m_pageBar; }
    QComboBox *zoomBox() const { return m_zoomBox; }
    QLineEdit *findEdit() const { return m_findEdit; }

private:
    QAction *addAction(QToolBar *bar, const QString &text, const QString &tip, int icon,
                       const QString &themeIcon, void (TfrxPreviewForm::*slot)());
    void buildToolBars();
    void showCurrent();
    void showMessage(const QString &message);
    void printWithDialog();
    void exportWithDialog();
    void saveWithDialog();
    void openWithDialog();
    void pageSetup();
    void findNext();
    void zoomFromBox();
    QString proposedPath(const QString &extension) const;
    void rememberFolder(const QString &path);
    void reportError(const QString &message);

    TfrxReport &m_report;
    TfrxPreviewPage *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QToolBar *m_fileBar = nullptr;
    QToolBar *m_pageBar = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_statusPage = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    std::optional<QPageLayout> m_printerPage;   // the report's paper as last given to it
    QString m_folder;                 // where the last file was saved or opened
    double m_zoom = 1.0;
    int m_page = 0;
    QString m_findText;
    int m_findPage = -1;              // the last hit; -1 none
    int m_findItem = -1;
    int m_markedItem = -1;
};
