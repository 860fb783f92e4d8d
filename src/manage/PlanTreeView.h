#pragma once

// The plan editor's tree view. Reports a node chosen by the user: a click on
// its line (also when the button is let go off the pressed line), or moving
// onto it with the keys.

#include <QTreeView>

class PlanTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit PlanTreeView(QWidget *parent = nullptr);

signals:
    void nodeChosen(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
