/*
 * Runs the report's script and expressions in a QJSEngine, with the report's data reachable
 * through one global object, __frx, which is this class. Source text first passes through
 * translate(), which turns <...> references into calls on __frx, and defineAliases(), which makes
 * the registered functions callable. start() must come before evaluate() or callProcedure(), since
 * it builds the engine and its globals and runs the main block. Calls back into C++ for fields,
 * variables and user functions go through guarded(), which parks an exception in m_pending;
 * check() and evaluate() rethrow it when the script has stopped with an error.
 */
#include "frxscriptengine.h"

#include "datetime.h"
#include "exceptions.h"
#include "formatting.h"
#include "frxband.h"
#include "frxreport.h"
#include "frxvalue.h"

#include <QDateTime>
#include <QJSEngine>
#include <QRegularExpression>

namespace {

// Built-ins written in the script's own language; the rest call back into C++.
const char kPrelude[] =
    "function FormatFloat(f, v) { return __frx.formatFloat(String(f), Number(v)); }\n"
    "function FormatDateTime(f, v) { return __frx.formatDateTime(String(f), v); }\n"
    "function DateToStr(v) { return __frx.dateToStr(v); }\n"
    "function TimeToStr(v) { return __frx.timeToStr(v); }\n"
    "function DateTimeToStr(v) { return __frx.dateTimeToStr(v); }\n"
    "function FloatToStr(v) { return __frx.floatToStr(Number(v)); }\n"
    "function CurrToStrF(v, d) { return __frx.currToStrF(Number(v), Number(d)); }\n"
    "function IntToStr(v) { return String(Math.trunc(Number(v))); }\n"
    "function VarToStr(v) { return v === null || v === undefined ? '' : String(v); }\n"
    "function Trim(s) { return VarToStr(s).replace(/^[\\x00-\\x20]+|[\\x00-\\x20]+$/g, ''); }\n"
    "function UpperCase(s) { return VarToStr(s).toUpperCase(); }\n"
    "function LowerCase(s) { return VarToStr(s).toLowerCase(); }\n"
    "function Copy(s, i, n) { return VarToStr(s).substr(i - 1, n); }\n"
    "function Length(s) { return VarToStr(s).length; }\n"
    "function Pos(sub, s) { return VarToStr(s).indexOf(VarToStr(sub)) + 1; }\n"
    "function Get(name) { return __frx.variableValue(String(name)); }\n"
    "function __defineVariable(name) {\n"
    "  Object.defineProperty(this, name, { configurable: true,\n"
    "    get: function () { return __frx.variableValue(name); } });\n"
    "}\n";

// Backslashes are doubled before quotes are escaped. In the other order the backslash added for a
// quote would be doubled as well and the quote would end the literal early.
QString quoteJs(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    r.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

bool identStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// "#" is accepted after the first character, so a reference such as <Page#> is read as one name.
bool identPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

// A script number is taken as being a TDateTime already. Dates arrive either as script dates or as
// wrapped QDateTime or QDate values; whatever else remains is converted to a number, which gives 0
// for text that is not one.
TDateTime toDateTime(const QJSValue &value)
{
    if (value.isDate())
        return fromQDateTime(value.toDateTime());
    if (value.isNumber())
        return value.toNumber();
    const QVariant v = value.toVariant();
    if (v.typeId() == QMetaType::QDateTime)
        return fromQDateTime(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return fromQDate(v.toDate());
    return v.toDouble();
}

// Callers test this before toDateTime, so that a null field prints as empty text and not as the
// date that 0 stands for.
bool isBlank(const QJSValue &value)
{
    return value.isNull() || value.isUndefined()
           || (value.isString() && value.toString().isEmpty());
}

} // namespace

TfrxScriptEngine::TfrxScriptEngine(TfrxReport &report, VariableLookup variable)
    : m_report(report), m_variable(std::move(variable))
{
}

TfrxScriptEngine::~TfrxScriptEngine() = default;

// Wraps the body of a call that comes from the script. The undefined value returned after a
// failure is not used as a result, because throwError has already put the engine in an error
// state.
template <typename F> QJSValue TfrxScriptEngine::guarded(F &&body)
{
    // C++ exceptions must not unwind through the script engine: keep it, raise a script
    // error instead, and rethrow it once the script has stopped.
    try {
        return body();
    } catch (const Exception &e) {
        m_pending = std::current_exception();
        m_js->throwError(e.Message());
    } catch (const std::exception &e) {
        m_pending = std::current_exception();
        m_js->throwError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        m_pending = std::current_exception();
        m_js->throwError(QStringLiteral("Error desconocido en una función del reporte."));
    }
    return QJSValue();
}

// Rewrites the references in one pass and copies the rest: <Ventas."Importe"> * 2 becomes
// __frx.fieldValue("Ventas", "Importe") * 2, and <Total> becomes __frx.variableValue("Total").
// Line breaks outside references are copied as they are, so the line numbers in script errors
// still match the source.
QString TfrxScriptEngine::translate(const QString &source)
{
    QString out;
    out.reserve(source.size() + 64);
    const int n = source.size();
    int i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        // String literals and comments pass unchanged.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            int j = i + 1;
            while (j < n && source.at(j) != c) {
                // Skips the escaped character, so that \" does not end the literal. If the literal
                // is never closed, j runs past the end, mid() takes what there is and the outer
                // loop stops.
                if (source.at(j) == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            out += source.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('/')) {
            int j = source.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out += source.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('*')) {
            int j = source.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += source.mid(i, j - i);
            i = j;
            continue;
        }
        // A "<" counts as the start of a reference only when a name follows directly and one of
        // the two endings is found. In "i <n;" the name is followed by ";", so the "<" falls
        // through and is copied as an operator.
        if (c == QLatin1Char('<') && i + 1 < n && identStart(source.at(i + 1))) {
            int j = i + 1;
            while (j < n && identPart(source.at(j)))
                ++j;
            const QString name = source.mid(i + 1, j - i - 1);
            if (j < n && source.at(j) == QLatin1Char('>')) {
                out += QStringLiteral("__frx.variableValue(%1)").arg(quoteJs(name));
                i = j + 1;
                continue;
            }
            if (j + 1 < n && source.at(j) == QLatin1Char('.')
                && source.at(j + 1) == QLatin1Char('"')) {
                // The field name runs to the next quote, so it may hold spaces and other
                // characters that a plain name may not.
                const int close = source.indexOf(QLatin1Char('"'), j + 2);
                if (close > 0 && close + 1 < n && source.at(close + 1) == QLatin1Char('>')) {
                    const QString field = source.mid(j + 2, close - j - 2);
                    // Both names go into a single arg() call, which replaces in one pass; a "%2"
                    // inside the first name is therefore left alone.
                    out += QStringLiteral("__frx.fieldValue(%1, %2)")
                               .arg(quoteJs(name), quoteJs(field));
                    i = close + 2;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// Uses an engine of its own with none of the report's globals, which is enough because names are
// not resolved until code runs. The line break before the closing brace keeps a final // comment
// from swallowing it.
void TfrxScriptEngine::checkSyntax(const QString &script)
{
    QJSEngine js;
    // A function expression compiles the body without running it; the first line stays 1.
    const QJSValue r = js.evaluate(QStringLiteral("(function () {") + translate(script)
                                       + QStringLiteral("\n})"),
                                   QStringLiteral("script"), 1);
    if (r.isError())
        throw EReportError(QStringLiteral("Error en el guion del reporte, línea %1: %2")
                               .arg(r.property(QStringLiteral("lineNumber")).toInt())
                               .arg(r.toString()));
}

void TfrxScriptEngine::check(const QJSValue &result, const QString &where)
{
    if (!result.isError()) {
        // A script may catch an error with its own try block and go on. The parked exception is
        // dropped then, or a later, unrelated script error would rethrow it.
        m_pending = nullptr;
        return;
    }
    if (m_pending) {
        // The member is emptied before the rethrow, so the engine can be used again by whoever
        // catches the exception.
        std::exception_ptr pending = m_pending;
        m_pending = nullptr;
        std::rethrow_exception(pending);
    }
    throw EReportError(QStringLiteral("Error en el guion del reporte, línea %1 (%2): %3")
                           .arg(result.property(QStringLiteral("lineNumber")).toInt())
                           .arg(where, result.toString()));
}

// Script names are case sensitive while findFunction is not, so a function is defined under each
// spelling found in the text: RptSuma and rptsuma become two script functions for one registered
// function. It must run before the text is evaluated. Words inside strings and comments are
// scanned too, which at most defines a function that nobody calls.
void TfrxScriptEngine::defineAliases(const QString &text)
{
    static const QRegularExpression ident(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    auto it = ident.globalMatch(text);
    while (it.hasNext()) {
        const QString word = it.next().captured();
        // m_aliases remembers the spellings already defined, so later expressions do not define
        // them again.
        if (m_aliases.contains(word) || !m_report.findFunction(word))
            continue;
        m_aliases.insert(word);
        // The called spelling travels to the user-function event; the module matches it.
        const QJSValue r = m_js->evaluate(
            QStringLiteral("function %1() { return __frx.callFunction(%2, "
                           "Array.prototype.slice.call(arguments)); }")
                .arg(word, quoteJs(word)));
        check(r, QStringLiteral("función ") + word);
    }
}

void TfrxScriptEngine::start()
{
    // The cached functions belong to the previous engine, so they are let go before it is
    // replaced.
    m_expressions.clear();
    m_procedures.clear();
    m_aliases.clear();
    m_pending = nullptr;
    m_js = std::make_unique<QJSEngine>();
    QJSValue global = m_js->globalObject();
    // The ownership is set before newQObject, which would otherwise hand the object to the script
    // engine, whose garbage collector could delete it. The same holds for the bands and objects
    // below.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    global.setProperty(QStringLiteral("__frx"), m_js->newQObject(this));
    check(m_js->evaluate(QString::fromLatin1(kPrelude), QStringLiteral("prelude")),
          QStringLiteral("inicio"));

    // Bands and objects by name.
    for (TfrxBand *band : m_report.bands()) {
        QJSEngine::setObjectOwnership(band, QJSEngine::CppOwnership);
        global.setProperty(band->name(), m_js->newQObject(band));
        for (TfrxComponent *o : band->objects) {
            QJSEngine::setObjectOwnership(o, QJSEngine::CppOwnership);
            global.setProperty(o->name(), m_js->newQObject(o));
        }
    }
    const QJSValue defineVariable = global.property(QStringLiteral("__defineVariable"));
    static const QRegularExpression jsName(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    for (const QString &name : m_report.Variables.names()) {
        // Only names that can be written in script become globals; the others remain reachable as
        // <name> or through Get(). A built-in, band or object with the same name keeps its
        // meaning. The global is a getter, so each read asks for the current value.
        if (jsName.match(name).hasMatch() && !global.hasOwnProperty(name))
            check(defineVariable.callWithInstance(global, {QJSValue(name)}),
                  QStringLiteral("variable ") + name);
    }
    const QString script = m_report.ScriptText();
    // The main block may call registered functions, so their aliases have to exist before it runs.
    defineAliases(script);
    check(m_js->evaluate(translate(script), QStringLiteral("script"), 1),
          QStringLiteral("bloque principal"));
}

// The function is looked up by name in the script's globals on its first call and then kept until
// the next start(), so assigning another function to that name later has no effect here. The
// band's name serves only the error message.
void TfrxScriptEngine::callProcedure(const QString &name, const QString &band)
{
    auto it = m_procedures.constFind(name);
    if (it == m_procedures.constEnd()) {
        const QJSValue f = m_js->globalObject().property(name);
        if (!f.isCallable())
            throw EReportError(QStringLiteral("El procedimiento \"%1\" de la banda \"%2\" no "
                                              "existe en el guion del reporte.").arg(name, band));
        it = m_procedures.insert(name, f);
    }
    check(it.value().call(), name);
}

// Compiles an expression once, as a function keyed by its text, and calls that function on later
// uses. References were translated into calls, so the cached function still sees the current row.
// Null and undefined both come back as an invalid QVariant; the owner appears only in messages.
QVariant TfrxScriptEngine::evaluate(const QString &expression, const QString &owner)
{
    auto it = m_expressions.find(expression);
    if (it == m_expressions.end()) {
        defineAliases(expression);
        const QJSValue f = m_js->evaluate(QStringLiteral("(function () { return (")
                                              + translate(expression)
                                              + QStringLiteral("\n); })"),
                                          QStringLiteral("expresión"), 1);
        if (f.isError())
            throw EReportError(QStringLiteral("Error en la expresión \"%1\" de \"%2\": %3")
                                   .arg(expression, owner, f.toString()));
        it = m_expressions.insert(expression, f);
    }
    const QJSValue r = it.value().call();
    // Handled here and not through check(), because the message names the expression and its
    // owner. An exception from C++ still goes on unchanged.
    if (r.isError()) {
        if (m_pending) {
            std::exception_ptr pending = m_pending;
            m_pending = nullptr;
            std::rethrow_exception(pending);
        }
        throw EReportError(QStringLiteral("Error en la expresión \"%1\" de \"%2\": %3")
                               .arg(expression, owner, r.toString()));
    }
    if (r.isUndefined() || r.isNull())
        return QVariant();
    return r.toVariant();
}

// Answers false before start(). Unlike the test in start(), hasProperty also counts names the
// global object inherits.
bool TfrxScriptEngine::hasGlobal(const QString &name) const
{
    return m_js && m_js->globalObject().hasProperty(name);
}

// Null is false; otherwise the script's own rules decide, so 0 and an empty string are false but
// the string "0" is true, where QVariant::toBool would say false. A value that is not null needs
// start() to have run.
bool TfrxScriptEngine::isTrue(const QVariant &value) const
{
    if (frxIsNull(value))
        return false;
    return m_js->toScriptValue(value).toBool();
}

// Target of a translated <DataSet."Field"> reference. An unknown dataset or field raises
// EReportError inside guarded(), so the script stops and the same exception comes out of
// evaluate() or callProcedure().
QJSValue TfrxScriptEngine::fieldValue(const QString &dataSet, const QString &field)
{
    return guarded([&]() -> QJSValue {
        TfrxDataSet *ds = m_report.dataSet(dataSet);
        if (!ds)
            throw EReportError(QStringLiteral("El conjunto de datos \"%1\" no está asignado al "
                                              "reporte.").arg(dataSet));
        if (!ds->hasField(field))
            throw EReportError(QStringLiteral("El campo \"%1\" no existe en el conjunto de datos "
                                              "\"%2\".").arg(field, dataSet));
        const QVariant v = ds->value(field);
        if (frxIsNull(v))
            return QJSValue(QJSValue::NullValue);
        return m_js->toScriptValue(v);
    });
}

QJSValue TfrxScriptEngine::variableValue(const QString &name)
{
    return guarded([&]() -> QJSValue {
        bool found = false;
        const QVariant v = m_variable(name, found);
        // An unknown name gives undefined and a known one without a value gives null. VarToStr
        // turns both into empty text, but a script can still tell them apart.
        if (!found)
            return QJSValue();
        if (frxIsNull(v))
            return QJSValue(QJSValue::NullValue);
        return m_js->toScriptValue(v);
    });
}

// Receives the call's arguments as a script array, unpacks them into a list and asks
// OnUserFunction. Without a handler, or with an invalid answer, the call yields undefined.
QJSValue TfrxScriptEngine::callFunction(const QString &name, const QJSValue &args)
{
    return guarded([&]() -> QJSValue {
        const TfrxFunctionInfo *info = m_report.findFunction(name);
        QVariantList list;
        const int n = args.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i)
            list << args.property(quint32(i)).toVariant();
        QVariant result;
        if (m_report.OnUserFunction)
            result = m_report.OnUserFunction(name, list);
        if (!result.isValid())
            return QJSValue();
        // The answer is converted to the declared result type so that script operators act on it
        // as declared. With Integer, an answer of "12" becomes the number 12 and adding 1 gives
        // 13; left as text it would give "121". Procedures and types not listed pass through as
        // they are.
        const QString type = info ? info->resultType.toLower() : QString();
        if (type == QLatin1String("boolean"))
            return QJSValue(result.toBool());
        if (type == QLatin1String("extended") || type == QLatin1String("double")
            || type == QLatin1String("real") || type == QLatin1String("currency")
            || type == QLatin1String("single"))
            return QJSValue(result.toDouble());
        // Script numbers are doubles, so whole numbers are exact only up to 2^53.
        if (type == QLatin1String("integer") || type == QLatin1String("int64")
            || type == QLatin1String("smallint") || type == QLatin1String("cardinal"))
            return QJSValue(double(result.toLongLong()));
        if (type == QLatin1String("string") || type == QLatin1String("widestring"))
            return QJSValue(result.toString());
        return m_js->toScriptValue(result);
    });
}

// The built-in has already applied Number() to the value, so a null field arrives here as 0 and is
// formatted as such.
QString TfrxScriptEngine::formatFloat(const QString &format, double value)
{
    return FormatFloat(format, value);
}

// The value comes unconverted from the built-in, which is why a null can still be recognised and
// printed as empty text; the three functions below work the same way.
QString TfrxScriptEngine::formatDateTime(const QString &format, const QJSValue &value)
{
    return isBlank(value) ? QString() : FormatDateTime(format, toDateTime(value));
}

QString TfrxScriptEngine::dateToStr(const QJSValue &value)
{
    return isBlank(value) ? QString() : DateToStr(toDateTime(value));
}

QString TfrxScriptEngine::timeToStr(const QJSValue &value)
{
    return isBlank(value) ? QString() : TimeToStr(toDateTime(value));
}

QString TfrxScriptEngine::dateTimeToStr(const QJSValue &value)
{
    return isBlank(value) ? QString() : DateTimeToStr(toDateTime(value));
}

QString TfrxScriptEngine::floatToStr(double value)
{
    return FloatToStr(value);
}

QString TfrxScriptEngine::currToStrF(double value, int digits)
{
    return CurrToStrF(value, digits);
}
