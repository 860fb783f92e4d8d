#pragma once

// The program's version and the titles built from it, in this one place:
// the version comes from the build (the project line of CMakeLists.txt).

#include <QString>

namespace Title {

// "1.0"
QString version();
// "DorvaneQuilletV1.0": the main window's caption and every message box's title.
QString programTitle();
// "DorvaneQuilletV1.0--规则列表": the caption of every other window.
QString windowTitle(const QString &window);

} // namespace Title
