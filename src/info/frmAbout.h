#pragma once

#include "info/InfoDialog.h"

// "版权说明": who the program belongs to, with a link to the maker's site.
class frmAbout : public InfoDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr, Opener openSite = {});

private slots:
    void Label7_Click();
};
