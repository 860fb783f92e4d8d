#include "ui/Messages.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// The one message box of the program, and the sink that tests put in its
// place.
class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void boxShowsTextWithOneButton_data();
    void boxShowsTextWithOneButton();
    void sinkTakesTheMessages();
};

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
    if (withParent) {
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
    }

    const QString text = QStringLiteral("请先输入规则。");
    QString title, shown;
    QMessageBox::Icon icon = QMessageBox::Warning;
    int buttons = -1;
    bool okButton = false;
    Qt::WindowModality modality = Qt::NonModal;
    bool seen = false;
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
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    });
    // Returns only once the box has been closed.
    Messages::Show(withParent ? &parent : nullptr, text);

    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("DorvaneQuilletV1.0"));
    QCOMPARE(shown, text);
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, 1);
    QVERIFY(okButton);
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMessages::sinkTakesTheMessages()
{
    QStringList first, second;
    const Messages::Sink none = Messages::SetSink([&](QWidget *, const QString &t) { first << t; });
    QVERIFY(!none);
    Messages::Show(nullptr, QStringLiteral("一"));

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
    QCOMPARE(second, QStringList{"二"});
}

QTEST_MAIN(TestMessages)
#include "test_Messages.moc"
