// The new rule dialog, through its own controls.

#include "fixtures/RuleFolder.h"
#include "support/ModalDriver.h"
#include "support/CodePage.h"
#include "support/MessageCapture.h"
#include "ui/UiStyle.h"
#include "manage/frmAddRule.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using UiStyle::twRect;

// Drives the new rule dialog by setting its fields and clicking its buttons, then judges it by the
// messages it shows, the bytes in the rule folder and whether the window is still alive. Each test
// builds its own rule folder before any dialog, so no files pass from one test to the next. Most
// tests hold the window through the Dialog helper, while the last one goes through showModal to
// cover opening the dialog twice. Accepted and refused input run from data tables, one row per
// case.
class TestFrmAddRule : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void buttonsAppendToSignal();
    // Qt Test calls a slot ending in _data first, to fill the table, and then runs the slot of the
    // same name once per row. The two names must stay paired.
    void saveWritesOneLine_data();
    void saveWritesOneLine();
    void refusedInput_data();
    void refusedInput();
    void existingRuleIsKept();
    void unwritableDirectory();
    void closingWritesNothing();
    void escapeKeepsDialogOpen();
    void freshAtEachOpening();
};

namespace {

// Owns one dialog for the length of a test and finds its controls by name. The accessors go
// through the window pointer, so they may be used only while the window is alive.
struct Dialog
{
    Dialog()
    {
        // Closing then deletes the window, which is how the tests tell a closed dialog from one
        // left open.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    // If the dialog has closed and been deleted, the pointer is already null and delete does
    // nothing.
    ~Dialog() { delete window.data(); }
    QLineEdit *rule() const { return child<QLineEdit>(window, "txtRule"); }
    QLineEdit *stake() const { return child<QLineEdit>(window, "txtStake"); }
    QComboBox *side() const { return child<QComboBox>(window, "cboAB"); }
    QPushButton *button(const char *name) const { return child<QPushButton>(window, name); }
    void fill(const QString &signal, const QString &sideText, const QString &stakeText) const
    {
        rule()->setText(signal);
        // Sets the text rather than an index, so that rows can enter sides that are not in the
        // list, such as "X" or an empty one.
        side()->setEditText(sideText);
        stake()->setText(stakeText);
    }
    // The member is initialised before the constructor body uses it. QPointer turns null by itself
    // when the window is deleted.
    QPointer<frmAddRule> window = new frmAddRule;
};

} // namespace

void TestFrmAddRule::layout()
{
    RuleFolder dir;
    Dialog d;
    QWidget *w = d.window;
    QCOMPARE(w->windowTitle(), QStringLiteral("DorvaneQuilletV1.0--添加规则"));
    QCOMPARE(w->size(), twRect(0, 0, 7515, 1665).size());
    QVERIFY(!w->windowIcon().isNull());
    QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->font().families().contains(QStringLiteral("宋体")));
    QCOMPARE(w->font().pointSize(), 9);

    const struct {
        const char *name;
        QRect rect;
        const char *text;
    } controls[] = {
        {"txtRule", twRect(1200, 240, 3855, 375), ""},  {"txtStake", twRect(4320, 765, 735, 375), ""},
        {"cboAB", twRect(3000, 840, 615, 300), ""},     {"cmdSave", twRect(5400, 240, 1335, 855), "保存"},
        {"cmdA", twRect(720, 765, 735, 375), "B"},      {"cmdB", twRect(1560, 765, 735, 375), "P"},
        {"Frame1", twRect(240, 0, 6975, 1455), ""},
    };
    for (const auto &c : controls) {
        QWidget *control = child<QWidget>(w, c.name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), c.rect);
        // These controls are children of the window, not of Frame1, although its rectangle
        // surrounds them. Their geometry is therefore in window coordinates.
        QCOMPARE(control->parentWidget(), w);
        if (auto *b = qobject_cast<QPushButton *>(control))
            QCOMPARE(b->text(), QString::fromUtf8(c.text));
    }
    // The labels belong to the frame and stand where it says.
    auto *frame = child<QFrame>(w, "Frame1");
    const struct {
        const char *name;
        QPoint at;
        const char *text;
    } labels[] = {{"Label1", twRect(360, 360, 0, 0).topLeft(), "规则："},
                  {"Label3", twRect(2280, 840, 0, 0).topLeft(), "买入"},
                  {"Label5", twRect(3480, 840, 0, 0).topLeft(), "注码："}};
    for (const auto &l : labels) {
        auto *label = child<QLabel>(w, l.name);
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), frame);
        // A position is relative to the parent, so these points count from the frame's corner and
        // not from the window's.
        QCOMPARE(label->pos(), l.at);
        QCOMPARE(label->text(), QString::fromUtf8(l.text));
    }
    QCOMPARE(d.side()->count(), 2);
    QCOMPARE(d.side()->itemText(0), QStringLiteral("B"));
    QCOMPARE(d.side()->itemText(1), QStringLiteral("P"));
    QVERIFY(d.side()->isEditable());
    // QComboBox selects the first item added to an empty box, so the side is blank only if the
    // dialog clears that choice.
    QCOMPARE(d.side()->currentText(), QString());

    // Tab order: signal, stake, side, 保存, B, P.
    QWidget *expected[] = {d.rule(), d.stake(), d.side(), d.button("cmdSave"), d.button("cmdA"), d.button("cmdB")};
    QWidget *walk = d.rule();
    for (int i = 1; i < 6; ++i) {
        // The focus chain also holds widgets that Tab does not stop at, and the editable box's
        // inner line edit. Both are stepped over, so that just the six real stops are compared.
        do
            walk = walk->nextInFocusChain();
        while (!(walk->focusPolicy() & Qt::TabFocus) || walk->parentWidget() == d.side());
        QCOMPARE(walk, expected[i]);
    }
}

void TestFrmAddRule::buttonsAppendToSignal()
{
    RuleFolder dir;
    Dialog d;
    d.button("cmdA")->click();
    d.button("cmdA")->click();
    d.button("cmdB")->click();
    QCOMPARE(d.rule()->text(), QStringLiteral("BBP"));
    // Typing and the buttons mix; the buttons always add at the end.
    d.rule()->setCursorPosition(0);
    // Typing at position 0 turns BBP into PBBP and leaves the cursor after the new P. The next
    // click must still give PBBPB; inserting at the cursor would give PBBBP.
    QTest::keyClicks(d.rule(), QStringLiteral("P"));
    d.button("cmdA")->click();
    QCOMPARE(d.rule()->text(), QStringLiteral("PBBPB"));
}

void TestFrmAddRule::saveWritesOneLine_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("stake");
    QTest::addColumn<QByteArray>("file");
    // The signal becomes the file's name and does not appear in its contents: side P and stake 10
    // give "P,10" and CR LF.
    QTest::newRow("P,10") << "BPB" << "P" << "10" << QByteArray("P,10\r\n");
    QTest::newRow("decimal stake") << "PP" << "B" << "2.5" << QByteArray("B,2.5\r\n");
    QTest::newRow("name with extension") << "BP.rule" << "B" << "100" << QByteArray("B,100\r\n");
}

void TestFrmAddRule::saveWritesOneLine()
{
    QFETCH(QString, signal);
    QFETCH(QString, side);
    QFETCH(QString, stake);
    QFETCH(QByteArray, file);
    // Locals are destroyed in reverse order, so the dialog goes before the message capture and the
    // rule folder.
    RuleFolder dir;
    MessageCapture messages;
    Dialog d;
    d.fill(signal, side, stake);
    d.button("cmdSave")->click();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dir.bytes(signal), file);
    // The rule must be the sole entry, so a temporary file left behind by the save would fail
    // here.
    QCOMPARE(dir.names(), QStringList{signal});
    // Delete on close is carried out by a posted event, so the check has to run the event loop
    // until the pointer turns null.
    QTRY_VERIFY(!d.window); // saved and closed
}

void TestFrmAddRule::refusedInput_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("stake");
    QTest::addColumn<QString>("message");
    // The last column is a fragment that the message must contain, not its full text.
    QTest::newRow("empty signal") << "" << "B" << "10" << "请先输入规则";
    QTest::newRow("path separator") << "../BP" << "B" << "10" << "“/”或“\\”";
    QTest::newRow("forbidden character") << "BP?" << "B" << "10" << "字符“?”";
    QTest::newRow("device name") << "NUL" << "B" << "10" << "系统保留";
    // Windows drops a dot at the end of a file name, so "BP." would end up as BP.
    QTest::newRow("trailing dot") << "BP." << "B" << "10" << "结尾";
    QTest::newRow("side not chosen") << "BP" << "" << "10" << "请选择买入";
    QTest::newRow("side typed wrong") << "BP" << "X" << "10" << "买入“X”不对";
    QTest::newRow("stake empty") << "BP" << "P" << "" << "请填写注码";
    // The comma separates side from stake in the file, so this stake would give "P,1,5", with one
    // field too many.
    QTest::newRow("stake with comma") << "BP" << "P" << "1,5" << "不能有空格或逗号";
    QTest::newRow("stake not a number") << "BP" << "P" << "ten" << "不是一个数字";
    QTest::newRow("stake no code page holds") << "BP" << "P" << noCodePageHolds() << "系统代码页无法保存";
    QTest::newRow("stake with a line break") << "BP" << "P" << "10\n" << "注码中不能有换行";
    // Written as it is, this stake would spread the single bet over two lines of the file.
    QTest::newRow("stake pasted over two lines") << "BP" << "P" << "20\n40" << "注码中不能有换行";
    QTest::newRow("side with a line break") << "BP" << "B\n" << "10" << "买入";
    QTest::newRow("work folder's name") << ".dq-writing" << "B" << "10" << "工作文件夹";
}

void TestFrmAddRule::refusedInput()
{
    QFETCH(QString, signal);
    QFETCH(QString, side);
    QFETCH(QString, stake);
    QFETCH(QString, message);
    RuleFolder dir;
    MessageCapture messages;
    Dialog d;
    d.fill(signal, side, stake);
    d.button("cmdSave")->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().contains(message), qPrintable(messages.last()));
    QCOMPARE(dir.names(), QStringList());
    // Joined to the rule folder's path, "../BP" names a file beside the folder, which the listing
    // above would not show.
    QVERIFY(!QFileInfo::exists(dir.parentPath() + QStringLiteral("/BP")));
    // The dialog stays open with what was typed, to be corrected.
    QVERIFY(d.window && d.window->isVisible());
    QCOMPARE(d.rule()->text(), signal);
}

void TestFrmAddRule::existingRuleIsKept()
{
    RuleFolder dir;
    const QStringList plan{"B,10", "1 P,20", "2 B,20"};
    QVERIFY(dir.write(QStringLiteral("BPB"), plan));
    MessageCapture messages;
    Dialog d;
    // P,5 differs from the stored first line B,10, and the stored plan has three lines, so
    // overwriting or appending would change the bytes compared below.
    d.fill(QStringLiteral("BPB"), QStringLiteral("P"), QStringLiteral("5"));
    d.button("cmdSave")->click();
    QCOMPARE(messages.count(), 1);
    for (const char *piece : {"规则“BPB”已经存在", "编辑规则", "删除规则"})
        QVERIFY2(messages.last().contains(QString::fromUtf8(piece)), qPrintable(messages.last()));
    QVERIFY(messages.last().contains(QDir::toNativeSeparators(dir.file(QStringLiteral("BPB")))));
    QCOMPARE(dir.bytes(QStringLiteral("BPB")), RuleFolder::fileOf(plan));
    QVERIFY(d.window);
}

void TestFrmAddRule::unwritableDirectory()
{
    // The rule directory's place is taken by a plain file.
    RuleFolder dir(RuleFolder::Start::NotMade);
    const QString blocked = dir.path();
    {
        // The inner block closes the file before the dialog tries to save. A plain file in the
        // directory's place blocks the save even for root, whom permission bits would not stop.
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    MessageCapture messages;
    {
        Dialog d;
        d.fill(QStringLiteral("BPB"), QStringLiteral("B"), QStringLiteral("10"));
        d.button("cmdSave")->click();
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.last().contains(QStringLiteral("规则“BPB”没有保存")), qPrintable(messages.last()));
        QVERIFY2(messages.last().contains(QDir::toNativeSeparators(blocked)), qPrintable(messages.last()));
        QVERIFY(d.window);
    }
    // The blocking file was made empty, so any bytes written into it would show in its size.
    QCOMPARE(QFileInfo(blocked).size(), 0);
}

void TestFrmAddRule::closingWritesNothing()
{
    RuleFolder dir;
    Dialog d;
    // All three fields hold valid input, so a save triggered by closing would leave a file BPB
    // behind.
    d.fill(QStringLiteral("BPB"), QStringLiteral("B"), QStringLiteral("10"));
    d.window->close();
    QTRY_VERIFY(!d.window);
    QCOMPARE(dir.names(), QStringList());
}

// Only the close box closes the dialog; a stray Esc keeps what was typed.
void TestFrmAddRule::escapeKeepsDialogOpen()
{
    RuleFolder dir;
    Dialog d;
    d.fill(QStringLiteral("BPB"), QStringLiteral("B"), QStringLiteral("10"));
    d.stake()->setFocus();
    // A key that a control does not use goes on to its parent, so Esc pressed in a field can reach
    // the dialog. Both the line edit and the side box are tried.
    QTest::keyClick(d.stake(), Qt::Key_Escape);
    QTest::keyClick(d.side(), Qt::Key_Escape);
    QVERIFY(d.window && d.window->isVisible());
    QCOMPARE(d.rule()->text(), QStringLiteral("BPB"));
    QCOMPARE(d.stake()->text(), QStringLiteral("10"));
    QCOMPARE(dir.names(), QStringList());
}

void TestFrmAddRule::freshAtEachOpening()
{
    RuleFolder dir;
    // Typed, closed without saving; the next opening starts empty.
    whenModal<frmAddRule>([](frmAddRule *w) {
        child<QLineEdit>(w, "txtRule")->setText(QStringLiteral("BBB"));
        child<QComboBox>(w, "cboAB")->setCurrentIndex(1);
        child<QLineEdit>(w, "txtStake")->setText(QStringLiteral("7"));
        // A failed check inside the lambda is recorded but returns from the lambda alone; the test
        // function carries on.
        QVERIFY(w->isModal());
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    });
    // The callback has to be set up before this call, which returns only after the dialog has
    // closed.
    frmAddRule::showModal(nullptr);
    whenModal<frmAddRule>([](frmAddRule *w) {
        QCOMPARE(child<QLineEdit>(w, "txtRule")->text(), QString());
        QCOMPARE(child<QComboBox>(w, "cboAB")->currentText(), QString());
        QCOMPARE(child<QLineEdit>(w, "txtStake")->text(), QString());
    });
    frmAddRule::showModal(nullptr);
    QCOMPARE(dir.names(), QStringList());
    // Both dialogs are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deferred deletions were carried out just above, so a dialog still listed here was never
    // deleted.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<frmAddRule *>(w));
}

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(TestFrmAddRule)
#include "test_frmAddRule.moc"
