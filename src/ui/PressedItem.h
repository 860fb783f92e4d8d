#pragma once

// For a view whose highlighted item is what its window's buttons act on: a
// press of the left button chooses the item under it, also when the button
// is let go somewhere else; dragging does not carry the highlight along, and
// a press where there is no item leaves the highlight where it is. So the
// highlight and the item the buttons act on never disagree.

#include <QObject>
#include <QPersistentModelIndex>

class QAbstractItemView;

class PressedItem : public QObject
{
    Q_OBJECT
public:
    // Watches the view's mouse input from now on; owned by the view.
    explicit PressedItem(QAbstractItemView *view);

signals:
    // The button was let go off the item it was pressed on: that item is
    // chosen. Sent after the view has handled the release. (A release on the
    // pressed item is the view's own click.)
    void chosen(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view;
    // Kept apart from the view: while the view is being destroyed it is no
    // longer a view, and its viewport still sends events.
    QObject *m_viewport;
    QPersistentModelIndex m_pressed;
    bool m_delivering = false;
};
