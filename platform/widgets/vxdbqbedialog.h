#pragma once

#include "vxdbqbe.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// The query-by-example dialog: one row per condition (joiner, field, operator, value).
class TVXDBQbeDialog : public QDialog
{
public:
    // The result of "Todos": every row of the company.
    static constexpr int Todos = 2;

    TVXDBQbeDialog(TVXDBQbe &qbe, QWidget *parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    // Adds a row; the field by name, the operator by its text.
    void addCondition(const TQbeCondicion &condition = TQbeCondicion());
    void removeCondition(int row);
    QVector<TQbeCondicion> condiciones() const;

    QComboBox *joinBox(int row) const { return m_rows.at(row).join; }
    QComboBox *fieldBox(int row) const { return m_rows.at(row).field; }
    QComboBox *operatorBox(int row) const { return m_rows.at(row).op; }
    QLineEdit *valueEdit(int row) const { return m_rows.at(row).value; }

    // "Aceptar": checks the conditions; a bad one is reported and the dialog stays open.
    void accept() override;
    void acceptAll();                        // "Todos"

private:
    struct Row
    {
        QWidget *widget = nullptr;
        QComboBox *join = nullptr;
        QComboBox *field = nullptr;
        QComboBox *op = nullptr;
        QLineEdit *value = nullptr;
    };
    void updateJoins();

    TVXDBQbe &m_qbe;
    QVBoxLayout *m_rowsLayout = nullptr;
    QVector<Row> m_rows;
};
