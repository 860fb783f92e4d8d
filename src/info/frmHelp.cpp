/*
 * Lays out one sentence as three labels on a single line, the middle one a link whose click runs
 * the opener held by InfoDialog.
 */
#include "info/frmHelp.h"

#include "info/LinkLabel.h"

#include <QLabel>

frmHelp::frmHelp(QWidget *parent, Opener openSite)
    : InfoDialog(QStringLiteral("帮助"), 6855, 1110, std::move(openSite), parent)
{
    setObjectName(QStringLiteral("frmHelp"));
    // Added from left to right, because place() moves a label only past those already added on its
    // line.
    addLabel(QStringLiteral("Label8"), 480, 480, QStringLiteral("请到Dorvane策略论坛"));
    LinkLabel *link = addLink(QStringLiteral("Label9"), 2280, 480);
    addLabel(QStringLiteral("Label1"), 4200, 480, QStringLiteral("百家乐专区进行查看\n"));
    connect(link, &LinkLabel::clicked, this, &frmHelp::Label9_Click);
}

void frmHelp::Label9_Click()
{
    openSite();
}
