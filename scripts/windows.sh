#!/usr/bin/env bash
# Builds DorvaneQuillet and its tests for 64-bit Windows with MinGW-w64 and
# checks them as Windows users get them:
#
#   1. tools      installs what is missing; the Chinese locale for Wine
#   2. qt         finds or makes the MinGW build of Qt
#   3. build      cross-builds the programs, the tests and the setup program
#   4. tests      runs every test program under Wine twice, side by side: in
#                 the C locale (code page 1252) and in Chinese (code page
#                 936, as on a Chinese Windows), and prints both tables
#   5. zip        packs the portable zip and starts the program from it alone
#   6. installer  installs the setup program silently, starts the installed
#                 program, stores a rule, has the installed backtest find it,
#                 uninstalls and checks that the rule is still there
#
# It prints the sizes of the zip and the setup program, and fails when any
# step fails. What it leaves: build-windows/DorvaneQuillet-<version>-win64.zip
# and build-windows/DorvaneQuillet-<version>-win64-setup.exe.
#
# Qt for Windows: the folder named by DQ_QT_MINGW when set; else the one in
# the cache folder (~/.cache/dorvanequillet), unpacked there from
# ../shared/toolchains/qt-6.4.2-mingw64.tar.xz beside the repository when
# that is present, or else built there from Debian's own qt6-base source
# package (about 15 minutes on 8 cores). The compilers are named by the
# repository's toolchain file, cmake/mingw-w64-x86_64.cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

jobs="${DQ_JOBS:-$(nproc)}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/dorvanequillet"
qt_version=6.4.2
qt_tarball="$root/../shared/toolchains/qt-$qt_version-mingw64.tar.xz"
qt_tarball_sha256=3c95edc2452ab9dc7156861bd74a21fa36184b809f6712de2f91ddb9c36a5bd5
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
build="$root/build-windows"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
locales="$cache/locale"
failures=()

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# ---------------------------------------------------------------------------
# Wine and displays

# Each step starts its displays and prefixes in a subshell of its own, which
# stops them again when it ends.
xvfb_pids=()
prefixes=()
cleanup() {
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX="$prefix" "$wineserver" -k >/dev/null 2>&1 || true
  done
  for pid in "${xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}

# Starts an Xvfb of its own for one Wine prefix and sets DISPLAY to it. The
# Windows Qt has no offscreen platform: its windows are drawn through Wine's
# X11 driver.
start_display() {
  local log=$1
  rm -f "$log.display"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$log.display" >"$log" 2>&1 &
  xvfb_pids+=($!)
  for _ in $(seq 100); do
    [ -s "$log.display" ] && break
    sleep 0.1
  done
  [ -s "$log.display" ] || { echo "Xvfb did not start:" >&2; cat "$log" >&2; return 1; }
  export DISPLAY=":$(cat "$log.display")"
}

# Makes the Wine prefix $1 afresh, in the locale of the environment. Its
# helper programs stay up afterwards and must not hold any output open.
new_prefix() {
  export WINEPREFIX=$1
  prefixes+=("$1")
  rm -rf "$WINEPREFIX"
  "$wine" cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# Whether a Windows binary holds debug sections.
has_debug_sections() {
  grep -q -E '\.debug_|\.zdebug_' <<<"$(x86_64-w64-mingw32-objdump -h "$1")"
}

# Names every shipped program and library below $1 that holds debug
# sections; fails when there is one.
check_stripped() {
  local found=0 binary
  while IFS= read -r -d '' binary; do
    if has_debug_sections "$binary"; then
      echo "  not stripped: ${binary#"$1"/}" >&2
      found=1
    fi
  done < <(find "$1" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
  return "$found"
}

size_of() {
  local bytes
  bytes=$(stat -c %s "$1")
  printf '%s bytes (%s MB)' "$bytes" "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1000000 }')"
}

# ---------------------------------------------------------------------------
# 1. tools

step_tools() {
  echo "== 1. tools =="
  scripts/setup.sh windows
  # Wine takes the system's code page from the locale it runs in: 936 from
  # zh_CN. Minimal Debian systems lack that locale; it is built into the
  # cache folder.
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$' && [ ! -d "$locales/zh_CN.UTF-8" ]; then
    mkdir -p "$locales"
    localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8"
  fi
}

# ---------------------------------------------------------------------------
# 2. qt

# Builds Qt's base module for MinGW from Debian's qt6-base source package
# into $1. apt-get reads the source from a list of its own, so the system's
# apt sources are left as they are.
build_qt() {
  local prefix=$1 work="$cache/qt-source"
  local apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
                     -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/apt-cache")
  echo "building Qt $qt_version for MinGW into $prefix (about 15 minutes on 8 cores)"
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

step_qt() {
  echo "== 2. qt =="
  if [ -n "${DQ_QT_MINGW:-}" ]; then
    qt="$DQ_QT_MINGW"
  else
    qt="$cache/qt-$qt_version-mingw64"
    if [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
      mkdir -p "$cache"
      if [ -f "$qt_tarball" ]; then
        echo "unpacking $qt_tarball into $cache"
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
  echo "Qt for Windows: $qt"
  # The toolchain file looks for Qt there.
  export DQ_QT_MINGW="$qt"
}

# ---------------------------------------------------------------------------
# 3. build

step_build() {
  echo "== 3. build in $build =="
  # The host's Qt tools (the translation compiler among them) come from Debian.
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr -DCMAKE_PREFIX_PATH="$qt" \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -dumpmachine)/cmake" \
    -DCMAKE_BUILD_TYPE=Release -DDQ_WERROR=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" >/dev/null
  cmake --build "$build" -j"$jobs"
  rm -f "$build"/DorvaneQuillet-*-win64-setup.exe
  cmake --build "$build" --target installer >/dev/null
}

# ---------------------------------------------------------------------------
# 4. tests

# Runs every test program under Wine in the locale $2, in a prefix and on a
# display of its own, one program at a time (Wine keeps one foreground
# window for all the programs of a prefix: windows of two tests would take
# the focus from each other). The results land in $build/tests-$1.
run_tests() {
  local name=$1 locale=$2 folder="$build/tests-$1"
  rm -rf "$folder"
  mkdir -p "$folder"
  (
    trap cleanup EXIT
    [ ! -d "$locales/$locale" ] || export LOCPATH="$locales"
    # (bash itself cannot take a locale from LOCPATH, and would say so)
    { export LC_ALL="$locale" LANG="$locale"; } 2>/dev/null
    start_display "$folder/xvfb.log"
    new_prefix "$cache/wine-tests-$name"
    mingw_runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
    export WINEPATH="$qt/bin;$mingw_runtime;/usr/x86_64-w64-mingw32/lib"
    export QT_PLUGIN_PATH="Z:$qt/plugins"
    export DQ_RESULTS_DIR="$folder/results"
    status=0
    ctest --test-dir "$build" --timeout 900 >"$folder/ctest.log" 2>&1 || status=$?
    "$wineserver" -k >/dev/null 2>&1 || true
    echo "$status" >"$folder/status"
  )
}

# Prints the table of one run and returns 1 when a test failed or did not
# finish.
print_table() {
  local name=$1 title=$2 folder="$build/tests-$1" failed_programs=() results
  echo
  echo "$title"
  echo "Test program                   passed  failed  skipped"
  while IFS= read -r results; do
    local program totals passed failed skipped
    program="$(basename "$results" .results.txt)"
    totals="$(grep -a '^Totals:' "$results" | tail -1 || true)"
    if [ -z "$totals" ]; then
      printf '%-30s   (did not finish)\n' "$program"
      failed_programs+=("$program")
      continue
    fi
    read -r passed failed skipped < <(sed -E 's/Totals: ([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped.*/\1 \2 \3/' <<<"$totals")
    printf '%-30s %6s  %6s  %7s\n' "$program" "$passed" "$failed" "$skipped"
    [ "$failed" = 0 ] || failed_programs+=("$program")
  done < <(find "$folder/results" -name '*.results.txt' 2>/dev/null | sort)
  grep -a -E 'tests passed' "$folder/ctest.log" || true
  echo "Skipped, with the reason:"
  find "$folder/results" -name '*.results.txt' -print0 | sort -z | xargs -0 grep -a -h '^SKIP' |
    sed 's/^SKIP   : /  /' || true
  if [ "$(cat "$folder/status" 2>/dev/null || echo 1)" -ne 0 ] || [ ${#failed_programs[@]} -ne 0 ]; then
    echo "FAILED in $title: ${failed_programs[*]:-see $folder/ctest.log}"
    grep -a -E '\*\*\*|Failed|Not Run' "$folder/ctest.log" || true
    find "$folder/results" -name '*.results.txt' -print0 | xargs -0 grep -a -h -A4 '^FAIL' || true
    return 1
  fi
}

step_tests() {
  echo "== 4. tests under Wine, in the C locale and in Chinese (code page 936), side by side =="
  run_tests c C.UTF-8 &
  local c_pid=$!
  run_tests zh zh_CN.UTF-8 &
  local zh_pid=$!
  wait "$c_pid" || true
  wait "$zh_pid" || true
  print_table c "Tests in the C locale (C.UTF-8, code page 1252)" || failures+=("tests in the C locale")
  print_table zh "Tests in Chinese (zh_CN, code page 936)" || failures+=("tests in Chinese")
  # The Chinese run is the one where text in the code page is Chinese: none
  # of its cases may be skipped for want of it.
  if grep -a -h -l 'code page cannot hold Chinese\|code page is not GBK' "$build"/tests-zh/results/*.results.txt 2>/dev/null; then
    echo "The Chinese run did not have code page 936: cases above were skipped for it"
    failures+=("tests in Chinese without code page 936")
  fi
}

# ---------------------------------------------------------------------------
# 5. zip

step_zip() {
  echo "== 5. portable zip =="
  rm -f "$build"/DorvaneQuillet-*-win64.zip
  (cd "$build" && cpack -G ZIP >/dev/null)
  zip_file="$(ls "$build"/DorvaneQuillet-*-win64.zip)"
  local check="$build/zip-check" folder needed
  rm -rf "$check"
  mkdir -p "$check"
  (cd "$check" && cmake -E tar xf "$zip_file")
  folder="$(ls -d "$check"/DorvaneQuillet-*)"
  for needed in DorvaneQuillet.exe DorvaneQuilletBacktest.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    platforms/qwindows.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll translations/qtbase_zh_CN.qm \
    README.md; do
    [ -f "$folder/$needed" ] || { echo "The zip lacks $needed"; return 1; }
  done
  [ -d "$folder/Rules" ] && [ -z "$(ls -A "$folder/Rules")" ] || { echo "The zip lacks an empty Rules folder"; return 1; }
  [ ! -e "$folder/uninstall.exe" ] || { echo "The zip holds the uninstaller"; return 1; }
  check_stripped "$folder" || { echo "The zip holds binaries with debug sections"; return 1; }
  # Unpacked alone, in a fresh prefix without Wine's path to Qt and MinGW,
  # the program starts and stays up.
  (
    trap cleanup EXIT
    start_display "$check/xvfb.log"
    new_prefix "$cache/wine-zip"
    # Started apart from this shell, which would report its end by Wine's
    # hand below as a program killed.
    ( (cd "$folder" && exec "$wine" "$folder/DorvaneQuillet.exe" >"$check/wine.log" 2>&1 </dev/null) & )
    sleep 15
    pgrep -f "$folder/DorvaneQuillet.exe" >/dev/null || { echo "The program from the zip did not start:"; cat "$check/wine.log"; exit 1; }
    "$wineserver" -k >/dev/null 2>&1 || true
  ) || return 1
  rm -rf "$check"
  echo "zip: $zip_file, $(size_of "$zip_file"); starts unpacked alone, stripped"
}

# ---------------------------------------------------------------------------
# 6. installer

step_installer() {
  echo "== 6. setup program =="
  setup_file="$(ls "$build"/DorvaneQuillet-*-win64-setup.exe)"
  local check="$build/setup-check"
  rm -rf "$check"
  mkdir -p "$check"
  (
    trap cleanup EXIT
    start_display "$check/xvfb.log"
    new_prefix "$cache/wine-setup"
    local home programs data menu installed key rule
    home="$WINEPREFIX/drive_c/users/$(id -un)"
    programs="$home/AppData/Local/Programs"
    installed="$programs/DorvaneQuillet"
    data="$home/AppData/Roaming/DorvaneQuillet"
    menu="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/DorvaneQuillet"
    key='Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\DorvaneQuillet'

    # Installed silently, for this user: the programs, the uninstaller, the
    # two Start-menu entries and the entry in the installed programs.
    "$wine" "$setup_file" /S >"$check/install.log" 2>&1 </dev/null || { echo "The setup program failed"; exit 1; }
    "$wineserver" -w
    for needed in DorvaneQuillet.exe DorvaneQuilletBacktest.exe uninstall.exe Qt6Widgets.dll platforms/qwindows.dll \
      translations/qtbase_zh_CN.qm; do
      [ -f "$installed/$needed" ] || { echo "The installed copy lacks $needed"; exit 1; }
    done
    [ ! -e "$installed/Rules" ] || { echo "The setup program made a Rules folder beside the program"; exit 1; }
    [ -f "$menu/DorvaneQuillet.lnk" ] && [ -f "$menu/DorvaneQuillet 回测.lnk" ] ||
      { echo "The Start menu lacks the program or the backtest"; ls "$menu" 2>&1; exit 1; }
    grep -q "^\[$key\]" "$WINEPREFIX/user.reg" || { echo "No entry in the installed programs"; exit 1; }
    grep -A20 "^\[$key\]" "$WINEPREFIX/user.reg" | grep -q '"UninstallString"=' ||
      { echo "The installed programs' entry has no uninstaller"; exit 1; }
    check_stripped "$installed" || { echo "The setup program installs binaries with debug sections"; exit 1; }

    # The installed program starts, with no environment set, and makes its
    # rule folder in the user's data folder.
    ( (cd "$home" && exec "$wine" "$installed/DorvaneQuillet.exe" >"$check/program.log" 2>&1 </dev/null) & )
    for _ in $(seq 60); do
      [ -d "$data/Rules" ] && break
      sleep 0.5
    done
    sleep 5
    pgrep -f "$installed/DorvaneQuillet.exe" >/dev/null ||
      { echo "The installed program did not start:"; cat "$check/program.log"; exit 1; }
    [ -d "$data/Rules" ] || { echo "The installed program made no rule folder in $data"; exit 1; }
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w

    # A rule stored there, as the program writes it, is what the installed
    # backtest plays when it is given no rule folder.
    rule="$data/Rules/BPB"
    printf 'B,10\r\n1 P,20\r\n2 B,20\r\n' >"$rule"
    cp "$rule" "$check/rule"
    (cd "$installed" && "$wine" "$installed/DorvaneQuilletBacktest.exe" --shoes 200 --json 'C:\backtest.json' \
      >"$check/backtest.log" 2>&1 </dev/null) || { echo "The installed backtest failed:"; cat "$check/backtest.log"; exit 1; }
    grep -q '"name": "BPB"' "$WINEPREFIX/drive_c/backtest.json" ||
      { echo "The installed backtest did not find the rule:"; cat "$check/backtest.log"; exit 1; }

    # Uninstalled silently: the programs, the menu entries and the entry in
    # the installed programs go; the rule stays as it was.
    "$wine" "$installed/uninstall.exe" /S >"$check/uninstall.log" 2>&1 </dev/null || { echo "The uninstaller failed"; exit 1; }
    "$wineserver" -w
    [ ! -e "$installed" ] || { echo "The uninstaller left $(ls "$installed")"; exit 1; }
    [ ! -e "$menu" ] || { echo "The uninstaller left the Start-menu entries"; exit 1; }
    ! grep -q "^\[$key\]" "$WINEPREFIX/user.reg" || { echo "The uninstaller left the installed programs' entry"; exit 1; }
    cmp -s "$rule" "$check/rule" || { echo "The uninstaller did not keep the user's rule"; exit 1; }
  ) || return 1
  rm -rf "$check"
  echo "setup program: $setup_file, $(size_of "$setup_file"); installs per user, the installed programs find the" \
    "user's rules, and uninstalling keeps them"
}

# ---------------------------------------------------------------------------

step_tools
step_qt
step_build
step_tests
step_zip || failures+=("the portable zip")
step_installer || failures+=("the setup program")

echo
if [ ${#failures[@]} -ne 0 ]; then
  printf 'WINDOWS CHECKS FAILED: %s\n' "$(IFS=';'; echo "${failures[*]}" | sed 's/;/; /g')"
  exit 1
fi
echo "Windows: every test passed under Wine in both locales; zip $(size_of "$zip_file"), setup program $(size_of "$setup_file")"
