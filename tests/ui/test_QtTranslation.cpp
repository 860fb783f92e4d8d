// Qt's own texts in Chinese: the context menu of every edit box.
#include "ui/QtTranslation.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contextMenusInChinese_data();
    void contextMenusInChinese();
};

// Installing the translation here covers the tests below; when it is not found the run stops,
// since every menu check would fail for that same reason.
void TestQtTranslation::initTestCase()
{
    QVERIFY2(QtTranslation::installChinese(), "Qt's zh_CN translation (qt6-translations-l10n) was not found");
}

// Line edits and plain text edits build their context menus separately, so each gets a row.
void TestQtTranslation::contextMenusInChinese_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("line edit") << "line";
    QTest::newRow("plain text edit") << "plain";
}

void TestQtTranslation::contextMenusInChinese()
{
    QFETCH(QString, box);
    QLineEdit line;
    QPlainTextEdit plain;
    // Deleted before the box, which may also own it.
    const std::unique_ptr<QMenu> menu(box == QLatin1String("line") ? line.createStandardContextMenu()
                                                                   : plain.createStandardContextMenu());
    QStringList texts;
    // Separators have no text and leave empty places between the bars.
    for (const QAction *action : menu->actions())
        texts << action->text();
    const QString all = texts.join(QLatin1Char('|'));
    // Searched for within the text, as Qt may add a mnemonic and a shortcut to an entry. The
    // joined list is printed on failure, showing what the menu held.
    QVERIFY2(all.contains(QStringLiteral("撤消")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("全选")), qPrintable(all));
    // Also rules out a menu that is only partly translated.
    QVERIFY2(!all.contains(QStringLiteral("Undo")) && !all.contains(QStringLiteral("Select All")), qPrintable(all));
}

QTEST_MAIN(TestQtTranslation)
#include "test_QtTranslation.moc"
