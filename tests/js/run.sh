#!/usr/bin/env bash
# Tests the packed npm package as a user gets it: installed from its tarball into a fresh
# project, where node --test runs its tests (through import, through require, and in Chromium
# through a page's ES module import) and tsc checks a TypeScript file that uses every call.
#   bash tests/js/run.sh TARBALL PAYOUT_CALC
#   bash tests/js/run.sh --bench TARBALL [--brief]   the package's figures (bench.mjs) instead
# TypeScript comes from this folder's lockfile, Playwright from tests/web's (the page test uses
# the web tests' server and browser), each with npm ci.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bench=0
if [ "${1:-}" = --bench ]; then
  bench=1
  shift
elif [ $# -ne 2 ]; then
  echo "usage: bash tests/js/run.sh TARBALL PAYOUT_CALC | --bench TARBALL [--brief]" >&2
  exit 2
fi
tarball="$(realpath "$1")"

project="$(mktemp -d)"
trap 'rm -rf "$project"' EXIT
cp "$here"/suite.cjs "$here"/*.test.mjs "$here"/*.test.cjs "$here"/bench.mjs "$here"/types.ts \
  "$here"/tsconfig.json "$project"/
(cd "$project" && npm init -y >/dev/null && npm install --no-audit --no-fund --silent "$tarball")
if [ "$bench" = 1 ]; then
  cd "$project"
  node bench.mjs "$tarball" "${@:2}"
  exit
fi

calc="$(realpath "$2")"
(cd "$here" && npm ci --no-audit --no-fund --silent)
(cd "$root/tests/web" && npm ci --no-audit --no-fund --silent)
cd "$project"
echo "== node $(node --version): the installed package through import, require and Chromium"
PAYOUT_CALC="$calc" PAYOUT_TABLES="${PAYOUT_TABLES:-$root/tests/tables}" PAYOUT_JS_TOOLS="$here" \
  node --test import.test.mjs require.test.cjs browser.test.mjs
echo "== tsc --noEmit over a file that uses every call"
"$here/node_modules/.bin/tsc" -p tsconfig.json
echo "== the figures, once briefly (bash scripts/bench.sh prints them)"
node bench.mjs "$tarball" --brief
