#include "info/frmAbout.h"

#include "info/LinkLabel.h"

#include <QLabel>

frmAbout::frmAbout(QWidget *parent, Opener openSite)
    : InfoDialog(QStringLiteral("关于"), 7005, 1680, std::move(openSite), parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // One sentence across three labels, the address in the middle; then the
    // request to name the source.
    addLabel(QStringLiteral("Label5"), 1080, 480, QStringLiteral("版权归Dorvane策略论坛（"));
    LinkLabel *link = addLink(QStringLiteral("Label7"), 3480, 480);
    addLabel(QStringLiteral("Label6"), 5280, 480, QStringLiteral("）所有。\n"));
    addLabel(QStringLiteral("Label1"), 2280, 840, QStringLiteral("欢迎转载，转载请注明出处。\n"));
    connect(link, &LinkLabel::clicked, this, &frmAbout::Label7_Click);
}

void frmAbout::Label7_Click()
{
    openSite();
}
