#pragma once

#include "sqldialect.h"

// PostgreSQL: no CONVERT, ISNULL(a, b), CHAR(n) as a function or "+" on texts; none of the
// host's own type names NVARCHAR(MAX), NUMBER, VARCHAR2 or DATETIME.
class TPgSqlDialect : public TSqlDialect
{
public:
    QString name() const override { return QStringLiteral("PGSQL"); }
    QString currentTimestampSql() const override;

protected:
    void adapt(TSqlTokens &tokens) const override;
    QString mapType(const QString &type) const override;
};
