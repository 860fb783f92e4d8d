// The program's icon: the picture in the resources, read whole.
#include "ui/UiStyle.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

// Checks the icon by sampling single pixels of its picture, so a cropped, rescaled or swapped
// picture fails at a named spot.
class TestUiStyle : public QObject
{
    Q_OBJECT

private slots:
    void appIconIsThePicture_data();
    void appIconIsThePicture();
};

// Qt Test runs appIconIsThePicture once for each row here; the column names must match its QFETCH
// names.
void TestUiStyle::appIconIsThePicture_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    // The fourth argument is alpha: this pixel must be fully transparent, while the three-argument
    // colours below are opaque.
    QTest::newRow("corner, outside the table") << QPoint(0, 0) << QColor(0, 0, 0, 0);
    QTest::newRow("the table") << QPoint(4, 28) << QColor(30, 120, 60);
    QTest::newRow("the banker chip") << QPoint(6, 15) << QColor(210, 30, 30);
    QTest::newRow("the player chip") << QPoint(26, 19) << QColor(30, 70, 210);
}

void TestUiStyle::appIconIsThePicture()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    const QIcon icon = UiStyle::appIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    // Ratio 1.0 keeps one image pixel per icon pixel on high-density screens, so "at" needs no
    // scaling.
    const QImage image = icon.pixmap(QSize(32, 32), 1.0).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(image.pixelColor(at), colour);
    // One icon for every window.
    QCOMPARE(UiStyle::appIcon().cacheKey(), icon.cacheKey());
}

QTEST_MAIN(TestUiStyle)
#include "test_UiStyle.moc"
