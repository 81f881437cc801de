"""Runs a test script under this interpreter once the modules it needs are there.

  python_test.py [MODULE=DEBIAN_PACKAGE ...] -- SCRIPT [ARGS ...]

A missing module ends the run with exit code 1 and a message naming the module, the package
that brings it and the interpreter that lacks it. The script's exit code is the run's.
"""

import importlib.util
import os
import sys


def main(argv):
    if "--" not in argv or argv.index("--") + 1 >= len(argv):
        sys.exit(f"usage: {os.path.basename(__file__)} [MODULE=PACKAGE ...] -- SCRIPT [ARGS ...]")
    split = argv.index("--")
    needs, command = argv[:split], argv[split + 1:]
    missing = []
    for need in needs:
        module, _, package = need.partition("=")
        # Found, not imported: importing may have effects (pyatspi connects to a bus).
        if importlib.util.find_spec(module) is None:
            missing.append(f"{module} (Debian package {package or module})")
    if missing:
        print(f"{os.path.basename(command[0])} needs the Python module "
              f"{', '.join(missing)}, which {sys.executable} does not have", file=sys.stderr)
        return 1
    os.execv(sys.executable, [sys.executable, *command])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
