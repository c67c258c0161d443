#pragma once

#include "frxcomponent.h"

#include <QList>

enum class TfrxBandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    Header,        // once before the rows of a data band
    Footer,        // once after the rows of a data band
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Child
};

// A band of the page design, with the objects placed on it and its links to other bands.
class TfrxBand : public TfrxComponent
{
    Q_OBJECT

public:
    TfrxBand(const QString &name, TfrxBandKind kind, QObject *parent = nullptr);

    TfrxBandKind kind() const { return m_kind; }
    bool isDataBand() const;
    QList<TfrxComponent *> objects;    // owned as QObject children, in drawing order

    QString onBeforePrint;             // script procedure run before the band prints
    bool stretched = false;            // grows with the objects that grow
    bool startNewPage = false;
    bool allowSplit = false;           // may continue on the next page when too tall
    TfrxBand *child = nullptr;         // printed right after this band
    bool printChildIfInvisible = false;

    // Data bands.
    QString dataSet;
    TfrxBand *master = nullptr;        // detail bands: their master
    QList<TfrxBand *> details;         // printed for each row, in order
    QList<TfrxBand *> groups;          // group headers, outermost first
    TfrxBand *header = nullptr;
    TfrxBand *footer = nullptr;
    bool printIfDetailEmpty = true;
    bool printIfEmpty = true;          // header and footer also when there is no row

    // Group headers.
    QString condition;
    TfrxBand *dataBand = nullptr;
    TfrxBand *groupFooter = nullptr;

    static QString kindName(TfrxBandKind kind);
    static bool kindFromName(const QString &name, TfrxBandKind &kind);

private:
    TfrxBandKind m_kind;
};
