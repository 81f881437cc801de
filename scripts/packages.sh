#!/usr/bin/env bash
# Builds the packages for other languages into dist/ and prints each one's path. Each package
# is a function of its own: package_python builds the wheel.
#   bash scripts/packages.sh [python]...   (default: every package)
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

packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=(python)
for package in "${packages[@]}"; do
  "package_$package"
done
