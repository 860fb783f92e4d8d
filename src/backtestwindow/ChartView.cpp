#include "backtestwindow/ChartView.h"

#include <QPainter>

#include <algorithm>

namespace backtestwindow {

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartView::setPicture(backtest::PictureDraw draw, QSize natural, Fit fit)
{
    m_draw = std::move(draw);
    m_natural = natural.isValid() && !natural.isEmpty() ? natural : QSize(900, 480);
    m_fit = fit;
    updateGeometry();
    update();
}

void ChartView::clear()
{
    m_draw = nullptr;
    update();
}

QSize ChartView::sizeHint() const
{
    return m_natural.boundedTo(QSize(900, 480));
}

QSize ChartView::minimumSizeHint() const
{
    return QSize(240, 160);
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_draw)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_fit == Fit::Fill) {
        m_draw(p, QRectF(rect()));
        return;
    }
    // Small enough for its height and for its width; the roads then take
    // the whole width they are given.
    const double scale = std::min({1.5, double(height()) / m_natural.height(), double(width()) / m_natural.width()});
    if (scale <= 0)
        return;
    p.scale(scale, scale);
    m_draw(p, QRectF(0, 0, width() / scale, m_natural.height()));
}

} // namespace backtestwindow
