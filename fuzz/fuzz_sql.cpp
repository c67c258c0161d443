// The SQL tokenizer and every backend's rewrite of a statement in each host dialect.
#include "exceptions.h"
#include "fuzzsupport.h"
#include "sqldialect.h"
#include "sqltoken.h"

#include <memory>

namespace {

// One dialect object per backend, built on the first input and then reused by every later one.
struct Dialects
{
    std::unique_ptr<TSqlDialect> backends[3] = {TSqlDialect::create(QStringLiteral("QSQLITE")),
                                                TSqlDialect::create(QStringLiteral("QPSQL")),
                                                TSqlDialect::create(QStringLiteral("QODBC"))};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Installed before the dialects are created, since the static below is initialised on the
    // first call.
    fuzz::quietQt();
    static const Dialects dialects;
    static const QString hosts[] = {QStringLiteral("MSSQL"), QStringLiteral("ORACLE"),
                                    QStringLiteral("SYBASE")};
    fuzz::Input in(data, size);
    const QString sql = in.rest();

    const TSqlTokens tokens = tokenizeSql(sql);
    // Holds only if whitespace and comments survive as tokens too. The comparison is with the
    // decoded text, not the raw bytes.
    if (joinSql(tokens) != sql)
        fuzz::broken("the tokens join back into the statement", sql);
    // The join above cannot notice an empty token, because it adds nothing to the text.
    for (const TSqlToken &t : tokens) {
        if (t.text.isEmpty())
            fuzz::broken("no token is empty", sql);
    }

    for (const auto &backend : dialects.backends) {
        for (const QString &host : hosts) {
            // An Exception counts as a refusal of the statement and is accepted; broken() aborts
            // rather than throws, so this catch cannot swallow a broken rule.
            try {
                const TPreparedSql prepared = backend->prepare(sql, host);
                // Every marker the driver will bind is one the statement named, and no
                // comment is left to hide one.
                qsizetype markers = 0;
                // The rewritten text is tokenized afresh: "a = ? and b = ?" gives two symbols and
                // needs two entries in prepared.markers.
                for (const TSqlToken &t : tokenizeSql(prepared.text)) {
                    if (t.isSymbol(u"?"))
                        ++markers;
                    if (t.kind == TSqlToken::Comment)
                        fuzz::broken("no comment reaches the driver", sql);
                }
                if (markers != prepared.markers.size())
                    fuzz::broken("one marker per parameter", sql + QLatin1String("\n=>\n")
                                                                  + prepared.text);
            } catch (const Exception &) {
            }
        }
    }
    return 0;
}
