#pragma once

// Shared by the rule management tests: a throw-away rule directory, exact
// file contents, and driving a modal window from inside its own loop.

#include "rules/RuleFiles.h"
#include "rules/modCommon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

// A fresh "Rules" folder inside a temporary folder, used as the rule
// directory while the object lives. The program-wide values start as at
// program start.
class RuleDirFixture
{
public:
    RuleDirFixture()
    {
        path = tmp.path() + QStringLiteral("/Rules");
        QDir().mkdir(path);
        RuleFiles::SetRuleDirectory(path);
        modCommon::SelectedRuleName.clear();
        modCommon::RulesChanged = 0;
    }
    ~RuleDirFixture() { RuleFiles::SetRuleDirectory(QString()); }
    RuleDirFixture(const RuleDirFixture &) = delete;
    RuleDirFixture &operator=(const RuleDirFixture &) = delete;

    QString file(const QString &name) const { return path + QLatin1Char('/') + name; }

    // Writes the lines, each ended by CR LF, as the program writes them.
    void write(const QString &name, const QStringList &lines) const { writeBytes(name, RuleFiles::JoinLines(lines)); }
    void writeBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray bytes(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool exists(const QString &name) const { return QFileInfo::exists(file(name)); }
    void makeReadOnly(const QString &name) const
    {
        QVERIFY(QFile::setPermissions(file(name), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    // The names in the folder, working folders left out.
    QStringList names() const
    {
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir tmp;
    QString path;
};

// Exactly what the program writes for these lines.
inline QByteArray fileOf(const QStringList &lines)
{
    return RuleFiles::JoinLines(lines);
}

// Runs `act` on the modal window of type W as soon as it is up (inside the
// loop that shows it), then closes the window if `act` left it open, so a
// failing check never leaves a test hanging. Gives up after five seconds.
inline QList<QPointer<QTimer>> &pendingModalDrivers()
{
    static QList<QPointer<QTimer>> timers;
    return timers;
}

// For a test's cleanup(): drops drivers whose window never came, so they
// cannot run in a later test. Returns how many there were.
inline int dropPendingModalDrivers()
{
    int dropped = 0;
    for (const QPointer<QTimer> &t : pendingModalDrivers()) {
        if (t && t->isActive())
            ++dropped;
        delete t.data();
    }
    pendingModalDrivers().clear();
    return dropped;
}

template <typename W>
void whenModal(std::function<void(W *)> act)
{
    auto *timer = new QTimer;
    pendingModalDrivers().append(timer);
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        W *window = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!window) {
            if (++*tries > 1000) {
                timer->stop();
                timer->deleteLater();
                QFAIL("the expected modal window did not open");
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        QPointer<W> guard(window);
        act(window);
        if (guard && guard->isVisible())
            guard->close();
    });
    timer->start();
}

template <typename T>
T *child(QWidget *window, const char *name)
{
    T *c = window->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no control named %s", name);
    return c;
}
