#pragma once

#include "rules/RuleFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A temporary rule folder, made the program's rule folder while it lives,
// holding `count` rules named by distinct 13-letter B/P signals followed by
// `tail`, each with the same six-line plan.
class RuleFolder
{
public:
    explicit RuleFolder(int count, const QString &tail = QString())
    {
        const QString rules = m_dir.filePath(QStringLiteral("Rules"));
        QDir().mkpath(rules);
        RuleFiles::SetRuleDirectory(rules);
        const QByteArray plan("B,10\r\n1 P,20\r\n1.1 B,40\r\n1.2 P,20\r\n2 B,20\r\n2.2 B,40\r\n");
        for (int i = 0; i < count; ++i) {
            QString name;
            for (int bit = 0; bit < 13; ++bit)
                name += (i >> bit) & 1 ? QLatin1Char('B') : QLatin1Char('P');
            QFile f(rules + QLatin1Char('/') + name + tail);
            if (f.open(QIODevice::WriteOnly))
                f.write(plan);
        }
    }
    ~RuleFolder() { RuleFiles::SetRuleDirectory(QString()); }
    RuleFolder(const RuleFolder &) = delete;
    RuleFolder &operator=(const RuleFolder &) = delete;

    QString path(const QString &name) const { return RuleFiles::RuleFilePath(name); }

private:
    QTemporaryDir m_dir;
};
