/*
 * Builds a form from a page layout and reads a new layout back from its widgets. The constructor
 * fills the paper list, the orientation buttons and the margin boxes; from then on the widgets
 * hold the state, and pageLayout() composes the result from them on each call. accept() measures
 * that same result and keeps the dialog open while the margins leave too little room.
 */
#include "frxpagesetupdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPageSize>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The papers offered, the usual ones first; the layout's own is added when it is another.
const QPageSize::PageSizeId kPapers[] = {
    QPageSize::Letter, QPageSize::Legal, QPageSize::A4, QPageSize::A5,
    QPageSize::A3, QPageSize::Executive, QPageSize::Tabloid,
};

QString paperText(const QPageSize &size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    const QLocale locale;
    return QStringLiteral("%1 (%2 × %3 mm)")
        .arg(size.name(), locale.toString(mm.width(), 'f', 1),
             locale.toString(mm.height(), 'f', 1));
}

} // namespace

TfrxPageSetupDialog::TfrxPageSetupDialog(const QPageLayout &layout, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configurar página"));
    auto *main = new QVBoxLayout(this);

    auto *paperGroup = new QGroupBox(QStringLiteral("Papel"), this);
    auto *paperForm = new QFormLayout(paperGroup);
    m_paper = new QComboBox(paperGroup);
    m_paper->setObjectName(QStringLiteral("papel"));
    for (QPageSize::PageSizeId id : kPapers)
        m_paper->addItem(paperText(QPageSize(id)), QVariant::fromValue(QPageSize(id)));
    // -1 means that no listed paper matches. Equivalence compares sizes and not names, so a paper
    // of the same dimensions under another name still selects the listed entry.
    int index = -1;
    for (int i = 0; i < m_paper->count(); ++i)
        if (m_paper->itemData(i).value<QPageSize>().isEquivalentTo(layout.pageSize()))
            index = i;
    // A valid paper outside the list gets its own entry at the end, so accepting the dialog
    // unchanged keeps it. An invalid one leaves index at -1, and the first entry is selected
    // below.
    if (index < 0 && layout.pageSize().isValid()) {
        m_paper->addItem(paperText(layout.pageSize()), QVariant::fromValue(layout.pageSize()));
        index = m_paper->count() - 1;
    }
    m_paper->setCurrentIndex(qMax(0, index));
    paperForm->addRow(QStringLiteral("&Tamaño:"), m_paper);
    main->addWidget(paperGroup);

    auto *orientation = new QGroupBox(QStringLiteral("Orientación"), this);
    auto *orientationRow = new QHBoxLayout(orientation);
    m_portrait = new QRadioButton(QStringLiteral("&Vertical"), orientation);
    m_landscape = new QRadioButton(QStringLiteral("&Horizontal"), orientation);
    orientationRow->addWidget(m_portrait);
    orientationRow->addWidget(m_landscape);
    orientationRow->addStretch(1);
    (layout.orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);
    main->addWidget(orientation);

    auto *marginGroup = new QGroupBox(QStringLiteral("Márgenes"), this);
    auto *marginGrid = new QGridLayout(marginGroup);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const double values[4] = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    const char *const names[4] = {"&Izquierdo:", "&Superior:", "&Derecho:", "I&nferior:"};
    for (int side = 0; side < 4; ++side) {
        auto *box = new QDoubleSpinBox(marginGroup);
        box->setDecimals(1);
        // Set before the value, because the box clamps to its range: a margin of 120 mm shows, and
        // comes back, as 100.0.
        box->setRange(0, 100);
        box->setSingleStep(1);
        box->setSuffix(QStringLiteral(" mm"));
        box->setValue(values[side]);
        m_margins[side] = box;
        auto *label = new QLabel(QString::fromUtf8(names[side]), marginGroup);
        label->setBuddy(box);
        // Two pairs of label and box to a row: side 2 goes to row 1, columns 0 and 1, and side 3
        // to row 1, columns 2 and 3.
        marginGrid->addWidget(label, side / 2, (side % 2) * 2);
        marginGrid->addWidget(box, side / 2, (side % 2) * 2 + 1);
    }
    main->addWidget(marginGroup);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrxPageSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    main->addWidget(buttons);
}

QPageLayout TfrxPageSetupDialog::pageLayout() const
{
    // Each entry carries its QPageSize as item data, so the shown text is never parsed back.
    const QPageSize size = m_paper->currentData().value<QPageSize>();
    return QPageLayout(size,
                       m_landscape->isChecked() ? QPageLayout::Landscape
                                                : QPageLayout::Portrait,
                       QMarginsF(m_margins[0]->value(), m_margins[1]->value(),
                                 m_margins[2]->value(), m_margins[3]->value()),
                       QPageLayout::Millimeter);
}

void TfrxPageSetupDialog::accept()
{
    const QPageLayout layout = pageLayout();
    // The full rectangle already has its sides swapped for landscape, so the margins come off the
    // page as it lies. A4 landscape is 297 x 210 mm: with 100 mm on every side, 97 x 10 remain,
    // which passes, since exactly kMinContentMm is enough.
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    const double width = paper.width() - m_margins[0]->value() - m_margins[2]->value();
    const double height = paper.height() - m_margins[1]->value() - m_margins[3]->value();
    if (width < kMinContentMm || height < kMinContentMm) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Los márgenes dejan menos de 1 cm de página para el "
                                            "reporte. Redúzcalos o elija un papel más grande."));
        return;
    }
    QDialog::accept();
}
