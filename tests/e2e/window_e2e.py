#!/usr/bin/python3
"""The real program in a real X session: XTEST key and mouse events from xdotool (never
--window, which sends synthetic events), the boxes read back through AT-SPI.

  window_e2e.py --program PAYOUT_RATE --payoutcalc PAYOUTCALC --out DIR

Runs one user's road through the window: the first showing (centred, title, focus), the
keyboard road of the odds boxes, keys the odds filter drops, compute and convert by mouse and
keyboard, an error box and its end, the screenshots, and closing the window with exit code 0;
then the first showing once more on a desktop of 144 dpi, in an X session of its own, and
there the ends of a session: SIGTERM and SIGHUP (exit code 0) and a lost X connection (1).
Each step waits for its condition with a timeout and says what it expected when it fails.
"""

import argparse
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "..", "assets", "icons")
sys.path[:0] = [HERE, os.path.join(HERE, "..", "assets"), os.path.join(HERE, "..", "support")]
from check_icons import read_png  # noqa: E402
from linux_session import Session  # noqa: E402
from x_session import TIMEOUT, Failure, Pending, wait_for  # noqa: E402

TITLE = "赔付率工具-ByQuorvel"
SCREEN_W, SCREEN_H = 1024, 768
CLIENT_W, CLIENT_H = 259, 199
# At 144 dpi the 11-pixel font becomes 17 pixels, in which "0" is 20 pixels high instead of 13:
# the layout grows by 20/13, each value rounded on its own.
DPI_SCALED, CLIENT_SCALED = 144, (398, 306)
BOXES = ["胜赔", "平赔", "负赔", "赔付率", "新赔付", "转换后胜赔", "转换后平赔", "转换后负赔"]
COMPUTE, CONVERT = "计算", "转换"
ERROR_TEXT = "'abc' is not a valid floating point value."


_START = time.monotonic()


class Focus(str):
    """A piece of Window.type: wait until the control of this name has the keyboard focus."""


def step(text):
    print(f"-- {time.monotonic() - _START:5.1f} s  {text}", flush=True)


class Window:
    """The program's window as a screen reader and a user see it."""

    def __init__(self, session, process):
        self.session = session
        self.process = process
        import pyatspi  # only now: it connects to the session's accessibility bus on import

        self.pyatspi = pyatspi
        self.desktop = pyatspi.Registry.getDesktop(0)
        self.xid = None
        self.app = None
        self.nodes = {}

    # -- finding things --------------------------------------------------------------------

    def wait_mapped(self):
        self.xid = wait_mapped(self.session, self.process)

    def wait_accessible(self):
        def app():
            self.check_running()
            for candidate in self.desktop:
                if candidate is not None and candidate.get_process_id() == self.process.pid:
                    return candidate
            return None

        self.app = wait_for("the program to appear on the accessibility bus", app)
        wait_for("the window's boxes in the accessibility tree",
                 lambda: len(self.find_all(self.pyatspi.ROLE_TEXT)) == len(BOXES))

    def top_levels(self):
        self.app.clearCache()
        return [child for child in self.app if child is not None]

    def find_all(self, role, root=None):
        roots = [root] if root is not None else self.top_levels()[:1]
        return [node for r in roots
                for node in self.pyatspi.findAllDescendants(r, lambda n: n.getRole() == role)]

    def node(self, name, role):
        # The window's controls live as long as the window: look each up once.
        if (name, role) not in self.nodes:
            matches = [n for n in self.find_all(role) if n.name == name]
            if len(matches) != 1:
                raise Failure(f"expected one control named {name!r}, found {len(matches)}")
            self.nodes[name, role] = matches[0]
        return self.nodes[name, role]

    def box(self, name):
        return self.node(name, self.pyatspi.ROLE_TEXT)

    def button(self, name):
        return self.node(name, self.pyatspi.ROLE_PUSH_BUTTON)

    # -- reading ---------------------------------------------------------------------------

    def text(self, name):
        node = self.box(name)
        node.clearCache()
        return node.queryText().getText(0, -1)

    def texts(self):
        return {name: self.text(name) for name in BOXES}

    def focused(self):
        """The accessible name of the control with the keyboard focus, or None."""
        for node in [self.box(n) for n in BOXES] + [self.button(n) for n in (COMPUTE, CONVERT)]:
            node.clearCache()
            if node.getState().contains(self.pyatspi.STATE_FOCUSED):
                return node.name
        return None

    def expect_focus(self, name):
        def there():
            now = self.focused()
            return now == name or Pending(f"focus on {now!r}")

        wait_for(f"the focus on {name!r}", there)

    def expect_texts(self, wanted, what):
        def matches():
            now = self.texts()
            differ = {k: now[k] for k, v in wanted.items() if now[k] != v}
            return not differ or Pending(f"differs: {differ}")

        wait_for(f"{what}: {wanted}", matches)

    # -- acting ----------------------------------------------------------------------------

    def xdotool(self, *args):
        self.session.run(["xdotool", *args])

    def type(self, *pieces, to=None, activate=True):
        """Types text and presses keys in turn: a piece in a list is key names, a Focus waits
        for the focus on that control, else text. (xdotool's type takes every later word as
        text, so each piece is its own call.) XTEST input goes to whatever window is active,
        so before each piece the window `to` (the main window by default) must be the active
        one; with activate=False it is only waited for, never activated."""
        for piece in pieces:
            if isinstance(piece, Focus):
                self.expect_focus(str(piece))
                continue
            self.session.wait_active(to or self.xid, activate=activate)
            if isinstance(piece, list):
                self.xdotool("key", *piece)
            else:
                self.xdotool("type", "--delay", "15", piece)

    def key(self, *names, **kwargs):
        self.type(list(names), **kwargs)

    def click(self, node, right_end=False):
        """A left click in the middle of the control, or near its right end (behind the
        text of a box)."""
        x, y, w, h = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        px = x + w - 5 if right_end else x + w // 2
        self.xdotool("mousemove", "--sync", str(px), str(y + h // 2), "click", "1")

    def check_running(self):
        check_running(self.process)


def check_running(process):
    if process.poll() is not None:
        err = process.stderr.read().decode(errors="replace")
        raise Failure(f"the program ended early with {process.returncode}: {err}")


def wait_mapped(session, process):
    """The X window id of the program's one visible window, once it is mapped."""
    def visible():
        check_running(process)
        found = session.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                            check=False).split()
        return found[0] if len(found) == 1 else None

    return wait_for("the program's window to be mapped", visible)


def geometry(session, xid):
    """(client x, client y, client w, client h, frame left, right, top, bottom)."""
    info = session.run(["xwininfo", "-id", xid])
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    x, y = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
    w, h = int(fields["Width"]), int(fields["Height"])
    extents = session.run(["xprop", "-id", xid, "_NET_FRAME_EXTENTS"])
    if "=" not in extents:
        raise Failure(f"the window manager gave no frame extents: {extents.strip()}")
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return x, y, w, h, left, right, top, bottom


def check_first_showing(session, win):
    step("first showing: title, fixed size, centred, no maximise, focus in the first box")
    title = session.run(["xdotool", "getwindowname", win.xid]).strip()
    if title != TITLE:
        raise Failure(f"title {title!r}, want {TITLE!r}")
    x, y, w, h, left, right, top, bottom = geometry(session, win.xid)
    if (w, h) != (CLIENT_W, CLIENT_H):
        raise Failure(f"client area {w}x{h}, want {CLIENT_W}x{CLIENT_H}")
    outer_w, outer_h = w + left + right, h + top + bottom
    want_left = max(0, (SCREEN_W - outer_w) // 2)
    want_top = max(0, (SCREEN_H - outer_h) // 2)
    got_left, got_top = x - left, y - top
    print(f"   frame {outer_w}x{outer_h} at {got_left},{got_top}; "
          f"centring gives {want_left},{want_top}")
    # The frame is the window manager's and becomes known only after mapping; allow its
    # half size, no more, so that centring on the client area alone still counts.
    slack_x, slack_y = (left + right) // 2 + 1, (top + bottom) // 2 + 1
    if abs(got_left - want_left) > slack_x or abs(got_top - want_top) > slack_y:
        raise Failure(f"window at {got_left},{got_top}, want {want_left},{want_top} "
                      f"(within {slack_x},{slack_y})")
    actions = session.run(["xprop", "-id", win.xid, "_NET_WM_ALLOWED_ACTIONS"])
    for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                   "_NET_WM_ACTION_MAXIMIZE_VERT"):
        if action in actions:
            raise Failure(f"the window manager offers {action}: {actions.strip()}")
    for action in ("_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"):
        if action not in actions:
            raise Failure(f"the window manager does not offer {action}: {actions.strip()}")
    order = [n.name for n in win.find_all(win.pyatspi.ROLE_TEXT)]
    if order != BOXES:
        raise Failure(f"boxes in the accessibility tree: {order}, want {BOXES}")
    win.expect_focus(BOXES[0])
    win.expect_texts({name: ("0.895" if name == "新赔付" else "") for name in BOXES},
                     "the boxes at start")


def window_icons(session, xid):
    """The images of the window's _NET_WM_ICON: {size: [(r, g, b, a), ...]}, or Pending while
    it has none."""
    line = session.run(["xprop", "-notype", "-id", xid, "32c", "_NET_WM_ICON"])
    if "=" not in line:
        return Pending(line.strip())
    numbers = [int(v) for v in line.split("=", 1)[1].split(",")]
    images = {}
    while numbers:
        w, h, numbers = numbers[0], numbers[1], numbers[2:]
        argb, numbers = numbers[:w * h], numbers[w * h:]
        if w == h:
            images[w] = [((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24) for v in argb]
    return images


def same_image(shown, drawn):
    """True when at most 1 % of the pixels differ by more than 2 in a channel (the
    transparent ones by their alpha alone)."""
    def near(p, q):
        if p[3] == 0 and q[3] == 0:
            return True
        return all(abs(a - b) <= 2 for a, b in zip(p, q))

    return sum(not near(p, q) for p, q in zip(shown, drawn)) <= len(drawn) // 100


def check_icon(session, win):
    step("window icon: our artwork at 16, 32 and 48 pixels")
    # Given once the window has drawn its first frame.
    images = wait_for("the window's icon", lambda: window_icons(session, win.xid))
    for size in (16, 32, 48):
        if size not in images:
            raise Failure(f"the window icon lacks a {size}-pixel image (has {sorted(images)})")
        ours = [read_png(os.path.join(ICONS, f"payout-rate-{size}{kind}.png"))[2]
                for kind in ("", "-8bit")]
        if not any(same_image(images[size], drawn) for drawn in ours):
            raise Failure(f"the window's {size}-pixel icon is not payout-rate-{size}.png")


def check_keyboard_road(session, win, payoutcalc):
    step("keyboard road: 2.1 Enter 3.3 Enter 3.6 Enter Enter")
    rate = subprocess.run([payoutcalc, "rate", "2.1", "3.3", "3.6"], capture_output=True,
                          text=True, check=True).stdout.strip()
    win.type(Focus("胜赔"), "2.1", ["Return"], Focus("平赔"), "3.3", ["Return"], Focus("负赔"),
             "3.6", ["Return"], Focus(COMPUTE), ["Return"])
    win.expect_texts({"胜赔": "2.1", "平赔": "3.3", "负赔": "3.6", "赔付率": rate},
                     "the typed odds and their payout rate")
    win.expect_focus(COMPUTE)


def check_dropped_keys(session, win):
    step("dropped keys: letters, minus, plus, comma, space into the first odds box")
    # A click behind the text puts the caret at its end and selects nothing, so the digit
    # below is appended; the digit also shows that every key before it has been handled.
    win.click(win.box("胜赔"), right_end=True)
    win.expect_focus("胜赔")
    win.type("ab-+, Z", "9")
    win.expect_texts({"胜赔": "2.19"}, "only the digit taken, the text not replaced")
    win.key("BackSpace")
    win.expect_texts({"胜赔": "2.1"}, "Backspace taken")


def check_compute_and_convert(session, win):
    step("compute by mouse, convert by Tab and Space: 2.10 / 3.20 / 3.40")
    win.type(Focus("胜赔"), ["End", "shift+Home"], "2.10", ["Tab"], Focus("平赔"), "3.20",
             ["Tab"], Focus("负赔"), "3.40")
    win.expect_texts({"胜赔": "2.10", "平赔": "3.20", "负赔": "3.40"}, "the new odds")
    win.click(win.button(COMPUTE))
    win.expect_texts({"赔付率": "0.9235"}, "the payout rate")
    win.expect_focus(COMPUTE)
    win.key("Tab", "Tab")
    win.expect_focus(CONVERT)
    win.key("space")
    win.expect_texts({"转换后胜赔": "2.035", "转换后平赔": "3.101", "转换后负赔": "3.295"},
                     "the converted odds")


def check_long_result(session, win):
    step("a result wider than its box shows from its first character: 1.02 / 26 / 151")
    win.click(win.box("胜赔"))
    win.type(Focus("胜赔"), ["End", "shift+Home"], "1.02", ["Tab"], Focus("平赔"), "26",
             ["Tab"], Focus("负赔"), "151")
    win.click(win.button(COMPUTE))
    win.expect_texts({"赔付率": "0.9752"}, "the payout rate")
    win.click(win.button(CONVERT))
    win.expect_texts({"转换后负赔": "138.582"}, "the converted loss odds")
    win.expect_focus(CONVERT)
    # The caret of a box is where its visible part starts from when the text is set.
    for name in ("赔付率", "转换后胜赔", "转换后平赔", "转换后负赔"):
        caret = win.box(name).queryText().caretOffset
        if caret != 0:
            raise Failure(f"caret of {name!r} at {caret} after the command, want 0")


def error_boxes(session, win):
    """The program's windows other than the main one, with the title."""
    found = session.run(["xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"],
                        check=False).split()
    return [xid for xid in found if xid != win.xid]


def dialog_texts(win):
    """The label texts of the program's second top-level accessible (the error box)."""
    tops = win.top_levels()
    if len(tops) < 2:
        return None
    return [label.name for label in win.find_all(win.pyatspi.ROLE_LABEL, root=tops[-1])]


def uncovered_point(session, main, cover):
    """A point of the main window's client area, near a corner, that the window cover leaves
    visible."""
    x, y, w, h, *_ = geometry(session, main)
    cx, cy, cw, ch, left, right, top, bottom = geometry(session, cover)
    cx, cy, cw, ch = cx - left, cy - top, cw + left + right, ch + top + bottom
    for px, py in ((x + 4, y + h - 4), (x + w - 4, y + h - 4), (x + 4, y + 4), (x + w - 4, y + 4)):
        if not (cx <= px < cx + cw and cy <= py < cy + ch):
            return px, py
    raise Failure("the error box covers the whole main window")


def check_error_box(session, win, out_dir):
    step("error box: 'abc' as the target rate, then convert")
    win.key("shift+Tab")
    win.expect_focus("新赔付")
    win.type("abc")
    win.expect_texts({"新赔付": "abc"}, "the target box takes letters")
    before = win.texts()
    win.key("Tab")
    win.expect_focus(CONVERT)
    win.key("space")
    box = wait_for("an error box window titled like the program",
                   lambda: error_boxes(session, win))
    texts = wait_for("the error box's text over AT-SPI", lambda: dialog_texts(win))
    if ERROR_TEXT not in texts:
        raise Failure(f"error box says {texts!r}, want {ERROR_TEXT!r}")
    screenshot(session, None, os.path.join(out_dir, "e2e-error-box.png"))
    # While the box is open the main window takes no input: a click on it leaves the box the
    # active window, and Enter still goes to the box's OK button and closes it.
    x, y = uncovered_point(session, win.xid, box[0])
    win.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")
    win.type("7", ["Return"], to=box[0], activate=False)
    wait_for("the error box to close (a click on the main window must not take the keyboard "
             "from it)",
             lambda: not error_boxes(session, win) or Pending(f"still open: {box}"))
    win.expect_focus(CONVERT)
    win.expect_texts(before, "the boxes unchanged after the error and the blocked input")


def screenshot(session, xid, path):
    """A shot of the whole screen, or cut to the window's frame when xid is given."""
    argv = ["import", "-window", "root"]
    if xid is not None:
        x, y, w, h, left, right, top, bottom = geometry(session, xid)
        argv += ["-crop", f"{w + left + right}x{h + top + bottom}+{x - left}+{y - top}"]
    session.run(argv + [path])
    if xid is not None:
        session.run(["convert", path, "+repage", path])  # drop the offset the crop leaves
    colours = int(session.run(["identify", "-format", "%k", path]).strip())
    if colours < 16:
        raise Failure(f"screenshot {path} has only {colours} colours: nothing drawn?")
    print(f"   screenshot {path} ({colours} colours)")


def check_minimise_restore(session, win):
    step("no maximising from the title bar; minimise and restore keep texts and focus")
    before = win.texts()
    focus = win.focused()
    x, y, w, h, left, right, top, bottom = geometry(session, win.xid)
    # openbox maximises on a double click on the title bar, if the window allows it. The
    # window manager handles that click before the minimise request that follows it, so
    # once the window is back the outcome is known.
    win.xdotool("mousemove", "--sync", str(x + w // 3), str(y - top // 2), "click",
                "--repeat", "2", "--delay", "80", "1")
    win.xdotool("windowminimize", win.xid)
    wait_for("the window to be minimised", lambda: "Iconic" in session.run(
        ["xprop", "-id", win.xid, "WM_STATE"]))
    # Through the window manager, as a task bar would ask for it.
    win.xdotool("windowactivate", win.xid)
    wait_for("the window to be shown again", lambda: "Normal" in session.run(
        ["xprop", "-id", win.xid, "WM_STATE"]))
    session.wait_active(win.xid, "the restored window")
    state = session.run(["xprop", "-id", win.xid, "_NET_WM_STATE"])
    size = geometry(session, win.xid)[2:4]
    if "MAXIMIZED" in state or size != (w, h):
        raise Failure(f"the title bar maximised the window: {size[0]}x{size[1]}, {state.strip()}")
    win.expect_focus(focus)
    win.expect_texts(before, "the boxes after restoring")


def check_close(session, win):
    step("close with Alt+F4: exit code 0")
    close(session, win.process, win.xid)


def close(session, process, xid):
    # The window manager closes the active window on Alt+F4: it must be ours.
    session.wait_active(xid, "the window to close")
    session.run(["xdotool", "key", "alt+F4"])
    try:
        code = process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program did not end within {TIMEOUT:g} s of Alt+F4")
    if code != 0:
        err = process.stderr.read().decode(errors="replace")
        raise Failure(f"exit code {code} after closing, want 0; stderr: {err}")


def check_scaled_window(program, out_dir, log_dir):
    step(f"a desktop of {DPI_SCALED} dpi: the window fitted to its font, not scaled by Qt")
    os.makedirs(log_dir, exist_ok=True)
    with Session(screen=f"{SCREEN_W}x{SCREEN_H}x24", log_dir=log_dir, dpi=DPI_SCALED) as session:
        process = session.launch([program], env=dict(session.env, QT_QPA_PLATFORM="xcb"))
        xid = wait_mapped(session, process)
        size = tuple(geometry(session, xid)[2:4])
        if size != CLIENT_SCALED:
            raise Failure(f"client area {size[0]}x{size[1]} at {DPI_SCALED} dpi, "
                          f"want {CLIENT_SCALED[0]}x{CLIENT_SCALED[1]}")
        screenshot(session, xid, os.path.join(out_dir, f"e2e-window-{DPI_SCALED}dpi.png"))
        close(session, process, xid)
        check_session_end(session, program)


def wait_exit(process, what):
    try:
        code = process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program did not end within {TIMEOUT:g} s of {what}")
    return code, process.stderr.read().decode(errors="replace")


def check_session_end(session, program):
    env = dict(session.env, QT_QPA_PLATFORM="xcb")
    for sig in (signal.SIGTERM, signal.SIGHUP):
        step(f"{sig.name} ends the program as a log-off does: exit code 0")
        process = session.launch([program], env=env)
        wait_mapped(session, process)
        process.send_signal(sig)
        code, err = wait_exit(process, sig.name)
        if code != 0:
            raise Failure(f"exit code {code} after {sig.name}, want 0; stderr: {err}")
    step("the X connection lost: exit code 1 with the reason")
    process = session.launch([program], env=env)
    xid = wait_mapped(session, process)
    session.run(["xdotool", "windowkill", xid])
    code, err = wait_exit(process, "losing its X connection")
    if code != 1 or "X11 connection" not in err:
        raise Failure(f"exit code {code} after losing the X connection, want 1 and a message; "
                      f"stderr: {err}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--payoutcalc", required=True)
    parser.add_argument("--out", default=".")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    log_dir = os.path.join(args.out, "e2e-logs")
    os.makedirs(log_dir, exist_ok=True)

    # A time-out of the test runner ends us with SIGTERM: still end the session cleanly.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAILED: terminated from outside"))
    started = time.monotonic()
    with Session(screen=f"{SCREEN_W}x{SCREEN_H}x24", log_dir=log_dir) as session:
        os.environ.update(session.env)  # for pyatspi, which finds the buses from there
        env = dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        win = Window(session, session.launch([args.program], env=env))
        try:
            win.wait_mapped()
            session.wait_active(win.xid, "the new window")
            win.wait_accessible()
            check_first_showing(session, win)
            check_icon(session, win)
            check_keyboard_road(session, win, args.payoutcalc)
            check_dropped_keys(session, win)
            check_compute_and_convert(session, win)
            check_long_result(session, win)
            screenshot(session, win.xid, os.path.join(args.out, "e2e-window.png"))
            check_error_box(session, win, args.out)
            check_minimise_restore(session, win)
            check_close(session, win)
        except Failure:
            try:
                screenshot(session, None, os.path.join(args.out, "e2e-failure.png"))
            except Exception as error:
                print(f"   (no screenshot of the failure: {error})")
            raise
    check_scaled_window(args.program, args.out, os.path.join(log_dir, f"{DPI_SCALED}dpi"))
    print(f"e2e: all steps passed in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
