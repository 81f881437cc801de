#!/usr/bin/python3
"""payout-rate.exe under wine in a real X session: real key events from xdotool (XTEST, never
--window), the window read from outside by our probe (WM_GETTEXT per box, the focus by
GetGUIThreadInfo, the error box as a #32770 window of the process).

  window_e2e.py --program PAYOUT_RATE_EXE --probe PROBE_EXE --out DIR

The program is copied alone into an empty folder and run from there. Each step waits for its
condition with a timeout and says what it expected when it fails.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "support")]
from wine_session import WineSession  # noqa: E402
from x_session import Failure, Pending, report, wait_for  # noqa: E402

TITLE = "赔付率工具-ByQuorvel"
CLIENT = (259, 199)
WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_SYSMENU = 0x40000, 0x20000, 0x10000, 0x80000
# payoutcalc rate 2.1 3.3 3.6 on Linux.
RATE_ROAD = "0.9461"
ERROR_TEXT = "'abc' is not a valid floating point value."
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

    def state(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended early with exit code {self.process.returncode}")
        return self.session.probe(self.probe_exe, "state")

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


def enter_odds(window, odds):
    """Types the three odds into Edit1..Edit3, each ended by Enter, which walks on to the next
    box and from Edit3 to Button1; returns the state once Button1 has the focus."""
    for text, (box, following) in zip(odds, [("Edit1", "Edit2"), ("Edit2", "Edit3"),
                                              ("Edit3", "Button1")]):
        window.type(text)
        window.keys("Return")
        state = window.wait(f"Enter to walk from {box} to {following}", focus_is(following))
    return state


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
                scenarios(session, window)
            finally:
                if process.poll() is None:
                    process.kill()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def scenarios(session, window):
    state = window.wait("the main window to show", lambda s: s["form"] and s["form"]["visible"],
                        timeout=120)
    step("first showing")
    # The window manager reports the placement a moment after the window maps.
    state = window.wait("the window centred by the rule", lambda s: s["form"] and centred(s),
                        timeout=20)
    first_showing(window, state)
    window.activate(state["form"]["xid"])
    state = window.wait("the focus in Edit1", focus_is("Edit1"))

    step("keyboard road 2.1 Enter 3.3 Enter 3.6 Enter Enter")
    state = enter_odds(window, ["2.1", "3.3", "3.6"])
    check(window.text(state, "Edit4") == "", "Enter into Button1 computed already")
    window.keys("Return")
    state = window.wait("the rate in Edit4", lambda s: window.text(s, "Edit4") == RATE_ROAD)
    check(window.texts(state, ["Edit1", "Edit2", "Edit3"]) == ["2.1", "3.3", "3.6"], "odds")

    step("Shift+Tab back to Edit1 selects it; dropped keys leave it as it is")
    window.keys("shift+Tab", "shift+Tab", "shift+Tab")
    state = window.wait("Shift+Tab to reach Edit1", focus_is("Edit1"))
    check(state["controls"]["Edit1"]["selection"] == [0, 3], "Edit1 not selected on Tab")
    window.keys("a", "minus", "plus", "comma", "space", "Escape", "ctrl+c", "ctrl+v", "period")
    window.keys("End", "period", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "period")
    window.keys("4", "period", "period", "5")
    state = window.wait("Edit1 to read 4.5", lambda s: window.text(s, "Edit1") == "4.5")

    step("AutoSelect after the Enter walk")
    window.keys("Return")
    state = window.wait("Enter to walk to Edit2", focus_is("Edit2"))
    check(state["controls"]["Edit2"]["selection"] == [0, 3], "Edit2 not selected after Enter")
    window.keys("shift+Tab")
    state = window.wait("Shift+Tab to Edit1", focus_is("Edit1"))

    step("2.10 3.20 3.40 computed and converted by Tab and Space")
    enter_odds(window, ["2.10", "3.20", "3.40"])
    window.keys("Return")
    window.wait("the rate 0.9235", lambda s: window.text(s, "Edit4") == "0.9235")
    window.keys("Tab")
    state = window.wait("Tab to Edit5", focus_is("Edit5"))
    check(state["controls"]["Edit5"]["selection"] == [0, 5], "Edit5 not selected on Tab")
    window.keys("Tab")
    window.wait("Tab to Button2", focus_is("Button2"))
    window.keys("space")
    converted = ["2.035", "3.101", "3.295"]
    state = window.wait("the converted odds",
                        lambda s: window.texts(s, ["Edit6", "Edit7", "Edit8"]) == converted)
    shot = os.path.join(window.session_out, "payout-rate-wine.png")
    window.session.run(["import", "-window", "root", shot], timeout=60)
    step(f"screenshot {shot}")

    step("error box: 'abc' as the target rate")
    window.keys("shift+Tab")
    window.wait("Shift+Tab to Edit5", focus_is("Edit5"))
    window.type("abc")
    window.wait("Edit5 to read abc", lambda s: window.text(s, "Edit5") == "abc")
    window.keys("Tab")
    window.wait("Tab to Button2", focus_is("Button2"))
    before = {k: v["text"] for k, v in state["controls"].items() if k.startswith("Edit")}
    before["Edit5"] = "abc"
    window.keys("space")
    state = window.wait("the error box", lambda s: s["error_box"])
    box = state["error_box"]
    check(box["caption"] == TITLE, f"error box caption {box['caption']!r}")
    check(box["text"] == ERROR_TEXT, f"error box text {box['text']!r}")
    check(box["owner_class"] == "TApplication", f"error box owner {box['owner_class']!r}")
    check(not state["form"]["enabled"], "the main window takes input while the box is open")
    window.activate(box["xid"])
    window.keys("Return")
    state = window.wait("the error box to close", lambda s: not s["error_box"])
    window.activate(state["form"]["xid"])
    state = window.wait("the focus back on Button2", focus_is("Button2"))
    after = {k: v["text"] for k, v in state["controls"].items() if k.startswith("Edit")}
    check(after == before, f"boxes changed by the error: {before} -> {after}")

    step("minimised and restored: the boxes and the focus as they were")
    window.session.run(["xdotool", "windowminimize", "--sync", str(state["form"]["xid"])],
                       timeout=30)
    window.activate(state["form"]["xid"])
    state = window.wait("the focus back on Button2 after restoring", focus_is("Button2"))
    restored = {k: v["text"] for k, v in state["controls"].items() if k.startswith("Edit")}
    check(restored == before, f"boxes changed by minimising: {before} -> {restored}")

    step("Alt+F4 ends the program with exit code 0")
    window.keys("alt+F4")
    code = wait_for("the program to end", lambda: window.process.poll() is not None, timeout=60)
    check(window.process.returncode == 0, f"exit code {window.process.returncode}")
    del code


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    Window.session_out = args.out
    return report(run, args)


if __name__ == "__main__":
    sys.exit(main())
