#!/usr/bin/python3
"""The Windows packages: the portable zip holds both programs and the licence; the installer runs
silently under wine (/S, /D=), puts the programs and the Start-menu entry 赔付率工具 in place, the
installed window opens and the installed payoutcalc.exe computes, and the uninstaller takes it all
away again.

  installer_test.py --build BUILD_DIR --probe PROBE_EXE --out DIR
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "support")]
from wine_session import WINE, WineSession  # noqa: E402
from x_session import Failure, report, wait_for  # noqa: E402

START_MENU_ENTRY = "赔付率工具.lnk"
INSTALL_DIR = r"C:\PayoutRate"


def check(condition, message):
    if not condition:
        raise Failure(message)


def make_packages(build, out):
    subprocess.run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"),
                    "-G", "NSIS;ZIP", "-B", out], check=True, stdout=subprocess.DEVNULL,
                   timeout=600)
    installers = glob.glob(os.path.join(out, "payout-rate-*-win64.exe"))
    zips = glob.glob(os.path.join(out, "payout-rate-*-win64.zip"))
    check(len(installers) == 1 and len(zips) == 1, f"packages made: {os.listdir(out)}")
    return installers[0], zips[0]


def start_menu_entries(drive_c):
    # Without following links: wine links the user's folders (Documents, Desktop ...) to the
    # home folder and z: to the root, and a walk through those would read the whole machine.
    return [os.path.join(folder, START_MENU_ENTRY)
            for folder, _, files in os.walk(drive_c, followlinks=False)
            if START_MENU_ENTRY in files]


def run(args):
    work = tempfile.mkdtemp(prefix="payout-packages-")
    try:
        installer, portable = make_packages(args.build, work)
        names = {os.path.basename(n) for n in zipfile.ZipFile(portable).namelist()}
        check({"payout-rate.exe", "payoutcalc.exe", "LICENSE.txt"} <= names,
              f"zip holds {sorted(names)}")

        with WineSession(args.out) as session:
            drive_c = os.path.join(session.env["WINEPREFIX"], "drive_c")
            installed = os.path.join(drive_c, "PayoutRate")
            session.run_logged("installer", [WINE, installer, "/S", "/D=" + INSTALL_DIR],
                               timeout=300)
            for name in ("payout-rate.exe", "payoutcalc.exe", "LICENSE.txt", "Uninstall.exe"):
                check(os.path.isfile(os.path.join(installed, name)), f"{name} not installed")
            check(start_menu_entries(drive_c), f"no Start-menu entry {START_MENU_ENTRY}")
            quote = session.run([WINE, INSTALL_DIR + r"\payoutcalc.exe", "quote", "2.10", "3.20",
                                 "3.40"], timeout=60)
            check(quote == "0.9235\n2.035 3.101 3.295\n", f"installed payoutcalc.exe: {quote!r}")

            process = session.launch([INSTALL_DIR + r"\payout-rate.exe"], name="installed")
            try:
                state = wait_for("the installed program's window", lambda: (
                    process.poll() is None and
                    (s := session.probe(args.probe, "state"))["form"] and s["form"]["visible"]
                    and s), timeout=120)
                session.run(["xdotool", "windowactivate", "--sync", str(state["form"]["xid"])])
                session.run(["xdotool", "key", "alt+F4"])
                wait_for("the installed program to end", lambda: process.poll() is not None,
                         timeout=60)
                check(process.returncode == 0, f"exit code {process.returncode}")
            finally:
                if process.poll() is None:
                    process.kill()

            # The uninstaller copies itself away and goes on from there: wait for its result.
            session.run_logged("uninstaller", [WINE, INSTALL_DIR + r"\Uninstall.exe", "/S"],
                               timeout=300)
            wait_for("the uninstaller to remove the program and its Start-menu entry",
                     lambda: not os.path.exists(os.path.join(installed, "payout-rate.exe"))
                     and not os.path.exists(os.path.join(installed, "payoutcalc.exe"))
                     and not start_menu_entries(drive_c), timeout=120)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    return report(run, args)


if __name__ == "__main__":
    sys.exit(main())
