#pragma once

#include <QString>
#include <QtTest>

// Rule files are written in the system's code page. Cases that put Chinese
// into a rule file need a code page that holds it (UTF-8 on Linux, GBK on a
// Chinese Windows); elsewhere (a Western Windows) they are skipped, saying why.
inline bool codePageHolds(const QString &text)
{
    return QString::fromLocal8Bit(text.toLocal8Bit()) == text;
}

inline bool codePageHoldsChinese()
{
    return codePageHolds(QStringLiteral("庄闲规则注码"));
}

#define DQ_SKIP_UNLESS_CODE_PAGE_HOLDS_CHINESE()                                                                       \
    do {                                                                                                               \
        if (!codePageHoldsChinese())                                                                                   \
            QSKIP("the system code page cannot hold Chinese text");                                                    \
    } while (false)

// A lone surrogate: no code page holds it, UTF-8 included.
inline QString noCodePageHolds()
{
    return QStringLiteral("1") + QChar(0xD800);
}
