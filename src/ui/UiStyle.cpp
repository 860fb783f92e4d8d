#include "ui/UiStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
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
    static const QIcon icon = [] {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // A green table with a red banker chip and a blue player chip.
        p.setPen(QPen(QColor(20, 70, 30), 1));
        p.setBrush(QColor(30, 120, 60));
        p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QRectF(4, 8, 14, 14));
        p.setBrush(QColor(30, 70, 210));
        p.drawEllipse(QRectF(14, 12, 14, 14));
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(4, 8, 14, 14), Qt::AlignCenter, QStringLiteral("B"));
        p.drawText(QRectF(14, 12, 14, 14), Qt::AlignCenter, QStringLiteral("P"));
        p.end();
        return QIcon(pm);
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
