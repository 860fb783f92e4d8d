#pragma once

#include <QMouseEvent>
#include <QPersistentModelIndex>

// For a view whose highlighted item is what its window's buttons act on:
// a press of the left button chooses the item under it, also when the button
// is let go somewhere else, and dragging does not carry the highlight along.
// The view calls the three steps from its own mouse handlers.
class PressedItem
{
public:
    // From mousePressEvent, with the item under the press (or an invalid
    // index when the press is on no item).
    void Press(const QMouseEvent *event, const QModelIndex &at)
    {
        m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(at) : QPersistentModelIndex();
    }

    // From mouseMoveEvent: true when the move is a drag that the view must
    // not see.
    static bool SwallowDrag(QMouseEvent *event)
    {
        if (!(event->buttons() & Qt::LeftButton))
            return false;
        event->accept();
        return true;
    }

    // From mouseReleaseEvent, before the view's own handling, with the item
    // under the release: the pressed item when the button was let go off it,
    // which the view then reports as chosen; otherwise an invalid index (a
    // release on the pressed item is the view's ordinary click).
    QModelIndex Release(const QMouseEvent *event, const QModelIndex &at)
    {
        if (event->button() != Qt::LeftButton)
            return QModelIndex();
        const QModelIndex pressed = m_pressed;
        m_pressed = QPersistentModelIndex();
        return pressed.isValid() && at != pressed ? pressed : QModelIndex();
    }

private:
    QPersistentModelIndex m_pressed;
};
