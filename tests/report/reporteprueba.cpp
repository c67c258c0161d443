/*
 * Drives the settlement report over a demo database and reads back what it laid out. A test
 * changes the data first, through ejecutar or permitirNulos, because correr then selects the
 * contracts, prepares the run and fills the local table the report goes through. Once preparar has
 * run, paginas and textos read the prepared pages, while texto reads the report object itself and
 * so gives its latest text. The golden file comparison and the separator conversion at the end
 * hold no state and work on any text.
 */
#include "reporteprueba.h"

#include "clientdataset.h"
#include "formatsettings.h"
#include "frxmemoview.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

ReporteDemo::ReporteDemo(ScratchDatabase::Backend backend, const vxdb::GeneratorOptions &datos)
    : modulo(backend, datos)
{
    // With the backend unavailable the module is not ready and this check is left out, so that the
    // test can still skip itself.
    if (modulo.listo())
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/report/frxRptFasquel.json")))
            << "la definición del reporte no está compilada en el módulo";
}

void ReporteDemo::permitirNulos(const QString &tabla, const QString &columna)
{
    if (modulo.base().backend() == ScratchDatabase::Postgres) {
        ejecutar(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP NOT NULL")
                     .arg(tabla, columna));
        return;
    }
    // SQLite cannot drop a constraint: the table is made again without it.
    const QString sql = modulo.base()
                            .scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE "
                                                   "type = 'table' AND upper(name) = '%1'")
                                        .arg(tabla.toUpper()))
                            .toString();
    ASSERT_FALSE(sql.isEmpty()) << tabla.toStdString();
    QString nueva = sql;
    // The lazy group keeps the declaration and drops the constraint: "COD_CARG VARCHAR(6) NOT
    // NULL" becomes "COD_CARG VARCHAR(6)". As [^,] cannot cross a comma, the NOT NULL of a later
    // column is never taken; when nothing matches, the text stays equal and the assertion below
    // stops here.
    const QRegularExpression re(QStringLiteral("(\\b%1\\b[^,]*?)\\s+NOT NULL").arg(columna),
                                QRegularExpression::CaseInsensitiveOption);
    nueva.replace(re, QStringLiteral("\\1"));
    ASSERT_NE(nueva, sql) << columna.toStdString();
    // The rename goes first because the stored CREATE text carries the original name. SELECT * is
    // enough for the copy, since both tables have the same columns in the same order.
    ejecutar(QStringLiteral("ALTER TABLE %1 RENAME TO %1_ANTES").arg(tabla));
    ejecutar(nueva);
    ejecutar(QStringLiteral("INSERT INTO %1 SELECT * FROM %1_ANTES").arg(tabla));
    ejecutar(QStringLiteral("DROP TABLE %1_ANTES").arg(tabla));
}

void ReporteDemo::correr(const QString &condiciones, const QString &fecha)
{
    modulo.seleccionar(condiciones);
    modulo.prepararCorrida(fecha);
    // The company change re-runs the company's parameters; the concept lines read them.
    // The employee header and the benefits detail read the amounts and the settlement codes.
    const TVariantArray empresa = {Variant(int32_t(modulo.forma().empresa))};
    for (SClientDataSet *q : {dm().QryNmParco, dm().QryNmParam, dm().QryNmPadef})
        modulo.gnLibre().ReConsultar(*q, empresa);
    dm().CopiarEmpleadosTemporal();
    dm().TblLocal->setIndexFieldNames(QStringLiteral("COD_EMPL;NRO_CONT"));
}

QString ReporteDemo::planConceptosSinOrden()
{
    // Works on a copy of the lines, so removing the last one leaves the query itself as it was.
    QStringList lineas = dm().QryPrenoIngYEgr->SQL();
    if (lineas.isEmpty() || !lineas.last().startsWith(QLatin1String("ORDER BY")))
        return QStringLiteral("<la consulta de conceptos no termina en ORDER BY>");
    lineas.removeLast();
    auto fecha = [](TDateTime d) {
        return QLatin1Char('\'') + toQDate(d).toString(Qt::ISODate) + QLatin1Char('\'');
    };
    // The statement runs with no bound parameters, so the period goes in as quoted ISO dates such
    // as '2026-12-26'.
    const QString sql = lineas.join(QLatin1Char('\n'))
                            .replace(QLatin1String(":P_FEC_INIC"), fecha(gDtFecInic))
                            .replace(QLatin1String(":P_FEC_FINA"), fecha(gDtFecFina));
    QSqlQuery q(modulo.base().direct());
    if (!q.exec(QStringLiteral("EXPLAIN ") + sql))
        return q.lastError().text();
    QString plan;
    while (q.next())
        plan += q.value(0).toString() + QLatin1Char('\n');
    return plan;
}

int ReporteDemo::paginas() const
{
    // A module that is not ready has no report to ask, hence 0 pages.
    return modulo.listo() ? const_cast<ReporteDemo *>(this)->rpt().PreparedPages().count() : 0;
}

QStringList ReporteDemo::textos(int pagina, const QString &objeto) const
{
    QStringList out;
    const TfrxPreparedPages &pp = const_cast<ReporteDemo *>(this)->rpt().PreparedPages();
    // A page outside the range gives an empty list, the same answer as an object that printed
    // nothing there.
    if (pagina < 0 || pagina >= pp.count())
        return out;
    for (const TfrxPrimitive &p : pp.page(pagina).items)
        if (p.kind == TfrxPrimitive::Text && p.name.compare(objeto, Qt::CaseInsensitive) == 0)
            out << p.text;
    return out;
}

QString ReporteDemo::texto(const QString &objeto) const
{
    TfrxComponent *o = const_cast<ReporteDemo *>(this)->rpt().FindObject(objeto);
    return o ? o->text() : QStringLiteral("<sin objeto %1>").arg(objeto);
}

QString conSeparadores(const QString &texto)
{
    const TFormatSettings &fs = FormatSettings();
    QString out;
    // One pass, so a character already converted is not converted again: with "." for thousands
    // and "," for decimals, "1,234.50" gives "1.234,50", where two replacements in a row would mix
    // both up.
    for (QChar c : texto) {
        if (c == QLatin1Char(','))
            out += fs.ThousandSeparator;
        else if (c == QLatin1Char('.'))
            out += fs.DecimalSeparator;
        else
            out += c;
    }
    return out;
}

void expectGolden(const QString &file, const QString &actual)
{
    const QString dir = vxtest::sourceDir() + QStringLiteral("/tests/report/golden");
    const QString path = dir + QLatin1Char('/') + file;
    QFile f(path);
    const bool update = qEnvironmentVariable("VX_UPDATE_GOLDEN") == QLatin1String("1");
    if (update || !f.exists()) {
        QDir().mkpath(dir);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(actual.toUtf8());
        if (!update)
            ADD_FAILURE() << "golden file was missing and has been written: "
                          << path.toStdString() << " (check it and commit it)";
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList e = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList a = actual.split(QLatin1Char('\n'));
    // Runs to the longer of both texts; the shorter one is padded with "<fin>", so missing or
    // extra lines at the end also count as a difference. Only the first difference is reported.
    for (int i = 0; i < qMax(e.size(), a.size()); ++i) {
        const QString el = i < e.size() ? e.at(i) : QStringLiteral("<fin>");
        const QString al = i < a.size() ? a.at(i) : QStringLiteral("<fin>");
        if (el != al) {
            ADD_FAILURE() << file.toStdString() << " line " << i + 1 << "\n  expected: "
                          << el.toStdString() << "\n  actual:   " << al.toStdString();
            return;
        }
    }
}
