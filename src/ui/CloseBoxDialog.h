#pragma once

// A dialog that only its close box closes: Esc, which a QDialog takes as a
// cancel, does nothing, so a stray key never throws away what was typed.

#include <QDialog>

class CloseBoxDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
