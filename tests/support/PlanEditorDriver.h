#pragma once

// Driving the plan editor the way a user does: clicks on the tree's lines,
// text typed into the frames' fields, presses of their buttons. Works on an
// editor shown without blocking (OpenPlanEditor) as well as on one inside
// its modal loop (PlanEditorDriver over the window whenModal hands over).
//
//     OpenPlanEditor e(QStringLiteral("BPB"));      // the rule BPB, shown
//     e.addBranches("Root", "P", "20", "B", "20");
//     e.close();                                     // writes the rule file

#include "support/ModalDriver.h"
#include "manage/PlanModel.h"
#include "manage/frmSetting.h"
#include "rules/modCommon.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

class PlanEditorDriver
{
public:
    explicit PlanEditorDriver(QWidget *editor)
        : m_window(editor)
    {
    }

    QWidget *window() const { return m_window; }
    template <typename T>
    T *get(const char *name) const { return child<T>(m_window, name); }
    QPushButton *button(const char *name) const { return get<QPushButton>(name); }
    QTreeView *view() const { return get<QTreeView>("tvwRule"); }
    QGroupBox *addFrame() const { return get<QGroupBox>("frameAdd"); }

    // The plan as the editor holds it, reached through its tree view.
    PlanModel *model() const { return qobject_cast<PlanModel *>(view()->model()); }
    NodeTree &tree() const { return model()->tree(); }
    Node *node(const QString &key) const { return tree().Find(key); }
    QModelIndex index(const QString &key) const { return model()->indexOf(node(key)); }
    // The node the editor's buttons act on; null after a deletion.
    Node *chosen() const { return tree().SelectedNode(); }

    // A mouse click on the node's line, which then is the chosen node.
    void click(const QString &key) const
    {
        const QModelIndex i = index(key);
        QVERIFY2(i.isValid(), qPrintable(key));
        view()->scrollTo(i);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(i).center());
        QCOMPARE(chosen(), node(key));
    }
    // Types into the add frame's four fields.
    void fillAdd(const QString &winSide, const QString &winStake, const QString &loseSide, const QString &loseStake) const
    {
        get<QComboBox>("cboABW")->setEditText(winSide);
        get<QLineEdit>("txtABW")->setText(winStake);
        get<QComboBox>("cboABL")->setEditText(loseSide);
        get<QLineEdit>("txtABL")->setText(loseStake);
    }
    // 增加输赢 on the node, the four fields, 保存.
    void addBranches(const QString &key, const QString &winSide, const QString &winStake, const QString &loseSide,
                     const QString &loseStake) const
    {
        click(key);
        button("cmdAdd")->click();
        QVERIFY(addFrame()->isVisible());
        fillAdd(winSide, winStake, loseSide, loseStake);
        button("cmdSave")->click();
        QVERIFY(!addFrame()->isVisible());
    }
    // The modify frame's side and stake for the node, then its 保存.
    void modify(const QString &key, const QString &side, const QString &stake) const
    {
        click(key);
        get<QComboBox>("cboAB2")->setEditText(side);
        get<QLineEdit>("txtStake2")->setText(stake);
        button("cmdSave2")->click();
    }
    // 删除 on the node.
    void remove(const QString &key) const
    {
        click(key);
        button("cmdDelet2")->click();
    }

private:
    QWidget *m_window;
};

// A plan editor opened on one rule and shown without blocking. Deleted at
// the end of the test unless closed before: only close() writes the rule.
class OpenPlanEditor : public PlanEditorDriver
{
public:
    explicit OpenPlanEditor(const QString &rule)
        : PlanEditorDriver(makeEditor(rule))
        , m_editor(static_cast<frmSetting *>(window()))
    {
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        m_editor->show();
        if (!QTest::qWaitForWindowExposed(m_editor))
            qWarning("plan editor not exposed");
    }
    ~OpenPlanEditor() { delete m_editor.data(); }
    OpenPlanEditor(const OpenPlanEditor &) = delete;
    OpenPlanEditor &operator=(const OpenPlanEditor &) = delete;

    // Closes the editor by its close box, which writes the rule file.
    void close() const
    {
        m_editor->close();
        QTRY_VERIFY(!m_editor);
    }
    // Presses the close box once; whether the editor closed (a save that
    // failed keeps it open).
    bool tryClose() const
    {
        m_editor->close();
        return QTest::qWaitFor([this] { return !m_editor; }, 200);
    }
    bool isOpen() const { return m_editor && m_editor->isVisible(); }

private:
    static frmSetting *makeEditor(const QString &rule)
    {
        modCommon::SelectedRuleName = rule;
        return new frmSetting;
    }
    QPointer<frmSetting> m_editor;
};
