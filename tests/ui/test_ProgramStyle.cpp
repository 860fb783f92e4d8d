// The program's style draws as the style it stands in for: the menu bar's
// overflow button, whose icon it reads late, and every other icon alike.
#include "ui/ProgramStyle.h"

#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QPixmap>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The order of the slots matters: the last test replaces the application's style for good, while
// the ones before it use the name of that style to build the one they compare with.
class TestProgramStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void iconsAsTheBaseStyleDraws_data();
    void iconsAsTheBaseStyleDraws();
    void menuBarButtonAsTheBaseStyleDraws();
    void installKeepsTheStyleKind();
};

namespace {

// The pixel ratio is fixed at 1, so the pictures do not depend on the screen the test runs on.
QImage picture(const QIcon &icon, int size, QIcon::Mode mode)
{
    return icon.pixmap(QSize(size, size), 1.0, mode).toImage();
}

} // namespace

void TestProgramStyle::initTestCase()
{
    // A failure here stops the run, as the later tests all ask this style for its name.
    QVERIFY(QApplication::style());
}

void TestProgramStyle::iconsAsTheBaseStyleDraws_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("mode");
    // Enum values travel through the table as int, matching the column types, and are cast back in
    // the test.
    const auto extension = int(QStyle::SP_ToolBarHorizontalExtensionButton);
    QTest::newRow("overflow button, 16") << extension << 16 << int(QIcon::Normal);
    QTest::newRow("overflow button, 32") << extension << 32 << int(QIcon::Normal);
    QTest::newRow("overflow button, disabled") << extension << 16 << int(QIcon::Disabled);
    QTest::newRow("overflow button, odd size") << extension << 13 << int(QIcon::Normal);
    QTest::newRow("another icon") << int(QStyle::SP_MessageBoxWarning) << 32 << int(QIcon::Normal);
    QTest::newRow("vertical overflow") << int(QStyle::SP_ToolBarVerticalExtensionButton) << 16 << int(QIcon::Normal);
}

void TestProgramStyle::iconsAsTheBaseStyleDraws()
{
    QFETCH(int, which);
    QFETCH(int, size);
    QFETCH(int, mode);
    const auto pixmap = QStyle::StandardPixmap(which);
    // A separate style of the same kind, owned by the test, so the expected icons come from an
    // object that ProgramStyle has no part in.
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QApplication::style()->name()));
    QVERIFY(base);
    ProgramStyle style;
    const QIcon ours = style.standardIcon(pixmap);
    const QIcon theirs = base->standardIcon(pixmap);
    // Emptiness and sizes are compared before the pixels, since widgets lay themselves out by the
    // sizes an icon reports.
    QCOMPARE(ours.isNull(), theirs.isNull());
    QCOMPARE(ours.availableSizes(), theirs.availableSizes());
    QCOMPARE(ours.actualSize(QSize(size, size)), theirs.actualSize(QSize(size, size)));
    const QImage got = picture(ours, size, QIcon::Mode(mode));
    // Two empty pictures would compare equal, so an empty one is ruled out first.
    QVERIFY(!got.isNull());
    QCOMPARE(got, picture(theirs, size, QIcon::Mode(mode)));
    // A copy of the icon draws the same.
    const QIcon copy = ours;
    QCOMPARE(picture(copy, size, QIcon::Mode(mode)), got);
}

// A window too narrow for its menus shows the overflow button with the
// base style's picture.
void TestProgramStyle::menuBarButtonAsTheBaseStyleDraws()
{
    // Declared before the menu bar so that it is destroyed after it; a widget does not take
    // ownership of the style it is given.
    ProgramStyle style;
    QMenuBar bar;
    bar.setStyle(&style);
    for (const char *title : {"关于", "帮助", "文件", "编辑", "查看"})
        bar.addMenu(QString::fromUtf8(title));
    // Five menus cannot fit in 60 px, which forces the overflow button to appear.
    bar.resize(60, bar.sizeHint().height());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QToolButton *button = nullptr;
    // The bar may hold hidden tool buttons too, so only a visible one is taken; the pointer stays
    // null if there is none.
    for (QToolButton *b : bar.findChildren<QToolButton *>())
        button = b->isVisible() ? b : button;
    QVERIFY2(button, "the menu bar shows no overflow button");
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QApplication::style()->name()));
    const QSize size = button->iconSize();
    QCOMPARE(button->icon().pixmap(size, 1.0).toImage(),
             base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(size, 1.0).toImage());
    // Detaches the bar from the local style before either is destroyed.
    bar.setStyle(nullptr);
}

void TestProgramStyle::installKeepsTheStyleKind()
{
    // Read before install(), which changes the application's style; afterwards the same name must
    // be found on the base style underneath.
    const QString kind = QApplication::style()->name();
    ProgramStyle::install();
    auto *installed = qobject_cast<ProgramStyle *>(QApplication::style());
    QVERIFY(installed);
    QCOMPARE(installed->baseStyle()->name(), kind);
}

QTEST_MAIN(TestProgramStyle)
#include "test_ProgramStyle.moc"
