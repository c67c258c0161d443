#pragma once

#include <QWidget>

class TfrxPreparedPages;

// Draws one prepared page at a zoom, with an optional marked text (a find hit).
class TfrxPreviewPage : public QWidget
{
    Q_OBJECT

public:
    explicit TfrxPreviewPage(QWidget *parent = nullptr);

    void setPages(const TfrxPreparedPages *pages);
    void show(int page, double zoom, int markedItem);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TfrxPreparedPages *m_pages = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    int m_marked = -1;
};
