#pragma once

#include <QRect>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The controls the windows are made of, named and placed. Rectangles are in
// pixels (UiStyle::twRect), label corners in twips.
namespace Controls {

// A button that does not turn into the default button when focused.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &at);

// A label at (left, top) twips, sized to its text.
QLabel *label(QWidget *parent, const char *name, const QString &text, int leftTw, int topTw);

// A single-line text box.
QLineEdit *textBox(QWidget *parent, const char *name, const QRect &at);

// The side selector: an editable drop-down box with the items "B" and "P",
// starting empty.
QComboBox *sideBox(QWidget *parent, const char *name, const QRect &at);

} // namespace Controls
