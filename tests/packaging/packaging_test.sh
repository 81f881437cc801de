#!/usr/bin/env bash
# Checks of what a user installs: the metadata validators, a staged install, the Debian package.
#   packaging_test.sh validate|install|deb SOURCE_DIR BUILD_DIR
set -euo pipefail
mode="$1"
src="$2"
build="$3"
app_id=net.quorvel.PayoutRate
work="$(mktemp -d)"
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Man pages must render without a single warning.
check_man() {
  local page="$1" warnings
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man $page: $warnings"
  echo "man $(basename "$page"): no warnings"
}

validate() {
  desktop-file-validate "$src/packaging/$app_id.desktop" || fail "desktop-file-validate"
  echo "desktop-file-validate: no errors"
  appstreamcli validate --no-net "$build/packaging/$app_id.metainfo.xml" || fail "appstreamcli"
  for page in "$build"/man/*.1; do check_man "$page"; done
  # --help and --version agree with the manual page.
  local version
  version="$("$build/src/cli/payoutcalc" --version)"
  for option in $("$build/src/cli/payoutcalc" --help | grep -o -- '--[a-z]*' | sort -u); do
    grep -qF -- "\\-\\-${option#--}" "$build/man/payoutcalc.1" ||
      fail "option $option not in the manual page"
  done
  grep -q "payoutcalc ${version#payoutcalc }" "$build/man/payoutcalc.1" ||
    fail "version $version not in the manual page"
  for command in $("$build/src/cli/payoutcalc" --help |
    awk '/^Commands:/ { on = 1; next } on && NF == 0 { exit } on { print $1 }'); do
    grep -q "^\.B $command\b" "$build/man/payoutcalc.1" || fail "command $command not in the manual page"
  done
}

# Starts an X server of our own and waits until a window of class $1 is mapped (the class, not
# the Chinese title: xdotool's pattern would depend on the locale).
wait_for_window() {
  local class="$1" display
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=":$(cat "$work/display")"
  DISPLAY="$display" "$staged/usr/bin/payout-rate" &
  app_pid=$!
  DISPLAY="$display" timeout 30 xdotool search --sync --onlyvisible --class "$class" >/dev/null ||
    fail "the staged window never mapped"
  echo "staged payout-rate: window mapped"
}

install_staged() {
  staged="$work/stage"
  DESTDIR="$staged" cmake --install "$build" --prefix /usr >/dev/null
  (cd "$staged" && find . -type f | sed 's|^\./||' | sort) > "$work/files"
  cat > "$work/expected" <<LIST
usr/bin/payout-rate
usr/bin/payoutcalc
usr/share/applications/$app_id.desktop
usr/share/icons/hicolor/16x16/apps/$app_id.png
usr/share/icons/hicolor/32x32/apps/$app_id.png
usr/share/icons/hicolor/48x48/apps/$app_id.png
usr/share/icons/hicolor/scalable/apps/$app_id.svg
usr/share/man/man1/payout-rate.1.gz
usr/share/man/man1/payoutcalc.1.gz
usr/share/metainfo/$app_id.metainfo.xml
LIST
  diff -u "$work/expected" "$work/files" || fail "installed files differ from the layout"
  echo "staged install: $(wc -l < "$work/files") files as expected"
  [ "$("$staged/usr/bin/payoutcalc" quote 2.10 3.20 3.40)" = $'0.9235\n2.035 3.101 3.295' ] ||
    fail "staged payoutcalc"
  # Our libraries are linked in: a run path would only make the loader search more folders.
  for program in payout-rate payoutcalc; do
    if readelf -d "$staged/usr/bin/$program" | grep -E 'R(UN)?PATH'; then
      fail "$program carries a run path"
    fi
  done
  wait_for_window payout-rate
}

deb() {
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null) ||
    fail "cpack"
  local package
  package="$(ls "$work"/pkg/*.deb)"
  echo "package: $(basename "$package")"
  dpkg-deb -f "$package" Package Version Architecture Depends
  local depends
  depends="$(dpkg-deb -f "$package" Depends)"
  for needed in libqt6widgets6 libqt6gui6 qt6-qpa-plugins fonts-wqy-microhei libstdc++6; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
  done
  local contents
  contents="$(dpkg-deb -c "$package")"
  for path in usr/bin/payout-rate usr/bin/payoutcalc "usr/share/applications/$app_id.desktop" \
    "usr/share/icons/hicolor/48x48/apps/$app_id.png" usr/share/man/man1/payoutcalc.1.gz; do
    grep -qF "./$path" <<< "$contents" || fail "$path not in the package"
  done
  # Installing needs root and changes the machine: only where that is wanted (CI).
  if [ "$(id -u)" -eq 0 ] && [ "${PAYOUT_TEST_INSTALL_DEB:-${CI:-}}" = true ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >/dev/null
    [ "$(/usr/bin/payoutcalc --version)" = "$("$build/src/cli/payoutcalc" --version)" ] ||
      fail "installed payoutcalc"
    [ -f "/usr/share/applications/$app_id.desktop" ] || fail "installed menu entry"
    echo "installed: $(/usr/bin/payoutcalc --version), menu entry in place"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q payout-rate >/dev/null
  else
    echo "package not installed here (needs root and CI=true)"
  fi
}

case "$mode" in
  validate) validate ;;
  install) install_staged ;;
  deb) deb ;;
  *) fail "unknown mode $mode" ;;
esac
