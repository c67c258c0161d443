/*
 * Rewrites a statement's tokens in place into PostgreSQL's SQL and maps single type names. The
 * adaptation runs as a fixed sequence: casts and text joins first, then function names, and the
 * ORDER BY rewrite last, over names already converted.
 */
#include "pgsqldialect.h"

#include <QRegularExpression>

QString TPgSqlDialect::currentTimestampSql() const
{
    // LOCALTIMESTAMP carries no time zone; precision 0 rounds it to whole seconds.
    return QStringLiteral("SELECT LOCALTIMESTAMP(0)");
}

void TPgSqlDialect::adapt(TSqlTokens &tokens) const
{
    convertToCast(tokens);
    textConcatenation(tokens);
    mapCastTypes(tokens);
    // CHAR(13) is a character code in the host's dialect; as a type name (after AS, or in a
    // column list) it stays.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens.at(i).isWord(u"CHAR") || !isCall(tokens, i))
            continue;
        const qsizetype p = prevSolid(tokens, i);
        // What stands before CHAR decides: in "A || CHAR(13)" a symbol precedes it, so it becomes
        // CHR(13); in "NAME CHAR(13)" a column name does, so it stays a type.
        const bool operand = p < 0 || tokens.at(p).kind == TSqlToken::Symbol
                             || tokens.at(p).isWord(u"SELECT") || tokens.at(p).isWord(u"THEN")
                             || tokens.at(p).isWord(u"ELSE") || tokens.at(p).isWord(u"WHEN")
                             || tokens.at(p).isWord(u"AND") || tokens.at(p).isWord(u"OR")
                             || tokens.at(p).isWord(u"WHERE") || tokens.at(p).isWord(u"SET");
        // "::" is a symbol too, but a type follows it.
        if (operand && (p < 0 || !tokens.at(p).isSymbol(u"::")))
            tokens[i].text = QStringLiteral("CHR");
    }
    renameFunction(tokens, u"ISNULL", QStringLiteral("COALESCE"));
    renameFunction(tokens, u"NVL", QStringLiteral("COALESCE"));
    renameFunction(tokens, u"LEN", QStringLiteral("LENGTH"));
    // PostgreSQL rejects LOCALTIMESTAMP with empty parentheses, so this is no plain rename.
    replaceNiladic(tokens, u"GETDATE", QStringLiteral("LOCALTIMESTAMP"));
    sortAsSqlite(tokens);
}

QString TPgSqlDialect::mapType(const QString &type) const
{
    // Matches upper case only; a name with a space, such as DOUBLE PRECISION, comes back
    // unchanged.
    static const QRegularExpression sized(QStringLiteral(R"(^([A-Z0-9]+)(?:\((.*)\))?$)"));
    const QRegularExpressionMatch m = sized.match(type);
    if (!m.hasMatch())
        return type;
    const QString base = m.captured(1);
    const QString args = m.captured(2);
    // Tested before the sized types, or NVARCHAR(MAX) would end as VARCHAR(MAX).
    if (args == QLatin1String("MAX") || base == QLatin1String("NTEXT")
        || base == QLatin1String("CLOB") || base == QLatin1String("NCLOB"))
        return QStringLiteral("TEXT");
    // Blank-padded CHAR(n) would not match the VARCHAR keys it is compared with.
    if (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR")
        || base == QLatin1String("NVARCHAR") || base == QLatin1String("VARCHAR2")
        || base == QLatin1String("NVARCHAR2"))
        return args.isEmpty() ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(%1)").arg(args);
    if (base == QLatin1String("NUMBER"))
        return args.isEmpty() ? QStringLiteral("NUMERIC")
                              : QStringLiteral("NUMERIC(%1)").arg(args);
    if (base == QLatin1String("FLOAT"))
        return QStringLiteral("DOUBLE PRECISION");
    // A precision is dropped: DATETIME2(3) gives plain TIMESTAMP.
    if (base == QLatin1String("DATETIME") || base == QLatin1String("DATETIME2")
        || base == QLatin1String("SMALLDATETIME"))
        return QStringLiteral("TIMESTAMP");
    // PostgreSQL's own BIT is a bit string, not a number.
    if (base == QLatin1String("TINYINT") || base == QLatin1String("BIT"))
        return QStringLiteral("SMALLINT");
    return type;
}
