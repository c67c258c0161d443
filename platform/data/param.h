#pragma once

#include "fieldtype.h"
#include "variant.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// One parameter of a dataset's statement: name, declared type, kind and current value.
class TParam
{
public:
    TParam(const QString &name, TFieldType dataType = ftUnknown, TParamType kind = ptInput)
        : m_name(name), m_dataType(dataType), m_paramType(kind), m_value(Variant::Null()) {}

    const QString &Name() const { return m_name; }
    TFieldType DataType() const { return m_dataType; }
    void setDataType(TFieldType type) { m_dataType = type; }
    TParamType ParamType() const { return m_paramType; }
    void setParamType(TParamType kind) { m_paramType = kind; }

    const Variant &Value() const { return m_value; }
    bool IsNull() const { return m_value.isEmptyOrNull(); }
    void Clear() { m_value = Variant::Null(); }

    // Setting by kind; the declared data type follows the setter, as on the platform.
    void setValue(const Variant &value) { m_value = value; }
    void setAsString(const QString &v) { m_value = Variant(v); m_dataType = ftString; }
    void setAsSmallInt(int16_t v) { m_value = Variant(v); m_dataType = ftSmallint; }
    void setAsInteger(int32_t v) { m_value = Variant(v); m_dataType = ftInteger; }
    void setAsFloat(double v) { m_value = Variant(v); m_dataType = ftFloat; }
    void setAsDate(TDateTime v) { m_value = Variant::fromDate(v); m_dataType = ftDate; }
    void setAsDateTime(TDateTime v) { m_value = Variant::fromDate(v); m_dataType = ftDateTime; }

    QString AsString() const { return m_value.isEmptyOrNull() ? QString() : m_value.toString(); }
    int32_t AsInteger() const { return m_value.isEmptyOrNull() ? 0 : m_value.toInt(); }
    double AsFloat() const { return m_value.isEmptyOrNull() ? 0 : m_value.toDouble(); }
    TDateTime AsDateTime() const { return m_value.isEmptyOrNull() ? 0 : m_value.toDateTime(); }

private:
    QString m_name;
    TFieldType m_dataType;
    TParamType m_paramType;
    Variant m_value;
};

// The ordered parameter collection of a dataset. Names match case-insensitively.
class TParams
{
public:
    int Count() const { return int(m_items.size()); }
    TParam &Items(int index);             // EListError outside 0..Count-1
    const TParam &Items(int index) const;
    TParam &operator[](int index) { return Items(index); }
    TParam *FindParam(const QString &name) const;
    TParam &ParamByName(const QString &name) const; // EDatabaseError when absent
    TParam &CreateParam(TFieldType type, const QString &name, TParamType kind);
    void Clear() { m_items.clear(); }

    // Rebuilds the list from the ":NAME" tokens of a statement (first appearance order, each
    // name once; tokens inside quoted literals, "::" casts and "\:" are not parameters).
    // Parameters that existed under the same name keep their type, kind and value.
    void ParseSQL(const QString &sql);

    // The ":NAME" tokens of a statement, in order of appearance (a name repeats as it does).
    static QStringList parameterTokens(const QString &sql);

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};
