"""An X session (Xvfb, openbox) and a fresh wine prefix of their own for one test run, and the
waits on conditions that the tests use. Everything started here is ended here, by its PID, and
the prefix's wine server with `wineserver -k`."""

import json
import os
import select
import shutil
import subprocess
import tempfile
import time


class Failure(Exception):
    """A check failed; the message says what was expected and what was found."""


def wait_for(what, probe, timeout=30.0, interval=0.1):
    """Polls probe() until it returns something true and returns that; on timeout raises
    Failure with what was awaited and the last value seen."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = probe()
            if value:
                return value
            last = value
        except Exception as error:  # the state may still be changing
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


class WineSession:
    def __init__(self, log_dir, screen="1024x768x24"):
        self.log_dir = log_dir
        self.screen = screen
        self.root = None
        self.env = None
        self._started = []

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
        for tool in ("Xvfb", "openbox", "xdotool", "xprop", "wine", "wineserver", "wineboot"):
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is not installed (see scripts/apt/windows.txt)")
        self.root = tempfile.mkdtemp(prefix="payout-wine-")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "WINEPREFIX")}
        env.update(WINEPREFIX=os.path.join(self.root, "prefix"), WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8", LANG="C.UTF-8",
                   XDG_CONFIG_HOME=os.path.join(self.root, "config"))
        os.makedirs(env["WINEPREFIX"])
        self.env = env

        read_end, write_end = os.pipe()
        try:
            self._spawn("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 self.screen, "-nolisten", "tcp", "-noreset"],
                        pass_fds=(write_end,))
        finally:
            os.close(write_end)
        env["DISPLAY"] = ":" + self._read_line(read_end, 30, "Xvfb")
        os.close(read_end)

        self._spawn("openbox", ["openbox", "--sm-disable", "--config-file",
                                self._openbox_config()])
        wait_for("openbox to manage the screen",
                 lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))

        # The prefix boots once (8 to 20 s on a fresh machine); its server stays until close().
        self.run_logged("wineserver", ["wineserver", "-p"], timeout=60)
        self.run_logged("wineboot", ["wineboot", "-i"], timeout=240)
        # "MS Sans Serif" has no Chinese characters; Windows links a CJK face to it, and so does
        # wine once it is told which of the installed faces to link.
        self.run_logged("reg", ["wine", "reg", "add",
                  r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink",
                  "/v", "MS Sans Serif", "/t", "REG_MULTI_SZ", "/d",
                  "wqy-microhei.ttc,WenQuanYi Micro Hei", "/f"], timeout=120)

    @staticmethod
    def _read_line(fd, timeout, what):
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

    def _openbox_config(self):
        """openbox's own centring of new windows off: a centred window placed itself."""
        with open("/etc/xdg/openbox/rc.xml", encoding="utf-8") as f:
            config = f.read().replace("<center>yes</center>", "<center>no</center>")
        path = os.path.join(self.root, "openbox-rc.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(config)
        return path

    def _spawn(self, name, argv, **kwargs):
        with open(os.path.join(self.log_dir, f"{name}.log"), "wb") as log:
            process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=log, start_new_session=True, **kwargs)
        self._started.append(process)
        return process

    def run_logged(self, name, argv, timeout):
        """Runs a command whose helpers may outlive it: its output goes to a log, never to a
        pipe that would stay open after it ends."""
        path = os.path.join(self.log_dir, f"{name}.log")
        with open(path, "ab") as log:
            done = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=log, timeout=timeout)
        if done.returncode != 0:
            with open(path, encoding="utf-8", errors="replace") as f:
                raise Failure(f"{' '.join(argv)} exited with {done.returncode}: {f.read()[-2000:]}")

    def run(self, argv, timeout=30, check=True, cwd=None):
        done = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=timeout, cwd=cwd)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} exited with {done.returncode}: "
                          f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode("utf-8", errors="replace")

    def launch(self, argv, cwd=None, name="program"):
        """Starts a Windows program under wine; the caller waits for it."""
        log = open(os.path.join(self.log_dir, f"{name}.log"), "wb")
        process = subprocess.Popen(["wine"] + argv, env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=log, cwd=cwd, start_new_session=True)
        log.close()
        self._started.append(process)
        return process

    def probe(self, probe_exe, *args):
        """The probe's JSON report, through a file: a helper that wine starts on the way must
        not keep a pipe open."""
        path = os.path.join(self.root, "probe.json")
        with open(path, "wb") as out:
            done = subprocess.run(["wine", probe_exe, *args], env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.DEVNULL, timeout=60)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if done.returncode != 0:
            raise Failure(f"probe {' '.join(args)} exited with {done.returncode}: {text}")
        return json.loads(text)

    def close(self):
        if self.env and self.root:
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60,
                           check=False)
        for process in reversed(self._started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._started.clear()
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None
