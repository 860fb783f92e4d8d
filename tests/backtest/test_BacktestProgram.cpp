// The backtest program as a user runs it: the README's six-line plan over a
// small recorded file, with every figure worked out by hand; sessions over
// the same file; the arguments and inputs it refuses with exit code 2; and
// the outputs it writes in place, whole, or not at all with exit code 3.

#include "fixtures/RuleFolder.h"
#include "support/CodePage.h"
#include "support/SmallDisk.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QRegularExpression>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

class TestBacktestProgram : public QObject
{
    Q_OBJECT

private slots:
    void workedPlanOverRecordedShoes_data();
    void workedPlanOverRecordedShoes();
    void sessions_data();
    void sessions();
    void verdictOnTwoRecordedShoes();
    void refusedRulesAreNamed();
    void reportPage();
    void exportReplaysTheSameShoes_data();
    void exportReplaysTheSameShoes();
    void refusesWithExitCode2_data();
    void refusesWithExitCode2();
    void noCommissionPlaysShoesWithTotals();
    void csvToStandardOutput();
    void outputFaults_data();
    void outputFaults();
    void closedPipeEndsQuietly();
    void helpAndVersion();
    void withoutArgumentsTheWindowOpens();
    void speaksTheSystemLanguage_data();
    void speaksTheSystemLanguage();
    void ruleFolderOfTheMainProgram_data();
    void ruleFolderOfTheMainProgram();

private:
    struct Ran
    {
        int exitCode = -1;
        QByteArray out, err;
    };
    static Ran run(const QStringList &arguments, const QString &program = QStringLiteral(DQ_BACKTEST_PROGRAM),
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // The README's rule and two recorded shoes in a temporary folder.
    bool makeFixture();
    QString shoeFile() const { return m_dir.filePath(QStringLiteral("shoes.txt")); }

    QTemporaryDir m_dir;
    std::unique_ptr<RuleFolder> m_rules;
};

TestBacktestProgram::Ran TestBacktestProgram::run(const QStringList &arguments, const QString &program,
                                                  const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForFinished(60000))
        return ran;
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    return ran;
}

bool TestBacktestProgram::makeFixture()
{
    m_rules = std::make_unique<RuleFolder>();
    QFile shoes(shoeFile());
    // Shoe 1, hand by hand (the bet pending after the arrow):
    //  1-3 B P B: the road ends BPB -> B,10
    //  4 B won: score 10, money +9.5 -> P,20;  5 T: a push
    //  6 B lost: -10, -20 -> 1.2 P,20;  7 P won: 10, +20; no branch: over with result 10
    //  8-11 P B P B: the road PBPB ends BPB -> B,10
    // 12 P lost: -10, -10 -> 2 B,20; 13 B won: 10, +19; 2 has only a lose branch: over without result
    // 14-16 B P B -> B,10; 17 P lost: -10, -10 -> B,20; 18 P lost: -30, -20 -> 2.2 B,40, unfinished
    // Shoe 1's money: 9.5 - 20 + 20 - 10 + 19 - 10 - 20 = -11.5.
    // Shoe 2: B P B -> B,10; B won: 10, +9.5 -> P,20; P won: 30, +20 -> 1.1 B,40;
    //  P lost: -10, -40; no branch: over with result -10. Money -10.5.
    return m_rules->write(QStringLiteral("BPB"), {"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"})
           && shoes.open(QIODevice::WriteOnly) && shoes.write("BPBBTBPPBPBPBBPBPP\nB,P,B,B,P,P\n") > 0;
}

void TestBacktestProgram::workedPlanOverRecordedShoes_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("bets");
    QTest::addColumn<int>("wins");
    QTest::addColumn<int>("overWithResult");
    QTest::addColumn<int>("overWithoutResult");
    QTest::addColumn<int>("unfinished");
    QTest::addColumn<double>("money");
    QTest::addColumn<double>("worstDrawdown");
    QTest::addColumn<int>("losingRun");
    QTest::addColumn<double>("gameScore"); // mean of one game, beside the exact game

    // For one game's figures the third game goes on over shoe 2's hands as
    // the window would have played it: B,40 wins on the first hand (score
    // 10); the four games score 10, 10, 10 and -10.
    QTest::newRow("each shoe from an empty road")
        << QStringList() << 4 << 10 << 5 << 2 << 1 << 1 << -22.0 << 40.0 << 2 << 5.0;
    // The third game goes on into shoe 2: its B,40 wins on the first hand
    // (score 10, money +38) and ends with its result; the rest of shoe 2
    // (P B B P P) shows no BPB.
    QTest::newRow("road and plan carried over")
        << QStringList{"--carry-over"} << 3 << 8 << 4 << 2 << 1 << 0 << 26.5 << 30.0 << 2 << 10.0;
}

void TestBacktestProgram::workedPlanOverRecordedShoes()
{
    QFETCH(QStringList, extra);
    QVERIFY(makeFixture());
    const Ran ran = run(QStringList{"--rules", m_rules->path(), "--input", shoeFile(), "--json", "-", "--threads", "3"} + extra);
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    const QJsonObject json = QJsonDocument::fromJson(ran.out).object();
    QCOMPARE(json.value("shoes").toInt(), 2);
    const QJsonObject hands = json.value("hands").toObject();
    QCOMPARE(hands.value("banker").toInt(), 12);
    QCOMPARE(hands.value("player").toInt(), 11);
    QCOMPARE(hands.value("tie").toInt(), 1);
    QVERIFY(json.contains("hands_per_second") && json.contains("seconds"));

    const QJsonArray rules = json.value("rules").toArray();
    QCOMPARE(rules.size(), 1);
    const QJsonObject rule = rules.first().toObject();
    QCOMPARE(rule.value("name").toString(), QStringLiteral("BPB"));
    QFETCH(int, games);
    QFETCH(int, bets);
    QFETCH(int, wins);
    QFETCH(int, overWithResult);
    QFETCH(int, overWithoutResult);
    QFETCH(int, unfinished);
    QFETCH(double, money);
    QFETCH(double, worstDrawdown);
    QFETCH(int, losingRun);
    QFETCH(double, gameScore);
    QCOMPARE(rule.value("signals_seen").toInt(), games);
    QCOMPARE(rule.value("games").toInt(), games);
    QCOMPARE(rule.value("bets").toInt(), bets);
    QCOMPARE(rule.value("wins").toInt(), wins);
    QCOMPARE(rule.value("losses").toInt(), bets - wins);
    QCOMPARE(rule.value("pushes").toInt(), 1);
    QCOMPARE(rule.value("games_over_with_result").toInt(), overWithResult);
    QCOMPARE(rule.value("games_over_without_result").toInt(), overWithoutResult);
    QCOMPARE(rule.value("games_unfinished").toInt(), unfinished);
    QCOMPARE(rule.value("unfinished_score").toDouble(), unfinished ? -30.0 : 0.0);
    QCOMPARE(rule.value("result").toDouble(), money);
    QCOMPARE(rule.value("result_per_shoe").toObject().value("value").toDouble(), money / 2);
    QCOMPARE(rule.value("max_drawdown").toObject().value("worst").toDouble(), worstDrawdown);
    QCOMPARE(rule.value("longest_losing_run").toInt(), losingRun);
    QCOMPARE(rule.value("largest_stake").toDouble(), 40.0);
    const QJsonObject game = rule.value("simulated_game").toObject();
    QCOMPARE(game.value("games").toInt(), games);
    QCOMPARE(game.value("mean_score").toObject().value("value").toDouble(), gameScore);
    QCOMPARE(json.value("total").toObject().value("result").toDouble(), money);
}

void TestBacktestProgram::sessions_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("ruined");
    QTest::addColumn<int>("goal");

    // Shoe 1 goes 9.5, -10.5, ... 18.5, 8.5, -11.5; shoe 2 goes 9.5, 29.5, -10.5.
    QTest::newRow("both lose the bankroll of 10") << QStringList{"--bankroll", "10"} << 2 << 0;
    QTest::newRow("neither loses 15") << QStringList{"--bankroll", "15"} << 0 << 0;
    QTest::newRow("both reach a goal of 15 first") << QStringList{"--bankroll", "10", "--goal", "15"} << 1 << 1;
}

void TestBacktestProgram::sessions()
{
    QFETCH(QStringList, extra);
    QFETCH(int, ruined);
    QFETCH(int, goal);
    QVERIFY(makeFixture());
    const Ran ran = run(QStringList{"--rules", m_rules->path(), "--input", shoeFile(), "--json", "-",
                                    "--shoes-per-session", "1"} + extra);
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    const QJsonObject sessions = QJsonDocument::fromJson(ran.out).object().value("sessions").toObject();
    QCOMPARE(sessions.value("sessions").toInt(), 2);
    QCOMPARE(sessions.value("ruin").toObject().value("value").toDouble(), ruined / 2.0);
    QCOMPARE(sessions.value("reached_goal").toObject().value("value").toDouble(), goal / 2.0);
    // With a goal, the best any way of betting could do: a bound on the
    // rules' own chance.
    const QJsonValue best = sessions.value("best_possible_goal");
    QCOMPARE(best.isDouble(), extra.contains("--goal"));
    if (best.isDouble())
        QVERIFY(best.toDouble() >= sessions.value("reached_goal").toObject().value("low").toDouble());
}

void TestBacktestProgram::verdictOnTwoRecordedShoes()
{
    // The README's plan over BPBB (+9.5) and BPBPB (-10, +19): two shoes
    // that both end ahead and still say nothing. Observed minus expected is
    // 18.97 against the bets' own variance, 600 * 0.950448 for banker stakes
    // of 10, 10 and 20: z = 18.97 / 23.88 = 0.79.
    QVERIFY(makeFixture());
    QFile shoes(m_dir.filePath(QStringLiteral("two.txt")));
    QVERIFY(shoes.open(QIODevice::WriteOnly) && shoes.write("BPBB\nBPBPB\n") > 0);
    shoes.close();
    const Ran ran = run({"--rules", m_rules->path(), "--input", shoes.fileName(), "--json", "-"});
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    const QString table = QString::fromLocal8Bit(ran.err);
    QVERIFY2(table.contains(QStringLiteral("observed - expected per shoe   9.48 [-13.92, 32.89], sd 11.94, z = 0.79, p = 0.43")), qPrintable(table));
    QVERIFY2(table.contains(QStringLiteral("the figures agree with the rules doing nothing against the house edge")), qPrintable(table));
    const QJsonObject excess = QJsonDocument::fromJson(ran.out).object().value("total").toObject().value("excess").toObject();
    QVERIFY(std::fabs(excess.value("z").toDouble() - 18.9675 / std::sqrt(600 * 0.950448)) < 1e-3);
    QVERIFY(std::fabs(excess.value("p").toDouble() - 0.427) < 1e-3);
    for (const char *key : {"value", "low", "high", "sd"})
        QVERIFY2(excess.value(key).isDouble(), key);
}

void TestBacktestProgram::refusedRulesAreNamed()
{
    // P B: PB matches, and its empty file starts nothing; B: BB starts B,10;
    // B wins and announces 1 B,ten; B: the window cannot settle it.
    QVERIFY(makeFixture());
    QVERIFY(m_rules->writeBytes(QStringLiteral("PB"), QByteArray()));
    QVERIFY(m_rules->write(QStringLiteral("BB"), {"B,10", "1 B,ten"}));
    QVERIFY(m_rules->write(QStringLiteral("PP"), {"X,5"}));
    QVERIFY(m_rules->write(QStringLiteral("PPP"), {"P,-5"}));
    QFile shoes(m_dir.filePath(QStringLiteral("five.txt")));
    QVERIFY(shoes.open(QIODevice::WriteOnly) && shoes.write("PBBBB\n") > 0);
    shoes.close();
    const Ran ran = run({"--rules", m_rules->path(), "--input", shoes.fileName(), "--json", "-"});
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    const QString err = QString::fromLocal8Bit(ran.err);
    QVERIFY2(err.contains(QStringLiteral("\"PB\"")) && err.contains(QStringLiteral("\"BB\"")), ran.err.constData());
    for (const char *rule : {"PP", "PPP"})
        QVERIFY2(err.contains(QStringLiteral("Rule \"%1\" has a bet no table takes").arg(QLatin1String(rule))),
                 ran.err.constData());
    QVERIFY2(err.contains(QStringLiteral("X,5")) && err.contains(QStringLiteral("P,-5")), ran.err.constData());
    const QJsonObject json = QJsonDocument::fromJson(ran.out).object();
    const QJsonArray refused = json.value("refused").toArray();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().toObject().value("name").toString(), QStringLiteral("PB"));
    QHash<QString, QJsonObject> byName;
    for (const QJsonValue &v : json.value("rules").toArray())
        byName.insert(v.toObject().value("name").toString(), v.toObject());
    QCOMPARE(byName.value("PB").value("signals_seen").toInt(), 1);
    QCOMPARE(byName.value("PB").value("games").toInt(), 0);
    const QJsonObject bb = byName.value("BB");
    QVERIFY(bb.value("stake_not_a_number").toString().contains(QStringLiteral("ten")));
    QCOMPARE(bb.value("games").toInt(), 1);
    QCOMPARE(bb.value("bets").toInt(), 1);
    QCOMPARE(bb.value("games_stopped_stake_not_a_number").toInt(), 1);
    QCOMPARE(bb.value("result").toDouble(), 9.5);
}

void TestBacktestProgram::reportPage()
{
    QVERIFY(makeFixture());
    const QString dir = m_dir.filePath(QStringLiteral("report"));
    const Ran ran = run({"--rules", m_rules->path(), "--input", shoeFile(), "--report", dir,
                         "--bankroll", "10", "--shoes-per-session", "1"});
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    QFile page(QDir(dir).filePath(QStringLiteral("index.html")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // The rule's row, the plain statement, the sessions and every picture.
    QVERIFY(html.contains(QStringLiteral("<th>BPB</th>")));
    QVERIFY(html.contains(QStringLiteral("2 recorded shoes show what happened, not an edge.")));
    QVERIFY(html.contains(QStringLiteral("场次")));
    for (const char *picture : {"cumulative", "per-shoe", "per-session", "first-shoe"}) {
        const QString png = QString::fromLatin1(picture) + QStringLiteral(".png");
        QVERIFY2(html.contains(QStringLiteral("src=\"") + png + QLatin1Char('"')), picture);
        QVERIFY2(QImage(QDir(dir).filePath(png)).width() > 100, picture);
    }
}

void TestBacktestProgram::exportReplaysTheSameShoes_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("letters") << "shoes.txt";
    QTest::newRow("CSV") << "shoes.csv";
    QTest::newRow("cards") << "shoes.cards";
}

void TestBacktestProgram::exportReplaysTheSameShoes()
{
    QFETCH(QString, file);
    QVERIFY(makeFixture());
    QVERIFY(m_rules->write(QStringLiteral("PP"), {"P,5.5", "2 B,7.5"}));
    const QString exported = m_dir.filePath(QStringLiteral("out-") + file);
    const Ran simulated = run({"--rules", m_rules->path(), "--shoes", "40", "--seed", "9", "--json", "-",
                               "--export", exported});
    QVERIFY2(simulated.exitCode == 0, simulated.err.constData());
    const Ran replayed = run({"--rules", m_rules->path(), "--input", exported, "--json", "-"});
    QVERIFY2(replayed.exitCode == 0, replayed.err.constData());
    const QJsonObject a = QJsonDocument::fromJson(simulated.out).object();
    const QJsonObject b = QJsonDocument::fromJson(replayed.out).object();
    QCOMPARE(b.value("shoes").toInt(), 40);
    QCOMPARE(b.value("hands").toObject(), a.value("hands").toObject());
    QCOMPARE(b.value("rules").toArray(), a.value("rules").toArray());
    QCOMPARE(b.value("total").toObject().value("result").toDouble(), a.value("total").toObject().value("result").toDouble());
}

void TestBacktestProgram::refusesWithExitCode2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // a part of what stderr says

    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "frobnicate";
    QTest::newRow("a stray argument") << QStringList{"shoes.txt"} << "shoes.txt";
    QTest::newRow("no shoes") << QStringList{"--shoes", "0"} << "--shoes";
    QTest::newRow("shoes no number") << QStringList{"--shoes", "many"} << "many";
    QTest::newRow("nine decks") << QStringList{"--decks", "9"} << "--decks";
    QTest::newRow("no threads") << QStringList{"--threads", "0"} << "--threads";
    QTest::newRow("commission of 150%") << QStringList{"--commission", "1.5"} << "--commission";
    QTest::newRow("bankroll alone") << QStringList{"--bankroll", "100"} << "--shoes-per-session";
    QTest::newRow("a table minimum without a goal") << QStringList{"--bankroll", "100", "--shoes-per-session", "2", "--min-stake", "5"} << "--goal";
    QTest::newRow("a maximum below the minimum")
        << QStringList{"--bankroll", "100", "--shoes-per-session", "2", "--goal", "50", "--min-stake", "5", "--max-stake", "2"} << "--max-stake";
    QTest::newRow("input and shoes") << QStringList{"--input", "x", "--shoes", "5"} << "--input";
    QTest::newRow("missing shoe file") << QStringList{"--input", "@missing"} << "missing.txt";
    QTest::newRow("a bad hand") << QStringList{"--input", "@bad"} << "bad.txt:2:3";
    QTest::newRow("an empty shoe file") << QStringList{"--input", "@empty"} << "empty.txt";
    QTest::newRow("JSON and CSV both to standard output") << QStringList{"--json", "-", "--csv", "-"} << "--csv -";
    QTest::newRow("no commission without totals") << QStringList{"--input", "@shoes", "--no-commission-6"}
                                                  << "--no-commission-6";
    QTest::newRow("missing rule folder") << QStringList{"--rules", "@nofolder"} << "nofolder";
    QTest::newRow("a rule folder without rules") << QStringList{"--rules", "@emptyfolder"} << "请先输入规则";
}

void TestBacktestProgram::refusesWithExitCode2()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // What the program says reaches stderr in the system code page.
    if (!codePageHolds(message))
        DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE();
    QVERIFY(makeFixture());
    QFile bad(m_dir.filePath("bad.txt"));
    QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("BPT\nBPXB\n") > 0);
    bad.close();
    QFile empty(m_dir.filePath("empty.txt"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(QDir().mkpath(m_dir.filePath("emptyfolder")));
    // "@name" stands for a file of the fixture; every run gets the rules.
    QStringList args;
    for (const QString &a : arguments)
        args << (a.startsWith('@') ? m_dir.filePath(a.mid(1) + (a.contains("folder") ? "" : ".txt")) : a);
    if (!args.contains("--rules"))
        args << "--rules" << m_rules->path();
    const Ran ran = run(args);
    QCOMPARE(ran.exitCode, 2);
    QVERIFY2(QString::fromLocal8Bit(ran.err).contains(message), ran.err.constData());
    QVERIFY(ran.out.isEmpty());
}

void TestBacktestProgram::noCommissionPlaysShoesWithTotals()
{
    // Shoes of letters are refused (see above); cards know the banker's total.
    QVERIFY(makeFixture());
    QFile cards(m_dir.filePath(QStringLiteral("cards.txt")));
    QVERIFY(cards.open(QIODevice::WriteOnly) && cards.write("cards: 9 K K K 2 3 4 4\n") > 0);
    cards.close();
    const Ran ran = run({"--rules", m_rules->path(), "--input", cards.fileName(), "--no-commission-6", "--json", "-"});
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    QCOMPARE(QJsonDocument::fromJson(ran.out).object().value("shoes").toInt(), 1);
}

void TestBacktestProgram::csvToStandardOutput()
{
    // The rows on standard output, the table on standard error.
    QVERIFY(makeFixture());
    const Ran ran = run({"--rules", m_rules->path(), "--input", shoeFile(), "--csv", "-"});
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    const QList<QByteArray> rows = ran.out.split('\n');
    QVERIFY2(rows.first().startsWith("rule,signals_seen,"), ran.out.constData());
    QVERIFY2(rows.at(1).startsWith("BPB,4,4,10,"), ran.out.constData());
    QVERIFY(ran.err.contains("all rules"));
}

void TestBacktestProgram::outputFaults_data()
{
    // Where the outputs go: "device" (a device of the test's own, as
    // /dev/null), "device link" (a link to it), "fifo" (a pipe with a
    // reader), "link" (a link to a regular file), "full disk" and "nearly
    // full disk" (a small disk, filled up, holding an older output), "full
    // stdout" (standard output is /dev/full), "/dev/full" (the output itself).
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("options"); // "@" stands for the output's path
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("told");   // pieces of standard error

    const QStringList none;
    const QStringList full{"No space left on device"};
    QTest::newRow("device: --json, --csv, --export") << "device" << QStringList{"--json", "@", "--csv", "@", "--export", "@"} << 0 << none;
    QTest::newRow("device link: --json, --export") << "device link" << QStringList{"--json", "@", "--export", "@"} << 0 << none;
    QTest::newRow("fifo: --json") << "fifo" << QStringList{"--json", "@"} << 0 << none;
    QTest::newRow("fifo: --export") << "fifo" << QStringList{"--export", "@"} << 0 << none;
    QTest::newRow("link to a file: --csv") << "link" << QStringList{"--csv", "@"} << 0 << none;
    QTest::newRow("link to a report folder: --report") << "link" << QStringList{"--report", "@"} << 0 << none;
    QTest::newRow("full disk: --json") << "full disk" << QStringList{"--json", "@"} << 3 << full;
    QTest::newRow("full disk: --csv") << "full disk" << QStringList{"--csv", "@"} << 3 << full;
    QTest::newRow("full disk: --export") << "full disk" << QStringList{"--export", "@"} << 3 << full;
    QTest::newRow("full disk: --report") << "full disk" << QStringList{"--report", "@"} << 3 << full;
    QTest::newRow("nearly full disk: --report") << "nearly full disk" << QStringList{"--report", "@"} << 3 << full;
    QTest::newRow("/dev/full: --json") << "/dev/full" << QStringList{"--json", "@"} << 3 << QStringList{"/dev/full", "No space left on device"};
    QTest::newRow("/dev/full as standard output: the table") << "full stdout" << none << 3 << QStringList{"standard output", "No space left on device"};
    QTest::newRow("/dev/full as standard output: --json -") << "full stdout" << QStringList{"--json", "-"} << 3 << QStringList{"standard output", "No space left on device"};
    QTest::newRow("/dev/full as standard output: --csv -") << "full stdout" << QStringList{"--csv", "-"} << 3 << QStringList{"standard output", "No space left on device"};
}

// Every output is checked to its end: a device or a pipe is written in
// place and stays what it is, a file is replaced whole or stays as it was,
// and an output that cannot be written ends the run with exit code 3 and
// the system's reason, naming it.
void TestBacktestProgram::outputFaults()
{
#ifndef Q_OS_UNIX
    QSKIP("devices, pipes and small disks are made with Unix calls");
#else
    QFETCH(QString, place);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, told);
    QVERIFY(makeFixture());
    QTemporaryDir work; // each row's outputs in a folder of their own
    QVERIFY(work.isValid());
    const bool report = options.contains(QStringLiteral("--report"));
    const QString device = work.filePath(QStringLiteral("null"));
    QString output = work.filePath(QStringLiteral("out"));
    std::unique_ptr<SmallDisk> disk;
    QByteArray older;
    QStringList olderEntries;
    std::unique_ptr<QThread> reader;
    QByteArray readBack;
    if (place.startsWith(QLatin1String("device"))) {
        // Of the test's own, so that a fault replaces no device of the system's.
        if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("a device is made with mknod, which only root may call");
        output = device;
        if (place == QLatin1String("device link")) {
            output = work.filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(device, output));
        }
    } else if (place == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(output).constData(), 0644) == 0);
        reader.reset(QThread::create([&] {
            QFile fifo(output);
            if (fifo.open(QIODevice::ReadOnly))
                readBack = fifo.readAll();
        }));
        reader->start();
    } else if (place == QLatin1String("link")) {
        // Elsewhere than the link, as a link is made to be.
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("elsewhere"))));
        QVERIFY(QFile::link(work.filePath(report ? QStringLiteral("elsewhere/report") : QStringLiteral("elsewhere/target.csv")), output));
        if (report) {
            QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("elsewhere/report"))));
            QFile old(work.filePath(QStringLiteral("elsewhere/report/index.html")));
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        }
    } else if (place.endsWith(QLatin1String("full disk"))) {
        disk = std::make_unique<SmallDisk>(work.filePath(QStringLiteral("disk")));
        if (!disk->mounted())
            QSKIP("a full disk is made with a small tmpfs, which only root may mount");
        output = work.filePath(QStringLiteral("disk/out"));
        // An older output, which must come through whole.
        if (report) {
            const Ran first = run({"--rules", m_rules->path(), "--input", shoeFile(), "--report", output});
            QVERIFY2(first.exitCode == 0, first.err.constData());
            older = RuleFolder::bytesOf(output + QStringLiteral("/index.html"));
            olderEntries = QDir(output).entryList(QDir::Files, QDir::Name);
        } else {
            older = "the older output\n";
            QFile f(output);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(older) == older.size());
        }
        disk->fill(place.startsWith(QLatin1String("nearly")) ? 24 * 1024 : 0);
    } else if (place == QLatin1String("/dev/full")) {
        output = QStringLiteral("/dev/full");
    }
    QStringList args{"--rules", m_rules->path(), "--input", shoeFile()};
    for (const QString &o : options)
        args << (o == QLatin1String("@") ? output : o);

    QProcess process;
    if (place == QLatin1String("full stdout"))
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(DQ_BACKTEST_PROGRAM), args);
    QVERIFY(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    if (reader)
        QVERIFY(reader->wait(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, err.constData());
    for (const QString &piece : told)
        QVERIFY2(QString::fromLocal8Bit(err).contains(piece), err.constData());
    QVERIFY2(!err.contains("Unknown error"), err.constData());

    struct stat st {};
    if (place.startsWith(QLatin1String("device"))) {
        QVERIFY(::stat(QFile::encodeName(device).constData(), &st) == 0 && S_ISCHR(st.st_mode));
        if (place == QLatin1String("device link"))
            QVERIFY(QFileInfo(output).isSymLink());
    } else if (place == QLatin1String("fifo")) {
        QVERIFY(::lstat(QFile::encodeName(output).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QVERIFY2(readBack.startsWith(options.first() == QLatin1String("--json") ? "{" : "B"), readBack.constData());
    } else if (place == QLatin1String("link")) {
        QVERIFY(QFileInfo(output).isSymLink());
        if (report)
            QVERIFY(RuleFolder::bytesOf(work.filePath(QStringLiteral("elsewhere/report/index.html"))).startsWith("<!"));
        else
            QVERIFY(RuleFolder::bytesOf(work.filePath(QStringLiteral("elsewhere/target.csv"))).startsWith("rule,"));
        // Nothing half made is left beside the link or its end.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("elsewhere"), QStringLiteral("out")}));
        QCOMPARE(QDir(work.filePath(QStringLiteral("elsewhere"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{report ? QStringLiteral("report") : QStringLiteral("target.csv")});
    } else if (disk) {
        if (report) {
            QVERIFY2(QString::fromLocal8Bit(err).contains(QDir::toNativeSeparators(output)), err.constData());
            QCOMPARE(RuleFolder::bytesOf(output + QStringLiteral("/index.html")), older);
            QCOMPARE(QDir(output).entryList(QDir::Files, QDir::Name), olderEntries);
        } else {
            QVERIFY2(QString::fromLocal8Bit(err).contains(QStringLiteral("\"%1\"").arg(output)), err.constData());
            QCOMPARE(RuleFolder::bytesOf(output), older);
        }
        // Nothing half written is left beside it.
        QCOMPARE(QDir(work.filePath(QStringLiteral("disk"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("out")}));
    }
#endif
}

// The reader of standard output goes away early (`| head`): the run ends
// without a word of complaint, its other outputs written.
void TestBacktestProgram::closedPipeEndsQuietly()
{
#ifdef Q_OS_WIN
    QSKIP("the pipe is closed by Unix's head, which Windows lacks");
#endif
    QVERIFY(makeFixture());
    const QString json = m_dir.filePath(QStringLiteral("figures.json"));
    QProcess program, head;
    program.setStandardOutputProcess(&head);
    head.start(QStringLiteral("head"), {"-c", "1"});
    program.start(QStringLiteral(DQ_BACKTEST_PROGRAM),
                  {"--rules", m_rules->path(), "--shoes", "3000", "--seed", "1", "--export", "-", "--json", json});
    QVERIFY(head.waitForFinished(60000));
    QVERIFY(program.waitForFinished(60000));
    const QByteArray err = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, err.constData());
    QVERIFY2(!err.contains("Cannot write") && !err.contains("pipe"), err.constData());
    QVERIFY(RuleFolder::bytesOf(json).startsWith("{"));
}

void TestBacktestProgram::helpAndVersion()
{
    const Ran help = run({"--help"});
    QCOMPARE(help.exitCode, 0);
    for (const char *option : {"--rules", "--input", "--shoes", "--decks", "--seed", "--threads", "--commission",
                               "--no-commission-6", "--carry-over", "--bankroll", "--shoes-per-session", "--json",
                               "--csv", "--report", "--export"})
        QVERIFY2(help.out.contains(option), option);
    const Ran version = run({"--version"});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.contains("1.0"));
}

void TestBacktestProgram::withoutArgumentsTheWindowOpens()
{
    // Started as from a menu: the window stays open, and nothing is
    // played, printed or written until the user asks.
    QVERIFY(makeFixture());
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DQ_RULES_DIR"), m_rules->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(DQ_BACKTEST_PROGRAM), QStringList());
    QVERIFY(process.waitForStarted());
    QVERIFY2(!process.waitForFinished(2000), process.readAllStandardError().constData());
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QDir(m_rules->parentPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"Rules"});
    QCOMPARE(m_rules->names(), QStringList{"BPB"});
    process.kill();
    QVERIFY(process.waitForFinished());
}

void TestBacktestProgram::ruleFolderOfTheMainProgram_data()
{
    QTest::addColumn<bool>("ruleStored");
    QTest::newRow("the main program's rule") << true;
    QTest::newRow("no rule stored yet") << false;
}

// Started without --rules where no "Rules" can be beside it, the backtest
// plays the rules of the main program's per-user folder, and makes no
// folder of its own there.
void TestBacktestProgram::ruleFolderOfTheMainProgram()
{
#ifndef Q_OS_UNIX
    QSKIP("the per-user data folder is moved for a test through XDG_DATA_HOME");
#else
    QFETCH(bool, ruleStored);
    QVERIFY(makeFixture());
    QTemporaryDir place;
    QVERIFY(place.isValid());
    // A copy of the program, beside a file that keeps "Rules" from being made.
    const QString program = place.filePath(QStringLiteral("bin/DorvaneQuilletBacktest"));
    QVERIFY(QDir().mkpath(place.filePath(QStringLiteral("bin"))));
    QVERIFY(QFile::copy(QStringLiteral(DQ_BACKTEST_PROGRAM), program));
    QFile blocker(place.filePath(QStringLiteral("bin/Rules")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString data = place.filePath(QStringLiteral("data"));
    const QString perUser = data + QStringLiteral("/DorvaneQuillet/Rules");
    if (ruleStored) {
        QVERIFY(QDir().mkpath(perUser));
        QVERIFY(QFile::copy(m_rules->file(QStringLiteral("BPB")), perUser + QStringLiteral("/BPB")));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DQ_RULES_DIR"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("HOME"), place.filePath(QStringLiteral("home")));

    const Ran ran = run({"--input", shoeFile(), "--json", "-"}, program, environment);
    if (ruleStored) {
        QVERIFY2(ran.exitCode == 0, ran.err.constData());
        const QJsonObject json = QJsonDocument::fromJson(ran.out).object();
        QCOMPARE(json.value("rules").toArray().size(), 1);
        QCOMPARE(json.value("rules").toArray().first().toObject().value("name").toString(), QStringLiteral("BPB"));
        QCOMPARE(json.value("rules").toArray().first().toObject().value("bets").toInt(), 10);
    } else {
        QCOMPARE(ran.exitCode, 2);
        QVERIFY2(QString::fromLocal8Bit(ran.err).contains(QStringLiteral("\"%1\"").arg(perUser)), ran.err.constData());
    }
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("DorvaneQuillet")});
    QCOMPARE(QDir(place.filePath(QStringLiteral("bin"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("DorvaneQuilletBacktest"), QStringLiteral("Rules")}));
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
#endif
}

void TestBacktestProgram::speaksTheSystemLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language"); // the statement's, in the JSON
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("unwritable"); // an output that is a folder; %1 the folder

    QTest::newRow("Chinese") << "zh_CN.UTF-8" << "zh" << "记录的牌靴：" << "--decks 必须是 1 到 8，不能是“9”。"
                             << "无法写入“%1”：它是一个文件夹";
    QTest::newRow("Chinese of Taiwan") << "zh_TW.UTF-8" << "zh" << "记录的牌靴：" << "--decks 必须是 1 到 8，不能是“9”。"
                                       << "无法写入“%1”：它是一个文件夹";
    QTest::newRow("English") << "en_US.UTF-8" << "en" << "recorded shoes: " << "--decks must be 1 to 8, not \"9\"."
                             << "Cannot write \"%1\": it is a folder";
    QTest::newRow("German") << "de_DE.UTF-8" << "en" << "recorded shoes: " << "--decks must be 1 to 8, not \"9\"."
                            << "Cannot write \"%1\": it is a folder";
}

// The terminal follows the system's language: the table, the verdict and
// the messages; the JSON keeps both languages whatever it speaks.
void TestBacktestProgram::speaksTheSystemLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, heading);
    QFETCH(QString, refusal);
    QFETCH(QString, unwritable);
    QVERIFY(makeFixture());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    environment.remove(QStringLiteral("LANGUAGE"));
    QTemporaryDir out;
    const QString json = out.filePath(QStringLiteral("run.json"));
    const Ran ran = run({"--rules", m_rules->path(), "--input", shoeFile(), "--json", json}, QStringLiteral(DQ_BACKTEST_PROGRAM),
                        environment);
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    const QString table = QString::fromUtf8(ran.out);
    QVERIFY2(table.startsWith(heading), ran.out.constData());
    QFile file(json);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject statement = QJsonDocument::fromJson(file.readAll()).object().value("statement").toObject();
    QCOMPARE(statement.value("zh").toArray().size(), statement.value("en").toArray().size());
    for (const QJsonValue &sentence : statement.value(language).toArray())
        QVERIFY2(table.contains(sentence.toString()), qPrintable(sentence.toString()));
    const QString other = language == QLatin1String("zh") ? QStringLiteral("en") : QStringLiteral("zh");
    QVERIFY(!table.contains(statement.value(other).toArray().first().toString()));

    // The table's columns line up on a terminal, where a Chinese character
    // takes two columns: the heading is as wide as each rule's row.
    const auto shown = [](const QString &line) {
        int width = 0;
        for (const QChar c : line)
            width += c.unicode() >= 0x2E80 ? 2 : 1;
        return width;
    };
    const QStringList lines = table.split(QLatin1Char('\n'));
    const qsizetype headingLine = lines.indexOf(QRegularExpression(QStringLiteral("^(rule|规则) .* z$")));
    QVERIFY2(headingLine > 0 && headingLine + 2 < lines.size(), ran.out.constData());
    for (qsizetype row = headingLine + 1; row <= headingLine + 2; ++row)
        QVERIFY2(shown(lines[row]) == shown(lines[headingLine]), qPrintable(lines[headingLine] + QLatin1Char('\n') + lines[row]));

    const Ran refused = run({"--decks", "9"}, QStringLiteral(DQ_BACKTEST_PROGRAM), environment);
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(QString::fromUtf8(refused.err).startsWith(refusal), refused.err.constData());

    // An output that cannot be written is told in the same language.
    const Ran unwritten = run({"--rules", m_rules->path(), "--input", shoeFile(), "--json", out.path()},
                              QStringLiteral(DQ_BACKTEST_PROGRAM), environment);
    QCOMPARE(unwritten.exitCode, 3);
    QVERIFY2(QString::fromUtf8(unwritten.err).contains(unwritable.arg(QDir::toNativeSeparators(out.path()))),
             unwritten.err.constData());
}

QTEST_GUILESS_MAIN(TestBacktestProgram)
#include "test_BacktestProgram.moc"
