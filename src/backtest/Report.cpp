/*
 * Turns a finished Summary into the HTML page of a report, in Chinese and English. The page grows
 * section by section in one string and reaches the disk in a single write at the end, so an early
 * return leaves no half page. Small helpers set a figure, with its interval where it has one, into
 * a table cell, and the row builders string such cells together. The row and the headings of the
 * rule table can also be called from elsewhere, with CellText choosing between markup and plain
 * text. Figures are taken as the Summary gives them; little more than a sum of hands and an
 * average per shoe is worked out here.
 */
#include "backtest/Report.h"

#include "rules/OutputFile.h"
#include "simulation/FigureText.h"

#include <QDir>

#include <cmath>

namespace backtest {

namespace {

// Replaces the angle brackets, the ampersand and the double quote, so the result fits between tags
// and inside an attribute in double quotes. Names, paths and captions go through it before they
// enter the page.
QString esc(const QString &s)
{
    return s.toHtmlEscaped();
}

// A figure with its interval; on the page the interval in small print.
QString range(const Interval &i, bool percent = false, CellText form = CellText::Html)
{
    const QString text = form == CellText::Html ? QStringLiteral("%1 <small>[%2, %3]</small>") : QStringLiteral("%1 [%2, %3]");
    // All three figures go in with one arg() call, which does not search what it has just
    // inserted: the percent signs from percentText() cannot be taken for places to fill.
    return percent ? text.arg(percentText(i.value), percentText(i.low), percentText(i.high))
                   : text.arg(figureText(i.value), figureText(i.low), figureText(i.high));
}

// Observed minus expected against each bet's own variance.
QString excessRange(const Excess &e, CellText form = CellText::Html)
{
    // Without a finite z the value stands alone; the interval, z and p are left out.
    if (!std::isfinite(e.z))
        return figureText(e.value);
    const QString text = form == CellText::Html ? QStringLiteral("%1 <small>[%2, %3]<br>z = %4, p = %5</small>")
                                                : QStringLiteral("%1 [%2, %3], z = %4, p = %5");
    return text.arg(figureText(e.value), figureText(e.low), figureText(e.high), figureText(e.z), chanceText(e.p));
}

// The text is not escaped here, because range() and excessRange() hand over tags that have to
// survive. Free text must go through esc() first.
QString cell(const QString &s) { return QStringLiteral("<td>") + s + QStringLiteral("</td>"); }
QString cell(quint64 v) { return cell(QString::number(v)); }

QString ruleRows(const Summary &s)
{
    QString rows;
    const auto row = [&rows](const Figures &f, const QString &name) {
        // The first cell is the name as it was given, so it is escaped and set as a heading. The
        // others may hold markup already and go in unchanged from index 1 on.
        const QStringList cells = ruleTableRow(f, name, CellText::Html);
        rows += QStringLiteral("<tr><th>") + esc(cells.first()) + QStringLiteral("</th>");
        for (qsizetype i = 1; i < cells.size(); ++i)
            rows += cell(cells[i]);
        rows += QStringLiteral("</tr>\n");
    };
    // A rule that cannot be matched or was refused has no row here. The reason for a refusal is
    // listed near the foot of the page.
    for (const Figures &f : s.rules)
        if (f.matchable && f.refusal.isEmpty())
            row(f, f.name);
    // The last row comes from the Summary's own total and is not added up from the rows above,
    // some of which were left out.
    row(s.total, QStringLiteral("全部 all"));
    return rows;
}

QString gameRows(const Summary &s)
{
    QString rows;
    for (const Figures &f : s.rules) {
        // Without an exact result there is nothing to set beside the simulation, so the rule gets
        // no row even when its games were played.
        if (!f.hasExact)
            continue;
        // The order of the cells is that of the eleven headings in writeReportPage. The z cell
        // asks first whether any game ended and shows a dash if none did; only then can a fault be
        // marked in bold. The last figure turns bold when the tail is marked as understated.
        rows += QStringLiteral("<tr><th>") + esc(f.name) + QStringLiteral("</th>") + cell(f.gamesEnded)
                + cell(range(f.gameScore)) + cell(figureText(f.exact.meanScore, 3)) + cell(figureText(f.exact.deviation, 2))
                + cell(range(f.gameAhead, true)) + cell(percentText(f.exact.ahead)) + cell(figureText(f.exact.meanBets, 3))
                + cell(figureText(f.exact.meanMoney, 3))
                + cell(!f.gamesEnded ? QStringLiteral("—")
                       : f.check.fault ? QStringLiteral("<b>%1 错误 FAULT</b>").arg(figureText(f.check.moneyZ))
                                       : figureText(f.check.moneyZ))
                + cell(f.tail.understated ? QStringLiteral("<b>%1</b>").arg(figureText(f.tail.halfVarianceExpected)) : figureText(f.tail.halfVarianceExpected))
                + QStringLiteral("</tr>\n");
    }
    return rows;
}

// Sets the rules beside three yardsticks. The last has no interval, as it is an expectation and
// not a sample: its average is the total over the shoes, so -12 over 100 shoes is -0.12. With no
// shoe played it is 0, which avoids dividing by zero.
QString comparisonRows(const Summary &s)
{
    const Figures &t = s.total;
    return QStringLiteral("<tr><th>规则 the rules</th>") + cell(figureText(t.money)) + cell(range(t.perShoe)) + QStringLiteral("</tr>\n")
           + QStringLiteral("<tr><th>同样的注，平注 %1 — the same bets flat at %1</th>").arg(figureText(t.meanStake)) + cell(figureText(t.flatMoney))
           + cell(range(t.flatPerShoe)) + QStringLiteral("</tr>\n")
           + QStringLiteral("<tr><th>每手押庄，总注码相同 — banker on every hand, same total stake</th>") + cell(figureText(t.bankerMoney))
           + cell(range(t.bankerPerShoe)) + QStringLiteral("</tr>\n")
           + QStringLiteral("<tr><th>赌场优势的期望 — expected from the house edge</th>") + cell(figureText(t.expected))
           + cell(figureText(s.shoes ? t.expected / double(s.shoes) : 0.0)) + QStringLiteral("</tr>\n");
}

} // namespace

// Eighteen cells in the order of ruleTableHeadings(). The two lists are matched by position alone,
// so a column added to one has to be added at the same place in the other. The name is not
// escaped, as plain text wants it unchanged; for HTML the caller does that.
QStringList ruleTableRow(const Figures &f, const QString &name, CellText form)
{
    const auto count = [](quint64 v) { return QString::number(v); };
    // Related counts share a cell: 12 games over with a result and 3 without become "12 / 3". The
    // last cell joins a mean with its interval, the 95% figure and the worst.
    return {name,
            count(f.signalsSeen),
            count(f.games),
            count(f.bets),
            count(f.wins),
            count(f.losses),
            count(f.pushes),
            QStringLiteral("%1 / %2").arg(f.overWithResult).arg(f.overWithoutResult),
            QStringLiteral("%1 / %2").arg(f.stakeNoNumber).arg(f.scoreOutOfRange),
            count(f.unfinished),
            figureText(f.money),
            range(f.perShoe, false, form),
            range(f.ahead, true, form),
            figureText(f.expected),
            excessRange(f.excess, form),
            figureText(f.largestStake),
            count(f.longestLosingRun),
            QStringLiteral("%1 / %2 / %3").arg(range(f.drawdown, false, form), figureText(f.drawdown95), figureText(f.drawdownWorst))};
}

// The last value of an entry says whether the English goes on a line of its own; it is set for the
// headings that pack several figures or a long phrase into one column.
std::vector<TableHeading> ruleTableHeadings()
{
    return {{QStringLiteral("规则"), QStringLiteral("rule"), false},
            {QStringLiteral("信号"), QStringLiteral("signals"), false},
            {QStringLiteral("局"), QStringLiteral("games"), false},
            {QStringLiteral("注"), QStringLiteral("bets"), false},
            {QStringLiteral("赢"), QStringLiteral("won"), false},
            {QStringLiteral("输"), QStringLiteral("lost"), false},
            {QStringLiteral("和"), QStringLiteral("pushes"), false},
            {QStringLiteral("结束 有/无战果"), QStringLiteral("over with / without result"), true},
            {QStringLiteral("中止 注码/范围"), QStringLiteral("stopped stake / score"), true},
            {QStringLiteral("未完"), QStringLiteral("unfinished"), false},
            {QStringLiteral("结果"), QStringLiteral("result"), false},
            {QStringLiteral("每靴"), QStringLiteral("per shoe [95%]"), false},
            {QStringLiteral("赢的靴"), QStringLiteral("shoe ahead"), false},
            {QStringLiteral("期望"), QStringLiteral("expected"), false},
            {QStringLiteral("实际−期望 每靴"), QStringLiteral("observed − expected per shoe"), true},
            {QStringLiteral("最大注"), QStringLiteral("largest stake"), false},
            {QStringLiteral("最长连输"), QStringLiteral("losing run"), false},
            {QStringLiteral("每靴最大回撤 平均/95%/最差"), QStringLiteral("drawdown mean / 95% / worst"), true}};
}

std::optional<QString> writeReportPage(const QString &dir, const Summary &s, const RunSettingsText &settings,
                        const std::vector<ReportPicture> &pictures)
{
    // mkpath() also succeeds when the folder is there already, as it is when writeReport hands
    // over its temporary one.
    if (!QDir().mkpath(dir))
        return QStringLiteral("Cannot make the folder \"%1\".").arg(QDir::toNativeSeparators(dir));
    QString html;
    // The declared charset has to agree with toUtf8() at the end, or the Chinese text would come
    // out garbled.
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">\n"
                           "<title>回测报告 Backtest report</title>\n<style>\n"
                           "body{font-family:\"Noto Sans CJK SC\",\"Microsoft YaHei\",\"SimSun\",sans-serif;margin:2em;color:#222;max-width:1400px}\n"
                           "table{border-collapse:collapse;margin:1em 0;font-size:13px}\n"
                           "td,th{border:1px solid #bbb;padding:3px 7px;text-align:right}\nth{background:#f3f3f3}\n"
                           "small{color:#666}\nfigure{display:inline-block;margin:1em 1em 1em 0}\nimg{max-width:100%;border:1px solid #ddd}\n"
                           ".statement p{max-width:60em}\n</style></head><body>\n");
    html += QStringLiteral("<h1>回测报告 <small>Backtest report</small></h1>\n");
    // Index 0 is banker, 1 player and 2 tie, the order in which the line below labels them. With
    // 46, 45 and 9 the sum is 100 hands.
    const quint64 hands = s.hands[0] + s.hands[1] + s.hands[2];
    // Each arg() fills the lowest number still open, so the calls have to stay in the order of %1
    // to %9. The text about an interruption has a %1 of its own, the planned shoes, and is filled
    // before it is put in.
    html += QStringLiteral("<p>%1 靴 shoes%2 · %3 手 hands (庄 banker %4, 闲 player %5, 和 tie %6) · %7 · 规则 rules: %8 · %9 s</p>\n")
                .arg(s.shoes)
                .arg(s.interrupted ? QStringLiteral("（中断，计划 %1 靴 — interrupted, %1 planned）").arg(s.shoesPlanned) : QString())
                .arg(hands).arg(s.hands[0]).arg(s.hands[1]).arg(s.hands[2])
                .arg(settings.input.isEmpty() ? QStringLiteral("模拟 simulated, %1 副牌 decks, seed %2").arg(settings.decks).arg(settings.seed)
                                              : QStringLiteral("记录 recorded: ") + esc(QDir::toNativeSeparators(settings.input)))
                .arg(esc(QDir::toNativeSeparators(settings.rules)))
                .arg(figureText(s.seconds, 1));

    html += QStringLiteral("<h2>这些数字能说明什么 <small>What the numbers can and cannot say</small></h2>\n<div class=\"statement\">\n");
    for (const QString &line : s.statementChinese)
        html += QStringLiteral("<p>") + esc(line) + QStringLiteral("</p>\n");
    // The page as a whole is declared Chinese; the mark on these paragraphs lets browsers and
    // screen readers treat them as English.
    for (const QString &line : s.statementEnglish)
        html += QStringLiteral("<p lang=\"en\">") + esc(line) + QStringLiteral("</p>\n");
    html += QStringLiteral("</div>\n");

    if (!pictures.empty()) {
        html += QStringLiteral("<h2>图 <small>Pictures</small></h2>\n");
        for (const ReportPicture &p : pictures) {
            // A browser that can show SVG takes the source element, another falls back on the img
            // element. With no SVG file the source is left out and the fallback is shown
            // everywhere.
            const QString svg = p.file.isEmpty()
                ? QString()
                : QStringLiteral("<source srcset=\"%1\" type=\"image/svg+xml\">").arg(esc(p.file));
            // The caption is used twice, as the alternative text and below the picture. The single
            // arg() call leaves a percent sign in a caption alone.
            html += QStringLiteral("<figure><picture>%1<img src=\"%2\" alt=\"%3\"></picture>"
                                   "<figcaption>%3</figcaption></figure>\n")
                        .arg(svg, esc(p.fallback), esc(p.caption));
        }
    }

    html += QStringLiteral("<h2>每条规则 <small>Per rule</small></h2>\n<table>\n<tr>");
    // The headings are the program's own words and are not escaped, so a new one must hold no
    // angle bracket or ampersand.
    for (const TableHeading &h : ruleTableHeadings())
        html += QStringLiteral("<th>") + h.chinese + (h.twoLines ? QStringLiteral("<br>") : QStringLiteral(" ")) + h.english
                + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    html += ruleRows(s);
    html += QStringLiteral("</table>\n");

    // One empty heading for the names and two for figures, to match the rows of comparisonRows().
    html += QStringLiteral("<h2>比较 <small>Comparisons</small></h2>\n<table>\n<tr><th></th><th>结果 result</th><th>每靴 per shoe [95%]</th></tr>\n");
    html += comparisonRows(s);
    html += QStringLiteral("</table>\n");

    // Eleven headings, one for each cell that gameRows() writes; they have to be changed together.
    html += QStringLiteral("<h2>一局的结果：模拟与精确 <small>One game: simulated and exact</small></h2>\n<table>\n"
                           "<tr><th>规则 rule</th><th>完成的局 games ended</th><th>模拟平均战果 simulated mean [95%]</th>"
                           "<th>精确平均 exact mean</th><th>精确标准差 exact SD</th><th>模拟赢局 simulated P(ahead)</th>"
                           "<th>精确赢局 exact P(ahead)</th><th>每局注数 bets per game</th><th>每局期望金额 money per game</th>"
                           "<th>模拟与精确之差 z<br>simulated − exact, z</th>"
                           "<th>占一半方差的结果预计出现次数<br>expected outcomes carrying half the variance</th></tr>\n");
    html += gameRows(s);
    html += QStringLiteral("</table>\n");

    // No shoes per session means that no sessions were played, and the whole section is left out.
    if (s.sessions.shoesPerSession) {
        const SessionFigures &ss = s.sessions;
        // The first four places occur twice, in Chinese and in English, and one arg() fills both.
        // The cells for %5 to %10 go in last and in one call, since they hold percent signs. A
        // goal of 0 or less is shown as a dash.
        html += QStringLiteral("<h2>场次 <small>Sessions</small></h2>\n<p>每场 %1 靴，本金 %2，止损 %3，目标 %4 — %1 shoes a session, bankroll %2, stop-loss %3, goal %4</p>\n"
                               "<table><tr><th>场次 sessions</th><th>破产 ruin</th><th>止损 stop-loss</th><th>达到目标 goal</th><th>平均结果 mean result</th>"
                               "<th>任何押法的最高目标机会<br>best chance of the goal, any way of betting</th></tr>\n"
                               "<tr>%5%6%7%8%9%10</tr></table>\n")
                    .arg(ss.shoesPerSession).arg(figureText(ss.bankroll)).arg(figureText(ss.stopLoss))
                    .arg(ss.goal > 0 ? figureText(ss.goal) : QStringLiteral("—"))
                    .arg(cell(ss.sessions), cell(range(ss.ruin, true)), cell(range(ss.stoppedLoss, true)),
                         cell(range(ss.reachedGoal, true)), cell(range(ss.result)),
                         cell(ss.hasBestGoal ? percentText(ss.bestGoal.chance) : QStringLiteral("—")));
        // Printed only with the figure it explains; without one the cell above holds a dash.
        if (ss.hasBestGoal)
            html += QStringLiteral("<p>这是上限：无论怎样押庄押闲，再聪明的计划也做不到更好。"
                                   "It is a bound: no plan, however clever, does better at reaching the goal.</p>\n");
    }

    QString refused;
    // Goes through all the rules, also those without a row in the tables. A rule with both a
    // refusal and a stake problem gets two entries.
    for (const Figures &f : s.rules) {
        if (!f.refusal.isEmpty())
            refused += QStringLiteral("<li>") + esc(f.name) + QStringLiteral("：") + esc(f.refusal) + QStringLiteral("</li>\n");
        if (!f.stakeProblem.isEmpty())
            refused += QStringLiteral("<li>") + esc(f.name) + QStringLiteral("：") + esc(f.stakeProblem) + QStringLiteral("</li>\n");
    }
    // The heading appears only when there is something to list.
    if (!refused.isEmpty())
        html += QStringLiteral("<h2>有问题的规则 <small>Rules the main window refuses or cannot finish</small></h2>\n<ul>\n") + refused + QStringLiteral("</ul>\n");
    // A commission of 0.05 gives 1.0 - 0.05, shown as "0.95:1". With noCommission6 the commission
    // is not used, and the fixed text names the lower payment for a win with 6.
    html += QStringLiteral("<p><small>金额以注码为单位；庄赢按 %1 赔付。区间为 95%。Money is in the units of the stakes; ranges are 95% intervals.</small></p>\n")
                .arg(settings.noCommission6 ? QStringLiteral("1:1（6点赢 1:2）") : QStringLiteral("%1:1").arg(1.0 - settings.commission));
    html += QStringLiteral("</body></html>\n");

    // The problem, if any, is returned without a line end; writeReport adds it.
    const QString path = QDir(dir).filePath(QStringLiteral("index.html"));
    return OutputFile::writeWhole(path, html.toUtf8());
}

} // namespace backtest
