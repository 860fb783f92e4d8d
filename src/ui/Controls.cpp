#include "ui/Controls.h"

#include "ui/UiStyle.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Controls {

QPushButton *Button(QWidget *parent, const char *name, const QString &text, const QRect &at)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setGeometry(at);
    return button;
}

QLabel *Label(QWidget *parent, const char *name, const QString &text, int leftTw, int topTw)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(UiStyle::Tw(leftTw), UiStyle::Tw(topTw));
    label->adjustSize();
    return label;
}

QLineEdit *TextBox(QWidget *parent, const char *name, const QRect &at)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(at);
    return box;
}

QComboBox *SideBox(QWidget *parent, const char *name, const QRect &at)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({QStringLiteral("B"), QStringLiteral("P")});
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setGeometry(at);
    return box;
}

} // namespace Controls
