/*
 * Each title extends the shorter one, so a changed DQ_VERSION reaches them all.
 */
#include "ui/Title.h"

namespace Title {

QString version()
{
    return QStringLiteral(DQ_VERSION);
}

QString programTitle()
{
    return QStringLiteral("DorvaneQuilletV") + version();
}

QString windowTitle(const QString &window)
{
    return programTitle() + QStringLiteral("--") + window;
}

} // namespace Title
