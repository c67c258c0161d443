/*
 * Translates band kinds to and from the names used in report definitions, with both directions
 * searching the same table.
 */
#include "frxband.h"

namespace {
struct KindName
{
    TfrxBandKind kind;
    const char *name;
};
// A kind added to TfrxBandKind needs a row here; without it kindName returns a null string and
// kindFromName rejects its name.
constexpr KindName kKindNames[] = {
    {TfrxBandKind::ReportTitle, "reportTitle"},   {TfrxBandKind::ReportSummary, "reportSummary"},
    {TfrxBandKind::PageHeader, "pageHeader"},     {TfrxBandKind::PageFooter, "pageFooter"},
    {TfrxBandKind::Header, "header"},             {TfrxBandKind::Footer, "footer"},
    {TfrxBandKind::MasterData, "masterData"},     {TfrxBandKind::DetailData, "detailData"},
    {TfrxBandKind::GroupHeader, "groupHeader"},   {TfrxBandKind::GroupFooter, "groupFooter"},
    {TfrxBandKind::Child, "child"},
};
} // namespace

TfrxBand::TfrxBand(const QString &name, TfrxBandKind kind, QObject *parent)
    : TfrxComponent(name, parent), m_kind(kind)
{
}

bool TfrxBand::isDataBand() const
{
    return m_kind == TfrxBandKind::MasterData || m_kind == TfrxBandKind::DetailData;
}

QString TfrxBand::kindName(TfrxBandKind kind)
{
    for (const KindName &k : kKindNames) {
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    }
    return QString();
}

// Leaves kind untouched when no name matches, so the caller must test the result before using it.
bool TfrxBand::kindFromName(const QString &name, TfrxBandKind &kind)
{
    for (const KindName &k : kKindNames) {
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}
