#pragma once

// Qt's own texts (the edit boxes' context menus, the standard buttons) in
// Simplified Chinese, like every other text of the program.
namespace QtTranslation {

// Installs Qt's zh_CN translation in the application. It is looked for in
// Qt's translation folder and in "translations" beside the executable (the
// Windows zip). False when it is not found: Qt's texts then stay English.
bool installChinese();

} // namespace QtTranslation
