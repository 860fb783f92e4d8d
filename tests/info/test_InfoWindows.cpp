/*
 * Builds the two information dialogs one at a time and checks their look and their answer to mouse
 * and keyboard. Qt Test runs each slot once per row of the slot of the same name ending in _data,
 * and the column "which" names the dialog that make() builds. The tests hand make() their own
 * opener, empty or counting, so a click on the link can be observed as a plain function call. No
 * dialog is shared between rows. The last test opens no window and checks only the shortening of
 * the address.
 */
#include "support/Contrast.h"
#include "info/SiteAddress.h"
#include "ui/UiStyle.h"
#include "info/frmAbout.h"
#include "info/frmHelp.h"

#include <QLabel>
#include <QtTest>

#include <memory>

using UiStyle::tw;

// The About and Help windows: their frame, their labels and the link.
class TestInfoWindows : public QObject
{
    Q_OBJECT
private slots:
    void window_data();
    void window();
    void labels_data();
    void labels();
    void textsReadableUnderLightAndDarkPalettes_data();
    void textsReadableUnderLightAndDarkPalettes();
    void noTextDrawnOverAnother_data();
    void noTextDrawnOverAnother();
    void linkOpensSiteAndDialogStays_data();
    void linkOpensSiteAndDialogStays();
    void onlyCloseBoxCloses_data();
    void onlyCloseBoxCloses();
    void siteAddressShownWithoutScheme_data();
    void siteAddressShownWithoutScheme();

private:
    // Declared outside the private slots, because Qt Test would otherwise take it for a test and
    // try to run it.
    static std::unique_ptr<QDialog> make(const QString &which, std::function<void()> opener = {});
};

// Any name but "frmAbout" gives the Help window; window() compares the object name with the one
// asked for, so a misspelt name in its table fails there. The dialog has no parent, which leaves
// the returned pointer its only owner.
std::unique_ptr<QDialog> TestInfoWindows::make(const QString &which, std::function<void()> opener)
{
    if (which == QLatin1String("frmAbout"))
        return std::make_unique<frmAbout>(nullptr, std::move(opener));
    return std::make_unique<frmHelp>(nullptr, std::move(opener));
}

void TestInfoWindows::window_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client");
    QTest::newRow("about") << "frmAbout" << "DorvaneQuilletV1.0--关于" << QSize(tw(7005), tw(1680));
    QTest::newRow("help") << "frmHelp" << "DorvaneQuilletV1.0--帮助" << QSize(tw(6855), tw(1110));
}

void TestInfoWindows::window()
{
    QFETCH(QString, which);
    QFETCH(QString, caption);
    QFETCH(QSize, client);

    auto d = make(which, [] {});
    QCOMPARE(d->objectName(), which);
    QCOMPARE(d->windowTitle(), caption);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QCOMPARE(d->size(), client);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(d->minimumSize(), client);
    QCOMPARE(d->maximumSize(), client);
    QVERIFY(d->isModal());

    const Qt::WindowFlags f = d->windowFlags();
    QVERIFY(f & Qt::WindowCloseButtonHint);
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(f & Qt::WindowContextHelpButtonHint));
    // Compared under the mask because Qt::Dialog contains the Qt::Window bit: a plain "f &
    // Qt::Dialog" would hold for an ordinary window too.
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Dialog);
}

void TestInfoWindows::labels_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("text"); // "" for the link
    // Height in text lines. A closing "\n" adds an empty line, so "）所有。\n" counts as 2.
    QTest::addColumn<int>("lines");

    QTest::newRow("about Label5") << "frmAbout" << "Label5" << QPoint(tw(1080), tw(480)) << "版权归Dorvane策略论坛（" << 1;
    // The empty text marks the link: labels() then expects the text of SiteAddress::displayText()
    // and the look of a link, so the address itself is not repeated in the table.
    QTest::newRow("about Label7") << "frmAbout" << "Label7" << QPoint(tw(3480), tw(480)) << "" << 1;
    QTest::newRow("about Label6") << "frmAbout" << "Label6" << QPoint(tw(5280), tw(480)) << "）所有。\n" << 2;
    QTest::newRow("about Label1") << "frmAbout" << "Label1" << QPoint(tw(2280), tw(840)) << "欢迎转载，转载请注明出处。\n" << 2;
    QTest::newRow("help Label8") << "frmHelp" << "Label8" << QPoint(tw(480), tw(480)) << "请到Dorvane策略论坛" << 1;
    QTest::newRow("help Label9") << "frmHelp" << "Label9" << QPoint(tw(2280), tw(480)) << "" << 1;
    QTest::newRow("help Label1") << "frmHelp" << "Label1" << QPoint(tw(4200), tw(480)) << "百家乐专区进行查看\n" << 2;
}

void TestInfoWindows::labels()
{
    QFETCH(QString, which);
    QFETCH(QString, name);
    QFETCH(QPoint, pos);
    QFETCH(QString, text);
    QFETCH(int, lines);

    auto d = make(which, [] {});
    d->show();
    auto *label = d->findChild<QLabel *>(name);
    QVERIFY(label);
    // A label stands at its place, or, pushed right by a wide label before
    // it on the same line, touching that one (noTextDrawnOverAnother checks
    // that they never overlap).
    QCOMPARE(label->y(), pos.y());
    QVERIFY2(label->x() >= pos.x(), qPrintable(QString::number(label->x())));
    if (label->x() > pos.x()) {
        bool touching = false;
        // QRect::right() is the last column inside the rectangle, hence the + 1: a label at x 100
        // with a width of 50 ends at 149, and the one touching it starts at 150.
        for (QLabel *other : d->findChildren<QLabel *>())
            touching |= other != label && other->y() == label->y() && other->geometry().right() + 1 == label->x();
        QVERIFY2(touching, qPrintable(QString::number(label->x())));
    }
    QCOMPARE(label->font().pointSizeF(), 10.5);
    QCOMPARE(label->font().families().value(0), QStringLiteral("宋体"));
    QVERIFY(!label->autoFillBackground());
    // Neither cut off nor stretched: a wider label would also take clicks beside its text and push
    // its neighbour further right.
    QCOMPARE(label->size(), label->sizeHint());
    const int lineHeight = QFontMetrics(label->font()).lineSpacing();
    // The upper bound leaves room for small margins but not for one more line: with a spacing of
    // 14, a label of 2 lines may be 28 to 41 high.
    QVERIFY2(label->height() >= lines * lineHeight && label->height() < (lines + 1) * lineHeight,
             qPrintable(QString::number(label->height())));

    const bool link = text.isEmpty();
    QCOMPARE(label->text(), link ? SiteAddress::displayText() : text);
    if (link) {
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    } else {
        // Blue is kept for the link, so plain text in the same colour would pass for something to
        // click.
        QVERIFY(label->palette().color(QPalette::WindowText) != QColor(0, 0, 255));
    }
}

void TestInfoWindows::textsReadableUnderLightAndDarkPalettes_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("dark");
    QTest::newRow("about, light desktop") << "frmAbout" << false;
    QTest::newRow("about, dark desktop") << "frmAbout" << true;
    QTest::newRow("help, light desktop") << "frmHelp" << false;
    QTest::newRow("help, dark desktop") << "frmHelp" << true;
}

void TestInfoWindows::textsReadableUnderLightAndDarkPalettes()
{
    QFETCH(QString, which);
    QFETCH(bool, dark);

    // Set up before the dialog is made, and destroyed after it because it is declared first, so
    // the dialog is built, shown and drawn under this palette object.
    const Contrast::DesktopPalette desktop(dark ? Contrast::darkPalette() : Contrast::lightPalette());
    auto d = make(which, [] {});
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    const QImage picture = Contrast::picture(d.get());
    const QList<QLabel *> labels = d->findChildren<QLabel *>();
    // Without this the loop below would pass on a window where no label was found. Help has the
    // fewest in the labels() table, three.
    QVERIFY(labels.size() >= 3);
    for (const QLabel *label : labels) {
        const double contrast = Contrast::ofText(picture, label->geometry());
        // 4.5:1 is the least contrast that WCAG level AA asks for text of normal size.
        QVERIFY2(contrast >= 4.5,
                 qPrintable(QStringLiteral("%1 has a contrast of %2:1").arg(label->objectName()).arg(contrast)));
    }
}

void TestInfoWindows::noTextDrawnOverAnother_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("about") << "frmAbout";
    QTest::newRow("help") << "frmHelp";
}

void TestInfoWindows::noTextDrawnOverAnother()
{
    QFETCH(QString, which);
    auto d = make(which, [] {});
    d->show();
    const QList<QLabel *> labels = d->findChildren<QLabel *>();
    for (QLabel *a : labels) {
        // geometry() is in the parent's coordinates, so this comparison counts on the labels being
        // direct children of the dialog.
        QVERIFY2(d->rect().contains(a->geometry()), qPrintable(a->objectName()));
        for (QLabel *b : labels) {
            // Labels that only touch do not intersect, which is why labels() can ask a pushed
            // label to stand right against its neighbour.
            if (a != b)
                QVERIFY2(!a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));
        }
    }
}

void TestInfoWindows::linkOpensSiteAndDialogStays_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("others");
    QTest::newRow("about") << "frmAbout" << "Label7" << QStringList{"Label5", "Label6", "Label1"};
    QTest::newRow("help") << "frmHelp" << "Label9" << QStringList{"Label8", "Label1"};
}

void TestInfoWindows::linkOpensSiteAndDialogStays()
{
    QFETCH(QString, which);
    QFETCH(QString, link);
    QFETCH(QStringList, others);

    // Declared before the dialog, since the opener holds a reference to it and must not outlive
    // it.
    int opened = 0;
    auto d = make(which, [&opened] { ++opened; });
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));

    // Clicked while the count is still 0, so a plain label that reacted could not be mistaken for
    // the link.
    for (const QString &other : others)
        QTest::mouseClick(d->findChild<QLabel *>(other), Qt::LeftButton);
    QCOMPARE(opened, 0);

    auto *label = d->findChild<QLabel *>(link);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(opened, 1);
    // The second click shows that the link still works after use; each left click calls the opener
    // once.
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(opened, 2);
    QTest::mouseClick(label, Qt::RightButton);
    QCOMPARE(opened, 2);
    // Pressed on the link but released elsewhere is no click.
    QTest::mousePress(label, Qt::LeftButton);
    // The position is in the label's own coordinates, so (-5, -5) lies outside its top left
    // corner. The label still receives the release and has to tell by the position that it is no
    // click.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(opened, 2);
    QVERIFY(d->isVisible());
}

void TestInfoWindows::onlyCloseBoxCloses_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("about") << "frmAbout";
    QTest::newRow("help") << "frmHelp";
}

// Esc leaves the window open, on the window and on its link; the close box
// closes it.
void TestInfoWindows::onlyCloseBoxCloses()
{
    QFETCH(QString, which);
    auto d = make(which, [] {});
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    d->activateWindow();
    // A plain QDialog closes on Esc, so this fails if a dialog falls back to the default handling.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QTest::keyClick(d->findChildren<QLabel *>().constLast(), Qt::Key_Escape);
    QVERIFY(d->isVisible());
    // close() sends the same close event as the close box, and the window hides only if the dialog
    // accepts it.
    d->close();
    QVERIFY(!d->isVisible());
}

void TestInfoWindows::siteAddressShownWithoutScheme_data()
{
    // Scheme, port, path and query are dropped and the host stays. An address without a scheme has
    // no host to take, so it is shown whole, and an empty one stays empty.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("https with a slash") << "https://www.example.com/" << "www.example.com";
    QTest::newRow("http with a path") << "http://forum.example.org/bbs/list?id=3" << "forum.example.org";
    QTest::newRow("with a port") << "https://example.net:8080/" << "example.net";
    QTest::newRow("no scheme, no host") << "www.example.com" << "www.example.com";
    QTest::newRow("empty") << "" << "";
}

void TestInfoWindows::siteAddressShownWithoutScheme()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(SiteAddress::displayText(address), shown);
}

// The dialogs are widgets, so this main has to create a full QApplication.
QTEST_MAIN(TestInfoWindows)
#include "test_InfoWindows.moc"
