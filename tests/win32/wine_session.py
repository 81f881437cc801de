"""The X session of tests/support with a fresh wine prefix of its own for one test run. Wine's
server and services carry the session's runtime directory, so the session's sweep ends them
too; the prefix's server is asked to end first with `wineserver -k`."""

import json
import os
import select
import subprocess

from x_session import Failure, XSession

# wine through the tests' launcher, which keeps the loader's start from failing now and then.
WINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine.sh")


class WineSession(XSession):
    TOOLS = XSession.TOOLS + ("wine", "wineserver", "wineboot")
    PACKAGES = "scripts/apt/windows.txt"

    def __init__(self, log_dir, screen="1024x768x24"):
        super().__init__(screen=screen, log_dir=log_dir, prefix="payout-wine-")

    def _after_window_manager(self):
        self.env.update(WINEPREFIX=os.path.join(self.runtime, "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        os.makedirs(self.env["WINEPREFIX"])
        # The prefix boots once (8 to 20 s on a fresh machine); its server stays until close().
        self.run_logged("wineserver", ["wineserver", "-p"], timeout=60)
        self.run_logged("wineboot", ["wineboot", "-i"], timeout=240)
        # "MS Sans Serif" has no Chinese characters; Windows links a CJK face to it, and so does
        # wine once it is told which of the installed faces to link.
        self.run_logged("reg", [WINE, "reg", "add",
                  r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink",
                  "/v", "MS Sans Serif", "/t", "REG_MULTI_SZ", "/d",
                  "wqy-microhei.ttc,WenQuanYi Micro Hei", "/f"], timeout=120)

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

    def launch(self, argv, cwd=None, name="program", env=None):
        """Starts a Windows program under wine; the caller waits for it."""
        return super().launch([WINE] + argv, env=env, cwd=cwd, log=name)

    def probe(self, probe_exe, *args):
        """The probe's JSON report, through a file: a helper that wine starts on the way must
        not keep a pipe open."""
        path = os.path.join(self.runtime, "probe.json")
        with open(path, "wb") as out:
            done = subprocess.run([WINE, probe_exe, *args], env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.DEVNULL, timeout=60)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if done.returncode != 0:
            raise Failure(f"probe {' '.join(args)} exited with {done.returncode}: {text}")
        return json.loads(text)

    def serve_probe(self, probe_exe):
        """The probe as one lasting process that answers command after command."""
        process = subprocess.Popen([WINE, probe_exe, "serve"], env=self.env,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self._started.append(("probe", process))
        return ProbeServer(process)

    def close(self):
        if self.env and self.runtime and "WINEPREFIX" in self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60,
                           check=False)
        super().close()


class ProbeServer:
    """Asks a serving probe: one line of tab-separated fields out, one line of JSON back."""

    def __init__(self, process):
        self.process = process
        self.buffer = b""

    def ask(self, *fields, timeout=60):
        line = "\t".join(fields) + "\n"
        self.process.stdin.write(line.encode("utf-8"))
        self.process.stdin.flush()
        out = self.process.stdout.fileno()
        while b"\n" not in self.buffer:
            if not select.select([out], [], [], timeout)[0]:
                raise Failure(f"the probe gave no answer to {fields[0]} in {timeout} s")
            chunk = os.read(out, 65536)
            if not chunk:
                raise Failure(f"the probe ended with {self.process.wait()}")
            self.buffer += chunk
        answer, self.buffer = self.buffer.split(b"\n", 1)
        value = json.loads(answer.decode("utf-8"))
        if isinstance(value, dict) and "failed" in value:
            raise Failure(f"probe {' '.join(fields)} failed with {value['failed']}")
        return value
