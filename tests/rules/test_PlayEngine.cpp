// The rules of play without a window: a road entered hand by hand, plans
// followed bet by bet, the score, the log, and what a refused match or a
// stake that is no number leaves unchanged.

#include "rules/FileStamp.h"
#include "rules/PlayEngine.h"
#include "fixtures/RuleFolder.h"
#include "rules/AtomicWrite.h"

#include <QtTest>

class TestPlayEngine : public QObject
{
    Q_OBJECT

private slots:
    void game_data();
    void game();
    void refusedMatchKeepsThePlanInPlay();
    void stakeThatIsNoNumberChangesNothing();
    void noRulesAtAll();
    void namedFolderReadAsTheRuleFolder_data();
    void namedFolderReadAsTheRuleFolder();
    void plansKeptForLaterMatches_data();
    void plansKeptForLaterMatches();
    void planFileRewrittenBetweenMatches_data();
    void planFileRewrittenBetweenMatches();

private:
    // Plays `moves`: B and P enter a hand, W and L settle the pending bet,
    // "-" takes a hand back. Returns what each settled bet gave, as
    // N (next bet), R (game over with result) or O (without result), and
    // starts a new game after game over as the window does.
    static QString play(PlayEngine &engine, const QString &moves);
};

QString TestPlayEngine::play(PlayEngine &engine, const QString &moves)
{
    QString trace;
    for (const QChar move : moves) {
        if (move == QLatin1Char('B') || move == QLatin1Char('P')) {
            engine.appendToRoad(move);
            engine.matchRoad();
        } else if (move == QLatin1Char('-')) {
            if (engine.takeBackHand())
                engine.matchRoad();
        } else {
            const auto r = engine.resolveBet(move == QLatin1Char('W') ? PlayRules::Outcome::Won : PlayRules::Outcome::Lost);
            switch (r.kind) {
            case PlayEngine::Resolution::NotRecorded:
                trace += QLatin1Char('X');
                break;
            case PlayEngine::Resolution::NextBet:
                trace += QLatin1Char('N');
                break;
            case PlayEngine::Resolution::GameOverWithResult:
                trace += QLatin1Char('R');
                engine.NewGame();
                break;
            case PlayEngine::Resolution::GameOverWithoutResult:
                trace += QLatin1Char('O');
                engine.NewGame();
                break;
            }
        }
    }
    return trace;
}

void TestPlayEngine::game_data()
{
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("bet"); // side,stake of the pending bet
    QTest::addColumn<QString>("log");

    // Rules: BPB with the six-line plan, PP with a single bet of 5.5.
    QTest::newRow("win, lose, win") << "BPBWLW" << "NNR" << 0 << "" << false << "P,20"
                                    << "出现（BPB）信号,本局战果为10";
    QTest::newRow("lose twice, then the end") << "BPBLLL" << "NNR" << 0 << "" << false << "B,40"
                                              << "出现（BPB）信号,本局战果为-70";
    QTest::newRow("a branch only for the other outcome") << "BPBLW" << "NO" << 0 << "" << false << "B,20"
                                                         << "出现（BPB）信号";
    QTest::newRow("pending after the first win") << "BPBW" << "N" << 10 << "BPB" << true << "P,20"
                                                 << "出现（BPB）信号";
    QTest::newRow("longest name wins") << "PBPP" << "" << 0 << "PBPP" << true << "P,5.5" << "出现（PP）信号";
    QTest::newRow("half stakes round to even") << "PPWPPW" << "RR" << 0 << "" << false << "P,5.5"
                                               << "出现（PP）信号,本局战果为6\r\n出现（PP）信号,本局战果为6";
    QTest::newRow("taking back re-matches") << "BPBP-" << "" << 0 << "BPB" << true << "B,10"
                                            << "出现（BPB）信号\r\n出现（BPB）信号";
    QTest::newRow("no signal") << "BBB" << "" << 0 << "BBB" << false << "," << "";
}

void TestPlayEngine::game()
{
    QFETCH(QString, moves);
    QFETCH(QString, trace);
    QFETCH(int, score);
    QFETCH(QString, road);
    QFETCH(bool, pending);
    QFETCH(QString, bet);
    QFETCH(QString, log);

    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("BPB"), "B,10\r\n1 P,20\r\n1.1 B,40\r\n1.2 P,20\r\n2 B,20\r\n2.2 B,40\r\n"));
    QVERIFY(dir.writeBytes(QStringLiteral("PP"), "P,5.5\r\n"));
    PlayEngine engine;
    QVERIFY(!engine.LoadRuleNames());
    QCOMPARE(engine.RuleCount(), 2);

    QCOMPARE(play(engine, moves), trace);
    QCOMPARE(int(engine.Score()), score);
    QCOMPARE(engine.RoadText(), road);
    QCOMPARE(engine.betPending(), pending);
    QCOMPARE(engine.BetSide() + QLatin1Char(',') + engine.BetStake(), bet);
    QCOMPARE(engine.LogText(), log);
}

void TestPlayEngine::refusedMatchKeepsThePlanInPlay()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,10\r\n1 P,20\r\n"));
    QVERIFY(dir.writeBytes(QStringLiteral("BP"), ""));
    PlayEngine engine;
    QVERIFY(!engine.LoadRuleNames());

    play(engine, QStringLiteral("B"));
    const Node *current = engine.CurrentBetNode();
    engine.appendToRoad(QLatin1Char('P'));
    const PlayEngine::Match match = engine.matchRoad();
    QCOMPARE(match.kind, PlayEngine::Match::Refused);
    QCOMPARE(match.signal, QStringLiteral("BP"));
    QVERIFY2(match.message.contains(QStringLiteral("“BP”")) && match.message.contains(QStringLiteral("是空的")),
             qPrintable(match.message));
    QCOMPARE(engine.CurrentBetNode(), current);
    QCOMPARE(engine.LogText(), QStringLiteral("出现（B）信号"));
    QCOMPARE(play(engine, QStringLiteral("WW")), QStringLiteral("NR"));
    QCOMPARE(engine.LogText(), QStringLiteral("出现（B）信号,本局战果为30"));
}

void TestPlayEngine::stakeThatIsNoNumberChangesNothing()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("B"), "B,ten\r\n1 P,20\r\n"));
    PlayEngine engine;
    QVERIFY(!engine.LoadRuleNames());
    play(engine, QStringLiteral("B"));
    const PlayEngine::Resolution r = engine.resolveBet(PlayRules::Outcome::Won);
    QCOMPARE(r.kind, PlayEngine::Resolution::NotRecorded);
    QVERIFY2(r.message.contains(QStringLiteral("“ten”")) && r.message.contains(QStringLiteral("“B”")),
             qPrintable(r.message));
    QVERIFY(engine.betPending());
    QCOMPARE(int(engine.Score()), 0);
    QCOMPARE(engine.CurrentBetNode()->Key(), QStringLiteral("Root"));
}

void TestPlayEngine::noRulesAtAll()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    PlayEngine engine;
    QVERIFY(!engine.LoadRuleNames());
    QVERIFY(dir.entries().isEmpty());
    engine.appendToRoad(QLatin1Char('B'));
    QCOMPARE(engine.matchRoad().kind, PlayEngine::Match::NoRules);
    // Nothing to settle: the call changes nothing.
    QCOMPARE(engine.resolveBet(PlayRules::Outcome::Won).kind, PlayEngine::Resolution::NotRecorded);
    QCOMPARE(engine.RoadText(), QStringLiteral("B"));
}

void TestPlayEngine::namedFolderReadAsTheRuleFolder_data()
{
    QTest::addColumn<bool>("made");
    QTest::newRow("a folder with rules, a hidden file and a folder") << true;
    QTest::newRow("a folder that is missing") << false;
}

// A folder read before it is chosen gives what reading the rule folder
// gives, and is never made.
void TestPlayEngine::namedFolderReadAsTheRuleFolder()
{
    QFETCH(bool, made);
    RuleFolder dir(made ? RuleFolder::Start::Made : RuleFolder::Start::NotMade);
    if (made) {
        QVERIFY(dir.write(QStringLiteral("BPB"), {QStringLiteral("B,10")}));
        QVERIFY(dir.write(QStringLiteral("PB"), {QStringLiteral("P,20")}));
        QVERIFY(dir.write(QStringLiteral(".hidden"), {QStringLiteral("B,5")}));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("BB")));
    }
    PlayEngine::ReadNames named = PlayEngine::readFolderNames(dir.path());
    QVERIFY(!named.listed.error);
    QCOMPARE(QFileInfo::exists(dir.path()), made);
    const PlayEngine::ReadNames chosen = PlayEngine::readRuleNames();
    QVERIFY(!chosen.listed.error);
    QCOMPARE(named.listed.value, chosen.listed.value);
    QCOMPARE(named.listed.value.size(), made ? 3 : 0);

    PlayEngine engine;
    QVERIFY(!engine.takeRuleNames(std::move(named)));
    QCOMPARE(engine.RuleCount(), made ? 3 : 0);
    for (const QChar hand : QStringLiteral("PBPB"))
        engine.appendToRoad(hand);
    const PlayEngine::Match match = engine.matchRoad();
    QCOMPARE(match.kind, made ? PlayEngine::Match::BetStarted : PlayEngine::Match::NoRules);
    if (made)
        QCOMPARE(match.signal, QStringLiteral("BPB"));
}

void TestPlayEngine::plansKeptForLaterMatches_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<bool>("bothKept");
    QTest::newRow("both plans fit the budget") << PlayEngine::PlanBudget << true;
    QTest::newRow("only the last plan is kept") << qint64(0) << false;
}

// Rules matched in turn keep their plans while they fit the budget: a
// later match reads nothing, until the rule's file changes.
void TestPlayEngine::plansKeptForLaterMatches()
{
    QFETCH(qint64, budget);
    QFETCH(bool, bothKept);
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("BB"), "B,10\r\n"));
    QVERIFY(dir.writeBytes(QStringLiteral("PP"), "P,20\r\n1 B,5\r\n"));
    PlayEngine engine(budget);
    QVERIFY(!engine.LoadRuleNames());

    engine.appendToRoad(QLatin1Char('B'));
    QCOMPARE(engine.bytesToRead(), qint64(0)); // no rule matches "B"
    engine.appendToRoad(QLatin1Char('B'));
    QCOMPARE(engine.bytesToRead(), qint64(6));
    QCOMPARE(engine.matchRoad().kind, PlayEngine::Match::BetStarted);
    QCOMPARE(engine.bytesToRead(), qint64(0));
    QCOMPARE(play(engine, QStringLiteral("WPP")), QStringLiteral("R"));
    QCOMPARE(engine.BetSide() + engine.BetStake(), QStringLiteral("P20"));
    QCOMPARE(play(engine, QStringLiteral("LBB")), QStringLiteral("O"));
    QCOMPARE(engine.RoadText(), QStringLiteral("BB"));
    QCOMPARE(engine.betPending(), true);
    QCOMPARE(engine.BetSide() + engine.BetStake(), QStringLiteral("B10"));

    // What the next match of each would read.
    engine.NewGame();
    engine.appendToRoad(QLatin1Char('P'));
    engine.appendToRoad(QLatin1Char('P'));
    QCOMPARE(engine.bytesToRead(), bothKept ? qint64(0) : qint64(13));
    QCOMPARE(engine.matchRoad().kind, PlayEngine::Match::BetStarted);
    QCOMPARE(engine.BetSide() + engine.BetStake(), QStringLiteral("P20"));
    engine.NewGame();
    engine.appendToRoad(QLatin1Char('B'));
    engine.appendToRoad(QLatin1Char('B'));
    QCOMPARE(engine.bytesToRead(), bothKept ? qint64(0) : qint64(6));

    // A file written since is read again, and its new plan played.
    QVERIFY(dir.writeBytes(QStringLiteral("BB"), "P,40\r\n"));
    QCOMPARE(engine.bytesToRead(), qint64(6));
    QCOMPARE(engine.matchRoad().kind, PlayEngine::Match::BetStarted);
    QCOMPARE(engine.BetSide() + engine.BetStake(), QStringLiteral("P40"));
}

void TestPlayEngine::planFileRewrittenBetweenMatches_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("renamed");   // written anew and renamed over, as the editor saves
    QTest::addColumn<bool>("oldTimes");  // the old modification time put back
    QTest::addColumn<QString>("bets");   // the first bet and the bet after a win, after the rewrite

    // A plan read once is kept while its file stays the same; every match
    // must still play the file as it is now. The rewrites keep the size and
    // come within the same second, some even with the old time put back.
    const QByteArray small1("B,10\r\n1 P,20\r\n"), small2("P,30\r\n1 B,20\r\n");
    QTest::newRow("same size, at once") << small1 << small2 << false << false << "P,30 B,20";
    QTest::newRow("same size, old time") << small1 << small2 << false << true << "P,30 B,20";
    QTest::newRow("renamed over, old time") << small1 << small2 << true << true << "P,30 B,20";
    QTest::newRow("unchanged") << small1 << small1 << false << true << "B,10 P,20";
    // Past the first bytes the stamp compares, a change of a deep record
    // is still seen.
    const QByteArray gap = QByteArray("\r\n").repeated(FileStamp::HeadBytes);
    const QByteArray big1 = "B,10" + gap + "1 P,20\r\n", big2 = "B,10" + gap + "1 P,40\r\n";
    QTest::newRow("large, changed at the end, old time") << big1 << big2 << false << true << "B,10 P,40";
    QTest::newRow("large, renamed over, old time") << big1 << big2 << true << true << "B,10 P,40";
    QTest::newRow("emptied") << small1 << QByteArray() << false << false << "refused";
}

void TestPlayEngine::planFileRewrittenBetweenMatches()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, renamed);
    QFETCH(bool, oldTimes);
    QFETCH(QString, bets);

    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(dir.writeBytes(QStringLiteral("B"), before));
    PlayEngine engine;
    QVERIFY(!engine.LoadRuleNames());
    const auto betsAfterMatch = [&]() -> QString {
        engine.NewGame();
        engine.appendToRoad(QLatin1Char('B'));
        if (engine.matchRoad().kind != PlayEngine::Match::BetStarted)
            return QStringLiteral("refused");
        const QString first = engine.BetSide() + QLatin1Char(',') + engine.BetStake();
        engine.resolveBet(PlayRules::Outcome::Won);
        return first + QLatin1Char(' ') + engine.BetSide() + QLatin1Char(',') + engine.BetStake();
    };
    const QString old = betsAfterMatch();
    QCOMPARE(betsAfterMatch(), old); // and again from the root

    const QString path = dir.file(QStringLiteral("B"));
    const QDateTime modified = QFileInfo(path).lastModified();
    if (renamed)
        QVERIFY(!RuleFiles::writeFileAtomically(path, after));
    else
        QVERIFY(dir.writeBytes(QStringLiteral("B"), after));
    if (oldTimes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QCOMPARE(betsAfterMatch(), bets);
}

QTEST_GUILESS_MAIN(TestPlayEngine)
#include "test_PlayEngine.moc"
