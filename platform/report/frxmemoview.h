#pragma once

#include "frxcomponent.h"
#include "frxtextstyle.h"

#include <QVariant>
#include <QVector>
#include <memory>

// A piece of a memo's text: fixed text or an expression in brackets.
struct TfrxTextSegment
{
    bool expression = false;
    QString text;
};

// Changes to a memo's look while a condition holds (odd lines shaded, say).
struct TfrxHighlight
{
    QString condition;        // expression; empty: no highlight
    QColor fill;
    QColor fontColor;
};

// A text box. Its design text mixes fixed text with [expressions]; a text written at run time
// (from C++ or the script) replaces it whole and prints as written.
class TfrxMemoView : public TfrxComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QVariant Color READ color WRITE setColor)

public:
    explicit TfrxMemoView(const QString &name, QObject *parent = nullptr);

    QString text() const override { return m_text; }
    void setText(const QString &text) override;
    bool hasText() const override { return true; }
    void setDesignText(const QString &text);   // parsed for [expressions]
    bool isDesignText() const { return m_design; }
    const QVector<TfrxTextSegment> &segments() const { return m_segments; }

    // Fill colour; numbers are the platform's colour values (blue, green, red bytes).
    QVariant color() const;
    void setColor(const QVariant &color);

    std::shared_ptr<const TfrxTextStyle> style() const { return m_style; }
    void setStyle(const TfrxTextStyle &style);
    std::shared_ptr<const TfrxTextStyle> highlightStyle() const;

    TfrxHighlight highlight;

    // Splits a text at its top-level [brackets]; an unclosed bracket stays fixed text.
    static QVector<TfrxTextSegment> parse(const QString &text);

private:
    QString m_text;
    bool m_design = false;
    QVector<TfrxTextSegment> m_segments;
    std::shared_ptr<const TfrxTextStyle> m_style;
    mutable std::shared_ptr<const TfrxTextStyle> m_highlightStyle;
};
