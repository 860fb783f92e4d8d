#include "manage/PlanLoad.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHashFunctions>
#include <QThread>

#include <memory>
#include <vector>

namespace {

bool everyNodeExpanded(const NodeTree &tree)
{
    std::vector<const Node *> pending;
    if (tree.Item1())
        pending.push_back(tree.Item1());
    while (!pending.empty()) {
        const Node *n = pending.back();
        pending.pop_back();
        if (!n->Expanded())
            return false;
        for (const Node *c = n->Child(); c; c = c->Next())
            pending.push_back(c);
    }
    return true;
}

void readInto(LoadedPlan &plan, const QString &path)
{
    FileResult<PlanFile::PlanRead> read = PlanFile::readPlan(path, plan.tree, PlanFile::Mode::Edit);
    plan.error = read.error;
    plan.read = std::move(read.value);
    plan.digest = planDigest(plan.tree);
    plan.allExpanded = everyNodeExpanded(plan.tree);
}

// While a plan is read, a window asked to close by the system stays: the
// rule list and the main window wait for the editor they opened.
class CloseHeld : public QObject
{
public:
    CloseHeld() { QCoreApplication::instance()->installEventFilter(this); }
    ~CloseHeld() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QByteArray planDigest(const NodeTree &tree)
{
    size_t digest[2] = {1, 2};
    PlanFile::forEachPlanLine(tree, [&digest](const QString &line) {
        const qsizetype length = line.size();
        for (size_t &d : digest) {
            d = qHashBits(&length, sizeof(length), d);
            d = qHashBits(line.utf16(), size_t(length) * sizeof(char16_t), d);
        }
    });
    return QByteArray(reinterpret_cast<const char *>(digest), sizeof(digest));
}

LoadedPlan loadPlanForEditing(const QString &path, bool inBackground)
{
    LoadedPlan plan;
    if (!inBackground || !QCoreApplication::instance()) {
        readInto(plan, path);
        return plan;
    }
    // The worker has the plan to itself until it is done; the tree has no
    // observer yet, so nothing outside hears of it meanwhile.
    const std::unique_ptr<QThread> worker(QThread::create([&plan, path] { readInto(plan, path); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    {
        const CloseHeld held;
        worker->start();
        // Paints, timers and the like go on; the user's clicks and keys
        // wait, and then reach windows that the editor blocks.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The loop may also have been left by the program quitting.
    worker->wait();
    return plan;
}

void runInPieces(const std::function<bool()> &step)
{
    const CloseHeld held;
    while (step())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
