#pragma once

// The language of the backtest's terminal: Chinese on a Chinese system,
// English otherwise, from the program's own translation (compiled from
// translations/DorvaneQuilletBacktest_zh_CN.ts and installed with the
// program) and Qt's for the command line's own words. The report page keeps
// both languages whatever the terminal speaks.

class QLocale;

namespace backtest {

// Installs the translation for `locale` in the application: for a Chinese
// locale the Chinese texts, for any other nothing. False when the Chinese
// translation was wanted and not found; the texts then stay English.
bool installTranslation(const QLocale &locale);

// Whether the program's texts are Chinese now.
bool textsInChinese();

} // namespace backtest
