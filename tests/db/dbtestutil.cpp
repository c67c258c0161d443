/*
 * Opens test databases on SQLite or PostgreSQL and reads them back in a form that is the same for
 * both. A TestDb owns one named Qt connection, plus a schema on PostgreSQL, and gives them up in
 * its destructor. typesOf turns either catalog into shared type words, columnsOf supplies the
 * column order, and dump uses both to write the rows as sorted text lines for firstDifference to
 * compare.
 */
#include "dbtestutil.h"

#include "dbconnection.h"
#include "dbdialect.h"
#include "schema.h"
#include "testsupport.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace dbtest {

namespace {

// The process id keeps parallel test programs apart and the counter keeps calls within one program
// apart. It starts at 0 and is shared by all names: pg_4711_0, then sqlite_4711_1.
QString uniqueName(const QString &name)
{
    static QAtomicInt counter;
    return QStringLiteral("%1_%2_%3").arg(name).arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

QString valueText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Short:
        // Numbers of every listed type go through double, so an integer 5 from one driver and a
        // 5.0 from the other both give 5. Seventeen significant digits are enough to tell any two
        // doubles apart; 0.1 becomes 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    default:
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    }
}

} // namespace

TestDb::~TestDb()
{
    if (!m_connection.isEmpty()) {
        if (!m_schema.isEmpty() && m_db.isOpen()) {
            // The query lives in this inner block so that it is gone before the connection closes.
            // CASCADE drops the tables along with the schema.
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        }
        m_db.close();
        // Qt expects no QSqlDatabase copy to be left when a connection is removed, so the member
        // is emptied first. For the same reason a copy taken from db() should not outlive this
        // object.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool TestDb::openSqlite(const QString &name, QString *error)
{
    return openSqliteFile(vxtest::scratchDir(name) + QStringLiteral("/test.sqlite"), error);
}

bool TestDb::openSqliteFile(const QString &path, QString *error)
{
    m_path = path;
    vxdb::DbTarget target;
    target.sqlitePath = path;
    const QString connection = uniqueName(QStringLiteral("sqlite"));
    if (!vxdb::openDatabase(target, connection, &m_db, error))
        return false;
    // The name is kept only after a successful open; the destructor takes an empty one to mean
    // that there is nothing to close.
    m_connection = connection;
    return true;
}

bool TestDb::openPostgres(const QString &name, QString *error)
{
    const vxtest::PgSettings pg = vxtest::pgSettings();
    vxdb::DbTarget target;
    target.host = pg.host;
    target.port = pg.port;
    target.user = pg.user;
    target.database = pg.database;
    // PostgreSQL folds unquoted names to lower case. With the schema in lower case from the start,
    // the unquoted DROP SCHEMA in the destructor names the same one.
    target.schema = uniqueName(name).toLower();
    const QString connection = uniqueName(QStringLiteral("pg"));
    if (!vxdb::openDatabase(target, connection, &m_db, error))
        return false;
    m_connection = connection;
    m_schema = target.schema;
    return true;
}

QMap<QString, QStringList> columnsOf(QSqlDatabase &db)
{
    QMap<QString, QStringList> result;
    // The inner maps are sorted by column name and so have lost the table's own order. The SQLite
    // branch takes only the table names from them and reads the columns again.
    const auto types = typesOf(db);
    QSqlQuery q(db);
    if (vxdb::dialectOf(db) == vxdb::DbDialect::SQLite) {
        for (auto it = types.begin(); it != types.end(); ++it) {
            q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(it.key()));
            while (q.next())
                result[it.key()] << q.value(1).toString().toUpper();
        }
    } else {
        q.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                              "WHERE table_schema = current_schema() "
                              "ORDER BY table_name, ordinal_position"));
        while (q.next())
            result[q.value(0).toString().toUpper()] << q.value(1).toString().toUpper();
    }
    return result;
}

QMap<QString, QMap<QString, QString>> typesOf(QSqlDatabase &db)
{
    QMap<QString, QMap<QString, QString>> result;
    QSqlQuery q(db);
    if (vxdb::dialectOf(db) == vxdb::DbDialect::SQLite) {
        QStringList tables;
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                              "AND name NOT LIKE 'sqlite_%'"));
        while (q.next())
            tables << q.value(0).toString();
        for (const QString &table : tables) {
            q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (q.next()) {
                // VARCHAR(40) loses its first seven letters and becomes text(40), the same word
                // the PostgreSQL branch builds from the separate length column. A type that
                // matches no case keeps the database's own word.
                QString type = q.value(2).toString().toUpper();
                if (type == QLatin1String("SMALLINT") || type == QLatin1String("INTEGER"))
                    type = type == QLatin1String("SMALLINT") ? QStringLiteral("int16")
                                                             : QStringLiteral("int32");
                else if (type == QLatin1String("DOUBLE PRECISION"))
                    type = QStringLiteral("float");
                else if (type.startsWith(QLatin1String("VARCHAR")))
                    type = QStringLiteral("text") + type.mid(7);
                else if (type == QLatin1String("TEXT"))
                    type = QStringLiteral("memo");
                else if (type == QLatin1String("TIMESTAMP"))
                    type = QStringLiteral("timestamp");
                else if (type == QLatin1String("BLOB"))
                    type = QStringLiteral("binary");
                result[table.toUpper()][q.value(1).toString().toUpper()] = type;
            }
        }
    } else {
        q.exec(QStringLiteral("SELECT table_name, column_name, data_type, "
                              "character_maximum_length FROM information_schema.columns "
                              "WHERE table_schema = current_schema()"));
        while (q.next()) {
            const QString pgType = q.value(2).toString();
            QString type = pgType;
            if (pgType == QLatin1String("smallint"))
                type = QStringLiteral("int16");
            else if (pgType == QLatin1String("integer"))
                type = QStringLiteral("int32");
            else if (pgType == QLatin1String("double precision"))
                type = QStringLiteral("float");
            else if (pgType == QLatin1String("character varying"))
                type = QStringLiteral("text(%1)").arg(q.value(3).toInt());
            else if (pgType == QLatin1String("text"))
                type = QStringLiteral("memo");
            else if (pgType == QLatin1String("timestamp without time zone"))
                type = QStringLiteral("timestamp");
            else if (pgType == QLatin1String("bytea"))
                type = QStringLiteral("binary");
            result[q.value(0).toString().toUpper()][q.value(1).toString().toUpper()] = type;
        }
    }
    return result;
}

QStringList dump(QSqlDatabase &db)
{
    QStringList lines;
    const auto tables = columnsOf(db);
    const auto types = typesOf(db);
    QSqlQuery q(db);
    // The column list is spelled out in the SELECT, so value i of a row belongs to column i of the
    // list. A table without rows adds no line to the dump.
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        q.exec(QStringLiteral("SELECT %1 FROM %2").arg(it.value().join(QLatin1Char(',')),
                                                       it.key()));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < it.value().size(); ++i) {
                // A stamp that SQLite returns as text goes out unquoted, as 2026-12-26 00:00:00,
                // which is how valueText writes a QDateTime. Passed through valueText it would
                // gain quotes and never equal the PostgreSQL line.
                const QVariant v = q.value(i);
                // SQLite hands timestamps over as their stored text, PostgreSQL as dates.
                const bool stamp = types[it.key()][it.value().at(i)] == QLatin1String("timestamp");
                values << (stamp && !v.isNull() && v.metaType().id() == QMetaType::QString
                               ? v.toString() : valueText(v));
            }
            lines << it.key() + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    lines.sort();
    return lines;
}

std::string firstDifference(const QStringList &a, const QStringList &b)
{
    for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
        // Both texts go in through one arg call, so a %3 inside the first is not replaced by the
        // second. The line number counts from 0.
        if (a[i] != b[i])
            return QStringLiteral("line %1:\n  %2\n  %3")
                .arg(i).arg(a[i].left(300), b[i].left(300)).toStdString();
    }
    if (a.size() != b.size())
        return QStringLiteral("%1 lines against %2").arg(a.size()).arg(b.size()).toStdString();
    return {};
}

QDate asDate(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
}

QVariant scalar(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // A failed query and one without rows give the same invalid value, while a count of 0 is a
    // valid one.
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

} // namespace dbtest
