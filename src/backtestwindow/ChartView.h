#pragma once

// One of the report's pictures on the screen, drawn by the report's own
// routine every time the widget is painted, so that it follows the window's
// size: a chart is laid out in the widget's whole area; a picture of a fixed
// shape (the roads of a shoe) is scaled to fit, keeping its shape.

#include "backtest/Charts.h"

#include <QWidget>

namespace backtestwindow {

class ChartView : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { Fill, KeepShape };

    explicit ChartView(QWidget *parent = nullptr);

    // `natural` is the size the picture is meant for: the shape kept, and
    // the size hint.
    void setPicture(backtest::PictureDraw draw, QSize natural, Fit fit);
    void clear();
    bool hasPicture() const { return bool(m_draw); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    backtest::PictureDraw m_draw;
    QSize m_natural{900, 480};
    Fit m_fit = Fit::Fill;
};

} // namespace backtestwindow
