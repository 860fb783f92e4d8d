#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>

class QWidget;

// Sizes are given in twips: 1/1440 inch, 15 twips to a pixel at 96 dpi.
namespace UiStyle {

constexpr int Tw(int twips) { return (twips + 7) / 15; }
inline QRect TwRect(int left, int top, int width, int height)
{
    return QRect(Tw(left), Tw(top), Tw(width), Tw(height));
}

// 宋体 in the given point size, falling back to an installed CJK font.
QFont SongFont(qreal pointSize, bool bold = false);

// The program's icon, drawn at 32 x 32.
QIcon AppIcon();

// Centres `window` over `over`, or on the screen when `over` is null.
void CentreOver(QWidget *window, const QWidget *over);

} // namespace UiStyle
