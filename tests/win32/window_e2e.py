#!/usr/bin/python3
"""payout-rate.exe under wine in a real X session: real key events from xdotool (XTEST, never
--window), the window read from outside by our probe (WM_GETTEXT per box, the focus by
GetGUIThreadInfo, the error box as a #32770 window of the process).

  window_e2e.py --program PAYOUT_RATE_EXE --probe PROBE_EXE --scenarios WINDOW_JSON --out DIR

Past the first showing it runs the window's shared scenarios (tests/scenarios/window.json), each
from the texts the window first showed and the start focus, minimises the window and closes it;
then runs the rows for the comma in a second program started in a comma locale.
The program is copied alone into an empty folder and run from there. Each step waits for its
condition with a timeout and says what it expected when it fails.
"""

import argparse
import json
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "support")]
from wine_session import WineSession  # noqa: E402
from x_session import Failure, Pending, report, wait_for  # noqa: E402

HOME = "win32"
TITLE = "赔付率工具-ByQuorvel"
CLIENT = (259, 199)
WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_SYSMENU = 0x40000, 0x20000, 0x10000, 0x80000
ICON_IMAGES = [[16, 8], [16, 32], [32, 8], [32, 32], [48, 8], [48, 32]]

_START = time.monotonic()


def step(text):
    print(f"-- {time.monotonic() - _START:5.1f} s  {text}", flush=True)


def check(condition, message):
    if not condition:
        raise Failure(message)


class Window:
    def __init__(self, session, probe_exe, process):
        self.session = session
        self.probe_exe = probe_exe
        self.process = process
        self.server = None

    def state(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended early with exit code {self.process.returncode}")
        return self.ask("state")

    def ask(self, *fields):
        """One command to the probe, which serves the whole run."""
        if not self.server:
            self.server = self.session.serve_probe(self.probe_exe)
        return self.server.ask(*fields)

    def wait(self, what, condition, timeout=30):
        """Waits until condition(state) holds; returns that state."""
        def probe():
            state = self.state()
            return state if condition(state) else Pending(summary(state))
        return wait_for(what, probe, timeout=timeout)

    def text(self, state, box):
        return state["controls"][box]["text"]

    def texts(self, state, boxes):
        return [self.text(state, box) for box in boxes]

    def keys(self, *keys):
        self.session.run(["xdotool", "key", "--delay", "40", *keys])

    def type(self, text):
        self.session.run(["xdotool", "type", "--delay", "40", text])

    def activate(self, xid):
        # openbox does not focus a wine window that has an owner by itself; a click would.
        self.session.run(["xdotool", "windowactivate", "--sync", str(xid)], timeout=30)


def summary(state):
    """What a time-out message shows of the probe's state: the window's place, the focus, the
    boxes, the error box."""
    if isinstance(state, dict) and state.get("form"):
        boxes = {k: (v["text"], v["selection"]) for k, v in state["controls"].items()
                 if k.startswith("Edit")}
        return repr({"rect": state["form"]["rect"], "focus": state.get("focus"), "boxes": boxes,
                     "error_box": state["error_box"]})
    return repr(state)


def focus_is(box):
    return lambda s: s["form"] and s["focus"] == box


def centred(state):
    """Whether the outer corner is where the rule puts it on the virtual screen."""
    left, top, right, bottom = state["form"]["rect"]
    screen_w, screen_h = state["virtual_screen"]
    expected = (max(0, (screen_w - (right - left)) // 2), max(0, (screen_h - (bottom - top)) // 2))
    return (left, top) == expected


def first_showing(window, state):
    form = state["form"]
    check(form["class"] == "TForm1", f"window class {form['class']!r}")
    check(form["caption"] == TITLE, f"caption {form['caption']!r}")
    check(form["owner_class"] == "TApplication" and form["owner_caption"] == TITLE
          and not form["owner_visible"], f"owner {form['owner_class']!r} {form['owner_caption']!r}")
    client = form["client"]
    check((client[2], client[3]) == CLIENT, f"client size {client[2:]} instead of {CLIENT}")
    style = form["style"]
    check(not style & (WS_MAXIMIZEBOX | WS_THICKFRAME), f"maximise or size box: {style:#x}")
    check(style & WS_MINIMIZEBOX and style & WS_SYSMENU, f"no minimise box or menu: {style:#x}")
    check(window.texts(state, ["Edit1", "Edit2", "Edit3", "Edit4", "Edit5"]) ==
          ["", "", "", "", "0.895"], "initial box texts")
    for box in ("Edit4", "Edit6", "Edit7", "Edit8"):
        check(not state["controls"][box]["enabled"], f"{box} is enabled")
    for box in ("Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8"):
        top_, bottom_ = state["controls"][box]["rect"][1::2]
        check(bottom_ - top_ == 21, f"{box} is {bottom_ - top_} pixels high, not 21")


def run(args):
    folder = tempfile.mkdtemp(prefix="payout-exe-")
    try:
        # Alone in an empty folder: every library it needs is in it or in the system.
        program = os.path.join(folder, "payout-rate.exe")
        shutil.copy2(args.program, program)
        with WineSession(args.out) as session:
            step("wine prefix booted")
            icons = session.probe(args.probe, "icons", program)
            check(icons == ICON_IMAGES, f"icon images {icons}")
            process = session.launch([program], cwd=folder, name="payout-rate")
            window = Window(session, args.probe, process)
            try:
                scenarios(session, window, args.scenarios, program)
            finally:
                if process.poll() is None:
                    process.kill()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# The shared scenarios' key names, as xdotool sends them.
XDOTOOL_KEYS = {"Enter": "Return", "NumpadEnter": "KP_Enter", "Backspace": "BackSpace",
                "Space": "space", "ArrowLeft": "Left", "ArrowRight": "Right", "ArrowUp": "Up",
                "ArrowDown": "Down"}
XDOTOOL_MODIFIERS = {"Shift": "shift", "Control": "ctrl", "Alt": "alt"}


def xdotool_key(name):
    *modifiers, key = name.split("+")
    key = XDOTOOL_KEYS.get(key, key.lower() if len(key) == 1 else key)
    return "+".join([XDOTOOL_MODIFIERS[m] for m in modifiers] + [key])


def texts_of(state):
    return {k: v["text"] for k, v in state["controls"].items() if k.startswith("Edit")}


class Row:
    """One shared scenario on the running program."""

    def __init__(self, window, row):
        self.window = window
        self.row = row
        self.snapshot = None

    def set_texts(self, texts):
        args = [arg for box, text in texts.items() for arg in (box, text)]
        self.window.ask("set", *args)
        text = self.window.text
        state = self.window.wait(f"the texts {texts}",
                                 lambda s: all(text(s, b) == t for b, t in texts.items()))
        self.snapshot = texts_of(state)

    def focus(self, control):
        if self.window.state()["focus"] == control:
            return
        self.window.ask("focus", control)
        self.window.wait(f"the focus on {control}", focus_is(control))

    def error(self, text):
        window = self.window
        state = window.wait("the error box", lambda s: s["error_box"])
        box = state["error_box"]
        check(box["caption"] == TITLE, f"error box caption {box['caption']!r}")
        check(box["text"] == text, f"error box text {box['text']!r}")
        check(box["owner_class"] == "TApplication", f"error box owner {box['owner_class']!r}")
        check(not state["form"]["enabled"], "the main window takes input while the box is open")
        window.activate(box["xid"])
        window.keys("Return")
        state = window.wait("the error box to close", lambda s: not s["error_box"])
        window.activate(state["form"]["xid"])

    def holds(self, expect, state):
        """What of the expectation the state misses, or None."""
        for what, want in expect.items():
            if what == "focus" and state["focus"] != want:
                return f"focus on {state['focus']}"
            if what == "texts":
                for box, text in want.items():
                    if self.window.text(state, box) != text:
                        return f"{box} holds {self.window.text(state, box)!r}"
            if what == "selection":
                focus = state["focus"]
                if not focus.startswith("Edit") or state["controls"][focus]["selection"] != want:
                    return f"selection {state['controls'].get(focus, {}).get('selection')}"
            if what == "unchanged" and texts_of(state) != self.snapshot:
                return f"boxes {texts_of(state)}, were {self.snapshot}"
            if what == "no_error" and state["error_box"]:
                return f"error box {state['error_box']['text']!r}"
            if what not in ("focus", "texts", "selection", "unchanged", "no_error"):
                raise Failure(f"unknown expectation {what}")
        return None

    def run(self, focus):
        window = self.window
        state = window.state()
        if state["error_box"]:
            raise Failure("an error box is open before the row")
        # Keys go to the active window only.
        if not state["active"]:
            window.activate(state["form"]["xid"])
            window.wait("the window to be active", lambda s: s["active"])
        self.set_texts(window.start_texts)
        self.focus(focus)
        for number, step in enumerate(self.row["steps"], 1):
            if "only" in step and HOME not in step["only"]:
                continue
            try:
                for action, value in step.items():
                    if action in ("only", "note"):
                        continue
                    if action == "expect":
                        def probe():
                            state = window.state()
                            missing = self.holds(value, state)
                            return Pending(missing) if missing else state
                        wait_for(f"{value}", probe)
                    elif action == "set":
                        self.set_texts(value)
                    elif action == "focus":
                        self.focus(value)
                    elif action == "press":
                        window.keys(xdotool_key(value))
                    elif action == "type":
                        window.type(value)
                    elif action == "error":
                        self.error(value)
                    else:
                        raise Failure(f"unknown step {action}")
            except Failure as failure:
                raise Failure(f"{self.row['group']}: {self.row['name']}, step {number} "
                              f"{json.dumps(step, ensure_ascii=False)}: {failure}") from None


def shared_scenarios(window, data, separator):
    """The rows for this separator, each from the texts the window showed first."""
    for row in data["scenarios"]:
        if row.get("separator", ".") != separator:
            continue
        name = f"{row['group']}: {row['name']}"
        reason = row.get("skip", {}).get(HOME)
        if reason:
            step(f"skip {name}: {reason}")
            continue
        step(f"row {name}")
        Row(window, row).run(data["start"]["focus"])


def show(window):
    """Waits for the first showing and activates the window; returns its state."""
    state = window.wait("the main window to show", lambda s: s["form"] and s["form"]["visible"],
                        timeout=120)
    window.activate(state["form"]["xid"])
    state = window.wait("the focus in Edit1", focus_is("Edit1"))
    window.start_texts = texts_of(state)
    return state


def close(window):
    step("Alt+F4 ends the program with exit code 0")
    window.keys("alt+F4")
    wait_for("the program to end", lambda: window.process.poll() is not None, timeout=60)
    check(window.process.returncode == 0, f"exit code {window.process.returncode}")


def scenarios(session, window, scenarios_path, program):
    state = window.wait("the main window to show", lambda s: s["form"] and s["form"]["visible"],
                        timeout=120)
    step("first showing")
    # The window manager reports the placement a moment after the window maps.
    state = window.wait("the window centred by the rule", lambda s: s["form"] and centred(s),
                        timeout=20)
    first_showing(window, state)
    show(window)

    with open(scenarios_path, encoding="utf-8") as f:
        data = json.load(f)
    shared_scenarios(window, data, ".")
    shot = os.path.join(window.session_out, "payout-rate-wine.png")
    window.session.run(["import", "-window", "root", shot], timeout=60)
    step(f"screenshot {shot}")

    step("minimised and restored: the boxes and the focus as they were")
    state = window.wait("a focus to keep", lambda s: s["focus"] not in (None, "null"))
    before, focus = texts_of(state), state["focus"]
    window.session.run(["xdotool", "windowminimize", "--sync", str(state["form"]["xid"])],
                       timeout=30)
    window.activate(state["form"]["xid"])
    state = window.wait(f"the focus back on {focus} after restoring", focus_is(focus))
    restored = texts_of(state)
    check(restored == before, f"boxes changed by minimising: {before} -> {restored}")
    close(window)

    # Wine takes the user locale from the environment of a process as it starts.
    step("the program again where the decimal separator is the comma")
    comma = Window(session, window.probe_exe, session.launch(
        [program], cwd=os.path.dirname(program), name="payout-rate-comma",
        env=dict(session.env, LC_ALL="de_DE.UTF-8")))
    comma.server = window.server
    try:
        show(comma)
        shared_scenarios(comma, data, ",")
        close(comma)
    finally:
        if comma.process.poll() is None:
            comma.process.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--scenarios", required=True, help="tests/scenarios/window.json")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    Window.session_out = args.out
    return report(run, args)


if __name__ == "__main__":
    sys.exit(main())
