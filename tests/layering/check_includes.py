"""Holds every #include under src/ against the layers: what each folder may use.

  check_includes.py SRC_DIR

Data flows one way (key events -> window -> commands over box texts -> arithmetic), and a
toolkit appears only in its backend folder. Every file under SRC_DIR belongs to a layer, or the
check fails: a new folder is placed in LAYERS before it is used. An included header is one of
ours (by its folder), the C++ standard library's, a toolkit's, or another system header.
Before the tree, the check runs its own planted cases, so that a rule that no longer bites
fails here instead of passing every tree.
"""

import os
import re
import sys

# Each layer: the folder (or top-level file stem) it covers, our layers it may include, which
# toolkit it may include, and whether it may include system headers beyond the C++ standard
# library. A layer may also include what the layers it uses may include.
LAYERS = {
    "errors": dict(uses=(), toolkit=None, system=False),
    "extended": dict(uses=(), toolkit=None, system=False),
    "numtext": dict(uses=("extended", "errors"), toolkit=None, system=False),
    "calc": dict(uses=("extended", "numtext", "errors"), toolkit=None, system=False),
    "user_locale": dict(uses=("numtext",), toolkit=None, system=True),
    "rules": dict(uses=("calc",), toolkit=None, system=False),
    "market": dict(uses=("numtext",), toolkit=None, system=False),
    "options": dict(uses=("market",), toolkit=None, system=False),
    "platform": dict(uses=("calc", "rules", "user_locale"), toolkit=None, system=True),
    "platform/qt": dict(uses=("platform",), toolkit="qt", system=True),
    "platform/win32": dict(uses=("platform",), toolkit="win32", system=True),
    "platform/web": dict(uses=("platform",), toolkit="web", system=True),
    "window": dict(uses=("platform",), toolkit=None, system=False),
    "main": dict(uses=("window", "platform/qt", "platform/win32", "platform/web"), toolkit=None,
                 system=False),
    "cli": dict(uses=("calc", "rules", "market", "options", "user_locale"), toolkit=None,
                system=True),
    "market_web": dict(uses=("market", "rules", "options"), toolkit="web", system=True),
    "library": dict(uses=("calc", "rules", "market", "options", "user_locale"), toolkit=None,
                    system=False),
}

# Single headers outside a layer's rule, each as (file, header) with its reason. None today: the
# locale's separator, once read inside the core, is user_locale's, a layer that meets the system.
EXCEPTIONS = set()

STANDARD = set("""
    algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
    concepts condition_variable coroutine deque exception execution expected filesystem format
    forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream
    iterator latch limits list locale map memory memory_resource mutex new numbers numeric
    optional ostream queue random ranges ratio regex scoped_allocator semaphore set
    shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
    string_view syncstream system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector version
    cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
    cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
    assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h
    signal.h stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h
    wctype.h
""".split())

# The toolkits by their headers. <windows.h> is the system's base header (files, consoles,
# the locale) as much as the window API's, so it counts as a system header.
TOOLKITS = (
    ("qt", re.compile(r"^(Q[A-Z]\w*|Qt\w*/.*)$")),
    ("win32", re.compile(r"^(commctrl|commdlg|winuser|windowsx|uxtheme)\.h$", re.I)),
    ("web", re.compile(r"^emscripten(\.h|/.*)$")),
)

_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
_SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inc", ".rc.in")


def layer_of(path):
    """The layer of a file, by its path under src/; None for a file outside every layer."""
    folder, name = os.path.split(path)
    if folder in LAYERS and folder not in ("window", "main"):
        return folder
    if folder == "":
        stem = name.split(".")[0]
        return {"Unit1": "window", "main": "main"}.get(stem)
    return None


def reachable(layer):
    """The layers `layer` may include: its own, those it uses, and what those may include."""
    seen, todo = {layer}, [layer]
    while todo:
        for used in LAYERS[todo.pop()]["uses"]:
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def toolkit_of(header):
    for name, pattern in TOOLKITS:
        if pattern.match(header):
            return name
    return None


def verdict(path, quote, header, exists):
    """None when `path` (under src/) may include `header`, else why not. exists(p) tells
    whether a file exists under src/."""
    layer = layer_of(path)
    if layer is None:
        return "the file is in no layer (place its folder in LAYERS)"
    if (path, header) in EXCEPTIONS:
        return None
    if quote == '"':
        target = header
        if not exists(target):
            target = os.path.normpath(os.path.join(os.path.dirname(path), header))
        if not exists(target):
            return "a quoted include that names no file under src/"
        used = layer_of(target)
        if used is None:
            return f"{target} is in no layer"
        if used not in reachable(layer):
            return f"{layer} may not use {used}"
        return None
    if header in STANDARD:
        return None
    toolkit = toolkit_of(header)
    if toolkit is not None:
        if toolkit != LAYERS[layer]["toolkit"]:
            return f"{layer} may not use the toolkit {toolkit}"
        return None
    if not LAYERS[layer]["system"]:
        return f"{layer} may use the C++ standard library only, not a system header"
    return None


# (file, include as written, whether it is allowed): each rule once each way.
PLANTED = [
    ("calc/payout.cpp", "<cmath>", True),
    ("calc/payout.cpp", '"errors/errors.h"', True),
    ("calc/payout.cpp", '"numtext/pow10.h"', True),
    ("calc/payout.cpp", '"rules/box_set.h"', False),
    ("calc/payout.cpp", "<unistd.h>", False),
    ("extended/float_env.cpp", '"numtext/pow10.h"', False),
    ("extended/float_env.cpp", '"errors/errors.h"', False),
    ("numtext/pow10.cpp", '"extended/extended.h"', True),
    ("numtext/pow10.cpp", '"calc/payout.h"', False),
    ("numtext/number_format.cpp", "<langinfo.h>", False),
    ("errors/errors.h", '"extended/fp_flags.h"', False),
    ("user_locale/user_locale.cpp", "<langinfo.h>", True),
    ("user_locale/user_locale.cpp", '"calc/payout.h"', False),
    ("market/odds_format.cpp", '"numtext/digit_pairs.h"', True),
    ("market/odds_format.cpp", '"extended/round_pack.h"', True),
    ("market/odds_format.cpp", '"user_locale/user_locale.h"', False),
    ("rules/commands.cpp", '"calc/payout.h"', True),
    ("rules/commands.cpp", '"platform/form.h"', False),
    ("rules/commands.cpp", '"market/market.h"', False),
    ("rules/commands.cpp", '"user_locale/user_locale.h"', False),
    ("market/margin.cpp", '"rules/box_set.h"', False),
    ("platform/focus_cycle.cpp", '"rules/box_set.h"', True),
    ("platform/focus_cycle.cpp", "<QWidget>", False),
    ("platform/focus_cycle.cpp", '"platform/qt/controls.h"', False),
    ("platform/focus_cycle.cpp", "<cxxabi.h>", True),
    ("platform/qt/application.cpp", '"user_locale/user_locale.h"', True),
    ("cli/main.cpp", '"user_locale/user_locale.h"', True),
    ("platform/qt/controls.cpp", "<QtWidgets/QLineEdit>", True),
    ("platform/qt/controls.cpp", '"errors/errors.h"', True),
    ("platform/qt/controls.cpp", '"platform/win32/text.h"', False),
    ("platform/qt/controls.cpp", "<commctrl.h>", False),
    ("platform/qt/controls.cpp", '"cli/csv.h"', False),
    ("platform/win32/controls.cpp", "<commctrl.h>", True),
    ("platform/win32/controls.cpp", "<QString>", False),
    ("platform/web/controls.cpp", "<emscripten/val.h>", True),
    ("Unit1.cpp", '"rules/commands.h"', True),
    ("Unit1.cpp", '"platform/qt/controls.h"', False),
    ("Unit1.cpp", "<QWidget>", False),
    ("main.cpp", '"platform/qt/application.h"', True),
    ("main.cpp", '"cli/cli.h"', False),
    ("cli/main.cpp", '"market/market.h"', True),
    ("cli/os_io.cpp", "<unistd.h>", True),
    ("cli/main.cpp", "<QString>", False),
    ("cli/main.cpp", '"platform/form.h"', False),
    ("market_web/workbench.cpp", "<emscripten/val.h>", True),
    ("market_web/workbench.cpp", '"market/margin.h"', True),
    ("market_web/workbench.cpp", '"cli/market_common.h"', False),
    ("market_web/workbench.cpp", '"platform/form.h"', False),
    ("tools/x.cpp", "<string>", False),
]


def check_planted():
    def exists(path):
        return layer_of(path) is not None and not path.startswith("tools/")

    wrong = []
    for path, written, allowed in PLANTED:
        match = _INCLUDE.match("#include " + written)
        why = verdict(path, match.group(1), match.group(2), exists)
        if (why is None) != allowed:
            wrong.append(f"planted: {path} #include {written}: "
                         f"{'refused (' + why + ')' if why else 'allowed'}, want "
                         f"{'allowed' if allowed else 'refused'}")
    return wrong


def check_tree(src):
    def exists(path):
        return os.path.isfile(os.path.join(src, path))

    wrong, files, includes = [], 0, 0
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(_SOURCES):
                continue
            full = os.path.join(folder, name)
            path = os.path.relpath(full, src).replace(os.sep, "/")
            files += 1
            with open(full, encoding="utf-8") as f:
                text = f.read()
            if layer_of(path) is None:
                wrong.append(f"{path}: the file is in no layer (place its folder in LAYERS)")
                continue
            for match in _INCLUDE.finditer(text):
                includes += 1
                why = verdict(path, match.group(1), match.group(2), exists)
                if why:
                    line = text.count("\n", 0, match.start()) + 1
                    written = match.group(0).strip()
                    wrong.append(f"{path}:{line}: {written}: {why}")
    if includes == 0:
        wrong.append(f"{src}: no #include found in {files} files; is this the source tree?")
    return wrong, files, includes


def main(argv):
    if len(argv) != 1:
        sys.exit("usage: check_includes.py SRC_DIR")
    wrong = check_planted()
    found, files, includes = check_tree(argv[0])
    wrong += found
    for line in wrong:
        print(line)
    if wrong:
        print(f"FAIL: {len(wrong)} include(s) against the layers")
        return 1
    print(f"PASS: {includes} includes in {files} files keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
