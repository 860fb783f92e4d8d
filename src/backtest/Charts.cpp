// Drawing the backtest's pictures with QPainter, and writing each to SVG
// and PNG.

#include "backtest/Charts.h"

#include "rules/OutputFile.h"

#include "shoes/Roads.h"
#include "simulation/FigureText.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QBuffer>
#ifdef DQ_HAVE_SVG
#include <QBuffer>
#include <QSvgGenerator>
#endif

#include <algorithm>
#include <cmath>

namespace backtest {

namespace {

// Draws a running total with its expected funnel, a histogram, and one shoe's roads with the bets
// marked on them. renderPicture takes a drawing callback and runs it once for each format it
// writes, so a callback has to draw the same picture each time. The two value charts first settle
// a value range, build Axes from it and let that map values to pixels; without data they end in
// drawNoData. The roads instead use a cell layout that shoeChartSize and drawShoeRoads both
// compute, so a change to one's spacing has to be made in the other. Painter state is shared along
// the way: helpers change font, pen and brush, and callers set their own again afterwards.
const QColor kInk(0x22, 0x22, 0x22);
const QColor kGridLine(0xdd, 0xdd, 0xdd);
const QColor kBanker(0xd0, 0x1f, 0x2a);
const QColor kPlayer(0x1d, 0x5b, 0xc6);
const QColor kTie(0x1f, 0x9d, 0x3a);
const QColor kResultLine(0x1d, 0x5b, 0xc6);
const QColor kWon(0xe0, 0xa8, 0x00);

// The program's 宋体 where it exists, else the CJK fonts installed with it;
// sized in pixels so that SVG and PNG agree. The family is the one found,
// as an SVG names a single family and a browser knows no fallbacks of ours.
QFont chartFont(int pixels, bool bold = false)
{
    // Looked up on the first call and then kept, not at program load, since Qt's font classes need
    // the application object to exist first.
    static const QString family = [] {
        QFont font;
        font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Noto Serif CJK SC")});
        return QFontInfo(font).family();
    }();
    QFont font(family);
    // Pixel sizes do not depend on the device's resolution, which can differ between the SVG
    // generator and the image.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString saveError(const QString &path, const QString &reason)
{
    // Both values go into one arg call, which fills the places in a single pass, so a path that
    // itself holds "%2" is not mistaken for a place.
    return QStringLiteral("%1: cannot be written: %2").arg(path, reason);
}

// Ticks at 1, 2 or 5 times a power of ten, about `count` of them over
// [low, high].
std::vector<double> niceTicks(double low, double high, int count, double *step)
{
    // The span has to be above zero, as its logarithm is taken below; Axes widens an empty range
    // before its bounds reach here.
    const double span = high - low;
    // For 0 to 100 and a count of 6, rough is 16.7 and power 10; 1 x 10 is too small and 2 x 10 is
    // enough, so the step is 20 and the ticks are 0, 20, 40, 60, 80 and 100.
    const double rough = span / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double s = power;
    // rough lies between power and ten times power, so the last factor covers what 5 cannot: a
    // rough step of 7 becomes 10.
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        s = m * power;
        if (s >= rough)
            break;
    }
    *step = s;
    std::vector<double> ticks;
    // Starts at the first multiple of the step not below low. The small allowance keeps the last
    // tick when repeated adding overshoots high by a rounding error, and a tick that close to zero
    // becomes exactly 0, or it could be printed as "-0".
    for (double t = std::ceil(low / s) * s; t <= high + s * 1e-9; t += s)
        ticks.push_back(std::abs(t) < s * 1e-9 ? 0.0 : t);
    return ticks;
}

QString tickText(double value, double step)
{
    // Just enough decimals to tell neighbouring ticks apart: a step of 0.5 gives 1 and a step of
    // 0.01 gives 2. The 1e-9 stops a logarithm that lands a hair above a whole number from adding
    // a decimal.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    QString text = QString::number(value, 'f', decimals);
    // Thousands apart, for money and shoe counts in the millions.
    if (decimals == 0 && std::abs(value) >= 1000) {
        // The sign is set aside so that the groups are counted over digits alone; otherwise
        // -123456 would become "-,123,456".
        const bool negative = text.startsWith(QLatin1Char('-'));
        QString digits = negative ? text.mid(1) : text;
        // Works from the right, so an insertion does not shift the places still to come: 1234567
        // becomes 1234,567 and then 1,234,567.
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
        text = negative ? QLatin1Char('-') + digits : digits;
    }
    return text;
}

// A frame of axes: the plot area inside `rect` and the mapping of values
// onto it.
class Axes
{
public:
    Axes(const QRectF &rect, double xLow, double xHigh, double yLow, double yHigh)
        : m_plot(plotIn(rect)), m_xLow(xLow), m_xHigh(xHigh), m_yLow(yLow), m_yHigh(yHigh)
    {
        // x and y divide by the width of the range, so an empty one is widened here. The x range
        // grows to the right only, while the y range grows both ways, which puts a flat line at
        // mid-height.
        if (m_xHigh <= m_xLow)
            m_xHigh = m_xLow + 1;
        if (m_yHigh <= m_yLow) {
            m_yLow -= 0.5;
            m_yHigh += 0.5;
        }
    }

    // The plot area of any axes in `rect`, whatever their values.
    static QRectF plotIn(const QRectF &rect) { return rect.adjusted(78, 70, -24, -56); }
    const QRectF &plot() const { return m_plot; }
    double x(double v) const { return m_plot.left() + (v - m_xLow) / (m_xHigh - m_xLow) * m_plot.width(); }
    // Measured up from the bottom edge, as the painter's y grows downwards and the values' y grows
    // upwards. Values outside the range are not held back: they land outside the plot.
    double y(double v) const { return m_plot.bottom() - (v - m_yLow) / (m_yHigh - m_yLow) * m_plot.height(); }
    QPointF at(double vx, double vy) const { return {x(vx), y(vy)}; }

    // Grid, ticks, numbers, the title and the axis labels.
    void draw(QPainter &p, const QRectF &rect, const QString &title, const QString &xLabel, const QString &yLabel,
              bool integerX) const
    {
        p.setFont(chartFont(18, true));
        p.setPen(kInk);
        p.drawText(QRectF(rect.left(), rect.top() + 8, rect.width(), 28), Qt::AlignHCenter | Qt::AlignVCenter, title);

        p.setFont(chartFont(12));
        double step = 1;
        // niceTicks runs once, before the first pass of the loop, so step is already set when
        // tickText reads it. The x ticks below reuse the same variable.
        for (double t : niceTicks(m_yLow, m_yHigh, 6, &step)) {
            const double py = y(t);
            p.setPen(QPen(kGridLine, 1));
            p.drawLine(QPointF(m_plot.left(), py), QPointF(m_plot.right(), py));
            p.setPen(kInk);
            p.drawText(QRectF(rect.left(), py - 9, m_plot.left() - rect.left() - 6, 18), Qt::AlignRight | Qt::AlignVCenter,
                       tickText(t, step));
        }
        const std::vector<double> xTicks = niceTicks(m_xLow, m_xHigh, 8, &step);
        for (double t : xTicks) {
            if (integerX && step < 1)
                continue;
            const double px = x(t);
            p.setPen(QPen(kGridLine, 1));
            p.drawLine(QPointF(px, m_plot.top()), QPointF(px, m_plot.bottom()));
            p.setPen(kInk);
            // Kept inside the picture at the ends of the axis.
            const double labelX = std::clamp(px - 50, rect.left(), rect.right() - 100);
            const Qt::Alignment align = labelX > px - 50 ? Qt::AlignLeft : labelX < px - 50 ? Qt::AlignRight : Qt::AlignHCenter;
            p.drawText(QRectF(labelX, m_plot.bottom() + 4, 100, 18), align | Qt::AlignTop, tickText(t, step));
        }
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_plot);

        p.setFont(chartFont(13));
        p.drawText(QRectF(m_plot.left(), m_plot.bottom() + 26, m_plot.width(), 22), Qt::AlignHCenter | Qt::AlignVCenter,
                   xLabel);
        p.save();
        // The origin moves to the middle of the left edge before the turn, so the label reads
        // upwards. In the turned system the plot's height is the width available to the text.
        p.translate(rect.left() + 14, m_plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-m_plot.height() / 2, -11, m_plot.height(), 22), Qt::AlignHCenter | Qt::AlignVCenter, yLabel);
        p.restore();
    }

private:
    QRectF m_plot;
    double m_xLow, m_xHigh, m_yLow, m_yHigh;
};

// The first places of the lowest and of the highest of values[from, to), as
// a scan from the front finds them. Four strands take every fourth value,
// so that no comparison waits on the one before it, and the strands' finds
// are then merged, the earlier place first among equal values.
struct Extremes
{
    size_t lowAt, highAt;
};
Extremes extremes(const double *values, size_t from, size_t to)
{
    constexpr size_t kStrands = 4;
    Extremes found{from, from};
    // Under eight values a plain scan does the work. The strands below each need a first value of
    // their own, so at least four must be there.
    if (to - from < 2 * kStrands) {
        for (size_t k = from; k < to; ++k) {
            if (values[k] < values[found.lowAt])
                found.lowAt = k;
            if (values[k] > values[found.highAt])
                found.highAt = k;
        }
        return found;
    }
    size_t lowAt[kStrands], highAt[kStrands];
    double low[kStrands], high[kStrands];
    for (size_t s = 0; s < kStrands; ++s) {
        lowAt[s] = highAt[s] = from + s;
        low[s] = high[s] = values[from + s];
    }
    const auto take = [&](size_t s, size_t k) {
        const double v = values[k];
        // Strict comparisons keep the first place of a repeated value within a strand, as each
        // strand meets its places in rising order.
        const bool lower = v < low[s], higher = v > high[s];
        low[s] = lower ? v : low[s];
        lowAt[s] = lower ? k : lowAt[s];
        high[s] = higher ? v : high[s];
        highAt[s] = higher ? k : highAt[s];
    };
    size_t k = from + kStrands;
    for (; k + kStrands <= to; k += kStrands) {
        for (size_t s = 0; s < kStrands; ++s)
            take(s, k + s);
    }
    // At most three values are left. The blocks ended on a multiple of four from the start, so
    // each leftover goes to the strand that would have met it next, and the places within a strand
    // still rise.
    for (size_t s = 0; k < to; ++k, ++s)
        take(s, k);
    found = {lowAt[0], highAt[0]};
    for (size_t s = 1; s < kStrands; ++s) {
        // A strand's number says nothing about which find came first: if places 5 and 2 hold the
        // same lowest value, strand 1 brings 5 and strand 2 brings 2, and the second test picks 2.
        if (low[s] < values[found.lowAt] || (low[s] == values[found.lowAt] && lowAt[s] < found.lowAt))
            found.lowAt = lowAt[s];
        if (high[s] > values[found.highAt] || (high[s] == values[found.highAt] && highAt[s] < found.highAt))
            found.highAt = highAt[s];
    }
    return found;
}

void drawNoData(QPainter &p, const QRectF &rect, const QString &title)
{
    p.setPen(kInk);
    p.setFont(chartFont(18, true));
    // The same box and font as the title in Axes::draw, so a picture without data keeps its title
    // where the others have it.
    p.drawText(QRectF(rect.left(), rect.top() + 8, rect.width(), 28), Qt::AlignHCenter | Qt::AlignVCenter, title);
    p.setFont(chartFont(14));
    p.drawText(rect, Qt::AlignCenter, QStringLiteral("无数据"));
}

// One entry of a legend: a line, or a band drawn as the layers that make it.
struct LegendItem
{
    QString text;
    // No pen by default, which marks an entry as a band: drawLegend then paints its layers and no
    // line.
    QPen line = Qt::NoPen;
    std::vector<QColor> layers;
};

// The legend, a row under the title: a sample of each line or band and its
// name.
void drawLegend(QPainter &p, const QRectF &rect, const std::vector<LegendItem> &items)
{
    p.setFont(chartFont(12));
    const QFontMetricsF metrics(p.font());
    const double sampleWidth = 24, spacing = 18;
    double width = 0;
    // Adds up the same pieces by which the drawing loop below moves x; if the two differ, the row
    // is no longer centred.
    for (const LegendItem &item : items)
        width += sampleWidth + 6 + metrics.horizontalAdvance(item.text) + 2 + spacing;
    // The sum counts a gap after the last entry too, so one is taken off before centring.
    double x = rect.center().x() - (width - spacing) / 2;
    const double rowY = rect.top() + 40;
    for (const LegendItem &item : items) {
        const QRectF sample(x, rowY + 4, sampleWidth, 12);
        p.setPen(Qt::NoPen);
        // The layers are translucent and painted on top of each other, which gives the sample the
        // same mixed colour the overlapping bands have in the funnel.
        for (const QColor &layer : item.layers) {
            p.setBrush(layer);
            p.drawRect(sample);
        }
        if (item.line.style() != Qt::NoPen) {
            p.setPen(item.line);
            p.drawLine(QPointF(sample.left(), sample.center().y()), QPointF(sample.right(), sample.center().y()));
        }
        p.setPen(kInk);
        const double textWidth = metrics.horizontalAdvance(item.text) + 2;
        p.drawText(QRectF(sample.right() + 6, rowY, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, item.text);
        x = sample.right() + 6 + textWidth + spacing;
    }
}

} // namespace

// Returns nothing on success, or else the reason for the failure. Each format is made in memory
// first and then handed to OutputFile as finished bytes. If the SVG cannot be written, the PNG is
// not tried.
std::optional<QString> renderPicture(const QString &basePath, QSize size, const PictureDraw &draw)
{
    const QRectF area(QPointF(0, 0), QSizeF(size));
    const auto paint = [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillRect(area, Qt::white);
        draw(p, area);
    };

#ifdef DQ_HAVE_SVG
    QBuffer svgBytes;
    svgBytes.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&svgBytes);
    svg.setSize(size);
    // A view box of the picture's own size makes one drawing unit one pixel, as in the image.
    svg.setViewBox(area);
    {
        // The painter has to end before the buffer is read, hence the block: the generator
        // completes the document only when painting ends.
        QPainter p(&svg);
        paint(p);
    }
    if (std::optional<QString> problem = OutputFile::writeWhole(basePath + QStringLiteral(".svg"), svgBytes.data()))
        return problem;
#endif

    // A new image's pixels are uninitialised; the white fill in paint is what gives them their
    // first value.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        paint(p);
    }
    const QString pngPath = basePath + QStringLiteral(".png");
    QBuffer pngBytes;
    pngBytes.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to tell it from.
    if (!image.save(&pngBytes, "PNG"))
        return saveError(pngPath, QStringLiteral("the picture could not be made"));
    return OutputFile::writeWhole(pngPath, pngBytes.data());
}

bool picturesHaveSvg()
{
#ifdef DQ_HAVE_SVG
    // Follows the same macro as renderPicture, so true means that an .svg is written beside the
    // .png.
    return true;
#else
    return false;
#endif
}

// Picks the places worth drawing when there are more values than pixels: the lowest and the
// highest of each column, in the order they occur, so that no peak is lost. The places never go
// backwards, but one appears twice where a column's values are all equal. columns must be at least
// 1.
std::vector<size_t> cumulativePoints(const std::vector<double> &values, int columns)
{
    const size_t n = values.size();
    std::vector<size_t> points;
    // With two values or fewer to a column, thinning would save nothing, so each place is kept.
    if (n <= size_t(columns) * 2) {
        for (size_t i = 0; i < n; ++i)
            points.push_back(i);
        return points;
    }
    points.reserve(2 * size_t(columns));
    size_t i = 0;
    for (int c = 0; c < columns; ++c) {
        // Multiplying before dividing makes the last column end at n, so no value is left out.
        // With 1000 values and 300 columns the ends run 3, 6, 10 and so on up to 1000.
        const size_t end = size_t(double(n) * (c + 1) / columns);
        if (i >= end)
            continue;
        const Extremes column = extremes(values.data(), i, end);
        // Low and high go in by place, not by size, so the line moves through the column in the
        // order the values came.
        points.push_back(std::min(column.lowAt, column.highAt));
        points.push_back(std::max(column.lowAt, column.highAt));
        i = end;
    }
    return points;
}

void drawCumulative(QPainter &p, const QRectF &rect, const CumulativeChart &chart)
{
    const size_t n = chart.cumulative.size();
    if (n == 0) {
        drawNoData(p, rect, chart.title);
        return;
    }
    const double shoes = double(n);
    const double e = chart.expectedPerShoe, sd = chart.sdPerShoe;
    // The line's points hold every column's lowest and highest value, and
    // so the lowest and the highest of all.
    const std::vector<size_t> points = cumulativePoints(chart.cumulative, std::max(1, int(Axes::plotIn(rect).width())));
    // Zero is always in the range, as the line starts there. With an expectation of -0.5, a
    // deviation of 8 and 100 shoes, the funnel ends at -50 give or take 240, so the range is at
    // least -290 to 190, and the 5% padding makes it -314 to 214.
    double low = std::min({0.0, e * shoes - 3 * sd * std::sqrt(shoes)});
    double high = std::max({0.0, e * shoes + 3 * sd * std::sqrt(shoes)});
    for (size_t k : points) {
        low = std::min(low, chart.cumulative[k]);
        high = std::max(high, chart.cumulative[k]);
    }
    const double pad = (high - low) * 0.05;
    const Axes axes(rect, 0, shoes, low - pad, high + pad);
    axes.draw(p, rect, chart.title, chart.xLabel, chart.yLabel, true);

    p.save();
    // Keeps the bands and the thick lines inside the frame.
    p.setClipRect(axes.plot());
    // The funnel, widest band first; each band is the expectation plus and
    // minus j standard deviations of a sum over that many shoes.
    const int samples = 200;
    const QColor bands[] = {QColor(0x9e, 0xb8, 0xe0, 60), QColor(0x9e, 0xb8, 0xe0, 80), QColor(0x9e, 0xb8, 0xe0, 110)};
    for (int j = 3; j >= 1; --j) {
        QPolygonF band;
        // The upper edge runs from left to right and the lower edge back again, so the points form
        // one closed outline. The width grows with the square root of the shoes: four times as
        // many make it twice as wide.
        for (int i = 0; i <= samples; ++i) {
            const double s = shoes * i / samples;
            band << axes.at(s, e * s + j * sd * std::sqrt(s));
        }
        for (int i = samples; i >= 0; --i) {
            const double s = shoes * i / samples;
            band << axes.at(s, e * s - j * sd * std::sqrt(s));
        }
        p.setPen(Qt::NoPen);
        // The widest band takes the faintest colour. The narrower ones are painted over it, so the
        // middle carries three layers, which is what the legend's layer lists repeat.
        p.setBrush(bands[3 - j]);
        p.drawPolygon(band);
    }
    p.setPen(QPen(QColor(0x88, 0x88, 0x88), 1));
    p.drawLine(axes.at(0, 0), axes.at(shoes, 0));
    const QPen expectation(QColor(0x55, 0x55, 0x55), 1.5, Qt::DashLine);
    p.setPen(expectation);
    p.drawLine(axes.at(0, 0), axes.at(shoes, e * shoes));

    QPolygonF line;
    line.reserve(qsizetype(points.size()) + 1);
    // The total before the first shoe, which cumulative does not hold; it is the extra point
    // reserved above.
    line << axes.at(0, 0);
    for (size_t k : points)
        line << axes.at(double(k + 1), chart.cumulative[k]);
    const QPen result(kResultLine, 2);
    p.setPen(result);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
    // The clip must be lifted before the legend is drawn, as the legend lies above the plot.
    p.restore();

    drawLegend(p, rect,
               {{QStringLiteral("累计结果"), result, {}},
                {QStringLiteral("按庄家优势的期望"), expectation, {}},
                {QStringLiteral("期望 ±1 标准差"), Qt::NoPen, {bands[0], bands[1], bands[2]}},
                {QStringLiteral("±2 标准差"), Qt::NoPen, {bands[0], bands[1]}},
                {QStringLiteral("±3 标准差"), Qt::NoPen, {bands[0]}}});
}

void drawHistogram(QPainter &p, const QRectF &rect, const HistogramChart &chart)
{
    if (chart.values.empty()) {
        drawNoData(p, rect, chart.title);
        return;
    }
    double low = *std::min_element(chart.values.begin(), chart.values.end());
    double high = *std::max_element(chart.values.begin(), chart.values.end());
    // If all values are equal the range would be empty and the bin width zero, which the binning
    // divides by; half a unit on each side puts them in the middle.
    if (high <= low) {
        low -= 0.5;
        high += 0.5;
    }
    const int bins = std::max(1, chart.bins);
    const double width = (high - low) / bins;
    std::vector<long> counts(size_t(bins), 0);
    double sum = 0;
    for (double v : chart.values) {
        // The highest value falls exactly on the upper end and would get a bin of its own. With 5
        // bins over 0 to 10, a 4 goes to bin 2, while a 10 works out as 5 and is put into bin 4,
        // the last.
        const int b = std::min(bins - 1, int((v - low) / width));
        ++counts[size_t(b)];
        sum += v;
    }
    const long most = *std::max_element(counts.begin(), counts.end());
    // The 8% above the tallest bar keeps it clear of the frame.
    const Axes axes(rect, low, high, 0, double(most) * 1.08);
    axes.draw(p, rect, chart.title, chart.xLabel, chart.yLabel, false);

    p.setPen(QPen(Qt::white, bins > 80 ? 0 : 1));
    p.setBrush(QColor(0x5b, 0x8a, 0xd6));
    for (int b = 0; b < bins; ++b) {
        if (counts[size_t(b)] == 0)
            continue;
        p.drawRect(QRectF(axes.at(low + b * width, double(counts[size_t(b)])),
                          axes.at(low + (b + 1) * width, 0)));
    }
    // A mean given with the chart takes precedence over the average of the values shown.
    const double mean = chart.mean.value_or(sum / double(chart.values.size()));
    p.setFont(chartFont(12));
    // Zero gets its line only when it lies strictly inside the range.
    if (low < 0 && high > 0) {
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(axes.at(0, 0), QPointF(axes.x(0), axes.plot().top()));
    }
    p.setPen(QPen(kBanker, 2, Qt::DashLine));
    p.drawLine(axes.at(mean, 0), QPointF(axes.x(mean), axes.plot().top()));
    const QString meanText = QStringLiteral("平均 %1").arg(figureText(mean));
    const QFontMetricsF metrics(p.font());
    const double textWidth = metrics.horizontalAdvance(meanText) + 8;
    // The label stands to the right of the mean line unless it would cross the plot's right edge;
    // then it goes to the left. Its pale backing, painted after the bars, keeps the text readable
    // over them.
    const bool right = axes.x(mean) + textWidth < axes.plot().right();
    const QRectF label(right ? axes.x(mean) + 4 : axes.x(mean) - textWidth - 4, axes.plot().top() + 4, textWidth, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(label);
    p.setPen(kBanker);
    p.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter, meanText);
}

namespace {

// The shoe's roads, one band under the other.
constexpr double kMargin = 16;
constexpr double kBigCell = 24;
constexpr double kSmallCell = 14;
constexpr double kTitleHeight = 34;
constexpr double kLabelHeight = 24;
constexpr double kGap = 10;
constexpr double kLegendHeight = 30;

// Rounds up, so a last column that is only partly filled still counts; an empty shoe has none.
int beadColumns(const Shoe &shoe) { return int((shoe.size() + kRoadRows - 1) / kRoadRows); }

// The bead plate and the big road share columns, and the three derived roads share smallColumns,
// so grids of one cell size come out equally wide.
struct ShoeLayout
{
    Road big;
    Road derived[3];
    int columns = 0; // of the big-cell grids
    int smallColumns = 0;
};

ShoeLayout layoutShoe(const ShoeChart &chart)
{
    ShoeLayout l;
    l.big = bigRoad(chart.shoe);
    for (int k = 1; k <= 3; ++k)
        l.derived[k - 1] = derivedRoad(l.big, k);
    // At least 12 columns, so a shoe with few hands still gets a full-looking grid.
    l.columns = std::max({beadColumns(chart.shoe), l.big.gridColumns, 12});
    for (const Road &d : l.derived)
        l.smallColumns = std::max(l.smallColumns, d.gridColumns);
    // Widens the small grids to about the width of the big ones: 12 columns of 24 are 288 wide,
    // which gives 20 columns of 14, or 280.
    l.smallColumns = std::max(l.smallColumns, int(l.columns * kBigCell / kSmallCell));
    return l;
}

void drawGrid(QPainter &p, const QPointF &origin, int columns, double cell)
{
    p.setPen(QPen(kGridLine, 1));
    // The loops include the end value, as n cells need n + 1 lines.
    for (int c = 0; c <= columns; ++c)
        p.drawLine(origin + QPointF(c * cell, 0), origin + QPointF(c * cell, kRoadRows * cell));
    for (int r = 0; r <= kRoadRows; ++r)
        p.drawLine(origin + QPointF(0, r * cell), origin + QPointF(columns * cell, r * cell));
}

// Returns the y just below the label, where the band's grid starts. It leaves its own font and pen
// set, so callers choose theirs after the call.
double bandLabel(QPainter &p, double x, double y, const QString &text)
{
    p.setPen(kInk);
    p.setFont(chartFont(14, true));
    p.drawText(QRectF(x, y, 400, kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    return y + kLabelHeight;
}

// A bet's frame around a cell: gold for a win, black for a loss, grey and
// dashed for a push; a small square in the corner in the colour of the
// side bet on.
void drawBetMark(QPainter &p, const QRectF &cell, const HandBet &bet)
{
    const QRectF frame = cell.adjusted(1, 1, -1, -1);
    switch (bet.outcome) {
    case HandBet::Outcome::Won: p.setPen(QPen(kWon, 3)); break;
    case HandBet::Outcome::Lost: p.setPen(QPen(kInk, 2.5)); break;
    case HandBet::Outcome::Push: p.setPen(QPen(QColor(0x88, 0x88, 0x88), 2, Qt::DashLine)); break;
    }
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    p.setPen(Qt::NoPen);
    p.setBrush(bet.side == Result::Banker ? kBanker : kPlayer);
    // A fraction of the cell, so the square grows with it: about 6 pixels in a cell of 24.
    const double s = cell.width() * 0.26;
    p.drawRect(QRectF(frame.right() - s, frame.top(), s, s));
}

// The legend of the bet marks: a sample frame and its meaning for each
// outcome, then what the corner square says.
const std::pair<HandBet::Outcome, QString> kBetLegend[] = {{HandBet::Outcome::Won, QStringLiteral("下注赢")},
                                                           {HandBet::Outcome::Lost, QStringLiteral("下注输")},
                                                           {HandBet::Outcome::Push, QStringLiteral("和局，注码退回")}};
const QString kSideNote = QStringLiteral("角上小方块：所押一方（红庄、蓝闲）");
constexpr double kLegendSpacing = 18;

// One font for measuring and for drawing; otherwise the width worked out for the picture would not
// fit the text drawn in it.
QFont legendFont() { return chartFont(13); }

double betLegendWidth()
{
    const QFontMetricsF metrics(legendFont());
    double width = metrics.horizontalAdvance(kSideNote);
    for (const auto &item : kBetLegend)
        width += kBigCell + 6 + metrics.horizontalAdvance(item.second) + 8 + kLegendSpacing;
    return width;
}

// Null for a negative hand, for one past the end of bets, which may be shorter than the shoe, and
// for a hand without a bet. The pointer leads into the chart and is good only while its bets stay
// unchanged.
const HandBet *betOn(const ShoeChart &chart, int hand)
{
    if (hand < 0 || size_t(hand) >= chart.bets.size() || !chart.bets[size_t(hand)])
        return nullptr;
    return &*chart.bets[size_t(hand)];
}

} // namespace

QSize shoeChartSize(const ShoeChart &chart)
{
    const ShoeLayout l = layoutShoe(chart);
    const double width = 2 * kMargin + std::max({l.columns * kBigCell, l.smallColumns * kSmallCell, betLegendWidth()});
    // Adds up the steps by which drawShoeRoads moves y: title, two bands of big cells, three of
    // small cells, and the legend. That comes to 266 pixels plus 90 for each road row.
    const double height = kMargin + kTitleHeight + 2 * (kLabelHeight + kRoadRows * kBigCell + kGap)
        + 3 * (kLabelHeight + kRoadRows * kSmallCell + kGap) + kLegendHeight + kMargin;
    // Rounded up, so a fractional text width does not cost the last pixel.
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void drawShoeRoads(QPainter &p, const QRectF &rect, const ShoeChart &chart)
{
    ShoeLayout l = layoutShoe(chart);
    // The grids fill the width they are given.
    const double inside = rect.width() - 2 * kMargin;
    // Columns are only ever added here. With 600 pixels inside the margins there is room for 25
    // big and 42 small ones; a rectangle narrower than shoeChartSize asks for would be overrun.
    l.columns = std::max(l.columns, int(inside / kBigCell));
    l.smallColumns = std::max(l.smallColumns, int(inside / kSmallCell));
    const double x = rect.left() + kMargin;
    double y = rect.top() + kMargin;
    p.setPen(kInk);
    p.setFont(chartFont(18, true));
    p.drawText(QRectF(x, y, rect.width() - 2 * kMargin, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, chart.title);
    y += kTitleHeight;

    // Bead plate: a filled disc per hand with its side's character.
    y = bandLabel(p, x, y, QStringLiteral("珠盘路"));
    drawGrid(p, QPointF(x, y), l.columns, kBigCell);
    const std::vector<BeadCell> beads = beadPlate(chart.shoe);
    p.setFont(chartFont(13, true));
    for (size_t i = 0; i < beads.size(); ++i) {
        const BeadCell &b = beads[i];
        const QRectF cell(x + b.column * kBigCell, y + b.row * kBigCell, kBigCell, kBigCell);
        const QColor colour = b.result == Result::Banker ? kBanker : b.result == Result::Player ? kPlayer : kTie;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(cell.adjusted(3, 3, -3, -3));
        p.setPen(Qt::white);
        p.drawText(cell, Qt::AlignCenter,
                   b.result == Result::Banker ? QStringLiteral("庄") : b.result == Result::Player ? QStringLiteral("闲") : QStringLiteral("和"));
        // The bead's place in the list serves as the hand's number. The mark comes after the disc
        // and its character, so the frame lies on top.
        if (const HandBet *bet = betOn(chart, int(i)))
            drawBetMark(p, cell, *bet);
    }
    y += kRoadRows * kBigCell + kGap;

    // Big road: rings, a green slash for ties, their count beside it.
    y = bandLabel(p, x, y, QStringLiteral("大路"));
    drawGrid(p, QPointF(x, y), l.columns, kBigCell);
    p.setFont(chartFont(11, true));
    for (const RoadCell &c : l.big.cells) {
        const QRectF cell(x + c.column * kBigCell, y + c.row * kBigCell, kBigCell, kBigCell);
        p.setPen(QPen(c.red ? kBanker : kPlayer, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(cell.adjusted(4, 4, -4, -4));
        if (c.ties > 0) {
            p.setPen(QPen(kTie, 2.5));
            p.drawLine(cell.bottomLeft() + QPointF(5, -5), cell.topRight() + QPointF(-5, 5));
            // A single tie is told by the slash alone; the number appears from two on.
            if (c.ties > 1) {
                p.setPen(kTie);
                p.drawText(cell.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignBottom, QString::number(c.ties));
            }
        }
        // A push shows on the bead plate alone: the cell its tie is marked
        // on belongs to the hand before it.
        if (const HandBet *bet = betOn(chart, c.hand))
            drawBetMark(p, cell, *bet);
    }
    y += kRoadRows * kBigCell + kGap;

    // Derived roads: big eye boy rings, small road dots, cockroach slashes.
    const QString names[3] = {QStringLiteral("大眼仔"), QStringLiteral("小路"), QStringLiteral("曱甴路")};
    for (int k = 0; k < 3; ++k) {
        y = bandLabel(p, x, y, names[k]);
        drawGrid(p, QPointF(x, y), l.smallColumns, kSmallCell);
        for (const RoadCell &c : l.derived[k].cells) {
            const QRectF cell(x + c.column * kSmallCell, y + c.row * kSmallCell, kSmallCell, kSmallCell);
            const QColor colour = c.red ? kBanker : kPlayer;
            if (k == 0) {
                p.setPen(QPen(colour, 2));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(cell.adjusted(2.5, 2.5, -2.5, -2.5));
            } else if (k == 1) {
                p.setPen(Qt::NoPen);
                p.setBrush(colour);
                p.drawEllipse(cell.adjusted(2.5, 2.5, -2.5, -2.5));
            } else {
                p.setPen(QPen(colour, 2.5));
                p.drawLine(cell.bottomLeft() + QPointF(3, -3), cell.topRight() + QPointF(-3, 3));
            }
        }
        y += kRoadRows * kSmallCell + kGap;
    }

    // Legend of the bet marks.
    p.setFont(legendFont());
    double lx = x;
    const QFontMetricsF metrics(p.font());
    for (const auto &item : kBetLegend) {
        // The samples use the banker's side, so their corner squares are red; the note at the end
        // of the row explains both colours.
        drawBetMark(p, QRectF(lx, y + 3, kBigCell, kBigCell), HandBet{Result::Banker, item.first});
        p.setPen(kInk);
        const double w = metrics.horizontalAdvance(item.second) + 8;
        p.drawText(QRectF(lx + kBigCell + 6, y + 3, w, kBigCell), Qt::AlignLeft | Qt::AlignVCenter, item.second);
        // The same step as in betLegendWidth, which is how the picture comes to be wide enough for
        // the row.
        lx += kBigCell + 6 + w + kLegendSpacing;
    }
    p.setPen(kInk);
    p.drawText(QRectF(lx, y + 3, metrics.horizontalAdvance(kSideNote) + 8, kBigCell), Qt::AlignLeft | Qt::AlignVCenter,
               kSideNote);
}

} // namespace backtest
