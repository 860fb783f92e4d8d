#include "manage/frmSetting.h"

#include "ui/Controls.h"
#include "ui/Messages.h"
#include "ui/Title.h"
#include "rules/NodeText.h"
#include "rules/PlanEditing.h"
#include "rules/PlanFile.h"
#include "manage/PlanLoad.h"
#include "manage/PlanModel.h"
#include "manage/PlanTreeView.h"
#include "rules/RuleFolder.h"
#include "ui/UiStyle.h"
#include "rules/modCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <vector>

using UiStyle::tw;
using UiStyle::twRect;


frmSetting::frmSetting(QWidget *parent)
    : CloseBoxDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    buildWindow();
    LoadPlan();
    frameAdd->hide();
}

frmSetting::~frmSetting()
{
    // The view lets go of the model before the model and the tree go. The
    // tree is emptied first: the model's reset lets go of the view's indexes
    // of unfolded bets all at once, where the view would drop them one by
    // one, each looked up again.
    m_tree.Clear();
    tvwRule->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

void frmSetting::buildWindow()
{
    setObjectName(QStringLiteral("frmSetting"));
    setWindowTitle(Title::windowTitle(QStringLiteral("规则设定")));
    setWindowIcon(UiStyle::appIcon());
    setFont(UiStyle::songFont(9));
    resize(tw(9090), tw(6150));

    tvwRule = new PlanTreeView(this);
    tvwRule->setObjectName(QStringLiteral("tvwRule"));
    tvwRule->installEventFilter(this);
    tvwRule->setGeometry(twRect(360, 240, 3975, 5055));
    tvwRule->setHeaderHidden(true);
    tvwRule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwRule->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwRule->setExpandsOnDoubleClick(true);
    tvwRule->setUniformRowHeights(true);
    tvwRule->setIndentation(tw(285));
    tvwRule->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvwRule->header()->setStretchLastSection(false);

    cmdAdd = Controls::button(this, "cmdAdd", QStringLiteral("增加输赢"), twRect(1680, 5520, 1215, 375));

    frameAdd = new QGroupBox(QStringLiteral("增加输赢条件"), this);
    frameAdd->setObjectName(QStringLiteral("frameAdd"));
    frameAdd->setGeometry(twRect(4680, 360, 4095, 3135));
    Controls::label(frameAdd, "Label1", QStringLiteral("赢：买入"), 360, 600);
    cboABW = Controls::sideBox(frameAdd, "cboABW", twRect(1200, 580, 735, 300));
    Controls::label(frameAdd, "Label2", QStringLiteral("注码："), 2040, 580);
    txtABW = Controls::textBox(frameAdd, "txtABW", twRect(2640, 600, 615, 270));
    Controls::label(frameAdd, "Label7", QStringLiteral("输：买入"), 360, 1200);
    cboABL = Controls::sideBox(frameAdd, "cboABL", twRect(1200, 1200, 735, 300));
    Controls::label(frameAdd, "Label8", QStringLiteral("注码："), 2040, 1200);
    txtABL = Controls::textBox(frameAdd, "txtABL", twRect(2640, 1200, 615, 375));
    cmdSave = Controls::button(frameAdd, "cmdSave", QStringLiteral("保存"), twRect(1320, 1800, 975, 375));

    frameModify = new QGroupBox(QStringLiteral("修改设置"), this);
    frameModify->setObjectName(QStringLiteral("frameModify"));
    frameModify->setGeometry(twRect(4680, 3720, 4095, 1935));
    lblWL = Controls::label(frameModify, "lblWL", QStringLiteral("赢："), 360, 360);
    Controls::label(frameModify, "Label3", QStringLiteral("买入"), 720, 360);
    cboAB2 = Controls::sideBox(frameModify, "cboAB2", twRect(1200, 360, 615, 300));
    Controls::label(frameModify, "Label5", QStringLiteral("注码："), 1920, 360);
    txtStake2 = Controls::textBox(frameModify, "txtStake2", twRect(2400, 360, 735, 375));
    cmdSave2 = Controls::button(frameModify, "cmdSave2", QStringLiteral("保存"), twRect(480, 840, 1335, 375));
    cmdDelet2 = Controls::button(frameModify, "cmdDelet2", QStringLiteral("删除"), twRect(2160, 840, 1215, 375));

    setTabOrder(tvwRule, cmdAdd);
    setTabOrder(cmdAdd, cboABW);
    setTabOrder(cboABW, txtABW);
    setTabOrder(txtABW, cboABL);
    setTabOrder(cboABL, txtABL);
    setTabOrder(txtABL, cmdSave);
    setTabOrder(cmdSave, cboAB2);
    setTabOrder(cboAB2, txtStake2);
    setTabOrder(txtStake2, cmdSave2);
    setTabOrder(cmdSave2, cmdDelet2);
    tvwRule->setFocus();

    connect(cmdAdd, &QPushButton::clicked, this, &frmSetting::cmdAdd_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmSetting::cmdSave_Click);
    connect(cmdSave2, &QPushButton::clicked, this, &frmSetting::cmdSave2_Click);
    connect(cmdDelet2, &QPushButton::clicked, this, &frmSetting::cmdDelet2_Click);
}

void frmSetting::LoadPlan()
{
    m_ruleName = modCommon::SelectedRuleName;
    bool allExpanded = true;
    bool large = false;
    const QString path = RuleFiles::ruleFilePath(m_ruleName);
    const QString shownPath = QDir::toNativeSeparators(path);

    if (m_ruleName.isEmpty()) {
        m_loadFailure = QStringLiteral("还没有选中规则。请先在规则列表中点击要编辑的规则，再点“编辑规则”。");
    } else {
        // Taken before the file is read: a change made while it is read
        // counts as one made since the editor opened it.
        m_openedStamp = FileStamp::of(path);
        large = m_openedStamp.size() >= LargePlanBytes;
        LoadedPlan loaded = loadPlanForEditing(path, large);
        m_tree = std::move(loaded.tree);
        m_loadedLines = loaded.digest;
        allExpanded = loaded.allExpanded;
        const FileResult<PlanFile::PlanRead> read{loaded.read, loaded.error};
        if (read.error) {
            m_loadFailure = QStringLiteral("无法编辑规则“%1”。\n").arg(m_ruleName) + read.error.message();
        } else if (!read.value.hasRoot) {
            m_loadFailure = QStringLiteral("无法编辑规则“%1”：规则文件“%2”里一行也没有，没有第一注。\n"
                                           "可以用“删除规则”删除这个规则，再用“添加规则”重新建立。")
                                .arg(m_ruleName, shownPath);
        } else if (!read.value.problems.isEmpty()) {
            QStringList lines;
            for (const PlanFile::Problem &p : read.value.problems)
                lines.append(p.describe());
            // Play reads the file as it stands and stops at the first of
            // these lines: what the editor shows below it is not played
            // until a save has written the placed branches in order.
            m_skipped = QStringLiteral("规则文件“%1”中下面这些行无法放进规则树，已经略过：\n").arg(shownPath)
                        + lines.join(QLatin1Char('\n'))
                        + QStringLiteral("\n注意：下注时程序读到第%1行就停下，这里显示的、文件中排在它后面的分支现在还不会下注；"
                                         "保存规则后，文件里按顺序只有规则树中的分支，这些分支才都会用到。")
                              .arg(read.value.problems.first().lineNumber)
                        + QStringLiteral("\n不做修改就关闭编辑窗口时，规则文件保持原样；"
                                         "做了修改再关闭时会保存规则，保存后的文件里不再有这些行。");
        }
    }
    m_loaded = !m_loadFailure;
    // What the file would hold if nothing changed: closing compares with it.
    if (m_loadedLines.isEmpty())
        m_loadedLines = planDigest(m_tree);

    m_model = new PlanModel(m_tree);
    tvwRule->setModel(m_model);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        applyExpanded(parent);
        for (int row = first; row <= last; ++row)
            applyExpanded(m_model->index(row, 0, parent));
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &) { applyExpanded(topLeft); });
    connect(tvwRule, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (Node *n = m_model->nodeAt(index); n && !n->Expanded())
            n->SetExpanded(true);
    });
    connect(tvwRule, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (Node *n = m_model->nodeAt(index); n && n->Expanded())
            n->SetExpanded(false);
    });
    connect(tvwRule, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        tvwRule_NodeClick(m_model->nodeAt(index));
    });
    connect(tvwRule, &PlanTreeView::nodeChosen, this, [this](const QModelIndex &index) {
        tvwRule_NodeClick(m_model->nodeAt(index));
    });

    // Show every node folded or unfolded as its flag says: a plan read from
    // its file has every node unfolded, which the view does in one pass.
    std::vector<QModelIndex> pending{QModelIndex()};
    if (allExpanded && large) {
        // The view only notes each unfolded bet until it is first shown,
        // which lays out all lines at once: the notes are taken a piece at
        // a time while the windows go on painting.
        runInPieces([this, &pending] {
            QElapsedTimer piece;
            piece.start();
            while (!pending.empty() && !piece.hasExpired(10)) {
                const QModelIndex parent = pending.back();
                pending.pop_back();
                for (int row = m_model->rowCount(parent) - 1; row >= 0; --row) {
                    const QModelIndex child = m_model->index(row, 0, parent);
                    if (m_model->rowCount(child) > 0) {
                        tvwRule->expand(child);
                        pending.push_back(child);
                    }
                }
            }
            return !pending.empty();
        });
    } else if (allExpanded) {
        tvwRule->expandAll();
        pending.clear();
    }
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0, rows = m_model->rowCount(parent); row < rows; ++row) {
            const QModelIndex child = m_model->index(row, 0, parent);
            applyExpanded(child);
            pending.push_back(child);
        }
    }

    // From here on any change of the tree may make the plan differ from
    // the file; folding and unfolding count too, which only costs a
    // comparison on closing.
    const auto mayHaveChanged = [this] { m_mayHaveChanged = true; };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, mayHaveChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, mayHaveChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, mayHaveChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, mayHaveChanged);

    m_current = m_tree.Item1();
    m_tree.SetSelectedNode(m_current);
    showSelected();
}

void frmSetting::showModal(QWidget *over)
{
    // A large plan takes a while to read and show: the busy cursor says so
    // from the click until the editor's window is up, or a message is.
    const bool large = QFileInfo(RuleFiles::ruleFilePath(modCommon::SelectedRuleName)).size() >= LargePlanBytes;
    bool busy = large;
    const auto notBusy = [&busy] {
        if (busy)
            QApplication::restoreOverrideCursor();
        busy = false;
    };
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *editor = new frmSetting();
    if (!editor->isLoaded()) {
        const QString why = editor->loadFailure().value_or(QString());
        delete editor;
        notBusy();
        Messages::Show(over, why);
        return;
    }
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::ApplicationModal);
    UiStyle::centreOver(editor, over);
    if (const std::optional<QString> skipped = editor->skippedLinesMessage()) {
        notBusy();
        Messages::Show(over, *skipped);
    }
    // Once the window has been shown, from inside its own loop.
    if (busy)
        QTimer::singleShot(0, editor, notBusy);
    editor->exec();
    notBusy();
}

bool frmSetting::eventFilter(QObject *watched, QEvent *event)
{
    // The keys that fold and unfold act on a bet without branches as on
    // any other (its flag folds and unfolds, and ← first folds it before
    // it moves up): the view is shown the bet as one that may have
    // branches, folded or unfolded as its flag says, while it handles them.
    if (watched == tvwRule && event->type() == QEvent::KeyPress && m_model && !m_foldKey) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Plus || key == Qt::Key_Minus
            || key == Qt::Key_Asterisk) {
            m_foldKey = true;
            m_model->setLeavesFold(true);
            applyExpanded(tvwRule->currentIndex());
            QCoreApplication::sendEvent(tvwRule, event);
            m_model->setLeavesFold(false);
            m_foldKey = false;
            return true;
        }
    }
    return CloseBoxDialog::eventFilter(watched, event);
}

void frmSetting::applyExpanded(const QModelIndex &index)
{
    const Node *n = m_model ? m_model->nodeAt(index) : nullptr;
    if (n && tvwRule->isExpanded(index) != n->Expanded())
        tvwRule->setExpanded(index, n->Expanded());
}

void frmSetting::showSelected()
{
    QItemSelectionModel *selection = tvwRule->selectionModel();
    const QModelIndex index = m_model->indexOf(m_tree.SelectedNode());
    if (index.isValid()) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void frmSetting::tvwRule_NodeClick(Node *node)
{
    if (!node)
        return;
    m_current = node;

    // A tag that does not split shows empty fields.
    const NodeText::TagParts parts = NodeText::splitTag(node->Tag()).value_or(NodeText::TagParts());
    const QString &digit = parts.digit;
    QString side, stake;
    modCommon::SplitBet(parts.betText, side, stake);
    if (side == QLatin1String("B"))
        cboAB2->setCurrentIndex(0);
    else if (side == QLatin1String("P"))
        cboAB2->setCurrentIndex(1);
    txtStake2->setText(stake);
    if (digit == NodeText::rootDigit())
        lblWL->setText(QString());
    else if (digit == NodeText::winDigit())
        lblWL->setText(QStringLiteral("赢："));
    else if (digit == NodeText::loseDigit())
        lblWL->setText(QStringLiteral("输："));
    lblWL->adjustSize();
    cmdSave2->setEnabled(true);
    cmdDelet2->setEnabled(true);

    m_tree.SetSelectedNode(node);
    showSelected();
}

void frmSetting::cmdAdd_Click()
{
    const Node *selected = m_tree.SelectedNode();
    if (!selected)
        return;
    if (selected->Children() >= 1) {
        Messages::Show(this, QStringLiteral("下面已经有输赢，不能再添加。"));
        return;
    }
    frameAdd->show();
}

void frmSetting::cmdSave_Click()
{
    // After a deletion nothing is current until the next node click.
    if (m_current)
        AddBranches();
    frameAdd->hide();
}

void frmSetting::AddBranches()
{
    const PlanEditing::AddResult result = PlanEditing::AddBranches(
        m_tree, m_current, {cboABW->currentText(), txtABW->text(), cboABL->currentText(), txtABL->text()});
    if (!result.message.isEmpty())
        Messages::Show(this, result.message);
}

void frmSetting::cmdSave2_Click()
{
    ModifyNode();
}

void frmSetting::ModifyNode()
{
    if (const std::optional<QString> refused =
            PlanEditing::ModifyNode(m_current, lblWL->text(), cboAB2->currentText(), txtStake2->text()))
        Messages::Show(this, *refused);
}

void frmSetting::cmdDelet2_Click()
{
    // The frame was opened for a node that may be gone now; its fields keep
    // their values for the next 增加输赢.
    frameAdd->hide();
    if (!m_current)
        return;
    PlanEditing::deleteNode(m_tree, m_current);
    m_current = nullptr;
    cmdSave2->setEnabled(false);
    m_tree.SetSelectedNode(nullptr);
    showSelected();
}

void frmSetting::done(int result)
{
    // A save that failed keeps the editor open with the user's plan.
    if (!Form_Unload())
        return;
    CloseBoxDialog::done(result);
}

bool frmSetting::Form_Unload()
{
    if (m_unloaded || !m_loaded)
        return true;
    const QString path = RuleFiles::ruleFilePath(m_ruleName);
    const QString shownPath = QDir::toNativeSeparators(path);
    if (m_tree.IsEmpty()) {
        m_unloaded = true;
        Messages::Show(this, QStringLiteral("规则“%1”已经没有任何下注，空的规则不会保存，规则文件“%2”保持原样。\n"
                                            "要删除这个规则，请在规则列表中选中它，再点“删除规则”。")
                                 .arg(m_ruleName, shownPath));
        return true;
    }
    // A plan the user only looked at, or changed and changed back, stays in
    // its file byte for byte: bytes that the system's code page cannot read,
    // a byte-order mark, lines the editor had to skip.
    if (!m_mayHaveChanged || planDigest(m_tree) == m_loadedLines) {
        m_unloaded = true;
        return true;
    }
    // Someone else may have written the file since the editor read it,
    // another program or another copy of this one: nothing of theirs is
    // overwritten unless the user says so.
    std::optional<FileStamp> unchangedSince = m_openedStamp;
    for (;;) {
        const FileError error = PlanFile::writePlan(path, m_tree, unchangedSince);
        if (!error) {
            m_unloaded = true;
            return true;
        }
        if (error.kind != FileError::Changed) {
            // The user may free space and close again, or give up these
            // edits: a file that can never be written (a read-only disk)
            // must not hold the editor, and the whole program, open.
            const QString question =
                QStringLiteral("规则“%1”没有保存，规则文件里什么也没有写，编辑窗口里的修改都还在。\n").arg(m_ruleName)
                + error.message()
                + QStringLiteral("\n“回到编辑窗口”：修改都还在，解决了问题（例如腾出磁盘空间）以后，再关闭编辑窗口就会保存。\n"
                                 "“不保存，关闭编辑窗口”：规则文件保持原样，这里做的修改不再保留。");
            if (Messages::Ask(this, question, QStringLiteral("回到编辑窗口"), QStringLiteral("不保存，关闭编辑窗口"))
                == Messages::Answer::Second) {
                m_unloaded = true;
                return true;
            }
            return false;
        }
        const FileStamp now = FileStamp::of(path);
        const bool gone = !QFileInfo::exists(path);
        const QString question =
            (gone ? QStringLiteral("规则“%1”的文件“%2”在这个编辑窗口打开以后被删除了（可能是另一个程序，或同时打开的另一个本程序）。\n")
                  : QStringLiteral("规则“%1”的文件“%2”在这个编辑窗口打开以后被改过了（可能是另一个程序，或同时打开的另一个本程序）。\n"))
                .arg(m_ruleName, shownPath)
            + QStringLiteral("要保留哪一份规则？\n")
            + (gone ? QStringLiteral("“保存我的修改”：用这个编辑窗口里的规则重新建立这个文件。\n")
                    : QStringLiteral("“保存我的修改”：用这个编辑窗口里的规则替换文件，别处做的修改不再保留。\n"))
            + QStringLiteral("“不保存，保留文件现在的样子”：关闭编辑窗口，这里做的修改不再保留。");
        if (Messages::Ask(this, question, QStringLiteral("保存我的修改"), QStringLiteral("不保存，保留文件现在的样子"))
            == Messages::Answer::Second) {
            m_unloaded = true;
            return true;
        }
        // What the user saw is what is replaced; one more change meanwhile
        // is asked about again. A file that is gone, or is no longer a file
        // to stamp, is written anew or refused by the save's own checks.
        unchangedSince = now.isValid() ? std::optional<FileStamp>(now) : std::nullopt;
    }
}
