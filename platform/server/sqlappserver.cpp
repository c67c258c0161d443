/*
 * Runs SQL text from the callers on one Qt connection and turns the rows into typed results. A
 * read passes through ensureOpen, prepared, cachedQuery, the binding of its values, execCached and
 * fetch; EjecutarSQL shares the prepared text but uses a query and a transaction of its own. A
 * remembered answer is keyed by the address of its cached query, so answers must never outlive the
 * queries. Failures on the read path are thrown by fail, and the methods that return a status turn
 * them into 1 and a message. The connection opens on demand, and a lost one is closed so that the
 * next statement reconnects.
 */
#include "sqlappserver.h"

#include "commercialcalendar.h"
#include "exceptions.h"
#include "sqldialect.h"

#include <QAbstractEventDispatcher>
#include <QAtomicInt>
#include <QDataStream>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

// At this many texts prepared() empties the whole cache instead of dropping one entry; the
// callers' shared pointers keep the entries in use alive.
constexpr int kPreparedCacheSize = 512;
// Prepared statements kept per command text: the run sends the same few thousands of times.
constexpr int kQueryCacheSize = 128;
// Largest answer that is remembered: one of 64 rows is kept, one of 65 runs again each time.
constexpr int kRememberedRows = 64;
// When this many answers are held, the next one empties the store before it goes in.
constexpr int kRememberedAnswers = 1024;
// Row index from which fetch looks for equal texts. The rows before it are not entered in the set,
// so the later rows share only among themselves.
constexpr int kSharedTextsFrom = 64;

// Never answers an empty text: the database's own words come first, then Qt's, then a fixed
// sentence. A bare "()" is cut down to nothing and so falls through to Qt's text.
QString failureText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    // The PostgreSQL driver appends the SQL state in parentheses, empty when the connection
    // is gone.
    if (text.endsWith(QLatin1String("()")))
        text = text.chopped(2).trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("La base de datos rechazó la sentencia.");
    return text;
}

// A date argument as the callers send it: QDateTime, QDate, a platform date-time number
// or a date text. The zero date and anything before it mean "no date".
QDate dateArgument(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    QDate date;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        break;
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int:
    case QMetaType::LongLong:
        // Day 0 is 30 December 1899 and the fraction is the time of day: 45000.75 floors to 45000,
        // which is 15 March 2023. Flooring sends -0.5 to day -1, which the last check then refuses
        // like any day up to the zero date.
        date = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(value.toDouble())));
        break;
    // Any other type is read through its text. Day-first order is tried only when the dialect's
    // own parser finds no date.
    default: {
        const QString text = value.toString().trimmed();
        date = TSqlDialect::parseDateText(text).date();
        if (!date.isValid())
            date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        break;
    }
    }
    if (!date.isValid() || date <= QDate(1899, 12, 30))
        return {};
    return date;
}

// SQLite keeps any type in any column: a text where the column holds numbers must not
// read as 0 or as NaN.
bool notANumber(const QVariant &raw, QMetaType::Type type)
{
    // Only columns described as numeric are checked, and NULL is a valid value in them.
    if ((type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong)
        || !raw.isValid() || raw.isNull())
        return false;
    switch (raw.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // "12.5" passes, while "abc" and an empty text do not parse. "nan" and "inf" do parse,
        // which is why the result must be finite as well.
        const double value = raw.toString().trimmed().toDouble(&ok);
        return !ok || !std::isfinite(value);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return !std::isfinite(raw.toDouble());
    default:
        return false;
    }
}

// SQLite's answer when another connection holds the lock for longer than the busy wait.
bool lockedText(const QString &text)
{
    // Compared in lower case and by substring, so the phrase may stand anywhere in a longer driver
    // text.
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("database is locked"))
           || lower.contains(QLatin1String("database table is locked"))
           || lower.contains(QLatin1String("database is busy"));
}

QString busyMessage(const QString &database)
{
    return QStringLiteral("La base de datos \"%1\" está ocupada (bloqueada por otro programa); "
                          "intente de nuevo en unos momentos.").arg(database);
}

// One line: the driver's text comes in several.
QString lostMessage(const QString &text)
{
    return QStringLiteral("Se perdió la conexión con la base de datos: %1 La conexión se "
                          "restablece en la próxima consulta.").arg(text.simplified());
}

QString notANumberMessage(const TProviderColumn &column, const QVariant &raw)
{
    QString value = raw.toString();
    // Keeps a long text from filling the message: 41 characters or more become the first 40 and
    // three dots.
    if (value.size() > 40)
        value = value.left(40) + QStringLiteral("...");
    if (column.table.isEmpty())
        return QStringLiteral("El valor «%1» de la columna %2 no es un número.")
            .arg(value, column.name.toUpper());
    return QStringLiteral("El valor «%1» de la columna %2 de la tabla %3 no es un número.")
        .arg(value, column.name.toUpper(), column.table.toUpper());
}

} // namespace

TSqlAppServer::TSqlAppServer(const TSqlConnectionSettings &settings, const QString &hostDialect)
    : m_settings(settings),
      m_hostDialect(hostDialect.trimmed().toUpper()),
      m_dialect(TSqlDialect::create(settings.driver))
{
    // Shared by all instances. Qt replaces a connection registered again under the same name, so
    // each server needs its own: vx-appserver-0, vx-appserver-1 and so on. Relaxed order is
    // enough, since only the uniqueness of the number matters.
    static QAtomicInt counter;
    m_connectionName = QStringLiteral("vx-appserver-%1").arg(counter.fetchAndAddRelaxed(1));
}

TSqlAppServer::~TSqlAppServer()
{
    // The order matters: removeDatabase needs every query and every handle of the connection gone.
    // close() drops the cached queries, the empty assignment drops the handle, and only then is
    // the name removed. The name is not registered if open() never got as far as adding it.
    close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

QString TSqlAppServer::backendName() const
{
    return m_dialect->name();
}

QString TSqlAppServer::dialect() const
{
    return m_hostDialect.isEmpty() ? m_dialect->name() : m_hostDialect;
}

bool TSqlAppServer::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

QString TSqlAppServer::hideSecrets(QString text) const
{
    // The length check keeps an empty password, which would match at every position, from filling
    // the text with asterisks.
    if (m_settings.password.size() >= 3)
        text.replace(m_settings.password, QStringLiteral("****"));
    return text;
}

void TSqlAppServer::open()
{
    if (isOpen())
        return;
    const TSqlConnectionSettings &s = m_settings;
    if (!QSqlDatabase::isDriverAvailable(s.driver))
        throw EServerError(QStringLiteral("El controlador de base de datos \"%1\" no está "
                                          "instalado.").arg(s.driver));
    const bool sqlite = s.driver == QLatin1String("QSQLITE");
    if (sqlite && s.databaseName != QLatin1String(":memory:")) {
        // Qt would create a new empty database in place of a missing file.
        if (s.databaseName.trimmed().isEmpty())
            throw EServerError(QStringLiteral("No se indicó el archivo de la base de datos."));
        const QFileInfo file(s.databaseName);
        if (!file.exists())
            throw EServerError(QStringLiteral("No existe el archivo de base de datos \"%1\".")
                                   .arg(s.databaseName));
        if (!file.isFile())
            throw EServerError(QStringLiteral("\"%1\" no es un archivo de base de datos.")
                                   .arg(s.databaseName));
    }
    // After close() the handle is still valid, so a reconnection reuses the registered connection
    // and only sets its parameters again.
    if (!m_db.isValid())
        m_db = QSqlDatabase::addDatabase(s.driver, m_connectionName);
    m_db.setDatabaseName(s.databaseName);
    m_db.setHostName(s.host);
    m_db.setPort(s.port);
    m_db.setUserName(s.user);
    m_db.setPassword(s.password);
    QString options = s.options;
    // The default goes in front of the caller's options and only when they do not set it: "X=1"
    // becomes "QSQLITE_BUSY_TIMEOUT=5000;X=1". The wait is in milliseconds, so a locked file is
    // reported after about five seconds.
    if (sqlite && !options.contains(QLatin1String("QSQLITE_BUSY_TIMEOUT")))
        options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;") + options;
    // In seconds, unlike the SQLite wait. Without it an unreachable host could hold the caller for
    // as long as the system's own network timeout.
    if (s.driver == QLatin1String("QPSQL") && !options.contains(QLatin1String("connect_timeout")))
        options = QStringLiteral("connect_timeout=10;") + options;
    // The server's warnings (a shutdown under way) would reach standard error through the
    // client library; its errors still come back with the statements.
    if (s.driver == QLatin1String("QPSQL") && !options.contains(QLatin1String("options=")))
        options = QStringLiteral("options='-c client_min_messages=error';") + options;
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        // The password is masked before the text is compared or put into any message.
        const QString text = hideSecrets(failureText(m_db.lastError())).simplified();
        m_db.close();
        const QString lower = text.toLower();
        auto says = [&](const char *a, const char *b) {
            return lower.contains(QLatin1String(a)) && lower.contains(QLatin1String(b));
        };
        const QString where = s.host.isEmpty() ? QStringLiteral("local") : s.host;
        // The first match wins, so a text that speaks of a password is reported as wrong
        // credentials even if it names a database too. A text that fits no case goes whole into
        // the general message below.
        if (says("password", "") || says("authentication", ""))
            throw EServerError(QStringLiteral("Usuario o contraseña incorrectos para la base de "
                                              "datos \"%1\" del servidor \"%2\".")
                                   .arg(s.databaseName, where));
        if (says("database", "does not exist"))
            throw EServerError(QStringLiteral("No existe la base de datos \"%1\" en el servidor "
                                              "\"%2\".").arg(s.databaseName, where));
        if (says("role", "does not exist"))
            throw EServerError(QStringLiteral("El usuario \"%1\" no existe en el servidor \"%2\".")
                                   .arg(s.user, where));
        throw EServerError(QStringLiteral("No se pudo conectar con la base de datos \"%1\" del "
                                          "servidor \"%2\": %3").arg(s.databaseName, where, text));
    }
    // Asks the driver for numeric values as doubles. Queries take this policy when they are
    // created, so it is set before any statement is prepared.
    m_db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (sqlite) {
        // SQLite does not read the file when it opens it, so a file of another kind would seem to
        // open well. Reading the schema table forces the check here instead of at the first real
        // statement.
        QSqlQuery probe(m_db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString text = failureText(probe.lastError());
            // The probe lets go of its statement before the connection is closed under it.
            probe.clear();
            m_db.close();
            if (lockedText(text))
                throw EServerError(busyMessage(s.databaseName));
            throw EServerError(QStringLiteral("El archivo \"%1\" no es una base de datos SQLite "
                                              "válida: %2").arg(s.databaseName, text));
        }
    }
    // The prepared texts came from the dialect as it stood before, so they are dropped once it has
    // been reset and given the new connection.
    m_dialect->reset();
    m_dialect->connected(m_db);
    m_prepared.clear();
}

void TSqlAppServer::close()
{
    // Comes first because ending the transaction needs the open connection. The batch count is
    // left alone: a batch that meets a reconnection goes on, and its next read may start a new
    // transaction.
    endReadTransaction(false);
    m_prepared.clear();
    m_answers.clear();
    m_queries.clear(); // before the connection goes
    if (m_db.isValid())
        m_db.close();
}

void TSqlAppServer::ensureOpen()
{
    // Also reconnects after a lost connection was closed.
    if (!isOpen())
        open();
}

std::shared_ptr<const TPreparedSql> TSqlAppServer::prepared(const QString &sql)
{
    // The key is the caller's text exactly as sent, so two texts that differ by one space are two
    // entries. The shared pointer lets a caller go on using its entry after a failure has closed
    // the connection and emptied the cache.
    auto it = m_prepared.constFind(sql);
    if (it != m_prepared.constEnd())
        return it.value();
    if (m_prepared.size() >= kPreparedCacheSize)
        m_prepared.clear();
    auto p = std::make_shared<const TPreparedSql>(m_dialect->prepare(sql, dialect()));
    m_prepared.insert(sql, p);
    return p;
}

bool TSqlAppServer::connectionLost()
{
    // A local file has no link that can drop, so an SQLite failure is always treated as the
    // statement's own.
    if (m_dialect->name() == QLatin1String("SQLITE"))
        return false;
    if (!m_db.isOpen())
        return true;
    // The callers end any transaction before asking. Inside a failed one PostgreSQL refuses this
    // probe too, and a plain statement error would pass for a lost connection.
    QSqlQuery probe(m_db);
    return !probe.exec(QStringLiteral("SELECT 1"));
}

void TSqlAppServer::fail(QSqlQuery &query)
{
    // Taken first, because finish() and clear() below wipe the query's error.
    const QString text = hideSecrets(failureText(query.lastError()));
    // A failed statement spoils the transaction on PostgreSQL; the next read starts another.
    query.finish();
    endReadTransaction(false);
    query.clear();
    // A stored text summed as a number: a value that does not read, as on a row read.
    if (text.startsWith(TSqlDialect::notANumberPrefix())
        && text.endsWith(TSqlDialect::notANumberSuffix()))
        throw EConvertError(text);
    if (connectionLost()) {
        close();
        throw EConnectionLost(lostMessage(text));
    }
    throw EServerError(failureMessage(text));
}

QString TSqlAppServer::failureMessage(const QString &text)
{
    // Every lock another connection holds past the busy wait ends the same way: a reader's
    // (SHARED) or a writer's (RESERVED) as much as an exclusive one.
    if (lockedText(text))
        return busyMessage(m_settings.databaseName);
    if (m_dialect->lacksSuiteTables(text, m_db))
        return QStringLiteral("El archivo \"%1\" no tiene ninguna tabla de Vorbax: está vacío "
                              "o es la base de datos de otro programa. Indique el archivo de la "
                              "base de datos de Vorbax.").arg(m_settings.databaseName);
    return text;
}

QString TSqlAppServer::answerOfFailure(const QString &text)
{
    // Answers a message where fail would throw. The caller must have rolled back already, or the
    // probe inside connectionLost could fail for the wrong reason. failureMessage is asked only
    // while the connection still works, since it hands the connection to the dialect.
    if (!connectionLost())
        return failureMessage(text);
    close();
    return lostMessage(text);
}

TProviderResult TSqlAppServer::fetch(QSqlQuery &query)
{
    TProviderResult result;
    // An INSERT, UPDATE or DELETE answers an empty result, with neither columns nor rows.
    if (!query.isSelect())
        return result;
    const int count = query.record().count();
    QVector<QVector<QVariant>> raw;
    // Equal texts of a long answer share one buffer (codes and names repeat row after row);
    // a short one is not worth the look-ups.
    QSet<QString> texts;
    while (query.next()) {
        QVector<QVariant> row(count);
        const bool share = raw.size() >= kSharedTextsFrom;
        for (int i = 0; i < count; ++i) {
            row[i] = query.value(i);
            if (share && row[i].typeId() == QMetaType::QString && !row[i].isNull()) {
                // Copies of a QString share their buffer until one is changed. If rows 70 and 71
                // both hold "BOGOTA", row 70 enters it in the set and row 71 is given that copy,
                // so its own buffer is freed.
                const QString text = row[i].toString();
                const auto known = texts.constFind(text);
                if (known == texts.cend())
                    texts.insert(text);
                else
                    row[i] = QVariant(*known);
            }
        }
        raw.append(std::move(row));
    }
    // The rows come one step at a time (SQLite): a step that fails ends the loop like the
    // last row does, and the rows before it are no answer.
    if (query.lastError().type() != QSqlError::NoError)
        fail(query);
    // Runs after the last row and before finish(): the description is made from the raw values and
    // from the query while it is still active.
    result.columns = m_dialect->describeColumns(query, raw);
    // Ends the read but keeps the prepared statement, so the cached query can be bound and run
    // again.
    query.finish();
    // Converted in place: a whole company's answer is held once, not twice. The rows that do
    // not read are all looked at, so that the caller learns whose they are at once.
    QVector<EUnreadableRows::TRow> unreadable;
    // A row is converted only after all its columns have passed, so a refused row is reported with
    // its raw values. From the first refused row on, the others are checked but no longer
    // converted, as the result will be thrown away: with rows 3 and 5 bad, rows 1 and 2 are
    // converted, row 4 is only checked, and 3 and 5 are reported.
    for (auto &row : raw) {
        for (int i = 0; i < count; ++i) {
            const TProviderColumn &column = result.columns.at(i);
            if (notANumber(row.at(i), column.type)) {
                unreadable.append({row, notANumberMessage(column, row.at(i))});
                // One message per row, about its first bad column.
                break;
            }
        }
        if (!unreadable.isEmpty())
            continue;
        for (int i = 0; i < count; ++i)
            row[i] = TSqlDialect::convertValue(row.at(i), result.columns.at(i).type);
    }
    if (!unreadable.isEmpty())
        throw EUnreadableRows(result.columns, std::move(unreadable));
    result.rows = std::move(raw);
    return result;
}

std::shared_ptr<QSqlQuery> TSqlAppServer::cachedQuery(const QString &sql,
                                                      const TPreparedSql &prepared)
{
    auto it = m_queries.constFind(sql);
    if (it != m_queries.constEnd())
        return it.value();
    // The answers go in the same step as the queries, since a new query could be created at the
    // address of a freed one and match its old answers.
    if (m_queries.size() >= kQueryCacheSize) {
        m_answers.clear();
        m_queries.clear();
    }
    auto query = std::make_shared<QSqlQuery>(m_db);
    // Must come before prepare(). The rows are read once from first to last, so Qt need not keep
    // them for moving back.
    query->setForwardOnly(true);
    // A statement that cannot be prepared throws here and never enters the cache.
    if (!query->prepare(prepared.text))
        fail(*query);
    m_queries.insert(sql, query);
    return query;
}

void TSqlAppServer::beginReadBatch()
{
    // Batches nest, so this only counts. The transaction starts with the first read that follows,
    // in beforeStatement.
    ++m_readBatches;
}

void TSqlAppServer::endReadBatch()
{
    // Only the outermost end closes the transaction: with two batches open the count goes 2, 1, 0
    // and the last step acts. An end without a beginning is ignored, so the count never falls
    // below 0.
    if (m_readBatches > 0 && --m_readBatches == 0)
        endReadTransaction(true);
}

void TSqlAppServer::beforeStatement(bool readOnly)
{
    // The age is looked at only when a statement arrives. A read after 200 ms joins the open
    // transaction; one after 300 ms ends it and, still inside the batch, starts a new one just
    // below. A statement that is not a plain read ends it at any age.
    if (m_readTransaction && (!readOnly || m_readTransactionAge.hasExpired(kReadSpanMs)))
        endReadTransaction(true);
    if (m_readTransaction || !readOnly || m_readBatches == 0 || !m_dialect->batchesReads())
        return;
    // When no transaction can be had, the reads simply run on their own.
    if (!m_db.transaction())
        return;
    m_readTransaction = true;
    m_readTransactionAge.start();
    // A thread without an event dispatcher gets no idle watch; there the transaction ends by the
    // other roads only.
    if (QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance())
        m_idleWatch = QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock,
                                       [this] { endReadTransaction(true); });
}

void TSqlAppServer::endReadTransaction(bool commit)
{
    // Done even with no transaction open, so that no answer outlives the state of the file it was
    // read from.
    m_answers.clear();
    if (!m_readTransaction)
        return;
    m_readTransaction = false;
    // The handler holds this object's pointer, so it must be gone before the object is. The
    // destructor reaches this line through close() if a transaction is still open.
    QObject::disconnect(m_idleWatch);
    // Nothing was written inside: either way only the lock goes.
    if (!commit || !m_db.commit())
        m_db.rollback();
}

TProviderResult TSqlAppServer::execCached(const QString &sql, const TPreparedSql &prepared,
                                          QSqlQuery &query)
{
    // Must come before the choice to remember: it may end the old transaction, and its answers
    // with it, or start the one this read belongs to.
    beforeStatement(prepared.readOnly);
    const bool remember = m_readTransaction && prepared.repeatable;
    QByteArray key;
    if (remember) {
        // The statement is known by its query, which lives as long as the answers: both go
        // when the query cache lets a query go.
        QDataStream out(&key, QIODevice::WriteOnly);
        // The bound values are written with their types, so the number 1 and the text "1" make
        // different keys. Two statements with equal values differ by the address of their query.
        out << quintptr(&query) << query.boundValues();
        const auto known = m_answers.constFind(key);
        if (known != m_answers.cend())
            return *known;
    }
    if (!query.exec()) {
        // A statement that failed is prepared afresh next time.
        m_answers.clear();
        // The answers were emptied first, because their keys hold the address of this query, which
        // may be used again once it is freed.
        const auto keep = m_queries.take(sql);
        fail(query);
    }
    TProviderResult result;
    try {
        // The rows are read inside the try because SQLite may fail at a later row, long after
        // exec() has succeeded.
        result = fetch(query);
    } catch (const EServerError &) {
        // A statement that failed on a later row is prepared afresh next time too.
        m_answers.clear();
        const auto keep = m_queries.take(sql);
        throw;
    }
    // Small answers only: a whole company's rows are read once anyway.
    if (remember && result.rows.size() <= kRememberedRows) {
        if (m_answers.size() >= kRememberedAnswers)
            m_answers.clear();
        m_answers.insert(key, result);
    }
    return result;
}

TProviderResult TSqlAppServer::run(const QString &sql, const QVariantList &values)
{
    ensureOpen();
    // Holds the prepared text for the whole call: a failure may close the connection and empty the
    // cache while the reference below is still in use.
    const auto keep = prepared(sql);
    const TPreparedSql &p = *keep;
    const auto query = cachedQuery(sql, p);
    // Values go by position, one for each place a parameter stands in the text, so a name used
    // twice needs its value twice. Every position is bound on each call, which leaves nothing of
    // the previous run in the cached query. A value missing at the end of the list is passed on as
    // an invalid QVariant.
    for (qsizetype i = 0; i < p.markers.size(); ++i)
        query->bindValue(int(i), m_dialect->parameterValue(values.value(i)));
    return execCached(sql, p, *query);
}

TProviderResult TSqlAppServer::openProvider(const QString &providerName,
                                            const QString &commandText,
                                            const QVector<TProviderParam> &params)
{
    if (commandText.trimmed().isEmpty())
        throw EServerError(QStringLiteral("El proveedor \"%1\" no recibió ninguna sentencia.")
                               .arg(providerName));
    ensureOpen();
    const auto keep = prepared(commandText);
    const TPreparedSql &p = *keep;
    QHash<QString, qsizetype> byName;
    // Walks backwards so that the first of two equal names wins: with P_A = 1 and then P_A = 2,
    // index 1 is stored first and index 0 replaces it, giving 1. Names are trimmed and put in
    // upper case to match the markers.
    for (qsizetype i = params.size() - 1; i >= 0; --i)
        byName.insert(params.at(i).name.trimmed().toUpper(), i);
    QVariantList values;
    values.reserve(p.markers.size());
    // One value per marker, so a parameter that stands twice is bound twice from a single entry.
    // Parameters the statement does not use are ignored, and a missing one throws before any query
    // is touched.
    for (const QString &marker : p.markers) {
        const qsizetype index = byName.value(marker, -1);
        if (index < 0)
            throw EServerError(QStringLiteral("Falta el parámetro \"%1\" de la sentencia del "
                                              "proveedor \"%2\".").arg(marker, providerName));
        const TProviderParam &param = params.at(index);
        values.append(m_dialect->parameterValue(param.value, param.declaredType));
    }
    const auto query = cachedQuery(commandText, p);
    for (qsizetype i = 0; i < values.size(); ++i)
        query->bindValue(int(i), values.at(i));
    return execCached(commandText, p, *query);
}

int TSqlAppServer::EjecutarSQL(QVariant &data, QVariant &aux, QVariant &message)
{
    message = QString();
    // The list holds the statement first and then its values.
    const QVariantList list = data.toList();
    const QString sql = list.isEmpty() ? QString() : list.first().toString();
    if (sql.trimmed().isEmpty()) {
        message = QStringLiteral("EjecutarSQL necesita la sentencia como primer elemento de "
                                 "los datos.");
        return 1;
    }
    try {
        ensureOpen();
        const auto keep = prepared(sql);
        const TPreparedSql &p = *keep;
        const QVariantList values = list.mid(1);
        const QStringList names = p.distinctNames();
        QVariantList bound;
        // For "A = :X OR B = :Y OR C = :X" there are two names and three markers. Two values [1,
        // 2] are bound as 1, 2, 1; three values are taken by position; any other number is
        // refused.
        if (values.size() == names.size()) {
            // One value per parameter name, each name bound wherever it stands.
            for (const QString &marker : p.markers)
                bound.append(values.at(names.indexOf(marker)));
        } else if (values.size() == p.markers.size()) {
            bound = values;
        } else {
            message = QStringLiteral("La sentencia tiene %1 parámetros y se recibieron %2 "
                                     "valores.").arg(names.size()).arg(values.size());
            return 1;
        }
        // Passed as not read-only whatever the statement is, so a shared read transaction ends
        // before this method begins its own; SQLite does not nest them.
        beforeStatement(false);
        if (!m_db.transaction()) {
            const QString text = hideSecrets(failureText(m_db.lastError()));
            if (connectionLost()) {
                close();
                message = lostMessage(text);
            } else {
                message = QStringLiteral("No se pudo iniciar la transacción: %1")
                              .arg(failureMessage(text));
            }
            return 1;
        }
        // A query of its own, outside the cache, so it can be freed before the commit.
        QSqlQuery query(m_db);
        bool ok = query.prepare(p.text);
        if (ok) {
            for (const QVariant &v : bound)
                query.addBindValue(m_dialect->parameterValue(v));
            ok = query.exec();
        }
        if (!ok) {
            const QString text = hideSecrets(failureText(query.lastError()));
            // Roll back before the statement is freed: PostgreSQL refuses anything else
            // inside a failed transaction.
            query.finish();
            m_db.rollback();
            query.clear();
            message = answerOfFailure(text);
            return 1;
        }
        // Must be read before the query is cleared. Qt answers -1 when the number cannot be told.
        const int affected = query.numRowsAffected();
        query.clear();
        // A reader's lock makes the commit wait for it, and fail after the busy wait.
        if (!m_db.commit()) {
            const QString text = hideSecrets(failureText(m_db.lastError()));
            // A commit refused by a lock leaves the SQLite transaction open, and without this the
            // next one could not begin.
            m_db.rollback();
            message = answerOfFailure(text);
            return 1;
        }
        aux = affected;
        return 0;
    } catch (const Exception &e) {
        message = e.Message();
        return 1;
    }
}

int TSqlAppServer::DiviPol(QVariant &data, QVariant &aux, QVariant &message)
{
    message = QString();
    // A lone value counts as a list of one code, the country.
    const QVariantList codes = data.typeId() == QMetaType::QVariantList ? data.toList()
                                                                         : QVariantList{data};
    if (codes.isEmpty() || codes.size() > 4) {
        message = QStringLiteral("DiviPol recibe de uno a cuatro códigos: país, departamento, "
                                 "municipio y localidad.");
        return 1;
    }
    QVector<int> code;
    for (const QVariant &c : codes) {
        if (!c.isValid() || c.isNull()) {
            code.append(0);
            continue;
        }
        bool ok = false;
        // Read through the text, so " 11 " and "11.0" both give 11, while "11.5", an empty text
        // and anything beyond 32767 either way are refused.
        const double value = c.toString().trimmed().toDouble(&ok);
        if (!ok || value != std::floor(value) || std::abs(value) > 32767) {
            message = QStringLiteral("El código de división política \"%1\" no es un número "
                                     "entero.").arg(c.toString());
            return 1;
        }
        code.append(static_cast<int>(value));
    }
    const QString missing = QStringLiteral("NO EXISTE");
    // A row whose name is NULL counts as not found. Only the spaces at the end of a name are cut.
    auto name = [&](const QString &sql, const QVariantList &values) {
        const TProviderResult r = run(sql, values);
        if (r.rows.isEmpty() || r.rows.first().first().isNull())
            return missing;
        QString text = r.rows.first().first().toString();
        while (text.endsWith(u' '))
            text.chop(1);
        return text;
    };
    try {
        // Each level has its own look-up and is skipped only for its own code: [0, 5] answers "NO
        // EXISTE" for the country and still looks for department 5 of country 0. A department is
        // the row with municipality 0, and a municipality the one with locality 0.
        QVariantList names;
        // Codes of 0 or below are never found, as in the library's own look-ups.
        names.append(code[0] > 0 ? name(QStringLiteral(
            "SELECT NOM_PAIS FROM GN_PAISE WHERE COD_PAIS = :P_PAIS"), {code[0]}) : missing);
        if (code.size() > 1)
            names.append(code[1] > 0 ? name(QStringLiteral(
                "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = :P_PAIS AND COD_DPTO = :P_DPTO "
                "AND COD_MPIO = 0"), {code[0], code[1]}) : missing);
        if (code.size() > 2)
            names.append(code[2] > 0 ? name(QStringLiteral(
                "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = :P_PAIS AND COD_DPTO = :P_DPTO "
                "AND COD_MPIO = :P_MPIO AND COD_LOCA = 0"), {code[0], code[1], code[2]})
                                       : missing);
        if (code.size() > 3) {
            if (code[3] == 0)
                names.append(QString());
            else
                names.append(code[3] > 0 ? name(QStringLiteral(
                    "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = :P_PAIS AND COD_DPTO = "
                    ":P_DPTO AND COD_MPIO = :P_MPIO AND COD_LOCA = :P_LOCA"),
                    {code[0], code[1], code[2], code[3]}) : missing);
        }
        // Set only when every look-up has worked; after a failure the caller's aux is unchanged.
        aux = names;
        return 0;
    } catch (const Exception &e) {
        message = e.Message();
        return 1;
    }
}

QDateTime TSqlAppServer::BuscarFechaServidor()
{
    const TProviderResult r = run(m_dialect->currentTimestampSql(), {});
    if (r.rows.isEmpty())
        throw EServerError(QStringLiteral("El servidor no devolvió su fecha y hora."));
    // Converted here to a date and time whatever type the column was described with; a value that
    // cannot be read as one is reported as it came.
    const QVariant v = TSqlDialect::convertValue(r.rows.first().first(), QMetaType::QDateTime);
    const QDateTime read = v.toDateTime();
    if (!read.isValid())
        throw EServerError(QStringLiteral("El servidor devolvió una fecha y hora ilegible: %1")
                               .arg(r.rows.first().first().toString()));
    // The server's wall clock, as the client's own clock is read.
    return QDateTime(read.date(), read.time());
}

int TSqlAppServer::ExecRemoteFunction(const QString &name, const QVariantList &params,
                                      QVariantList &results, QString &message)
{
    message.clear();
    // The function's name is compared without regard to case.
    if (name.compare(QLatin1String("PNmDiasTrabajados"), Qt::CaseInsensitive) == 0)
        return PNmDiasTrabajados(params, results, message);
    results.clear();
    message = QStringLiteral("La función remota \"%1\" no existe en el servidor.").arg(name);
    return 1;
}

int TSqlAppServer::PNmDiasTrabajados(const QVariantList &params, QVariantList &results,
                                     QString &message)
{
    results.clear();
    if (params.size() != 7) {
        message = QStringLiteral("PNmDiasTrabajados espera 7 valores y recibió %1.")
                      .arg(params.size());
        return 1;
    }
    const QDate settlement = dateArgument(params.at(0));
    const QDate hire = dateArgument(params.at(2));
    const QDate leaving = dateArgument(params.at(3));
    if (!settlement.isValid()) {
        message = QStringLiteral("PNmDiasTrabajados: falta la fecha de liquidación.");
        return 1;
    }
    if (!hire.isValid()) {
        message = QStringLiteral("PNmDiasTrabajados: falta la fecha de ingreso.");
        return 1;
    }
    bool companyOk = false, employeeOk = false;
    // Read through its text, so "12" is accepted and "12.5" is refused rather than rounded.
    const int company = params.at(4).toString().trimmed().toInt(&companyOk);
    const double employee = params.at(5).toDouble(&employeeOk);
    const QString contract = params.at(6).toString();
    if (!companyOk || !employeeOk) {
        message = QStringLiteral("PNmDiasTrabajados: la empresa o el empleado no son números.");
        return 1;
    }
    // The earlier date closes the span: with settlement on 30 June, leaving on 15 June ends it on
    // the 15th, and leaving on 10 July ends it on 30 June.
    const QDate end = leaving.isValid() && leaving < settlement ? leaving : settlement;
    const int worked = hire <= end ? CommercialCalendar::daysBetween(hire, end) : 0;
    // Sum over all the absences, each limited on its own, so overlapping ones can add up to more
    // than the span: 30 days worked against 35 gives 0 and 35, while 30 against 5 gives 25 and 5.
    double notWorked = 0;
    if (worked > 0) {
        try {
            // Takes each absence that touches the span: it starts by the end and finishes no
            // earlier than the hire date. The upper bound is 23:59:59, so one stored with a time
            // on the last day still counts.
            const TProviderResult r = run(QStringLiteral(
                "SELECT FEC_DESD, FEC_HAST, NUM_DIAS FROM NM_DIASN "
                "WHERE COD_EMPR = :P_COD_EMPR AND COD_EMPL = :P_COD_EMPL "
                "AND NRO_CONT = :P_NRO_CONT AND FEC_DESD <= :P_FEC_FINA "
                "AND FEC_HAST >= :P_FEC_INIC"),
                {company, employee, contract, QDateTime(end, QTime(23, 59, 59), Qt::UTC),
                 QDateTime(hire, QTime(0, 0), Qt::UTC)});
            for (const auto &row : r.rows) {
                const QDate from = TSqlDialect::convertValue(row.at(0), QMetaType::QDateTime)
                                       .toDateTime().date();
                const QDate to = TSqlDialect::convertValue(row.at(1), QMetaType::QDateTime)
                                     .toDateTime().date();
                const int shared = CommercialCalendar::overlap(from, to, hire, end);
                if (shared <= 0)
                    continue;
                // With 4 shared days, a NUM_DIAS of 10 counts as 4, one of 3 as 3, a negative one
                // as 0 and a NULL as 4.
                const double days = row.at(2).isNull() ? shared : row.at(2).toDouble();
                notWorked += std::clamp(days, 0.0, double(shared));
            }
        } catch (const Exception &e) {
            message = e.Message();
            return 1;
        }
    }
    // The days not worked are not days worked: both roads of the header then agree.
    results = {std::max(0.0, double(worked) - notWorked), notWorked};
    return 0;
}
