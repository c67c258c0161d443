#pragma once

#include "datetime.h"
#include "frxpreparedpages.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QVariant>
#include <QVector>
#include <memory>

class TfrxBand;
class TfrxComponent;
class TfrxDataSet;
class TfrxMemoView;
class TfrxPictureView;
class TfrxReport;
class TfrxScriptEngine;

// Takes each page as soon as it is laid out; the engine lets go of the page afterwards.
class TfrxPageSink
{
public:
    virtual ~TfrxPageSink() = default;
    virtual void addPage(const TfrxPreparedPage &page) = 0;
};

// Walks a report's bands over its datasets and lays them out into prepared pages. Each page is
// laid out once, as the bands reach it; the total page count is filled in at the end, or as
// each page is handed over when the count is known beforehand.
class TfrxEngine
{
public:
    explicit TfrxEngine(TfrxReport &report);
    ~TfrxEngine();

    // Keeps every page in pages.
    void prepare(TfrxPreparedPages &pages);
    // Hands every page to sink and keeps none; totalPages (when not negative) is what
    // [TotalPages#] prints. Returns the number of pages.
    int prepare(TfrxPageSink &sink, int totalPages = -1);
    // Whether anything in the report's definition can print the page count.
    static bool usesTotalPages(const TfrxReport &report);

    // The value of a report variable: the engine's own ([Page#], [TotalPages#], [Line#],
    // [Date], [Time]), then the report's get-value event, then the variable list.
    QVariant variableValue(const QString &name, bool &found);

private:
    void runDataBand(TfrxBand *band);
    void showGroupFooters(TfrxBand *band, int fromLevel);
    bool detailsEmpty(TfrxBand *band);
    void showBand(TfrxBand *band);
    void showPageBand(TfrxBand *band, bool atBottom);
    void layoutBand(TfrxBand *band, QVector<TfrxPrimitive> &items, double &height);
    void emitItems(const QVector<TfrxPrimitive> &items, double top);
    void emitSplitting(QVector<TfrxPrimitive> items, double height);
    static bool splitItems(const QVector<TfrxPrimitive> &items, double cut,
                           QVector<TfrxPrimitive> &head, QVector<TfrxPrimitive> &tail,
                           double &tailHeight);
    void run();
    void startPage();
    void endPage();
    QImage pictureOf(TfrxPictureView *picture, const QByteArray &bytes);
    void newPage();
    TfrxDataSet *requireDataSet(const QString &name, const QString &owner);
    QString memoText(TfrxMemoView *memo);
    QString expressionText(const QString &expression, const QString &owner);
    QVariant expressionValue(const QString &expression, const QString &owner, bool display);

    TfrxReport &m_report;
    std::unique_ptr<TfrxScriptEngine> m_script;
    TfrxPreparedPages *m_pages = nullptr;   // the pages kept, or
    TfrxPageSink *m_sink = nullptr;         // where they go as they are done
    int m_knownTotal = -1;
    int m_pageCount = 0;
    TfrxPreparedPage m_page;
    TfrxBand *m_pageHeader = nullptr;
    TfrxBand *m_pageFooter = nullptr;
    double m_curY = 0;
    double m_bottom = 0;
    double m_left = 0;
    bool m_pageHasData = false;
    int m_pageNo = 0;
    QVector<int> m_lines;
    TDateTime m_printTime = 0;
    bool m_usesTotalPages = false;
    // Pictures read from data, decoded once: the last bytes of each object, and the others
    // met so far, so every page shares one image (and the PDF holds it once).
    struct LastPicture
    {
        QByteArray bytes;
        QImage image;
        bool valid = false;
    };
    QHash<const TfrxPictureView *, LastPicture> m_lastPicture;
    QHash<QByteArray, QImage> m_pictures;
};
