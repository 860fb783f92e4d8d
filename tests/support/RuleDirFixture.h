#pragma once

#include "rules/RuleFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

// A fresh temporary rule directory for one test function. The rule folder
// itself ("Rules") is not created, so that tests can watch it appear.
class RuleDirFixture
{
public:
    RuleDirFixture()
        : m_dir(std::make_unique<QTemporaryDir>())
    {
        RuleFiles::SetRuleDirectory(rulesPath());
    }
    ~RuleDirFixture() { RuleFiles::SetRuleDirectory(QString()); }
    RuleDirFixture(const RuleDirFixture &) = delete;
    RuleDirFixture &operator=(const RuleDirFixture &) = delete;

    bool isValid() const { return m_dir->isValid(); }
    QString basePath() const { return m_dir->path(); }
    QString rulesPath() const { return m_dir->filePath(QStringLiteral("Rules")); }
    QString path(const QString &name) const { return rulesPath() + QLatin1Char('/') + name; }

    bool makeRulesDir() const { return QDir().mkpath(rulesPath()); }

    // Writes raw bytes to a file in the rule folder (created when missing).
    bool put(const QString &name, const QByteArray &bytes) const
    {
        if (!makeRulesDir())
            return false;
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    static QByteArray bytesOf(const QString &fullPath)
    {
        QFile f(fullPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QByteArray get(const QString &name) const { return bytesOf(path(name)); }

    // Every entry of the rule folder, files and folders alike, sorted.
    QStringList entries() const
    {
        return QDir(rulesPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs `work` on a thread with a small stack, so that anything recursing
// with the depth of a plan overflows it instead of passing by luck.
inline void RunOnSmallStack(const std::function<void()> &work, uint stackBytes = 512 * 1024)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(stackBytes);
    thread->start();
    thread->wait();
}
