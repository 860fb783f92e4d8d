/*
 * Each function makes one widget, names and places it, and returns it still owned by its parent.
 */
#include "ui/Controls.h"

#include "ui/UiStyle.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Controls {

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &at)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setGeometry(at);
    return button;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, int leftTw, int topTw)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Twips round to the nearest pixel: 100 gives (100 + 7) / 15 = 7.
    label->move(UiStyle::tw(leftTw), UiStyle::tw(topTw));
    // Measured once, so a later change of text or font needs another adjustSize.
    label->adjustSize();
    return label;
}

QLineEdit *textBox(QWidget *parent, const char *name, const QRect &at)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(at);
    return box;
}

QComboBox *sideBox(QWidget *parent, const char *name, const QRect &at)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Enter in the edit field would otherwise add the typed text to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({QStringLiteral("B"), QStringLiteral("P")});
    // Adding items to an empty box selects the first, so "B" would show without this.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setGeometry(at);
    return box;
}

} // namespace Controls
