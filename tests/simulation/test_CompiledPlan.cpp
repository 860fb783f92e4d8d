// The compiled rule set plays exactly as the window's rules: random plans,
// damaged records and odd tags included, over random hands, give the same
// games, scores, ends and log through PlayEngine and through the compiled
// form; and the name matcher picks what LongestSignal picks.

#include "simulation/CompiledPlan.h"
#include "simulation/Player.h"
#include "rules/PlayEngine.h"
#include "rules/modCommon.h"
#include "support/IndependentHands.h"
#include "support/ShoeLetters.h"
#include "fixtures/RuleFolder.h"

#include <QtTest>

#include <random>

using namespace backtest;

// Two of the three tests send the same hands through PlayEngine and through Player and compare the
// traces they leave; the matcher test compares RuleSet::match with PlayRules::longestSignal
// directly, without playing any bets. Random rules, plans and hands come from seeds fixed in the
// code or in the data rows, so a failing row can be run again by its name. The hand-worked rows at
// the end pin both sides to known results, which comparing them with each other cannot do.
class TestCompiledPlan : public QObject
{
    Q_OBJECT

private slots:
    void matcherPicksTheWindowsSignal_data();
    void matcherPicksTheWindowsSignal();
    void playsAsTheWindow_data();
    void playsAsTheWindow();
    void worstRecordsOfAPlan_data();
    void worstRecordsOfAPlan();
};

namespace {

// What a game looked like: who started it, how it ended, the log.
struct Trace : NoEvents
{
    // Starts and ends as text in the order they happen, so that one string comparison covers rule,
    // kind of end and score.
    QStringList games;
    QString log;
    // Not owned. It must point at the rules of the set being played before the first gameStarted;
    // the window's trace leaves it null because playThroughEngine fills games directly.
    const std::vector<Rule> *rules = nullptr;

    void gameStarted(int rule)
    {
        // The line break goes before an entry, not after it, so the first entry of a cleared log
        // has none and gameEnded can still extend the current line.
        const QString entry = QStringLiteral("出现（") + (*rules)[size_t(rule)].name + QStringLiteral("）信号");
        log += log.isEmpty() ? entry : QStringLiteral("\r\n") + entry;
        games.append(QStringLiteral("start ") + (*rules)[size_t(rule)].name);
    }
    void gameEnded(int rule, GameEnd end, qint16 score)
    {
        Q_UNUSED(rule)
        if (end == GameEnd::WithResult)
            log += QStringLiteral(",本局战果为") + QString::number(score);
        // The end goes into games whatever its kind, while the log gets a score only for an end
        // with a result.
        games.append(QStringLiteral("end %1 %2").arg(int(end)).arg(score));
    }
};

// The hands of a shoe given to the window's engine as a player would press
// the buttons: B or P while waiting, 赢 or 输 with a bet pending, nothing
// for a tie. A bet the window refuses to record ends the game.
void playThroughEngine(PlayEngine &engine, const Shoe &shoe, Trace &trace)
{
    // Skipping a tie before anything else keeps it off the road and leaves a pending bet
    // unsettled.
    for (const Hand &hand : shoe) {
        if (hand.result == Result::Tie)
            continue;
        const QChar letter = hand.result == Result::Banker ? QLatin1Char('B') : QLatin1Char('P');
        // A hand does one thing only: with no bet pending it extends the road and may start a
        // game, otherwise it settles the bet. The hand that completes a signal therefore never
        // settles the bet it starts.
        if (!engine.betPending()) {
            engine.appendToRoad(letter);
            const PlayEngine::Match m = engine.matchRoad();
            if (m.kind == PlayEngine::Match::BetStarted)
                trace.games.append(QStringLiteral("start ") + m.signal);
            continue;
        }
        // The comparison is exact and minds case: a side other than the hand's own letter counts
        // as lost.
        const bool won = engine.BetSide() == QString(letter);
        const qint16 before = engine.Score();
        const PlayEngine::Resolution r = engine.resolveBet(won ? PlayRules::Outcome::Won : PlayRules::Outcome::Lost);
        GameEnd end = GameEnd::Unfinished;
        switch (r.kind) {
        case PlayEngine::Resolution::NextBet:
            // Inside the switch this continues the loop over hands, passing by the end entry and
            // NewGame below, so the game stays open.
            continue;
        case PlayEngine::Resolution::NotRecorded: {
            // The engine reports one kind of refusal, the compiled form two. A stake that reads as
            // a number must have been refused for the score: 30000 + 3000 = 33000 is above 32767.
            // The stake has to be read before NewGame.
            end = modCommon::stakeToNumber(engine.BetStake()) ? GameEnd::ScoreOutOfRange : GameEnd::StakeNoNumber;
            // A refused bet must leave the score as it was. On failure QCOMPARE returns from this
            // helper only, not from the calling test.
            QCOMPARE(engine.Score(), before);
            break;
        }
        case PlayEngine::Resolution::GameOverWithResult:
            end = GameEnd::WithResult;
            break;
        case PlayEngine::Resolution::GameOverWithoutResult:
            end = GameEnd::WithoutResult;
            break;
        }
        // The score is read before NewGame so that the entry carries the finished game's score.
        trace.games.append(QStringLiteral("end %1 %2").arg(int(end)).arg(engine.Score()));
        engine.NewGame();
    }
    // A game still open after the last hand is listed as unfinished, but NewGame is not called:
    // with the road carried over, the next shoe goes on from this bet.
    if (engine.betPending())
        trace.games.append(QStringLiteral("end %1 %2").arg(int(GameEnd::Unfinished)).arg(engine.Score()));
    // The engine's whole log replaces the trace's, so without a reset between shoes it covers the
    // earlier shoes too.
    trace.log = engine.LogText();
}

// Both lengths are inclusive: (random, 4) gives 1 to 4 letters. longest must not be below
// shortest, or the modulus is zero or wraps around.
QString randomRoadName(std::mt19937_64 &random, int longest, int shortest = 1)
{
    const int length = shortest + int(random() % quint64(longest - shortest + 1));
    QString name;
    for (int i = 0; i < length; ++i)
        name += random() % 2 ? QLatin1Char('B') : QLatin1Char('P');
    return name;
}

// Six cases in twenty are odd ones: no number, empty, negative, padded with blanks, or large. Two
// wins of 20000 already pass the 16-bit limit of 32767. The rest are 1 to 200, a third of them
// with a half added to exercise rounding.
QString randomStake(std::mt19937_64 &random)
{
    switch (random() % 20) {
    case 0: return QStringLiteral("ten");
    case 1: return QString();
    case 2: return QStringLiteral("20000");
    case 3: return QStringLiteral("-7.5");
    case 4: return QStringLiteral(" 12 ");
    case 5: return QStringLiteral("40000");
    default:
        break;
    }
    const int whole = 1 + int(random() % 200);
    return random() % 3 ? QString::number(whole) : QString::number(whole) + QStringLiteral(".5");
}

QString randomBet(std::mt19937_64 &random)
{
    const quint64 kind = random() % 40;
    if (kind == 0)
        return QStringLiteral("B10");    // no comma: keeps the bet before
    if (kind == 1)
        return QStringLiteral("P,1,2");  // two commas: keeps it too
    if (kind == 2)
        return QStringLiteral("X,10");   // a side that never wins
    if (kind == 3)
        return QStringLiteral("b,10");
    return (random() % 2 ? QStringLiteral("B,") : QStringLiteral("P,")) + randomStake(random);
}

// A plan file: a random tree to depth 30 written parents first with random
// branch order, and now and then a damaged line.
QByteArray randomPlan(std::mt19937_64 &random)
{
    QStringList lines;
    lines.append(random() % 25 ? randomBet(random) : QStringLiteral("B 10"));
    struct Open { QString path; int depth; };
    // Used as a stack, so the tree grows depth first. A path is pushed only after its own line is
    // appended, which puts parents before their children.
    std::vector<Open> open{{QString(), 0}};
    const int budget = 1 + int(random() % 60);
    int written = 0;
    // The budget is tested per node, not per line, so a node with two branches can go one line
    // over it.
    while (!open.empty() && written < budget) {
        const Open at = open.back();
        open.pop_back();
        if (at.depth >= 30)
            continue;
        QStringList steps;
        // Each branch is present three times in four, so one node in sixteen becomes a leaf; the
        // swap below puts 2 before 1 in half of the two-branch nodes.
        if (random() % 4)
            steps.append(QStringLiteral("1"));
        if (random() % 4)
            steps.append(QStringLiteral("2"));
        if (steps.size() == 2 && random() % 2)
            steps.swapItemsAt(0, 1);
        for (const QString &step : steps) {
            const QString path = at.path.isEmpty() ? step : at.path + QLatin1Char('.') + step;
            QString line = path + QLatin1Char(' ') + randomBet(random);
            // Four lines in sixty are damaged. At the root at.path is empty, so the digit 3 case
            // begins with a dot there.
            switch (random() % 60) {
            case 0: line = QStringLiteral("9.9 B,10"); break;           // parent missing: reading stops
            case 1: line = path + QStringLiteral("  B,10"); break;      // two blanks: repeats the last
            case 2: line = at.path + QStringLiteral(".3 P,10"); break;  // a tag of digit 3
            case 3: line = QString(); break;                            // skipped
            default: break;
            }
            lines.append(line);
            ++written;
            // The path is opened even if its line was replaced, so later lines can name a parent
            // that was never written.
            open.push_back({path, at.depth + 1});
        }
    }
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

} // namespace

void TestCompiledPlan::matcherPicksTheWindowsSignal_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("fewestNames");
    QTest::addColumn<int>("mostNames");
    QTest::addColumn<int>("shortestName");
    QTest::addColumn<int>("longestName");
    QTest::addColumn<int>("hands");
    // Odd-numbered rules get lengths from longestName - 4 to longestName, even-numbered ones from
    // shortestName to 6. longestName must therefore be at least 5; here the odd ones run from 2 to
    // 6, in the next row from 20 to 24.
    QTest::newRow("a few short names") << 200 << 1 << 12 << 1 << 6 << 12;
    // Tens of thousands of states: more than the matcher's compact table
    // holds. The short names make matches frequent.
    QTest::newRow("thousands of long names") << 3 << 4000 << 4000 << 1 << 24 << 400;
}

void TestCompiledPlan::matcherPicksTheWindowsSignal()
{
    QFETCH(int, rounds);
    QFETCH(int, fewestNames);
    QFETCH(int, mostNames);
    QFETCH(int, shortestName);
    QFETCH(int, longestName);
    QFETCH(int, hands);
    std::mt19937_64 random(7);
    for (int round = 0; round < rounds; ++round) {
        std::vector<Rule> rules;
        QStringList names;
        const int count = fewestNames + int(random() % quint64(mostNames - fewestNames + 1));
        for (int i = 0; i < count; ++i) {
            Rule rule;
            // Some names repeat, some can never match.
            rule.name = random() % 8 == 0 ? QStringLiteral("bP") : randomRoadName(random, i % 2 ? longestName : 6, i % 2 ? longestName - 4 : shortestName);
            if (!names.isEmpty() && random() % 6 == 0)
                rule.name = names.at(qsizetype(random() % quint64(names.size())));
            // Set after the name may have been replaced by an earlier one, so that a copied "bP"
            // is unmatchable too. The road holds only capital B and P.
            rule.matchable = !rule.name.contains(QLatin1Char('b'));
            names.append(rule.name);
            rules.push_back(rule);
        }
        const RuleSet set = RuleSet::fromRules(rules);
        std::vector<quint8> road;
        QString roadText;
        // The match is checked after every hand, so each prefix of the road is a case of its own.
        // road and roadText must grow together, 0 standing for B and 1 for P.
        for (int hand = 0; hand < hands; ++hand) {
            const quint8 h = quint8(random() % 2);
            road.push_back(h);
            roadText += h ? QLatin1Char('P') : QLatin1Char('B');
            const int got = set.match(road.data(), int(road.size()));
            const QString want = PlayRules::longestSignal(names, int(names.size()), roadText);
            QCOMPARE(got < 0 ? QString() : set.rules()[size_t(got)].name, want);
            // With repeated names the text alone cannot tell which rule was picked; indexOf finds
            // the first, so the matcher must return the lowest index among equals.
            if (got >= 0)
                QCOMPARE(int(names.indexOf(want)), got);
        }
    }
}

void TestCompiledPlan::playsAsTheWindow_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<bool>("carryOver");
    for (quint64 seed = 1; seed <= 24; ++seed)
        QTest::addRow("rule set %llu", seed) << seed << (seed % 4 == 0);
}

void TestCompiledPlan::playsAsTheWindow()
{
    QFETCH(quint64, seed);
    QFETCH(bool, carryOver);
    std::mt19937_64 random(seed);
    RuleFolder dir;
    const int count = 1 + int(random() % 8);
    for (int i = 0; i < count; ++i)
        QVERIFY(dir.writeBytes(randomRoadName(random, 4), randomPlan(random)));
    QVERIFY(dir.writeBytes(QStringLiteral("BB.txt"), "B,10\r\n"));
    if (seed % 3 == 0)
        QVERIFY(dir.writeBytes(randomRoadName(random, 3), ""));

    // Loaded only after all the files are written.
    const RuleSet set = RuleSet::load().value;
    PlayEngine engine;
    QVERIFY(!engine.LoadRuleNames());
    // Compared with the engine's count and not with the local one, because drawn names can repeat.
    QCOMPARE(set.ruleCount(), engine.RuleCount());

    PlayOptions options;
    options.carryOver = carryOver;
    Player player(set, options);
    Tally tally(set.ruleCount());
    // Done once, outside the loop over shoes, so that a game or road carried over survives from
    // one shoe to the next.
    player.startBlock(tally);
    Trace compiled;
    compiled.rules = &set.rules();
    IndependentHands hands(seed);
    for (int shoe = 0; shoe < 8; ++shoe) {
        const Shoe dealt = hands.shoe(80);
        // Engine and compiled log are cleared together; clearing one alone would make the logs
        // differ from the second shoe on.
        if (!carryOver) {
            engine.ResetSession();
            compiled.log.clear();
        }
        Trace window;
        playThroughEngine(engine, dealt, window);
        // compiled gathers the games of all shoes while window is new for each, so only the
        // entries added by this shoe are compared.
        const qsizetype before = compiled.games.size();
        player.playShoe(dealt, compiled);
        QStringList games = compiled.games.mid(before);
        // With the road carried over, a game still open is not ended yet.
        if (carryOver && engine.betPending())
            window.games.removeLast();
        QCOMPARE(games, window.games);
        QCOMPARE(compiled.log, window.log);
        // Without carry-over the engine keeps an open bet until the next ResetSession, so its
        // state after a shoe is compared only when the road goes on.
        if (carryOver) {
            QCOMPARE(player.betPending(), engine.betPending());
            QCOMPARE(player.score(), engine.Score());
        }
    }
}

// In the expected entries the first number after "end" is the GameEnd: 0 with a result, 1 without
// one, 2 a stake that is no number, 3 a score out of range, 4 unfinished. The second is the score.
void TestCompiledPlan::worstRecordsOfAPlan_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("moves"); // hands: B P T
    QTest::addColumn<QStringList>("games");

    // The rule is named B: every banker hand while waiting starts it.
    QTest::newRow("a record out of place ends the plan there")
        << QByteArray("B,10\r\n2.1 P,5\r\n1 P,20\r\n") << "BB" << QStringList{"start B", "end 0 10"};
    // The first B starts the game, the second wins 10, and the third wins the kept bet of B,10 for
    // 20 in all.
    QTest::newRow("a bet that does not split keeps the one before")
        << QByteArray("B,10\r\n1 P10\r\n") << "BBB" << QStringList{"start B", "end 0 20"};
    QTest::newRow("a place that is no chain of 1 and 2 ends the plan there")
        << QByteArray("B,10\r\n3 P,5\r\n1 P,5\r\n") << "BB" << QStringList{"start B", "end 0 10"};
    // The loss needs a branch 2 and only branch 1 exists, so the game ends without a result at
    // -10; a bet with no branches at all ends with one.
    QTest::newRow("branches, none for the outcome")
        << QByteArray("B,10\r\n1 P,5\r\n") << "BP" << QStringList{"start B", "end 1 -10"};
    QTest::newRow("a tie is a push, the next hand settles")
        << QByteArray("B,10\r\n") << "BTTP" << QStringList{"start B", "end 0 -10"};
    // The second hand abandons the first game at score 0; the third starts another that the shoe
    // leaves open.
    QTest::newRow("a stake that is no number abandons the game")
        << QByteArray("B,ten\r\n") << "BBB" << QStringList{"start B", "end 2 0", "start B", "end 4 0"};
    QTest::newRow("a score beyond 16 bits abandons the game")
        << QByteArray("B,30000\r\n1 B,3000\r\n") << "BBB"
        << QStringList{"start B", "end 3 30000"};
    // The running score is rounded after each bet: 2.5 gives 2, then 3, then 5.5 gives 6. Rounding
    // each stake by itself would give 2 + 1 + 2 = 5, and rounding halves up would give 7.
    QTest::newRow("a half rounds to even")
        << QByteArray("B,2.5\r\n1 B,1\r\n1.1 B,2.5\r\n") << "BBBB" << QStringList{"start B", "end 0 6"};
}

void TestCompiledPlan::worstRecordsOfAPlan()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, moves);
    QFETCH(QStringList, games);
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("B"), file));
    const RuleSet set = RuleSet::load().value;
    const Shoe shoe = shoeOf(moves);
    PlayEngine engine;
    QVERIFY(!engine.LoadRuleNames());
    Trace window;
    playThroughEngine(engine, shoe, window);
    Player player(set, PlayOptions());
    Tally tally(set.ruleCount());
    player.startBlock(tally);
    Trace compiled;
    compiled.rules = &set.rules();
    player.playShoe(shoe, compiled);
    // Both sides are held against the hand-worked list, so an error they share fails too. Joining
    // the entries shows the whole game in the failure message.
    QCOMPARE(window.games.join(QLatin1Char('|')), games.join(QLatin1Char('|')));
    QCOMPARE(compiled.games, games);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCompiledPlan)
#include "test_CompiledPlan.moc"
