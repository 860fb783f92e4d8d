#pragma once

// The program's style: the style Qt chose (the desktop's, or the one asked
// for with -style or QT_STYLE_OVERRIDE), less one cost at start. Qt's menu
// bar asks for the icon of its overflow button as it is made, and reading
// that picture makes Qt load every image format plugin; the menu bar shows
// the button only when the window is too narrow for its menus. This style
// hands out the same icon, read when it is first drawn or measured.

#include <QProxyStyle>

class ProgramStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // A style of the same kind as the application's style now.
    ProgramStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // Makes an instance of this style the application's style; for the
    // start of a program, before its first window.
    static void install();
};
