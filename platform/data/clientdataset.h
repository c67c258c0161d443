#pragma once

#include "dataset.h"

#include <QString>

// The platform's in-memory dataset: fields from its definitions, records appended and
// edited in memory, saved to and loaded from an XML data packet.
class TClientDataSet : public TDataSet
{
public:
    explicit TClientDataSet(QObject *owner = nullptr);

    // Creates the (empty) dataset from the field definitions or persistent fields and opens it.
    void CreateDataSet();
    void EmptyDataSet();                        // removes every record, stays open

    // The XML data packet: <DATAPACKET><METADATA><FIELDS><FIELD .../></FIELDS></METADATA>
    // <ROWDATA><ROW a="..."/></ROWDATA></DATAPACKET>. Loading reads no DTD and resolves no
    // external entity; a packet with either is refused.
    QString SaveToXml() const;
    void LoadFromXml(const QString &xml);       // EDatabaseError for a bad packet
    QString XMLData() const { return SaveToXml(); }
    void setXMLData(const QString &xml) { LoadFromXml(xml); }

protected:
    void InternalOpen() override;

private:
    std::vector<QVector<Variant>> m_pending;
    bool m_hasPending = false;
};
