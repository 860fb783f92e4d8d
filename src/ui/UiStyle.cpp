#include "ui/UiStyle.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace UiStyle {

QFont songFont(qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QIcon appIcon()
{
    // A picture in the program's resources, read as PNG, which QtGui reads
    // itself: telling the format and not asking the image plugins spares
    // loading them all, and drawing the picture at start.
    static const QIcon icon = [] {
        QImageReader reader(QStringLiteral(":/ui/app-32.png"), "png");
        reader.setAutoDetectImageFormat(false);
        return QIcon(QPixmap::fromImage(reader.read()));
    }();
    return icon;
}

void centreOver(QWidget *window, const QWidget *over)
{
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isNull())
        return;
    QRect frame = window->frameGeometry();
    // A window not shown yet knows no frame: its title bar appears only
    // when the system decorates it. It gets the frame of the window it is
    // centred over, so that it is centred as it will be seen.
    if (over && frame == window->geometry()) {
        const QRect inner = over->geometry();
        const QRect outer = over->frameGeometry();
        frame = frame.marginsAdded(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                            outer.right() - inner.right(), outer.bottom() - inner.bottom()));
    }
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

} // namespace UiStyle
