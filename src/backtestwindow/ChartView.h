#pragma once

// One of the report's pictures on the screen, drawn by the report's own
// routine, so that it follows the window's size: a chart is laid out in the
// widget's whole area; a picture of a fixed shape (the roads of a shoe) is
// scaled to fit, keeping its shape. A picture given while the widget is on
// the screen is drawn at once, at the widget's size, on a thread the widget
// keeps for it, while the window's thread lays out and paints the rest of
// the answer; the widget then shows that image as long as its size stays.

#include "backtest/Charts.h"

#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <future>
#include <memory>

namespace backtestwindow {

class ChartView : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { Fill, KeepShape };

    explicit ChartView(QWidget *parent = nullptr);
    // Waits for a picture still being drawn ahead.
    ~ChartView() override;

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
    void drawAhead();

    // The picture drawn ahead, and what it was drawn for.
    struct Ahead
    {
        QSize size;
        int ratio = 1;
        QImage::Format format = QImage::Format_Invalid;
        std::shared_future<QImage> image;
    };

    backtest::PictureDraw m_draw;
    QSize m_natural{900, 480};
    Fit m_fit = Fit::Fill;
    // The pixel format the widget was last painted in on the screen: the
    // window's.
    QImage::Format m_surface = QImage::Format_Invalid;
    // One thread, kept: what it has drawn once (the fonts) it draws faster.
    QThreadPool m_painter;
    std::unique_ptr<Ahead> m_ahead;
};

} // namespace backtestwindow
