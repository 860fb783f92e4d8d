// A rule made in the rule list reaches the main window's signal matching
// only once the main window is activated again.

#include "fixtures/RuleFolder.h"
#include "support/ModalDriver.h"
#include "support/MessageCapture.h"
#include "manage/frmAddRule.h"
#include "play/frmMain.h"
#include "manage/frmSettingList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

class TestRulesReachPlay : public QObject
{
    Q_OBJECT

private slots:
    void newRuleMatchesAfterActivation();
};

void TestRulesReachPlay::newRuleMatchesAfterActivation()
{
    RuleFolder dir;
    QVERIFY(dir.write(QStringLiteral("PPPP"), {"P,1"})); // so that the main window has rules to match
    MessageCapture messages;
    frmMain main;
    main.SetRuleListOpener(&frmSettingList::showOrRaise);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    auto *log = child<QPlainTextEdit>(&main, "txtOutput");
    QPushButton *banker = child<QPushButton>(&main, "cmdA");
    QPushButton *player = child<QPushButton>(&main, "cmdB");

    child<QPushButton>(&main, "cmdSetting")->click();
    frmSettingList *list = openWindow<frmSettingList>("frmSettingList");
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    // The main window stays usable while the list is open.
    QVERIFY(!list->isModal());
    QVERIFY(!QApplication::activeModalWidget());

    whenModal<frmAddRule>([](frmAddRule *d) {
        child<QLineEdit>(d, "txtRule")->setText(QStringLiteral("BP"));
        child<QComboBox>(d, "cboAB")->setCurrentIndex(0);
        child<QLineEdit>(d, "txtStake")->setText(QStringLiteral("10"));
        child<QPushButton>(d, "cmdSave")->click();
    });
    child<QPushButton>(list, "cmdAdd")->click();
    QVERIFY(dir.exists(QStringLiteral("BP")));
    QCOMPARE(modCommon::RulesChanged, qint16(1));

    // Not yet activated: the road BP matches nothing.
    banker->click();
    player->click();
    QVERIFY2(!log->toPlainText().contains(QStringLiteral("出现（BP）信号")), qPrintable(log->toPlainText()));

    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTRY_COMPARE(modCommon::RulesChanged, qint16(0));
    banker->click();
    player->click();
    QVERIFY2(log->toPlainText().contains(QStringLiteral("出现（BP）信号")), qPrintable(log->toPlainText()));
    QCOMPARE(messages.texts(), QStringList());

    list->close();
    QTRY_VERIFY(!openWindow<frmSettingList>("frmSettingList"));
    QCOMPARE(dropPendingModalDrivers(), 0);
}

QTEST_MAIN(TestRulesReachPlay)
#include "test_rulesReachPlay.moc"
