/*
 * Builds a real main window for each test, works it with mouse clicks, menu actions and a resize,
 * and compares geometry, fonts, palettes, drawn pixels, focus and stacking with fixed
 * expectations. Data functions feed rows to the test of the same name. Most tests reach the
 * widgets through one lookup by object name under the central widget. Tests that need a bet on
 * display write a rule file, then click cmdReset and cmdA in that order. A counter set as the
 * window's site opener records requests for the site.
 */
#include "fixtures/RuleFolder.h"
#include "support/Contrast.h"
#include "support/MessageCapture.h"
#include "rules/RuleFolder.h"
#include "play/Shape.h"
#include "ui/UiStyle.h"
#include "info/frmAbout.h"
#include "info/frmHelp.h"
#include "play/frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using UiStyle::twRect;

// The main window's appearance: every control's place, font and colour, the
// stacking and focus order, the menus and the windows they open.
class TestFrmMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowAndClientArea();
    void controls_data();
    void controls();
    void betDisplayGrowsToTheRight();
    void stackingOrder();
    void framesAreWholeAtEveryScale_data();
    void framesAreWholeAtEveryScale();
    void colours();
    void textsReadableUnderLightAndDarkPalettes_data();
    void textsReadableUnderLightAndDarkPalettes();
    void focusOrder();
    void menus();
    void menuOpensDialogCentred_data();
    void menuOpensDialogCentred();
    void getLatestVersionOpensSite();

private:
    // Gives null when the central widget has no direct child of that name.
    QWidget *control(const QString &name) const;

    // Declared before the window, so the folder and the message capture outlive it even when the
    // members are destroyed without cleanup().
    std::unique_ptr<RuleFolder> m_dir;
    std::unique_ptr<MessageCapture> m_messages;
    std::unique_ptr<frmMain> w;
    // How often the window has called its site opener since init().
    int m_siteOpened = 0;
};

// Qt Test runs this before each test function and again before each data row, so no row sees
// widgets or counts left by another. The folder and the message capture must exist before the
// window is constructed.
void TestFrmMainWindow::init()
{
    m_dir = std::make_unique<RuleFolder>();
    m_messages = std::make_unique<MessageCapture>();
    w = std::make_unique<frmMain>();
    m_siteOpened = 0;
    w->SetSiteOpener([this] { ++m_siteOpened; });
    w->show();
    // Tests click and read drawn pixels, so none may start before the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

// Runs after a failed test too. The order is the reverse of init(): the window goes first, while
// the folder and the message capture are still there.
void TestFrmMainWindow::cleanup()
{
    w.reset();
    m_messages.reset();
    m_dir.reset();
}

QWidget *TestFrmMainWindow::control(const QString &name) const
{
    // Direct children only, so a widget nested inside another control is never taken for one of
    // the window's own.
    return w->centralWidget()->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

void TestFrmMainWindow::windowAndClientArea()
{
    QCOMPARE(w->windowTitle(), QStringLiteral("DorvaneQuilletV1.0"));
    QVERIFY(!w->windowIcon().isNull());
    QVERIFY(w->windowIcon().availableSizes().contains(QSize(32, 32)));
    QCOMPARE(w->centralWidget()->size(), QSize(725, 512));
    // The central widget starts right below the menu bar. Control positions are relative to the
    // central widget, so the menu's height does not enter into them.
    QCOMPARE(w->centralWidget()->y(), w->menuBar()->height());
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(w->font().pointSizeF(), 9.0);
    QCOMPARE(w->font().families().value(0), QStringLiteral("宋体"));

    // Nothing moves when the window is resized.
    const QRect before = control("cmdSetting")->geometry();
    const QRect log = control("txtOutput")->geometry();
    w->resize(1000, 800);
    // A resize may reach the central widget only after events are processed, so this waits.
    // Comparing the controls at once could pass merely because nothing had happened yet.
    QTRY_COMPARE(w->centralWidget()->width(), 1000);
    QCOMPARE(control("cmdSetting")->geometry(), before);
    QCOMPARE(control("txtOutput")->geometry(), log);
}

void TestFrmMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect"); // in pixels
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("label"); // labels fit their text: only the corner is fixed

    // The object name doubles as the row name, so a failure names its control. Captions go through
    // fromUtf8 because they hold Chinese text, which fromLatin1 would garble.
    auto row = [](const char *name, const char *text, QRect rect, double points, bool bold, bool label) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text) << rect << points << bold << label;
    };
    row("Label1", "当前输入：", twRect(360, 480, 1500, 300), 15, false, true);
    row("txtInput", "", twRect(1920, 360, 8175, 495), 15, false, false);
    row("Label3", "下一步提示：", twRect(360, 1200, 1800, 300), 15, false, true);
    row("Shape1", "", twRect(2160, 1080, 3495, 495), 9, false, false);
    row("Label4", "下注到", twRect(2400, 1200, 720, 240), 12, false, true);
    row("lblStake", "", twRect(3240, 1200, 135, 240), 12, true, true);
    row("Label5", "，注码", twRect(3480, 1200, 720, 240), 12, false, true);
    row("lblCount", "", twRect(4320, 1200, 135, 240), 12, true, true);
    row("Label2", "当前战果：", twRect(6120, 1200, 1500, 300), 15, false, true);
    row("txtScore", "", twRect(7680, 1080, 2415, 495), 15, false, false);
    row("cmdA", "庄（B）", twRect(1320, 1920, 1500, 615), 15, false, false);
    row("cmdB", "闲（P）", twRect(3435, 1920, 1500, 615), 15, false, false);
    row("cmdWin", "赢", twRect(5520, 1920, 1500, 615), 15, false, false);
    row("cmdLost", "输", twRect(7680, 1920, 1500, 615), 15, false, false);
    row("txtOutput", "", twRect(480, 2880, 9855, 3495), 10.5, false, false);
    row("cmdBack", "后退", twRect(1560, 6600, 1500, 615), 15, false, false);
    row("cmdReset", "重来", twRect(4080, 6600, 1500, 615), 15, false, false);
    row("cmdSetting", "自定义规则", twRect(6480, 6600, 1935, 615), 14.25, false, false);
    row("Shape2", "", twRect(0, 2640, 10935, 5055), 9, false, false);
    row("Shape3", "", twRect(0, 0, 12000, 2655), 9, false, false);
}

// Checks one control per row. Position, font size, weight and family apply to every row; the casts
// below add the checks that fit the control's class, so a Shape row gets only the common ones.
void TestFrmMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, rect);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, label);

    QWidget *c = control(name);
    // Stops the row here if the name is unknown, since the pointer is used from the next lines on.
    QVERIFY2(c, qPrintable(name));
    if (label) {
        QCOMPARE(c->pos(), rect.topLeft());
        auto *l = qobject_cast<QLabel *>(c);
        QVERIFY(l);
        QCOMPARE(l->text(), text);
        // lblStake and lblCount start empty, so their size is left open here;
        // betDisplayGrowsToTheRight() checks it once they hold text.
        if (!text.isEmpty()) {
            QCOMPARE(c->size(), c->sizeHint());
            QVERIFY(!l->autoFillBackground());
        }
    } else {
        QCOMPARE(c->geometry(), rect);
    }
    if (auto *b = qobject_cast<QPushButton *>(c))
        QCOMPARE(b->text(), text);
    if (auto *e = qobject_cast<QLineEdit *>(c)) {
        QCOMPARE(e->text(), text);
        QVERIFY(!e->isReadOnly());
    }
    if (auto *e = qobject_cast<QPlainTextEdit *>(c)) {
        QCOMPARE(e->toPlainText(), text);
        QVERIFY(!e->isReadOnly());
        QCOMPARE(e->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(e->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    QCOMPARE(c->font().pointSizeF(), points);
    QCOMPARE(c->font().bold(), bold);
    QCOMPARE(c->font().families().value(0), QStringLiteral("宋体"));
    QVERIFY2(QFontInfo(c->font()).family().size() > 0, "some font is found");
}

// Fills both bet labels with long values and checks that each keeps its left corner while its
// width follows the text.
void TestFrmMainWindow::betDisplayGrowsToTheRight()
{
    auto *stake = qobject_cast<QLabel *>(control("lblStake"));
    auto *count = qobject_cast<QLabel *>(control("lblCount"));
    QVERIFY(!stake->isVisible() && !count->isVisible());
    QVERIFY(!control("Label4")->isVisible() && !control("Label5")->isVisible());

    // The window was built in init(), before this file existed. The file is therefore written and
    // closed before cmdReset and cmdA are clicked.
    QFile rule(RuleFiles::ruleFilePath("B"));
    QVERIFY(rule.open(QIODevice::WriteOnly));
    // The part before the comma ends up in lblStake and the part after it in lblCount. Both are
    // long enough to outgrow the 135 units of the starting width.
    rule.write("PPPP,12345\r\n");
    rule.close();
    QTest::mouseClick(qobject_cast<QPushButton *>(control("cmdReset")), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QPushButton *>(control("cmdA")), Qt::LeftButton);

    QVERIFY(stake->isVisible() && count->isVisible());
    QCOMPARE(count->text(), QStringLiteral("12345"));
    QCOMPARE(count->pos(), twRect(4320, 1200, 135, 240).topLeft());
    QCOMPARE(count->size(), count->sizeHint());
    QVERIFY(count->width() > UiStyle::tw(135));
    QCOMPARE(stake->text(), QStringLiteral("PPPP"));
    QCOMPARE(stake->pos(), twRect(3240, 1200, 135, 240).topLeft());
    QCOMPARE(stake->size(), stake->sizeHint());
    QVERIFY(stake->width() > UiStyle::tw(135));
}

// Checks three layers: the two large areas behind Shape1, the labels in front of it, and the input
// controls in front of every label.
void TestFrmMainWindow::stackingOrder()
{
    // Later among the children is further in front.
    const QObjectList children = w->centralWidget()->children();
    // Gives -1 for a name that is not found.
    auto at = [&](const char *name) { return children.indexOf(control(QLatin1String(name))); };
    const QList<const char *> back{"Shape3", "Shape2"};
    const QList<const char *> labels{"Label1", "Label2", "Label3", "Label4", "lblStake", "Label5", "lblCount"};
    const QList<const char *> front{"txtInput", "txtScore", "txtOutput", "cmdA",    "cmdB",
                                    "cmdWin",   "cmdLost",  "cmdBack",   "cmdReset", "cmdSetting"};
    for (const char *b : back) {
        // Without this a missing area would pass, as -1 is less than any real index. The other
        // comparisons fail by themselves when a control is missing.
        QVERIFY(at(b) >= 0);
        QVERIFY2(at(b) < at("Shape1"), b);
    }
    for (const char *l : labels) {
        QVERIFY2(at(l) > at("Shape1"), l);
        for (const char *f : front)
            QVERIFY2(at(l) < at(f), f);
    }
}

void TestFrmMainWindow::framesAreWholeAtEveryScale_data()
{
    QTest::addColumn<qreal>("scale");
    // The display scalings a Windows or Linux desktop offers.
    for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0})
        QTest::newRow(qPrintable(QStringLiteral("%1%").arg(scale * 100))) << scale;
}

// Renders the window at a fractional scale and looks for gaps in the borders of the unfilled
// shapes, where rounding could lose a line.
void TestFrmMainWindow::framesAreWholeAtEveryScale()
{
    QFETCH(qreal, scale);

    // The window drawn as a screen at this scale shows it.
    QImage image((QSizeF(w->size()) * scale).toSize(), QImage::Format_RGB32);
    // Painting stays in the window's own coordinates while the image holds scaled pixels. At 1.5,
    // a widget at x = 100 is drawn from pixel 150.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    w->render(&image);

    // Shape has no meta-object of its own: findChildren<Shape *> would take
    // every widget.
    int frames = 0;
    for (const QWidget *child : w->centralWidget()->findChildren<QWidget *>()) {
        const auto *shape = dynamic_cast<const Shape *>(child);
        if (!shape || shape->IsFilled())
            continue;
        ++frames;
        // The frame's place on the picture, in its pixels.
        const QRectF place(QPointF(shape->mapTo(w.get(), QPoint(0, 0))) * scale, QSizeF(shape->size()) * scale);
        // The outermost pixels the frame touches, even partly. A frame at x = 10 and 21 wide
        // covers 12.5 to 38.75 at scale 1.25, which gives left 12 and right 38. QRectF's right
        // edge lies just past the area, hence the -1.
        const int left = qFloor(place.left()), top = qFloor(place.top());
        const int right = qCeil(place.right()) - 1, bottom = qCeil(place.bottom()) - 1;
        const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 96; };
        // Along each border, every pixel of its length has a dark pixel
        // within the frame's outermost two pixels.
        const auto whole = [&](bool horizontal, int at, int inwards) {
            // Two pixels at each end are left out, because there the crossing border is dark and
            // would hide a gap in this one.
            const int from = horizontal ? left + 2 : top + 2;
            const int to = horizontal ? right - 2 : bottom - 2;
            for (int i = from; i <= to; ++i) {
                bool found = false;
                // The step points into the frame: 1 from the top or left, -1 from the bottom or
                // right. For a bottom border at row 60, rows 60 and 59 are tried.
                for (int d = 0; d < 2 && !found; ++d)
                    found = horizontal ? dark(i, at + d * inwards) : dark(at + d * inwards, i);
                if (!found)
                    return false;
            }
            return true;
        };
        const QString name = shape->objectName();
        QVERIFY2(whole(true, top, 1), qPrintable(name + QStringLiteral(": top border")));
        QVERIFY2(whole(true, bottom, -1), qPrintable(name + QStringLiteral(": bottom border")));
        QVERIFY2(whole(false, left, 1), qPrintable(name + QStringLiteral(": left border")));
        QVERIFY2(whole(false, right, -1), qPrintable(name + QStringLiteral(": right border")));
    }
    // If no unfilled shape were found, the loop would check nothing and the test would still pass.
    QVERIFY(frames > 0);
}

// Checks the palettes first, then the pixels, since a palette entry alone does not show what gets
// painted.
void TestFrmMainWindow::colours()
{
    const QColor red(204, 0, 0);
    QCOMPARE(control("lblStake")->palette().color(QPalette::WindowText), red);
    QCOMPARE(control("lblCount")->palette().color(QPalette::WindowText), red);
    QVERIFY(control("Label4")->palette().color(QPalette::WindowText) != red);
    QCOMPARE(control("txtOutput")->palette().color(QPalette::Base), QColor(255, 255, 192));

    auto *shape1 = static_cast<Shape *>(control("Shape1"));
    QVERIFY(!shape1->IsFilled());

    // What is actually drawn: the two coloured areas and the log box.
    const QImage image = w->centralWidget()->grab().toImage();
    QCOMPARE(image.pixelColor(5, 5), QColor(254, 237, 231));
    QCOMPARE(image.pixelColor(5, 300), QColor(176, 211, 240));
    QCOMPARE(image.pixelColor(300, 300), QColor(255, 255, 192));
    // On the frame's top row the pixel is black, and three rows further down the background shows
    // again. The border is thus thin and the inside is not painted over.
    const QRect frame = twRect(2160, 1080, 3495, 495);
    QCOMPARE(image.pixelColor(frame.left() + 20, frame.top()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(frame.left() + 20, frame.top() + 3), QColor(254, 237, 231));
}

// Every text on a colour the window fixes gets a colour of its own: a dark
// desktop theme's light text would vanish on the light areas and log box.
void TestFrmMainWindow::textsReadableUnderLightAndDarkPalettes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light desktop") << false;
    QTest::newRow("dark desktop") << true;
}

void TestFrmMainWindow::textsReadableUnderLightAndDarkPalettes()
{
    QFETCH(bool, dark);

    // A named object, so it lives until the test ends. A temporary would be gone before the
    // picture is taken.
    const Contrast::DesktopPalette desktop(dark ? Contrast::darkPalette() : Contrast::lightPalette());
    // A bet announced and a line in the log: every text of the window shown.
    QFile rule(RuleFiles::ruleFilePath("B"));
    QVERIFY(rule.open(QIODevice::WriteOnly));
    rule.write("B,10\r\n");
    rule.close();
    QTest::mouseClick(qobject_cast<QPushButton *>(control("cmdReset")), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QPushButton *>(control("cmdA")), Qt::LeftButton);
    auto *log = qobject_cast<QPlainTextEdit *>(control("txtOutput"));
    QVERIFY(!log->toPlainText().isEmpty());
    QVERIFY(control("lblStake")->isVisible());

    const QImage picture = Contrast::picture(w.get());
    QStringList measured;
    const auto check = [&](const QWidget *widget, const QString &name) {
        // The picture covers the whole window, so the widget's corner is converted to window
        // coordinates first.
        const QRect area(widget->mapTo(w.get(), QPoint(0, 0)), widget->size());
        const double contrast = Contrast::ofText(picture, area);
        measured << QStringLiteral("%1 %2:1").arg(name).arg(contrast, 0, 'f', 1);
        // A failure here returns from the lambda only. It is recorded and the remaining texts are
        // still measured.
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 has a contrast of %2:1").arg(name).arg(contrast)));
    };
    for (const QLabel *label : w->centralWidget()->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            check(label, label->objectName());
    }
    // A QPlainTextEdit draws its text on its viewport, so that is the area to measure.
    check(log->viewport(), log->objectName());
    // Seven labels with text plus the log make eight. Fewer means that some text was hidden or
    // empty and escaped the check.
    QVERIFY2(measured.size() >= 8, qPrintable(measured.join(QStringLiteral(", "))));
}

// Walks Qt's focus chain, which is a ring, once round from txtInput and keeps the names of the tab
// stops.
void TestFrmMainWindow::focusOrder()
{
    const QStringList expected{"txtInput", "cmdA",    "cmdB",   "cmdBack", "txtOutput",
                               "cmdSetting", "cmdReset", "cmdWin", "cmdLost", "txtScore"};
    QStringList chain;
    QWidget *start = control("txtInput");
    QWidget *c = start;
    do {
        // The chain also holds widgets that Tab skips, such as plain labels. StrongFocus and
        // WheelFocus include the TabFocus bit, ClickFocus does not.
        if (c->focusPolicy() & Qt::TabFocus)
            chain << c->objectName();
        c = c->nextInFocusChain();
    } while (c != start && chain.size() < 20);
    QCOMPARE(chain, expected);
}

void TestFrmMainWindow::menus()
{
    const QList<QAction *> top = w->menuBar()->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top.at(0)->text(), QStringLiteral("关于"));
    QCOMPARE(top.at(0)->menu()->objectName(), QStringLiteral("mnuAbout"));
    QCOMPARE(top.at(1)->text(), QStringLiteral("帮助"));
    QCOMPARE(top.at(1)->menu()->objectName(), QStringLiteral("mnuHelp"));

    QStringList items;
    for (QAction *menu : top) {
        for (QAction *a : menu->menu()->actions()) {
            // Each entry joins object name and caption, so the one comparison after the loop
            // covers names, captions, order and number of items.
            items << a->objectName() + '=' + a->text();
            QVERIFY(a->shortcut().isEmpty());
            QVERIFY(a->isEnabled());
            QVERIFY(!a->isCheckable());
        }
        QVERIFY(!menu->text().contains('&'));
    }
    QCOMPARE(items, (QStringList{"mnuVersion=版权说明", "mnuOp=软件操作说明", "mnuGet=获取最新版本"}));
}

void TestFrmMainWindow::menuOpensDialogCentred_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("版权说明") << "mnuVersion" << "frmAbout";
    QTest::newRow("软件操作说明") << "mnuOp" << "frmHelp";
}

// Triggers a menu action, inspects the modal dialog from a timer while it is open, and judges the
// results once it has closed.
void TestFrmMainWindow::menuOpensDialogCentred()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);

    QString seen;
    QPoint centre;
    bool modal = false;
    // Stays -1 if the timer finds no dialog, which differs from 0, a dialog whose link did not
    // reach the opener.
    int openedFromLink = -1;
    // Queued before the trigger, because trigger() returns only after the dialog has closed. The
    // timer fires in the dialog's own event loop. Results are only stored here: a failing QVERIFY
    // would leave the lambda before close() and the dialog would stay open.
    QTimer::singleShot(0, this, [&] {
        QWidget *d = QApplication::activeModalWidget();
        if (d) {
            seen = d->objectName();
            centre = d->frameGeometry().center();
            modal = d->isModal();
            // The dialog's link uses the main window's site opener.
            if (auto *link = d->findChild<QLabel *>(dialog == "frmAbout" ? "Label7" : "Label9"))
                QTest::mouseClick(link, Qt::LeftButton);
            openedFromLink = m_siteOpened;
            d->close();
        }
    });
    w->findChild<QAction *>(action)->trigger();

    QCOMPARE(seen, dialog);
    QVERIFY(modal);
    QCOMPARE(openedFromLink, 1);
    const QPoint mainCentre = w->frameGeometry().center();
    // Allows for rounding when sizes are halved. The distance is the sum of both offsets: one
    // pixel off each way passes, two across and one down does not.
    QVERIFY2((centre - mainCentre).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                                                           .arg(centre.x()).arg(centre.y())
                                                                           .arg(mainCentre.x()).arg(mainCentre.y())));
    QVERIFY(!QApplication::activeModalWidget());
}

// The action must call the opener exactly once and show no message on the way.
void TestFrmMainWindow::getLatestVersionOpensSite()
{
    w->findChild<QAction *>("mnuGet")->trigger();
    QCOMPARE(m_siteOpened, 1);
    QCOMPARE(m_messages->count(), 0);
}

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included here,
// after the definition.
QTEST_MAIN(TestFrmMainWindow)
#include "test_frmMainWindow.moc"
