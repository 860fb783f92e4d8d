#include "manage/PlanTreeView.h"

#include "ui/PressedItem.h"

PlanTreeView::PlanTreeView(QWidget *parent)
    : QTreeView(parent)
{
    // Let go off the pressed line, the press still chooses the pressed node,
    // which the highlight shows; otherwise 删除 would remove a node that is
    // not the highlighted one.
    connect(new PressedItem(this), &PressedItem::chosen, this, &PlanTreeView::nodeChosen);
}

void PlanTreeView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before)
        emit nodeChosen(after);
}
