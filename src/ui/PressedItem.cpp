#include "ui/PressedItem.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>

PressedItem::PressedItem(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
    , m_viewport(view->viewport())
{
    m_viewport->installEventFilter(this);
}

bool PressedItem::eventFilter(QObject *watched, QEvent *event)
{
    if (m_delivering || watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex row = m_view->indexAt(pos);
        if (mouse->button() != Qt::LeftButton) {
            m_pressed = QPersistentModelIndex();
            return false;
        }
        // Where there is no item the view would clear its highlight.
        if (!row.isValid()) {
            m_pressed = QPersistentModelIndex();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick)
            return false;
        // On the item itself: in a tree, not on its fold button.
        m_pressed = m_view->visualRect(row).contains(pos) ? QPersistentModelIndex(row) : QPersistentModelIndex();
        return false;
    }
    case QEvent::MouseMove:
        // A drag with the left button would move the highlight.
        return static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex pressed = m_pressed;
        m_pressed = QPersistentModelIndex();
        if (!pressed.isValid() || m_view->indexAt(mouse->position().toPoint()) == pressed)
            return false;
        // Let go elsewhere: the view sees the release first, then the
        // pressed item is reported.
        m_delivering = true;
        QCoreApplication::sendEvent(watched, event);
        m_delivering = false;
        emit chosen(pressed);
        return true;
    }
    default:
        return false;
    }
}
