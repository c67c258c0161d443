#pragma once

#include "fieldtype.h"
#include "variant.h"

#include <QByteArray>
#include <QString>
#include <functional>

class TDataSet;
class TField;

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };

// Gives the text shown (displayText true) or edited (false) for a field.
using TFieldGetTextEvent = std::function<void(TField &sender, QString &text, bool displayText)>;

// A column of a dataset. Values are read from and written to the dataset's current record.
class TField
{
public:
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size = 0,
           TFieldKind kind = fkData);

    TDataSet *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    int Size() const { return m_size; }
    TFieldKind FieldKind() const { return m_kind; }
    bool Calculated() const { return m_kind == fkCalculated || m_kind == fkInternalCalc; }
    int Index() const;                      // position among the dataset's fields

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    bool Required() const { return m_required; }
    void setRequired(bool on) { m_required = on; }
    int ProviderFlags() const { return m_providerFlags; }
    void setProviderFlags(int flags) { m_providerFlags = flags; }
    bool FixedChar() const { return m_fixedChar; }
    void setFixedChar(bool on) { m_fixedChar = on; }
    bool Visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Picture pattern for numbers ("$ #,##0.00"), date pattern for dates; empty = own text.
    const QString &DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }

    TFieldGetTextEvent OnGetText;

    // The current record's value, converted to the field's type.
    Variant Value() const;
    void setValue(const Variant &value);    // the dataset must be in edit, insert or calc state
    bool IsNull() const { return Value().isEmptyOrNull(); }
    void Clear() { setValue(Variant::Null()); }

    // The field's own text: a float in its shortest decimal form, a date in the short date
    // form (with the long time when the time is not midnight), an integer in digits, a
    // Boolean as "True"/"False"; empty for null.
    QString AsString() const;
    int32_t AsInteger() const;     // null reads 0
    int64_t AsLargeInt() const;
    double AsFloat() const;        // null reads 0
    TDateTime AsDateTime() const;  // null reads 0
    bool AsBoolean() const;        // null reads false
    QByteArray AsBytes() const;    // blob contents
    void setAsString(const QString &v) { setValue(Variant(v)); }
    void setAsInteger(int32_t v) { setValue(Variant(v)); }
    void setAsFloat(double v) { setValue(Variant(v)); }
    void setAsDateTime(TDateTime v) { setValue(Variant::fromDate(v)); }
    void setAsBoolean(bool v) { setValue(Variant(v)); }

    // Text for display and for editing: OnGetText when assigned, else the display format,
    // else the own text.
    QString DisplayText() const;
    QString Text() const;

    // The value of an arbitrary row (by record index), for views that show many rows.
    Variant valueOfRecord(int recordIndex) const;

    // Converts a value to the field's type: text to a date in the stored formats, numbers to
    // the field's width. Raises EConvertError/EVariantTypeCastError when it does not convert.
    Variant coerce(const Variant &value) const;

    // Internal: the slot of the field's value in a record (data fields) or calc buffer.
    int slot() const { return m_slot; }
    void setSlot(int slot) { m_slot = slot; }

private:
    QString textFor(const Variant &value, bool display) const;

    TDataSet *m_dataSet;
    QString m_fieldName;
    TFieldType m_dataType;
    int m_size;
    TFieldKind m_kind;
    QString m_displayLabel;
    bool m_required = false;
    int m_providerFlags = pfInUpdate | pfInWhere;
    bool m_fixedChar = false;
    bool m_visible = true;
    QString m_displayFormat;
    int m_slot = -1;
};
