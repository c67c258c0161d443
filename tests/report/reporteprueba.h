#pragma once

#include "dfasquelprueba.h"
#include "frxreport.h"

#include <QString>
#include <QStringList>
#include <ostream>

// The settlement report over the demo database: the module loaded as the host loads it, a
// run prepared for the contracts a test selects, the list of employees to print filled and
// the report prepared, as the run's preview does.
class ReporteDemo
{
public:
    explicit ReporteDemo(ScratchDatabase::Backend backend,
                         const vxdb::GeneratorOptions &datos = datosDemo());

    bool listo() const { return modulo.listo(); }
    TDtmFasquel &dm() { return modulo.dm(); }
    TfrxReport &rpt() { return *modulo.dm().frxRptFasquel; }

    // Direct SQL on the demo database, before the run reads it.
    void ejecutar(const QString &sql) { modulo.base().exec(sql); }
    // Lets a NOT NULL column of the demo schema hold nulls (cases the schema excludes).
    void permitirNulos(const QString &tabla, const QString &columna);

    // The run for the contracts the conditions select: the company's parameters, the period,
    // the concept query and the list of employees to print.
    void correr(const QString &condiciones, const QString &fecha = QStringLiteral("2026-12-26"));
    // Prepares the report anew; false when it has nothing to prepare.
    bool preparar() { return rpt().PrepareReport(); }
    int paginas() const;
    // PostgreSQL's plan for the run's concept union as it was sent before it had an ORDER BY
    // (the text of the last run less its last line, the period written in).
    QString planConceptosSinOrden();
    // The texts printed by an object on a page (0-based), in the order they were laid out.
    QStringList textos(int pagina, const QString &objeto) const;
    // The current text of an object, as the next band that shows it would print it.
    QString texto(const QString &objeto) const;

    ModuloDemo modulo;
};

// Compares a text with golden/<file> of this folder; a missing golden file is written and the
// test fails saying so. VX_UPDATE_GOLDEN=1 rewrites golden files.
void expectGolden(const QString &file, const QString &actual);

// Exact digits and the thousands and decimal separators of the format settings for
// "$ #,##0.00"-style expectations written with "," and ".".
QString conSeparadores(const QString &texto);

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
