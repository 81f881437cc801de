#!/usr/bin/env bash
# Installs what it needs and builds the libraries for other languages into dist/, printing the
# path of each:
#   bash scripts/packages.sh          every package
#   bash scripts/packages.sh npm      only the named ones
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The npm package: the WebAssembly module built with Debian's emscripten, assembled with its
# JavaScript (js/build.mjs) and packed into dist/payoutcalc-VERSION.tgz.
build_npm() {
  if [ "${PAYOUT_SKIP_INSTALL:-}" != 1 ]; then install_packages "$ROOT/scripts/apt/web.txt"; fi
  # Debian's emscripten runs on the node found on PATH, and finds its JavaScript modules only
  # with Debian's own node unless told where they are.
  export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
  local dir="$ROOT/build-npm"
  emcmake cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DPAYOUT_GUI=OFF \
    -DPAYOUT_TESTS=OFF -DPAYOUT_CLI=ON -DPAYOUT_NPM=ON
  cmake --build "$dir" -j "$JOBS" --target payoutcalc-core-cjs payoutcalc-core-mjs
  node "$ROOT/js/build.mjs" "$dir/js" "$dir/package"
  mkdir -p "$ROOT/dist"
  rm -f "$ROOT"/dist/payoutcalc-*.tgz
  (cd "$dir/package" && npm pack --silent --pack-destination "$ROOT/dist" >/dev/null)
  echo "== the npm package: $(ls "$ROOT"/dist/payoutcalc-*.tgz)"
}

packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then packages=(npm); fi
for package in "${packages[@]}"; do
  case "$package" in
    npm) build_npm ;;
    *)
      echo "usage: bash scripts/packages.sh [npm]..." >&2
      exit 2
      ;;
  esac
done
