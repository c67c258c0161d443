#pragma once

#include "datetime.h"

#include <QAtomicInt>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <utility>

// The kinds a variant value can hold, named as the platform names them.
enum class VarType : uint8_t {
    Empty,     // never assigned
    Null,      // assigned "no value"
    Smallint,  // signed 16-bit
    Integer,   // signed 32-bit
    Single,
    Double,
    Currency,  // fixed point, four decimals
    Date,      // TDateTime
    OleStr,    // wide text
    Boolean,
    ShortInt,  // signed 8-bit
    Byte,      // unsigned 8-bit
    Word,      // unsigned 16-bit
    LongWord,  // unsigned 32-bit
    Int64,
    UInt64,
    String,    // single-byte text
    UString,   // Unicode text
};

QString varTypeName(VarType type);

// A tagged value: empty and null are distinct states; the other kinds carry a value.
// Conversions follow the platform: numbers convert among themselves, text converts to a
// number only when it reads as one (EVariantTypeCastError otherwise).
class Variant
{
public:
    Variant() = default;                       // empty
    static Variant Null();
    static Variant fromCurrency(double value); // rounded to four decimals
    static Variant fromDate(TDateTime value);
    static Variant fromAnsi(const QString &text);  // VarType::String

    Variant(int8_t v) : m_type(VarType::ShortInt), m_int(v) {}
    Variant(uint8_t v) : m_type(VarType::Byte), m_int(v) {}
    Variant(int16_t v) : m_type(VarType::Smallint), m_int(v) {}
    Variant(uint16_t v) : m_type(VarType::Word), m_int(v) {}
    Variant(int32_t v) : m_type(VarType::Integer), m_int(v) {}
    Variant(uint32_t v) : m_type(VarType::LongWord), m_int(v) {}
    Variant(int64_t v) : m_type(VarType::Int64), m_int(v) {}
    Variant(long long v) : Variant(int64_t(v)) {}
    Variant(uint64_t v) : m_type(VarType::UInt64), m_uint(v) {}
    Variant(unsigned long long v) : Variant(uint64_t(v)) {}
    Variant(float v) : m_type(VarType::Single), m_double(double(v)) {}
    Variant(double v) : m_type(VarType::Double), m_double(v) {}
    Variant(bool v) : m_type(VarType::Boolean), m_int(v ? 1 : 0) {}
    Variant(const QString &v) : m_type(VarType::UString), m_text(new SharedText{1, v}) {}
    Variant(const char *v) : Variant(QString::fromUtf8(v)) {}

    Variant(const Variant &other) noexcept : m_type(other.m_type), m_uint(other.m_uint)
    {
        if (isText())
            m_text->ref.ref();
    }
    Variant(Variant &&other) noexcept : m_type(other.m_type), m_uint(other.m_uint)
    {
        other.m_type = VarType::Empty;
        other.m_uint = 0;
    }
    Variant &operator=(const Variant &other) noexcept
    {
        Variant copy(other);
        swap(copy);
        return *this;
    }
    Variant &operator=(Variant &&other) noexcept
    {
        Variant moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Variant()
    {
        if (isText() && !m_text->ref.deref())
            delete m_text;
    }
    void swap(Variant &other) noexcept
    {
        std::swap(m_type, other.m_type);
        std::swap(m_uint, other.m_uint);
    }

    VarType type() const { return m_type; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }
    bool isText() const
    {
        return m_type == VarType::OleStr || m_type == VarType::String || m_type == VarType::UString;
    }
    bool isOrdinal() const;     // any integer kind (and Boolean, as the platform counts it)
    bool isFloat() const;       // Single, Double, Currency
    bool isNumeric() const;     // ordinal or float; Date is not numeric
    bool isDate() const { return m_type == VarType::Date; }

    // Conversions; they raise EVariantTypeCastError when the kinds do not convert.
    // Empty converts to 0 / "" / false; Null raises.
    int32_t toInt() const;
    int64_t toInt64() const;
    double toDouble() const;
    TDateTime toDateTime() const;
    bool toBool() const;
    QString toString() const;   // numbers in their ordinary form, with the decimal separator
                                // of the format settings; dates in the short date form

    // Variant equality: empty equals empty, null equals null, null never equals a value;
    // numbers (and dates) compare by value across kinds; texts compare exactly; a text and a
    // number compare as numbers when the text reads as one, and are unequal otherwise.
    bool operator==(const Variant &other) const;
    bool operator!=(const Variant &other) const { return !(*this == other); }

    // Qt bridge: an invalid QVariant is empty, a null QVariant of a type is null; dates travel
    // as QDateTime, Currency as double.
    QVariant toQVariant() const;
    static Variant fromQVariant(const QVariant &value);

    QString debugText() const;  // kind and value, for test messages

private:
    // Texts live in a shared block, so that a value takes 16 bytes: datasets hold one per
    // field of every record, and copies of one text (a company's codes and names) share it.
    struct SharedText
    {
        QAtomicInt ref;
        QString value;
    };
    const QString &text() const { return m_text->value; }

    VarType m_type = VarType::Empty;
    union {
        int64_t m_int = 0;   // signed integer kinds and Boolean (0 or 1)
        uint64_t m_uint;     // UInt64; also the bits a copy carries over
        double m_double;     // Single, Double, Currency, Date
        SharedText *m_text;  // the text kinds
    };
};

using TVariantArray = QVector<Variant>;

// Reads a number the way the platform's variant conversion does: optional blanks and sign,
// digits with the format settings' decimal separator (or '.'), an optional exponent.
bool tryTextToDouble(const QString &text, double &result);
