#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

enum class TfrxStretchMode {
    None,          // keeps its design height
    Grow,          // grows to its text, never below the design height
    ActualHeight,  // exactly the height of its text
    MaxHeight      // down to the bottom of its band
};

enum class TfrxShiftMode {
    Always,           // moves down when an object above it grows
    WhenOverlapped,   // only when the grown object lies over it horizontally
    Never
};

// Any named object of a report definition: a band or an object placed on a band. Positions
// are pixels (96 per inch); an object's position is relative to its band.
class TfrxComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ name CONSTANT)
    Q_PROPERTY(bool Visible READ visible WRITE setVisible)
    Q_PROPERTY(double Left READ left WRITE setLeft)
    Q_PROPERTY(double Top READ top WRITE setTop)
    Q_PROPERTY(double Width READ width WRITE setWidth)
    Q_PROPERTY(double Height READ height WRITE setHeight)

public:
    explicit TfrxComponent(const QString &name, QObject *parent = nullptr);

    QString name() const { return objectName(); }
    // The object's text; objects without text raise EReportError on setText.
    virtual QString text() const { return QString(); }
    virtual void setText(const QString &text);
    virtual bool hasText() const { return false; }

    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    double left() const { return m_rect.left(); }
    double top() const { return m_rect.top(); }
    double width() const { return m_rect.width(); }
    double height() const { return m_rect.height(); }
    void setLeft(double v) { m_rect.moveLeft(v); }
    void setTop(double v) { m_rect.moveTop(v); }
    void setWidth(double v) { m_rect.setWidth(v); }
    void setHeight(double v) { m_rect.setHeight(v); }
    TfrxStretchMode stretchMode = TfrxStretchMode::None;
    TfrxShiftMode shiftMode = TfrxShiftMode::Always;

    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect) { m_rect = rect; }

private:
    QRectF m_rect;
    bool m_visible = true;
};
