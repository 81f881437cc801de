"""A private desktop session for end-to-end runs: Xvfb, openbox, a session bus and the
accessibility bus, each started by this module and ended by it again.

Every process started here, and everything those start in turn (D-Bus activates helpers such as
at-spi2-registryd, which outlive their parent), carries the session's own XDG_RUNTIME_DIR in its
environment. Ending the session kills the processes it started by PID, then sweeps /proc for
any other process whose environment names that directory, so nothing is left behind.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time


_PR_SET_CHILD_SUBREAPER = 36


class Failure(Exception):
    """A check of the run failed; the message says what was expected and what was found."""


class Pending:
    """A probe's "not yet", carrying what it saw instead, for the time-out message."""

    def __init__(self, seen):
        self.seen = seen

    def __bool__(self):
        return False

    def __repr__(self):
        return str(self.seen)


# A fresh machine's first run (cold caches, a loaded CPU) is many times slower than a warm one:
# every wait is long enough for that, and a passing run never waits longer than it must.
TIMEOUT = 30.0


def wait_for(what, probe, timeout=TIMEOUT, interval=0.05):
    """Polls probe() until it returns something true and returns that. On timeout raises
    Failure naming what was awaited and the last value probe() gave (or raised); a probe
    returns Pending(seen) to say what it found instead."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = probe()
            if value:
                return value
            last = value
        except Exception as error:  # a probe may fail while the state is still changing
            last = f"{type(error).__name__}: {error}"
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}; last seen: {last!r}")
        time.sleep(interval)


def _read_line(fd, timeout, what):
    """One line from a pipe that a child writes, e.g. Xvfb's display number."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise Failure(f"{what} did not start within {timeout:g} s")
        chunk = os.read(fd, 256)
        if not chunk:
            raise Failure(f"{what} exited during start-up")
        data += chunk
    return data.decode().strip()


class Session:
    def __init__(self, screen="1024x768x24", log_dir=None, dpi=96):
        self.screen = screen
        self.log_dir = log_dir
        self.dpi = dpi
        self.runtime = None
        self.env = None
        self._started = []  # (name, Popen), in start order

    # -- start -----------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        for tool in ("Xvfb", "openbox", "dbus-daemon", "dbus-send", "xprop"):
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is not installed (see scripts/apt/e2e.txt)")
        # Orphaned helpers become our children, so that we can reap them after killing them.
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        # A fresh, private runtime directory per run; also the mark of every process of ours.
        self.runtime = tempfile.mkdtemp(prefix="payout-e2e-")
        os.chmod(self.runtime, 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                            "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM", "SESSION_MANAGER",
                            "XAUTHORITY")}
        env.update(XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=os.path.join(self.runtime, "config"),
                   XDG_CACHE_HOME=os.path.join(self.runtime, "cache"),
                   XDG_DATA_HOME=os.path.join(self.runtime, "data"),
                   LC_ALL="C.UTF-8", LANG="C.UTF-8")
        self.env = env

        display = self._spawn_and_read("Xvfb", lambda fd: [
            "Xvfb", "-displayfd", str(fd), "-screen", "0", self.screen, "-dpi", str(self.dpi),
            "-nolisten", "tcp", "-noreset"])
        env["DISPLAY"] = ":" + display
        if self.dpi != 96:
            # Toolkits take the desktop's density from the Xft.dpi resource, not from the
            # server's; a desktop sets it at log-in. (-noreset keeps it when clients leave.)
            self.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                      "RESOURCE_MANAGER", f"Xft.dpi:\t{self.dpi}\n"])

        bus = "unix:path=" + os.path.join(self.runtime, "bus")
        env["DBUS_SESSION_BUS_ADDRESS"] = self._spawn_and_read("dbus-daemon", lambda fd: [
            "dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus,
            f"--print-address={fd}"])

        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.access(launcher, os.X_OK):
            raise Failure(f"{launcher} is missing (package at-spi2-core)")
        self._spawn("at-spi-bus-launcher", [launcher, "--launch-immediately"])
        wait_for("the accessibility bus (org.a11y.Bus) on the session bus",
                 lambda: "true" in self.run(
                     ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                      "string:org.a11y.Bus"]))

        self._spawn("openbox", ["openbox", "--sm-disable", "--config-file",
                                self._openbox_config()])
        # openbox is managing once it has set its check window on the root.
        wait_for("openbox to manage the screen",
                 lambda: "window id" in self.run(["xprop", "-root",
                                                  "_NET_SUPPORTING_WM_CHECK"]))
        self._settle_key_grabs()

    def _settle_key_grabs(self):
        """The first XTEST key of a fresh server makes the XTEST keyboard the core keyboard's
        source; openbox answers the keyboard change by dropping and taking again its key grabs,
        and a key that falls in between (Alt+F4, say) reaches the focused client instead of
        the window manager. So one harmless key first, then a round trip through openbox's
        event queue behind it: once openbox has switched desktops back and forth, it has
        handled the keyboard change before that."""
        self.run(["xdotool", "key", "shift"])

        def switched_to(desktop):
            # Asked again until seen: openbox may still be starting and drop the first ask.
            self.run(["xdotool", "set_desktop", desktop])
            now = self.run(["xprop", "-root", "_NET_CURRENT_DESKTOP"]).strip()
            return now.endswith("= " + desktop) or Pending(now)

        for desktop in ("1", "0"):
            wait_for(f"openbox to switch to desktop {desktop}", lambda: switched_to(desktop),
                     interval=0.1)

    def _spawn_and_read(self, name, argv_for):
        """Starts a program that reports its address on a file descriptor it is given;
        returns that report."""
        read_end, write_end = os.pipe()
        try:
            self._spawn(name, argv_for(write_end), pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            return _read_line(read_end, TIMEOUT, name)
        finally:
            os.close(read_end)

    def _openbox_config(self):
        """The system's openbox configuration with openbox's own centring of new windows
        turned off: a window that shows up centred has placed itself."""
        with open("/etc/xdg/openbox/rc.xml", encoding="utf-8") as f:
            config = f.read()
        if "<center>yes</center>" not in config:
            raise Failure("/etc/xdg/openbox/rc.xml: no <center>yes</center> to turn off")
        path = os.path.join(self.runtime, "openbox-rc.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(config.replace("<center>yes</center>", "<center>no</center>"))
        return path

    def _spawn(self, name, argv, **kwargs):
        log = subprocess.DEVNULL
        if self.log_dir:
            log = open(os.path.join(self.log_dir, f"{name}.log"), "wb")
        process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=log, start_new_session=True, **kwargs)
        if log is not subprocess.DEVNULL:
            log.close()
        self._started.append((name, process))
        return process

    # -- use -------------------------------------------------------------------------------

    def run(self, argv, check=True, timeout=TIMEOUT):
        """Runs a short command inside the session and returns its standard output."""
        done = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} exited with {done.returncode}: "
                          f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode(errors="replace")

    def active_window(self):
        """The X window id the window manager names as active (_NET_ACTIVE_WINDOW), or 0."""
        line = self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check=False)
        if "#" not in line:
            return 0
        try:
            return int(line.split("#", 1)[1].split(",")[0].strip(), 16)
        except ValueError:
            return 0

    def wait_active(self, xid, what="the window", activate=True, grace=5.0):
        """Waits until the window manager has made `xid` the active window. A new window is
        focused by openbox on its own; if it is not within `grace` and `activate` is set, it
        is activated as a click on it would do, and waited for again."""
        wanted = int(xid, 0) if isinstance(xid, str) else xid

        def active():
            now = self.active_window()
            return now == wanted or Pending(f"active window {now:#x}")

        if not activate:
            return wait_for(f"{what} ({wanted:#x}) to be active", active)
        try:
            return wait_for(f"{what} ({wanted:#x}) to be active", active, timeout=grace)
        except Failure:
            try:
                self.run(["xdotool", "windowactivate", "--sync", str(wanted)], check=False)
            except subprocess.TimeoutExpired:
                pass  # the wait below says what was seen instead
            return wait_for(f"{what} ({wanted:#x}) to be active after activating it", active)

    def launch(self, argv, env=None):
        """Starts the program under test; the caller waits for it and reads its output."""
        process = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   start_new_session=True)
        self._started.append((os.path.basename(argv[0]), process))
        return process

    # -- end -------------------------------------------------------------------------------

    def close(self):
        # Last started first: the program before the buses, the buses before the X server.
        for _, process in reversed(self._started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._started.clear()
        if self.runtime:
            self._sweep()
            self._reap()
            shutil.rmtree(self.runtime, ignore_errors=True)
            self.runtime = None

    def leftovers(self):
        """PIDs of processes that still carry this session's runtime directory."""
        mark = f"XDG_RUNTIME_DIR={self.runtime}".encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if mark in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                continue
        return found

    def _sweep(self):
        for sig, pause in ((signal.SIGTERM, 2.0), (signal.SIGKILL, 1.0)):
            pids = self.leftovers()
            if not pids:
                return
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + pause
            while time.monotonic() < deadline and self.leftovers():
                time.sleep(0.05)

    @staticmethod
    def _reap():
        # Every child we started has been waited for, so what is left are adopted orphans.
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return
