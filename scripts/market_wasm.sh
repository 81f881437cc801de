#!/usr/bin/env bash
# The market library in WebAssembly: built with Debian's emscripten together with a small JSON
# driver (tests/market/market_json.cpp), run under Node, and checked against the 50-digit
# references of tests/market/market_reference.py, which prints the largest relative deviation.
#   bash scripts/market_wasm.sh [BUILD_DIR]        (default: build-wasm)
# Needs Debian's emscripten and python3-mpmath, and Node; not part of scripts/test.sh.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

dir="${1:-$ROOT/build-wasm}"
mkdir -p "$dir"
# Debian's emscripten runs on the node found on PATH, and finds its JavaScript modules only
# with Debian's own node unless told where they are.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
node="$(command -v node)"

# The flags of every native build (cmake/Warnings.cmake); long double printf and scanf in full
# (emscripten's default goes through double); C++ exceptions, which the library throws.
em++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math -fexceptions \
  -sPRINTF_LONG_DOUBLE=1 -sEXIT_RUNTIME=1 -I "$ROOT/src" \
  "$ROOT"/src/market/*.cpp "$ROOT/tests/market/market_json.cpp" -o "$dir/market_json.js"

# The reference runs the driver with nothing but LC_ALL in its environment. The generated
# loader would fetch the .wasm, which Node 18+ cannot do from a file path.
cat >"$dir/market_json" <<LAUNCHER
#!/bin/sh
exec '$node' --no-experimental-fetch '$dir/market_json.js' "\$@"
LAUNCHER
chmod +x "$dir/market_json"

echo "== the market library in WebAssembly ($("$node" --version)) against the 50-digit reference"
/usr/bin/python3 "$ROOT/tests/market/market_reference.py" "$dir/market_json"
