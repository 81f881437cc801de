"""A private X session for end-to-end runs, the base of the Linux and the wine sessions: Xvfb and
openbox, each started by this module and ended by it again, and the waits on conditions that the
tests use.

Every process started here, and everything those start in turn (D-Bus activates helpers such as
at-spi2-registryd, wine starts its server and services), carries the session's own
XDG_RUNTIME_DIR in its environment. Ending the session kills the processes it started by PID,
then sweeps /proc for any other process whose environment names that directory, so nothing is
left behind.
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

# The system's openbox configuration, and the setting of it that centres new windows.
OPENBOX_RC = "/etc/xdg/openbox/rc.xml"
_OPENBOX_CENTRING = "<center>yes</center>"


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


def report(run, args):
    """Runs one test, prints PASS or FAIL with the failed check, and gives ctest's exit code."""
    try:
        run(args)
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    print("PASS", flush=True)
    return 0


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


def openbox_config(system_config):
    """openbox's configuration with its own centring of new windows turned off, so that a window
    that shows up centred has placed itself. A configuration without that setting is refused:
    replacing nothing would leave openbox's default, which centres."""
    if _OPENBOX_CENTRING not in system_config:
        raise Failure(f"{OPENBOX_RC}: no {_OPENBOX_CENTRING} to turn off")
    return system_config.replace(_OPENBOX_CENTRING, "<center>no</center>")


class XSession:
    """Xvfb and openbox in a runtime directory of their own. Subclasses add their services in
    _before_window_manager() and _after_window_manager(), and may end more in close()."""

    # What the session starts; a subclass names its own package list and adds its tools.
    TOOLS = ("Xvfb", "openbox", "xdotool", "xprop")
    PACKAGES = "scripts/apt/e2e.txt"

    def __init__(self, screen="1024x768x24", log_dir=None, dpi=96, prefix="payout-e2e-"):
        self.screen = screen
        self.log_dir = log_dir
        self.dpi = dpi
        self.prefix = prefix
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
        for tool in self.TOOLS:
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is not installed (see {self.PACKAGES})")
        # Orphaned helpers become our children, so that we can reap them after killing them.
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        # A fresh, private runtime directory per run; also the mark of every process of ours.
        self.runtime = tempfile.mkdtemp(prefix=self.prefix)
        os.chmod(self.runtime, 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                            "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM", "SESSION_MANAGER",
                            "XAUTHORITY", "WINEPREFIX")}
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

        self._before_window_manager()
        self._spawn("openbox", ["openbox", "--sm-disable", "--config-file",
                                self._openbox_config()])
        # openbox is managing once it has set its check window on the root.
        wait_for("openbox to manage the screen",
                 lambda: "window id" in self.run(["xprop", "-root",
                                                  "_NET_SUPPORTING_WM_CHECK"]))
        self._settle_key_grabs()
        self._after_window_manager()

    def _before_window_manager(self):
        """Services the window manager or the program need from the start (buses)."""

    def _after_window_manager(self):
        """Services that may open windows of their own."""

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
        with open(OPENBOX_RC, encoding="utf-8") as f:
            config = openbox_config(f.read())
        path = os.path.join(self.runtime, "openbox-rc.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(config)
        return path

    def _log(self, name, mode="wb"):
        if not self.log_dir:
            return subprocess.DEVNULL
        return open(os.path.join(self.log_dir, f"{name}.log"), mode)

    def _spawn(self, name, argv, **kwargs):
        log = self._log(name)
        process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=log, start_new_session=True, **kwargs)
        if log is not subprocess.DEVNULL:
            log.close()
        self._started.append((name, process))
        return process

    # -- use -------------------------------------------------------------------------------

    def run(self, argv, check=True, timeout=TIMEOUT, cwd=None):
        """Runs a short command inside the session and returns its standard output."""
        done = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout, cwd=cwd)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} exited with {done.returncode}: "
                          f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode("utf-8", errors="replace")

    def launch(self, argv, env=None, cwd=None, log=None):
        """Starts the program under test; the caller waits for it. Its output goes to the log
        `log` when named, else to pipes the caller reads."""
        if log is None:
            out = err = subprocess.PIPE
        else:
            out = self._log(log)
            err = subprocess.STDOUT if out is not subprocess.DEVNULL else out
        process = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=err, cwd=cwd, start_new_session=True)
        if log is not None and out is not subprocess.DEVNULL:
            out.close()
        self._started.append((log or os.path.basename(argv[0]), process))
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
