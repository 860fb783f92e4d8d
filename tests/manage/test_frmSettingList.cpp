// The rule list window and, through it, the whole round of managing rules:
// adding a rule, editing its plan, deleting it.

#include "fixtures/RuleFolder.h"
#include "rules/RuleFolder.h"
#include "support/ModalDriver.h"
#include "support/PlanEditorDriver.h"
#include "support/MessageCapture.h"
#include "manage/PlanModel.h"
#include "manage/RuleGrid.h"
#include "ui/UiStyle.h"
#include "manage/frmAddRule.h"
#include "manage/frmSetting.h"
#include "manage/frmSettingList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using UiStyle::tw;
using UiStyle::twRect;

class TestFrmSettingList : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void layout();
    void gridAfterRefresh_data();
    void gridAfterRefresh();
    void createsMissingDirectory();
    void directoryCannotBeMade();
    void unreadableFileGetsItsRow();
    void manyRulesAndALongOne();
    void clickSelectsRule_data();
    void clickSelectsRule();
    void pressLetGoElsewhere_data();
    void pressLetGoElsewhere();
    void keysChooseTheHighlightedRule();
    void highlightIsTheChosenRule_data();
    void highlightIsTheChosenRule();
    void vanishedFolderIsTold();
    void tabLeavesTheGrid();
    void refreshChoosesNothing_data();
    void refreshChoosesNothing();
    void deleteTwice();
    void deleteReadOnly();
    void addClosedWithoutSaving();
    void doubleClickVersusEditButton();
    void editWithNothingSelected();
    void oneWindowRaisedNotRefilled();

    void typicalRuleEdit();
    void sixLinePlanBuiltThroughWindows();
};

namespace {

frmSettingList *openList()
{
    frmSettingList::showOrRaise();
    frmSettingList *list = openWindow<frmSettingList>("frmSettingList");
    if (list && !QTest::qWaitForWindowExposed(list))
        qWarning("rule list not exposed");
    return list;
}

// Whether the window's frame is centred on `area`, give or take the
// rounding of the two centres.
bool isCentred(const QWidget *window, const QRect &area)
{
    const QPoint off = window->frameGeometry().center() - area.center();
    return qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2;
}

QString where(const QWidget *window)
{
    const QRect r = window->frameGeometry();
    return QStringLiteral("%1 at %2,%3 size %4x%5").arg(window->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Moves the list away from where Qt would put a new window by itself, so
// that a window centred over it shows the centring.
void moveOffCentre(frmSettingList *list)
{
    list->move(list->pos() + QPoint(120, 90));
    QTRY_VERIFY2(!isCentred(list, list->screen()->availableGeometry()), qPrintable(where(list)));
}

// Rules of these names, each with the one-line plan B,10.
bool writeRules(const RuleFolder &dir, const QStringList &names)
{
    for (const QString &name : names) {
        if (!dir.write(name, {"B,10"}))
            return false;
    }
    return true;
}

RuleGrid *gridOf(frmSettingList *list)
{
    return child<RuleGrid>(list, "grdSetting");
}

QPushButton *button(QWidget *w, const char *name)
{
    return child<QPushButton>(w, name);
}

void clickCell(RuleGrid *grid, int row, int col, bool twice = false)
{
    const QRect r = grid->visualRect(grid->model()->index(row - 1, col));
    QVERIFY(r.isValid());
    // A double click comes as press, release, double click, release.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    if (twice) {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
}

QStringList column(RuleGrid *grid, int col)
{
    QStringList texts;
    for (int row = 1; row < grid->Rows(); ++row)
        texts.append(grid->textAt(row, col));
    return texts;
}

void addRuleThroughDialog(frmSettingList *list, const QString &signal, int sideIndex, const QString &stake)
{
    whenModal<frmAddRule>([=](frmAddRule *d) {
        auto *rule = child<QLineEdit>(d, "txtRule");
        for (const QChar c : signal)
            button(d, c == QLatin1Char('B') ? "cmdA" : "cmdB")->click();
        QCOMPARE(rule->text(), signal);
        child<QComboBox>(d, "cboAB")->setCurrentIndex(sideIndex);
        QTest::keyClicks(child<QLineEdit>(d, "txtStake"), stake);
        button(d, "cmdSave")->click();
    });
    button(list, "cmdAdd")->click();
}

} // namespace

void TestFrmSettingList::cleanup()
{
    const int pending = dropPendingModalDrivers();
    if (frmSettingList *list = openWindow<frmSettingList>("frmSettingList")) {
        list->close();
        QTRY_VERIFY(!openWindow<frmSettingList>("frmSettingList"));
    }
    QCOMPARE(pending, 0);
}

void TestFrmSettingList::layout()
{
    RuleFolder dir;
    frmSettingList *list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("DorvaneQuilletV1.0--规则列表"));
    QVERIFY(!list->windowIcon().isNull());
    QVERIFY(list->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(!list->isModal());
    QVERIFY(list->font().families().contains(QStringLiteral("宋体")));
    QCOMPARE(list->frameGeometry().width(), tw(16000));
    QCOMPARE(list->height(), tw(6945));
    // Centred on the screen, also when the screen is narrower than the
    // list (as the test screen is), where Qt itself would not centre it.
    QVERIFY2(isCentred(list, list->screen()->availableGeometry()), qPrintable(where(list)));

    RuleGrid *grid = gridOf(list);
    QCOMPARE(grid->geometry(), QRect(tw(120), tw(600), list->frameGeometry().width() - tw(1000), tw(6135)));
    QCOMPARE(grid->width(), tw(15000));
    QCOMPARE(grid->columnWidth(0), tw(2000));
    QCOMPARE(grid->columnWidth(1), tw(11000));
    QVERIFY(!grid->verticalHeader()->isVisible());
    QVERIFY(grid->horizontalHeader()->isVisible());
    const struct {
        const char *name, *text;
        QRect rect;
    } buttons[] = {{"cmdAdd", "添加规则", twRect(600, 120, 1215, 375)},
                   {"cmdDel", "删除规则", twRect(2160, 120, 1215, 375)},
                   {"cmdEdit", "编辑规则", twRect(3840, 120, 1215, 375)}};
    QWidget *previous = grid;
    for (const auto &b : buttons) {
        QPushButton *pb = button(list, b.name);
        QVERIFY(pb);
        QCOMPARE(pb->text(), QString::fromUtf8(b.text));
        QCOMPARE(pb->geometry(), b.rect);
        QWidget *next = previous->nextInFocusChain();
        while (next->parentWidget() != list)
            next = next->nextInFocusChain();
        QCOMPARE(next, pb);
        previous = pb;
    }
    QTRY_COMPARE(QApplication::focusWidget(), grid);

    // Resizing moves nothing; the next opening is 16000 twips wide again,
    // and centred again after the list was moved.
    list->resize(700, 300);
    QCOMPARE(grid->width(), tw(15000));
    list->move(list->pos() + QPoint(90, 60));
    list->close();
    QTRY_VERIFY(!openWindow<frmSettingList>("frmSettingList"));
    list = openList();
    QCOMPARE(list->frameGeometry().width(), tw(16000));
    QVERIFY2(isCentred(list, list->screen()->availableGeometry()), qPrintable(where(list)));
    QCOMPARE(gridOf(list)->width(), tw(15000));
}

void TestFrmSettingList::gridAfterRefresh_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("no files") << QStringList();
    QTest::newRow("one file") << QStringList{"BPB"};
    QTest::newRow("three files") << QStringList{"BPB", "PP", "BBB"};
    QTest::newRow("names that never match") << QStringList{"BP.txt", "规则", "xyz"};
}

void TestFrmSettingList::gridAfterRefresh()
{
    QFETCH(QStringList, files);
    RuleFolder dir;
    for (const QString &name : files)
        QVERIFY(dir.write(name, {"B,10", "1 P,20"}));
    // Shown in the order the rule store lists them, unsorted.
    const QStringList order = RuleFiles::listRuleFiles().value;
    QCOMPARE(QSet<QString>(order.begin(), order.end()), QSet<QString>(files.begin(), files.end()));

    MessageCapture messages;
    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    // The same after the load and after a refresh by a button.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(grid->model()->columnCount(), 2);
        QCOMPARE(grid->textAt(0, 0), QStringLiteral("规则名称"));
        QCOMPARE(grid->textAt(0, 1), QStringLiteral("下注策略"));
        if (files.isEmpty()) {
            QCOMPARE(grid->Rows(), 2);
            QCOMPARE(grid->textAt(1, 0), QString());
            QCOMPARE(grid->textAt(1, 1), QString());
            QCOMPARE(grid->Row(), 0);
        } else {
            QCOMPARE(grid->Rows(), files.size() + 1);
            QCOMPARE(column(grid, 0), order);
            for (int row = 1; row < grid->Rows(); ++row)
                QCOMPARE(grid->textAt(row, 1), QStringLiteral("出现（下一局请下10个注码到B，赢下注20到P,）信号"));
            QCOMPARE(grid->Row(), files.size());
            QCOMPARE(grid->currentIndex().row(), files.size() - 1);
            QCOMPARE(grid->currentIndex().column(), 1);
        }
        QCOMPARE(grid->Col(), 1);
        button(list, "cmdDel")->click(); // nothing selected: deletes nothing, says so, refreshes
        QVERIFY2(messages.last().contains(QStringLiteral("还没有选中规则")), qPrintable(messages.last()));
    }
    QCOMPARE(messages.count(), 2);
    QCOMPARE(dir.names().size(), files.size());
}

void TestFrmSettingList::createsMissingDirectory()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    QVERIFY(!QFileInfo::exists(dir.path()));
    MessageCapture messages;
    frmSettingList *list = openList();
    QVERIFY(QFileInfo(dir.path()).isDir());
    QCOMPARE(gridOf(list)->Rows(), 2);
    QCOMPARE(messages.count(), 0); // missing before the first fill: simply made
}

// The folder goes while the list is open: the next refresh says so, naming
// it, and makes it again; the refresh after that is quiet.
void TestFrmSettingList::vanishedFolderIsTold()
{
    RuleFolder dir;
    QVERIFY(writeRules(dir, {"BPB"}));
    MessageCapture messages;
    frmSettingList *list = openList();
    QCOMPARE(gridOf(list)->Rows(), 2);
    QVERIFY(QDir(dir.path()).removeRecursively());
    whenModal<frmAddRule>([](frmAddRule *) {});
    button(list, "cmdAdd")->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().contains(QStringLiteral("不见了")), qPrintable(messages.last()));
    QVERIFY2(messages.last().contains(QDir::toNativeSeparators(dir.path())), qPrintable(messages.last()));
    QVERIFY(QFileInfo(dir.path()).isDir());
    QCOMPARE(gridOf(list)->textAt(1, 0), QString());
    whenModal<frmAddRule>([](frmAddRule *) {});
    button(list, "cmdAdd")->click();
    QCOMPARE(messages.count(), 1);
}

// The rule folder's place is taken by a plain file: the list says so and
// stays usable, and the file is left alone.
void TestFrmSettingList::directoryCannotBeMade()
{
    RuleFolder dir(RuleFolder::Start::NotMade);
    const QString rules = dir.path();
    {
        QFile f(rules);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write("B,10\r\n"), qint64(6));
    }
    MessageCapture messages;
    frmSettingList *list = openList();
    QVERIFY(list);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().contains(QStringLiteral("无法列出规则")), qPrintable(messages.last()));
    QVERIFY2(messages.last().contains(QDir::toNativeSeparators(rules)), qPrintable(messages.last()));
    RuleGrid *grid = gridOf(list);
    QCOMPARE(grid->Rows(), 2);
    QCOMPARE(grid->textAt(0, 0), QStringLiteral("规则名称"));
    QCOMPARE(grid->textAt(0, 1), QStringLiteral("下注策略"));
    QCOMPARE(grid->textAt(1, 0), QString());

    // A delete of an earlier name deletes nothing, as nothing is
    // highlighted, refreshes, and says the same again.
    modCommon::SelectedRuleName = QStringLiteral("BPB");
    button(list, "cmdDel")->click();
    QCOMPARE(messages.count(), 3);
    QVERIFY(messages.texts().at(1).contains(QStringLiteral("还没有选中规则")));
    QVERIFY(messages.last().contains(QStringLiteral("无法列出规则")));
    QCOMPARE(modCommon::RulesChanged, qint16(1));
    QVERIFY(QFileInfo(rules).isFile());
    QCOMPARE(QFileInfo(rules).size(), qint64(6));
}

void TestFrmSettingList::unreadableFileGetsItsRow()
{
#ifndef Q_OS_UNIX
    QSKIP("made unreadable with a symbolic link to nowhere, which this system lacks");
#endif
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), {"P,5"}));
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/nowhere"), dir.file(QStringLiteral("PPP"))));
    MessageCapture messages;
    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    QCOMPARE(grid->Rows(), 3);
    const QStringList names = column(grid, 0);
    QVERIFY(names.contains(QStringLiteral("PPP")));
    const int bad = names.indexOf(QStringLiteral("PPP")) + 1;
    QVERIFY2(grid->textAt(bad, 1).startsWith(QStringLiteral("（无法读取这个规则文件")), qPrintable(grid->textAt(bad, 1)));
    QVERIFY(grid->textAt(bad, 1).contains(QDir::toNativeSeparators(QStringLiteral("/Rules/PPP"))));
    QCOMPARE(grid->textAt(3 - bad, 1), QStringLiteral("出现（下一局请下5个注码到P，）信号"));
    QCOMPARE(messages.count(), 0);
}

// More rows than the grid shows, and one plan of a hundred thousand bets:
// every row has its name and summary, the long one cut, and a refresh of the
// shown list leaves its last row in view.
void TestFrmSettingList::manyRulesAndALongOne()
{
    RuleFolder dir;
    for (int i = 0; i < 300; ++i) {
        QString name;
        for (int bit = 0; bit < 9; ++bit)
            name += (i >> bit) & 1 ? QLatin1Char('B') : QLatin1Char('P');
        QVERIFY(dir.write(name, {"B,10", "1 P," + QString::number(i)}));
    }
    QStringList plan{"P,5"};
    for (int i = 0; i < 100000; ++i)
        plan << (i % 2 ? "2 B,10" : "1 P,20");
    QVERIFY(dir.write(QStringLiteral("LONG"), plan));
    MessageCapture messages;

    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    for (int pass = 0; pass < 2; ++pass) {
        const QStringList names = RuleFiles::listRuleFiles().value;
        QCOMPARE(grid->Rows(), 302);
        QCOMPARE(column(grid, 0), names);
        QCOMPARE(grid->Row(), 301);
        QCOMPARE(grid->Col(), 1);
        for (int row = 1; row < grid->Rows(); ++row) {
            QString summary;
            QVERIFY(!modCommon::GetStrategyText(names.at(row - 1), summary));
            if (names.at(row - 1) == QLatin1String("LONG")) {
                QVERIFY(summary.size() > 500000);
                summary = summary.left(frmSettingList::SummaryLimit) + QStringLiteral("…");
            }
            QCOMPARE(grid->textAt(row, 1), summary);
        }
        if (pass == 1)
            QTRY_VERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(300, 1))));
        button(list, "cmdDel")->click(); // nothing selected: only the refresh
    }
    QCOMPARE(messages.count(), 2);
    QVERIFY(messages.last().contains(QStringLiteral("还没有选中规则")));
}

void TestFrmSettingList::clickSelectsRule_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("summary cell of row 2") << QStringList{"BPB", "PP", "BBB"} << 2 << 1;
    QTest::newRow("name cell of row 1") << QStringList{"BPB", "PP", "BBB"} << 1 << 0;
    QTest::newRow("empty row of an empty list") << QStringList() << 1 << 1;
}

void TestFrmSettingList::clickSelectsRule()
{
    QFETCH(QStringList, files);
    QFETCH(int, row);
    QFETCH(int, col);
    RuleFolder dir;
    QVERIFY(writeRules(dir, files));
    modCommon::SelectedRuleName = QStringLiteral("before");
    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    clickCell(grid, row, col);
    QCOMPARE(modCommon::SelectedRuleName, grid->textAt(row, 0));
    QCOMPARE(modCommon::SelectedRuleName, files.isEmpty() ? QString() : RuleFiles::listRuleFiles().value.at(row - 1));
    QCOMPARE(grid->Row(), row);
    QCOMPARE(grid->Col(), 0);
    QCOMPARE(grid->currentIndex().row(), row - 1);
    QCOMPARE(grid->currentIndex().column(), 0);
    QCOMPARE(modCommon::RulesChanged, qint16(0));
    // A click on the heading does not change the selected rule.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(modCommon::SelectedRuleName, grid->textAt(row, 0));
}

void TestFrmSettingList::pressLetGoElsewhere_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("to"); // "row 3", "below" (empty area under the rows)
    QTest::newRow("onto another row") << 1 << 1 << "row 3";
    QTest::newRow("onto the empty area") << 2 << 0 << "below";
}

// The mouse slips while the button is held: the pressed row stays the
// highlighted one, and it is the rule that is selected.
void TestFrmSettingList::pressLetGoElsewhere()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, to);
    RuleFolder dir;
    QVERIFY(writeRules(dir, {"BPB", "PP", "BBB"}));
    modCommon::SelectedRuleName = QStringLiteral("before");
    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    QWidget *vp = grid->viewport();
    const QPoint from = grid->visualRect(grid->model()->index(row - 1, col)).center();
    const QRect last = grid->visualRect(grid->model()->index(2, 0));
    const QPoint end = to == QLatin1String("below") ? QPoint(last.center().x(), last.bottom() + 20) : last.center();
    QVERIFY(grid->indexAt(end) != grid->model()->index(row - 1, col));
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, end, vp->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
    QCOMPARE(modCommon::SelectedRuleName, grid->textAt(row, 0));
    QCOMPARE(grid->Row(), row);
    QCOMPARE(grid->Col(), 0);
    QCOMPARE(grid->currentIndex().row(), row - 1);
    QCOMPARE(grid->currentIndex().column(), 0);
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(grid->selectionModel()->selectedIndexes().first().row(), row - 1);
}

void TestFrmSettingList::keysChooseTheHighlightedRule()
{
    RuleFolder dir;
    QVERIFY(writeRules(dir, {"BPB", "PP", "BBB"}));
    MessageCapture messages;
    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    clickCell(grid, 3, 1);
    const QString clicked = modCommon::SelectedRuleName;
    // Up one row with the keys: that row is highlighted and its rule is the
    // one 删除规则 removes; the clicked one stays.
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->currentIndex().row(), 1);
    const QString highlighted = grid->textAt(2, 0);
    QCOMPARE(modCommon::SelectedRuleName, highlighted);
    button(list, "cmdDel")->click();
    QVERIFY(!dir.exists(highlighted));
    QVERIFY(dir.exists(clicked));
    QCOMPARE(messages.count(), 0);
}

void TestFrmSettingList::highlightIsTheChosenRule_data()
{
    // Steps: "click N" (row N, column 1), "ctrl-click N", "refresh" (添加规则
    // closed without saving), or a key with modifiers ("Ctrl+Space", "Up").
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("highlighted"); // the row then highlighted, 0 for none
    QTest::addColumn<QString>("press");   // then 删除规则 or 编辑规则

    QTest::newRow("Ctrl+Space on the clicked rule, delete") << QStringList{"click 2", "Ctrl+Space"} << 2 << "cmdDel";
    QTest::newRow("Ctrl+Space twice, edit") << QStringList{"click 2", "Ctrl+Space", "Ctrl+Space"} << 2 << "cmdEdit";
    QTest::newRow("Space on the clicked rule, delete") << QStringList{"click 1", "Space"} << 1 << "cmdDel";
    QTest::newRow("Space on a fresh list, delete") << QStringList{"Space"} << 3 << "cmdDel";
    QTest::newRow("Ctrl+Space on a fresh list, edit") << QStringList{"Ctrl+Space"} << 3 << "cmdEdit";
    QTest::newRow("Space after a refresh, edit") << QStringList{"click 1", "refresh", "Space"} << 3 << "cmdEdit";
    QTest::newRow("refresh, edit") << QStringList{"click 1", "refresh"} << 0 << "cmdEdit";
    QTest::newRow("refresh, delete") << QStringList{"click 2", "refresh"} << 0 << "cmdDel";
    QTest::newRow("fresh list, edit") << QStringList() << 0 << "cmdEdit";
    QTest::newRow("Up twice, edit") << QStringList{"click 3", "Up", "Up"} << 1 << "cmdEdit";
    QTest::newRow("Down past the end, delete") << QStringList{"click 3", "Down"} << 3 << "cmdDel";
    QTest::newRow("Ctrl+Up moves and chooses, delete") << QStringList{"click 3", "Ctrl+Up"} << 2 << "cmdDel";
    QTest::newRow("Ctrl+Home, edit") << QStringList{"click 3", "Ctrl+Home"} << 1 << "cmdEdit";
    QTest::newRow("Ctrl+End, delete") << QStringList{"click 1", "Ctrl+End"} << 3 << "cmdDel";
    QTest::newRow("Home stays in the row, edit") << QStringList{"click 2", "Home"} << 2 << "cmdEdit";
    QTest::newRow("End after Ctrl+Space, delete") << QStringList{"click 2", "Ctrl+Space", "End"} << 2 << "cmdDel";
    QTest::newRow("Ctrl+click on the chosen rule, delete") << QStringList{"click 2", "ctrl-click 2"} << 2 << "cmdDel";
    QTest::newRow("Ctrl+click on another rule, edit") << QStringList{"click 2", "ctrl-click 3"} << 3 << "cmdEdit";
}

// Whatever the keys and clicks did, the highlighted row is the rule that
// 删除规则 deletes and 编辑规则 opens; with none highlighted neither acts and
// the user is told to choose a rule first.
void TestFrmSettingList::highlightIsTheChosenRule()
{
    QFETCH(QStringList, steps);
    QFETCH(int, highlighted);
    QFETCH(QString, press);
    RuleFolder dir;
    const QStringList rules{"BPB", "PP", "BBB"};
    for (int i = 0; i < rules.size(); ++i)
        QVERIFY(dir.write(rules.at(i), {"B," + QString::number(i + 1)}));
    MessageCapture messages;
    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    const QStringList names = column(grid, 0);
    grid->setFocus();
    for (const QString &step : steps) {
        const QString what = step.section(QLatin1Char(' '), 0, 0);
        if (what == QLatin1String("click") || what == QLatin1String("ctrl-click")) {
            const QRect r = grid->visualRect(grid->model()->index(step.section(QLatin1Char(' '), 1).toInt() - 1, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton,
                              what == QLatin1String("click") ? Qt::KeyboardModifiers() : Qt::ControlModifier, r.center());
        } else if (what == QLatin1String("refresh")) {
            whenModal<frmAddRule>([](frmAddRule *) {});
            button(list, "cmdAdd")->click();
        } else {
            const QKeySequence key(step);
            QTest::keyClick(grid, Qt::Key(key[0].key()), key[0].keyboardModifiers());
        }
    }
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    QCOMPARE(selected.size(), highlighted ? 1 : 0);
    if (highlighted)
        QCOMPARE(selected.first().row(), highlighted - 1);
    const QString target = highlighted ? names.at(highlighted - 1) : QString();

    QString opened = QStringLiteral("<no editor>");
    if (press == QLatin1String("cmdEdit") && highlighted)
        whenModal<frmSetting>([&](frmSetting *w) { opened = PlanEditorDriver(w).tree().Item1()->Tag(); });
    button(list, press.toLatin1())->click();
    if (!highlighted) {
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.last().contains(QStringLiteral("还没有选中规则")), qPrintable(messages.last()));
        QVERIFY2(messages.last().contains(press == QLatin1String("cmdDel") ? QStringLiteral("删除规则") : QStringLiteral("编辑规则")),
                 qPrintable(messages.last()));
        QCOMPARE(dir.names().size(), 3);
        QCOMPARE(opened, QStringLiteral("<no editor>"));
        return;
    }
    QCOMPARE(messages.count(), 0);
    QCOMPARE(modCommon::SelectedRuleName, target);
    if (press == QLatin1String("cmdDel")) {
        QVERIFY(!dir.exists(target));
        QCOMPARE(dir.names().size(), 2);
    } else {
        QCOMPARE(opened, "0 B," + QString::number(rules.indexOf(target) + 1));
        QCOMPARE(dir.names().size(), 3);
    }
}

// Tab goes from the grid to 添加规则, 删除规则, 编辑规则, and the chosen
// rule and the grid's current cell stay.
void TestFrmSettingList::tabLeavesTheGrid()
{
    RuleFolder dir;
    QVERIFY(writeRules(dir, {"BPB", "PP", "BBB"}));
    frmSettingList *list = openList();
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    RuleGrid *grid = gridOf(list);
    clickCell(grid, 1, 1);
    const QString chosen = modCommon::SelectedRuleName;
    QCOMPARE(QApplication::focusWidget(), grid);
    for (const char *next : {"cmdAdd", "cmdDel", "cmdEdit"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(list, next));
    }
    QCOMPARE(modCommon::SelectedRuleName, chosen);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->currentIndex().column(), 0);
}

void TestFrmSettingList::refreshChoosesNothing_data()
{
    QTest::addColumn<QString>("refresh"); // the button that refreshed the list
    QTest::newRow("after 编辑规则") << "cmdEdit";
    QTest::newRow("after 添加规则") << "cmdAdd";
    QTest::newRow("after a double click") << "double click";
}

// A rule is clicked, then a button refreshes the list: the current cell is
// on the last row, nothing is highlighted, and 删除规则 deletes nothing until
// a rule is chosen again, by a click or by the keys.
void TestFrmSettingList::refreshChoosesNothing()
{
    QFETCH(QString, refresh);
    RuleFolder dir;
    QVERIFY(writeRules(dir, {"BPB", "PP", "BBB"}));
    MessageCapture messages;
    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    const QStringList names = column(grid, 0);
    clickCell(grid, 1, 0);
    if (refresh == QLatin1String("cmdAdd")) {
        whenModal<frmAddRule>([](frmAddRule *) {});
        button(list, "cmdAdd")->click();
    } else {
        whenModal<frmSetting>([](frmSetting *) {});
        if (refresh == QLatin1String("cmdEdit"))
            button(list, "cmdEdit")->click();
        else
            clickCell(grid, 1, 0, true);
    }
    QCOMPARE(modCommon::SelectedRuleName, names.first());
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(grid->currentIndex().column(), 1);
    QVERIFY(grid->selectionModel()->selectedIndexes().isEmpty());
    button(list, "cmdDel")->click();
    QCOMPARE(dir.names().size(), 3);
    QCOMPARE(column(grid, 0), names);
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.last().contains(QStringLiteral("还没有选中规则")));
    messages.clear();

    // A key that moves the current cell within the last row chooses it.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(modCommon::SelectedRuleName, names.last());
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(grid->selectionModel()->selectedIndexes().first().row(), 2);
    button(list, "cmdDel")->click();
    QVERIFY(!dir.exists(names.last()));
    QCOMPARE(dir.names().size(), 2);

    // A click or double click on the empty area under the rows leaves the
    // chosen rule highlighted.
    clickCell(grid, 1, 1);
    const QRect last = grid->visualRect(grid->model()->index(1, 0));
    const QPoint below(last.center().x(), last.bottom() + 20);
    QVERIFY(!grid->indexAt(below).isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(modCommon::SelectedRuleName, names.first());
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(grid->selectionModel()->selectedIndexes().first().row(), 0);
    QCOMPARE(messages.count(), 0);
}

void TestFrmSettingList::deleteTwice()
{
    RuleFolder dir;
    QVERIFY(writeRules(dir, {"BPB", "PP", "BBB"}));
    MessageCapture messages;
    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    clickCell(grid, 2, 1);
    const QString gone = modCommon::SelectedRuleName;
    button(list, "cmdDel")->click();
    QVERIFY(!dir.exists(gone));
    QCOMPARE(grid->Rows(), 3);
    QVERIFY(!column(grid, 0).contains(gone));
    QCOMPARE(grid->Row(), 2);
    QCOMPARE(modCommon::RulesChanged, qint16(1));
    // Nothing is highlighted after the refresh: nothing more goes, and the
    // user is told to choose a rule.
    QCOMPARE(messages.count(), 0);
    modCommon::RulesChanged = 0;
    button(list, "cmdDel")->click();
    QCOMPARE(dir.names().size(), 2);
    QCOMPARE(grid->Rows(), 3);
    QCOMPARE(modCommon::SelectedRuleName, gone);
    QCOMPARE(modCommon::RulesChanged, qint16(1));
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.last().contains(QStringLiteral("还没有选中规则")));
}

void TestFrmSettingList::deleteReadOnly()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), {"B,10"}));
    QVERIFY(dir.makeReadOnly(QStringLiteral("BPB")));
    MessageCapture messages;
    frmSettingList *list = openList();
    clickCell(gridOf(list), 1, 0);
    // Another program adds a rule meanwhile: the refresh after the refusal shows it.
    QVERIFY(dir.write(QStringLiteral("PP"), {"P,1"}));
    button(list, "cmdDel")->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().contains(QStringLiteral("规则“BPB”没有删除")), qPrintable(messages.last()));
    QVERIFY2(messages.last().contains(QDir::toNativeSeparators(dir.file(QStringLiteral("BPB")))), qPrintable(messages.last()));
    QVERIFY(dir.exists(QStringLiteral("BPB")));
    QCOMPARE(gridOf(list)->Rows(), 3);
    QCOMPARE(modCommon::RulesChanged, qint16(1));
}

void TestFrmSettingList::addClosedWithoutSaving()
{
    RuleFolder dir;
    frmSettingList *list = openList();
    QCOMPARE(gridOf(list)->Rows(), 2);
    moveOffCentre(list);
    whenModal<frmAddRule>([&](frmAddRule *d) {
        QCOMPARE(d->windowModality(), Qt::ApplicationModal);
        // The flag is set once the dialog has closed, not before.
        QCOMPARE(modCommon::RulesChanged, qint16(0));
        // Centred over the list, wherever the list is.
        QVERIFY2(isCentred(d, list->frameGeometry()), qPrintable(where(d) + QLatin1Char(' ') + where(list)));
        child<QLineEdit>(d, "txtRule")->setText(QStringLiteral("BBP"));
        QVERIFY(dir.write(QStringLiteral("PPB"), {"P,3"})); // made meanwhile by someone else
        d->close();
    });
    button(list, "cmdAdd")->click();
    QVERIFY(!dir.exists(QStringLiteral("BBP")));
    QCOMPARE(column(gridOf(list), 0), QStringList{"PPB"});
    QCOMPARE(modCommon::RulesChanged, qint16(1));
}

void TestFrmSettingList::doubleClickVersusEditButton()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), {"B,10"}));
    QVERIFY(dir.write(QStringLiteral("PP"), {"P,10"}));
    frmSettingList *list = openList();
    RuleGrid *grid = gridOf(list);
    const QString second = grid->textAt(2, 0);

    QString opened;
    whenModal<frmSetting>([&](frmSetting *w) {
        const PlanEditorDriver d(w);
        opened = d.tree().Item1()->Tag();
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        d.addBranches(QStringLiteral("Root"), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("2"));
    });
    clickCell(grid, 2, 1, true);
    QCOMPARE(modCommon::SelectedRuleName, second);
    QCOMPARE(opened, QLatin1String("0 ") + QString::fromLatin1(second == QLatin1String("PP") ? "P,10" : "B,10"));
    // Refreshed, yet the flag is left as it was.
    QVERIFY(grid->textAt(2, 1).contains(QStringLiteral("赢下注1到B,输下注2到P,")));
    QCOMPARE(grid->Row(), 2);
    QCOMPARE(grid->Col(), 1);
    QCOMPARE(modCommon::RulesChanged, qint16(0));

    // 编辑规则 on the same rule, chosen again after the refresh, sets it.
    moveOffCentre(list);
    clickCell(grid, 2, 0);
    whenModal<frmSetting>([&](frmSetting *w) {
        QCOMPARE(PlanEditorDriver(w).tree().Count(), 3);
        QCOMPARE(modCommon::RulesChanged, qint16(0)); // set only after the editor has closed
        // Centred over the list, wherever the list is.
        QVERIFY2(isCentred(w, list->frameGeometry()), qPrintable(where(w) + QLatin1Char(' ') + where(list)));
    });
    button(list, "cmdEdit")->click();
    QCOMPARE(modCommon::RulesChanged, qint16(1));
}

void TestFrmSettingList::editWithNothingSelected()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), {"B,10"}));
    MessageCapture messages;
    frmSettingList *list = openList();
    button(list, "cmdEdit")->click(); // no editor opens, so nothing to drive
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.last().contains(QStringLiteral("还没有选中规则")));
    QCOMPARE(dir.names(), QStringList{"BPB"});
    QCOMPARE(modCommon::RulesChanged, qint16(1));
    QCOMPARE(gridOf(list)->Rows(), 2);
}

void TestFrmSettingList::oneWindowRaisedNotRefilled()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), {"B,10"}));
    frmSettingList *list = openList();
    QVERIFY(dir.write(QStringLiteral("PP"), {"P,1"}));
    frmSettingList::showOrRaise();
    QCOMPARE(openWindow<frmSettingList>("frmSettingList"), list);
    QCOMPARE(gridOf(list)->Rows(), 2); // not refilled
    int lists = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        lists += qobject_cast<frmSettingList *>(w) ? 1 : 0;
    QCOMPARE(lists, 1);
    list->showMinimized();
    frmSettingList::showOrRaise();
    QVERIFY(!list->isMinimized());

    // Closed, it is unloaded; the next opening is a fresh, filled window.
    list->close();
    QTRY_VERIFY(!openWindow<frmSettingList>("frmSettingList"));
    list = openList();
    QCOMPARE(gridOf(list)->Rows(), 3);
}

// The usual round: add a rule, edit it, add branches under the root and
// under A1.2, rewrite a bet, delete a subtree, close.
void TestFrmSettingList::typicalRuleEdit()
{
    RuleFolder dir;
    MessageCapture messages;
    frmSettingList *list = openList();
    addRuleThroughDialog(list, QStringLiteral("BPB"), 0, QStringLiteral("10"));
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), RuleFolder::fileOf({"B,10"}));
    QCOMPARE(column(gridOf(list), 1), QStringList{"出现（下一局请下10个注码到B，）信号"});
    QCOMPARE(modCommon::RulesChanged, qint16(1));
    modCommon::RulesChanged = 0;

    clickCell(gridOf(list), 1, 0);
    whenModal<frmSetting>([](frmSetting *w) {
        PlanEditorDriver d(w);
        d.addBranches(QStringLiteral("Root"), QStringLiteral("P"), QStringLiteral("20"), QStringLiteral("B"), QStringLiteral("20"));
        d.addBranches(QStringLiteral("A1"), QStringLiteral("B"), QStringLiteral("40"), QStringLiteral("P"), QStringLiteral("20"));
        d.view()->expand(d.index(QStringLiteral("A1")));
        d.addBranches(QStringLiteral("A1.2"), QStringLiteral("B"), QStringLiteral("80"), QStringLiteral("P"), QStringLiteral("80"));
        d.addBranches(QStringLiteral("A2"), QStringLiteral("P"), QStringLiteral("30"), QStringLiteral("B"), QStringLiteral("30"));
        d.view()->expand(d.index(QStringLiteral("A1.2")));
        d.modify(QStringLiteral("A1.2.2"), QStringLiteral("B"), QStringLiteral("160"));
        QCOMPARE(d.node(QStringLiteral("A1.2.2"))->Tag(), QStringLiteral("2 B,160"));
        d.remove(QStringLiteral("A2"));
        QCOMPARE(d.tree().Count(), 6);
        w->close();
    });
    button(list, "cmdEdit")->click();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dir.bytes(QStringLiteral("BPB")),
             RuleFolder::fileOf({"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "1.2.1 B,80", "1.2.2 B,160"}));
    QCOMPARE(column(gridOf(list), 1),
             QStringList{"出现（下一局请下10个注码到B，赢下注20到P,(赢下注40到B,输下注20到P,(赢下注80到B,输下注160到B,）信号"});
    QCOMPARE(modCommon::RulesChanged, qint16(1));

    // And the rule goes again, once it is chosen anew after the refresh.
    button(list, "cmdDel")->click();
    QCOMPARE(dir.names(), QStringList{"BPB"});
    QVERIFY(messages.last().contains(QStringLiteral("还没有选中规则")));
    clickCell(gridOf(list), 1, 0);
    button(list, "cmdDel")->click();
    QCOMPARE(dir.names(), QStringList());
    QCOMPARE(gridOf(list)->Rows(), 2);
}

// A six-line plan, made entirely in the windows.
void TestFrmSettingList::sixLinePlanBuiltThroughWindows()
{
    RuleFolder dir;
    MessageCapture messages;
    frmSettingList *list = openList();
    addRuleThroughDialog(list, QStringLiteral("BPB"), 0, QStringLiteral("10"));
    clickCell(gridOf(list), 1, 1);
    whenModal<frmSetting>([](frmSetting *w) {
        PlanEditorDriver d(w);
        d.addBranches(QStringLiteral("Root"), QStringLiteral("P"), QStringLiteral("20"), QStringLiteral("B"), QStringLiteral("20"));
        d.addBranches(QStringLiteral("A1"), QStringLiteral("B"), QStringLiteral("40"), QStringLiteral("P"), QStringLiteral("20"));
        d.addBranches(QStringLiteral("A2"), QStringLiteral("P"), QStringLiteral("5"), QStringLiteral("B"), QStringLiteral("40"));
        d.view()->expand(d.index(QStringLiteral("A2")));
        d.remove(QStringLiteral("A2.1"));
    });
    button(list, "cmdEdit")->click();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), RuleFolder::fileOf({"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"}));
    QCOMPARE(column(gridOf(list), 1),
             QStringList{"出现（下一局请下10个注码到B，赢下注20到P,(赢下注40到B,输下注20到P,)输下注20到B,(输下注40到B,）信号"});

    // Opened again, it shows the same plan unfolded, and closing leaves the file as it is.
    whenModal<frmSetting>([](frmSetting *w) {
        const PlanEditorDriver d(w);
        QCOMPARE(d.tree().Count(), 6);
        QVERIFY(d.view()->isExpanded(d.index(QStringLiteral("A2"))));
    });
    clickCell(gridOf(list), 1, 0, true);
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), RuleFolder::fileOf({"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"}));
}

QTEST_MAIN(TestFrmSettingList)
#include "test_frmSettingList.moc"
