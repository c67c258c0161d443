/*
 * Turns the conditions picked in a dialog into SQL lines and re-runs the data set with them. A
 * click runs OnClick, shows the dialog and hands its conditions to Ejecutar, which has Condiciones
 * build the lines, then closes the data set, appends them and opens it again. Columns are found by
 * reading the select list of the current command text, since a field's name may be an alias that a
 * WHERE clause cannot use. Bad input raises EArgumentError while the lines are being built, before
 * the data set is touched. The last conditions are kept to refill the next dialog.
 */
#include "vxdbqbe.h"

#include "application.h"
#include "appserver.h"
#include "dataset.h"
#include "exceptions.h"
#include "field.h"
#include "formatting.h"
#include "remoteserver.h"
#include "sclientdataset.h"
#include "variant.h"
#include "vxdbqbedialog.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// These texts must stay in lower case: an operator is trimmed and lower-cased before it is
// compared with them, so a capital here would never match. The six symbols are written into the
// SQL as they stand; the worded ones are translated to LIKE or IS NULL forms.
const QString kIgual = QStringLiteral("=");
const QString kDistinto = QStringLiteral("<>");
const QString kMenor = QStringLiteral("<");
const QString kMenorIgual = QStringLiteral("<=");
const QString kMayor = QStringLiteral(">");
const QString kMayorIgual = QStringLiteral(">=");
const QString kContiene = QStringLiteral("contiene");
const QString kEmpiezaPor = QStringLiteral("empieza por");
const QString kEsNulo = QStringLiteral("es nulo");
const QString kNoEsNulo = QStringLiteral("no es nulo");

bool isWordChar(QChar c)
{
    // The underscore counts as part of a word, so a column such as from_date is read whole and not
    // taken for FROM.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Positions of the top-level select list of a statement: after its first SELECT and up to
// the FROM at the same depth. Literals, quoted names and comments are skipped.
bool selectListRange(const QString &sql, qsizetype &from, qsizetype &to)
{
    // A negative value doubles as "no SELECT seen yet". When the result is false this may already
    // have been set, while the end position is left alone, so callers must go by the result.
    from = -1;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote needs no case of its own: 'O''Neil' is read as two literals side by
            // side and ends at the same place. An unclosed quote swallows the rest, and the search
            // then fails.
            const qsizetype close = sql.indexOf(c, i + 1);
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            // Words inside parentheses are passed over, so a subquery's FROM does not end the
            // list: "SELECT a, (SELECT MAX(x) FROM t) m FROM c" gives " a, (SELECT MAX(x) FROM t)
            // m ".
            if (depth == 0) {
                const QStringView word = QStringView(sql).mid(i, j - i);
                if (from < 0 && word.compare(u"SELECT", Qt::CaseInsensitive) == 0) {
                    from = j;
                } else if (from >= 0 && word.compare(u"FROM", Qt::CaseInsensitive) == 0) {
                    to = i;
                    return true;
                }
            }
            i = j;
        } else {
            ++i;
        }
    }
    return false;
}

// Splits at the commas outside parentheses and quotes: "a, F(b, c) x, 'p,q'" gives three items.
// The result has at least one item, which is empty for an empty list.
QStringList splitTopLevel(const QString &list)
{
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = list.indexOf(c, i + 1);
            // With no closing quote the index goes to the last character, which ends the loop and
            // leaves the remainder in the last item.
            i = close < 0 ? list.size() - 1 : close;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            items.append(list.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    items.append(list.mid(start).trimmed());
    return items;
}

// Writes a text as an SQL literal, doubling its single quotes so that they do not end it: O'Neil
// becomes 'O''Neil'.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Raises for any character below 0x20, tabs and line breaks included. Both paths that write typed
// text into the SQL call this before quoting it; an empty value passes.
void refuseControlCharacters(const QString &valor, const TField &field)
{
    for (const QChar c : valor) {
        if (c.unicode() < 0x20)
            throw EArgumentError(QStringLiteral("El valor del campo «%1» tiene caracteres de "
                                                "control que no se pueden consultar.")
                                     .arg(field.DisplayLabel()));
    }
}

} // namespace

TVXDBQbe::TVXDBQbe(QWidget *parent) : QPushButton(parent)
{
    setText(QStringLiteral("&Consultar"));
    setToolTip(QStringLiteral("Consulta por ejemplo"));
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

TVXDBQbe::~TVXDBQbe() = default;

QStringList TVXDBQbe::Operadores()
{
    return {kIgual, kDistinto, kMenor, kMenorIgual, kMayor, kMayorIgual, kContiene, kEmpiezaPor,
            kEsNulo, kNoEsNulo};
}

// Any text other than the two null tests answers true, even one that is no operator at all;
// Condiciones is what rejects those.
bool TVXDBQbe::LlevaValor(const QString &operador)
{
    const QString op = operador.trimmed().toLower();
    return op != kEsNulo && op != kNoEsNulo;
}

QVector<TField *> TVXDBQbe::CamposConsultables() const
{
    QVector<TField *> fields;
    if (!m_dataSet)
        return fields;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        TField &f = m_dataSet->Fields(i);
        // Conditions are evaluated by the database, so fields of other kinds, which need not have
        // a column there, are left out.
        if (f.FieldKind() != fkData)
            continue;
        const TFieldType t = f.DataType();
        // literalDe must have a branch for each type let through here. The list holds pointers to
        // the data set's own fields, not copies.
        if (isTextType(t) || isIntegerType(t) || isFloatType(t) || isDateType(t)
            || t == ftBoolean)
            fields.append(&f);
    }
    return fields;
}

// Maps each result name, in upper case, to the expression that produces it: "c.nom AS cliente"
// gives CLIENTE -> c.nom. The map is empty when the data set has no command text to read or no
// select list is found, and columnaDe then uses the field's name. It is worked out afresh at each
// call because OnClick may change the statement.
QHash<QString, QString> TVXDBQbe::columnasDelTexto() const
{
    QHash<QString, QString> columns;
    const auto *cds = dynamic_cast<const SClientDataSet *>(m_dataSet);
    if (!cds)
        return columns;
    const QString sql = cds->CommandText();
    qsizetype from = -1, to = -1;
    if (!selectListRange(sql, from, to))
        return columns;
    // The first group is greedy, so the last AS counts: "CAST(x AS int) AS n" gives the expression
    // CAST(x AS int) and the name n. The raw string needs its own delimiter because the pattern
    // contains a parenthesis followed by a quote.
    static const QRegularExpression withAs(
        QStringLiteral(R"re(^(.*\S)\s+AS\s+"?(\w+)"?$)re"),
        QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::DotMatchesEverythingOption);
    // An alias without AS must follow a word, a closing parenthesis or a quote. In "a + b" the b
    // follows an operator, so it is not taken for an alias.
    static const QRegularExpression bareAlias(
        QStringLiteral(R"re(^(.*[\w)"'])\s+(\w+)$)re"),
        QRegularExpression::DotMatchesEverythingOption);
    // Without removing this word, "DISTINCT cod" would be read as an expression DISTINCT with the
    // alias cod.
    static const QRegularExpression leading(QStringLiteral(R"(^(DISTINCT|ALL)\s+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList items = splitTopLevel(sql.mid(from, to - from));
    if (!items.isEmpty())
        items.first().remove(leading);
    for (const QString &item : std::as_const(items)) {
        QString expr = item.simplified();
        QString name;
        if (auto m = withAs.match(expr); m.hasMatch()) {
            expr = m.captured(1);
            name = m.captured(2);
        } else if (auto b = bareAlias.match(expr); b.hasMatch()) {
            expr = b.captured(1);
            name = b.captured(2);
        } else {
            // With no alias the name is what follows the last dot: c.nom gives nom.
            name = expr.mid(expr.lastIndexOf(QLatin1Char('.')) + 1);
            name.remove(QLatin1Char('"'));
        }
        // An item such as c.* stands for many columns and names none, so its fields fall back to
        // their own names.
        if (expr.endsWith(QLatin1Char('*')) || name.isEmpty())
            continue;
        const QString key = name.toUpper();
        // When two items share a name the first one is kept.
        if (!columns.contains(key))
            columns.insert(key, expr);
    }
    return columns;
}

QString TVXDBQbe::columnaDe(const TField &field) const
{
    const QHash<QString, QString> columns = columnasDelTexto();
    return columns.value(field.FieldName().toUpper(), field.FieldName());
}

// The control's own setting wins over the connection's. An empty result is valid and makes
// literalFecha write a plain quoted date.
QString TVXDBQbe::dialecto() const
{
    if (!Dialecto.isEmpty())
        return Dialecto;
    const auto *cds = dynamic_cast<const SClientDataSet *>(m_dataSet);
    if (cds && cds->RemoteServer()) {
        if (TAppServer *server = cds->RemoteServer()->GetServer())
            return server->dialect();
    }
    return QString();
}

// The text is year first, as in '2026-12-28 00:00:00'. For the two families below, the conversion
// states that layout explicitly (style 120 or the mask), so the server's own date settings do not
// decide how it is read.
QString TVXDBQbe::literalFecha(double fecha) const
{
    const QString text =
        quoted(toQDateTime(fecha).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const QString d = dialecto().toUpper();
    if (d.startsWith(QLatin1String("MSSQL")) || d.startsWith(QLatin1String("SYBASE")))
        return QStringLiteral("CONVERT(datetime, %1, 120)").arg(text);
    if (d.startsWith(QLatin1String("ORA")))
        return QStringLiteral("TO_DATE(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(text);
    return text;
}

QString TVXDBQbe::literalDe(const TField &field, const QString &valor) const
{
    const TFieldType type = field.DataType();
    const QString v = valor.trimmed();
    const QString label = field.DisplayLabel();
    if (isTextType(type)) {
        refuseControlCharacters(valor, field);
        // Text is quoted as typed, untrimmed: outer spaces count, and an empty value gives the
        // empty literal ''. The other types work on the trimmed value and refuse an empty one.
        return quoted(valor);
    }
    if (v.isEmpty())
        throw EArgumentError(QStringLiteral("Escriba un valor para el campo «%1».").arg(label));
    if (isIntegerType(type)) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok, 10);
        if (!ok)
            throw EArgumentError(QStringLiteral("«%1» no es un número entero válido para el "
                                                "campo «%2».").arg(v, label));
        // The number is written back from the parsed value, not from what was typed, so "007"
        // gives 7. A value beyond 64 bits fails to parse and is refused above.
        return QString::number(n);
    }
    if (isFloatType(type)) {
        double d = 0;
        // Infinity and NaN have no form as an SQL number, so they are refused even if they parse.
        if (!tryTextToDouble(v, d) || !std::isfinite(d))
            throw EArgumentError(QStringLiteral("«%1» no es un número válido para el campo "
                                                "«%2».").arg(v, label));
        // Seventeen significant digits are enough to give back the same double, and
        // QString::number writes a decimal point whatever the locale is.
        return QString::number(d, 'g', 17);
    }
    if (isDateType(type)) {
        TDateTime date = 0;
        if (!TryStrToDate(v, date))
            throw EArgumentError(QStringLiteral("«%1» no es una fecha válida para el campo «%2» "
                                                "(use el formato %3).")
                                     .arg(v, label, FormatSettings().ShortDateFormat));
        return literalFecha(date);
    }
    if (type == ftBoolean) {
        // Upper-casing first lets "s" and "sí" count as yes.
        const QString u = v.toUpper();
        if (u == QLatin1String("S") || u == QStringLiteral("SÍ") || u == QLatin1String("SI")
            || u == QLatin1String("1"))
            return QStringLiteral("1");
        if (u == QLatin1String("N") || u == QLatin1String("NO") || u == QLatin1String("0"))
            return QStringLiteral("0");
        throw EArgumentError(QStringLiteral("«%1» no es un valor válido para el campo «%2» "
                                            "(use S o N).").arg(v, label));
    }
    // Condiciones admits only the fields of CamposConsultables, so this is reached only if the
    // types listed there and the branches above come to differ.
    throw EArgumentError(QStringLiteral("El campo «%1» no se puede consultar.").arg(label));
}

// Builds at most two lines and changes nothing. With Empresa "3", Tag 0 and the conditions a = 1
// or b = 2, they are " WHERE cod_empr = 3" and " AND (a = 1 OR b = 2)". Each starts with a space
// and its own WHERE or AND, as they continue an existing statement.
QStringList TVXDBQbe::Condiciones(const QVector<TQbeCondicion> &condiciones) const
{
    if (!m_dataSet)
        throw EArgumentError(QStringLiteral("La consulta por ejemplo no tiene datos asociados."));
    QStringList lines;
    const QString empresa = Empresa.trimmed();
    if (!empresa.isEmpty()) {
        bool ok = false;
        // The code goes through an integer, so what reaches the SQL is a plain number: "01" is
        // written as 1.
        const int code = empresa.toInt(&ok, 10);
        if (!ok)
            throw EArgumentError(
                QStringLiteral("La empresa «%1» no es un código de empresa válido.").arg(empresa));
        TField *companyField = m_dataSet->FindField(CampoEmpresa);
        const QString column = companyField ? columnaDe(*companyField) : CampoEmpresa;
        lines.append(QStringLiteral("%1%2 = %3")
                         .arg(Tag != 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "),
                              column, QString::number(code)));
    }
    // Stops here so that no empty pair of parentheses is appended; this is the path of
    // ConsultarTodos.
    if (condiciones.isEmpty())
        return lines;

    const QVector<TField *> allowed = CamposConsultables();
    QString expression;
    for (int i = 0; i < condiciones.size(); ++i) {
        const TQbeCondicion &c = condiciones.at(i);
        TField *field = m_dataSet->FindField(c.campo);
        // Existing in the data set is not enough: the field must also be one of those offered for
        // querying.
        if (!field || !allowed.contains(field))
            throw EArgumentError(QStringLiteral("El campo «%1» no se puede consultar.")
                                     .arg(c.campo));
        const QString column = columnaDe(*field);
        const QString op = c.operador.trimmed().toLower();
        QString term;
        if (op == kEsNulo) {
            term = column + QStringLiteral(" IS NULL");
        } else if (op == kNoEsNulo) {
            term = column + QStringLiteral(" IS NOT NULL");
        } else if (op == kContiene || op == kEmpiezaPor) {
            if (!isTextType(field->DataType()))
                throw EArgumentError(QStringLiteral("El operador «%1» solo sirve para campos de "
                                                    "texto («%2» no lo es).")
                                         .arg(op, field->DisplayLabel()));
            refuseControlCharacters(c.valor, *field);
            QString pattern = c.valor.toUpper();
            // The backslash has to be escaped first, or the ones added for % and _ would be
            // doubled in turn. The wildcards are added last so that they stay active: "contiene"
            // with 50% gives the pattern %50\%%.
            pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            pattern.replace(QLatin1Char('%'), QLatin1String("\\%"));
            pattern.replace(QLatin1Char('_'), QLatin1String("\\_"));
            pattern = (op == kContiene ? QStringLiteral("%") : QString()) + pattern
                      + QStringLiteral("%");
            // Both sides are in upper case, so the match ignores case. The two arguments go in a
            // single arg call because the pattern holds percent signs, which a second call could
            // take for placeholders.
            term = QStringLiteral("UPPER(%1) LIKE %2 ESCAPE '\\'").arg(column, quoted(pattern));
        } else if (op == kIgual || op == kDistinto || op == kMenor || op == kMenorIgual
                   || op == kMayor || op == kMayorIgual) {
            term = column + QLatin1Char(' ') + op + QLatin1Char(' ') + literalDe(*field, c.valor);
        } else {
            throw EArgumentError(QStringLiteral("«%1» no es un operador de consulta.")
                                     .arg(c.operador));
        }
        // The first condition's joiner is ignored. The terms get no parentheses among themselves,
        // so AND binds before OR: a AND b OR c means (a AND b) OR c.
        if (i > 0)
            expression += c.o ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        expression += term;
    }
    // The parentheses around the whole expression keep an OR from escaping the company condition
    // or a WHERE already in the statement.
    const bool hasWhere = Tag != 0 || !lines.isEmpty();
    lines.append((hasWhere ? QStringLiteral(" AND (") : QStringLiteral(" WHERE ("))
                 + expression + QLatin1Char(')'));
    return lines;
}

void TVXDBQbe::Ejecutar(const QVector<TQbeCondicion> &condiciones)
{
    auto *cds = dynamic_cast<SClientDataSet *>(m_dataSet);
    if (!cds)
        throw EArgumentError(QStringLiteral("La consulta por ejemplo necesita un conjunto de "
                                            "datos con sentencia SQL."));
    // Built before anything changes: if a condition is refused, the data set stays open as it was
    // and the remembered conditions are kept.
    const QStringList lines = Condiciones(condiciones);
    m_ultimas = condiciones;
    cds->Close();
    // The lines go after whatever text is there, so a run that follows another needs OnClick to
    // put the base statement back first.
    for (const QString &line : lines)
        cds->addSQL(line);
    cds->Open();
}

void TVXDBQbe::Click()
{
    try {
        // OnClick may restore the stored statement, which closes the data set: a cancelled
        // dialog puts back the list the user had.
        auto *cds = dynamic_cast<SClientDataSet *>(m_dataSet);
        // Taken before OnClick runs, since afterwards the user's current list could no longer be
        // told from the restored statement.
        const QStringList previousSql = cds ? cds->SQL() : QStringList();
        const bool wasActive = cds && cds->Active();
        if (OnClick)
            OnClick(*this);
        if (!m_dataSet)
            throw EArgumentError(QStringLiteral("La consulta por ejemplo no tiene datos "
                                                "asociados."));
        TVXDBQbeDialog dialog(*this, window());
        for (const TQbeCondicion &c : std::as_const(m_ultimas))
            dialog.addCondition(c);
        if (dialog.rowCount() == 0)
            dialog.addCondition();
        // The dialog lives on the stack, so this pointer holds only while exec runs and is cleared
        // on every way out.
        m_dialog = &dialog;
        const int result = dialog.exec();
        m_dialog = nullptr;
        if (result == QDialog::Accepted)
            Ejecutar(dialog.condiciones());
        else if (result == TVXDBQbeDialog::Todos)
            ConsultarTodos();
        else if (cds && (cds->SQL() != previousSql || cds->Active() != wasActive)) {
            // Reached on cancel when OnClick changed the text or the open state; otherwise nothing
            // is queried again.
            cds->setSQL(previousSql);
            if (wasActive)
                cds->Open();
        }
    } catch (...) {
        // An exception out of exec skips the reset above, and by now the dialog is destroyed. It
        // is reported here and goes no further, because Qt does not support exceptions leaving a
        // slot.
        m_dialog = nullptr;
        Application()->HandleException();
    }
}

// Opens no dialog and keeps no copy of the earlier statement, as there is nothing to cancel. It
// also empties the remembered conditions, through Ejecutar. With no data set, Ejecutar raises and
// the message is shown from here.
void TVXDBQbe::ClickTodos()
{
    try {
        if (OnClick)
            OnClick(*this);
        ConsultarTodos();
    } catch (...) {
        Application()->HandleException();
    }
}
