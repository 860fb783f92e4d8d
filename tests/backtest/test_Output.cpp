// The figures as the program writes them: JSON that is the same for a run on
// one thread as on several, intervals from one draw that read n/a, and the
// rules by name, in the summary as in JSON.

#include "backtest/Output.h"
#include "shoes/Dealer.h"
#include "simulation/Run.h"
#include "simulation/Summary.h"
#include "fixtures/RuleFolder.h"
#include "support/SummaryOfDraws.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace backtest;

// Feeds summaries built by hand or from real runs to the JSON and table writers and compares what
// they write. The interval and rule-order checks play no shoe: one takes its summary from
// summaryOfDraws, the other from an empty tally. The thread check plays the same 1200 shoes
// repeatedly and compares whole JSON texts. Each slot builds its own rules, options and run, so
// they can run in any order.
class TestOutput : public QObject
{
    Q_OBJECT

private slots:
    void intervalFromOneDraw_data();
    void intervalFromOneDraw();
    void rulesListedByName();
    void sameFiguresOnAnyNumberOfThreads_data();
    void sameFiguresOnAnyNumberOfThreads();
};

namespace {

// The digits before a bet are the results so far, 1 for a win and 2 for a loss: "1.2 P,20" follows
// a win, then a loss. There is no "2.1", so a win on "2 B,20" ends the game.
const QStringList readmePlan{"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"};

} // namespace

void TestOutput::intervalFromOneDraw_data()
{
    QTest::addColumn<int>("shoes");
    QTest::newRow("one shoe") << 1;
    QTest::newRow("100 shoes") << 100;
}

void TestOutput::intervalFromOneDraw()
{
    QFETCH(int, shoes);
    const Summary summary = summaryOfDraws(shoes, -3.0, true);
    // From one draw an interval has no width to give.
    const QJsonObject perShoe = toJson(summary, RunSettingsText()).value("total").toObject().value("result_per_shoe").toObject();
    // A missing key would give an undefined value, for which isNull() is false, so the one-shoe
    // row also proves that "low" is written.
    QCOMPARE(perShoe.value("low").isNull(), shoes == 1);
    QCOMPARE(tableText(summary).contains(QStringLiteral("-3.00 [n/a, n/a]")), shoes == 1);
}

void TestOutput::rulesListedByName()
{
    // The folder's order, which is none in particular.
    std::vector<Rule> listed;
    for (const char *name : {"PB", "BPP", "B", "PPPX", "BP"}) {
        Rule rule;
        // Only the name is set, since no shoe is played and just the order matters.
        rule.name = QString::fromLatin1(name);
        listed.push_back(rule);
    }
    const RuleSet rules = RuleSet::fromRules(listed);
    RunResult run;
    // An empty tally with a place for each rule is enough for summarize here.
    run.tally = std::make_unique<Tally>(rules.ruleCount());
    const Summary summary = summarize(rules, PlayOptions(), run, true);
    QStringList names;
    for (const Figures &f : summary.rules)
        names << f.name;
    // Plain alphabetical order, where a name comes before the longer ones it begins: B, BP, BPP.
    QCOMPARE(names, (QStringList{"B", "BP", "BPP", "PB", "PPPX"}));
    QStringList inJson;
    for (const QJsonValue &v : toJson(summary, RunSettingsText()).value("rules").toArray())
        inJson << v.toObject().value("name").toString();
    QCOMPARE(inJson, names);
}

void TestOutput::sameFiguresOnAnyNumberOfThreads_data()
{
    QTest::addColumn<bool>("carryOver");
    QTest::addColumn<bool>("sessions");
    QTest::newRow("each shoe alone") << false << false;
    QTest::newRow("carried over, in sessions") << true << true;
}

void TestOutput::sameFiguresOnAnyNumberOfThreads()
{
    QFETCH(bool, carryOver);
    QFETCH(bool, sessions);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), readmePlan));
    QVERIFY(dir.write(QStringLiteral("PP"), {"P,5.5", "2 B,7.5"}));
    QVERIFY(dir.write(QStringLiteral("BBBB"), {"P,3", "1 P,6", "2 P,6"}));
    const RuleSet rules = RuleSet::load().value;
    PlayOptions options;
    options.carryOver = carryOver;
    if (sessions) {
        options.shoesPerSession = 7;
        options.bankroll = 150;
        options.goal = 100;
    }
    ShoeSupply supply;
    supply.count = 1200;
    // With sessions a block of 21 shoes holds three whole sessions of 7. The 1200 shoes then make
    // 57 blocks and a last one of 3 shoes; without sessions they make 24 blocks of 50.
    supply.blockShoes = sessions ? 21 : 50;
    // Each call makes a dealer of its own, kept alive by the function returned. A shoe is asked
    // for by its number n and not by turn, so it does not matter which thread deals it.
    supply.makeDealer = [] {
        auto dealer = std::make_shared<Dealer>(ShoeRules());
        return DealShoe([dealer](quint64 n, Shoe &hands) { dealer->deal(42, n, hands); });
    };
    QByteArray first;
    for (const int threads : {1, 2, 5}) {
        RunControl control;
        control.threads = threads;
        const RunResult run = runShoes(rules, options, supply, control);
        QCOMPARE(run.tally->shoes, supply.count);
        QJsonObject json = toJson(summarize(rules, options, run, false), RunSettingsText());
        // The two figures that depend on the clock would differ between runs, so they go before
        // the comparison.
        json.remove(QStringLiteral("seconds"));
        json.remove(QStringLiteral("hands_per_second"));
        // The curve is folded into one number, its count of points plus its final money: 100
        // points ending at -250 give -150.
        json.insert(QStringLiteral("curve"), double(run.tally->curve.points.size()) + run.tally->curve.points.back().money);
        const QByteArray text = QJsonDocument(json).toJson();
        // The run on one thread comes first and is the reference for those on 2 and 5.
        if (first.isEmpty())
            first = text;
        else
            QCOMPARE(text, first);
    }
    QCOMPARE(first.contains("\"sessions\""), sessions);
}

QTEST_GUILESS_MAIN(TestOutput)
#include "test_Output.moc"
