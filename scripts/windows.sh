#!/usr/bin/env bash
# Builds DorvaneQuillet and its tests for 64-bit Windows with MinGW-w64, runs
# the whole test suite under Wine and packs the portable zip
# (build-windows/DorvaneQuillet-<version>-win64.zip). Installs what is
# missing first. Prints a summary of the tests and fails when any failed.
#
# Qt for Windows: the folder named by DQ_QT_MINGW when set; else the one in
# the cache folder (~/.cache/dorvanequillet), unpacked there from
# ../shared/toolchains/qt-6.4.2-mingw64.tar.xz beside the repository when
# that is present, or else built there from Debian's own qt6-base source
# package (about 15 minutes on 8 cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

scripts/setup.sh windows

jobs="${DQ_JOBS:-$(nproc)}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/dorvanequillet"
shared="$root/../shared/toolchains"
qt_version=6.4.2
qt_tarball="$shared/qt-$qt_version-mingw64.tar.xz"
qt_tarball_sha256=3c95edc2452ab9dc7156861bd74a21fa36184b809f6712de2f91ddb9c36a5bd5
build="$root/build-windows"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

toolchain="$shared/mingw-w64-x86_64.cmake"
[ -f "$toolchain" ] || toolchain="$root/cmake/mingw-w64-x86_64.cmake"

# Builds Qt's base module for MinGW from Debian's qt6-base source package
# into $1. apt-get reads the source from a list of its own, so the system's
# apt sources are left as they are.
build_qt() {
  local prefix=$1 work="$cache/qt-source"
  local apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
                     -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/apt-cache")
  echo "== building Qt $qt_version for MinGW into $prefix (about 15 minutes on 8 cores) =="
  rm -rf "$work"
  mkdir -p "$work/lists/partial" "$work/apt-cache/archives/partial"
  echo "deb-src http://deb.debian.org/debian bookworm main" >"$work/sources.list"
  apt-get "${apt_options[@]}" update -qq
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only "qt6-base=$qt_version+dfsg-10" &&
    dpkg-source -x --no-check qt6-base_*.dsc qtbase)
  cmake -S "$work/qtbase" -B "$work/build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -dumpmachine)/cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF
  cmake --build "$work/build" -j"$jobs"
  cmake --install "$work/build"
  rm -rf "$work"
}

# The MinGW build of Qt.
if [ -n "${DQ_QT_MINGW:-}" ]; then
  qt="$DQ_QT_MINGW"
else
  qt="$cache/qt-$qt_version-mingw64"
  if [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    mkdir -p "$cache"
    if [ -f "$qt_tarball" ]; then
      echo "== unpacking $qt_tarball into $cache =="
      echo "$qt_tarball_sha256  $qt_tarball" | sha256sum --check --quiet
      rm -rf "$cache/unpack" "$qt"
      mkdir "$cache/unpack"
      tar -xJf "$qt_tarball" -C "$cache/unpack"
      mv "$cache/unpack"/* "$qt"
      rmdir "$cache/unpack"
    else
      build_qt "$qt"
    fi
  fi
fi
[ -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ] || { echo "No MinGW build of Qt in $qt" >&2; exit 1; }
export DQ_QT_MINGW="$qt"

echo "== cross-building for Windows in $build =="
# The host's Qt tools (the translation compiler among them) come from Debian.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr -DCMAKE_PREFIX_PATH="$qt" \
  -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -dumpmachine)/cmake" \
  -DCMAKE_BUILD_TYPE=Release -DDQ_WERROR=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" >/dev/null
cmake --build "$build" -j"$jobs"

# Wine and a display for it. The Windows Qt has no offscreen platform: the
# windows are drawn through Wine's X11 driver into Xvfb.
mingw_runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
export WINEPREFIX="$cache/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$qt/bin;$mingw_runtime;/usr/x86_64-w64-mingw32/lib"
export QT_PLUGIN_PATH="Z:$qt/plugins"
rm -f "$build/xvfb.display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$build/xvfb.display" >"$build/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$build/xvfb.display" ] && break
  sleep 0.1
done
[ -s "$build/xvfb.display" ] || { echo "Xvfb did not start:" >&2; cat "$build/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$build/xvfb.display")"
# The first start makes Wine's prefix; its helper programs stay up for the
# tests and must not hold CTest's output open.
"$wine" cmd /c exit >/dev/null 2>&1 </dev/null || true

# One test program at a time: Wine keeps one foreground window for all its
# programs, so windows of two tests would take the focus from each other.
echo "== tests under Wine (display $DISPLAY), one program at a time =="
find "$build/tests" -name '*.results.txt' -delete
status=0
ctest --test-dir "$build" --timeout 900 >"$build/ctest.log" 2>&1 || status=$?
echo
echo "Test program                   passed  failed  skipped"
failed_programs=()
while IFS= read -r results; do
  name="$(basename "$results" .results.txt)"
  totals="$(grep -a '^Totals:' "$results" | tail -1 || true)"
  if [ -z "$totals" ]; then
    printf '%-30s   (did not finish)\n' "$name"
    failed_programs+=("$name")
    continue
  fi
  read -r passed failed skipped < <(echo "$totals" | sed -E 's/Totals: ([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped.*/\1 \2 \3/')
  printf '%-30s %6s  %6s  %7s\n' "$name" "$passed" "$failed" "$skipped"
  [ "$failed" = 0 ] || failed_programs+=("$name")
done < <(find "$build/tests" -name '*.results.txt' | sort)
echo
echo "Skipped under Wine, with the reason:"
find "$build/tests" -name '*.results.txt' -print0 | sort -z | xargs -0 grep -a -h -A1 '^SKIP' |
  grep -a -E '^SKIP' | sed 's/^SKIP   : /  /' || true
echo
if [ "$status" -ne 0 ] || [ ${#failed_programs[@]} -ne 0 ]; then
  grep -a -E 'tests passed|tests failed|\*\*\*' "$build/ctest.log" || true
  echo "WINDOWS TESTS FAILED: ${failed_programs[*]:-see $build/ctest.log}"
  find "$build/tests" -name '*.results.txt' -print0 | xargs -0 grep -a -h -A4 '^FAIL' || true
  exit 1
fi
grep -a -E 'tests passed' "$build/ctest.log"

echo "== portable zip =="
rm -f "$build"/DorvaneQuillet-*-win64.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zip_file="$(ls "$build"/DorvaneQuillet-*-win64.zip)"
# The zip holds all the program needs: unpacked alone, without Wine's path
# to Qt and MinGW, the program starts and stays up.
check="$build/zip-check"
rm -rf "$check"
mkdir -p "$check"
(cd "$check" && cmake -E tar xf "$zip_file")
folder="$(ls -d "$check"/DorvaneQuillet-*)"
for needed in DorvaneQuillet.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll translations/qtbase_zh_CN.qm README.md; do
  [ -f "$folder/$needed" ] || { echo "The zip lacks $needed" >&2; exit 1; }
done
[ -d "$folder/Rules" ] && [ -z "$(ls -A "$folder/Rules")" ] || { echo "The zip lacks an empty Rules folder" >&2; exit 1; }
(cd "$folder" && WINEPATH= QT_PLUGIN_PATH= "$wine" "$folder/DorvaneQuillet.exe" >"$build/zip-check.log" 2>&1 </dev/null) &
program_pid=$!
sleep 15
if ! pgrep -f "$folder/DorvaneQuillet.exe" >/dev/null; then
  echo "The program from the zip did not start; Wine said:" >&2
  cat "$build/zip-check.log" >&2
  exit 1
fi
"$wineserver" -k >/dev/null 2>&1 || true
wait "$program_pid" || true
rm -rf "$check"
echo "Windows: every test passed under Wine; the zip is $zip_file"
