# Sourced by the package's test and benchmark scripts: the wheel of scripts/packages.sh in a
# fresh virtual environment beside Debian's packages, as a user installs it.
#   fresh_venv DIR   (then DIR/bin/python has payoutcalc)
fresh_venv() {
  local root wheel
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  wheel="$(PAYOUT_SKIP_INSTALL=1 bash "$root/scripts/packages.sh" python | tail -n 1)"
  rm -rf "$1"
  mkdir -p "$(dirname "$1")"
  /usr/bin/python3 -m venv --system-site-packages "$1"
  # Nothing from an index: NumPy and the rest are Debian's.
  "$1/bin/pip" install --quiet --no-index "$wheel"
}
