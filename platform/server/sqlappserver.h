#pragma once

#include "appserver.h"
#include "sqlconnectionsettings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QSqlDatabase>
#include <memory>

class TSqlDialect;
struct TPreparedSql;
class QSqlQuery;

// The application server over one Qt SQL connection (SQLite, PostgreSQL or ODBC). Every
// instance has a connection of its own. Statements arrive in the host's dialect; the
// backend's dialect class adapts them; parameter values are always bound, never pasted.
//
// "PNmDiasTrabajados" (seven inputs: settlement date, employee-list statement, hire date,
// leaving date, company, employee, contract) answers [days worked, days not worked]:
// - the span runs from the hire date to the leaving date, or to the settlement date when
//   that is earlier or there is no leaving date; both ends count;
// - days not worked are the contract's absences in NM_DIASN (its licences and suspensions,
//   the unpaid ones): for each absence, its NUM_DIAS (the shared days when NULL), but never
//   more than the commercial days the absence shares with the span (none outside it);
// - days worked are the span's commercial days (CommercialCalendar::daysBetween) less the
//   days not worked, never below 0; 0 when the hire date lies after the end;
// - dates come as QDateTime, QDate, platform date-time numbers or date texts; the zero date
//   (30 December 1899) is no date; a missing settlement or hire date answers 1;
// - the employee-list statement is never run.
//
// Read batches (SQLite): the reads of a batch share one deferred transaction, so the file
// lock is taken once instead of once per statement. The transaction never holds anything
// back: it ends before any statement that is not a plain read (EjecutarSQL, a provider's
// INSERT...), when a statement fails, when the thread's event loop is about to wait (a
// preview sitting open), after kReadSpanMs, and at the batch's end; the next read of the
// batch starts another. Other connections to the file may have to wait that long for their
// writes: a write of the same thread on another connection must not come inside a batch.
// While one such transaction lasts the file cannot change under it, so a repeatable read
// (no clock, random or row-count function) asked again with the same values gets the
// answer it got, without running again: a run asks the same position and leaving reason for
// thousands of employees. The answers go with the transaction. The connection itself is not
// handed out, so that no statement can reach it past that transaction.
//
// "DiviPol" takes up to four codes [country, department, municipality, locality] (NULL is 0)
// and answers their names in aux: "NO EXISTE" for a code not found (codes of 0 or below never
// are), an empty name for locality 0. "EjecutarSQL" answers the rows it touched in aux.
class TSqlAppServer : public TAppServer
{
public:
    // hostDialect: the name the statements are written for; empty means the backend's own.
    explicit TSqlAppServer(const TSqlConnectionSettings &settings,
                           const QString &hostDialect = QString());
    ~TSqlAppServer() override;

    // Connects; raises EServerError with a Spanish message (never holding the password).
    void open();
    void close();
    bool isOpen() const;
    // The backend's name: "SQLITE", "PGSQL" or "ODBC".
    QString backendName() const;
    QString connectionName() const { return m_connectionName; }

    TProviderResult openProvider(const QString &providerName, const QString &commandText,
                                 const QVector<TProviderParam> &params) override;
    int EjecutarSQL(QVariant &data, QVariant &aux, QVariant &message) override;
    int DiviPol(QVariant &data, QVariant &aux, QVariant &message) override;
    QDateTime BuscarFechaServidor() override;
    int ExecRemoteFunction(const QString &name, const QVariantList &params,
                           QVariantList &results, QString &message) override;
    QString dialect() const override;
    void beginReadBatch() override;
    void endReadBatch() override;
    // Whether the reads run inside a shared read transaction right now.
    bool readTransactionOpen() const { return m_readTransaction; }

    // The longest a read transaction of a batch is held, in milliseconds.
    static constexpr int kReadSpanMs = 250;

private:
    void ensureOpen();
    std::shared_ptr<const TPreparedSql> prepared(const QString &sql);
    TProviderResult run(const QString &sql, const QVariantList &values);
    std::shared_ptr<QSqlQuery> cachedQuery(const QString &sql, const TPreparedSql &prepared);
    TProviderResult execCached(const QString &sql, const TPreparedSql &prepared,
                               QSqlQuery &query);
    void beforeStatement(bool readOnly);
    void endReadTransaction(bool commit);
    TProviderResult fetch(QSqlQuery &query);
    [[noreturn]] void fail(QSqlQuery &query);
    bool connectionLost();
    // The message of a statement's failure, the database's own text unless that one would
    // not tell the user what to do (a file held by another program, a file that is not the
    // suite's database).
    QString failureMessage(const QString &text);
    // A late-bound method's message for a failed statement; a lost connection is closed, to
    // be made anew by the next statement.
    QString answerOfFailure(const QString &text);
    QString hideSecrets(QString text) const;
    int PNmDiasTrabajados(const QVariantList &params, QVariantList &results, QString &message);

    TSqlConnectionSettings m_settings;
    QString m_hostDialect;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<TSqlDialect> m_dialect;
    QHash<QString, std::shared_ptr<const TPreparedSql>> m_prepared;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_queries;
    QHash<QByteArray, TProviderResult> m_answers;   // of the read transaction open now
    int m_readBatches = 0;
    bool m_readTransaction = false;
    QElapsedTimer m_readTransactionAge;
    QMetaObject::Connection m_idleWatch;
};
