/*
 * Turns a finished run into chart data and then into picture files. reportCharts works in memory:
 * it scales the tally's curve and histograms and plays the first shoe again to learn its bets.
 * drawReportPictures hands each chart with its drawing routine to renderPicture and collects the
 * file names and captions for the page. The per-session and first-shoe charts are optional, and
 * where one is absent its picture is left out. The overload that takes the run itself joins the
 * two steps.
 */
#include "backtest/ReportPictures.h"

#include <QDir>

#include <cmath>

namespace backtest {

namespace {

// Values that stand for a histogram's draws, at most about `most` of them,
// each bin by its middle; enough for a picture.
std::vector<double> standIns(const LogHistogram &histogram, quint64 total, double most = 20000)
{
    std::vector<double> values;
    // Above `most` draws every bin shrinks by the same factor: 1,000,000 draws give a scale of
    // 0.02, so a bin of 150 becomes 3 values and a bin of 20 rounds to none.
    const double scale = total > most ? most / double(total) : 1.0;
    // Draws the histogram did not count are put with the results of exactly zero, the bin whose
    // bounds are both 0. The comparison comes first because the unsigned subtraction would wrap.
    const quint64 missing = total > histogram.counted() ? total - histogram.counted() : 0;
    for (const LogHistogram::Bin &bin : histogram.bins()) {
        const quint64 count = bin.count + (bin.low == 0 && bin.high == 0 ? missing : 0);
        const double middle = bin.low == 0 && bin.high == 0 ? 0.0 : (bin.low + bin.high) / 2;
        const auto copies = quint64(std::llround(double(count) * scale));
        values.insert(values.end(), size_t(copies), middle);
    }
    return values;
}

// The bets of the rules on each hand of one shoe.
struct ShoeBets : NoEvents
{
    // One slot per hand, empty where no bet was made. It must have the shoe's length before the
    // replay, since mark() drops hands beyond its end.
    std::vector<std::optional<HandBet>> bets;
    void betSettled(size_t hand, BetOn side, bool won) { mark(hand, side, won ? HandBet::Outcome::Won : HandBet::Outcome::Lost); }
    void betPushed(size_t hand, BetOn side) { mark(hand, side, HandBet::Outcome::Push); }
    void mark(size_t hand, BetOn side, HandBet::Outcome outcome)
    {
        if (side == BetOn::Neither || hand >= bets.size())
            return;
        bets[hand] = HandBet{side == BetOn::Banker ? Result::Banker : Result::Player, outcome};
    }
};

} // namespace

ReportCharts reportCharts(const Summary &summary, const Tally &tally, const RuleSet &rules,
                          const PlayOptions &options, const Shoe &firstShoe)
{
    ReportCharts charts;

    // The curve keeps a point every `step` shoes; the chart counts points.
    CumulativeChart &cumulative = charts.cumulative;
    const quint64 step = tally.curve.step;
    for (const Curve::Point &point : tally.curve.points)
        cumulative.cumulative.push_back(point.money);
    // At least 1, so that a run without shoes does not divide by zero.
    const double shoes = double(qMax<quint64>(1, summary.shoes));
    // Money per point of the curve, not per shoe: an expectation of -500 over 1000 shoes with a
    // step of 10 gives -5 a point.
    cumulative.expectedPerShoe = summary.total.expected / shoes * double(step);
    // The band is the spread that the house edge alone gives these bets (the
    // summed variances of the bets made), not the shoes' own spread: a few
    // recorded shoes that happen to agree must not draw a narrow funnel.
    const double sdPerShoe = summary.total.modelDeviation;
    // Over `step` independent shoes the variances add up, so the deviation grows with the root: 12
    // a shoe at step 100 becomes 120 a point. A deviation that is not finite or not positive
    // becomes 0.
    cumulative.sdPerShoe = std::isfinite(sdPerShoe) && sdPerShoe > 0 ? sdPerShoe * std::sqrt(double(step)) : 0.0;
    cumulative.title = QStringLiteral("累计结果 Cumulative result");
    cumulative.xLabel = step == 1 ? QStringLiteral("靴数 shoes") : QStringLiteral("靴数 shoes (×%1)").arg(step);
    cumulative.yLabel = QStringLiteral("结果 result");

    HistogramChart &perShoe = charts.perShoe;
    perShoe.values = standIns(tally.shoeResults, tally.shoes);
    perShoe.mean = summary.total.perShoe.value;
    perShoe.title = QStringLiteral("每靴结果 Result per shoe");
    perShoe.xLabel = QStringLiteral("结果 result");
    perShoe.yLabel = QStringLiteral("靴数 shoes");

    if (options.shoesPerSession && tally.sessions.sessions) {
        HistogramChart perSession;
        perSession.values = standIns(tally.sessions.results, tally.sessions.sessions);
        perSession.mean = summary.sessions.result.value;
        perSession.title = QStringLiteral("每场结果 Result per session");
        perSession.xLabel = QStringLiteral("结果 result");
        perSession.yLabel = QStringLiteral("场次 sessions");
        charts.perSession = std::move(perSession);
    }

    if (!firstShoe.empty()) {
        ShoeBets bets;
        bets.bets.resize(firstShoe.size());
        // The replay counts into a tally of its own, so the run's figures stay as they are.
        Tally scratch(rules.ruleCount());
        PlayOptions alone = options;
        // Only this shoe is played, so there is nothing to carry into it or out of it.
        alone.carryOver = false;
        Player player(rules, alone);
        player.startBlock(scratch);
        player.playShoe(firstShoe, bets);
        ShoeChart chart;
        chart.shoe = firstShoe;
        chart.bets = std::move(bets.bets);
        chart.title = QStringLiteral("第一靴的路与下注 First shoe: roads and bets");
        charts.firstShoe = std::move(chart);
    }
    return charts;
}

Expected<std::vector<ReportPicture>> drawReportPictures(const QString &dir, const ReportCharts &charts)
{
    Expected<std::vector<ReportPicture>> drawn;
    std::vector<ReportPicture> &pictures = drawn.value;
    // A picture that fails is left out of the list and the next ones are still tried; the first
    // error is the one kept, so the result can hold both pictures and an error.
    const auto render = [&](const QString &name, QSize size, const PictureDraw &draw, const QString &caption) {
        const std::optional<QString> problem = renderPicture(QDir(dir).filePath(name), size, draw);
        if (problem) {
            if (!drawn.error)
                drawn.error = problem;
            return;
        }
        pictures.push_back({picturesHaveSvg() ? name + QStringLiteral(".svg") : QString(), name + QStringLiteral(".png"),
                            caption});
    };

    render(QStringLiteral("cumulative"), QSize(900, 480),
           [&charts](QPainter &p, const QRectF &r) { drawCumulative(p, r, charts.cumulative); },
           QStringLiteral("累计结果，虚线为赌场优势的期望，阴影为 1/2/3 个标准差 — cumulative result, the expectation (dashed) and 1/2/3 SD"));
    render(QStringLiteral("per-shoe"), QSize(900, 420),
           [&charts](QPainter &p, const QRectF &r) { drawHistogram(p, r, charts.perShoe); },
           QStringLiteral("每靴结果的分布 — results per shoe"));
    if (charts.perSession)
        render(QStringLiteral("per-session"), QSize(900, 420),
               [&charts](QPainter &p, const QRectF &r) { drawHistogram(p, r, *charts.perSession); },
               QStringLiteral("每场结果的分布 — results per session"));
    if (charts.firstShoe)
        render(QStringLiteral("first-shoe"), shoeChartSize(*charts.firstShoe),
               [&charts](QPainter &p, const QRectF &r) { drawShoeRoads(p, r, *charts.firstShoe); },
               QStringLiteral("第一靴：珠盘路、大路、大眼仔、小路、曱甴路，标出了下注 — the first shoe's bead plate, big road and derived roads, bets marked"));
    return drawn;
}

Expected<std::vector<ReportPicture>> drawReportPictures(const QString &dir, const Summary &summary,
                                                        const Tally &tally, const RuleSet &rules,
                                                        const PlayOptions &options, const Shoe &firstShoe)
{
    return drawReportPictures(dir, reportCharts(summary, tally, rules, options, firstShoe));
}

} // namespace backtest
