#include "backtestwindow/ChartView.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace backtestwindow {

namespace {

// The picture on a white ground of `size`, on the screen and drawn ahead
// into an image alike.
void drawPicture(QPainter &p, QSize size, const backtest::PictureDraw &draw, QSize natural, ChartView::Fit fit)
{
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (!draw)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (fit == ChartView::Fit::Fill) {
        draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
        return;
    }
    // Small enough for its height and for its width; the roads then take
    // the whole width they are given.
    const double scale = std::min({1.5, double(size.height()) / natural.height(), double(size.width()) / natural.width()});
    if (scale <= 0)
        return;
    p.scale(scale, scale);
    draw(p, QRectF(0, 0, size.width() / scale, natural.height()));
}

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    // Not marked opaque, though it paints all its area: the window paints
    // opaque widgets on their own before the rest, and this one is best
    // painted late, when the picture drawn ahead is most likely ready.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_painter.setMaxThreadCount(1);
    m_painter.setExpiryTimeout(-1);
}

ChartView::~ChartView()
{
    m_painter.waitForDone();
}

void ChartView::setPicture(backtest::PictureDraw draw, QSize natural, Fit fit)
{
    const QSize hint = sizeHint();
    m_draw = std::move(draw);
    m_natural = natural.isValid() && !natural.isEmpty() ? natural : QSize(900, 480);
    m_fit = fit;
    drawAhead();
    // Laid out again only for another size: the tabs around it lay
    // themselves out and paint again whenever asked.
    if (sizeHint() != hint)
        updateGeometry();
    update();
}

void ChartView::clear()
{
    m_draw = nullptr;
    m_ahead.reset();
    update();
}

void ChartView::drawAhead()
{
    m_ahead.reset();
    // Only where its pixels are those the screen gets: at a whole number of
    // pixels to the point, in the window's own format, which is known once
    // the widget has been painted on the screen.
    const qreal ratio = devicePixelRatioF();
    if (!m_draw || !isVisible() || size().isEmpty() || m_surface == QImage::Format_Invalid || ratio < 1
        || ratio != std::floor(ratio))
        return;
    auto ahead = std::make_unique<Ahead>();
    ahead->size = size();
    ahead->ratio = int(ratio);
    ahead->format = m_surface;
    auto drawn = std::make_shared<std::promise<QImage>>();
    ahead->image = drawn->get_future().share();
    m_painter.start([drawn, size = ahead->size, ratio = ahead->ratio, format = m_surface, draw = m_draw,
                     natural = m_natural, fit = m_fit] {
        QImage image(size * ratio, format);
        image.setDevicePixelRatio(ratio);
        {
            QPainter p(&image);
            drawPicture(p, size, draw, natural, fit);
        }
        drawn->set_value(std::move(image));
    });
    m_ahead = std::move(ahead);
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
    // On the screen the painter draws into the window's image; anywhere
    // else (a copy of the widget) the picture is drawn as it is painted.
    const QPaintDevice *target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    QBackingStore *store = backingStore();
    const bool onScreen = target && store && target == store->paintDevice() && target->devType() == QInternal::Image;
    if (onScreen) {
        const QImage::Format format = static_cast<const QImage *>(target)->format();
        if (m_surface == QImage::Format_Invalid) {
            // The first time on the screen: the thread loads the pictures'
            // fonts now, not when the first answer is due.
            m_painter.start([] {
                QImage image(1, 1, QImage::Format_RGB32);
                QPainter warm(&image);
                backtest::drawCumulative(warm, QRectF(0, 0, 1, 1), backtest::CumulativeChart());
            });
        }
        m_surface = format;
        if (m_ahead && m_ahead->size == size() && m_ahead->ratio == devicePixelRatioF() && m_ahead->format == format) {
            // Waited for without sleeping: the image is due within a few
            // milliseconds, and a thread woken from sleep can wait as long
            // again for a processor.
            while (m_ahead->image.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                std::this_thread::yield();
            p.drawImage(QPointF(0, 0), m_ahead->image.get());
            return;
        }
    }
    // Another size now: drawn as it is painted from here on.
    if (m_ahead && m_ahead->size != size())
        m_ahead.reset();
    drawPicture(p, size(), m_draw, m_natural, m_fit);
}

} // namespace backtestwindow
