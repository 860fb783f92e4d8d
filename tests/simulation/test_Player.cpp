// The player's figures against a plain one written for this test: the road
// kept as letters and matched by a scan of every name, the plan walked by its
// branches with the score worked out bet by bet, and every sum taken in the
// order of the bets. Random rule sets (names of many lengths, overlapping,
// repeated, some refused), random plans and random shoes, with and without
// carry-over, commission, the no-commission game and sessions, must give
// the same tallies: to the last bit where the player plays hand by hand, and
// where it plays in two passes, which add a game's money at once rather
// than bet by bet, every count the same and every sum within rounding. So
// must shoes the player follows as they are dealt.

#include "simulation/CompiledPlan.h"
#include "simulation/Player.h"
#include "support/IndependentHands.h"
#include "support/TallyDifferences.h"
#include "fixtures/RuleFolder.h"

#include <QtTest>

#include <algorithm>
#include <random>

using namespace backtest;

class TestPlayer : public QObject
{
    Q_OBJECT

private slots:
    void tallyAsThePlainPlayer_data();
    void tallyAsThePlainPlayer();
};

namespace {

// The plain player: hand by hand, as the main window plays.
class PlainPlayer
{
public:
    PlainPlayer(const RuleSet &rules, const PlayOptions &options)
        : m_rules(rules), m_options(options), m_shoe(size_t(rules.ruleCount())), m_touched(size_t(rules.ruleCount()))
    {
        for (const Rule &rule : rules.rules())
            m_names.push_back(rule.matchable ? rule.name.toLatin1() : QByteArray());
    }

    void startBlock(Tally &tally)
    {
        m_tally = &tally;
        tally.rules.resize(size_t(m_rules.ruleCount()));
        newGame();
        m_open.clear();
        startSession();
    }

    void playShoe(const Shoe &shoe)
    {
        if (!m_options.carryOver) {
            newGame();
            playOpenGames(shoe);
        }
        Tally &tally = *m_tally;
        quint64 counts[3] = {0, 0, 0};
        quint64 sixes = 0;
        for (const Hand &dealt : shoe) {
            ++counts[int(dealt.result)];
            if (m_options.noCommission6 && dealt.bankerWinsOnSix())
                ++sixes;
            if (m_pending) {
                const PlanNode &node = m_rules.rules()[size_t(m_rule)].plan.nodes[size_t(m_node)];
                if (dealt.result == Result::Tie) {
                    tally.rules[size_t(m_rule)].pushes += node.atTable ? 1 : 0;
                    continue;
                }
                settle(node, quint8(node.side) == quint8(dealt.result), dealt);
                continue;
            }
            if (dealt.result == Result::Tie)
                continue;
            m_road.push_back(dealt.result == Result::Banker ? 'B' : 'P');
            const int rule = longestSignal();
            if (rule < 0)
                continue;
            RuleTally &t = tally.rules[size_t(rule)];
            ++t.signalsSeen;
            if (m_rules.rules()[size_t(rule)].plan.nodes.empty())
                continue;
            ++t.games;
            m_rule = rule;
            m_node = 0;
            m_pending = true;
        }
        endShoe(counts, sixes);
        if (!m_options.carryOver) {
            if (m_pending)
                m_open.push_back({m_rule, m_node, m_score, m_gameMoney});
            endPlay();
        }
    }

    void endBlock()
    {
        if (m_pending)
            ++m_tally->rules[size_t(m_rule)].game.leftOpen;
        endPlay();
        for (const Open &g : m_open)
            ++m_tally->rules[size_t(g.rule)].game.leftOpen;
        m_open.clear();
        if (m_inSession)
            ++m_tally->sessions.incomplete;
        startSession();
    }

private:
    struct Figures
    {
        double money = 0, peak = 0, drawdown = 0, expected = 0, flat = 0;
        void add(double m, double e, double u)
        {
            money += m;
            expected += e;
            flat += u;
            if (money > peak)
                peak = money;
            if (peak - money > drawdown)
                drawdown = peak - money;
        }
    };
    struct Open
    {
        int rule;
        qint32 node;
        qint16 score;
        double money;
    };

    // The longest name the road ends with, the first of equal ones.
    int longestSignal() const
    {
        int best = -1;
        qsizetype bestLength = 0;
        for (int r = 0; r < m_rules.ruleCount(); ++r) {
            const QByteArray &name = m_names[size_t(r)];
            if (name.isEmpty() || name.size() <= bestLength || name.size() > m_road.size())
                continue;
            if (m_road.endsWith(name)) {
                best = r;
                bestLength = name.size();
            }
        }
        return best;
    }

    double units(const PlanNode &node, bool won, const Hand &dealt) const
    {
        if (!node.atTable)
            return 0.0;
        if (node.side == BetOn::Banker) {
            if (!won)
                return -1.0;
            if (m_options.noCommission6)
                return dealt.bankerWinsOnSix() ? 0.5 : 1.0;
            return 1.0 - m_options.commission;
        }
        return won ? 1.0 : -1.0;
    }

    // The window's step: the score, a refusal, or the next bet.
    void settle(const PlanNode &node, bool won, const Hand &dealt)
    {
        const ScoreAfter after = nextScore(node, m_score, won);
        if (after.step == ScoreStep::NotANumber) {
            endGame(GameEnd::StakeNoNumber);
            return;
        }
        m_score = after.score;
        if (node.atTable)
            money(node, won, dealt);
        if (after.step == ScoreStep::OutOfRange) {
            endGame(GameEnd::ScoreOutOfRange);
            return;
        }
        const qint32 next = node.next[won ? 0 : 1];
        if (next >= 0)
            m_node = next;
        else
            endGame(next == OverWithResult ? GameEnd::WithResult : GameEnd::WithoutResult);
    }

    static void settleRun(LosingRun &run, bool won)
    {
        if (won) {
            run.tail = 0;
            run.anyWin = true;
        } else {
            ++run.tail;
            if (!run.anyWin)
                run.head = run.tail;
        }
        run.longest = std::max(run.longest, run.tail);
    }

    void money(const PlanNode &node, bool won, const Hand &dealt)
    {
        const bool banker = node.side == BetOn::Banker;
        const double u = units(node, won, dealt);
        const double stake = node.stake;
        const double m = stake * u;
        const double e = stake * (banker ? m_options.bankerExpectation() : m_options.playerExpectation());
        RuleTally &t = m_tally->rules[size_t(m_rule)];
        ++t.bets;
        if (won)
            ++t.wins;
        else
            ++t.losses;
        settleRun(t.losingRun, won);
        settleRun(m_tally->total.losingRun, won);
        if (banker)
            ++t.bankerBets;
        else
            ++t.playerBets;
        if (stake > t.largestStake)
            t.largestStake = stake;
        t.staked += stake;
        t.money += m;
        m_gameMoney += m;
        t.expected += e;
        t.nullVariance += stake * stake * (banker ? m_options.bankerBet().variance : m_options.playerBet().variance);
        t.flatUnits += u;
        m_touched[size_t(m_rule)] = true;
        m_shoe[size_t(m_rule)].add(m, e, u);
        m_all.add(m, e, u);
        if (!m_options.shoesPerSession || !m_sessionOpen)
            return;
        m_sessionMoney += m;
        const double stopLoss = m_options.stopLoss > 0 ? m_options.stopLoss : m_options.bankroll;
        if (m_options.bankroll > 0 && m_sessionMoney <= -m_options.bankroll) {
            m_ruined = true;
            stopSession(&SessionTally::stoppedLoss);
        } else if (stopLoss > 0 && m_sessionMoney <= -stopLoss) {
            stopSession(&SessionTally::stoppedLoss);
        } else if (m_options.goal > 0 && m_sessionMoney >= m_options.goal) {
            stopSession(&SessionTally::reachedGoal);
        }
    }

    static void countGame(RuleTally::GameFigures &g, GameEnd end, qint16 score, double money)
    {
        ++g.ended;
        if (end == GameEnd::WithResult)
            ++g.withResult;
        else if (end == GameEnd::WithoutResult)
            ++g.withoutResult;
        else if (end == GameEnd::StakeNoNumber)
            ++g.stakeNoNumber;
        else
            ++g.scoreOutOfRange;
        if (score > 0)
            ++g.ahead;
        g.score.add(score);
        g.money.add(money);
        g.addMoney(money);
    }

    void endGame(GameEnd end)
    {
        RuleTally &t = m_tally->rules[size_t(m_rule)];
        if (end == GameEnd::WithResult)
            ++t.overWithResult;
        else if (end == GameEnd::WithoutResult)
            ++t.overWithoutResult;
        else if (end == GameEnd::StakeNoNumber)
            ++t.stakeNoNumber;
        else if (end == GameEnd::ScoreOutOfRange)
            ++t.scoreOutOfRange;
        if (end == GameEnd::Unfinished) {
            ++t.unfinished;
            t.unfinishedScore += m_score;
        } else {
            countGame(t.game, end, m_score, m_gameMoney);
        }
        newGame();
    }

    void endPlay()
    {
        if (m_pending)
            endGame(GameEnd::Unfinished);
        newGame();
    }

    void newGame()
    {
        m_road.clear();
        m_pending = false;
        m_score = 0;
        m_node = 0;
        m_gameMoney = 0;
    }

    void playOpenGames(const Shoe &shoe)
    {
        std::vector<Open> kept;
        for (Open g : m_open) {
            const std::vector<PlanNode> &plan = m_rules.rules()[size_t(g.rule)].plan.nodes;
            bool open = true;
            for (const Hand &dealt : shoe) {
                if (dealt.result == Result::Tie)
                    continue;
                const PlanNode &node = plan[size_t(g.node)];
                const bool won = quint8(node.side) == quint8(dealt.result);
                const ScoreAfter after = nextScore(node, g.score, won);
                RuleTally::GameFigures &figures = m_tally->rules[size_t(g.rule)].game;
                if (after.step == ScoreStep::NotANumber) {
                    countGame(figures, GameEnd::StakeNoNumber, g.score, g.money);
                    open = false;
                    break;
                }
                g.money += node.stake * units(node, won, dealt);
                if (after.step == ScoreStep::OutOfRange) {
                    countGame(figures, GameEnd::ScoreOutOfRange, g.score, g.money);
                    open = false;
                    break;
                }
                g.score = after.score;
                const qint32 next = node.next[won ? 0 : 1];
                if (next < 0) {
                    countGame(figures, next == OverWithResult ? GameEnd::WithResult : GameEnd::WithoutResult, g.score,
                              g.money);
                    open = false;
                    break;
                }
                g.node = next;
            }
            if (open)
                kept.push_back(g);
        }
        m_open = kept;
    }

    static void closeShoe(RuleTally &t, Figures &f, bool whole)
    {
        t.shoeMoney.add(f.money);
        t.shoeFlat.add(f.flat);
        if (f.money > 0)
            ++t.shoesAhead;
        if (f.drawdown > 0) {
            t.drawdown.add(f.drawdown);
            if (f.drawdown > t.worstDrawdown)
                t.worstDrawdown = f.drawdown;
            if (whole) {
                if (!t.drawdowns)
                    t.drawdowns = std::make_unique<LogHistogram>();
                t.drawdowns->add(f.drawdown);
            } else {
                t.newDrawdowns.push_back(f.drawdown);
            }
        }
        f = Figures();
    }

    void endShoe(const quint64 (&counts)[3], quint64 sixes)
    {
        Tally &tally = *m_tally;
        ++tally.shoes;
        for (int i = 0; i < 3; ++i)
            tally.hands[i] += counts[i];
        tally.bankerSixes += sixes;
        const double bankerUnits =
            m_options.noCommission6
                ? double(counts[0] - sixes) + 0.5 * double(sixes) - double(counts[1])
                : double(counts[0]) * (1.0 - m_options.commission) - double(counts[1]);
        tally.shoeBankerUnits.add(bankerUnits);
        for (size_t r = 0; r < m_touched.size(); ++r) {
            if (m_touched[r])
                closeShoe(tally.rules[r], m_shoe[r], tally.whole);
            m_touched[r] = false;
        }
        tally.shoeResults.add(m_all.money);
        if (tally.whole) {
            tally.curve.add(m_all.money, m_all.expected);
        } else {
            tally.shoeMoneyTrail.push_back(m_all.money);
            tally.shoeExpectedTrail.push_back(m_all.expected);
        }
        closeShoe(tally.total, m_all, tally.whole);
        if (m_options.shoesPerSession && ++m_inSession == m_options.shoesPerSession) {
            SessionTally &s = tally.sessions;
            ++s.sessions;
            if (m_stopReason)
                ++(s.*m_stopReason);
            if (m_ruined)
                ++s.ruined;
            s.result.add(m_sessionMoney);
            s.results.add(m_sessionMoney);
            startSession();
        }
    }

    void startSession()
    {
        m_inSession = 0;
        m_sessionMoney = 0;
        m_sessionOpen = true;
        m_stopReason = nullptr;
        m_ruined = false;
    }

    void stopSession(quint64 SessionTally::*reason)
    {
        m_stopReason = reason;
        m_sessionOpen = false;
    }

    const RuleSet &m_rules;
    PlayOptions m_options;
    std::vector<QByteArray> m_names; // empty where a name can never match
    Tally *m_tally = nullptr;
    QByteArray m_road;
    bool m_pending = false;
    int m_rule = -1;
    qint32 m_node = 0;
    qint16 m_score = 0;
    double m_gameMoney = 0;
    std::vector<Open> m_open;
    std::vector<Figures> m_shoe;
    std::vector<bool> m_touched;
    Figures m_all;
    quint64 m_inSession = 0;
    double m_sessionMoney = 0;
    bool m_sessionOpen = true;
    quint64 SessionTally::*m_stopReason = nullptr;
    bool m_ruined = false;
};

QString randomName(std::mt19937_64 &random, int shortest, int longest)
{
    const int length = shortest + int(random() % quint64(longest - shortest + 1));
    QString name;
    for (int i = 0; i < length; ++i)
        name += random() % 2 ? QLatin1Char('B') : QLatin1Char('P');
    return name;
}

QString randomStake(std::mt19937_64 &random)
{
    switch (random() % 24) {
    case 0: return QStringLiteral("ten");     // no number: the game stops there
    case 1: return QStringLiteral("-5");      // below 0: moves the score only
    case 2: return QStringLiteral("30000");   // the score soon leaves 16 bits
    case 3: return QStringLiteral("0.1");     // sums that round
    case 4: return QStringLiteral("2.5");     // a half that rounds to even
    case 5: return QStringLiteral("-0");
    default: return QString::number(1 + random() % 100);
    }
}

// A plan of random depth and shape, now and then a side no table takes.
QStringList randomPlan(std::mt19937_64 &random)
{
    const auto bet = [&random] {
        const quint64 side = random() % 12;
        return (side == 0 ? QStringLiteral("X,") : side % 2 ? QStringLiteral("B,") : QStringLiteral("P,"))
               + randomStake(random);
    };
    QStringList lines{bet()};
    QStringList open{QString()};
    const int bets = int(random() % 12);
    for (int i = 0; i < bets && !open.isEmpty(); ++i) {
        const QString parent = open.takeAt(qsizetype(random() % quint64(open.size())));
        for (const char *step : {"1", "2"}) {
            if (random() % 3 == 0)
                continue;
            const QString path = parent.isEmpty() ? QLatin1String(step) : parent + QLatin1Char('.') + QLatin1String(step);
            lines.append(path + QLatin1Char(' ') + bet());
            open.append(path);
        }
    }
    return lines;
}

// Shoes of independent hands, now and then with the totals of a dealt
// hand so that banker wins on 6 occur.
Shoe randomShoe(IndependentHands &hands, std::mt19937_64 &random, int length, bool totals)
{
    Shoe shoe = hands.shoe(length);
    if (totals) {
        for (Hand &h : shoe) {
            h.totalsKnown = true;
            h.bankerTotal = quint8(random() % 10);
            h.playerTotal = quint8(random() % 10);
        }
    }
    return shoe;
}

} // namespace

void TestPlayer::tallyAsThePlainPlayer_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("shoes");
    QTest::addColumn<int>("hands");
    QTest::addColumn<bool>("carryOver");
    QTest::addColumn<int>("payout"); // 0 commission 5%, 1 commission 1%, 2 no commission, 6 pays 1:2
    QTest::addColumn<int>("sessions"); // shoes per session, 0 none
    QTest::addColumn<bool>("whole");   // one block: the curve and histograms as shoes end
    QTest::addColumn<double>("ties");  // the chance of a tie
    // How the player plays them: in two passes, reading joint moves of
    // 16 or 32 bits; 0 in one.
    QTest::addColumn<int>("walkBits");
    // Shoes of independent hands when 0; otherwise shoes dealt from this
    // many decks, and played as they are dealt.
    QTest::addColumn<int>("decks");

    // A handful of short names: several match at once, the longest wins.
    QTest::newRow("short names") << quint64(1) << 6 << 1 << 4 << 60 << 80 << false << 0 << 0 << false << 0.095 << 16 << 0;
    // Every rule bets in a shoe, again and again.
    QTest::newRow("two names of one letter") << quint64(12) << 2 << 1 << 1 << 30 << 80 << false << 0 << 0 << false << 0.095 << 16 << 0;
    QTest::newRow("short names, carried over") << quint64(2) << 6 << 1 << 4 << 60 << 80 << true << 0 << 0 << false << 0.095 << 0 << 0;
    QTest::newRow("no commission, 6 pays half") << quint64(3) << 8 << 2 << 6 << 60 << 80 << false << 2 << 0 << true << 0.095 << 0 << 0;
    QTest::newRow("commission 1%, carried over, whole run")
        << quint64(4) << 8 << 2 << 6 << 60 << 80 << true << 1 << 0 << true << 0.095 << 0 << 0;
    QTest::newRow("many ties under bets") << quint64(5) << 5 << 1 << 3 << 60 << 60 << false << 0 << 0 << false << 0.4 << 16 << 0;
    QTest::newRow("sessions with stops") << quint64(6) << 6 << 1 << 5 << 80 << 80 << false << 0 << 7 << false << 0.095 << 0 << 0;
    QTest::newRow("sessions carried over") << quint64(7) << 6 << 1 << 5 << 80 << 80 << true << 2 << 5 << true << 0.095 << 0 << 0;
    // Enough shoes that the signals and pushes written down are counted
    // several times in a block.
    QTest::newRow("many shoes in a block") << quint64(14) << 6 << 1 << 4 << 1500 << 80 << false << 1 << 0 << false << 0.095 << 16 << 0;
    QTest::newRow("shoes of one or two hands") << quint64(8) << 4 << 1 << 2 << 200 << 2 << true << 0 << 0 << false << 0.2 << 0 << 0;
    // Hundreds of names: the matcher's states still take two hands a step.
    QTest::newRow("300 names of 13 letters and short ones")
        << quint64(9) << 300 << 3 << 13 << 40 << 80 << false << 0 << 0 << false << 0.095 << 16 << 0;
    // A thousand: still two hands a step, but too many states for a pair's
    // entry to say where the road is at a signal.
    QTest::newRow("1,000 names of 12 to 16 letters") << quint64(13) << 1000 << 12 << 16 << 40 << 80 << false << 0 << 0 << false << 0.095 << 16 << 0;
    // Two thousand: places beyond what a joint move of 16 bits holds.
    QTest::newRow("2,000 names of 12 to 16 letters") << quint64(20) << 2000 << 12 << 16 << 20 << 80 << false << 0 << 0 << false << 0.095 << 32 << 0;
    // Thousands of long names: more states than two hands a step allow,
    // then more than the compact table holds.
    QTest::newRow("2,500 names of 12 to 18 letters") << quint64(10) << 2500 << 12 << 18 << 10 << 80 << true << 2 << 0 << false << 0.095 << 0 << 0;
    QTest::newRow("6,000 names of 8 to 24 letters") << quint64(11) << 6000 << 8 << 24 << 6 << 80 << false << 0 << 0 << false << 0.095 << 0 << 0;
    // Dealt shoes: their hands, their ties and their banker wins on 6. The
    // walk follows the dealer where the player plays in two passes; games
    // still open at a shoe's end go on in the next.
    QTest::newRow("dealt from 8 decks, 300 names") << quint64(15) << 300 << 3 << 13 << 40 << 0 << false << 0 << 0 << false << 0.0 << 16 << 8;
    QTest::newRow("dealt from 8 decks, 2,000 names") << quint64(21) << 2000 << 12 << 16 << 20 << 0 << false << 0 << 0 << false << 0.0 << 32 << 8;
    QTest::newRow("dealt from one deck, short names") << quint64(16) << 6 << 1 << 4 << 200 << 0 << false << 1 << 0 << true << 0.0 << 16 << 1;
    // Play hand by hand deals first and plays then.
    QTest::newRow("dealt, 6 pays half") << quint64(19) << 8 << 2 << 6 << 60 << 0 << false << 2 << 0 << false << 0.0 << 0 << 8;
    QTest::newRow("dealt, sessions") << quint64(18) << 6 << 1 << 5 << 80 << 0 << false << 0 << 7 << false << 0.0 << 0 << 6;
}

void TestPlayer::tallyAsThePlainPlayer()
{
    QFETCH(quint64, seed);
    QFETCH(int, names);
    QFETCH(int, shortest);
    QFETCH(int, longest);
    QFETCH(int, shoes);
    QFETCH(int, hands);
    QFETCH(bool, carryOver);
    QFETCH(int, payout);
    QFETCH(int, sessions);
    QFETCH(bool, whole);
    QFETCH(double, ties);
    QFETCH(int, walkBits);
    const bool twoPasses = walkBits != 0;
    QFETCH(int, decks);
    std::mt19937_64 random(seed);

    // A few plans read as the program reads them, one of them refused.
    RuleFolder dir;
    const int plans = 6;
    for (int p = 0; p < plans; ++p)
        QVERIFY(dir.write(QString(p + 1, QLatin1Char('P')) + QLatin1Char('B'), randomPlan(random)));
    QVERIFY(dir.writeBytes(QStringLiteral("PPPPPPPPPP"), ""));
    const RuleSet read = RuleSet::load().value;
    QCOMPARE(read.ruleCount(), plans + 1);

    // Names over them: repeated ones (the first wins), a few that can never
    // match, and a refused plan among them. The rules are picked by name,
    // so that the sets are the same whatever order the system lists the
    // folder in.
    std::vector<Rule> byName = read.rules();
    std::sort(byName.begin(), byName.end(), [](const Rule &a, const Rule &b) { return a.name < b.name; });
    std::vector<Rule> rules;
    for (int i = 0; i < names; ++i) {
        Rule rule = byName[size_t(random() % quint64(byName.size()))];
        rule.name = randomName(random, shortest, longest);
        if (i > 0 && random() % 10 == 0)
            rule.name = rules[size_t(random() % quint64(i))].name;
        if (random() % 25 == 0)
            rule.name += QLatin1Char('x');
        rule.matchable = !rule.name.contains(QLatin1Char('x'));
        rules.push_back(rule);
    }
    const RuleSet set = RuleSet::fromRules(rules);

    PlayOptions options;
    options.carryOver = carryOver;
    options.commission = payout == 1 ? 0.01 : 0.05;
    options.noCommission6 = payout == 2;
    if (sessions) {
        options.shoesPerSession = quint64(sessions);
        options.bankroll = 150;
        options.stopLoss = 80;
        options.goal = 60;
    }
    Player player(set, options);
    QCOMPARE(player.playsInTwoPasses(), twoPasses);
    QCOMPARE(player.walkMoveBits(), walkBits);
    PlainPlayer plain(set, options);
    Tally fast(set.ruleCount()), slow(set.ruleCount());
    fast.whole = slow.whole = whole;
    const double banker = (1.0 - ties) * 0.507;
    IndependentHands dealt(seed, banker, 1.0 - ties - banker);
    ShoeRules shoeRules;
    shoeRules.decks = qMax(1, decks);
    shoeRules.cutMin = shoeRules.cutMax = 6;
    Dealer dealer(shoeRules), again(shoeRules);
    Shoe s, dealtAlone;
    quint64 shoeNumber = 0;
    // A block left before its end, as a stopped run leaves one: nothing it
    // counted may reach the next.
    {
        Tally left(set.ruleCount());
        player.startBlock(left);
        for (int shoe = 0; shoe < 5; ++shoe) {
            if (decks)
                player.dealAndPlay(dealer, seed + 1, quint64(shoe), s);
            else
                player.playShoe(randomShoe(dealt, random, 1 + int(random() % quint64(hands)), false));
        }
    }
    // Two blocks, the second starting afresh as a new block does.
    for (int block = 0; block < 2; ++block) {
        player.startBlock(fast);
        plain.startBlock(slow);
        for (int shoe = 0; shoe < shoes; ++shoe) {
            if (decks) {
                player.dealAndPlay(dealer, seed, shoeNumber, s);
                again.deal(seed, shoeNumber++, dealtAlone);
                QVERIFY(s == dealtAlone);
            } else {
                s = randomShoe(dealt, random, 1 + int(random() % quint64(hands)), random() % 2);
                player.playShoe(s);
            }
            plain.playShoe(s);
        }
        player.endBlock();
        plain.endBlock();
    }
    quint64 bets = 0;
    for (const RuleTally &t : fast.rules)
        bets += t.bets;
    QVERIFY(bets > 0);
    Differences differences(twoPasses ? 1e-9 : 0.0);
    differences.tally(fast, slow);
    QVERIFY2(differences.list().isEmpty(), qPrintable(differences.list().mid(0, 10).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestPlayer)
#include "test_Player.moc"
