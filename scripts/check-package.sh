#!/usr/bin/env bash
# Checks the Debian package: its files, its dependencies, the menu entry and
# the AppStream data with their validators, and the package with lintian.
set -euo pipefail

deb=$1
contents="$(mktemp -d)"
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"

fail() {
  echo "package check: $*" >&2
  exit 1
}

id=com.example.dorvanequillet
for file in usr/bin/DorvaneQuillet usr/bin/DorvaneQuilletBacktest usr/share/man/man1/DorvaneQuilletBacktest.1.gz \
  "usr/share/applications/$id.desktop" "usr/share/applications/$id.backtest.desktop" \
  "usr/share/metainfo/$id.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$id.svg" \
  usr/share/doc/dorvanequillet/copyright usr/share/doc/dorvanequillet/changelog.gz \
  usr/share/man/man1/DorvaneQuillet.1.gz; do
  [ -f "$contents/$file" ] || fail "$file is missing"
done
for size in 16 24 32 48 64 128 256; do
  png="$contents/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
  [ -f "$png" ] || fail "the ${size}x$size icon is missing"
done
# Nothing outside /usr, and no rule folder anywhere in the package.
[ "$(ls "$contents")" = usr ] || fail "files outside /usr: $(ls "$contents")"
! find "$contents" -name Rules | grep -q . || fail "the package holds a Rules folder"

depends="$(dpkg-deb -f "$deb" Depends)"
for needed in qt6-qpa-plugins fonts-noto-cjk qt6-translations-l10n libqt6widgets6 libc6; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

# The programs are stripped and built hardened: position-independent,
# relocations bound at start and then read-only (lintian below looks for
# functions that are not fortified).
for program in DorvaneQuillet DorvaneQuilletBacktest; do
  binary="$contents/usr/bin/$program"
  sections="$(readelf -S -W "$binary")"
  ! grep -q -E '\.debug_|\.symtab' <<<"$sections" || fail "$program is not stripped"
  grep -q 'Type: *DYN' <<<"$(readelf -h "$binary")" || fail "$program is not position-independent"
  grep -q -E 'FLAGS.*\bNOW\b|BIND_NOW' <<<"$(readelf -d -W "$binary")" ||
    fail "$program does not bind its symbols at start"
  grep -q GNU_RELRO <<<"$(readelf -l -W "$binary")" || fail "$program has no read-only relocations"
done

desktop-file-validate "$contents/usr/share/applications/$id.desktop" "$contents/usr/share/applications/$id.backtest.desktop"
# The AppStream data names both menu entries and both programs.
for named in "$id.desktop" "$id.backtest.desktop" '<binary>DorvaneQuilletBacktest</binary>'; do
  grep -q -F "$named" "$contents/usr/share/metainfo/$id.metainfo.xml" || fail "the AppStream data does not name $named"
done
appstreamcli validate --pedantic --no-net "$contents/usr/share/metainfo/$id.metainfo.xml" >/dev/null
# Lintian's informational tags too: none of them may be about hardening.
lintian_options=(--no-cfg --fail-on error,warning --display-info)
[ "$(id -u)" -ne 0 ] || lintian_options+=(--allow-root)
lintian_output="$(lintian "${lintian_options[@]}" "$deb")" || { echo "$lintian_output" >&2; fail "lintian failed"; }
[ -z "$lintian_output" ] || echo "$lintian_output"
! grep -q 'hardening-' <<<"$lintian_output" || fail "lintian finds the programs built without hardening"
echo "package check: $(basename "$deb") is complete, stripped and hardened, and passes desktop-file-validate, appstreamcli and lintian"
