#include "backtestwindow/RunJob.h"

#include "backtestwindow/ThreadPriority.h"
#include "rules/RuleFolder.h"
#include "shoes/ShoeFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <optional>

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

// Each player thread counts on its own and adds to the shared counters
// every few shoes, so that the players do not wait on one another.
constexpr quint64 kShoesPerCount = 16;

struct LocalCount
{
    quint64 shoes = 0, hands = 0;
};

// The place and the words of one of the reader's messages about typed
// roads, "name:line:column: what"; nothing for a line of another shape.
// Read by hand rather than with a regular expression: on Windows a worker
// thread that has matched one crashes as it ends, freeing the expression
// engine's memory for the thread.
struct PlacedMessage
{
    int line;
    int column;
    QString what;
};

std::optional<PlacedMessage> placedMessage(const QString &text)
{
    const QString name = typedRoadsName() + QLatin1Char(':');
    if (!text.startsWith(name))
        return std::nullopt;
    const QStringView rest = QStringView(text).mid(name.size());
    const qsizetype first = rest.indexOf(u':');
    const qsizetype second = first < 0 ? -1 : rest.indexOf(u':', first + 1);
    if (first < 1 || second < first + 2 || !rest.mid(second + 1).startsWith(u' '))
        return std::nullopt;
    const auto number = [](QStringView digits) {
        for (const QChar c : digits) {
            if (c < u'0' || c > u'9')
                return -1;
        }
        bool ok = false;
        const int value = digits.toInt(&ok);
        return ok ? value : -1;
    };
    const int line = number(rest.left(first));
    const int column = number(rest.mid(first + 1, second - first - 1));
    if (line < 0 || column < 0)
        return std::nullopt;
    return PlacedMessage{line, column, rest.mid(second + 2).toString()};
}

// The reader's messages about typed roads, "name:line:column: what" a
// line, said as a person reads them; the place of the first one kept.
QString placedMessages(const QString &error, RunOutcome &outcome)
{
    QStringList lines;
    for (const QString &line : error.split(QLatin1Char('\n'))) {
        const std::optional<PlacedMessage> m = placedMessage(line);
        if (!m) {
            lines << line;
            continue;
        }
        if (outcome.errorLine == 0) {
            outcome.errorLine = m->line;
            outcome.errorColumn = m->column;
        }
        lines << QStringLiteral("第 %1 行第 %2 列：%3").arg(QString::number(m->line), QString::number(m->column), m->what);
    }
    return lines.join(QLatin1Char('\n'));
}

QString withoutTotals(quint64 shoe)
{
    return QStringLiteral("免佣（庄 6 点赢赔 1:2）要知道庄家的点数，而第 %1 靴只记录了庄、闲、和：请记录成牌"
                          "（cards: 开头的行），或者带 banker_total 一栏的 CSV。")
        .arg(shoe + 1);
}

// Reads the recorded shoes, or says what is wrong with them.
bool chooseRecorded(ProgramOptions &o, const RunRequest &request, RunOutcome &outcome)
{
    drawSeedAndOdds(o);
    if (request.source == ShoeKind::RecordedFile) {
        // A file is read as the command line reads it: through once here,
        // then shoe by shoe as the run plays it.
        o.input = request.shoeFile;
        const Expected<RecordedCount> counted = countRecordedShoes(o.input, o.play.noCommission6);
        if (counted.error) {
            outcome.error = QStringLiteral("牌靴文件有误：\n%1").arg(*counted.error);
            return false;
        }
        if (counted.value.withoutTotals) {
            outcome.error = withoutTotals(counted.value.withoutTotals - 1);
            return false;
        }
        outcome.shoes = backtest::ShoeSource::recordedFile(o.input, counted.value.count);
        return true;
    }
    o.input = typedRoadsName();
    Expected<RecordedShoes> read = parseShoes(request.typedRoads, typedRoadsName());
    if (read.error) {
        outcome.error = QStringLiteral("输入的牌路有误：\n%1").arg(placedMessages(*read.error, outcome));
        return false;
    }
    if (o.play.noCommission6) {
        const auto shoe = std::find_if(read.value.shoes.begin(), read.value.shoes.end(), resultsOnly);
        if (shoe != read.value.shoes.end()) {
            outcome.error = withoutTotals(quint64(shoe - read.value.shoes.begin()));
            return false;
        }
    }
    outcome.shoes = backtest::ShoeSource::recorded(std::make_shared<const RecordedShoes>(std::move(read.value)));
    return true;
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
    const Counters &c = *m_counters;
    p.shoes = c.shoes.load(std::memory_order_relaxed);
    p.hands = c.hands.load(std::memory_order_relaxed);
    p.planned = c.planned.load(std::memory_order_relaxed);
    p.seconds = c.clock.isValid() ? double(c.clock.nsecsElapsed()) / 1e9 : 0.0;
    return p;
}

void RunJob::work(RunRequest request)
{
    yieldToWindow();
    auto outcome = std::make_shared<RunOutcome>();
    const std::shared_ptr<Counters> counters = m_counters;
    // Sent from here; the window's thread joins this one and passes it on.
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

    // The program's own steps, as the command line takes them.
    ProgramOptions &o = request.options;
    Expected<RuleSet> rules = loadRules();
    if (rules.error) {
        outcome->error = rules.error->trimmed();
        deliver();
        return;
    }
    outcome->rules = std::move(rules.value);
    if (request.source == ShoeKind::Simulated) {
        o.input.clear();
        Expected<backtest::ShoeSource> shoes = chooseShoes(o);
        if (shoes.error) {
            outcome->error = shoes.error->trimmed();
            deliver();
            return;
        }
        outcome->shoes = std::move(shoes.value);
    } else if (!chooseRecorded(o, request, *outcome)) {
        deliver();
        return;
    }

    // The players count what they are dealt, for the progress bar.
    ShoeSupply supply = outcome->shoes->supply();
    counters->planned.store(supply.count);
    const std::function<DealAndPlay()> makePlayingDealer = playingDealer(supply);
    supply.makePlayingDealer = [makePlayingDealer, counters] {
        // Made once on each player's thread, as it starts.
        yieldToWindow();
        auto local = std::make_shared<LocalCount>();
        return DealAndPlay([play = makePlayingDealer(), counters, local](quint64 n, Shoe &hands, Player &player) {
            play(n, hands, player);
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
    o.threads = control.threads;
    outcome->run = runShoes(outcome->rules, o.play, supply, control);
    outcome->summary = summarize(outcome->rules, o.play, outcome->run, outcome->shoes->isRecorded());
    outcome->settings = settingsText(o);

    Shoe firstShoe;
    if (outcome->summary.shoes > 0)
        outcome->shoes->shoe(0, firstShoe);
    outcome->charts = reportCharts(outcome->summary, *outcome->run.tally, outcome->rules, o.play, firstShoe);
    outcome->options = o;
    deliver();
}

} // namespace backtestwindow
