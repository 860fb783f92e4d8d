/*
 * Swallows the cancel key before QDialog sees it; other keys pass through.
 */
#include "ui/CloseBoxDialog.h"

#include <QKeyEvent>

void CloseBoxDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
