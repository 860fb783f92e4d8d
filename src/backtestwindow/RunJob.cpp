#include "backtestwindow/RunJob.h"

#include "backtest/Dealer.h"
#include "backtest/Odds.h"
#include "backtest/ShoeFiles.h"
#include "rules/RuleFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace backtestwindow {

using namespace backtest;

struct RunJob::Counters
{
    std::atomic<quint64> shoes{0};
    std::atomic<quint64> hands{0};
    std::atomic<quint64> planned{0};
    QElapsedTimer clock;
};

namespace {

// Each player thread counts into its own tally and adds it to the shared
// counters every few shoes, so that the players do not wait on one another.
constexpr quint64 kShoesPerCount = 16;

struct LocalCount
{
    quint64 shoes = 0, hands = 0;
};

// The place "name:line:column: what" of the reader's first message.
void readerPlace(const QString &error, const QString &name, RunOutcome &outcome)
{
    static const QRegularExpression place(QStringLiteral("^:(\\d+):(\\d+): "));
    if (!error.startsWith(name))
        return;
    const QRegularExpressionMatch m = place.match(error.mid(name.size()));
    if (m.hasMatch()) {
        outcome.errorLine = m.captured(1).toInt();
        outcome.errorColumn = m.captured(2).toInt();
    }
}

} // namespace

QString typedRoadsName()
{
    return QStringLiteral("输入的牌路");
}

RunJob::RunJob(QObject *parent) : QObject(parent), m_counters(std::make_shared<Counters>()) {}

RunJob::~RunJob()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void RunJob::start(const RunRequest &request)
{
    if (running())
        return;
    m_stop.store(false);
    m_counters = std::make_shared<Counters>();
    m_counters->clock.start();
    m_thread = std::thread([this, request] { work(request); });
}

void RunJob::stop()
{
    m_stop.store(true);
}

RunJob::Progress RunJob::progress() const
{
    Progress p;
    const std::shared_ptr<Counters> c = m_counters;
    p.shoes = c->shoes.load(std::memory_order_relaxed);
    p.hands = c->hands.load(std::memory_order_relaxed);
    p.planned = c->planned.load(std::memory_order_relaxed);
    p.seconds = c->clock.isValid() ? double(c->clock.nsecsElapsed()) / 1e9 : 0.0;
    return p;
}

void RunJob::work(RunRequest request)
{
    auto outcome = std::make_shared<RunOutcome>();
    const auto deliver = [this, outcome] {
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                if (m_thread.joinable())
                    m_thread.join();
                emit finished(outcome);
            },
            Qt::QueuedConnection);
    };
    ProgramOptions &o = request.options;

    QString folderError;
    outcome->rules = RuleSet::load(&folderError);
    if (!folderError.isEmpty()) {
        outcome->error = QStringLiteral("读不了规则文件夹：%1").arg(folderError);
        deliver();
        return;
    }
    if (outcome->rules.ruleCount() == 0) {
        outcome->error = QStringLiteral("规则文件夹“%1”中没有规则：请先输入规则。")
                             .arg(QDir::toNativeSeparators(RuleFiles::ruleDirectory()));
        deliver();
        return;
    }

    o.play.odds = exactOdds(o.shoeRules.decks);
    std::shared_ptr<ShoeReadResult> recorded;
    ShoeSupply supply;
    if (request.source != ShoeSource::Simulated) {
        const bool typed = request.source == ShoeSource::RecordedText;
        recorded = std::make_shared<ShoeReadResult>(typed ? parseShoes(request.typedRoads, typedRoadsName())
                                                          : readShoes(request.shoeFile));
        if (!recorded->ok()) {
            if (typed) {
                readerPlace(recorded->error, typedRoadsName(), *outcome);
                outcome->error = QStringLiteral("输入的牌路有误：\n%1").arg(recorded->error);
            } else {
                outcome->error = QStringLiteral("牌靴文件有误：\n%1").arg(recorded->error);
            }
            deliver();
            return;
        }
        if (o.play.noCommission6) {
            for (size_t n = 0; n < recorded->shoes.size(); ++n) {
                const Shoe &shoe = recorded->shoes[n];
                if (std::any_of(shoe.begin(), shoe.end(), [](const Hand &h) { return !h.totalsKnown; })) {
                    outcome->error = QStringLiteral("免佣（庄 6 点赢赔 1:2）要知道庄家的点数，而第 %1 靴只记录了庄、闲、和："
                                                    "请记录成牌（cards: 开头的行），或者带 banker_total 一栏的 CSV。")
                                         .arg(n + 1);
                    deliver();
                    return;
                }
            }
        }
        o.input = typed ? typedRoadsName() : request.shoeFile;
        supply.count = recorded->shoes.size();
        // One block: with carry-over the whole record is one sitting.
        supply.blockShoes = qMax<quint64>(1, supply.count);
        supply.makeDealer = [recorded] {
            return DealShoe([recorded](quint64 n, Shoe &hands) { hands = recorded->shoes[size_t(n)]; });
        };
    } else {
        supply.count = o.shoes;
        const ShoeRules shoeRules = o.shoeRules;
        const quint64 seed = o.seed;
        supply.makeDealer = [shoeRules, seed] {
            auto dealer = std::make_shared<Dealer>(shoeRules);
            return DealShoe([dealer, seed](quint64 n, Shoe &hands) { dealer->deal(seed, n, hands); });
        };
    }

    // The players count what they were dealt for the progress bar.
    const std::shared_ptr<Counters> counters = m_counters;
    counters->planned.store(supply.count);
    const std::function<DealShoe()> makeDealer = supply.makeDealer;
    supply.makeDealer = [makeDealer, counters] {
        auto local = std::make_shared<LocalCount>();
        return DealShoe([deal = makeDealer(), counters, local](quint64 n, Shoe &hands) {
            deal(n, hands);
            local->hands += hands.size();
            if (++local->shoes == kShoesPerCount) {
                counters->shoes.fetch_add(local->shoes, std::memory_order_relaxed);
                counters->hands.fetch_add(local->hands, std::memory_order_relaxed);
                *local = LocalCount();
            }
        });
    };

    RunControl control;
    // One core is left to the window.
    control.threads = qMax(1, QThread::idealThreadCount() - 1);
    control.stop = &m_stop;
    outcome->run = runShoes(outcome->rules, o.play, supply, control);
    outcome->summary = summarize(outcome->rules, o.play, outcome->run, recorded != nullptr);
    o.threads = control.threads;

    RunSettingsText &settings = outcome->settings;
    settings.rules = RuleFiles::ruleDirectory();
    settings.input = o.input;
    settings.decks = o.shoeRules.decks;
    settings.seed = o.seed;
    settings.threads = o.threads;
    settings.commission = o.play.commission;
    settings.noCommission6 = o.play.noCommission6;
    settings.carryOver = o.play.carryOver;

    if (outcome->summary.shoes > 0) {
        if (recorded)
            outcome->firstShoe = recorded->shoes.front();
        else
            Dealer(o.shoeRules).deal(o.seed, 0, outcome->firstShoe);
    }
    outcome->charts = reportCharts(outcome->summary, *outcome->run.tally, outcome->rules, o.play, outcome->firstShoe);
    outcome->options = o;
    deliver();
}

} // namespace backtestwindow
