/*
 * Shows a single page of a prepared report as a widget that takes the page's size at the current
 * zoom. The page list is borrowed through a pointer and has to outlive its use here. Setting the
 * list goes back to the first page without a mark.
 */
#include "frxpreviewpage.h"

#include "frxpagerenderer.h"
#include "frxpreparedpages.h"

#include <QPainter>

TfrxPreviewPage::TfrxPreviewPage(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TfrxPreviewPage::setPages(const TfrxPreparedPages *pages)
{
    m_pages = pages;
    m_page = 0;
    m_marked = -1;
    updateGeometry();
    update();
}

void TfrxPreviewPage::show(int page, double zoom, int markedItem)
{
    m_page = page;
    m_zoom = zoom;
    m_marked = markedItem;
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize TfrxPreviewPage::sizeHint() const
{
    if (!m_pages || m_page >= m_pages->count())
        return QSize(200, 200);
    // At zoom 1.5 a page 816 units wide asks for 1224 pixels.
    const QSizeF s = m_pages->page(m_page).size * m_zoom;
    return QSize(qRound(s.width()), qRound(s.height()));
}

void TfrxPreviewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (!m_pages || m_page >= m_pages->count())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(m_zoom, m_zoom);
    TfrxPageRenderer::paint(painter, m_pages->page(m_page), m_marked);
}
