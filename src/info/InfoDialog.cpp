#include "InfoDialog.h"

#include "LinkLabel.h"
#include "SiteAddress.h"
#include "UiStyle.h"

#include <QLabel>

InfoDialog::InfoDialog(const QString &title, int clientWidthTw, int clientHeightTw, Opener openSite, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_openSite(openSite ? std::move(openSite) : Opener(&SiteAddress::Open))
{
    setWindowTitle(QStringLiteral("DorvaneQuilletV1.0--") + title);
    // No icon in the title bar.
    setWindowIcon(QIcon());
    setFont(UiStyle::SongFont(9));
    setFixedSize(UiStyle::Tw(clientWidthTw), UiStyle::Tw(clientHeightTw));
    setModal(true);
    setSizeGripEnabled(false);
}

QLabel *InfoDialog::AddLabel(const QString &name, int leftTw, int topTw, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setFont(UiStyle::SongFont(10.5));
    label->setTextFormat(Qt::PlainText);
    label->move(UiStyle::Tw(leftTw), UiStyle::Tw(topTw));
    label->adjustSize();
    return label;
}

LinkLabel *InfoDialog::AddLink(const QString &name, int leftTw, int topTw)
{
    auto *link = new LinkLabel(this);
    link->setObjectName(name);
    link->setFont(UiStyle::SongFont(10.5));
    link->setTextFormat(Qt::PlainText);
    link->setText(SiteAddress::DisplayText());
    link->move(UiStyle::Tw(leftTw), UiStyle::Tw(topTw));
    link->adjustSize();
    return link;
}

void InfoDialog::OpenSite()
{
    // The result is not examined; the dialog stays open.
    m_openSite();
}

void InfoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *over = parentWidget())
        UiStyle::CentreOver(this, over->window());
}
