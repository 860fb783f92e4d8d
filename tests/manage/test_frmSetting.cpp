// The plan editor, through its own controls: loading, node clicks, the four
// editing operations, and the file written when it closes.

#include "fixtures/RuleFolder.h"
#include "support/PlanEditorDriver.h"
#include "support/PlanTrees.h"
#include "support/CodePage.h"
#include "support/MessageCapture.h"
#include "support/SmallDisk.h"
#include "rules/AtomicWrite.h"
#include "rules/PlanFile.h"
#include "manage/PlanModel.h"
#include "ui/UiStyle.h"
#include "manage/frmSetting.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <QtTest>

#include <vector>

using UiStyle::twRect;

class TestFrmSetting : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void loadsFourLinePlan();
    void closingWithoutChangeKeepsFile_data();
    void closingWithoutChangeKeepsFile();
    void closingAfterChangeRewritesInOrder_data();
    void closingAfterChangeRewritesInOrder();
    void nodeClickFillsModifyFrame_data();
    void nodeClickFillsModifyFrame();
    void keyboardChoosesNode();
    void foldKeysOnABetWithoutBranches();
    void pressLetGoElsewhere();
    void addFrame();
    void addFrameRefusals_data();
    void addFrameRefusals();
    void addUnderOtherNodeWithBranches();
    void foldedUnderNewNodes();
    void modifyBeforeAnyClick();
    void modifyRefusesBlankOrComma();
    void deleteThenNothingUntilClick();
    void emptyTreeIsNotSaved();
    void escapeKeepsEditorOpen();
    void failedSaveKeepsEditorOpen_data();
    void failedSaveKeepsEditorOpen();
    void failedSaveGivenUp();
    void changedSinceOpened_data();
    void changedSinceOpened();
    void notOpened_data();
    void notOpened();
    void skippedLinesAreReported();
    void largePlanLeavesNoBusyCursor_data();
    void largePlanLeavesNoBusyCursor();
    void largePlanReadWhileWindowsPaint();
    void malformedPlaceIsSkippedNotAThirdBranch();
    void chineseIsSavedAsAChineseWindowWritesIt();
    void modelCheckedDuringEditing();
};

namespace {

const QStringList sixLines{"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,20", "2.2 B,40"};

} // namespace

void TestFrmSetting::layout()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), {"B,10"}));
    OpenPlanEditor e(QStringLiteral("BPB"));
    QWidget *w = e.window();
    QCOMPARE(w->windowTitle(), QStringLiteral("DorvaneQuilletV1.0--规则设定"));
    QCOMPARE(w->size(), twRect(0, 0, 9090, 6150).size());
    QVERIFY(!w->windowIcon().isNull());
    QVERIFY(w->font().families().contains(QStringLiteral("宋体")));

    const struct {
        const char *name;
        const char *parent;
        QRect rect;
        const char *text;
    } controls[] = {
        {"tvwRule", "frmSetting", twRect(360, 240, 3975, 5055), ""},
        {"cmdAdd", "frmSetting", twRect(1680, 5520, 1215, 375), "增加输赢"},
        {"frameAdd", "frmSetting", twRect(4680, 360, 4095, 3135), "增加输赢条件"},
        {"cboABW", "frameAdd", twRect(1200, 580, 735, 300), ""},
        {"txtABW", "frameAdd", twRect(2640, 600, 615, 270), ""},
        {"cboABL", "frameAdd", twRect(1200, 1200, 735, 300), ""},
        {"txtABL", "frameAdd", twRect(2640, 1200, 615, 375), ""},
        {"cmdSave", "frameAdd", twRect(1320, 1800, 975, 375), "保存"},
        {"frameModify", "frmSetting", twRect(4680, 3720, 4095, 1935), "修改设置"},
        {"cboAB2", "frameModify", twRect(1200, 360, 615, 300), ""},
        {"txtStake2", "frameModify", twRect(2400, 360, 735, 375), ""},
        {"cmdSave2", "frameModify", twRect(480, 840, 1335, 375), "保存"},
        {"cmdDelet2", "frameModify", twRect(2160, 840, 1215, 375), "删除"},
    };
    for (const auto &c : controls) {
        QWidget *control = e.get<QWidget>(c.name);
        QVERIFY2(control, c.name);
        QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        QCOMPARE(control->geometry(), c.rect);
        if (auto *b = qobject_cast<QPushButton *>(control))
            QCOMPARE(b->text(), QString::fromUtf8(c.text));
        if (auto *g = qobject_cast<QGroupBox *>(control))
            QCOMPARE(g->title(), QString::fromUtf8(c.text));
        if (auto *box = qobject_cast<QComboBox *>(control)) {
            QCOMPARE(box->count(), 2);
            QCOMPARE(box->itemText(0), QStringLiteral("B"));
            QCOMPARE(box->itemText(1), QStringLiteral("P"));
            QCOMPARE(box->currentText(), QString());
        }
    }
    const struct {
        const char *name;
        const char *parent;
        QPoint at;
        const char *text;
    } labels[] = {
        {"Label1", "frameAdd", QPoint(24, 40), "赢：买入"},    {"Label2", "frameAdd", QPoint(136, 39), "注码："},
        {"Label7", "frameAdd", QPoint(24, 80), "输：买入"},    {"Label8", "frameAdd", QPoint(136, 80), "注码："},
        {"lblWL", "frameModify", QPoint(24, 24), "赢："},      {"Label3", "frameModify", QPoint(48, 24), "买入"},
        {"Label5", "frameModify", QPoint(128, 24), "注码："},
    };
    for (const auto &l : labels) {
        auto *label = e.get<QLabel>(l.name);
        QVERIFY2(label, l.name);
        QCOMPARE(label->parentWidget()->objectName(), QString::fromLatin1(l.parent));
        QCOMPARE(label->pos(), l.at);
        QCOMPARE(label->text(), QString::fromUtf8(l.text));
    }
    // State after loading.
    QVERIFY(!e.get<QGroupBox>("frameAdd")->isVisible());
    QVERIFY(e.get<QGroupBox>("frameModify")->isVisible());
    QVERIFY(e.button("cmdSave2")->isEnabled());
    QVERIFY(e.button("cmdDelet2")->isEnabled());
    QCOMPARE(e.get<QLineEdit>("txtStake2")->text(), QString());
    QCOMPARE(QApplication::focusWidget(), e.view());
}

void TestFrmSetting::loadsFourLinePlan()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("BPB"), {"B,10", "1 P,20", "1.2 B,40", "2 B,20"}));
    OpenPlanEditor e(QStringLiteral("BPB"));

    const struct {
        const char *key, *parent, *tag, *text;
        int row;
    } nodes[] = {
        {"Root", "", "0 B,10", "下一局请下10个注码到B，", 0},
        {"A1", "Root", "1 P,20", "如果赢，下注20到P", 0},
        {"A1.2", "A1", "2 B,40", "如果输，下注40到B", 0},
        {"A2", "Root", "2 B,20", "如果输，下注20到B", 1},
    };
    QCOMPARE(e.tree().Count(), 4);
    for (const auto &n : nodes) {
        const Node *node = e.node(QLatin1String(n.key));
        QVERIFY2(node, n.key);
        QCOMPARE(node->Parent() ? node->Parent()->Key() : QString(), QString::fromLatin1(n.parent));
        QCOMPARE(node->Tag(), QString::fromUtf8(n.tag));
        QCOMPARE(node->Row(), n.row);
        // What the tree shows, and that it opens unfolded.
        const QModelIndex i = e.index(QLatin1String(n.key));
        QCOMPARE(i.data().toString(), QString::fromUtf8(n.text));
        QVERIFY(node->Expanded());
        QVERIFY(e.view()->isVisible() && e.view()->visualRect(i).isValid());
        if (node->Children() > 0)
            QVERIFY(e.view()->isExpanded(i));
    }
    // The root is current and selected.
    QCOMPARE(e.chosen(), e.node(QStringLiteral("Root")));
    QCOMPARE(e.tree().SelectedNode(), e.node(QStringLiteral("Root")));
    QCOMPARE(e.view()->currentIndex(), e.index(QStringLiteral("Root")));
    QVERIFY(e.view()->selectionModel()->isSelected(e.index(QStringLiteral("Root"))));
    QCOMPARE(e.get<QLabel>("lblWL")->text(), QStringLiteral("赢："));

    // Clicked here and there, closed without a change: the four lines again.
    e.click(QStringLiteral("A1.2"));
    e.click(QStringLiteral("A2"));
    e.click(QStringLiteral("Root"));
    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), RuleFolder::fileOf({"B,10", "1 P,20", "1.2 B,40", "2 B,20"}));
}

// Looking at a plan changes nothing in its file, not even bytes that the
// system's code page cannot read.
void TestFrmSetting::closingWithoutChangeKeepsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("six lines") << RuleFolder::fileOf(sixLines);
    QTest::newRow("GBK bytes on a UTF-8 system") << QByteArray("B,10\r\n1 P,20\r\n2 \xd7\xaf,\xd6\xd0\r\n");
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf" "B,10\r\n1 P,20\r\n");
    QTest::newRow("LF ends and empty lines") << QByteArray("B,10\n\n1 P,20\n\n2 B,20");
    QTest::newRow("parents first, not in pre-order") << RuleFolder::fileOf({"B,10", "1 P,20", "2 B,20", "1.2 B,40"});
    QTest::newRow("a modify that changes nothing") << RuleFolder::fileOf({"B,10", "1 P,20"});
}

void TestFrmSetting::closingWithoutChangeKeepsFile()
{
    QFETCH(QByteArray, file);
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("R"), file));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    if (QByteArray(QTest::currentDataTag()) == "a modify that changes nothing")
        e.modify(QStringLiteral("A1"), QStringLiteral("P"), QStringLiteral("20"));
    e.close();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dir.bytes(QStringLiteral("R")), file);
    QCOMPARE(dir.names(), QStringList{"R"});
}

// After a real change the whole plan is written, in pre-order, with CR LF.
// Each row's change is a new root bet, P,7.
void TestFrmSetting::closingAfterChangeRewritesInOrder_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("six lines stay") << RuleFolder::fileOf(sixLines) << sixLines;
    QTest::newRow("parents first, then in pre-order")
        << RuleFolder::fileOf({"B,10", "1 P,20", "2 B,20", "1.2 B,40"}) << QStringList{"B,10", "1 P,20", "1.2 B,40", "2 B,20"};
    QTest::newRow("lose branch first stays first")
        << RuleFolder::fileOf({"B,10", "2 B,20", "1 P,20"}) << QStringList{"B,10", "2 B,20", "1 P,20"};
    QTest::newRow("lose subtree before the win subtree")
        << RuleFolder::fileOf({"B,10", "2 B,20", "2.2 B,40", "1 P,20", "1.1 B,40", "1.2 P,20"})
        << QStringList{"B,10", "2 B,20", "2.2 B,40", "1 P,20", "1.1 B,40", "1.2 P,20"};
    QTest::newRow("empty lines go")
        << QByteArray("B,10\r\n\r\n1 P,20\r\n\r\n2 B,20\r\n") << QStringList{"B,10", "1 P,20", "2 B,20"};
    QTest::newRow("plain LF lines come back with CR LF") << QByteArray("P,5\n1 B,5\n") << QStringList{"P,5", "1 B,5"};
    QTest::newRow("root alone") << QByteArray("B,10") << QStringList{"B,10"};
    QTest::newRow("empty first line") << QByteArray("\r\n1 P,20\r\n") << QStringList{"", "1 P,20"};
    QTest::newRow("bet that does not split is kept as it is")
        << RuleFolder::fileOf({"B,10", "1 P20"}) << QStringList{"B,10", "1 P20"};
}

void TestFrmSetting::closingAfterChangeRewritesInOrder()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, written);
    RuleFolder dir;
    QVERIFY(dir.writeBytes(QStringLiteral("R"), file));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    e.modify(QStringLiteral("Root"), QStringLiteral("P"), QStringLiteral("7"));
    written[0] = QStringLiteral("P,7");
    e.close();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf(written));
    QCOMPARE(dir.names(), QStringList{"R"});
}

void TestFrmSetting::nodeClickFillsModifyFrame_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("sideIndex");
    QTest::addColumn<QString>("stake");
    QTest::newRow("root") << "Root" << "" << "B" << 0 << "10";
    QTest::newRow("win branch") << "A1" << "赢：" << "P" << 1 << "20";
    QTest::newRow("lose branch") << "A2" << "输：" << "B" << 0 << "20";
    // Side neither B nor P: the box keeps what it showed (P from A1).
    QTest::newRow("hand-made side") << "A2.2" << "输：" << "P" << 1 << "40";
    // A bet without a comma: side and stake stay empty for this click.
    QTest::newRow("bet that does not split") << "A1.1" << "赢：" << "P" << 1 << "";
}

void TestFrmSetting::nodeClickFillsModifyFrame()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QString, side);
    QFETCH(int, sideIndex);
    QFETCH(QString, stake);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10", "1 P,20", "1.1 B40", "2 B,20", "2.2 X,40"}));
    OpenPlanEditor e(QStringLiteral("R"));
    e.click(QStringLiteral("A1"));
    e.button("cmdDelet2")->setEnabled(false);
    e.click(key);
    QCOMPARE(e.get<QLabel>("lblWL")->text(), caption);
    QCOMPARE(e.get<QComboBox>("cboAB2")->currentText(), side);
    QCOMPARE(e.get<QComboBox>("cboAB2")->currentIndex(), sideIndex);
    QCOMPARE(e.get<QLineEdit>("txtStake2")->text(), stake);
    QVERIFY(e.button("cmdDelet2")->isEnabled());
    QCOMPARE(e.tree().SelectedNode(), e.node(key));
    QCOMPARE(e.view()->currentIndex(), e.index(key));
}

void TestFrmSetting::keyboardChoosesNode()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10", "1 P,20", "2 B,20"}));
    OpenPlanEditor e(QStringLiteral("R"));
    e.view()->setFocus();
    QTest::keyClick(e.view(), Qt::Key_Down);
    QCOMPARE(e.chosen(), e.node(QStringLiteral("A1")));
    QCOMPARE(e.tree().SelectedNode(), e.node(QStringLiteral("A1")));
    QCOMPARE(e.get<QLabel>("lblWL")->text(), QStringLiteral("赢："));
    QCOMPARE(e.get<QLineEdit>("txtStake2")->text(), QStringLiteral("20"));
}

// The keys that fold and unfold act on a bet without branches as they
// always have: ← first folds it (its flag) and stays on it, so that branches
// added under it start folded, and so on; the line chosen and the flags of
// both bets after each key, then where the new branches show.
void TestFrmSetting::foldKeysOnABetWithoutBranches()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10", "1 P,20", "2 B,20"}));
    OpenPlanEditor e(QStringLiteral("R"));
    e.click(QStringLiteral("A1"));
    e.view()->setFocus();
    QStringList trace;
    const auto flag = [&](const char *key) { return e.node(QString::fromLatin1(key))->Expanded() ? '+' : '-'; };
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Left, Qt::Key_End, Qt::Key_Minus, Qt::Key_Plus,
                              Qt::Key_Minus, Qt::Key_Right, Qt::Key_Asterisk, Qt::Key_Left, Qt::Key_Left, Qt::Key_Up,
                              Qt::Key_Plus, Qt::Key_Down, Qt::Key_Left}) {
        QTest::keyClick(e.view(), key);
        trace << QStringLiteral("%1 %2%3").arg(e.chosen() ? e.chosen()->Key() : QStringLiteral("-")).arg(flag("A1")).arg(flag("A2"));
    }
    QCOMPARE(trace, (QStringList{"A1 -+", "A1 -+", "Root -+", "A2 -+", "A2 --", "A2 -+", "A2 --", "A2 --", "A2 -+",
                                 "A2 --", "Root --", "Root --", "Root --", "A1 --", "Root --"}));
    e.addBranches(QStringLiteral("A1"), QStringLiteral("P"), QStringLiteral("5"), QStringLiteral("B"), QStringLiteral("6"));
    e.addBranches(QStringLiteral("A2"), QStringLiteral("P"), QStringLiteral("7"), QStringLiteral("B"), QStringLiteral("8"));
    QCOMPARE(e.view()->isExpanded(e.index(QStringLiteral("A1"))), false);
    QCOMPARE(e.view()->isExpanded(e.index(QStringLiteral("A2"))), false);
    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10", "1 P,20", "1.1 P,5", "1.2 B,6", "2 B,20", "2.1 P,7", "2.2 B,8"}));
}

// The mouse slips off the pressed node before the button is let go: the
// pressed node is chosen and stays highlighted, and 删除 removes that one.
void TestFrmSetting::pressLetGoElsewhere()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), sixLines));
    OpenPlanEditor e(QStringLiteral("R"));
    e.click(QStringLiteral("A2.2"));
    QWidget *vp = e.view()->viewport();
    const QPoint from = e.view()->visualRect(e.index(QStringLiteral("A1.2"))).center();
    const QPoint end = e.view()->visualRect(e.index(QStringLiteral("A2"))).center();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, end, vp->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
    QCOMPARE(e.chosen(), e.node(QStringLiteral("A1.2")));
    QCOMPARE(e.tree().SelectedNode(), e.node(QStringLiteral("A1.2")));
    QCOMPARE(e.view()->currentIndex(), e.index(QStringLiteral("A1.2")));
    QCOMPARE(e.view()->selectionModel()->selectedIndexes(), QModelIndexList{e.index(QStringLiteral("A1.2"))});
    QCOMPARE(e.get<QLineEdit>("txtStake2")->text(), QStringLiteral("20"));
    // A click under the last line leaves the highlight where it is.
    const QRect last = e.view()->visualRect(e.index(QStringLiteral("A2.2")));
    const QPoint below(last.center().x(), last.bottom() + 30);
    QVERIFY(!e.view()->indexAt(below).isValid());
    QTest::mouseClick(vp, Qt::LeftButton, {}, below);
    QCOMPARE(e.view()->selectionModel()->selectedIndexes(), QModelIndexList{e.index(QStringLiteral("A1.2"))});
    e.button("cmdDelet2")->click();
    QVERIFY(!e.node(QStringLiteral("A1.2")));
    QVERIFY(e.node(QStringLiteral("A2")));
    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10", "1 P,20", "1.1 B,40", "2 B,20", "2.2 B,40"}));
}

void TestFrmSetting::addFrame()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10", "1 P,20", "2 B,20"}));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    auto *frame = e.get<QGroupBox>("frameAdd");

    // The root has branches: refused, the frame stays hidden.
    e.button("cmdAdd")->click();
    QCOMPARE(messages.texts(), QStringList{"下面已经有输赢，不能再添加。"});
    QVERIFY(!frame->isVisible());

    // A leaf gets its two branches; the fields keep their values.
    e.addBranches(QStringLiteral("A2"), QStringLiteral("P"), QStringLiteral("30"), QStringLiteral("B"), QStringLiteral("60"));
    QCOMPARE(messages.count(), 1);
    const Node *a2 = e.node(QStringLiteral("A2"));
    QCOMPARE(a2->Children(), 2);
    QCOMPARE(a2->Child()->Key(), QStringLiteral("A2.1"));
    QCOMPARE(a2->Child()->Next()->Key(), QStringLiteral("A2.2"));
    QCOMPARE(e.index(QStringLiteral("A2.1")).data().toString(), QStringLiteral("如果赢，下注30到P"));
    QCOMPARE(e.index(QStringLiteral("A2.2")).data().toString(), QStringLiteral("如果输，下注60到B"));
    // Under a loaded node they are shown at once.
    QVERIFY(e.view()->isExpanded(e.index(QStringLiteral("A2"))));
    QCOMPARE(e.chosen(), a2);
    QCOMPARE(e.tree().SelectedNode(), a2);

    // The next opening of the frame offers the same values again.
    e.click(QStringLiteral("A2.1"));
    e.button("cmdAdd")->click();
    QVERIFY(frame->isVisible());
    QCOMPARE(e.get<QComboBox>("cboABW")->currentText(), QStringLiteral("P"));
    QCOMPARE(e.get<QLineEdit>("txtABW")->text(), QStringLiteral("30"));
    QCOMPARE(e.get<QComboBox>("cboABL")->currentText(), QStringLiteral("B"));
    QCOMPARE(e.get<QLineEdit>("txtABL")->text(), QStringLiteral("60"));
    // A click while the frame is open leaves it open.
    e.click(QStringLiteral("A1"));
    QVERIFY(frame->isVisible());

    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10", "1 P,20", "2 B,20", "2.1 P,30", "2.2 B,60"}));
}

void TestFrmSetting::addFrameRefusals_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("message");
    QTest::newRow("win stake empty") << QStringList{"B", "", "P", "20"} << "请填好之后再保存。";
    QTest::newRow("lose side empty") << QStringList{"B", "10", "", "20"} << "请填好之后再保存。";
    QTest::newRow("blank stake") << QStringList{"B", " ", "P", "20"} << "赢：注码“ ”中不能有空格或逗号";
    QTest::newRow("comma in side") << QStringList{"B", "10", "P,", "20"} << "输：买入“P,”中不能有空格或逗号";
    QTest::newRow("side no code page holds")
        << QStringList{"B", "10", noCodePageHolds(), "20"} << "输：买入“" + noCodePageHolds() + "”中有这台电脑的系统代码页无法保存的字符";
    QTest::newRow("pasted stake over two lines") << QStringList{"B", "10", "P", "20\n40"} << "输：注码中不能有换行";
    QTest::newRow("line break after side") << QStringList{"B\r\n", "10", "P", "20"} << "赢：买入中不能有换行";
}

void TestFrmSetting::addFrameRefusals()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10"}));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    e.button("cmdAdd")->click();
    e.fillAdd(fields.at(0), fields.at(1), fields.at(2), fields.at(3));
    e.button("cmdSave")->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().startsWith(message), qPrintable(messages.last()));
    QCOMPARE(e.tree().Count(), 1);
    // The frame is hidden, and shown again with the fields as they were.
    QVERIFY(!e.get<QGroupBox>("frameAdd")->isVisible());
    e.button("cmdAdd")->click();
    QVERIFY(e.get<QGroupBox>("frameAdd")->isVisible());
    QCOMPARE(e.get<QLineEdit>("txtABW")->text(), fields.at(1));
    QCOMPARE(e.get<QComboBox>("cboABL")->currentText(), fields.at(2));
    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10"}));
}

void TestFrmSetting::addUnderOtherNodeWithBranches()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10", "1 P,20", "1.1 B,40", "2 B,20"}));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    // The frame is opened for the leaf A2, then A1, which has a win branch,
    // is clicked before saving.
    e.click(QStringLiteral("A2"));
    e.button("cmdAdd")->click();
    e.fillAdd(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("2"));
    e.click(QStringLiteral("A1"));
    e.button("cmdSave")->click();
    QCOMPARE(messages.texts(), QStringList{"下面已经有输赢，不能再添加。"});
    QCOMPARE(e.node(QStringLiteral("A1"))->Children(), 1);
    QVERIFY(!e.node(QStringLiteral("A1.2")));
    QVERIFY(!e.get<QGroupBox>("frameAdd")->isVisible());
    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10", "1 P,20", "1.1 B,40", "2 B,20"}));
}

void TestFrmSetting::foldedUnderNewNodes()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10"}));
    OpenPlanEditor e(QStringLiteral("R"));
    e.addBranches(QStringLiteral("Root"), QStringLiteral("P"), QStringLiteral("20"), QStringLiteral("B"), QStringLiteral("20"));
    QVERIFY(e.view()->isExpanded(e.index(QStringLiteral("Root"))));
    e.addBranches(QStringLiteral("A1"), QStringLiteral("B"), QStringLiteral("40"), QStringLiteral("P"), QStringLiteral("40"));
    // A1 was made in this opening: its new branches are folded away.
    QVERIFY(!e.view()->isExpanded(e.index(QStringLiteral("A1"))));
    QVERIFY(!e.view()->visualRect(e.index(QStringLiteral("A1.1"))).isValid());
    // Unfolding it by hand is remembered in the node.
    e.view()->expand(e.index(QStringLiteral("A1")));
    QVERIFY(e.node(QStringLiteral("A1"))->Expanded());
    e.view()->collapse(e.index(QStringLiteral("Root")));
    QVERIFY(!e.node(QStringLiteral("Root"))->Expanded());
}

void TestFrmSetting::modifyBeforeAnyClick()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10", "1 P,20"}));
    OpenPlanEditor e(QStringLiteral("R"));
    // Acts on the root with the caption "赢：".
    e.get<QComboBox>("cboAB2")->setCurrentIndex(1);
    e.get<QLineEdit>("txtStake2")->setText(QStringLiteral("15"));
    e.button("cmdSave2")->click();
    const Node *root = e.node(QStringLiteral("Root"));
    QCOMPARE(root->Tag(), QStringLiteral("1 P,15"));
    QCOMPARE(e.index(QStringLiteral("Root")).data().toString(), QStringLiteral("如果赢，下注15到P"));
    // Then a rewrite of the win branch with an empty stake.
    e.modify(QStringLiteral("A1"), QStringLiteral("B"), QString());
    QCOMPARE(e.node(QStringLiteral("A1"))->Tag(), QStringLiteral("1 B,"));
    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"P,15", "1 B,"}));
}

void TestFrmSetting::modifyRefusesBlankOrComma()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10", "1 P,20"}));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    e.modify(QStringLiteral("A1"), QStringLiteral("B"), QStringLiteral("2 0"));
    e.modify(QStringLiteral("Root"), QStringLiteral("B,P"), QStringLiteral("5"));
    e.modify(QStringLiteral("A1"), QStringLiteral("P"), QStringLiteral("20\n40"));
    e.modify(QStringLiteral("A1"), QStringLiteral("P\t"), QStringLiteral("20"));
    QCOMPARE(messages.count(), 4);
    QVERIFY2(messages.texts().at(2).contains(QStringLiteral("注码中不能有换行")), qPrintable(messages.texts().at(2)));
    QVERIFY2(messages.texts().at(3).contains(QStringLiteral("买入中不能有换行")), qPrintable(messages.texts().at(3)));
    QVERIFY2(messages.texts().at(0).contains(QStringLiteral("注码“2 0”中不能有空格或逗号")), qPrintable(messages.texts().at(0)));
    QVERIFY2(messages.texts().at(1).contains(QStringLiteral("买入“B,P”中不能有空格或逗号")), qPrintable(messages.texts().at(1)));
    QCOMPARE(e.node(QStringLiteral("A1"))->Tag(), QStringLiteral("1 P,20"));
    QCOMPARE(e.node(QStringLiteral("Root"))->Tag(), QStringLiteral("0 B,10"));
    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10", "1 P,20"}));
}

void TestFrmSetting::deleteThenNothingUntilClick()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), sixLines));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    // The add frame is open, for A2.2, when A1 is clicked and deleted: the
    // deletion hides the frame, as its 保存 would.
    e.click(QStringLiteral("A2.2"));
    e.button("cmdAdd")->click();
    e.fillAdd(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("2"));
    e.click(QStringLiteral("A1"));
    QVERIFY(e.addFrame()->isVisible());
    e.button("cmdDelet2")->click();
    QVERIFY(!e.addFrame()->isVisible());
    QCOMPARE(e.tree().Count(), 3);
    QVERIFY(!e.node(QStringLiteral("A1.1")));
    QVERIFY(!e.button("cmdSave2")->isEnabled());
    QVERIFY(e.button("cmdDelet2")->isEnabled());
    QVERIFY(!e.view()->selectionModel()->hasSelection());

    // A second 删除 does nothing now, and with nothing chosen 增加输赢 does
    // not open the frame.
    e.button("cmdDelet2")->click();
    e.button("cmdAdd")->click();
    QVERIFY(!e.addFrame()->isVisible());
    QCOMPARE(e.tree().Count(), 3);
    QCOMPARE(messages.texts(), QStringList());

    // The root kept one branch: 增加输赢 on it is refused.
    e.click(QStringLiteral("Root"));
    QVERIFY(e.button("cmdSave2")->isEnabled());
    e.button("cmdAdd")->click();
    QCOMPARE(messages.texts(), QStringList{"下面已经有输赢，不能再添加。"});
    // After a click, 删除 works again, on the clicked node, and the frame
    // opens with the fields as they were typed.
    e.click(QStringLiteral("A2.2"));
    e.button("cmdAdd")->click();
    QVERIFY(e.addFrame()->isVisible());
    QCOMPARE(e.get<QLineEdit>("txtABL")->text(), QStringLiteral("2"));
    e.button("cmdDelet2")->click();
    QVERIFY(!e.addFrame()->isVisible());
    QCOMPARE(e.tree().Count(), 2);
    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10", "2 B,20"}));
}

void TestFrmSetting::emptyTreeIsNotSaved()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), sixLines));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    // Before any click the root is current: 删除 empties the tree.
    e.button("cmdDelet2")->click();
    QVERIFY(e.tree().IsEmpty());
    QCOMPARE(e.model()->rowCount(), 0);
    e.button("cmdAdd")->click();
    QVERIFY(!e.get<QGroupBox>("frameAdd")->isVisible());
    QCOMPARE(messages.count(), 0);
    e.close();
    QCOMPARE(messages.count(), 1);
    for (const QString &piece : {QStringLiteral("空的规则不会保存"), QStringLiteral("删除规则"), QDir::toNativeSeparators("/Rules/R")})
        QVERIFY2(messages.last().contains(piece), qPrintable(messages.last()));
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf(sixLines));
}

// Only the close box closes the editor; Esc leaves it open with the add
// frame's fields as typed, and nothing is written yet.
void TestFrmSetting::escapeKeepsEditorOpen()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10"}));
    OpenPlanEditor e(QStringLiteral("R"));
    e.button("cmdAdd")->click();
    e.fillAdd(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("2"));
    for (QWidget *target : {static_cast<QWidget *>(e.view()), static_cast<QWidget *>(e.get<QLineEdit>("txtABW"))}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
    }
    QVERIFY(e.isOpen());
    QVERIFY(e.get<QGroupBox>("frameAdd")->isVisible());
    QCOMPARE(e.get<QLineEdit>("txtABL")->text(), QStringLiteral("2"));
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10"}));
    e.button("cmdSave")->click();
    e.close();
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10", "1 B,1", "2 P,2"}));
}

void TestFrmSetting::failedSaveKeepsEditorOpen_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("told"); // besides the rule, the file and that nothing was written
    QTest::newRow("read-only rule") << "read-only" << QStringList{"只读"};
    QTest::newRow("full disk") << "full disk" << QStringList{"磁盘已满"};
}

// The save fails: nothing is written, and the editor asks; kept open, it
// holds the user's plan, and once the cause is gone closing again saves.
// Given up, it closes and the file stays as it was.
void TestFrmSetting::failedSaveKeepsEditorOpen()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, told);
    RuleFolder dir;
#ifdef Q_OS_UNIX
    std::unique_ptr<SmallDisk> disk;
    if (fault == QLatin1String("full disk")) {
        disk = std::make_unique<SmallDisk>(dir.parentPath() + QStringLiteral("/disk"));
        if (!disk->mounted())
            QSKIP("a full disk is made with a small tmpfs, which only root may mount");
        RuleFiles::setRuleDirectory(dir.parentPath() + QStringLiteral("/disk/Rules"));
    }
#else
    if (fault == QLatin1String("full disk"))
        QSKIP("a full disk is made with a small tmpfs");
#endif
    const QString file = RuleFiles::ruleFilePath(QStringLiteral("R"));
    QVERIFY(QDir().mkpath(RuleFiles::ruleDirectory()));
    QVERIFY(!RuleFiles::writeFileAtomically(file, RuleFolder::fileOf({"B,10"})));
    if (fault == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    e.addBranches(QStringLiteral("Root"), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("2"));
#ifdef Q_OS_UNIX
    if (disk)
        disk->fill(0);
#endif
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!e.tryClose());
        QVERIFY(e.isOpen());
        QCOMPARE(messages.count(), 0);
        QCOMPARE(messages.questions().size(), attempt + 1);
        QCOMPARE(messages.buttons(), (QStringList{QStringLiteral("回到编辑窗口"), QStringLiteral("不保存，关闭编辑窗口")}));
        const QString m = messages.questions().last();
        for (const QString &piece : QStringList{QStringLiteral("规则“R”没有保存"), QStringLiteral("什么也没有写"),
                                                QStringLiteral("修改都还在"), QDir::toNativeSeparators(file)}
                                        + told)
            QVERIFY2(m.contains(piece), qPrintable(m));
        QCOMPARE(RuleFolder::bytesOf(file), RuleFolder::fileOf({"B,10"}));
        QCOMPARE(e.tree().Count(), 3);
        QCOMPARE(e.node(QStringLiteral("A2"))->Tag(), QStringLiteral("2 P,2"));
    }
    QVERIFY(!QFileInfo::exists(RuleFiles::ruleDirectory() + QLatin1Char('/') + RuleFiles::workFolderName()));

    // The user frees the disk, or makes the file writable, and closes again.
    if (fault == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    else
        QVERIFY(QFile::remove(dir.parentPath() + QStringLiteral("/disk/filler")));
    // (Making the file writable again changes its stamp: that may be asked
    // about as a change from outside, answered by keeping the user's plan.)
    e.modify(QStringLiteral("A1"), QStringLiteral("B"), QStringLiteral("1"));
    QVERIFY(e.tryClose());
    for (const QString &asked : messages.questions().mid(2))
        QVERIFY2(!asked.contains(QStringLiteral("没有保存")), qPrintable(asked));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(RuleFolder::bytesOf(file), RuleFolder::fileOf({"B,10", "1 B,1", "2 P,2"}));
}

// A save that cannot succeed (a file nobody may write) does not hold the
// editor open: the user gives the edits up and the file stays as it was.
void TestFrmSetting::failedSaveGivenUp()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10"}));
    const QString file = RuleFiles::ruleFilePath(QStringLiteral("R"));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    MessageCapture messages;
    messages.answer = Messages::Answer::Second;
    OpenPlanEditor e(QStringLiteral("R"));
    e.addBranches(QStringLiteral("Root"), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("2"));
    QVERIFY(e.tryClose());
    QVERIFY(!e.isOpen());
    QCOMPARE(messages.questions().size(), 1);
    QVERIFY2(messages.questions().first().contains(QStringLiteral("规则文件保持原样")), qPrintable(messages.questions().first()));
    QCOMPARE(RuleFolder::bytesOf(file), RuleFolder::fileOf({"B,10"}));
    QVERIFY(!QFileInfo::exists(RuleFiles::ruleDirectory() + QLatin1Char('/') + RuleFiles::workFolderName()));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void TestFrmSetting::changedSinceOpened_data()
{
    // What happens to the file while the editor is open: "rewritten" by
    // another program, "same size" (rewritten at once with as many bytes),
    // "deleted", "other editor" (a second editor on the same rule saves
    // first), "touched back" (rewritten with the same bytes), "none".
    QTest::addColumn<QString>("outside");
    QTest::addColumn<bool>("undone");     // the editor's own change is made and undone
    QTest::addColumn<int>("answer");      // 1: 保存我的修改, 2: 不保存
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("file"); // what the file holds at the end; {"<missing>"} for none

    const QStringList mine{"B,10", "1 P,20", "2 B,30"};
    const QStringList theirs{"P,5", "1 B,5"};
    const QStringList theirsSameSize{"B,11"};
    const QStringList opened{"B,10"};
    QTest::newRow("rewritten, keep mine") << "rewritten" << false << 1 << true << mine;
    QTest::newRow("rewritten, keep theirs") << "rewritten" << false << 2 << true << theirs;
    QTest::newRow("same size at once, keep theirs") << "same size" << false << 2 << true << theirsSameSize;
    QTest::newRow("deleted, keep mine") << "deleted" << false << 1 << true << mine;
    QTest::newRow("deleted, keep it deleted") << "deleted" << false << 2 << true << QStringList{"<missing>"};
    QTest::newRow("other editor, keep mine") << "other editor" << false << 1 << true << mine;
    QTest::newRow("other editor, keep theirs") << "other editor" << false << 2 << true << QStringList{"B,10", "1 B,7", "2 P,7"};
    QTest::newRow("rewritten, own change undone") << "rewritten" << true << 1 << false << theirs;
    QTest::newRow("nothing outside") << "none" << false << 2 << false << mine;
}

// Someone else writes the rule file while the editor is open: closing asks
// whose plan stays, naming the file, and does what the user chose.
void TestFrmSetting::changedSinceOpened()
{
    QFETCH(QString, outside);
    QFETCH(bool, undone);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QStringList, file);
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), {"B,10"}));
    MessageCapture messages;
    messages.answer = answer == 1 ? Messages::Answer::First : Messages::Answer::Second;
    OpenPlanEditor e(QStringLiteral("R"));
    if (outside == QLatin1String("rewritten")) {
        QVERIFY(dir.write(QStringLiteral("R"), {"P,5", "1 B,5"}));
    } else if (outside == QLatin1String("same size")) {
        QFile f(dir.file(QStringLiteral("R")));
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(3) && f.write("1") == 1);
    } else if (outside == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(dir.file(QStringLiteral("R"))));
    } else if (outside == QLatin1String("other editor")) {
        OpenPlanEditor other(QStringLiteral("R"));
        other.addBranches(QStringLiteral("Root"), QStringLiteral("B"), QStringLiteral("7"), QStringLiteral("P"), QStringLiteral("7"));
        other.close();
        QCOMPARE(messages.questions().size(), 0);
    }
    if (undone) {
        e.modify(QStringLiteral("Root"), QStringLiteral("P"), QStringLiteral("99"));
        e.modify(QStringLiteral("Root"), QStringLiteral("B"), QStringLiteral("10"));
    } else {
        e.addBranches(QStringLiteral("Root"), QStringLiteral("P"), QStringLiteral("20"), QStringLiteral("B"), QStringLiteral("30"));
    }
    QVERIFY(e.tryClose());
    QCOMPARE(messages.count(), 0);
    QCOMPARE(messages.questions().size(), asked ? 1 : 0);
    if (asked) {
        const QString q = messages.questions().first();
        for (const QString &piece : {QStringLiteral("规则“R”"), QDir::toNativeSeparators(dir.file(QStringLiteral("R"))),
                                     QStringLiteral("在这个编辑窗口打开以后"),
                                     outside == QLatin1String("deleted") ? QStringLiteral("被删除了") : QStringLiteral("被改过了")})
            QVERIFY2(q.contains(piece), qPrintable(q));
        QCOMPARE(messages.buttons(), (QStringList{"保存我的修改", "不保存，保留文件现在的样子"}));
    }
    QCOMPARE(dir.bytes(QStringLiteral("R")),
             file == QStringList{"<missing>"} ? QByteArray("<missing>") : RuleFolder::fileOf(file));
    QVERIFY(!QFileInfo::exists(dir.file(RuleFiles::workFolderName())));
}

void TestFrmSetting::notOpened_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QByteArray>("file"); // "<none>": no file
    QTest::addColumn<QStringList>("message");
    QTest::newRow("nothing selected") << "" << QByteArray("<none>") << QStringList{"还没有选中规则"};
    QTest::newRow("file gone") << "BPB" << QByteArray("<none>") << QStringList{"无法编辑规则“BPB”", "找不到文件", QDir::toNativeSeparators("/Rules/BPB")};
    QTest::newRow("empty file") << "BPB" << QByteArray() << QStringList{"无法编辑规则“BPB”", "一行也没有", QDir::toNativeSeparators("/Rules/BPB")};
}

void TestFrmSetting::notOpened()
{
    QFETCH(QString, selected);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, message);
    RuleFolder dir;
    if (file != "<none>")
        QVERIFY(dir.writeBytes(QStringLiteral("BPB"), file));
    modCommon::SelectedRuleName = selected;
    MessageCapture messages;
    frmSetting::showModal(nullptr); // returns at once: nothing to wait for
    QCOMPARE(messages.count(), 1);
    for (const QString &piece : message)
        QVERIFY2(messages.last().contains(piece), qPrintable(messages.last()));
    QVERIFY(!QApplication::activeModalWidget());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<frmSetting *>(w));
    QCOMPARE(dir.names(), file == "<none>" ? QStringList() : QStringList{"BPB"});
    if (file != "<none>")
        QCOMPARE(dir.bytes(QStringLiteral("BPB")), file);
}

void TestFrmSetting::skippedLinesAreReported()
{
    RuleFolder dir;
    const QStringList lines{"B,10", "1.1 P,5", "1 P,20", "1 B,30", "1.2P,40", "1.3 B,9", "2 B,20"};
    QVERIFY(dir.write(QStringLiteral("R"), lines));
    MessageCapture messages;
    modCommon::SelectedRuleName = QStringLiteral("R");
    whenModal<frmSetting>([&](frmSetting *w) {
        // The message came before the window, and the rest was loaded.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(PlanEditorDriver(w).tree().Count(), 3);
    });
    frmSetting::showModal(nullptr);
    QCOMPARE(messages.count(), 1);
    const QString m = messages.texts().first();
    for (const QString &piece : {QDir::toNativeSeparators("/Rules/R"), QStringLiteral("第2行“1.1 P,5”"),
                                 QStringLiteral("第4行“1 B,30”"), QStringLiteral("第5行“1.2P,40”"),
                                 QStringLiteral("第6行“1.3 B,9”"), QStringLiteral("不做修改就关闭编辑窗口时，规则文件保持原样"),
                                 QStringLiteral("保存后的文件里不再有这些行"),
                                 // play stops at the first of them, as the editor does not
                                 QStringLiteral("下注时程序读到第2行就停下"), QStringLiteral("还不会下注")})
        QVERIFY2(m.contains(piece), qPrintable(m));
    QVERIFY(!m.contains(QStringLiteral("第3行")));
    // Closed without a change: the skipped lines are still there.
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf(lines));

    // A change saves what the editor holds, as the message said.
    whenModal<frmSetting>([&](frmSetting *w) {
        const PlanEditorDriver e(w);
        QCOMPARE(e.tree().Count(), 3);
        e.remove(QStringLiteral("Root"));
        QVERIFY(e.tree().IsEmpty());
    });
    frmSetting::showModal(nullptr);
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf(lines)); // an empty plan is never saved

    whenModal<frmSetting>([&](frmSetting *w) { PlanEditorDriver(w).modify(QStringLiteral("Root"), QStringLiteral("B"), QStringLiteral("11")); });
    frmSetting::showModal(nullptr);
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,11", "1 P,20", "2 B,20"}));
}

void TestFrmSetting::largePlanLeavesNoBusyCursor_data()
{
    QTest::addColumn<bool>("skippedLine");
    QTest::newRow("a large plan") << false;
    QTest::newRow("a large plan with a line it skips") << true;
}

// A large plan shows the busy cursor while it is read; no message is shown
// under it, and none is left once the editor is up or gone.
void TestFrmSetting::largePlanLeavesNoBusyCursor()
{
    QFETCH(bool, skippedLine);
    RuleFolder dir;
    // Every bet with both branches, fifteen levels deep: 2 MiB.
    QStringList lines{QStringLiteral("B,10")};
    std::vector<QString> pending{QStringLiteral("2"), QStringLiteral("1")};
    while (!pending.empty()) {
        const QString place = pending.back();
        pending.pop_back();
        lines << place + QStringLiteral(" P,20");
        if (place.size() < 29) {
            pending.push_back(place + QStringLiteral(".2"));
            pending.push_back(place + QStringLiteral(".1"));
        }
    }
    if (skippedLine)
        lines << QStringLiteral("7 P,20");
    QVERIFY(dir.write(QStringLiteral("BIG"), lines));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("BIG"))).size() >= frmSetting::LargePlanBytes);
    MessageCapture messages;
    bool busyUnderMessage = false;
    messages.whileShown = [&](const QString &) { busyUnderMessage = QApplication::overrideCursor() != nullptr; };
    modCommon::SelectedRuleName = QStringLiteral("BIG");
    bool opened = false;
    whenModal<frmSetting>([&](frmSetting *) { opened = true; });
    frmSetting::showModal(nullptr);
    QVERIFY(opened);
    QCOMPARE(messages.count(), skippedLine ? 1 : 0);
    QVERIFY(!busyUnderMessage);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A large plan is read while the windows go on: from the first moment the
// program comes round after the click until the editor is up, the busy
// cursor shows, no editor is there to edit the plan, and a window asked by
// the system to close stays. The editor then shows every bet unfolded, and
// closing it unchanged leaves the file as it was.
void TestFrmSetting::largePlanReadWhileWindowsPaint()
{
    RuleFolder dir;
    const QStringList lines = fullPlan(16);
    QVERIFY(dir.write(QStringLiteral("BIG"), lines));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("BIG"))).size() >= frmSetting::LargePlanBytes);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    modCommon::SelectedRuleName = QStringLiteral("BIG");
    int ticks = 0;
    bool busy = true, editorSeen = false;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QApplication::activeModalWidget())
            return;
        ++ticks;
        const QCursor *cursor = QApplication::overrideCursor();
        busy = busy && cursor && cursor->shape() == Qt::WaitCursor;
        for (QWidget *w : QApplication::topLevelWidgets())
            editorSeen = editorSeen || (qobject_cast<frmSetting *>(w) && w->isVisible());
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::sendEvent(other.windowHandle(), &close);
    });
    bool unfolded = false;
    int bets = 0;
    whenModal<frmSetting>([&](frmSetting *w) {
        watch.stop();
        const PlanEditorDriver e(w);
        bets = e.tree().Count();
        unfolded = true;
        std::vector<QModelIndex> pending{e.model()->index(0, 0)};
        while (!pending.empty()) {
            const QModelIndex index = pending.back();
            pending.pop_back();
            const int rows = e.model()->rowCount(index);
            unfolded = unfolded && (rows == 0 || e.view()->isExpanded(index));
            for (int row = 0; row < rows; ++row)
                pending.push_back(e.model()->index(row, 0, index));
        }
        // The last line is in its place below the others.
        const QModelIndex last = e.index(QLatin1Char('A') + lines.last().section(QLatin1Char(' '), 0, 0));
        e.view()->scrollTo(last);
        QVERIFY(e.view()->visualRect(last).isValid());
    });
    watch.start();
    frmSetting::showModal(&other);
    QVERIFY(ticks > 0);
    QVERIFY(busy);
    QVERIFY(!editorSeen);
    QVERIFY(other.isVisible());
    QCOMPARE(bets, int(lines.size()));
    QVERIFY(unfolded);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(dir.bytes(QStringLiteral("BIG")), RuleFolder::fileOf(lines));
}

// "1．1" (a full-width dot) looks like a branch of A1 but names no place: it
// is listed as skipped, A1 keeps its two branches, and a change saves both.
void TestFrmSetting::malformedPlaceIsSkippedNotAThirdBranch()
{
    // The full-width dot must reach the file as it is.
    DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE();
    RuleFolder dir;
    const QStringList lines{"B,10", "1 P,20", "1.1 B,40", "1．1 B,45", "1.2 P,20", "2 B,20"};
    QVERIFY(dir.write(QStringLiteral("R"), lines));
    MessageCapture messages;
    modCommon::SelectedRuleName = QStringLiteral("R");
    whenModal<frmSetting>([&](frmSetting *w) {
        const PlanEditorDriver e(w);
        QCOMPARE(e.node(QStringLiteral("A1"))->Children(), 2);
        QCOMPARE(e.model()->rowCount(e.index(QStringLiteral("A1"))), 2);
        e.modify(QStringLiteral("A2"), QStringLiteral("B"), QStringLiteral("25"));
    });
    frmSetting::showModal(nullptr);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().contains(QStringLiteral("第4行“1．1 B,45”")), qPrintable(messages.last()));
    QCOMPARE(dir.bytes(QStringLiteral("R")), RuleFolder::fileOf({"B,10", "1 P,20", "1.1 B,40", "1.2 P,20", "2 B,25"}));
}

// On a Chinese Windows (code page 936) a plan's Chinese is read from GBK
// and saved as GBK, the bytes every other program there writes and reads.
void TestFrmSetting::chineseIsSavedAsAChineseWindowWritesIt()
{
    if (QString::fromLocal8Bit("\xD7\xAF") != QStringLiteral("庄"))
        QSKIP("the system code page is not GBK");
    RuleFolder dir;
    // The loss's bet: side 庄, stake 中.
    QVERIFY(dir.writeBytes(QStringLiteral("R"), QByteArray("B,10\r\n1 P,20\r\n2 \xD7\xAF,\xD6\xD0\r\n")));
    MessageCapture messages;
    OpenPlanEditor e(QStringLiteral("R"));
    const QString shown = e.model()->data(e.index(QStringLiteral("A2"))).toString();
    QVERIFY2(shown.contains(QStringLiteral("庄")) && shown.contains(QStringLiteral("中")), qPrintable(shown));
    e.click(QStringLiteral("A2"));
    QCOMPARE(e.get<QLineEdit>("txtStake2")->text(), QStringLiteral("中"));
    e.modify(QStringLiteral("A1"), QStringLiteral("P"), QStringLiteral("25"));
    e.close();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dir.bytes(QStringLiteral("R")), QByteArray("B,10\r\n1 P,25\r\n2 \xD7\xAF,\xD6\xD0\r\n"));
}

void TestFrmSetting::modelCheckedDuringEditing()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("R"), sixLines));
    OpenPlanEditor e(QStringLiteral("R"));
    QAbstractItemModelTester tester(e.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    e.addBranches(QStringLiteral("A1.1"), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("2"));
    e.modify(QStringLiteral("A1.1.2"), QStringLiteral("B"), QStringLiteral("3"));
    e.click(QStringLiteral("A1"));
    e.button("cmdDelet2")->click();
    e.click(QStringLiteral("Root"));
    e.button("cmdDelet2")->click();
    QCOMPARE(e.model()->rowCount(), 0);
}

QTEST_MAIN(TestFrmSetting)
#include "test_frmSetting.moc"
