#pragma once

#include "info/InfoDialog.h"

// "软件操作说明": where to find help, with a link to the maker's site.
class frmHelp : public InfoDialog
{
    Q_OBJECT
public:
    explicit frmHelp(QWidget *parent = nullptr, Opener openSite = {});

private slots:
    void Label9_Click();
};
