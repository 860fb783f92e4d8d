/*
 * Checks the texts typed in the backtest window, turns them into the options of a run and keeps
 * them in the settings. The checks and programOptions read a text through the same helpers,
 * wholeNumber, amount and cutPlaces, with the same limits, so a text that passes its check is the
 * value the run gets. load and save use the same keys inside one settings group and hold the texts
 * as typed, so a text that fails its check is restored as well.
 */
#include "backtestwindow/BacktestChoices.h"

#include "shoes/Dealer.h"

#include <QSettings>
#include <QStringList>

#include <cmath>

namespace backtestwindow {

namespace {

// Whole numbers and amounts are read as the command line reads them: digits,
// and a point for decimals, whatever the system's language.
std::optional<quint64> wholeNumber(const QString &text, quint64 low, quint64 high)
{
    bool ok = false;
    const QString t = text.trimmed();
    const quint64 v = t.toULongLong(&ok);
    // toULongLong clears `ok` for text that is not a number and for one too large for 64 bits; a
    // leading plus sign is turned away here.
    if (!ok || t.startsWith(QLatin1Char('+')) || v < low || v > high)
        return std::nullopt;
    return v;
}

std::optional<double> amount(const QString &text, double low, double high)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || !(v >= low && v <= high))
        return std::nullopt;
    return v;
}

// The message of shoeCount spells this limit out; change both together.
constexpr quint64 kMostShoes = Q_UINT64_C(1000000000000);
constexpr double kMostMoney = 1e15;

// The farthest place of the cut card from the end that `decks` decks allow.
int farthestCut(int decks)
{
    backtest::ShoeRules rules;
    rules.decks = decks;
    rules.cutMin = 0;
    // Tries each place from the last card downwards, 416 for 8 decks, and takes the first that
    // checkShoeRules has no objection to.
    for (int cut = decks * 52; cut > 0; --cut) {
        rules.cutMax = cut;
        if (!backtest::checkShoeRules(rules))
            return cut;
    }
    return 0;
}

struct CutPlaces
{
    int low = 0, high = 0;
};

std::optional<CutPlaces> cutPlaces(const QString &text, int decks)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() > 2)
        return std::nullopt;
    // A single number is both first and last part: "14" gives 14 to 14, "14-16" gives 14 to 16,
    // and "14-" fails on its empty part. 416 is 8 decks of 52 cards; the limit for fewer decks
    // comes from checkShoeRules.
    const auto low = wholeNumber(parts.first(), 0, 416);
    const auto high = wholeNumber(parts.last(), 0, 416);
    if (!low || !high)
        return std::nullopt;
    backtest::ShoeRules rules;
    rules.decks = decks;
    rules.cutMin = int(*low);
    rules.cutMax = int(*high);
    if (backtest::checkShoeRules(rules))
        return std::nullopt;
    return CutPlaces{int(*low), int(*high)};
}

} // namespace

namespace FieldChecks {

std::optional<QString> shoeCount(const QString &text)
{
    if (wholeNumber(text, 1, kMostShoes))
        return std::nullopt;
    return QStringLiteral("靴数必须是 1 到 1000000000000 之间的整数。");
}

std::optional<QString> cut(const QString &text, int decks)
{
    if (cutPlaces(text, decks))
        return std::nullopt;
    return QStringLiteral("切牌卡的位置是离牌靴末尾的牌数：一个数，或“最小-最大”（例如 14-16），"
                          "%1 副牌时在 0 到 %2 之间，小的在前。")
        .arg(decks)
        .arg(farthestCut(decks));
}

std::optional<QString> seed(const QString &text)
{
    if (text.trimmed().isEmpty() || wholeNumber(text, 0, ~quint64(0)))
        return std::nullopt;
    return QStringLiteral("种子必须是不小于 0 的整数（不超过 18446744073709551615），或者空着：空着时每次运行用一个新的种子。");
}

std::optional<QString> commission(const QString &text)
{
    if (amount(text, 0, 99.9))
        return std::nullopt;
    return QStringLiteral("佣金必须是 0 到 99.9 之间的百分数，例如 5 或 2.5。");
}

std::optional<QString> bankroll(const QString &text)
{
    // The range of amount() includes its ends, so a tiny lower end stands for "greater than 0".
    if (amount(text, 1e-9, kMostMoney))
        return std::nullopt;
    return QStringLiteral("本金必须是大于 0 的数。");
}

std::optional<QString> shoesPerSession(const QString &text)
{
    if (wholeNumber(text, 1, 1000000))
        return std::nullopt;
    return QStringLiteral("每场靴数必须是 1 到 1000000 之间的整数。");
}

std::optional<QString> stopLoss(const QString &text)
{
    if (text.trimmed().isEmpty() || amount(text, 1e-9, kMostMoney))
        return std::nullopt;
    return QStringLiteral("止损必须是大于 0 的数，或者空着：空着时输光本金才停。");
}

std::optional<QString> goal(const QString &text)
{
    if (text.trimmed().isEmpty() || amount(text, 1e-9, kMostMoney))
        return std::nullopt;
    return QStringLiteral("目标必须是大于 0 的数，或者空着：空着时没有目标。");
}

} // namespace FieldChecks

backtest::ProgramOptions programOptions(const BacktestChoices &c)
{
    backtest::ProgramOptions o;
    o.rules = c.rulesDir;
    o.shoes = wholeNumber(c.shoes, 1, kMostShoes).value_or(o.shoes);
    o.shoeRules.decks = c.decks;
    // Both ends are taken together or both keep their defaults.
    if (const auto places = cutPlaces(c.cut, c.decks)) {
        o.shoeRules.cutMin = places->low;
        o.shoeRules.cutMax = places->high;
    }
    const auto typedSeed = wholeNumber(c.seed, 0, ~quint64(0));
    // seedGiven tells a typed 0 from an empty field, as both leave 0 in the seed.
    o.seedGiven = typedSeed.has_value();
    o.seed = typedSeed.value_or(0);
    switch (c.payout) {
    case Payout::Commission5: o.play.commission = 0.05; break;
    case Payout::Commission4: o.play.commission = 0.04; break;
    // Percent to fraction: "2.5" becomes 0.025.
    case Payout::OtherCommission: o.play.commission = amount(c.commission, 0, 99.9).value_or(5.0) / 100; break;
    case Payout::NoCommission6: o.play.noCommission6 = true; break;
    }
    o.play.carryOver = c.carryOver;
    // With sessions off the typed amounts stay out of the run. reportCharts takes a
    // shoesPerSession of 0 to mean that there are no sessions.
    if (c.sessions) {
        o.play.bankroll = amount(c.bankroll, 1e-9, kMostMoney).value_or(0);
        o.play.shoesPerSession = wholeNumber(c.shoesPerSession, 1, 1000000).value_or(0);
        o.play.stopLoss = amount(c.stopLoss, 1e-9, kMostMoney).value_or(0);
        o.play.goal = amount(c.goal, 1e-9, kMostMoney).value_or(0);
    }
    return o;
}

namespace {

const QString kGroup = QStringLiteral("backtest");

// The numbers in the settings are the enumerators' positions, so a new enumerator belongs at the
// end, and `last` must name it; a number outside 0 to `last` gives the fallback.
template<typename Enum>
Enum enumValue(const QSettings &s, const QString &key, Enum fallback, Enum last)
{
    bool ok = false;
    const int v = s.value(key).toInt(&ok);
    return ok && v >= 0 && v <= int(last) ? Enum(v) : fallback;
}

} // namespace

BacktestChoices BacktestChoices::load(QSettings &s)
{
    BacktestChoices c;
    s.beginGroup(kGroup);
    // An absent key leaves the default, while a saved empty text replaces it: an emptied field
    // stays empty.
    const auto text = [&s](const char *key, QString &value) {
        const QVariant v = s.value(QLatin1String(key));
        if (v.isValid())
            value = v.toString();
    };
    text("rulesDir", c.rulesDir);
    c.source = enumValue(s, QStringLiteral("source"), c.source, ShoeKind::RecordedText);
    text("shoes", c.shoes);
    bool ok = false;
    const int decks = s.value(QStringLiteral("decks")).toInt(&ok);
    // showChoices uses decks - 1 as the index of an entry in a list of 1 to 8.
    if (ok && decks >= 1 && decks <= 8)
        c.decks = decks;
    text("cut", c.cut);
    text("seed", c.seed);
    text("shoeFile", c.shoeFile);
    text("typedRoads", c.typedRoads);
    c.payout = enumValue(s, QStringLiteral("payout"), c.payout, Payout::NoCommission6);
    text("commission", c.commission);
    c.carryOver = s.value(QStringLiteral("carryOver"), c.carryOver).toBool();
    c.sessions = s.value(QStringLiteral("sessions"), c.sessions).toBool();
    text("bankroll", c.bankroll);
    text("shoesPerSession", c.shoesPerSession);
    text("stopLoss", c.stopLoss);
    text("goal", c.goal);
    s.endGroup();
    return c;
}

void BacktestChoices::save(QSettings &s) const
{
    s.beginGroup(kGroup);
    s.setValue(QStringLiteral("rulesDir"), rulesDir);
    s.setValue(QStringLiteral("source"), int(source));
    s.setValue(QStringLiteral("shoes"), shoes);
    s.setValue(QStringLiteral("decks"), decks);
    s.setValue(QStringLiteral("cut"), cut);
    s.setValue(QStringLiteral("seed"), seed);
    s.setValue(QStringLiteral("shoeFile"), shoeFile);
    s.setValue(QStringLiteral("typedRoads"), typedRoads);
    s.setValue(QStringLiteral("payout"), int(payout));
    s.setValue(QStringLiteral("commission"), commission);
    s.setValue(QStringLiteral("carryOver"), carryOver);
    s.setValue(QStringLiteral("sessions"), sessions);
    s.setValue(QStringLiteral("bankroll"), bankroll);
    s.setValue(QStringLiteral("shoesPerSession"), shoesPerSession);
    s.setValue(QStringLiteral("stopLoss"), stopLoss);
    s.setValue(QStringLiteral("goal"), goal);
    s.endGroup();
}

} // namespace backtestwindow
