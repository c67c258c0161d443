/*
 * Sends a statement with its parameter values to a provider of the application server and turns
 * the answer into the dataset's records. The setters keep the SQL lines, the joined text and the
 * parameter list in step; SentText adds the order, and Query does the exchange without changing
 * the dataset. InternalOpen drives it all: it queries, lets a handler replace an unreadable
 * statement, matches columns to fields by name, then hands over the converted rows in one step.
 * The remote server and provider name must be set before opening.
 */
#include "sclientdataset.h"

#include "appserver.h"
#include "exceptions.h"
#include "names.h"
#include "remoteserver.h"

#include <QHash>
#include <cmath>

namespace {

TFieldType fieldTypeOf(const TProviderColumn &c)
{
    switch (c.type) {
    case QMetaType::Short: return ftSmallint;
    case QMetaType::Int: case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftString;
    }
}

QMetaType::Type metaTypeOf(TFieldType t)
{
    // The narrower tests come before the wider ones: ftSmallint and ftLargeint are settled before
    // isIntegerType, ftDate before isDateType. A type that no test claims gives UnknownType, for
    // which Query sends a text-typed null.
    if (isTextType(t)) return QMetaType::QString;
    if (t == ftSmallint || t == ftShortint || t == ftByte || t == ftWord) return QMetaType::Short;
    if (t == ftLargeint) return QMetaType::LongLong;
    if (isIntegerType(t)) return QMetaType::Int;
    if (isFloatType(t)) return QMetaType::Double;
    if (t == ftDate) return QMetaType::QDate;
    if (isDateType(t)) return QMetaType::QDateTime;
    if (t == ftBoolean) return QMetaType::Bool;
    return QMetaType::UnknownType;
}

// A date parameter as a wall-clock QDateTime; one in local time would consult the time-zone
// files each time.
QVariant dateParameter(TDateTime value)
{
    // Rounding can reach a full day: a time of 0.999999999 gives 86399999.9 ms, which rounds to
    // 86400000, no valid time of day. The cap holds it at 23:59:59.999 of the same date.
    const qint64 ms = qMin<qint64>(std::llround(TimeOf(value) * 86400000.0), 86399999);
    return QDateTime(toQDate(value), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

// Whether a statement has an ORDER BY of its own outside parentheses, literals and comments.
bool hasOwnOrder(const QString &sql)
{
    int depth = 0;
    // Blanks and comments leave this flag alone, so ORDER and BY may stand apart; a literal, a
    // parenthesis, another word or any other character clears it.
    bool order = false;   // the last word was ORDER
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"') {
            // Up to the closing quote; a doubled quote stays inside the literal.
            for (++i; i < n; ++i) {
                if (sql.at(i) != c)
                    continue;
                if (i + 1 < n && sql.at(i + 1) == c)
                    ++i;
                else
                    break;
            }
            order = false;
        } else if (c == u'-' && next == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            // The search starts past the opening pair, so its own star cannot close the comment.
            // An unclosed comment takes the rest of the text.
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u'(' || c == u')') {
            depth += c == u'(' ? 1 : -1;
            order = false;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            // Depth zero is required because an ORDER BY in a subquery or in OVER (...) does not
            // order the final rows.
            if (depth == 0 && order && word.compare(u"BY", Qt::CaseInsensitive) == 0)
                return true;
            order = word.compare(u"ORDER", Qt::CaseInsensitive) == 0;
            i = j - 1;
        } else if (!c.isSpace()) {
            order = false;
        }
    }
    return false;
}

} // namespace

SClientDataSet::SClientDataSet(QObject *owner) : TDataSet(owner) {}

void SClientDataSet::setSQL(const QStringList &lines)
{
    Close();
    m_sql = lines;
    m_commandText.clear();
    for (const QString &line : m_sql)
        m_commandText += line + QStringLiteral("\r\n");
    m_params.ParseSQL(m_commandText);
}

void SClientDataSet::addSQL(const QString &line)
{
    // Appending keeps the dataset's state; the parameter list follows the text.
    m_sql.append(line);
    m_commandText += line + QStringLiteral("\r\n");
    // The whole text is parsed again, not just the new line; ParseSQL carries the existing
    // parameters over, so values set before the append survive.
    m_params.ParseSQL(m_commandText);
}

QString SClientDataSet::CommandText() const
{
    return m_commandText;
}

QString SClientDataSet::SentText() const
{
    return SentText(m_commandText);
}

QString SClientDataSet::SentText(const QString &text) const
{
    if (m_orderBy.isEmpty() || hasOwnOrder(text))
        return text;
    // The joined lines end in CR LF, so the order starts on a line of its own without a separator
    // here.
    return text + QStringLiteral("ORDER BY ") + m_orderBy + QStringLiteral("\r\n");
}

void SClientDataSet::setCommandText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The last break ends a line rather than starting an empty one: "A", CR LF, "B", CR LF gives
    // two lines, and joining them gives the same text back.
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    // Splitting an empty string gives one empty line, so an empty text is turned into no lines at
    // all. A text of just one line break does give one empty line.
    setSQL(t.isEmpty() && text.isEmpty() ? QStringList() : t.split(QLatin1Char('\n')));
}

TProviderResult SClientDataSet::Query(const QString &commandText) const
{
    if (!m_remoteServer)
        throw EDatabaseError(QStringLiteral("%1: no tiene servidor remoto asignado").arg(Name()));
    if (m_providerName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no tiene nombre de proveedor").arg(Name()));
    // Fetched at each query and not kept, as this call may first have to connect.
    TAppServer *server = m_remoteServer->GetServer();
    if (!server)
        throw EServerError(QStringLiteral("%1: no hay conexión con el servidor de aplicaciones").arg(Name()));

    QVector<TProviderParam> params;
    params.reserve(m_params.Count());
    for (int i = 0; i < m_params.Count(); ++i) {
        const TParam &p = m_params.Items(i);
        TProviderParam pp;
        pp.name = p.Name();
        pp.declaredType = metaTypeOf(p.DataType());
        // A null still travels with its declared type; a parameter whose type is unknown is sent
        // as a null text.
        if (p.Value().isEmptyOrNull())
            pp.value = QVariant(QMetaType(pp.declaredType == QMetaType::UnknownType
                                              ? QMetaType::QString : pp.declaredType));
        else if (p.Value().isDate())
            pp.value = dateParameter(p.Value().toDateTime());
        else
            pp.value = p.Value().toQVariant();
        params.push_back(pp);
    }
    return server->openProvider(m_providerName, commandText, params);
}

void SClientDataSet::InternalOpen()
{
    TProviderResult result;
    // A working copy: the handler edits this one, and SentText adds the order anew at each
    // attempt.
    QString text = CommandText();
    // Each text the handler gives leaves more rows out; a handler that keeps answering
    // true would otherwise never let the opening end.
    constexpr int kMaxRetries = 8;
    for (int retry = 0;; ++retry) {
        try {
            result = Query(SentText(text));
            break;
        } catch (const EConvertError &e) {
            // At most nine queries are sent, for retry 0 to 8, and the handler is asked after the
            // first eight failures at most. Other kinds of exception pass straight through.
            if (!OnReadError || retry >= kMaxRetries || !OnReadError(*this, e, text))
                throw;
        }
    }

    // Map the answer's columns onto the data fields (by name, any letter case).
    if (!hasPersistentFields()) {
        // Without persistent fields the answer itself defines the fields, in column order, so this
        // must come before the names are read below.
        FieldDefs().clear();
        for (const TProviderColumn &c : result.columns)
            FieldDefs().push_back({c.name, fieldTypeOf(c), c.size, false});
        createFieldsFromDefs();
    }
    const QStringList names = dataFieldNames();
    // Indexed by record slot, like slotField below; together they give each slot its source column
    // and the field that converts its value. The first column with a matching name wins, and
    // columns that no field asks for are ignored.
    QVector<int> columnOf(names.size(), -1);
    for (int s = 0; s < names.size(); ++s) {
        for (int c = 0; c < result.columns.size(); ++c)
            if (sameName(result.columns[c].name, names[s])) {
                columnOf[s] = c;
                break;
            }
        if (columnOf[s] < 0)
            throw EDatabaseError(QStringLiteral("%1: Campo '%2' no encontrado").arg(Name(), names[s]));
    }
    QVector<TField *> slotField(names.size(), nullptr);
    // Calculated fields have no column in the answer, so they take no part in the conversion.
    for (int i = 0; i < FieldCount(); ++i)
        if (!Fields(i).Calculated())
            slotField[Fields(i).slot()] = &Fields(i);

    // Equal texts share one buffer: a company's concept and employee rows repeat the same
    // codes, names and descriptions thousands of times.
    QHash<QString, Variant> texts;
    std::vector<QVector<Variant>> records;
    records.reserve(size_t(result.rows.size()));
    for (QVector<QVariant> &row : result.rows) {
        QVector<Variant> r(names.size());
        for (int s = 0; s < names.size(); ++s) {
            // value() answers an invalid QVariant for a row shorter than the column list, where
            // indexing would read past its end.
            Variant v = slotField[s]->coerce(Variant::fromQVariant(row.value(columnOf[s])));
            if (v.isText()) {
                // The key is the text alone, so the type is compared too: a value takes the shared
                // copy only when both agree, and otherwise keeps its own.
                auto known = texts.find(v.toString());
                if (known == texts.end())
                    texts.insert(v.toString(), v);
                else if (known->type() == v.type())
                    v = *known;
            }
            r[s] = std::move(v);
        }
        row = QVector<QVariant>();   // the answer goes as the records come, not both at once
        records.push_back(std::move(r));
    }
    // Reached only once all the rows are converted; an exception above leaves before any record is
    // handed over.
    setRecords(std::move(records));
}
