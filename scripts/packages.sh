#!/usr/bin/env bash
# Builds the packages for other languages into dist/ and prints each one's path. Each package
# is a function of its own: package_python builds the wheel, package_npm the npm tarball.
#   bash scripts/packages.sh [python|npm]...   (default: every package)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The wheel, with Debian's interpreter and build tools only (no isolation, no download).
package_python() {
  if [ -z "${PAYOUT_SKIP_INSTALL:-}" ]; then
    install_packages "$ROOT"/scripts/apt/core.txt "$ROOT"/scripts/apt/python.txt
  fi
  mkdir -p "$ROOT/dist"
  rm -f "$ROOT"/dist/payoutcalc-*.whl
  # The build's own folder, so that an earlier build of another checkout is never reused.
  rm -rf "$ROOT/python/build"
  (cd "$ROOT/python" && /usr/bin/python3 -m build --wheel --no-isolation --outdir "$ROOT/dist" .) >&2
  ls "$ROOT"/dist/payoutcalc-*.whl
}

# The npm tarball: the WebAssembly module built with Debian's emscripten, assembled with the
# package's JavaScript (js/build.mjs) and packed with npm pack.
package_npm() {
  if [ -z "${PAYOUT_SKIP_INSTALL:-}" ]; then install_packages "$ROOT"/scripts/apt/web.txt; fi
  # Debian's emscripten runs on the node found on PATH, and finds its JavaScript modules only
  # with Debian's own node unless told where they are.
  export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
  local dir="$ROOT/build-npm"
  emcmake cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DPAYOUT_GUI=OFF \
    -DPAYOUT_TESTS=OFF -DPAYOUT_CLI=ON -DPAYOUT_NPM=ON >&2
  cmake --build "$dir" -j "$JOBS" --target payoutcalc-core-cjs payoutcalc-core-mjs >&2
  node "$ROOT/js/build.mjs" "$dir/js" "$dir/package" >&2
  mkdir -p "$ROOT/dist"
  rm -f "$ROOT"/dist/payoutcalc-*.tgz
  (cd "$dir/package" && npm pack --silent --pack-destination "$ROOT/dist" >/dev/null)
  ls "$ROOT"/dist/payoutcalc-*.tgz
}

packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=(python npm)
for package in "${packages[@]}"; do
  "package_$package"
done
