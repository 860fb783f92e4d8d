#include "backtest/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace backtest {

namespace {

bool &chinese()
{
    static bool on = false;
    return on;
}

// Beside the program ("translations", as in the Windows folder and the
// build), then where the Linux package puts them.
QStringList ownFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("translations")),
            program.filePath(QStringLiteral("../share/dorvanequillet/translations"))};
}

bool install(const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

} // namespace

bool installTranslation(const QLocale &locale)
{
    if (locale.language() != QLocale::Chinese)
        return true;
    if (!install(QStringLiteral("DorvaneQuilletBacktest_zh_CN"), ownFolders()))
        return false;
    chinese() = true;
    // The command line parser's own words (its usage line, its errors).
    install(QStringLiteral("qtbase_zh_CN"),
            QStringList{QLibraryInfo::path(QLibraryInfo::TranslationsPath)} + ownFolders());
    return true;
}

bool textsInChinese()
{
    return chinese();
}

} // namespace backtest
