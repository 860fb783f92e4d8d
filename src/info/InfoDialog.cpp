#include "info/InfoDialog.h"

#include "info/LinkLabel.h"
#include "info/SiteAddress.h"
#include "ui/Title.h"
#include "ui/UiStyle.h"

#include <QLabel>

InfoDialog::InfoDialog(const QString &title, int clientWidthTw, int clientHeightTw, Opener openSite, QWidget *parent)
    : CloseBoxDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_openSite(openSite ? std::move(openSite) : Opener(&SiteAddress::open))
{
    setWindowTitle(Title::windowTitle(title));
    // No icon in the title bar.
    setWindowIcon(QIcon());
    setFont(UiStyle::songFont(9));
    // The window keeps its light face and black texts in a dark desktop
    // theme, as the main window keeps its coloured areas: the blue link
    // stays readable on it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFixedSize(UiStyle::tw(clientWidthTw), UiStyle::tw(clientHeightTw));
    setModal(true);
    setSizeGripEnabled(false);
    // Qt's own placement guesses the frame of a dialog not shown yet and
    // ends up some pixels off centre on Windows; placed here, it is centred
    // as it will be seen, and Qt leaves it there.
    if (parent)
        UiStyle::centreOver(this, parent->window());
}

QLabel *InfoDialog::addLabel(const QString &name, int leftTw, int topTw, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setFont(UiStyle::songFont(10.5));
    label->setTextFormat(Qt::PlainText);
    place(label, leftTw, topTw);
    return label;
}

LinkLabel *InfoDialog::addLink(const QString &name, int leftTw, int topTw)
{
    auto *link = new LinkLabel(this);
    link->setObjectName(name);
    link->setFont(UiStyle::songFont(10.5));
    link->setTextFormat(Qt::PlainText);
    link->setText(SiteAddress::displayText());
    place(link, leftTw, topTw);
    return link;
}

void InfoDialog::place(QLabel *label, int leftTw, int topTw)
{
    // Each label stands at its own place, unless the label before it on the
    // same line is too wide for that: then it follows right after it, so
    // that no two texts are drawn over each other.
    const int top = UiStyle::tw(topTw);
    int left = UiStyle::tw(leftTw);
    if (m_lineEnds.contains(top))
        left = qMax(left, m_lineEnds.value(top));
    label->move(left, top);
    label->adjustSize();
    m_lineEnds.insert(top, label->geometry().right() + 1);
}

void InfoDialog::openSite()
{
    // The result is not examined; the dialog stays open.
    m_openSite();
}
