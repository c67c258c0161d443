// The query-by-example condition builder. Input: a first byte of choices, then lines: the
// company and the dialect ("1\tMSSQL"), then one condition a line ("campo\toperador\tvalor"
// and "\tO" to join it by OR). With the first byte odd, the statement is the input's first
// line; otherwise the employee list's own, and then what the user typed must stay inside
// literals: no statement end, no comment, no open quote, no unbalanced parenthesis.
#include "exceptions.h"
#include "field.h"
#include "fuzzsupport.h"
#include "sclientdataset.h"
#include "sqltoken.h"
#include "vxdbqbe.h"

#include <memory>

namespace {

const QStringList kSql = {
    QStringLiteral("SELECT A.COD_EMPR, A.COD_EMPL, A.NOM_EMPL"),
    QStringLiteral("     , A.APE_EMPL, B.NRO_CONT, B.FEC_INGR, B.SUE_BASI"),
    QStringLiteral("     , B.COD_CCOS, IDE_ARBO, B.FEC_DEJA FEC_RETI"),
    QStringLiteral("  FROM BI_EMPLE A, NM_CONTR B"),
    QStringLiteral(" WHERE A.COD_EMPR = B.COD_EMPR AND"),
    QStringLiteral("       A.COD_EMPL = B.COD_EMPL"),
};

std::unique_ptr<SClientDataSet> employees()
{
    auto ds = std::make_unique<SClientDataSet>();
    ds->setName(QStringLiteral("QryEmpleado"));
    struct F { const char *name; TFieldType type; int size; };
    const F fields[] = {
        {"cod_empr", ftSmallint, 0}, {"cod_empl", ftFloat, 0},    {"nom_empl", ftString, 25},
        {"ape_empl", ftString, 25},  {"nro_cont", ftString, 12},  {"fec_ingr", ftDateTime, 0},
        {"sue_basi", ftFloat, 0},    {"cod_ccos", ftSmallint, 0}, {"ide_arbo", ftString, 2},
        {"fec_reti", ftDateTime, 0}, {"ind_acti", ftBoolean, 0},  {"can_dias", ftInteger, 0},
    };
    for (const F &f : fields)
        ds->addField(QString::fromUtf8(f.name), f.type, f.size);
    ds->addField(QStringLiteral("DtfNombCargo"), ftString, 60, fkCalculated);
    return ds;
}

bool closedQuotes(const QString &text, QChar quote)
{
    return text.count(quote) % 2 == 0;
}

void checkStaysLiteral(const QStringList &lines, const QString &input)
{
    int depth = 0;
    for (const TSqlToken &t : tokenizeSql(lines.join(QLatin1Char('\n')))) {
        if (t.kind == TSqlToken::Comment || t.isSymbol(u";"))
            fuzz::broken("a value does not end the statement or open a comment", input);
        if ((t.kind == TSqlToken::String && !closedQuotes(t.text, u'\''))
            || (t.kind == TSqlToken::QuotedName && !closedQuotes(t.text, u'"')))
            fuzz::broken("every literal is closed", input);
        if (t.isSymbol(u"("))
            ++depth;
        if (t.isSymbol(u")") && --depth < 0)
            fuzz::broken("the parentheses balance", input);
    }
    if (depth != 0)
        fuzz::broken("the parentheses balance", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startApplication();
    fuzz::Input in(data, size);
    const uint8_t choices = in.byte();
    QStringList lines = in.restLines();
    const bool ownStatement = choices & 1;

    auto ds = employees();
    if (ownStatement && !lines.isEmpty())
        ds->setSQL({lines.takeFirst()});
    else
        ds->setSQL(kSql);
    TVXDBQbe qbe;
    qbe.setDataSet(ds.get());
    qbe.Tag = (choices & 2) ? 1 : 0;
    const QStringList session = lines.isEmpty() ? QStringList() : lines.takeFirst().split(u'\t');
    qbe.Empresa = session.value(0);
    qbe.Dialecto = session.value(1);

    QVector<TQbeCondicion> conditions;
    for (const QString &line : std::as_const(lines)) {
        const QStringList p = line.split(u'\t');
        conditions.append({p.value(0), p.value(1), p.value(2), p.value(3) == QLatin1String("O")});
    }
    try {
        const QStringList sql = qbe.Condiciones(conditions);
        if (!ownStatement)
            checkStaysLiteral(sql, QString::fromUtf8(reinterpret_cast<const char *>(data),
                                                     qsizetype(size)));
    } catch (const Exception &) {
    }
    return 0;
}
