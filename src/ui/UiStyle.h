#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>

class QWidget;

// Sizes are given in twips: 1/1440 inch, 15 twips to a pixel at 96 dpi.
namespace UiStyle {

constexpr int tw(int twips) { return (twips + 7) / 15; }
inline QRect twRect(int left, int top, int width, int height)
{
    return QRect(tw(left), tw(top), tw(width), tw(height));
}

// 宋体 in the given point size, falling back to an installed CJK font.
QFont songFont(qreal pointSize, bool bold = false);

// The program's icon, 32 x 32: a green table with a red banker chip and a
// blue player chip.
QIcon appIcon();

// Centres `window` over `over`, or on the screen when `over` is null.
void centreOver(QWidget *window, const QWidget *over);

} // namespace UiStyle
