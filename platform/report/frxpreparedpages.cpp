/*
 * Keeps the prepared pages in order, searches their texts and writes them out as plain text, with
 * an entry per page and per item. addPage() fills the list that find() and dump() walk without
 * changing it. dump() relies on the small functions above it to round numbers, escape texts and
 * name alignments and frames.
 */
#include "frxpreparedpages.h"

#include <QStringList>

namespace {

QString num(double v)
{
    // One decimal, with a point in any locale. A tiny negative such as -0.04 rounds to "-0.0" and
    // becomes "0.0", so rounding noise around zero does not show as a difference.
    QString s = QString::number(v, 'f', 1);
    return s == QLatin1String("-0.0") ? QStringLiteral("0.0") : s;
}

QString quoted(const QString &text)
{
    QString s = text;
    // Backslashes go first: done last, this would double the ones the other steps put in, and a
    // line break could no longer be told from a backslash and an n typed in the text.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('"'), QLatin1String("\\\""));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString alignText(Qt::Alignment a)
{
    // The first flag that matches decides, and none means left and top: Qt::AlignCenter gives
    // "center|center", Qt::AlignJustify alone "justify|top".
    QString h = QStringLiteral("left");
    if (a & Qt::AlignHCenter)
        h = QStringLiteral("center");
    else if (a & Qt::AlignRight)
        h = QStringLiteral("right");
    else if (a & Qt::AlignJustify)
        h = QStringLiteral("justify");
    QString v = QStringLiteral("top");
    if (a & Qt::AlignVCenter)
        v = QStringLiteral("center");
    else if (a & Qt::AlignBottom)
        v = QStringLiteral("bottom");
    return h + QLatin1Char('|') + v;
}

QString frameText(const TfrxFrame &f)
{
    // The letters keep this order whatever was set first: left and bottom give "LB".
    QString s;
    if (f.sides & fsLeft)
        s += QLatin1Char('L');
    if (f.sides & fsTop)
        s += QLatin1Char('T');
    if (f.sides & fsRight)
        s += QLatin1Char('R');
    if (f.sides & fsBottom)
        s += QLatin1Char('B');
    return s;
}

QString textLine(const TfrxPrimitive &p)
{
    // A text item must have a style here; readItem() holds saved files to the same rule.
    const TfrxTextStyle &st = *p.style;
    QStringList parts;
    parts << QStringLiteral("text") << p.name
          << num(p.rect.left()) + QLatin1Char(',') + num(p.rect.top())
          << num(p.rect.width()) + QLatin1Char('x') + num(p.rect.height())
          << quoted(st.font.name) << QString::number(st.font.size);
    // From here on mostly what departs from plain, black, wrapped text is written, so a missing
    // word means the usual value.
    if (st.font.bold)
        parts << QStringLiteral("bold");
    if (st.font.italic)
        parts << QStringLiteral("italic");
    if (st.font.underline)
        parts << QStringLiteral("underline");
    if (st.font.color != QColor(Qt::black))
        parts << QStringLiteral("color=") + st.font.color.name();
    parts << alignText(st.align);
    if (!st.wordWrap)
        parts << QStringLiteral("nowrap");
    if (st.html)
        parts << QStringLiteral("html");
    if (st.frame.sides)
        parts << QStringLiteral("frame=") + frameText(st.frame);
    // name() gives #rrggbb without the alpha, so fills that differ only in opacity come out alike.
    if (st.fill.isValid())
        parts << QStringLiteral("fill=") + st.fill.name();
    parts << quoted(p.text);
    return parts.join(QLatin1Char(' '));
}

} // namespace

TfrxPreparedPage &TfrxPreparedPages::addPage(const TfrxPreparedPage &page)
{
    m_pages.append(page);
    // Use the reference only until the next addPage(), since appending may move the pages in
    // memory.
    return m_pages.last();
}

TfrxPreparedPage &TfrxPreparedPages::addPage(TfrxPreparedPage &&page)
{
    m_pages.append(std::move(page));
    return m_pages.last();
}

bool TfrxPreparedPages::find(const QString &text, int fromPage, int fromItem, int &page,
                             int &item) const
{
    if (text.isEmpty())
        return false;
    for (int p = qMax(0, fromPage); p < m_pages.size(); ++p) {
        const QVector<TfrxPrimitive> &items = m_pages.at(p).items;
        // fromItem counts on the starting page only: from page 2, item 7, the search goes on at
        // page 3, item 0. With a negative fromPage it is ignored and the search starts at the very
        // first item. There is no wrapping round at the end.
        for (int i = (p == fromPage ? qMax(0, fromItem) : 0); i < items.size(); ++i) {
            if (items.at(i).kind == TfrxPrimitive::Text
                && items.at(i).text.contains(text, Qt::CaseInsensitive)) {
                // Set on a match only; on false both keep the caller's values. The starting item
                // is searched too, so finding the next match means starting at item + 1.
                page = p;
                item = i;
                return true;
            }
        }
    }
    return false;
}

QString TfrxPreparedPages::dump() const
{
    QString out;
    for (int p = 0; p < m_pages.size(); ++p) {
        const TfrxPreparedPage &page = m_pages.at(p);
        // Pages are numbered from 1 here, but from 0 in find().
        out += QStringLiteral("page %1 %2x%3\n")
                   .arg(p + 1).arg(num(page.size.width()), num(page.size.height()));
        for (const TfrxPrimitive &it : page.items) {
            switch (it.kind) {
            case TfrxPrimitive::Text:
                out += textLine(it);
                break;
            case TfrxPrimitive::Line:
                // Gives both end points, not a size: left 100 with width -20 prints 80.0 as the
                // end. One arg() call fills all places in a single pass, so a name holding "%2"
                // stays as it is.
                out += QStringLiteral("line %1 %2,%3 %4,%5 %6 %7")
                           .arg(it.name, num(it.rect.left()), num(it.rect.top()),
                                num(it.rect.right()), num(it.rect.bottom()),
                                num(it.lineWidth), it.color.name());
                break;
            case TfrxPrimitive::Rect:
                out += QStringLiteral("rect %1 %2,%3 %4x%5 %6 %7")
                           .arg(it.name, num(it.rect.left()), num(it.rect.top()),
                                num(it.rect.width()), num(it.rect.height()),
                                it.color.name(),
                                it.fill.isValid() ? it.fill.name() : QStringLiteral("none"));
                break;
            case TfrxPrimitive::Picture:
                // Only the picture's pixel size is written, 0x0 for a null one: two different
                // pictures of equal size give the same text.
                out += QStringLiteral("picture %1 %2,%3 %4x%5 image=%6x%7")
                           .arg(it.name, num(it.rect.left()), num(it.rect.top()),
                                num(it.rect.width()), num(it.rect.height()))
                           .arg(it.image.width()).arg(it.image.height());
                break;
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}
