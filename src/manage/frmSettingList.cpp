#include "manage/frmSettingList.h"

#include "ui/Controls.h"
#include "ui/Messages.h"
#include "ui/Title.h"
#include "rules/RuleFolder.h"
#include "manage/RuleGrid.h"
#include "ui/UiStyle.h"
#include "manage/frmAddRule.h"
#include "manage/frmSetting.h"
#include "rules/modCommon.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <chrono>
#include <future>

using UiStyle::tw;
using UiStyle::twRect;

namespace {

QPointer<frmSettingList> &openWindow()
{
    static QPointer<frmSettingList> window;
    return window;
}

// Lists the rule folder. Tens of thousands of rules take a while to list:
// past a short wait the window goes on drawing itself (the grid showing the
// list as it was) and its timers run, while the user's input waits for the
// new list.
FileResult<QStringList> listKeepingTheWindowDrawn(QWidget *grid)
{
    QEventLoop waiting;
    std::future<FileResult<QStringList>> listing = std::async(std::launch::async, [&waiting] {
        FileResult<QStringList> listed = RuleFiles::listRuleFiles();
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
        return listed;
    });
    if (listing.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        const bool updates = grid->updatesEnabled();
        grid->setUpdatesEnabled(false);
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
        grid->setUpdatesEnabled(updates);
    }
    return listing.get();
}

} // namespace

frmSettingList::frmSettingList(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSettingList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Title::windowTitle(QStringLiteral("规则列表")));
    setWindowIcon(UiStyle::appIcon());
    setFont(UiStyle::songFont(9));
    resize(tw(16000), tw(6945));

    grdSetting = new RuleGrid(this);
    grdSetting->setObjectName(QStringLiteral("grdSetting"));
    grdSetting->setGeometry(twRect(120, 600, 15000, 6135));
    cmdAdd = Controls::button(this, "cmdAdd", QStringLiteral("添加规则"), twRect(600, 120, 1215, 375));
    cmdDel = Controls::button(this, "cmdDel", QStringLiteral("删除规则"), twRect(2160, 120, 1215, 375));
    cmdEdit = Controls::button(this, "cmdEdit", QStringLiteral("编辑规则"), twRect(3840, 120, 1215, 375));

    setTabOrder(grdSetting, cmdAdd);
    setTabOrder(cmdAdd, cmdDel);
    setTabOrder(cmdDel, cmdEdit);
    grdSetting->setFocus();

    connect(cmdAdd, &QPushButton::clicked, this, &frmSettingList::cmdAdd_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmSettingList::cmdDel_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmSettingList::cmdEdit_Click);
    connect(grdSetting, &RuleGrid::cellClick, this, &frmSettingList::grdSetting_Click);
    connect(grdSetting, &RuleGrid::cellDblClick, this, &frmSettingList::grdSetting_DblClick);

    Form_Load();
}

frmSettingList::~frmSettingList() = default;

void frmSettingList::showOrRaise()
{
    QPointer<frmSettingList> &window = openWindow();
    if (window) {
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    window = new frmSettingList();
    UiStyle::centreOver(window, nullptr);
    window->show();
}

void frmSettingList::Form_Load()
{
    InitRuleGrid();
    FillRuleGrid();
    // The outer width, frame included, is 16000 twips; the grid is 1000
    // twips narrower than the window. The frame is known as far as the
    // system tells it before the window is first shown.
    winId();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(tw(16000) - frame.left() - frame.right(), height());
    const int outerWidth = width() + frame.left() + frame.right();
    grdSetting->resize(outerWidth - tw(1000), grdSetting->height());
}

void frmSettingList::InitRuleGrid()
{
    grdSetting->SetCols(2);
    grdSetting->SetRows(2);
    grdSetting->SetRow(0);
    grdSetting->SetCol(0);
    grdSetting->SetText(QStringLiteral("规则名称"));
    grdSetting->SetCol(1);
    grdSetting->SetText(QStringLiteral("下注策略"));
    grdSetting->setColWidthTwips(0, 2000);
    grdSetting->setColWidthTwips(1, 11000);
}

void frmSettingList::FillRuleGrid()
{
    grdSetting->clearBody();
    // A folder that was there at the last fill and is gone now was deleted
    // or moved by someone else: the user hears of it before an empty one
    // takes its place. (At the first fill a missing folder is simply made.)
    const QString folder = RuleFiles::ruleDirectory();
    const bool present = QFileInfo(folder).isDir();
    if (m_folderSeen && !present)
        Messages::Show(this, QStringLiteral("规则文件夹“%1”不见了，可能被别的程序删除或移走了。\n"
                                            "现在重新建立一个空的规则文件夹；原来的规则不在里面。")
                                 .arg(QDir::toNativeSeparators(folder)));
    const FileResult<QStringList> listed = listKeepingTheWindowDrawn(grdSetting);
    m_folderSeen = !listed.error;
    if (listed.error) {
        Messages::Show(this, QStringLiteral("无法列出规则。\n") + listed.error.message());
        return;
    }
    const QStringList &names = listed.value;
    if (names.isEmpty())
        return;
    // All rows in one step, each rule's file read when its row is first
    // shown; the current cell ends on the last row's summary.
    grdSetting->setBody(names, [](const QString &name) {
        QString summary;
        if (const FileError e = modCommon::GetStrategyText(name, summary, SummaryLimit))
            return QStringLiteral("（无法读取这个规则文件：") + e.message().replace(QLatin1Char('\n'), QLatin1Char(' '))
                   + QStringLiteral("）");
        return summary;
    });
    grdSetting->setCell(grdSetting->Rows() - 1, 1);
}

void frmSettingList::DeleteSelectedRule()
{
    const QString path = RuleFiles::ruleFilePath(modCommon::SelectedRuleName);
    if (modCommon::SelectedRuleName.isEmpty())
        return; // that path is the rule directory itself: no file to delete
    if (const FileError error = modCommon::DeleteFileIfExists(path))
        Messages::Show(this, QStringLiteral("规则“%1”没有删除。\n").arg(modCommon::SelectedRuleName) + error.message());
}

void frmSettingList::cmdAdd_Click()
{
    // Here and before every other change to the rule files: no summary
    // being read ahead holds a rule file open while one is written or
    // deleted.
    grdSetting->stopReadingAhead();
    frmAddRule::showModal(this);
    InitRuleGrid();
    FillRuleGrid();
    modCommon::RulesChanged = 1;
}

bool frmSettingList::takeChosenRule(const QString &button)
{
    // Only the highlighted rule, which the user chose since the last
    // refresh; after a refresh the current cell is on the last row, but
    // nothing is highlighted and nothing is deleted or edited.
    const int row = grdSetting->chosenRow();
    if (row < 1) {
        Messages::Show(this, QStringLiteral("还没有选中规则。请先在规则列表中点击要%1的规则，再点“%2”。")
                                 .arg(button == QLatin1String("删除规则") ? QStringLiteral("删除") : QStringLiteral("编辑"),
                                      button));
        return false;
    }
    modCommon::SelectedRuleName = grdSetting->textAt(row, 0);
    return true;
}

void frmSettingList::cmdDel_Click()
{
    grdSetting->stopReadingAhead();
    if (takeChosenRule(QStringLiteral("删除规则")))
        DeleteSelectedRule();
    InitRuleGrid();
    FillRuleGrid();
    modCommon::RulesChanged = 1;
}

void frmSettingList::cmdEdit_Click()
{
    grdSetting->stopReadingAhead();
    if (takeChosenRule(QStringLiteral("编辑规则")))
        frmSetting::showModal(this);
    InitRuleGrid();
    FillRuleGrid();
    modCommon::RulesChanged = 1;
}

void frmSettingList::grdSetting_Click()
{
    grdSetting->SetCol(0);
    modCommon::SelectedRuleName = grdSetting->Text();
}

void frmSettingList::grdSetting_DblClick()
{
    grdSetting->SetCol(0);
    modCommon::SelectedRuleName = grdSetting->Text();
    grdSetting->stopReadingAhead();
    frmSetting::showModal(this);
    InitRuleGrid();
    FillRuleGrid();
}
