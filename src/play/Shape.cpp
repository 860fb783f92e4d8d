#include "play/Shape.h"

#include <QPainter>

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
        p.setPen(QPen(m_colour, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
