#pragma once

#include "ui/CloseBoxDialog.h"

#include <QHash>

#include <functional>

class LinkLabel;
class QLabel;

// What the About and Help windows share: a fixed dialog that only its close
// box closes (Esc does not), labels in 宋体 10.5 pt placed by twips, and a link label that opens
// the maker's web site.
class InfoDialog : public CloseBoxDialog
{
    Q_OBJECT
public:
    // `openSite` is called for every click on the link; by default it hands
    // the site address to the user's browser.
    using Opener = std::function<void()>;

protected:
    InfoDialog(const QString &title, int clientWidthTw, int clientHeightTw, Opener openSite, QWidget *parent);

    QLabel *addLabel(const QString &name, int leftTw, int topTw, const QString &text);
    LinkLabel *addLink(const QString &name, int leftTw, int topTw);

    void openSite();

private:
    void place(QLabel *label, int leftTw, int topTw);

    Opener m_openSite;
    QHash<int, int> m_lineEnds; // for each line (its top), where its last label ends
};
