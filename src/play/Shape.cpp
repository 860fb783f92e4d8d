#include "play/Shape.h"

#include <QPainter>
#include <QtMath>

Shape::Shape(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Shape::SetFill(const QColor &colour)
{
    m_filled = true;
    m_colour = colour;
    update();
}

void Shape::SetFrame(const QColor &colour)
{
    m_filled = false;
    m_colour = colour;
    update();
}

void Shape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_filled) {
        p.fillRect(rect(), m_colour);
    } else {
        drawFrame(p);
    }
}

// The frame's lines are drawn on whole pixels of the screen: at a display
// scaling such as 125% a line one unit wide along the edge would fall
// between pixels and partly outside the control, and a border would vanish.
// Each line is the outermost whole pixels inside the control, as many as
// the scaling rounds one unit to.
void Shape::drawFrame(QPainter &p) const
{
    const QTransform toDevice = p.deviceTransform();
    const QRectF onDevice = toDevice.mapRect(QRectF(rect()));
    const int left = qCeil(onDevice.left() - 0.001);
    const int top = qCeil(onDevice.top() - 0.001);
    const int right = qFloor(onDevice.right() + 0.001);
    const int bottom = qFloor(onDevice.bottom() + 0.001);
    const int line = qMax(1, qRound(qAbs(toDevice.m11())));
    if (right - left < 2 * line || bottom - top < 2 * line)
        return;
    // From here on the painter works in the screen's pixels.
    p.setWorldTransform(toDevice.inverted() * p.worldTransform());
    const int width = right - left, height = bottom - top;
    p.fillRect(QRect(left, top, width, line), m_colour);
    p.fillRect(QRect(left, bottom - line, width, line), m_colour);
    p.fillRect(QRect(left, top, line, height), m_colour);
    p.fillRect(QRect(right - line, top, line, height), m_colour);
}
