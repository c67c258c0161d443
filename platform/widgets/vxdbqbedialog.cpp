/*
 * Collects query conditions from the user, one row of boxes per condition, and hands them back as
 * a list. The constructor lays out the fixed parts; addCondition and removeCondition change m_rows
 * and the layout together, then call updateJoins to show or hide the joiners. On accept(), the
 * list read by condiciones() is tried out on the control's Condiciones before the dialog closes.
 * The control runs the query itself after exec() returns, going by the result code.
 */
#include "vxdbqbedialog.h"

#include "application.h"
#include "field.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These two texts must match the null operators in TVXDBQbe::Operadores().
bool needsValue(const QString &op)
{
    return op != QLatin1String("es nulo") && op != QLatin1String("no es nulo");
}

} // namespace

TVXDBQbeDialog::TVXDBQbeDialog(TVXDBQbe &qbe, QWidget *parent) : QDialog(parent), m_qbe(qbe)
{
    setWindowTitle(QStringLiteral("Consulta por Ejemplo"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Condiciones de la consulta (las filas sin valor "
                                                "no cuentan):"), this));
    // Rows go into a layout of their own, so new ones stay above the buttons.
    m_rowsLayout = new QVBoxLayout();
    layout->addLayout(m_rowsLayout);

    auto *add = new QPushButton(QStringLiteral("&Agregar condición"), this);
    add->setObjectName(QStringLiteral("btnAgregar"));
    connect(add, &QPushButton::clicked, this, [this] { addCondition(); });
    layout->addWidget(add, 0, Qt::AlignLeft);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("A&ceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnAceptar"));
    auto *all = buttons->addButton(QStringLiteral("&Todos"), QDialogButtonBox::ActionRole);
    all->setObjectName(QStringLiteral("btnTodos"));
    all->setToolTip(QStringLiteral("Todos los registros de la empresa"));
    auto *cancel = buttons->addButton(QStringLiteral("Ca&ncelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    connect(ok, &QPushButton::clicked, this, &TVXDBQbeDialog::accept);
    connect(all, &QPushButton::clicked, this, &TVXDBQbeDialog::acceptAll);
    connect(cancel, &QPushButton::clicked, this, &TVXDBQbeDialog::reject);
    layout->addWidget(buttons);
}

void TVXDBQbeDialog::addCondition(const TQbeCondicion &condition)
{
    Row row;
    row.widget = new QWidget(this);
    auto *h = new QHBoxLayout(row.widget);
    h->setContentsMargins(0, 0, 0, 0);
    row.join = new QComboBox(row.widget);
    row.join->addItem(QStringLiteral("Y"));
    row.join->addItem(QStringLiteral("O"));
    row.join->setCurrentIndex(condition.o ? 1 : 0);
    row.field = new QComboBox(row.widget);
    for (TField *f : m_qbe.CamposConsultables())
        row.field->addItem(f->DisplayLabel(), f->FieldName());
    if (!condition.campo.isEmpty()) {
        // The box shows labels, so the field is matched by the name kept as item data, ignoring
        // case. An unknown name leaves the first field selected.
        for (int i = 0; i < row.field->count(); ++i)
            if (row.field->itemData(i).toString().compare(condition.campo, Qt::CaseInsensitive)
                == 0)
                row.field->setCurrentIndex(i);
    }
    row.op = new QComboBox(row.widget);
    row.op->addItems(TVXDBQbe::Operadores());
    const int opIndex = row.op->findText(condition.operador);
    row.op->setCurrentIndex(opIndex >= 0 ? opIndex : 0);
    row.value = new QLineEdit(condition.valor, row.widget);
    row.value->setPlaceholderText(QStringLiteral("valor"));
    auto *remove = new QToolButton(row.widget);
    remove->setText(QStringLiteral("Quitar"));
    // The button remembers its row by widget, because row numbers shift when an earlier row is
    // removed.
    QWidget *key = row.widget;
    connect(remove, &QToolButton::clicked, this, [this, key] {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows.at(i).widget == key)
                removeCondition(i);
    });
    h->addWidget(row.join);
    h->addWidget(row.field, 2);
    h->addWidget(row.op, 1);
    h->addWidget(row.value, 2);
    h->addWidget(remove);
    m_rowsLayout->addWidget(row.widget);
    m_rows.append(row);
    updateJoins();
}

void TVXDBQbeDialog::removeCondition(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The boxes are children of the row's widget and go with it.
    delete m_rows.takeAt(row).widget;
    updateJoins();
}

void TVXDBQbeDialog::updateJoins()
{
    // The first condition joins nothing.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i).join->setVisible(i > 0);
}

QVector<TQbeCondicion> TVXDBQbeDialog::condiciones() const
{
    QVector<TQbeCondicion> list;
    for (const Row &row : m_rows) {
        TQbeCondicion c;
        c.campo = row.field->currentData().toString();
        c.operador = row.op->currentText();
        c.valor = row.value->text();
        c.o = row.join->currentIndex() == 1;
        if (c.campo.isEmpty() || (needsValue(c.operador) && c.valor.trimmed().isEmpty()))
            continue;
        // Skipped rows can leave a later one first: with row 1 blank, an "O" on row 2 has nothing
        // to join.
        if (list.isEmpty())
            c.o = false;
        list.append(c);
    }
    return list;
}

// Condiciones is called for its exceptions and its lines are discarded; Ejecutar builds them
// again. An empty list passes too, so accepting blank rows queries without user conditions.
void TVXDBQbeDialog::accept()
{
    try {
        m_qbe.Condiciones(condiciones());
    } catch (const std::exception &e) {
        Application()->MessageBox(QString::fromUtf8(e.what()), windowTitle(),
                                  MB_OK | MB_ICONERROR);
        return;
    }
    QDialog::accept();
}

void TVXDBQbeDialog::acceptAll()
{
    done(Todos);
}
