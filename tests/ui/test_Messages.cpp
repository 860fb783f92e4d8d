/*
 * Tests the program's modal message box and its question, both of which block their caller until
 * answered. Each test that needs a real box therefore queues a zero timer first; the box's own
 * event loop runs it, and the callback notes what the box looks like in local variables and then
 * closes it. The checks follow once the blocking call has returned. Other tests put a sink in
 * place of the box and watch which calls reach it. Sinks outlast a single test, so each test that
 * sets one takes it out again.
 */
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QPixmap>
#include <QProxyStyle>
#include <QTimer>
#include <QtTest>

namespace {

// A desktop theme that puts icons on the standard buttons of dialogs, as
// some Linux desktops do.
class IconButtonsStyle : public QProxyStyle
{
public:
    // Answers only the hint that turns on icons in dialog buttons; the others go on to the base
    // style, so the box is otherwise laid out as usual.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    // Gives the OK button a picture that surely exists. With the base style's icon the test could
    // pass merely because the desktop has none to show.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        if (icon == SP_DialogOkButton) {
            QPixmap green(16, 16);
            green.fill(Qt::green);
            return QIcon(green);
        }
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

} // namespace

// The one message box of the program, and the sink that tests put in its
// place.
class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs these slots in the order they are declared, and a slot ending in _data supplies
    // the rows for the test of the same name, so the two names must be changed together.
    void boxShowsTextWithOneButton_data();
    void boxShowsTextWithOneButton();
    void boxHasNoIconAndRoomForItsTitle_data();
    void boxHasNoIconAndRoomForItsTitle();
    void sinkTakesTheMessages();
    void questionHasTwoButtons_data();
    void questionHasTwoButtons();
    void questionSinkAnswers();
};

// The box must block the whole application in both cases, hence a row with a parent and one
// without.
void TestMessages::boxShowsTextWithOneButton_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::newRow("over a window") << true;
    QTest::newRow("without a window") << false;
}

void TestMessages::boxShowsTextWithOneButton()
{
    QFETCH(bool, withParent);

    QWidget parent;
    // Waits until the parent is really on screen, so that the box opens over a visible window.
    if (withParent) {
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
    }

    const QString text = QStringLiteral("请先输入规则。");
    QString title, shown;
    // The starting values are ones the checks below reject, so a callback that never ran cannot
    // pass for a good box.
    QMessageBox::Icon icon = QMessageBox::Warning;
    int buttons = -1;
    bool okButton = false;
    Qt::WindowModality modality = Qt::NonModal;
    bool seen = false;
    // Must be queued before Messages::Show, which does not return while the box is open. Capturing
    // locals by reference works because the callback runs inside that call.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        title = box->windowTitle();
        shown = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        okButton = box->standardButton(box->buttons().value(0)) == QMessageBox::Ok;
        modality = box->windowModality();
        // The click ends the box, so everything is read from it before this line.
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    });
    // Returns only once the box has been closed.
    Messages::Show(withParent ? &parent : nullptr, text);

    // Checked first, so that a box that never appeared is not reported as a wrong title.
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("DorvaneQuilletV1.0"));
    QCOMPARE(shown, text);
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, 1);
    QVERIFY(okButton);
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(!QApplication::activeModalWidget());
}

// The one-character text is the hard case: it is far too short to widen the box by itself, so the
// room for the title must come from elsewhere.
void TestMessages::boxHasNoIconAndRoomForItsTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one character") << QStringLiteral("错");
    QTest::newRow("a short message") << QStringLiteral("请先输入规则。");
    QTest::newRow("a long message")
        << QStringLiteral("无法保存规则“BPBPBPBPBPBPBPBP”：文件夹是只读的。规则文件保持原样，没有任何改动。");
}

void TestMessages::boxHasNoIconAndRoomForItsTitle()
{
    QFETCH(QString, text);

    // Kept by name and not by pointer, because setStyle deletes the style it replaces; the old one
    // is made anew from its name afterwards.
    const QString previousStyle = QApplication::style()->name();
    QApplication::setStyle(new IconButtonsStyle);
    bool seen = false;
    bool iconOnButton = true;
    int width = 0;
    QString title;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        title = box->windowTitle();
        width = box->width();
        // An icon counts as found on the button or beside the text. The variable starts as true,
        // so the check below cannot pass unless this line has run.
        iconOnButton = !box->buttons().value(0)->icon().isNull() || !box->iconPixmap().isNull();
        box->accept();
    });
    Messages::Show(nullptr, text);
    // Put back before the checks: a failed QVERIFY leaves the function at once, and the icon style
    // would then stay on for the tests that follow.
    QApplication::setStyle(previousStyle);

    QVERIFY(seen);
    QVERIFY2(!iconOnButton, "the theme's icon is on the button");
    // The title in a bold title font beside the frame's icon and its
    // buttons, one and a half lines wide each.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int needed = metrics.horizontalAdvance(title) + 6 * metrics.height();
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 px wide, the title needs %2").arg(width).arg(needed)));
}

void TestMessages::sinkTakesTheMessages()
{
    // The sinks write to these local lists by reference, so they must be gone before the function
    // returns; the empty sink set further down sees to that.
    QStringList first, second;
    const Messages::Sink none = Messages::SetSink([&](QWidget *, const QString &t) { first << t; });
    QVERIFY(!none);
    Messages::Show(nullptr, QStringLiteral("一"));

    // SetSink hands back the sink it replaces. Calling that one directly shows it still works: the
    // first list ends with the first and third message, the second with only the second.
    const Messages::Sink previous = Messages::SetSink([&](QWidget *, const QString &t) { second << t; });
    Messages::Show(nullptr, QStringLiteral("二"));
    QVERIFY(previous);
    previous(nullptr, QStringLiteral("三"));
    QCOMPARE(first, (QStringList{"一", "三"}));
    QCOMPARE(second, QStringList{"二"});

    // An empty sink brings the box back.
    Messages::SetSink({});
    bool boxShown = false;
    QTimer::singleShot(0, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->accept();
        }
    });
    Messages::Show(nullptr, QStringLiteral("四"));
    QVERIFY(boxShown);
    // Unchanged, so the message shown in the box did not also reach the sink taken out.
    QCOMPARE(second, QStringList{"二"});
}

void TestMessages::questionHasTwoButtons_data()
{
    QTest::addColumn<int>("press"); // 0: the first button, 1: the second
    QTest::newRow("first") << 0;
    QTest::newRow("second") << 1;
}

// The program's one question: the messages' title, no icon, the two
// buttons in order, the first the default; Esc and the close box do not
// answer it.
void TestMessages::questionHasTwoButtons()
{
    QFETCH(int, press);
    QString title, shown;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QStringList texts;
    QString defaultText;
    bool stayedAfterEscape = false, stayedAfterClose = false;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        shown = box->text();
        icon = box->icon();
        // The texts are later looked up with contains, so the test does not depend on the order in
        // which the box lists its buttons.
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        // Esc and close() are tried one after the other, and visibility is read straight after
        // each, so a failure tells which of them shut the box.
        QTest::keyClick(box, Qt::Key_Escape);
        stayedAfterEscape = box->isVisible();
        box->close();
        stayedAfterClose = box->isVisible();
        // The button is found by its text, not its place in the list. With press = 1 the second
        // text is clicked, and Ask must return Answer::Second.
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == (press == 0 ? QStringLiteral("保存我的修改") : QStringLiteral("不保存")))
                QTest::mouseClick(b, Qt::LeftButton);
        }
    });
    const Messages::Answer answer =
        Messages::Ask(nullptr, QStringLiteral("规则文件被改过了。"), QStringLiteral("保存我的修改"), QStringLiteral("不保存"));
    QCOMPARE(title, QStringLiteral("DorvaneQuilletV1.0"));
    QCOMPARE(shown, QStringLiteral("规则文件被改过了。"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts.contains(QStringLiteral("保存我的修改")) && texts.contains(QStringLiteral("不保存")));
    QCOMPARE(defaultText, QStringLiteral("保存我的修改"));
    QVERIFY(stayedAfterEscape);
    QVERIFY(stayedAfterClose);
    QCOMPARE(answer, press == 0 ? Messages::Answer::First : Messages::Answer::Second);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMessages::questionSinkAnswers()
{
    QStringList asked;
    // The sink gives the second answer, which is not the default button's, so getting it back from
    // Ask shows that the sink decided.
    const Messages::QuestionSink none =
        Messages::SetQuestionSink([&](QWidget *, const QString &t, const QString &first, const QString &second) {
            asked << t << first << second;
            return Messages::Answer::Second;
        });
    QVERIFY(!none);
    QCOMPARE(Messages::Ask(nullptr, QStringLiteral("问"), QStringLiteral("甲"), QStringLiteral("乙")), Messages::Answer::Second);
    QCOMPARE(asked, (QStringList{"问", "甲", "乙"}));
    // A message is no question: it goes to the message sink, not here.
    bool boxShown = false;
    // No message sink is set at this point, so the message has to open a real box, which this
    // callback closes.
    QTimer::singleShot(0, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->accept();
        }
    });
    Messages::Show(nullptr, QStringLiteral("四"));
    QVERIFY(boxShown);
    // Still the three texts of the one question: the message added nothing.
    QCOMPARE(asked.size(), 3);
    Messages::SetQuestionSink({});
}

// Supplies main() with an application object. The moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMessages)
#include "test_Messages.moc"
