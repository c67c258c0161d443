/*
 * Lays out a report page by page: it walks the data bands over their datasets, turns each band
 * into positioned primitives and hands finished pages to a collection or a sink. Both prepare
 * overloads go through run, which opens a page, shows the bands in order and closes the last page.
 * A band passes from showBand to layoutBand, which measures and places its objects from the band's
 * own top, and then to emitItems, which moves them to page coordinates. The current page, m_curY,
 * m_bottom and m_pageHasData are shared by these steps, so startPage must run before a band is
 * shown.
 */
#include "frxengine.h"

#include "exceptions.h"
#include "formatting.h"
#include "frxband.h"
#include "frxlineview.h"
#include "frxmemoview.h"
#include "frxpictureview.h"
#include "frxreport.h"
#include "frxscriptengine.h"
#include "frxshapeview.h"
#include "frxtextlayout.h"
#include "frxvalue.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Stands in for the page count until the last page is known.
const QString kTotalPagesMark = QStringLiteral("\uE000TotalPages#\uE000");

// Dataset."field", with or without the angle brackets.
const QRegularExpression &fieldPattern()
{
    // The pattern is anchored at both ends, so it matches only when the whole expression is one
    // field: <Orders."Total"> gives Orders and Total, while <Orders."Total"> * 2 does not match
    // and is left to the script.
    static const QRegularExpression re(
        QStringLiteral("^<?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*\"([^\"]+)\"\\s*>?$"));
    return re;
}

const QRegularExpression &namePattern()
{
    // The capture leaves out the brackets but keeps a trailing #, so <Page#> and Page# both give
    // Page#, the spelling variableValue compares with.
    static const QRegularExpression re(QStringLiteral("^<?([A-Za-z_][A-Za-z0-9_]*#?)>?$"));
    return re;
}

} // namespace

TfrxEngine::TfrxEngine(TfrxReport &report) : m_report(report)
{
    // Scripts look names up through variableValue too, so a name gives the same value in a script
    // and in a memo. The callback holds this engine's address and must not be called after the
    // engine is gone.
    m_script = std::make_unique<TfrxScriptEngine>(
        report, [this](const QString &name, bool &found) { return variableValue(name, found); });
}

// Defined where TfrxScriptEngine is a complete type, which unique_ptr needs in order to delete it.
TfrxEngine::~TfrxEngine() = default;

// Tries the built-in names first, then OnGetValue, then the report's Variables, so neither of the
// last two can replace a built-in. found tells an unknown name apart from a known one whose value
// is empty.
QVariant TfrxEngine::variableValue(const QString &name, bool &found)
{
    found = true;
    if (name == QLatin1String("Page#"))
        return m_pageNo;
    if (name == QLatin1String("TotalPages#")) {
        // The flag makes the replacement pass run later; without it the mark would stay in the
        // printed text.
        m_usesTotalPages = true;
        return kTotalPagesMark;
    }
    // The last entry counts rows of the innermost data band running now; outside data bands the
    // list is empty and the result is 0.
    if (name == QLatin1String("Line#"))
        return m_lines.isEmpty() ? 0 : m_lines.last();
    if (name == QLatin1String("Date"))
        return DateToStr(m_printTime);
    if (name == QLatin1String("Time"))
        return TimeToStr(m_printTime);
    if (m_report.OnGetValue) {
        const QVariant v = m_report.OnGetValue(name);
        // An invalid QVariant means the handler does not know the name, and the search goes on.
        if (v.isValid())
            return v;
    }
    if (m_report.Variables.contains(name))
        return m_report.Variables.value(name);
    found = false;
    return QVariant();
}

void TfrxEngine::prepare(TfrxPreparedPages &pages)
{
    pages.clear();
    m_pages = &pages;
    // endPage picks its destination by m_sink, so it has to be null for pages to reach the
    // collection.
    m_sink = nullptr;
    m_knownTotal = -1;
    try {
        run();
    } catch (...) {
        // A failed or cancelled run leaves no partial result: the pages finished so far are
        // dropped before the error goes on to the caller.
        pages.clear();
        m_pages = nullptr;
        throw;
    }

    // The count is final only once run has returned, so the marks are replaced in the stored pages
    // afterwards.
    if (m_usesTotalPages) {
        const QString total = QString::number(pages.count());
        for (int p = 0; p < pages.count(); ++p) {
            for (TfrxPrimitive &item : pages.page(p).items) {
                if (item.kind == TfrxPrimitive::Text && item.text.contains(kTotalPagesMark))
                    item.text.replace(kTotalPagesMark, total);
            }
        }
    }
    m_pages = nullptr;
}

// Sends each page to the sink as soon as it ends, so the total must be known beforehand; endPage
// writes it into the page before handing it over. A negative total turns that replacement off.
// Returns the number of pages made.
int TfrxEngine::prepare(TfrxPageSink &sink, int totalPages)
{
    m_pages = nullptr;
    m_sink = &sink;
    m_knownTotal = totalPages;
    try {
        run();
    } catch (...) {
        m_sink = nullptr;
        m_page = TfrxPreparedPage();
        throw;
    }
    m_sink = nullptr;
    return m_pageCount;
}

// Decides by searching the script, band conditions, memo texts and highlight conditions, without
// running anything. A plain mention of the name is enough, so true means that the total may be
// needed, not that it will be printed.
bool TfrxEngine::usesTotalPages(const TfrxReport &report)
{
    const QLatin1String name("TotalPages#");
    if (report.ScriptText().contains(name, Qt::CaseInsensitive))
        return true;
    for (const TfrxBand *band : report.bands()) {
        if (band->condition.contains(name, Qt::CaseInsensitive))
            return true;
        for (const TfrxComponent *o : band->objects) {
            const auto *memo = qobject_cast<const TfrxMemoView *>(o);
            if (!memo)
                continue;
            if ((memo->isDesignText() && memo->text().contains(name, Qt::CaseInsensitive))
                || memo->highlight.condition.contains(name, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

// Clears what an earlier run left, so one engine can prepare again. The print time is fixed once
// here, which keeps Date and Time equal on every page.
void TfrxEngine::run()
{
    m_pageNo = 0;
    m_pageCount = 0;
    m_lines.clear();
    m_usesTotalPages = false;
    m_lastPicture.clear();
    m_pictures.clear();
    const QDateTime when = m_report.printDateTime();
    m_printTime = when.isValid() ? fromQDateTime(when) : Now();

    m_pageHeader = m_pageFooter = nullptr;
    TfrxBand *title = nullptr;
    TfrxBand *summary = nullptr;
    QList<TfrxBand *> masters;
    // If a kind other than MasterData occurs more than once, the last band of that kind wins.
    // Master bands are collected in report order.
    for (TfrxBand *band : m_report.bands()) {
        switch (band->kind()) {
        case TfrxBandKind::PageHeader: m_pageHeader = band; break;
        case TfrxBandKind::PageFooter: m_pageFooter = band; break;
        case TfrxBandKind::ReportTitle: title = band; break;
        case TfrxBandKind::ReportSummary: summary = band; break;
        case TfrxBandKind::MasterData:
            // A band with a master of its own is left out here because runDataBand reaches it
            // through its master's details; listing it too would print it twice.
            if (!band->master)
                masters << band;
            break;
        default: break;
        }
    }

    // The script starts before the first page because startPage shows the page header, whose
    // onBeforePrint may call a script procedure.
    m_script->start();
    startPage();
    showBand(title);
    for (TfrxBand *master : masters)
        runDataBand(master);
    showBand(summary);
    endPage();
}

// Callers can use the result without a null test: a missing dataset raises an error naming its
// owner.
TfrxDataSet *TfrxEngine::requireDataSet(const QString &name, const QString &owner)
{
    TfrxDataSet *ds = m_report.dataSet(name);
    if (!ds)
        throw EReportError(QStringLiteral("El conjunto de datos \"%1\" de \"%2\" no está "
                                          "asignado al reporte.").arg(name, owner));
    return ds;
}

// --- pages -----------------------------------------------------------------------------------

void TfrxEngine::startPage()
{
    const TfrxPageSettings &s = m_report.PageSettings();
    m_page = TfrxPreparedPage();
    m_page.size = s.sizePx();
    m_page.widthMm = s.widthMm();
    m_page.heightMm = s.heightMm();
    m_page.landscape = s.landscape;
    ++m_pageNo;
    m_left = TfrxPageSettings::mmToPx(s.leftMargin);
    m_curY = TfrxPageSettings::mmToPx(s.topMargin);
    const double footer = m_pageFooter && m_pageFooter->visible() ? m_pageFooter->height() : 0;
    // Lowest position a band may reach, with the footer's height kept free. With a page height of
    // 1000, a bottom margin of 40 and a footer of 60, m_bottom is 900.
    m_bottom = m_page.size.height() - TfrxPageSettings::mmToPx(s.bottomMargin) - footer;
    // The page header does not count as data. A band too tall for any page can then tell that a
    // further page would give it no more room.
    m_pageHasData = false;
    showPageBand(m_pageHeader, false);
}

void TfrxEngine::endPage()
{
    showPageBand(m_pageFooter, true);
    // Counted before OnProgress is called, so the handler gets 1 for the first finished page. If
    // it returns false, EAbort leaves through prepare, which does the clean-up.
    ++m_pageCount;
    if (m_knownTotal >= 0 && m_usesTotalPages) {
        const QString total = QString::number(m_knownTotal);
        for (TfrxPrimitive &item : m_page.items) {
            if (item.kind == TfrxPrimitive::Text && item.text.contains(kTotalPagesMark))
                item.text.replace(kTotalPagesMark, total);
        }
    }
    if (m_report.OnProgress && !m_report.OnProgress(TfrxProgressStep::Preparing,
                                                    m_pageCount, 0))
        throw EAbort(QStringLiteral("Preparación del reporte cancelada."));
    if (m_sink) {
        m_sink->addPage(m_page);
        m_page = TfrxPreparedPage();
    } else {
        m_page.items.squeeze();
        m_pages->addPage(std::move(m_page));
        // Moving the page away leaves it in an unspecified state, so a fresh one is assigned
        // before further use.
        m_page = TfrxPreparedPage();
    }
}

void TfrxEngine::newPage()
{
    endPage();
    startPage();
}

// Places a band without checking the room left. It must not go through showBand, which can call
// newPage and so come back here.
void TfrxEngine::showPageBand(TfrxBand *band, bool atBottom)
{
    if (!band)
        return;
    // The procedure runs before visible() is read, so a script can hide or show the band for this
    // page.
    if (!band->onBeforePrint.isEmpty())
        m_script->callProcedure(band->onBeforePrint, band->name());
    if (band->visible()) {
        QVector<TfrxPrimitive> items;
        double h = 0;
        layoutBand(band, items, h);
        if (atBottom) {
            // The footer is placed by its laid-out height, so its bottom edge sits on the bottom
            // margin even if it has grown.
            const double y = m_page.size.height()
                             - TfrxPageSettings::mmToPx(m_report.PageSettings().bottomMargin) - h;
            emitItems(items, y);
        } else {
            emitItems(items, m_curY);
            m_curY += h;
        }
    }
}

// --- bands -----------------------------------------------------------------------------------

void TfrxEngine::runDataBand(TfrxBand *band)
{
    TfrxDataSet *ds = requireDataSet(band->dataSet, band->name());
    ds->First();
    // With printIfEmpty an empty dataset still shows the band's header and footer; the row loop
    // and the group bands are skipped.
    if (ds->Eof() && !band->printIfEmpty)
        return;
    showBand(band->header);

    const int levels = int(band->groups.size());
    QVector<QVariant> last(levels);
    bool first = true;
    // Each running data band has its own counter, so a detail starts again at 1 and the master's
    // count is intact when it returns. The header above and the footer below are shown outside
    // this counter.
    m_lines.append(0);
    while (!ds->Eof()) {
        int changed = -1;
        QVector<QVariant> values(levels);
        // Finds the outermost group whose value changed. All levels are evaluated even after a
        // change is found, because the whole row is kept in last for the next comparison.
        for (int i = 0; i < levels; ++i) {
            TfrxBand *group = band->groups.at(i);
            values[i] = expressionValue(group->condition, group->name(), false);
            if (changed < 0 && (first || values.at(i) != last.at(i)))
                changed = i;
        }
        // A change also restarts every group inside it. Going from (A, 1) to (B, 1) gives changed
        // = 0, so both groups end and both begin again although the inner value is the same.
        if (changed >= 0) {
            if (!first) {
                // The footers belong to the group just ended: show them on its last row.
                ds->Prior();
                showGroupFooters(band, changed);
                ds->Next();
            }
            for (int i = changed; i < levels; ++i)
                showBand(band->groups.at(i));
        }
        last = values;
        first = false;
        // Counted before the band is shown so that the first row reads 1. A row skipped for its
        // empty details is counted as well, which leaves a gap in the numbers.
        ++m_lines.last();
        if (band->printIfDetailEmpty || band->details.isEmpty() || !detailsEmpty(band)) {
            showBand(band);
            for (TfrxBand *detail : band->details)
                runDataBand(detail);
        }
        ds->Next();
    }
    // first is still true when there were no rows, and then no group was opened that needs
    // closing. Level 0 closes all of them.
    if (!first)
        showGroupFooters(band, 0);
    m_lines.removeLast();
    showBand(band->footer);
}

// True only if none of the band's details has a record; one filled detail is enough to print the
// master row.
bool TfrxEngine::detailsEmpty(TfrxBand *band)
{
    for (TfrxBand *detail : band->details) {
        if (requireDataSet(detail->dataSet, detail->name())->RecordCount() > 0)
            return false;
    }
    return true;
}

// Goes from the innermost group outwards, so footers close in the reverse order of the headers.
// showBand ignores a group without a footer.
void TfrxEngine::showGroupFooters(TfrxBand *band, int fromLevel)
{
    for (int i = int(band->groups.size()) - 1; i >= fromLevel; --i)
        showBand(band->groups.at(i)->groupFooter);
}

// Accepts null, which callers rely on for optional headers, footers, title and summary.
void TfrxEngine::showBand(TfrxBand *band)
{
    if (!band)
        return;
    // On a page without data the break is skipped, since it would leave a page with no data bands
    // behind.
    if (band->startNewPage && m_pageHasData)
        newPage();
    if (!band->onBeforePrint.isEmpty())
        m_script->callProcedure(band->onBeforePrint, band->name());
    if (band->visible()) {
        QVector<TfrxPrimitive> items;
        double h = 0;
        // Layout comes before the room is tested because growing texts can change h.
        layoutBand(band, items, h);
        if (band->allowSplit) {
            emitSplitting(items, h);
        } else {
            // The 0.01 absorbs rounding, so a band that fits exactly stays. On a page without data
            // the band is printed even if it is too tall; otherwise new pages would follow without
            // end.
            if (m_curY + h > m_bottom + 0.01 && m_pageHasData)
                newPage();
            emitItems(items, m_curY);
            m_curY += h;
        }
        m_pageHasData = true;
    }
    // The child goes through showBand itself, so it can break the page and have a child of its
    // own. A hidden band still passes control on if printChildIfInvisible is set.
    if (band->child && (band->visible() || band->printChildIfInvisible))
        showBand(band->child);
}

void TfrxEngine::emitItems(const QVector<TfrxPrimitive> &items, double top)
{
    // Each item is copied because the translation must not touch the caller's list, whose
    // positions are relative to the band.
    for (TfrxPrimitive item : items) {
        item.rect.translate(m_left, top);
        m_page.items.append(std::move(item));
    }
}

void TfrxEngine::emitSplitting(QVector<TfrxPrimitive> items, double height)
{
    // What does not fit goes on to the next pages; texts break between their lines.
    while (m_curY + height > m_bottom + 0.01) {
        QVector<TfrxPrimitive> head, tail;
        double tailHeight = 0;
        // The cut is measured from the band's top. With m_curY at 800, m_bottom at 900 and a
        // height of 250, the first 100 units are split off for this page.
        const double room = m_bottom - m_curY;
        if (room <= 0 || !splitItems(items, room, head, tail, tailHeight)) {
            if (!m_pageHasData)
                break;   // not even an empty page holds a line: print it as it is
            // The items stay as they were and are tried again with a full page of room. startPage
            // clears m_pageHasData, so a second failure takes the break above and the loop ends.
            newPage();
            continue;
        }
        emitItems(head, m_curY);
        newPage();
        m_pageHasData = true;
        items = tail;
        height = tailHeight;
    }
    emitItems(items, m_curY);
    m_curY += height;
}

// Shares the items between head, above the cut, and tail, whose positions start again from the top
// of the next page. Returns false if nothing went into head; the caller then drops both lists and
// keeps its own items.
bool TfrxEngine::splitItems(const QVector<TfrxPrimitive> &items, double cut,
                            QVector<TfrxPrimitive> &head, QVector<TfrxPrimitive> &tail,
                            double &tailHeight)
{
    tailHeight = 0;
    bool progress = false;
    for (const TfrxPrimitive &item : items) {
        // A line's rectangle may have a negative width or height, so it is normalized to make
        // bottom() the lower edge.
        const QRectF r = item.kind == TfrxPrimitive::Line ? item.rect.normalized() : item.rect;
        if (r.bottom() <= cut + 0.01) {
            head << item;
            progress = true;
            continue;
        }
        TfrxPrimitive rest = item;
        if (r.top() >= cut) {
            // Keeps the distance below the cut: a top of 130 with a cut at 100 becomes 30.
            rest.rect.translate(0, -cut);
        } else if (item.kind == TfrxPrimitive::Text) {
            QString first, second;
            TfrxTextLayout::split(*item.style, item.text, item.rect.width(), cut - r.top(), first,
                                  second);
            if (!first.isEmpty()) {
                TfrxPrimitive part = item;
                part.text = first;
                part.rect.setBottom(cut);
                head << part;
                progress = true;
            }
            if (!first.isEmpty() && second.isEmpty())
                continue;   // the whole text fits above the cut
            // If not even one line fits, the whole text moves on. The height is measured again for
            // the remaining text, as the designed height no longer applies.
            rest.text = first.isEmpty() ? item.text : second;
            rest.rect = QRectF(r.left(), 0, r.width(),
                               TfrxTextLayout::height(*item.style, rest.text, r.width()));
        } else if (item.kind == TfrxPrimitive::Picture) {
            // A picture is not cut; it moves whole to the top of the next page and does not count
            // as progress.
            rest.rect.moveTop(0);
        } else {
            // Rules and frames go on, cut at the page's edge.
            TfrxPrimitive part = item;
            // With edges at 20 and 150 and a cut at 100, the head gets 20 to 100 and the tail 0 to
            // 50.
            part.rect = QRectF(r.left(), r.top(), r.width(), cut - r.top());
            head << part;
            progress = true;
            rest.rect = QRectF(r.left(), 0, r.width(), r.bottom() - cut);
        }
        // The tail is only as high as its lowest item, so blank space at the foot of the band is
        // not carried over.
        tailHeight = qMax(tailHeight, rest.rect.bottom());
        tail << rest;
    }
    return progress;
}

// Works in passes that depend on each other: measure the texts, move what lies below them, settle
// the band's height, then build the primitives. Results are relative to the band, and the objects
// themselves keep their designed rectangles.
void TfrxEngine::layoutBand(TfrxBand *band, QVector<TfrxPrimitive> &items, double &height)
{
    struct Placed
    {
        TfrxComponent *object;
        // The designed rectangle is kept beside the final one because later steps decide what lies
        // below what by the design, not by positions already moved.
        QRectF design;
        QRectF rect;
        QString text;
    };
    QVector<Placed> placed;
    placed.reserve(band->objects.size());
    bool anyGrowth = false;
    for (TfrxComponent *o : band->objects) {
        if (!o->visible())
            continue;
        Placed p{o, o->rect(), o->rect(), QString()};
        if (auto *memo = qobject_cast<TfrxMemoView *>(o)) {
            p.text = memoText(memo);
            if (o->stretchMode == TfrxStretchMode::Grow
                || o->stretchMode == TfrxStretchMode::ActualHeight) {
                const double needed = TfrxTextLayout::height(*memo->style(), p.text, o->width());
                // Grow never goes below the designed height, while ActualHeight may also shrink.
                const double h = o->stretchMode == TfrxStretchMode::Grow
                                     ? qMax(o->height(), needed) : needed;
                // Adding 1 to both sides is needed because qFuzzyCompare is unreliable when a
                // value is at or near zero.
                if (!qFuzzyCompare(h + 1, o->height() + 1)) {
                    p.rect.setHeight(h);
                    anyGrowth = true;
                }
            }
        }
        placed.append(p);
    }

    if (anyGrowth) {
        // Objects below a grown object move down with it, in top-to-bottom order.
        QVector<int> order(placed.size());
        // Indexes are sorted instead of placed itself, so the primitives still come out in the
        // band's object order.
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return placed.at(a).design.top() < placed.at(b).design.top();
        });
        for (int k = 0; k < order.size(); ++k) {
            Placed &p = placed[order.at(k)];
            if (p.object->shiftMode == TfrxShiftMode::Never)
                continue;
            // Starts at 0, so an object that shrank does not pull others up.
            double delta = 0;
            for (int m = 0; m < k; ++m) {
                const Placed &above = placed.at(order.at(m));
                if (above.design.bottom() > p.design.top() + 0.01)
                    continue;
                if (p.object->shiftMode == TfrxShiftMode::WhenOverlapped
                    && (above.design.right() <= p.design.left()
                        || above.design.left() >= p.design.right()))
                    continue;
                // The largest shift wins. If A grows from 0-20 to 0-50, B designed at 25 moves by
                // 30 to 55. An object below B then also gets 30 from B, which was moved earlier in
                // this order.
                delta = qMax(delta, above.rect.bottom() - above.design.bottom());
            }
            p.rect.moveTop(p.design.top() + delta);
        }
    }

    height = band->height();
    if (band->stretched) {
        for (const Placed &p : placed) {
            // MaxHeight objects take their height from the band, so they have no say in it; they
            // are stretched once the height is settled.
            if (p.object->stretchMode != TfrxStretchMode::MaxHeight)
                height = qMax(height, p.rect.bottom());
        }
    }

    items.reserve(placed.size());
    for (Placed &p : placed) {
        if (p.object->stretchMode == TfrxStretchMode::MaxHeight)
            p.rect.setBottom(qMax(p.rect.top(), height));
        TfrxPrimitive item;
        item.rect = p.rect;
        item.name = p.object->name();
        if (auto *memo = qobject_cast<TfrxMemoView *>(p.object)) {
            item.kind = TfrxPrimitive::Text;
            item.text = p.text;
            item.style = memo->style();
            // The condition is evaluated on the raw value, not on display text, and again for each
            // showing of the band, so the style can differ from row to row.
            if (!memo->highlight.condition.isEmpty()
                && m_script->isTrue(expressionValue(memo->highlight.condition, memo->name(),
                                                    false)))
                item.style = memo->highlightStyle();
        } else if (auto *pic = qobject_cast<TfrxPictureView *>(p.object)) {
            item.kind = TfrxPrimitive::Picture;
            item.center = pic->center;
            item.keepAspect = pic->keepAspect;
            item.stretch = pic->stretch;
            if (!pic->dataSet.isEmpty()) {
                TfrxDataSet *ds = requireDataSet(pic->dataSet, pic->name());
                if (!ds->hasField(pic->field))
                    throw EReportError(QStringLiteral("El campo \"%1\" de \"%2\" no existe en el "
                                                      "conjunto de datos \"%3\".")
                                           .arg(pic->field, pic->name(), pic->dataSet));
                const QVariant v = ds->value(pic->field);
                // A null field leaves the image empty but still emits the item.
                if (!frxIsNull(v))
                    item.image = pictureOf(pic, v.toByteArray());
            } else {
                item.image = pic->picture;
            }
        } else if (auto *line = qobject_cast<TfrxLineView *>(p.object)) {
            item.kind = TfrxPrimitive::Line;
            item.color = line->color;
            item.lineWidth = line->lineWidth;
        } else if (auto *shape = qobject_cast<TfrxShapeView *>(p.object)) {
            item.kind = TfrxPrimitive::Rect;
            item.color = shape->frameColor;
            item.lineWidth = shape->frameWidth;
            item.fill = shape->fill;
        } else {
            continue;
        }
        items.append(std::move(item));
    }
}

QImage TfrxEngine::pictureOf(TfrxPictureView *picture, const QByteArray &bytes)
{
    // Looks first at the picture this object showed last, then at the store shared by all objects,
    // and decodes only if both fail. Comparing addresses first avoids a byte comparison when the
    // buffer is the same.
    LastPicture &last = m_lastPicture[picture];
    if (last.valid && (bytes.constData() == last.bytes.constData() || bytes == last.bytes))
        return last.image;
    // A few distinct pictures are kept; a report with a new one on every row decodes each.
    constexpr int kKeep = 32;
    auto it = m_pictures.constFind(bytes);
    QImage image;
    if (it != m_pictures.constEnd()) {
        image = it.value();
    } else {
        image = TfrxPictureView::imageFromBlob(bytes);
        // A full store is emptied as a whole. Each object's last picture is held separately and
        // survives this.
        if (m_pictures.size() >= kKeep)
            m_pictures.clear();
        m_pictures.insert(bytes, image);
    }
    last.bytes = bytes;
    last.image = image;
    last.valid = true;
    return image;
}

// --- texts -----------------------------------------------------------------------------------

QString TfrxEngine::memoText(TfrxMemoView *memo)
{
    QString text;
    // Text that is not design text is taken literally; only design text has its expressions
    // evaluated.
    if (!memo->isDesignText()) {
        text = memo->text();
    } else {
        for (const TfrxTextSegment &s : memo->segments())
            text += s.expression ? expressionText(s.text, memo->name()) : s.text;
    }
    if (text.contains(QLatin1Char('\r')))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString TfrxEngine::expressionText(const QString &expression, const QString &owner)
{
    return frxValueText(expressionValue(expression, owner, true));
}

// Tries a single field, then a single name, and leaves the rest to the script. display affects
// only fields: true gives the dataset's display text, false the raw value that group comparisons
// and conditions need.
QVariant TfrxEngine::expressionValue(const QString &expression, const QString &owner,
                                     bool display)
{
    const QRegularExpressionMatch field = fieldPattern().match(expression);
    if (field.hasMatch()) {
        TfrxDataSet *ds = requireDataSet(field.captured(1), owner);
        const QString name = field.captured(2);
        if (!ds->hasField(name))
            throw EReportError(QStringLiteral("El campo \"%1\" de \"%2\" no existe en el conjunto "
                                              "de datos \"%3\".")
                                   .arg(name, owner, field.captured(1)));
        return display ? QVariant(ds->displayText(name)) : ds->value(name);
    }
    const QRegularExpressionMatch simple = namePattern().match(expression);
    if (simple.hasMatch()) {
        bool found = false;
        const QVariant v = variableValue(simple.captured(1), found);
        if (found)
            return v;
        // A name unknown to variableValue may still be a script global, which evaluate below
        // resolves. Checking here lets the error name both the variable and its owner.
        if (!m_script->hasGlobal(simple.captured(1)))
            throw EReportError(QStringLiteral("La variable \"%1\" de \"%2\" no existe ni tiene "
                                              "valor.").arg(simple.captured(1), owner));
    }
    return m_script->evaluate(expression, owner);
}
