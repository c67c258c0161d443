#pragma once

#include "exceptions.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

// The application server as the module's datasets and forms see it. Values travel as
// QVariant: an invalid QVariant is "unassigned", a null QVariant of a type is SQL NULL,
// dates are QDateTime.

// One column of a provider's answer, named as the statement names it (letter case as the
// database reports it: matching is always case-insensitive).
struct TProviderColumn
{
    QString name;
    // QString, Int, LongLong, Double, QDateTime, Bool or QByteArray
    QMetaType::Type type = QMetaType::QString;
    int size = 0; // characters of a text column, 0 when unknown
    QString table; // the table the column is read from, when the database tells
};

// One parameter of a command text, as the dataset holds it. The name is written without
// the colon; it matches the ":NAME" tokens of the text case-insensitively, every occurrence.
struct TProviderParam
{
    QString name;
    QVariant value;
    QMetaType::Type declaredType = QMetaType::UnknownType;
};

struct TProviderResult
{
    QVector<TProviderColumn> columns;
    QVector<QVector<QVariant>> rows;
};

// An answer holds stored values that do not read as their column's type (SQLite keeps a
// text in any column). The message is that of the first; every row holding one comes with
// it, its values as the database gave them, so that the caller can tell whose rows they are.
class EUnreadableRows : public EConvertError
{
public:
    struct TRow
    {
        QVector<QVariant> values;
        QString message;    // the first value of the row that does not read
    };
    EUnreadableRows(QVector<TProviderColumn> columns, QVector<TRow> rows)
        : EConvertError(rows.value(0).message), columns(std::move(columns)),
          rows(std::move(rows))
    {
    }
    QVector<TProviderColumn> columns;
    QVector<TRow> rows;
};

class TAppServer
{
public:
    virtual ~TAppServer() = default;

    // Runs the command text on the named provider with the parameter values bound (never
    // pasted into the text) and answers the rows. Raises EServerError with the database's
    // message when the statement fails, EConvertError when a value it computes with does not
    // read, EUnreadableRows when rows of the answer hold values that do not read.
    virtual TProviderResult openProvider(const QString &providerName, const QString &commandText,
                                         const QVector<TProviderParam> &params) = 0;

    // Late-bound methods. EjecutarSQL: data[0] is a statement, data[1..] its parameter values
    // in the order the parameters stand in it; answers 1 on failure with the message.
    virtual int EjecutarSQL(QVariant &data, QVariant &aux, QVariant &message) = 0;
    // DiviPol: data holds the codes; aux comes back holding the names; 0 is success.
    virtual int DiviPol(QVariant &data, QVariant &aux, QVariant &message) = 0;
    // The database server's current date and time.
    virtual QDateTime BuscarFechaServidor() = 0;

    // Remote functions run by name ("PNmDiasTrabajados"); 0 is success.
    virtual int ExecRemoteFunction(const QString &name, const QVariantList &params,
                                   QVariantList &results, QString &message) = 0;

    // The dialect the statements arrive in, as the host names it ("MSSQL", "ORACLE",
    // "SYBASE", or the backend's own name "SQLITE", "PGSQL").
    virtual QString dialect() const = 0;

    // Marks a stretch of many reads (a report being prepared): where the backend gains from
    // it, they share read transactions instead of one each. Calls nest; each begin needs its
    // end (TReadBatch does both). A server that gains nothing ignores them.
    virtual void beginReadBatch() {}
    virtual void endReadBatch() {}
};

// A stretch of reads on a server for the life of the scope (see beginReadBatch). A null
// server makes it do nothing.
class TReadBatch
{
public:
    explicit TReadBatch(TAppServer *server) : m_server(server)
    {
        if (m_server)
            m_server->beginReadBatch();
    }
    ~TReadBatch()
    {
        if (m_server)
            m_server->endReadBatch();
    }
    TReadBatch(const TReadBatch &) = delete;
    TReadBatch &operator=(const TReadBatch &) = delete;

private:
    TAppServer *m_server;
};
