#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A plain rectangle drawn behind other controls: filled without a border, or
// a one-pixel frame with nothing inside. It never takes the mouse or focus.
class Shape : public QWidget
{
public:
    explicit Shape(QWidget *parent = nullptr);

    // Filled with `colour`, no border.
    void SetFill(const QColor &colour);
    // A frame in `colour`, transparent inside.
    void SetFrame(const QColor &colour);

    bool IsFilled() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawFrame(QPainter &p) const;

    bool m_filled = false;
    QColor m_colour = Qt::black;
};
