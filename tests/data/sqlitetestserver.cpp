/*
 * Runs SQL text on a SQLite connection that belongs to one object and returns the answer as
 * columns and rows. The constructor opens the connection, exec runs statements whose result is not
 * needed, and openProvider rewrites named parameters as positional ones before it prepares, binds
 * and reads. Driver errors at open, prepare or execution are thrown as EServerError.
 */
#include "sqlitetestserver.h"

#include "exceptions.h"
#include "param.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <QUuid>

// A random connection name keeps several servers apart in Qt's global list of connections.
SqliteTestServer::SqliteTestServer(const QString &file)
    : m_name(QUuid::createUuid().toString())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    if (!m_db.open())
        throw EServerError(m_db.lastError().text());
}

SqliteTestServer::~SqliteTestServer()
{
    m_db.close();
    // Qt expects no handle to be left when a connection name is removed, so the member is emptied
    // first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void SqliteTestServer::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw EServerError(q.lastError().text());
}

TProviderResult SqliteTestServer::openProvider(const QString &, const QString &commandText,
                                               const QVector<TProviderParam> &params)
{
    // Counted before anything can throw, so a failed statement counts too.
    ++opened;
    QString sql = commandText;
    QVariantList values;
    for (const QString &token : TParams::parameterTokens(commandText)) {
        for (const TProviderParam &p : params)
            if (p.name.compare(token, Qt::CaseInsensitive) == 0) {
                QVariant v = p.value;
                // Bound as text such as 2026-01-31 00:00:00, so it compares with dates stored as
                // text in that form.
                if (v.typeId() == QMetaType::QDateTime)
                    v = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                values << v;
                break;
            }
        // Each pass replaces the first occurrence still left: "A = :P_A OR B = :P_A" takes two
        // passes and becomes "A = ? OR B = ?".
        sql.replace(sql.indexOf(QLatin1Char(':') + token), token.size() + 1, QStringLiteral("?"));
    }
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        throw EServerError(q.lastError().text());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw EServerError(q.lastError().text());
    TProviderResult result;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        result.columns.push_back({rec.fieldName(c), QMetaType::Type(rec.field(c).metaType().id()), 0});
    while (q.next()) {
        QVector<QVariant> row;
        for (int c = 0; c < rec.count(); ++c)
            row << q.value(c);
        result.rows.push_back(row);
    }
    return result;
}
