#include "fixtures/RuleFolder.h"
#include "support/MessageCapture.h"
#include "support/CodePage.h"
#include "support/Platform.h"
#include "rules/RuleFolder.h"
#include "play/frmMain.h"
#include "ui/UiStyle.h"
#include "rules/modCommon.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString GameOver = QStringLiteral("没有分支了，游戏结束。本局战果为：");
const QString NoRules = QStringLiteral("请先输入规则。");

} // namespace

// Plays through the real buttons and boxes of the main window, with a rule
// folder of its own and the message boxes captured.
class TestFrmMain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typicalGame();
    void workedPlan_data();
    void workedPlan();
    void matching_data();
    void matching();
    void roadBoxNotification();
    void typingRunsMatchingOnTheRoad();
    void longRoadIsWholeForTheUser_data();
    void longRoadIsWholeForTheUser();
    void longRoadRunsMatchingOnEveryChange_data();
    void longRoadRunsMatchingOnEveryChange();
    void typingRestartsThePendingPlan();
    void backRestartsThePendingPlan();
    void matchingRefreshesTheLogBox_data();
    void matchingRefreshesTheLogBox();
    void resetRunsMatchingThenReadsTheNames_data();
    void resetRunsMatchingThenReadsTheNames();
    void resetWhileBetPending();
    void newGameKeepsTheRuleNames();
    void lastRuleDeletedLeavesNoRules();
    void logAcrossGamesAndAfterReset();
    void logBoxTouchedByTheUser_data();
    void logBoxTouchedByTheUser();
    void activationReloadsNames();
    void deletedRuleKeepsItsPlanInPlay();
    void moreRulesThanA16BitCount();
    void unusableMatchedRuleIsRefused_data();
    void unusableMatchedRuleIsRefused();
    void unplaceableRecordShortensThePlan();
    void stakeThatIsNoNumberIsRefused_data();
    void stakeThatIsNoNumberIsRefused();
    void scoreOverflowIsRefused();
    void malformedPlaceStopsThePlan_data();
    void malformedPlaceStopsThePlan();
    void ruleFolderThatCannotBeCreated();
    void ruleFolderLostBeforeActivation();
    void startUpPaintsFirst_data();
    void startUpPaintsFirst();
    void settingButtonCallsTheOpener();

private:
    void writeRule(const QString &name, const QByteArray &content);
    void createWindow();
    void click(const char *name);
    void activateElsewhereAndBack();
    // Presses 庄 or 闲 for each letter of `hands`.
    void press(const QString &hands);
    // The bet display, read as the user reads it: "" while hidden.
    QString shownBet() const;
    // The window's controls, found by their names.
    QPushButton *button(const char *name) const { return control<QPushButton>(name); }
    QLineEdit *edit(const char *name) const { return control<QLineEdit>(name); }
    QPlainTextEdit *logBox(const char *name) const { return control<QPlainTextEdit>(name); }
    QLabel *label(const char *name) const { return control<QLabel>(name); }
    template <typename T>
    T *control(const char *name) const
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("the main window has no control named %s", name);
        return found;
    }

    std::unique_ptr<RuleFolder> m_dir;
    std::unique_ptr<MessageCapture> m_messages;
    std::unique_ptr<frmMain> w;
};

void TestFrmMain::init()
{
    // Made by the window when it first reads the names.
    m_dir = std::make_unique<RuleFolder>(RuleFolder::Start::NotMade);
    QVERIFY(m_dir->isValid());
    m_messages = std::make_unique<MessageCapture>();
}

void TestFrmMain::cleanup()
{
    w.reset();
    m_messages.reset();
    m_dir.reset();
}

void TestFrmMain::writeRule(const QString &name, const QByteArray &content)
{
    QVERIFY(m_dir->writeBytes(name, content));
}

void TestFrmMain::createWindow()
{
    w = std::make_unique<frmMain>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestFrmMain::click(const char *name)
{
    auto *button = w->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestFrmMain::press(const QString &hands)
{
    // Plain clicks: thousands of hands in a moment.
    QPushButton *banker = button("cmdA");
    QPushButton *player = button("cmdB");
    for (const QChar hand : hands)
        (hand == QLatin1Char('B') ? banker : player)->click();
}

void TestFrmMain::activateElsewhereAndBack()
{
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!w->isActiveWindow());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

QString TestFrmMain::shownBet() const
{
    const QStringList parts{"Label4", "lblStake", "Label5", "lblCount"};
    QString text;
    for (const QString &name : parts) {
        auto *label = w->findChild<QLabel *>(name);
        if (!label || !label->isVisible())
            return QString();
        text += label->text();
    }
    return text;
}

// Waiting for a signal: B and P enabled, win and lose disabled.
#define VERIFY_WAITING()                                                                                               \
    do {                                                                                                               \
        QVERIFY(button("cmdA")->isEnabled());                                                                                 \
        QVERIFY(button("cmdB")->isEnabled());                                                                                 \
        QVERIFY(!button("cmdWin")->isEnabled());                                                                              \
        QVERIFY(!button("cmdLost")->isEnabled());                                                                             \
        QCOMPARE(shownBet(), QString());                                                                               \
    } while (false)

#define VERIFY_PENDING(bet)                                                                                            \
    do {                                                                                                               \
        QVERIFY(!button("cmdA")->isEnabled());                                                                                \
        QVERIFY(!button("cmdB")->isEnabled());                                                                                \
        QVERIFY(button("cmdWin")->isEnabled());                                                                               \
        QVERIFY(button("cmdLost")->isEnabled());                                                                              \
        QCOMPARE(shownBet(), QString(bet));                                                                            \
    } while (false)

void TestFrmMain::typicalGame()
{
    writeRule("BPB", "B,10\r\n1 P,20\r\n");
    createWindow();
    QCOMPARE(m_messages->count(), 0);
    VERIFY_WAITING();

    click("cmdA");
    click("cmdB");
    VERIFY_WAITING();
    click("cmdA");
    QCOMPARE(edit("txtInput")->text(), QStringLiteral("BPB"));
    VERIFY_PENDING("下注到B，注码10");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（BPB）信号"));

    click("cmdWin");
    QCOMPARE(edit("txtScore")->text(), QStringLiteral("10"));
    VERIFY_PENDING("下注到P，注码20");

    click("cmdWin");
    QCOMPARE(m_messages->texts(), QStringList{GameOver + "30"});
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（BPB）信号,本局战果为30"));
    QCOMPARE(edit("txtInput")->text(), QString());
    QCOMPARE(edit("txtScore")->text(), QString());
    VERIFY_WAITING();

    // The next game starts on an empty road with a score of 0.
    click("cmdA");
    click("cmdB");
    VERIFY_WAITING();
    click("cmdA");
    VERIFY_PENDING("下注到B，注码10");
    click("cmdLost");
    QCOMPARE(m_messages->last(), GameOver + "-10");
}

void TestFrmMain::workedPlan_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("presses");    // W or L
    QTest::addColumn<QStringList>("after");  // score box, then bet display, after each press but the last
    QTest::addColumn<QString>("finalScore");
    QTest::addColumn<QString>("finalLog");

    const QByteArray worked = "B,10\r\n1 P,20\r\n1.1 B,40\r\n1.2 P,20\r\n2 B,20\r\n2.2 B,40\r\n";
    const QByteArray loseFirst = "B,10\r\n2 B,20\r\n2.2 B,40\r\n1 P,20\r\n1.1 B,40\r\n1.2 P,20\r\n";
    const QString log = QStringLiteral("出现（B）信号");

    QTest::newRow("win, lose, win") << worked << "WLW"
                                    << QStringList{"10", "下注到P，注码20", "-10", "下注到P，注码20"} << "10"
                                    << log + ",本局战果为10";
    QTest::newRow("lose, win: no branch for it") << worked << "LW" << QStringList{"-10", "下注到B，注码20"} << "10"
                                                 << log;
    QTest::newRow("lose branch first in the file") << loseFirst << "WLW"
                                                   << QStringList{"10", "下注到P，注码20", "-10", "下注到P，注码20"}
                                                   << "10" << log + ",本局战果为10";
    QTest::newRow("one-line plan, win") << QByteArray("B,10\r\n") << "W" << QStringList{} << "10"
                                        << log + ",本局战果为10";
    QTest::newRow("one-line plan, lose") << QByteArray("B,10\r\n") << "L" << QStringList{} << "-10"
                                         << log + ",本局战果为-10";
    QTest::newRow("stake 2.5 rounds to even") << QByteArray("P,2.5\r\n1 P,2.5\r\n") << "WW"
                                              << QStringList{"2", "下注到P，注码2.5"} << "4"
                                              << log + ",本局战果为4";
    // A branch whose bet does not split into side and stake announces the
    // bet before it again, and play goes on from that branch.
    QTest::newRow("branch bet without a comma") << QByteArray("B,10\r\n1 P\r\n") << "WW"
                                                << QStringList{"10", "下注到B，注码10"} << "20"
                                                << log + ",本局战果为20";
    QTest::newRow("branch bet with two commas") << QByteArray("B,10\r\n2 P,20,5\r\n") << "LL"
                                                << QStringList{"-10", "下注到B，注码10"} << "-20"
                                                << log + ",本局战果为-20";
}

void TestFrmMain::workedPlan()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, presses);
    QFETCH(QStringList, after);
    QFETCH(QString, finalScore);
    QFETCH(QString, finalLog);

    writeRule("B", file);
    createWindow();
    click("cmdA");
    QVERIFY(button("cmdWin")->isEnabled());

    // While the game's result is on screen, the new game has not begun and
    // the log has not yet been given the result.
    QString logWhileShown, scoreWhileShown;
    bool pendingWhileShown = false;
    m_messages->whileShown = [&](const QString &) {
        logWhileShown = logBox("txtOutput")->toPlainText();
        scoreWhileShown = edit("txtScore")->text();
        pendingWhileShown = button("cmdWin")->isEnabled();
    };

    for (int i = 0; i < presses.size(); ++i) {
        click(presses.at(i) == QLatin1Char('W') ? "cmdWin" : "cmdLost");
        if (i + 1 < presses.size()) {
            QCOMPARE(m_messages->count(), 0);
            QCOMPARE(edit("txtScore")->text(), after.at(2 * i));
            VERIFY_PENDING(after.at(2 * i + 1));
        }
    }
    QCOMPARE(m_messages->texts(), QStringList{GameOver + finalScore});
    QCOMPARE(logWhileShown, QStringLiteral("出现（B）信号"));
    QCOMPARE(scoreWhileShown, finalScore);
    QVERIFY(pendingWhileShown);
    QCOMPARE(logBox("txtOutput")->toPlainText(), finalLog);
    VERIFY_WAITING();
    QCOMPARE(edit("txtScore")->text(), QString());
}

void TestFrmMain::matching_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("signal"); // "" for no match

    QTest::newRow("longest of three") << QStringList{"B", "PB", "BPB"} << "PPBPB" << "BPB";
    QTest::newRow("signal longer than road") << QStringList{"BPB", "B"} << "PB" << "B";
    QTest::newRow("lower case never matches") << QStringList{"bpb"} << "BPB" << "";
    QTest::newRow("extension never matches") << QStringList{"BPB.txt"} << "BPB" << "";
    QTest::newRow("end of the road only") << QStringList{"PP"} << "PPB" << "";
    QTest::newRow("whole road") << QStringList{"PPB", "PB"} << "PPB" << "PPB";
}

void TestFrmMain::matching()
{
    QFETCH(QStringList, rules);
    QFETCH(QString, road);
    QFETCH(QString, signal);

    // The road is entered while only a rule that can never match exists;
    // then the rules are read in, and a key typed into the road box runs
    // matching on the whole road at once.
    writeRule("X", "B,99\r\n");
    createWindow();
    for (const QChar letter : road)
        click(letter == QLatin1Char('B') ? "cmdA" : "cmdB");
    QCOMPARE(edit("txtInput")->text(), road);
    VERIFY_WAITING();

    // Each rule's stake is its position in the list, so the display tells
    // which one was taken.
    QVERIFY(QFile::remove(RuleFiles::ruleFilePath("X")));
    for (int i = 0; i < rules.size(); ++i)
        writeRule(rules.at(i), "B," + QByteArray::number(i + 1) + "\r\n");
    modCommon::RulesChanged = 1;
    activateElsewhereAndBack();

    QTest::keyClicks(edit("txtInput"), QStringLiteral("x"));
    QCOMPARE(m_messages->count(), 0);
    if (signal.isEmpty()) {
        VERIFY_WAITING();
        QCOMPARE(logBox("txtOutput")->toPlainText(), QString());
    } else {
        VERIFY_PENDING("下注到B，注码" + QString::number(rules.indexOf(signal) + 1));
        QCOMPARE(logBox("txtOutput")->toPlainText(), "出现（" + signal + "）信号");
    }
    // The typed letter never joined the road.
    click("cmdBack");
    QCOMPARE(edit("txtInput")->text(), road.chopped(1));
}

void TestFrmMain::roadBoxNotification()
{
    // Without rules every run of matching says so, which makes each change
    // notification of the road box visible.
    createWindow();
    QCOMPARE(m_messages->count(), 0); // start-up runs no matching

    click("cmdA");
    QCOMPARE(m_messages->texts(), QStringList{NoRules});
    QCOMPARE(edit("txtInput")->text(), QStringLiteral("B"));

    // The same text again raises nothing; a different one raises it inside
    // setText().
    edit("txtInput")->setText(QStringLiteral("B"));
    QCOMPARE(m_messages->count(), 1);
    edit("txtInput")->setText(QStringLiteral("BP"));
    QCOMPARE(m_messages->count(), 2);
    edit("txtInput")->setText(QStringLiteral("B"));
    QCOMPARE(m_messages->count(), 3);

    click("cmdBack");
    QCOMPARE(edit("txtInput")->text(), QString());
    QCOMPARE(m_messages->count(), 4);

    // Back on an empty road does nothing at all, even when the box holds
    // typed text.
    click("cmdBack");
    QCOMPARE(m_messages->count(), 4);
    QTest::keyClicks(edit("txtInput"), QStringLiteral("PP"));
    QCOMPARE(m_messages->count(), 6); // one per key
    click("cmdBack");
    QCOMPARE(m_messages->count(), 6);
    QCOMPARE(edit("txtInput")->text(), QStringLiteral("PP"));

    // The next letter puts the road back into the box.
    click("cmdB");
    QCOMPARE(edit("txtInput")->text(), QStringLiteral("P"));
    QCOMPARE(m_messages->count(), 7);
    QCOMPARE(logBox("txtOutput")->toPlainText(), QString());
}

void TestFrmMain::typingRunsMatchingOnTheRoad()
{
    writeRule("BBB", "B,10\r\n");
    createWindow();
    click("cmdB");
    QTest::keyClicks(edit("txtInput"), QStringLiteral("BBB"));
    QCOMPARE(edit("txtInput")->text(), QStringLiteral("PBBB"));
    VERIFY_WAITING(); // matched against the road P, not the box

    // One hand back from the road P, not from the box.
    click("cmdBack");
    QCOMPARE(edit("txtInput")->text(), QString());
    QCOMPARE(m_messages->count(), 0);
}

void TestFrmMain::longRoadIsWholeForTheUser_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("look at it") << "look";
    QTest::newRow("a key in the box") << "key";
    QTest::newRow("a click in the box") << "click";
    QTest::newRow("select all and copy") << "copy";
    QTest::newRow("Tab into the box") << "tab";
    QTest::newRow("a click, then more hands") << "more";
}

// However long the road, the box looks as it does with the whole road in
// it, and whatever the user does there finds the whole road: its text, the
// place clicked, the selection, the clipboard. None of it runs matching.
void TestFrmMain::longRoadIsWholeForTheUser()
{
    QFETCH(QString, action);
    writeRule("PP", "B,10\r\n"); // never matched by B P B P ...
    createWindow();
    const QString road = QStringLiteral("BP").repeated(1500);
    press(road);
    button("cmdA")->setFocus(); // no cursor in the box: pictures compare
    QLineEdit *box = edit("txtInput");
    const QImage shown = box->grab().toImage();

    if (action == QLatin1String("key") || action == QLatin1String("look")) {
        QTest::keyClick(box, Qt::Key_End); // the cursor is at the end already
    } else if (action == QLatin1String("click") || action == QLatin1String("more")) {
        // The box shows the road's end: the letter clicked is near it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QVERIFY(box->cursorPosition() > road.size() - 100);
        QVERIFY(box->cursorPosition() < road.size() - 5);
    } else if (action == QLatin1String("copy")) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), road);
    } else if (action == QLatin1String("tab")) {
        box->setFocus(Qt::TabFocusReason);
        QCOMPARE(box->selectedText(), road);
    }
    QCOMPARE(box->text(), road);
    if (action == QLatin1String("look") || action == QLatin1String("key")) {
        button("cmdA")->setFocus();
        QCOMPARE(box->grab().toImage(), shown);
    }
    if (action == QLatin1String("more")) {
        press(QStringLiteral("BPB"));
        QTest::keyClick(box, Qt::Key_End);
        QCOMPARE(box->text(), road + QStringLiteral("BPB"));
    }
    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(logBox("txtOutput")->toPlainText(), QString());
}

void TestFrmMain::longRoadRunsMatchingOnEveryChange_data()
{
    QTest::addColumn<QString>("hand");
    QTest::newRow("a hand more") << "cmdA";
    QTest::newRow("a hand back") << "cmdBack";
}

// A road of one letter only ends the same after a hand more or one less,
// however long it is: the change still runs matching, as it does on a short
// road.
void TestFrmMain::longRoadRunsMatchingOnEveryChange()
{
    QFETCH(QString, hand);
    writeRule("PP", "B,10\r\n");
    createWindow();
    press(QString(3000, QLatin1Char('B')));
    QCOMPARE(logBox("txtOutput")->toPlainText(), QString());
    // A rule the road ends with appears; the next change matches it.
    writeRule("BBB", "P,30\r\n");
    modCommon::RulesChanged = 1;
    activateElsewhereAndBack();
    click(hand.toLatin1().constData());
    VERIFY_PENDING("下注到P，注码30");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（BBB）信号"));
    QTest::keyClick(edit("txtInput"), Qt::Key_End);
    QCOMPARE(edit("txtInput")->text(), QString(hand == QLatin1String("cmdA") ? 3001 : 2999, QLatin1Char('B')));
}

void TestFrmMain::typingRestartsThePendingPlan()
{
    writeRule("B", "B,10\r\n1 P,20\r\n1.1 B,40\r\n");
    createWindow();
    click("cmdA");
    click("cmdWin");
    VERIFY_PENDING("下注到P，注码20");

    // Typing runs matching on the unchanged road: the plan starts again
    // from its first bet, the signal is logged again, the score runs on.
    QTest::keyClicks(edit("txtInput"), QStringLiteral("x"));
    VERIFY_PENDING("下注到B，注码10");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（B）信号\n出现（B）信号"));
    QCOMPARE(edit("txtScore")->text(), QStringLiteral("10"));
    click("cmdWin");
    QCOMPARE(edit("txtScore")->text(), QStringLiteral("20"));
    VERIFY_PENDING("下注到P，注码20");
}

void TestFrmMain::backRestartsThePendingPlan()
{
    // The road BB is entered before the rule BB exists; BBB then matches
    // it, and "后退" back to BB matches it a second time.
    writeRule("X", "B,99\r\n");
    createWindow();
    click("cmdA");
    click("cmdA");
    writeRule("BB", "B,10\r\n1 P,20\r\n");
    modCommon::RulesChanged = 1;
    activateElsewhereAndBack();
    click("cmdA");
    click("cmdWin");
    VERIFY_PENDING("下注到P，注码20");

    click("cmdBack");
    QCOMPARE(edit("txtInput")->text(), QStringLiteral("BB"));
    VERIFY_PENDING("下注到B，注码10");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（BB）信号\n出现（BB）信号"));
    QCOMPARE(edit("txtScore")->text(), QStringLiteral("10"));
    // From the first bet again: its win branch.
    click("cmdWin");
    QCOMPARE(edit("txtScore")->text(), QStringLiteral("20"));
    VERIFY_PENDING("下注到P，注码20");
    QCOMPARE(m_messages->count(), 0);
}

void TestFrmMain::matchingRefreshesTheLogBox_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("before"); // presses before the log box is typed over: B, P, W, L
    QTest::addColumn<QString>("press");  // the button that changes the road
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("shownLog");

    QTest::newRow("no rules: box left as it was") << QStringList{} << "" << "cmdA" << QStringList{NoRules}
                                                  << "typed";
    QTest::newRow("no match while waiting") << QStringList{"PP"} << "" << "cmdA" << QStringList{} << "";
    QTest::newRow("no match while a bet is pending")
        << QStringList{"B"} << "BW" << "cmdBack" << QStringList{} << QStringLiteral("出现（B）信号");
}

void TestFrmMain::matchingRefreshesTheLogBox()
{
    QFETCH(QStringList, rules);
    QFETCH(QString, before);
    QFETCH(QString, press);
    QFETCH(QStringList, messages);
    QFETCH(QString, shownLog);

    for (const QString &rule : rules)
        writeRule(rule, "B,10\r\n1 P,20\r\n");
    createWindow();
    for (const QChar c : before) {
        const char *button = c == QLatin1Char('B') ? "cmdA" : c == QLatin1Char('P') ? "cmdB"
                                                        : c == QLatin1Char('W') ? "cmdWin" : "cmdLost";
        click(button);
    }
    QCOMPARE(m_messages->count(), 0);
    const bool pending = button("cmdWin")->isEnabled();
    const QString bet = shownBet();
    const QString score = edit("txtScore")->text();

    logBox("txtOutput")->setPlainText(QStringLiteral("typed"));
    click(qPrintable(press));
    QCOMPARE(m_messages->texts(), messages);
    QCOMPARE(logBox("txtOutput")->toPlainText(), shownLog);
    // Nothing else changes.
    QCOMPARE(button("cmdWin")->isEnabled(), pending);
    QCOMPARE(button("cmdLost")->isEnabled(), pending);
    QCOMPARE(button("cmdA")->isEnabled(), !pending);
    QCOMPARE(shownBet(), bet);
    QCOMPARE(edit("txtScore")->text(), score);
    // The plan goes on from the bet that was pending, the last of its plan.
    if (pending) {
        QCOMPARE(bet, QStringLiteral("下注到P，注码20"));
        click("cmdWin");
        QCOMPARE(m_messages->last(), GameOver + QString::number(score.toInt() + 20));
    }
}

void TestFrmMain::resetRunsMatchingThenReadsTheNames_data()
{
    QTest::addColumn<bool>("typed"); // else entered with "庄（B）"
    QTest::newRow("road in the box") << false;
    QTest::newRow("typed text in the box") << true;
}

void TestFrmMain::resetRunsMatchingThenReadsTheNames()
{
    QFETCH(bool, typed);

    // Without rules, the reset's clearing of the road box runs matching,
    // which still knows of no rule: the names are read only afterwards.
    createWindow();
    if (typed)
        QTest::keyClicks(edit("txtInput"), QStringLiteral("x"));
    else
        click("cmdA");
    QCOMPARE(m_messages->texts(), QStringList{NoRules});
    writeRule("B", "B,10\r\n");

    click("cmdReset");
    QCOMPARE(m_messages->texts(), (QStringList{NoRules, NoRules}));
    QCOMPARE(edit("txtInput")->text(), QString());

    // An empty box raises nothing on the next reset.
    click("cmdReset");
    QCOMPARE(m_messages->count(), 2);
    click("cmdA");
    QCOMPARE(m_messages->count(), 2);
    VERIFY_PENDING("下注到B，注码10");
}

void TestFrmMain::resetWhileBetPending()
{
    writeRule("B", "B,10\r\n1 P,20\r\n");
    createWindow();
    click("cmdA");
    click("cmdWin");
    VERIFY_PENDING("下注到P，注码20");
    writeRule("P", "P,5\r\n");

    click("cmdReset");
    QCOMPARE(m_messages->count(), 0);
    QCOMPARE(edit("txtInput")->text(), QString());
    QCOMPARE(logBox("txtOutput")->toPlainText(), QString());
    QCOMPARE(edit("txtScore")->text(), QString());
    VERIFY_WAITING();
    // The names were read again: the new rule matches, on an empty road and
    // from a score of 0.
    click("cmdB");
    VERIFY_PENDING("下注到P，注码5");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（P）信号"));
    click("cmdWin");
    QCOMPARE(m_messages->last(), GameOver + "5");
}

void TestFrmMain::newGameKeepsTheRuleNames()
{
    // A game over clears the game but reads no names: a rule added since
    // is not seen until "重来" (or an activation after a change).
    writeRule("B", "B,10\r\n");
    createWindow();
    click("cmdA");
    click("cmdWin");
    QCOMPARE(m_messages->texts(), QStringList{GameOver + "10"});
    writeRule("P", "P,5\r\n");

    click("cmdB");
    QCOMPARE(m_messages->count(), 1);
    VERIFY_WAITING();

    click("cmdReset");
    click("cmdB");
    VERIFY_PENDING("下注到P，注码5");
}

void TestFrmMain::lastRuleDeletedLeavesNoRules()
{
    // An empty folder leaves the old names in place, but none of them is
    // counted: the road matches nothing and the user is told to add rules.
    writeRule("B", "B,10\r\n");
    createWindow();
    QVERIFY(QFile::remove(RuleFiles::ruleFilePath("B")));
    modCommon::RulesChanged = 1;
    activateElsewhereAndBack();

    click("cmdA");
    QCOMPARE(m_messages->texts(), QStringList{NoRules});
    VERIFY_WAITING();
}

void TestFrmMain::logAcrossGamesAndAfterReset()
{
    writeRule("B", "B,10\r\n");
    writeRule("PP", "P,10\r\n1 P,20\r\n");
    createWindow();

    click("cmdA");
    click("cmdWin"); // game over, with result
    click("cmdB");
    click("cmdB");
    click("cmdLost"); // game over, without result: nothing appended
    click("cmdA");
    QCOMPARE(logBox("txtOutput")->toPlainText(),
             QStringLiteral("出现（B）信号,本局战果为10\n出现（PP）信号\n出现（B）信号"));
    QCOMPARE(logBox("txtOutput")->document()->blockCount(), 3);

    click("cmdReset");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QString());
    click("cmdA");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（B）信号")); // no line break before the first line
}

void TestFrmMain::logBoxTouchedByTheUser_data()
{
    QTest::addColumn<QString>("touch");
    // Matching puts the log back as a whole new text would: over what the
    // user typed, with nothing to undo and the box at its start.
    QTest::newRow("typed at the end") << "type";
    QTest::newRow("undo after a match") << "undo";
    QTest::newRow("cursor moved and text selected") << "select";
}

void TestFrmMain::logBoxTouchedByTheUser()
{
    QFETCH(QString, touch);
    writeRule("B", "B,10\r\n");
    createWindow();
    QPlainTextEdit *box = logBox("txtOutput");
    click("cmdA");
    click("cmdWin"); // 出现（B）信号,本局战果为10
    click("cmdA");
    const QString shown = QStringLiteral("出现（B）信号,本局战果为10\n出现（B）信号");
    QCOMPARE(box->toPlainText(), shown);

    if (touch == QLatin1String("type")) {
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral("x"));
        QCOMPARE(box->toPlainText(), shown + QLatin1Char('x'));
    } else if (touch == QLatin1String("undo")) {
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), shown);
    } else {
        box->moveCursor(QTextCursor::End);
        box->moveCursor(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
        QVERIFY(box->textCursor().hasSelection());
    }
    click("cmdWin"); // a result at the end of the last line
    click("cmdA");   // and a new line
    const QString log = shown + QStringLiteral(",本局战果为10\n出现（B）信号");
    QCOMPARE(box->toPlainText(), log);
    QCOMPARE(box->document()->blockCount(), 3);
    QCOMPARE(box->textCursor().position(), 0);
    QVERIFY(!box->textCursor().hasSelection());
    QVERIFY(!box->document()->isUndoAvailable());
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), log);
}

void TestFrmMain::activationReloadsNames()
{
    createWindow();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    writeRule("B", "B,10\r\n");

    // Without the flag, activation reads nothing.
    activateElsewhereAndBack();
    click("cmdA");
    QCOMPARE(m_messages->texts(), QStringList{NoRules});
    click("cmdBack");
    QCOMPARE(m_messages->count(), 2);

    modCommon::RulesChanged = 1;
    activateElsewhereAndBack();
    QCOMPARE(int(modCommon::RulesChanged), 0);
    click("cmdA");
    QCOMPARE(m_messages->count(), 2);
    VERIFY_PENDING("下注到B，注码10");
}

void TestFrmMain::deletedRuleKeepsItsPlanInPlay()
{
    writeRule("B", "B,10\r\n1 P,20\r\n");
    writeRule("P", "P,10\r\n");
    createWindow();
    click("cmdA");
    QVERIFY(QFile::remove(RuleFiles::ruleFilePath("B")));
    modCommon::RulesChanged = 1;
    activateElsewhereAndBack();

    VERIFY_PENDING("下注到B，注码10");
    click("cmdWin");
    VERIFY_PENDING("下注到P，注码20");
    click("cmdWin");
    QCOMPARE(m_messages->texts(), QStringList{GameOver + "30"});
    // Only P is left to match.
    click("cmdA");
    VERIFY_WAITING();
    click("cmdB");
    VERIFY_PENDING("下注到P，注码10");
    QCOMPARE(m_messages->count(), 1);
}

void TestFrmMain::moreRulesThanA16BitCount()
{
    DQ_SKIP_MANY_FILES_UNDER_WINE();
    // Names that never match fill the folder past 32,767 files; every one
    // of them is read, and the one that matches is still found.
    const int fillers = 32800;
    QDir().mkpath(RuleFiles::ruleDirectory());
    for (int i = 0; i < fillers; ++i) {
        QFile file(RuleFiles::ruleFilePath(QStringLiteral("x%1").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    writeRule("PB", "P,10\r\n");
    createWindow();
    click("cmdB");
    click("cmdA");
    QCOMPARE(m_messages->count(), 0);
    VERIFY_PENDING("下注到P，注码10");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（PB）信号"));
}

void TestFrmMain::unusableMatchedRuleIsRefused_data()
{
    QTest::addColumn<bool>("deleted"); // else emptied
    QTest::newRow("file deleted") << true;
    QTest::newRow("file empty") << false;
}

void TestFrmMain::unusableMatchedRuleIsRefused()
{
    QFETCH(bool, deleted);

    // The plan BP is in play when a rule B, added meanwhile, matches the
    // road after "后退" but cannot be read.
    writeRule("BP", "B,10\r\n1 P,20\r\n1.1 B,40\r\n");
    createWindow();
    click("cmdA");
    click("cmdB");
    click("cmdWin");
    VERIFY_PENDING("下注到P，注码20");

    writeRule("B", deleted ? QByteArray("P,5\r\n") : QByteArray());
    modCommon::RulesChanged = 1;
    activateElsewhereAndBack();
    if (deleted)
        QVERIFY(QFile::remove(RuleFiles::ruleFilePath("B")));

    logBox("txtOutput")->setPlainText(QStringLiteral("typed over"));
    // The log box is refreshed, as after every search, before the user is
    // told about the file.
    QString logWhileShown;
    m_messages->whileShown = [&](const QString &) { logWhileShown = logBox("txtOutput")->toPlainText(); };
    click("cmdBack");
    QCOMPARE(logWhileShown, QStringLiteral("出现（BP）信号"));
    QCOMPARE(m_messages->count(), 1);
    QVERIFY2(m_messages->last().contains(QStringLiteral("“B”")), qPrintable(m_messages->last()));
    QVERIFY(m_messages->last().contains(QStringLiteral("无法读取")));
    // Nothing announced or logged; the log box refreshed as after no match.
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（BP）信号"));
    VERIFY_PENDING("下注到P，注码20");

    // The old plan goes on from its bet 1.
    click("cmdWin");
    QCOMPARE(edit("txtScore")->text(), QStringLiteral("30"));
    VERIFY_PENDING("下注到B，注码40");
}

void TestFrmMain::unplaceableRecordShortensThePlan()
{
    // Line 3's parent does not come before it: the plan ends at line 2,
    // without a word; the plan editor is where the damage is listed.
    writeRule("B", "B,10\r\n1 P,20\r\n1.1.1 B,5\r\n2 B,20\r\n");
    createWindow();
    click("cmdA");
    QCOMPARE(m_messages->texts(), QStringList());
    VERIFY_PENDING("下注到B，注码10");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（B）信号"));

    // The lose branch on line 4 was not read.
    click("cmdLost");
    QCOMPARE(m_messages->last(), GameOver + "-10");
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（B）信号"));
}

void TestFrmMain::stakeThatIsNoNumberIsRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("stake");
    QTest::newRow("empty stake") << QByteArray("B,\r\n") << "";
    QTest::newRow("words") << QByteArray("B,abc\r\n") << "abc";
    QTest::newRow("number and unit, in Chinese") << QString::fromUtf8("B,10元\r\n").toLocal8Bit() << "10元";
    QTest::newRow("empty first line") << QByteArray("\r\n1 P,20\r\n") << "";
}

void TestFrmMain::stakeThatIsNoNumberIsRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, stake);
    if (QByteArray(QTest::currentDataTag()).endsWith("in Chinese"))
        DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE();

    writeRule("B", file);
    createWindow();
    click("cmdA");
    QCOMPARE(m_messages->count(), 0);
    const QString bet = shownBet();
    QVERIFY2(bet.endsWith(QStringLiteral("注码") + stake), qPrintable(bet));

    for (const char *name : {"cmdWin", "cmdLost"}) {
        m_messages->clear();
        click(name);
        QCOMPARE(m_messages->count(), 1);
        QVERIFY2(m_messages->last().contains("注码“" + stake + "”") && m_messages->last().contains("“B”"),
                 qPrintable(m_messages->last()));
        QCOMPARE(edit("txtScore")->text(), QString());
        VERIFY_PENDING(bet);
    }
}

void TestFrmMain::scoreOverflowIsRefused()
{
    writeRule("B", "B,30000\r\n1 B,30000\r\n");
    createWindow();
    click("cmdA");
    click("cmdWin");
    QCOMPARE(edit("txtScore")->text(), QStringLiteral("30000"));

    click("cmdWin"); // 60000 does not fit
    QCOMPARE(m_messages->count(), 1);
    QVERIFY2(m_messages->last().contains(QStringLiteral("32767")), qPrintable(m_messages->last()));
    QCOMPARE(edit("txtScore")->text(), QStringLiteral("30000"));
    VERIFY_PENDING("下注到B，注码30000");

    // Still bet 1, which has no lose branch; the score was kept.
    click("cmdLost");
    QCOMPARE(m_messages->last(), GameOver + "0");
}

// A place that is no chain of 1 and 2 is a line that cannot be placed: the
// plan is played up to the line before it, never with a bet that has a
// third branch.
void TestFrmMain::malformedPlaceStopsThePlan_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("full-width dot") << QStringLiteral("1．1");
    QTest::newRow("tilde") << QStringLiteral("1~1");
    QTest::newRow("last step 3") << QStringLiteral("1.3");
}

void TestFrmMain::malformedPlaceStopsThePlan()
{
    QFETCH(QString, place);
    writeRule("B", (QStringLiteral("B,10\r\n1 P,20\r\n1.1 B,40\r\n") + place + QStringLiteral(" B,45\r\n1.2 P,20\r\n")).toUtf8());
    createWindow();
    click("cmdA");
    QCOMPARE(m_messages->texts(), QStringList());
    click("cmdWin");
    VERIFY_PENDING("下注到P，注码20");
    // The lose branch of line 5 comes after the line that stopped reading.
    click("cmdLost");
    QCOMPARE(m_messages->texts(), QStringList{GameOver + "-10"});
    QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（B）信号")); // without result
    VERIFY_WAITING();
}

void TestFrmMain::ruleFolderThatCannotBeCreated()
{
    const QString blocker = m_dir->parentPath() + QStringLiteral("/not-a-folder");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = blocker + QStringLiteral("/Rules");
    RuleFiles::setRuleDirectory(folder);

    createWindow();
    QCOMPARE(m_messages->count(), 1);
    QVERIFY2(m_messages->last().contains(QDir::toNativeSeparators(folder)), qPrintable(m_messages->last()));

    click("cmdA");
    QCOMPARE(m_messages->last(), NoRules);
    QCOMPARE(edit("txtInput")->text(), QStringLiteral("B"));
}

void TestFrmMain::startUpPaintsFirst_data()
{
    QTest::addColumn<bool>("folderUsable");
    QTest::addColumn<bool>("readAhead"); // the folder read on a worker thread meanwhile, as the program starts
    QTest::newRow("rules read after the first paint") << true << false;
    QTest::newRow("rules read meanwhile") << true << true;
    QTest::newRow("folder message over the painted window") << false << false;
    QTest::newRow("folder read meanwhile, message over the painted window") << false << true;
}

// At start-up the window is painted before its icon is set and the rule
// folder is read; once showFirst returns it plays as after a whole start.
void TestFrmMain::startUpPaintsFirst()
{
    QFETCH(bool, folderUsable);
    QFETCH(bool, readAhead);
    if (folderUsable) {
        writeRule("B", "B,10\r\n");
    } else {
        const QString blocker = m_dir->parentPath() + QStringLiteral("/not-a-folder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        RuleFiles::setRuleDirectory(blocker + QStringLiteral("/Rules"));
    }
    std::future<PlayEngine::ReadNames> names;
    if (readAhead)
        names = std::async(std::launch::async, &PlayEngine::readRuleNames);
    w = std::make_unique<frmMain>(nullptr, frmMain::StartUp::PaintFirst);
    QVERIFY(w->windowIcon().cacheKey() != UiStyle::appIcon().cacheKey());
    QCOMPARE(edit("txtInput")->text(), QString());
    QVERIFY(!control<QPushButton>("cmdWin")->isEnabled());
    // No rule is known before the window is shown: a hand then matches nothing.
    button("cmdA")->click();
    QCOMPARE(m_messages->texts(), QStringList{NoRules});
    button("cmdBack")->click();
    QCOMPARE(edit("txtInput")->text(), QString());
    m_messages->clear();
    bool shownFirst = false;
    m_messages->whileShown = [&](const QString &) { shownFirst = w->isVisible() && w->windowHandle()->isExposed(); };

    w->showFirst(std::move(names));
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowIcon().cacheKey(), UiStyle::appIcon().cacheKey());
    if (folderUsable) {
        QCOMPARE(m_messages->count(), 0);
        click("cmdA");
        QCOMPARE(shownBet(), QStringLiteral("下注到B，注码10"));
        QCOMPARE(logBox("txtOutput")->toPlainText(), QStringLiteral("出现（B）信号"));
    } else {
        QCOMPARE(m_messages->count(), 1);
        QVERIFY(shownFirst);
        m_messages->whileShown = nullptr;
        click("cmdA");
        QCOMPARE(m_messages->last(), NoRules);
    }
}

void TestFrmMain::ruleFolderLostBeforeActivation()
{
    writeRule("B", "B,10\r\n");
    createWindow();
    const QString blocker = m_dir->parentPath() + QStringLiteral("/not-a-folder");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    RuleFiles::setRuleDirectory(blocker + QStringLiteral("/Rules"));

    // Closing the message makes the main window active again while the
    // names are still being reloaded; that must not reload them (and tell
    // the user) once more.
    int reactivations = 0;
    m_messages->whileShown = [&](const QString &) {
        if (++reactivations > 3)
            return;
        QEvent activated(QEvent::ActivationChange);
        QCoreApplication::sendEvent(w.get(), &activated);
    };
    modCommon::RulesChanged = 1;
    activateElsewhereAndBack();
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(int(modCommon::RulesChanged), 0);

    click("cmdA");
    QCOMPARE(m_messages->last(), NoRules);
}

void TestFrmMain::settingButtonCallsTheOpener()
{
    createWindow();
    click("cmdSetting"); // nothing set: nothing happens
    int opened = 0;
    w->SetRuleListOpener([&opened] { ++opened; });
    click("cmdSetting");
    QCOMPARE(opened, 1);
}

QTEST_MAIN(TestFrmMain)
#include "test_frmMain.moc"
