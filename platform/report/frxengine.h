#pragma once

#include "datetime.h"
#include "frxpreparedpages.h"

#include <QVariant>
#include <QVector>
#include <memory>

class TfrxBand;
class TfrxComponent;
class TfrxDataSet;
class TfrxMemoView;
class TfrxReport;
class TfrxScriptEngine;

// Walks a report's bands over its datasets and lays them out into prepared pages. Each page is
// laid out once, as the bands reach it; the total page count is filled in at the end.
class TfrxEngine
{
public:
    explicit TfrxEngine(TfrxReport &report);
    ~TfrxEngine();

    void prepare(TfrxPreparedPages &pages);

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
    void startPage();
    void endPage();
    void newPage();
    TfrxDataSet *requireDataSet(const QString &name, const QString &owner);
    QString memoText(TfrxMemoView *memo);
    QString expressionText(const QString &expression, const QString &owner);
    QVariant expressionValue(const QString &expression, const QString &owner, bool display);

    TfrxReport &m_report;
    std::unique_ptr<TfrxScriptEngine> m_script;
    TfrxPreparedPages *m_pages = nullptr;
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
};
