#pragma once

#include "dataset.h"
#include "param.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

// Keeps the "{IF <driver>}" ... "{FI}" sections of a statement whose driver matches the
// given one (exactly, case-insensitively) and drops the others; markers are case-insensitive.
QString resolveDialectSections(const QString &sql, const QString &driverName);

// A direct database connection (the general library's own), over a Qt SQL connection.
class SDatabase
{
public:
    SDatabase();
    ~SDatabase();
    // Driver identifier of the statements ("MSSQL", "ORA", ...): selects dialect sections.
    QString DriverName;
    QSqlDatabase &connection() { return m_db; }
    void setConnection(const QSqlDatabase &db) { m_db = db; }
    bool Connected() const { return m_db.isOpen(); }
    void Execute(const QString &sql);           // EDatabaseError with the database's message

private:
    QSqlDatabase m_db;
};

// A query on a direct connection: SQL lines with parameters, dialect sections resolved.
class SQuery : public TDataSet
{
public:
    explicit SQuery(QObject *owner = nullptr);
    SDatabase *Connection = nullptr;
    const QStringList &SQL() const { return m_sql; }
    void setSQL(const QStringList &lines);
    void addSQL(const QString &line) { setSQL(m_sql + QStringList{line}); }
    TParams &Params() { return m_params; }
    int ParamCount() const { return m_params.Count(); }
    void ExecSQL();                             // for statements that return no rows

protected:
    void InternalOpen() override;

private:
    QString preparedText(QVariantList &values) const;
    QSqlQuery run(bool forwardOnly);
    QStringList m_sql;
    TParams m_params;
};
