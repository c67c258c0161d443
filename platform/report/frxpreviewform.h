#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class TfrxPreviewPage;
class TfrxReport;

// The preview window of a prepared report: zoom, page navigation, find, print, PDF export
// and page setup. Prepared pages are shown, never edited.
class TfrxPreviewForm : public QDialog
{
    Q_OBJECT

public:
    explicit TfrxPreviewForm(TfrxReport &report, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);           // 1.0 is 100 %; kept between 10 % and 800 %
    void zoomIn();
    void zoomOut();

    int pageIndex() const { return m_page; }   // 0-based
    int pageCount() const;
    void setPageIndex(int index);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    // Finds the next text that contains the given text (any case), from the last hit on;
    // shows its page and marks it. False when there is no further hit.
    bool findText(const QString &text);
    int markedItem() const { return m_markedItem; }

    void exportToPdf(const QString &path);   // the export button asks for the path
    void printTo(QPrinter &printer);         // the print button asks with a print dialog
    void refresh();                          // after the report was prepared again
    TfrxPreviewPage *pageView() const { return m_view; }
    QString statusText() const;

private:
    void showCurrent();
    void printWithDialog();
    void exportWithDialog();
    void pageSetup();
    void findNext();
    void reportError(const QString &message);

    TfrxReport &m_report;
    TfrxPreviewPage *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    double m_zoom = 1.0;
    int m_page = 0;
    QString m_findText;
    int m_findPage = 0;
    int m_findItem = -1;
    int m_markedItem = -1;
};
