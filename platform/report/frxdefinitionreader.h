#pragma once

#include <QJsonObject>
#include <QString>

class TfrxReport;
class TfrxBand;
class TfrxComponent;
struct TfrxTextStyle;

// Reads a report definition (JSON) into a report, checking names, kinds and links; every
// fault raises EReportError naming the definition and the band or object at fault.
class TfrxDefinitionReader
{
public:
    TfrxDefinitionReader(TfrxReport &report, const QString &origin);
    void read(const QByteArray &text);

private:
    [[noreturn]] void fail(const QString &detail) const;
    void readPage(const QJsonObject &page);
    void readBand(const QJsonObject &json);
    void readObject(TfrxBand *band, const QJsonObject &json);
    void linkBands();
    QJsonObject withStyles(const QJsonObject &json, const QString &owner) const;
    void readTextStyle(const QJsonObject &json, TfrxTextStyle &style, const QString &owner) const;
    TfrxBand *bandRef(const QJsonObject &json, const char *key, const QString &owner) const;
    void checkKeys(const QJsonObject &json, const QStringList &allowed,
                   const QString &owner) const;
    QString scriptText(const QJsonValue &value) const;

    TfrxReport &m_report;
    QString m_origin;
    QJsonObject m_styles;
    QJsonObject m_defaultFont;
    QHash<TfrxBand *, QJsonObject> m_bandJson;
};
