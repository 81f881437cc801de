# Shared by the set-up scripts: package installation and the build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Adds to dpkg every foreign architecture that the given package names ask for
# (libmpfr-dev:arm64), so that the next apt-get update fetches its package lists.
add_foreign_architectures() {
  local arch
  for arch in $(printf '%s\n' "$@" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    if [ "$arch" != "$(dpkg --print-architecture)" ] &&
      ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "== adding the $arch architecture (multiarch)"
      as_root dpkg --add-architecture "$arch"
    fi
  done
}

# Installs the Debian packages listed in the given scripts/apt/*.txt files; a name with an
# architecture (name:arm64) adds that architecture first.
install_packages() {
  local packages
  packages="$(cat "$@" | sed -e 's/#.*//' | tr -s ' \t\n' '\n' | sort -u | tr '\n' ' ')"
  # A Node.js that brings its own npm (NodeSource's nodejs package does) conflicts with Debian's
  # npm package; its npm serves as well.
  if command -v npm >/dev/null 2>&1; then
    packages="$(printf '%s\n' $packages | grep -vx npm | tr '\n' ' ')"
  fi
  echo "== installing: $packages"
  # shellcheck disable=SC2086
  add_foreign_architectures $packages
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $packages
}

# configure_and_build DIR [CMAKE ARGS...]
configure_and_build() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j "$JOBS"
}
