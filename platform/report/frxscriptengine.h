#pragma once

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>

class QJSEngine;
class TfrxReport;

// The report's script, in JavaScript: report objects and bands by name, <Dataset."field">
// and <variable> forms, bare variable names, the registered functions (answered by the
// report's user-function event) and a few of the platform's text routines (FormatFloat,
// FormatDateTime, DateToStr, Trim...). A script failure raises EReportError with the line;
// an exception from a user function is rethrown unchanged.
class TfrxScriptEngine : public QObject
{
    Q_OBJECT

public:
    // variable: answers <name> forms and bare variable names; found false when unanswered.
    using VariableLookup = std::function<QVariant(const QString &name, bool &found)>;

    TfrxScriptEngine(TfrxReport &report, VariableLookup variable);
    ~TfrxScriptEngine() override;

    // A fresh engine with the report's objects, runs the script's main block.
    void start();
    void callProcedure(const QString &name, const QString &band);
    // Evaluates an expression of a memo or a group condition.
    QVariant evaluate(const QString &expression, const QString &owner);
    bool hasGlobal(const QString &name) const;
    // True for a JavaScript true value (conditions of highlights).
    bool isTrue(const QVariant &value) const;

    // <Dataset."field"> and <name> outside string literals and comments become calls.
    static QString translate(const QString &source);
    // Syntax check without running; EReportError with the line.
    static void checkSyntax(const QString &script);

    // Called from the script.
    Q_INVOKABLE QJSValue fieldValue(const QString &dataSet, const QString &field);
    Q_INVOKABLE QJSValue variableValue(const QString &name);
    Q_INVOKABLE QJSValue callFunction(const QString &name, const QJSValue &args);
    Q_INVOKABLE QString formatFloat(const QString &format, double value);
    Q_INVOKABLE QString formatDateTime(const QString &format, const QJSValue &value);
    Q_INVOKABLE QString dateToStr(const QJSValue &value);
    Q_INVOKABLE QString timeToStr(const QJSValue &value);
    Q_INVOKABLE QString dateTimeToStr(const QJSValue &value);
    Q_INVOKABLE QString floatToStr(double value);
    Q_INVOKABLE QString currToStrF(double value, int digits);

private:
    void defineAliases(const QString &text);
    void check(const QJSValue &result, const QString &where);
    template <typename F> QJSValue guarded(F &&body);

    TfrxReport &m_report;
    VariableLookup m_variable;
    std::unique_ptr<QJSEngine> m_js;
    QSet<QString> m_aliases;                  // function spellings already defined
    QHash<QString, QJSValue> m_expressions;   // compiled expressions by text
    QHash<QString, QJSValue> m_procedures;    // band procedures by name, looked up once
    std::exception_ptr m_pending;             // a C++ failure inside a script call
};
