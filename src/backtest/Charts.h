#pragma once

// The backtest's pictures. Each is one QPainter routine; renderPicture
// draws a routine to SVG and to PNG alike, so the two files show the same.
// Needs a QGuiApplication (the offscreen platform will do).

#include "shoes/Hand.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QRectF;

namespace backtest {

using PictureDraw = std::function<void(QPainter &, const QRectF &)>;

// Draws `draw` on a white ground of `size` pixels into basePath.svg and
// basePath.png; what went wrong, naming the file that could not be written.
std::optional<QString> renderPicture(const QString &basePath, QSize size, const PictureDraw &draw);
// Whether renderPicture writes the SVG: false in a build without Qt Svg,
// which writes the PNG alone.
bool picturesHaveSvg();

// The result summed over shoes, with the line the house edge predicts and
// the funnel of one, two and three standard deviations around it.
struct CumulativeChart
{
    std::vector<double> cumulative; // after shoe 1, 2, ...
    double expectedPerShoe = 0;
    double sdPerShoe = 0;
    QString title = QStringLiteral("累计结果");
    QString xLabel = QStringLiteral("靴数");
    QString yLabel = QStringLiteral("结果");
};
void drawCumulative(QPainter &painter, const QRectF &rect, const CumulativeChart &chart);
// The shoes (from 0) where the cumulative line bends, in order: every shoe
// when there are at most two for each of `columns` pixel columns, else, in
// each column, the first place of the lowest and of the highest value it
// covers, the earlier first.
std::vector<size_t> cumulativePoints(const std::vector<double> &cumulative, int columns);

struct HistogramChart
{
    std::vector<double> values;
    // The mean marked and labelled, as the figures give it; without one,
    // the values' own.
    std::optional<double> mean;
    int bins = 40;
    QString title;
    QString xLabel;
    QString yLabel = QStringLiteral("次数");
};
void drawHistogram(QPainter &painter, const QRectF &rect, const HistogramChart &chart);

// A bet placed on one hand and what became of it; a tie pushes.
struct HandBet
{
    enum class Outcome { Won, Lost, Push };
    Result side = Result::Banker; // Banker or Player
    Outcome outcome = Outcome::Won;
};

// One shoe replayed: its bead plate, big road and the three derived roads,
// with the hands that carried a bet marked.
struct ShoeChart
{
    Shoe shoe;
    std::vector<std::optional<HandBet>> bets; // one per hand, or empty
    QString title;
};
// The size that shows every column of the shoe's roads.
QSize shoeChartSize(const ShoeChart &chart);
void drawShoeRoads(QPainter &painter, const QRectF &rect, const ShoeChart &chart);

} // namespace backtest
