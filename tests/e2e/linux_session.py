"""The Linux desktop for end-to-end runs: the X session of tests/support with a session bus and
the accessibility bus, started before the window manager, and the window manager's notion of
the active window."""

import os
import subprocess

from x_session import Failure, Pending, XSession, wait_for


class Session(XSession):
    TOOLS = XSession.TOOLS + ("dbus-daemon", "dbus-send")

    def _before_window_manager(self):
        bus = "unix:path=" + os.path.join(self.runtime, "bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._spawn_and_read("dbus-daemon", lambda fd: [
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
