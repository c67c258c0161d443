#pragma once

#include <QHash>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class TDataSet;
class TField;
class TVXDBQbeDialog;

// One condition of a query by example, as the user fills it in.
struct TQbeCondicion
{
    QString campo;      // a field of the data set, by name
    QString operador;   // one of TVXDBQbe::Operadores()
    QString valor;      // as typed
    bool o = false;     // joined to the previous condition by "O" (or) instead of "Y" (and)
};

// The suite's query-by-example control: a button whose dialog lets the user pick fields of
// the data set, operators and values, and then narrows the data set by appending conditions
// to its command text and re-opening it. The company condition always comes first. What the
// user types never becomes SQL: fields come from the data set, operators from a fixed list,
// values are checked against the field's type and written as literals.
class TVXDBQbe : public QPushButton
{
public:
    explicit TVXDBQbe(QWidget *parent = nullptr);
    ~TVXDBQbe() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *dataSet) { m_dataSet = dataSet; }

    QString Empresa;                         // company code, as text; empty: no company filter
    int Tag = 0;                             // non-zero: the command text already has a WHERE
    QString CampoEmpresa = QStringLiteral("cod_empr");
    QString Dialecto;                        // date literals; empty: the connection's dialect

    // Runs first at every click, before the dialog opens.
    std::function<void(TVXDBQbe &sender)> OnClick;

    static QStringList Operadores();
    // False for the operators that take no value ("es nulo", "no es nulo").
    static bool LlevaValor(const QString &operador);
    // The fields a condition may name: the data set's data fields, in order.
    QVector<TField *> CamposConsultables() const;

    // The SQL lines the conditions append. Raises EArgumentError with a message for the user
    // for an unknown field or operator, or a value that does not read as the field's type.
    QStringList Condiciones(const QVector<TQbeCondicion> &condiciones) const;
    // Narrows the data set: appends the lines and re-opens it.
    void Ejecutar(const QVector<TQbeCondicion> &condiciones);
    // Every row of the company.
    void ConsultarTodos() { Ejecutar({}); }

    // The click: OnClick, then the dialog ("Aceptar" narrows, "Todos" lists the whole
    // company, "Cancelar" changes nothing). Failures go to the default error display.
    void Click();
    // OnClick, then every row of the company (the form's "Todos" button).
    void ClickTodos();

    // The dialog while a click has it open.
    TVXDBQbeDialog *Dialogo() const { return m_dialog; }
    const QVector<TQbeCondicion> &UltimasCondiciones() const { return m_ultimas; }

private:
    QString columnaDe(const TField &field) const;
    QHash<QString, QString> columnasDelTexto() const;
    QString literalDe(const TField &field, const QString &valor) const;
    QString literalFecha(double fecha) const;
    QString dialecto() const;

    TDataSet *m_dataSet = nullptr;
    TVXDBQbeDialog *m_dialog = nullptr;
    QVector<TQbeCondicion> m_ultimas;
};
