#pragma once

#include "appserver.h"
#include "dataset.h"
#include "param.h"

#include <QStringList>
#include <functional>

class TCustomRemoteServer;

// The suite's client dataset: a statement held as SQL lines, sent with its parameter values to
// a named provider of the application server when it opens; the rows come back and are
// browsed, filtered and searched in memory.
class SClientDataSet : public TDataSet
{
public:
    explicit SClientDataSet(QObject *owner = nullptr);

    // The statement. The command text is the lines, each followed by CR LF. Replacing the lines
    // (or the command text) closes the dataset and rebuilds the parameters from the ":NAME"
    // tokens; appending a line extends the text sent at the next open.
    const QStringList &SQL() const { return m_sql; }
    void setSQL(const QStringList &lines);
    void addSQL(const QString &line);           // SQL.Add
    void clearSQL() { setSQL({}); }
    QString CommandText() const;
    void setCommandText(const QString &text);   // splits at line breaks into the lines
    // The order of the rows, sent as "ORDER BY <order>" after the lines, also after those
    // appended later (the conditions of a query by example); a text that brings its own
    // ORDER BY keeps it. Empty: none.
    const QString &OrderBy() const { return m_orderBy; }
    void setOrderBy(const QString &order) { m_orderBy = order.trimmed(); }
    // The text sent at the next open: the command text and the order.
    QString SentText() const;
    // A text as it is sent: the order follows unless the text brings its own.
    QString SentText(const QString &text) const;

    TParams &Params() { return m_params; }
    const TParams &Params() const { return m_params; }
    TParam &ParamByName(const QString &name) { return m_params.ParamByName(name); }

    TCustomRemoteServer *RemoteServer() const { return m_remoteServer; }
    void setRemoteServer(TCustomRemoteServer *server) { m_remoteServer = server; }
    const QString &ProviderName() const { return m_providerName; }
    void setProviderName(const QString &name) { m_providerName = name; }

    int Company = 0;
    bool SAuditFields = false;

    // Asked when the answer cannot be read (EConvertError: a stored value that is no number,
    // EUnreadableRows with the rows that hold them). The handler may give another command
    // text for this opening, one that leaves those rows out, and answer true: it is sent in
    // place of the lines (which stay as they are). False lets the error through.
    std::function<bool(SClientDataSet &dataSet, const EConvertError &error, QString &text)>
        OnReadError;

    // Sends another statement to the dataset's provider with the dataset's parameter values,
    // and answers its rows; the dataset does not change.
    TProviderResult Query(const QString &commandText) const;

protected:
    void InternalOpen() override;

private:
    QStringList m_sql;
    QString m_commandText; // the lines joined once: it is sent at every open
    QString m_orderBy;
    TParams m_params;
    TCustomRemoteServer *m_remoteServer = nullptr;
    QString m_providerName;
};
