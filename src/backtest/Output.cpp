/*
 * Turns the summary of a finished run into a padded table for a terminal, a JSON object and CSV
 * lines. The three public functions read the same Figures, one for each rule and one for the
 * total, and change nothing in them. The table and the CSV each pass these through a row function
 * of their own and end with the total, while the JSON builds rules and total with one shared
 * helper. Parts that a run may lack, the exact figures and the sessions, hang on a flag or a count
 * in the summary: JSON leaves out the whole key, whereas CSV leaves cells empty so that the
 * columns stay in place.
 */
#include "backtest/Output.h"

#include "backtest/Language.h"
#include "shoes/BacktestText.h"
#include "simulation/FigureText.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace backtest {

namespace {

// A figure that cannot be given (an interval end from one draw, a z
// without a bet) is null.
QJsonValue orNull(double v)
{
    // JSON has no way to write NaN or infinity. With null a reader can tell "not known" from a
    // real 0.
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

// Only the two ends go through orNull; the value is written as it is. An interval of value 3 whose
// ends are not finite becomes value 3, low null, high null, with the keys still there.
QJsonObject interval(const Interval &i)
{
    return QJsonObject{{QStringLiteral("value"), i.value}, {QStringLiteral("low"), orNull(i.low)}, {QStringLiteral("high"), orNull(i.high)}};
}

// The same shape as interval(), with the deviation, z and p beside it. The keys stay even when
// their values are null, so a reader can look them up without testing for them first.
QJsonObject excess(const Excess &e)
{
    return QJsonObject{{QStringLiteral("value"), e.value}, {QStringLiteral("low"), orNull(e.low)},
                       {QStringLiteral("high"), orNull(e.high)}, {QStringLiteral("sd"), orNull(e.sd)},
                       {QStringLiteral("z"), orNull(e.z)}, {QStringLiteral("p"), orNull(e.p)}};
}

// The z of the excess with its p, or what there is in their place.
QString excessText(const Excess &e)
{
    // z alone decides: when it is not finite, the interval, sd and p are left out too and only the
    // value is shown.
    if (!std::isfinite(e.z))
        return BacktestText::tr("%1 (no bet)").arg(figureText(e.value));
    // The six texts go into one arg() call, which fills all places in a single pass, so that
    // nothing inside an inserted text is taken for a place.
    return BacktestText::tr("%1 [%2, %3], sd %4, z = %5, p = %6 (each bet's own variance)")
        .arg(figureText(e.value), figureText(e.low), figureText(e.high), figureText(e.sd), figureText(e.z), chanceText(e.p));
}

// Used for each rule and for the total, so both have the same keys. Counts go in as double, which
// holds whole numbers exactly up to 2^53, about 9.0e15.
QJsonObject figures(const Figures &f)
{
    // The shoes needed are rounded up, since part of a shoe cannot be played: 1200.3 gives 1201.
    // ceil() leaves infinity and NaN as they are, so orNull still makes null of them. Note the two
    // counts of games: "games" at the top is f.games, while the one inside "simulated_game" is
    // f.gamesEnded and belongs to the means beside it.
    QJsonObject o{
        {QStringLiteral("signals_seen"), double(f.signalsSeen)},
        {QStringLiteral("games"), double(f.games)},
        {QStringLiteral("bets"), double(f.bets)},
        {QStringLiteral("wins"), double(f.wins)},
        {QStringLiteral("losses"), double(f.losses)},
        {QStringLiteral("pushes"), double(f.pushes)},
        {QStringLiteral("banker_bets"), double(f.bankerBets)},
        {QStringLiteral("player_bets"), double(f.playerBets)},
        {QStringLiteral("games_over_with_result"), double(f.overWithResult)},
        {QStringLiteral("games_over_without_result"), double(f.overWithoutResult)},
        {QStringLiteral("games_stopped_stake_not_a_number"), double(f.stakeNoNumber)},
        {QStringLiteral("games_stopped_score_out_of_range"), double(f.scoreOutOfRange)},
        {QStringLiteral("games_unfinished"), double(f.unfinished)},
        {QStringLiteral("unfinished_score"), f.unfinishedScore},
        {QStringLiteral("staked"), f.staked},
        {QStringLiteral("mean_stake"), f.meanStake},
        {QStringLiteral("largest_stake"), f.largestStake},
        {QStringLiteral("longest_losing_run"), double(f.longestLosingRun)},
        {QStringLiteral("result"), f.money},
        {QStringLiteral("result_per_shoe"), interval(f.perShoe)},
        {QStringLiteral("shoe_ends_ahead"), interval(f.ahead)},
        {QStringLiteral("expected"), f.expected},
        {QStringLiteral("excess"), excess(f.excess)},
        {QStringLiteral("model_sd_per_shoe"), orNull(f.modelDeviation)},
        {QStringLiteral("shoes_needed"), orNull(std::ceil(f.shoesNeeded))},
        {QStringLiteral("max_drawdown"), QJsonObject{{QStringLiteral("mean"), interval(f.drawdown)},
                                                     {QStringLiteral("p95"), f.drawdown95},
                                                     {QStringLiteral("worst"), f.drawdownWorst}}},
        {QStringLiteral("flat_at_mean_stake"), QJsonObject{{QStringLiteral("result"), f.flatMoney},
                                                           {QStringLiteral("per_shoe"), interval(f.flatPerShoe)}}},
        {QStringLiteral("flat_banker_every_hand"), QJsonObject{{QStringLiteral("result"), f.bankerMoney},
                                                               {QStringLiteral("per_shoe"), interval(f.bankerPerShoe)}}},
        {QStringLiteral("simulated_game"),
         QJsonObject{{QStringLiteral("counts"), QStringLiteral("every game started; one open at a shoe's end is played on "
                                                              "over the next shoe's hands for these figures alone")},
                     {QStringLiteral("games"), double(f.gamesEnded)},
                     {QStringLiteral("left_open"), double(f.gamesLeftOpen)},
                     {QStringLiteral("mean_score"), interval(f.gameScore)},
                     {QStringLiteral("ends_ahead"), interval(f.gameAhead)},
                     {QStringLiteral("over_with_result"), interval(f.gameWithResult)},
                     {QStringLiteral("over_without_result"), interval(f.gameWithoutResult)},
                     {QStringLiteral("mean_result"), interval(f.gameMoney)}}},
    };
    // Without exact figures there is nothing to hold the simulation against, and these keys are
    // missing altogether, not null. A reader has to test for them.
    if (f.hasExact) {
        const GameCheck &c = f.check;
        o.insert(QStringLiteral("simulated_against_exact"),
                 QJsonObject{{QStringLiteral("result_error"), orNull(c.moneyError)},
                             {QStringLiteral("result_z"), orNull(c.moneyZ)},
                             {QStringLiteral("score_error"), orNull(c.scoreError)},
                             {QStringLiteral("score_z"), orNull(c.scoreZ)},
                             {QStringLiteral("fault"), c.fault}});
        // Apart from worst_seen, which comes from f itself, the entries here are taken from the
        // tail check.
        const TailCheck &t = f.tail;
        o.insert(QStringLiteral("tail"),
                 QJsonObject{{QStringLiteral("worst_result"), t.worst},
                             {QStringLiteral("worst_chance"), t.worstChance},
                             {QStringLiteral("worst_expected"), t.worstExpected},
                             {QStringLiteral("worst_seen"), double(f.worstSeen)},
                             {QStringLiteral("half_variance_chance"), t.halfVarianceChance},
                             {QStringLiteral("half_variance_expected"), t.halfVarianceExpected},
                             {QStringLiteral("understated"), t.understated}});
    }
    // The same condition as above, so "exact_game", "tail" and "simulated_against_exact" appear
    // together or not at all.
    if (f.hasExact) {
        // The distribution is an array of [score, chance] pairs and not an object keyed by score:
        // object keys would be texts, sorted as texts, with "10" before "2". The pairs keep the
        // score a number and the order of f.exact.scores.
        QJsonArray distribution;
        for (const auto &[score, chance] : f.exact.scores)
            distribution.append(QJsonArray{int(score), chance});
        o.insert(QStringLiteral("exact_game"),
                 QJsonObject{{QStringLiteral("mean_score"), f.exact.meanScore},
                             {QStringLiteral("ends_ahead"), f.exact.ahead},
                             {QStringLiteral("score_deviation"), f.exact.deviation},
                             {QStringLiteral("result_deviation"), f.exact.moneyDeviation},
                             {QStringLiteral("mean_bets"), f.exact.meanBets},
                             {QStringLiteral("mean_result"), f.exact.meanMoney},
                             {QStringLiteral("over_with_result"), f.exact.withResult},
                             {QStringLiteral("over_without_result"), f.exact.withoutResult},
                             {QStringLiteral("stopped_stake_not_a_number"), f.exact.stakeNoNumber},
                             {QStringLiteral("stopped_score_out_of_range"), f.exact.scoreOutOfRange},
                             {QStringLiteral("scores"), distribution}});
    }
    return o;
}

// Columns on a terminal: a Chinese character takes two of them, so the
// table pads by what it shows, not by its characters. A negative width
// aligns left.
int shownWidth(const QString &text)
{
    // The loop goes by UTF-16 units. Two Chinese characters, a space and a letter make 2 + 2 + 1 +
    // 1 = 6. A character beyond U+FFFF is stored as two surrogates, which lie in none of the
    // ranges below and count one each, so it comes to 2 as well.
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ranges are the Hangul jamo, the CJK blocks from the radicals up to Yi, the Hangul
        // syllables, the CJK compatibility ideographs and forms, and the full-width letters and
        // signs. The dash that the table prints for a missing mean, U+2014, is outside them and
        // counts as one.
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
                          || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
                          || (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// The sign of the width picks the side, as in QString::arg: "won" at 9 gets six spaces before it,
// "rule" at -16 gets twelve after it. A text wider than its column is not cut; qMax keeps the fill
// at zero, and the rest of the line moves right.
QString column(const QString &text, int width)
{
    const QString fill(qMax(0, qAbs(width) - shownWidth(text)), QLatin1Char(' '));
    return width < 0 ? text + fill : fill + text;
}

} // namespace

// Collects finished lines and joins them at the end, so the order of the statements is the order
// on the screen: the head line, one row for each rule shown, the total, the details of the total,
// the sessions if there were any, the refused rules and the verdict.
QString tableText(const Summary &s)
{
    QStringList lines;
    // The order of hands is banker, player, tie, the same in which Player::endShoe adds its
    // counts.
    const quint64 handCount = s.hands[0] + s.hands[1] + s.hands[2];
    // Each arg() fills the lowest place still open. The text for %2 is either empty or already
    // complete, as in "300 shoes of 1000 (interrupted)", so it brings in no open place that the
    // next arg() could fill by mistake.
    lines << BacktestText::tr("%1 shoes%2, %3 hands (banker %4, player %5, tie %6), %7 s")
                 .arg(s.shoes)
                 .arg(s.interrupted ? BacktestText::tr(" of %1 (interrupted)").arg(s.shoesPlanned) : QString())
                 .arg(handCount)
                 .arg(s.hands[0])
                 .arg(s.hands[1])
                 .arg(s.hands[2])
                 .arg(figureText(s.seconds, 1));
    lines << QString();
    // The widths here and in the row below must be changed together, or the headings no longer
    // stand over their figures. With the ten spaces between the columns a line is 151 wide. The
    // headings go through column() because their translations may hold wide characters.
    const QString header = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                               .arg(column(BacktestText::tr("rule"), -16))
                               .arg(column(BacktestText::tr("signals"), 9))
                               .arg(column(BacktestText::tr("games"), 9))
                               .arg(column(BacktestText::tr("bets"), 10))
                               .arg(column(BacktestText::tr("won"), 9))
                               .arg(column(BacktestText::tr("lost"), 9))
                               .arg(column(BacktestText::tr("result"), 12))
                               .arg(column(BacktestText::tr("expected"), 12))
                               .arg(column(BacktestText::tr("game score sim / exact"), 24))
                               .arg(column(BacktestText::tr("money/game sim / exact"), 24))
                               .arg(column(QStringLiteral("z"), 7));
    lines << header;
    // Appends one line in the layout of the header, for a rule or for the total. The name is
    // passed in apart from the figures because the total is shown under a translated label.
    const auto row = [&](const Figures &f, const QString &name) {
        // One game simulated beside exact; a rule that played no game has no mean.
        const auto game = [&f](double simulated, double exact) {
            // Three outcomes: an empty cell where there are no exact figures, a dash where there
            // are but no game ended, and otherwise the pair, such as "1.2 / 1.25".
            if (!f.hasExact)
                return QString();
            return f.gamesEnded ? QStringLiteral("%1 / %2").arg(figureText(simulated), figureText(exact)) : QStringLiteral("—");
        };
        // How far the simulated money per game lies from the exact one, in
        // standard errors; beyond 4 the run is at fault.
        const QString z = !f.hasExact || !f.gamesEnded ? QString()
                          : f.check.fault               ? figureText(f.check.moneyZ) + BacktestText::tr(" FAULT")
                                                        : figureText(f.check.moneyZ);
        // Plain counts can use the width of arg(), since a digit takes one column. The name, the
        // pairs and z may hold a dash or translated words, so they are padded by column().
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                     .arg(column(name.left(16), -16))
                     .arg(f.signalsSeen, 9)
                     .arg(f.games, 9)
                     .arg(f.bets, 10)
                     .arg(f.wins, 9)
                     .arg(f.losses, 9)
                     .arg(figureText(f.money), 12)
                     .arg(figureText(f.expected), 12)
                     .arg(column(game(f.gameScore.value, f.exact.meanScore), 24))
                     .arg(column(game(f.gameMoney.value, f.exact.meanMoney), 24))
                     .arg(column(z, 7));
    };
    // A refused rule and one that can never match get no row here. The refused ones are named with
    // their reason further down, and toJson() writes both kinds.
    for (const Figures &f : s.rules)
        if (f.refusal.isEmpty() && f.matchable)
            row(f, f.name);
    // The total has Figures of its own in the summary; it is not added up from the rows shown, so
    // leaving a rule out above does not change it.
    row(s.total, BacktestText::tr("all rules"));
    // The line breaks are part of the text, so this one entry prints as four lines.
    lines << BacktestText::tr("game: one game's window score and money, simulated over every game started (one open at a\n"
                              "      shoe's end played on over the next shoe for these columns alone, %1 left open at the end)\n"
                              "      beside the exact distribution under independent hands; z: the simulated money per game\n"
                              "      from the exact one in standard errors (beyond 4 a fault of the run)")
                 .arg(s.total.gamesLeftOpen);
    lines << QString();
    // The lines from here to the sessions describe the total alone; figures of this kind for a
    // single rule are found in the JSON and the CSV.
    const Figures &t = s.total;
    lines << BacktestText::tr("result per shoe                %1").arg(intervalText(t.perShoe));
    lines << BacktestText::tr("shoe ends ahead                %1 [%2, %3]").arg(percentText(t.ahead.value), percentText(t.ahead.low), percentText(t.ahead.high));
    lines << BacktestText::tr("observed - expected per shoe   %1").arg(excessText(t.excess));
    lines << BacktestText::tr("max drawdown in a shoe         mean %1, 95% %2, worst %3")
                 .arg(intervalText(t.drawdown), figureText(t.drawdown95), figureText(t.drawdownWorst));
    lines << BacktestText::tr("largest stake, losing run      %1, %2").arg(figureText(t.largestStake)).arg(t.longestLosingRun);
    // The label is completed with its stake first and then goes into %1 as one text, padded on the
    // right. The second arg() call fills the two places left.
    lines << BacktestText::tr("%1 %2 (per shoe %3)")
                 .arg(BacktestText::tr("same bets flat at %1").arg(figureText(t.meanStake)), -30)
                 .arg(figureText(t.flatMoney), intervalText(t.flatPerShoe));
    lines << BacktestText::tr("flat banker every hand         %1 (per shoe %2)").arg(figureText(t.bankerMoney), intervalText(t.bankerPerShoe));
    lines << BacktestText::tr("games over with/without result %1 / %2, stopped (stake/score) %3 / %4, unfinished %5, pushes %6")
                 .arg(t.overWithResult).arg(t.overWithoutResult).arg(t.stakeNoNumber).arg(t.scoreOutOfRange)
                 .arg(t.unfinished).arg(t.pushes);
    // Zero shoes per session means that play was not divided into sessions, and the whole part is
    // left out.
    if (s.sessions.shoesPerSession) {
        const SessionFigures &ss = s.sessions;
        // The chance of reaching the goal stands here without its interval; the interval follows
        // below, where it is set against the best possible chance.
        lines << BacktestText::tr("sessions of %1 shoes, bankroll %2: %3 sessions, ruin %4 [%5, %6], goal reached %7, mean %8")
                     .arg(ss.shoesPerSession).arg(figureText(ss.bankroll)).arg(ss.sessions)
                     .arg(percentText(ss.ruin.value), percentText(ss.ruin.low), percentText(ss.ruin.high), percentText(ss.reachedGoal.value),
                          intervalText(ss.result));
        if (ss.incomplete)
            lines << BacktestText::tr("  (the last session, cut short by the end of play, is left out of these)");
        // A largest stake of 0 means no upper limit, so the text reads "stakes 10 to 500" or
        // "stakes 10 and up". %5 and %6 touch in the pattern because the text for %6 begins with
        // its own space.
        if (ss.hasBestGoal)
            lines << BacktestText::tr("  goal reached %1 [%2, %3]; the best any way of betting could do: %4 (stakes %5%6, steps of %7)")
                         .arg(percentText(ss.reachedGoal.value), percentText(ss.reachedGoal.low), percentText(ss.reachedGoal.high),
                              percentText(ss.bestGoal.chance), figureText(ss.bestGoal.minStake),
                              ss.bestGoal.maxStake > 0 ? BacktestText::tr(" to %1").arg(figureText(ss.bestGoal.maxStake)) : BacktestText::tr(" and up"),
                              figureText(ss.bestGoal.stakeStep));
    }
    // A reason may run over several lines; its breaks become spaces in a copy, so each refused
    // rule takes one line and the summary keeps its text.
    for (const Figures &f : s.rules)
        if (!f.refusal.isEmpty())
            lines << BacktestText::tr("refused: %1: %2").arg(f.name, QString(f.refusal).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    lines << QString();
    // The verdict in the language of the table.
    lines += textsInChinese() ? s.statementChinese : s.statementEnglish;
    // The join puts breaks only between lines, so the last one is added here.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Takes in all the rules, also those that the table leaves out. The settings are passed in by the
// caller and repeated as given.
QJsonObject toJson(const Summary &s, const RunSettingsText &settings)
{
    // A refused rule is found twice: in "rules" with its figures and the reason, and in "refused"
    // as a short list that can be read without going through the rules.
    QJsonArray rules;
    QJsonArray refused;
    for (const Figures &f : s.rules) {
        QJsonObject o = figures(f);
        o.insert(QStringLiteral("name"), f.name);
        if (!f.refusal.isEmpty()) {
            o.insert(QStringLiteral("refused"), f.refusal);
            refused.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("reason"), f.refusal}});
        }
        // This key and the two after it are written only when there is something to tell, so a
        // reader has to take a missing key as "no".
        if (!f.matchable)
            o.insert(QStringLiteral("never_matches"), true);
        if (!f.stakeProblem.isEmpty())
            o.insert(QStringLiteral("stake_not_a_number"), f.stakeProblem);
        if (!f.notAtTable.isEmpty())
            o.insert(QStringLiteral("bets_not_at_the_table"), QJsonArray::fromStringList(f.notAtTable));
        rules.append(o);
    }
    const quint64 handCount = s.hands[0] + s.hands[1] + s.hands[2];
    // The seed is written as text because a JSON number is commonly read as a double, which does
    // not hold every 64-bit value: 9007199254740993 would come back as 9007199254740992 and no
    // longer repeat the run. The speed is given as 0 when the time is 0, which avoids a division
    // by zero.
    QJsonObject root{
        {QStringLiteral("shoes"), double(s.shoes)},
        {QStringLiteral("shoes_planned"), double(s.shoesPlanned)},
        {QStringLiteral("interrupted"), s.interrupted},
        {QStringLiteral("seconds"), s.seconds},
        {QStringLiteral("hands_per_second"), s.seconds > 0 ? double(handCount) / s.seconds : 0.0},
        {QStringLiteral("hands"), QJsonObject{{QStringLiteral("banker"), double(s.hands[0])},
                                              {QStringLiteral("player"), double(s.hands[1])},
                                              {QStringLiteral("tie"), double(s.hands[2])}}},
        {QStringLiteral("settings"), QJsonObject{{QStringLiteral("rules"), settings.rules},
                                                 {QStringLiteral("input"), settings.input},
                                                 {QStringLiteral("decks"), settings.decks},
                                                 {QStringLiteral("seed"), QString::number(settings.seed)},
                                                 {QStringLiteral("threads"), settings.threads},
                                                 {QStringLiteral("commission"), settings.commission},
                                                 {QStringLiteral("no_commission_6"), settings.noCommission6},
                                                 {QStringLiteral("carry_over"), settings.carryOver}}},
        {QStringLiteral("expectation_per_decided_bet"), QJsonObject{{QStringLiteral("banker"), s.bankerExpectation},
                                                                    {QStringLiteral("player"), s.playerExpectation}}},
        {QStringLiteral("total"), figures(s.total)},
        {QStringLiteral("rules"), rules},
        {QStringLiteral("refused"), refused},
        {QStringLiteral("statement"), QJsonObject{{QStringLiteral("zh"), QJsonArray::fromStringList(s.statementChinese)},
                                                  {QStringLiteral("en"), QJsonArray::fromStringList(s.statementEnglish)}}},
    };
    // As in the table, no sessions means no "sessions" key.
    if (s.sessions.shoesPerSession) {
        const SessionFigures &ss = s.sessions;
        // A ruined session is counted under "stopped_at_loss" too, as Player::money adds to both,
        // so the two shares must not be summed. An empty QJsonValue is null: both entries for the
        // best goal are null when it was not worked out, and "max" alone is null when stakes have
        // no upper limit.
        root.insert(QStringLiteral("sessions"),
                    QJsonObject{{QStringLiteral("shoes_per_session"), double(ss.shoesPerSession)},
                                {QStringLiteral("bankroll"), ss.bankroll},
                                {QStringLiteral("stop_loss"), ss.stopLoss},
                                {QStringLiteral("goal"), ss.goal},
                                {QStringLiteral("sessions"), double(ss.sessions)},
                                {QStringLiteral("incomplete_left_out"), double(ss.incomplete)},
                                {QStringLiteral("ruin"), interval(ss.ruin)},
                                {QStringLiteral("stopped_at_loss"), interval(ss.stoppedLoss)},
                                {QStringLiteral("reached_goal"), interval(ss.reachedGoal)},
                                {QStringLiteral("result"), interval(ss.result)},
                                {QStringLiteral("best_possible_goal"), ss.hasBestGoal ? QJsonValue(ss.bestGoal.chance) : QJsonValue()},
                                {QStringLiteral("best_possible_goal_stakes"),
                                 ss.hasBestGoal ? QJsonValue(QJsonObject{{QStringLiteral("min"), ss.bestGoal.minStake},
                                                                         {QStringLiteral("max"), ss.bestGoal.maxStake > 0 ? QJsonValue(ss.bestGoal.maxStake) : QJsonValue()},
                                                                         {QStringLiteral("step"), ss.bestGoal.stakeStep},
                                                                         {QStringLiteral("exact_payouts"), ss.bestGoal.exactPayouts}})
                                                : QJsonValue()}});
    }
    return root;
}

// The header and the cells of the row are matched by position alone, 44 of each. A new column has
// to be put at the same place in both.
QByteArray toCsv(const Summary &s)
{
    QStringList lines;
    lines << QStringLiteral("rule,signals_seen,games,bets,wins,losses,pushes,over_with_result,over_without_result,"
                            "stopped_stake,stopped_score,unfinished,staked,largest_stake,longest_losing_run,result,"
                            "result_per_shoe,per_shoe_low,per_shoe_high,shoe_ahead,expected,excess_per_shoe,excess_low,"
                            "excess_high,excess_sd,excess_z,excess_p,shoes_needed,drawdown_mean,drawdown_p95,drawdown_worst,"
                            "flat_result,flat_banker_result,game_score_simulated,game_score_exact,game_ahead_simulated,"
                            "game_ahead_exact,game_result_simulated,game_result_exact,game_result_z,game_score_z,game_fault,"
                            "tail_understated,refused");
    const auto row = [&](const Figures &f, const QString &name) {
        QString refusal = f.refusal;
        // Quotes inside a quoted CSV cell are doubled: the reason bad "x" is written as "bad
        // ""x""". Breaks become spaces so that a rule stays on one line.
        refusal.replace(QLatin1Char('"'), QStringLiteral("\"\"")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Where there are no exact figures, empty texts hold their places, so the columns after
        // them do not shift. The two flags are written as 0 or 1.
        QStringList cells{name,
                          QString::number(f.signalsSeen), QString::number(f.games), QString::number(f.bets),
                          QString::number(f.wins), QString::number(f.losses), QString::number(f.pushes),
                          QString::number(f.overWithResult), QString::number(f.overWithoutResult),
                          QString::number(f.stakeNoNumber), QString::number(f.scoreOutOfRange),
                          QString::number(f.unfinished), figureText(f.staked), figureText(f.largestStake),
                          QString::number(f.longestLosingRun), figureText(f.money), figureText(f.perShoe.value, 4),
                          figureText(f.perShoe.low, 4), figureText(f.perShoe.high, 4), figureText(f.ahead.value, 4), figureText(f.expected),
                          figureText(f.excess.value, 4), figureText(f.excess.low, 4), figureText(f.excess.high, 4), figureText(f.excess.sd, 4),
                          figureText(f.excess.z), figureText(f.excess.p, 4), figureText(std::ceil(f.shoesNeeded), 0), figureText(f.drawdown.value),
                          figureText(f.drawdown95), figureText(f.drawdownWorst), figureText(f.flatMoney), figureText(f.bankerMoney),
                          figureText(f.gameScore.value, 4), f.hasExact ? figureText(f.exact.meanScore, 4) : QString(),
                          figureText(f.gameAhead.value, 4), f.hasExact ? figureText(f.exact.ahead, 4) : QString(),
                          figureText(f.gameMoney.value, 4), f.hasExact ? figureText(f.exact.meanMoney, 4) : QString(),
                          f.hasExact ? figureText(f.check.moneyZ) : QString(), f.hasExact ? figureText(f.check.scoreZ) : QString(),
                          f.hasExact ? QString::number(int(f.check.fault)) : QString(),
                          f.hasExact ? QString::number(int(f.tail.understated)) : QString(),
                          refusal.isEmpty() ? QString() : QLatin1Char('"') + refusal + QLatin1Char('"')};
        lines << cells.join(QLatin1Char(','));
    };
    // Refused rules are written as well; their last cell holds the reason.
    for (const Figures &f : s.rules)
        row(f, f.name);
    // The total goes under "*" and not under a translated label, so a program finds it whatever
    // the language.
    row(s.total, QStringLiteral("*"));
    // CSV lines end in CR LF by convention, the last one included. The bytes are UTF-8 without a
    // byte order mark.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace backtest
