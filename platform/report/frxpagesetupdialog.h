#pragma once

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

// Page setup for a printer that is not one of the system's (the PDF printer, the only one of
// a machine without printers): paper, orientation and margins in millimetres over a page
// layout. Qt's own page setup dialog refuses such printers.
class TfrxPageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TfrxPageSetupDialog(const QPageLayout &layout, QWidget *parent = nullptr);

    // The layout as the dialog shows it.
    QPageLayout pageLayout() const;

    // Refused, with a message, when the margins leave less than a centimetre of page.
    void accept() override;

    QComboBox *paperBox() const { return m_paper; }
    QRadioButton *portraitButton() const { return m_portrait; }
    QRadioButton *landscapeButton() const { return m_landscape; }
    // Left, top, right, bottom.
    QDoubleSpinBox *marginBox(int side) const { return m_margins[side]; }

    static constexpr double kMinContentMm = 10;

private:
    QComboBox *m_paper = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
};
