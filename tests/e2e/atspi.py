#!/usr/bin/env python3
"""What a screen reader sees of a program: its AT-SPI tree.

AccessibilityBus starts the desktop's accessibility bus (at-spi-bus-launcher, which starts its own
dbus-daemon and the registry) on a session bus of the caller's; a Qt program started with
program_env() on that session bus puts its windows on it. tree() dumps the program's windows as
JSON, one node per accessible object: {"role", "name", "description", "states", "children"}.

Run as `atspi.py PID` (with DISPLAY and DBUS_SESSION_BUS_ADDRESS set) it prints that JSON; the
dump runs in a process of its own because pyatspi connects to the bus of its environment when it
is imported."""
import json
import os
import shutil
import subprocess
import sys
import time

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Enough for the main window; a list of many rows stops at this many children.
MAX_CHILDREN = 200


def missing():
    """Why no AT-SPI tree can be read here, or None."""
    if not os.access(LAUNCHER, os.X_OK):
        return "at-spi-bus-launcher is not installed (Debian package at-spi2-core)"
    result = subprocess.run([sys.executable, "-c", "import pyatspi"], capture_output=True)
    if result.returncode != 0:
        return "pyatspi is not installed (Debian package python3-pyatspi)"
    if not shutil.which("dbus-send"):
        return "dbus-send is not installed"
    return None


def program_env(env):
    """The environment of a Qt program whose widgets are to be read: Qt's bridge switched on even
    where no screen reader has asked for it."""
    return dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")


class AccessibilityBus:
    """at-spi-bus-launcher on the session bus of env; start runs a command as the caller's process
    list does. ready says whether the bus answers."""

    def __init__(self, start, env, log):
        self.env = env
        start([LAUNCHER, "--launch-immediately"], env=env, stdout=log, stderr=log)
        deadline = time.monotonic() + 20
        self.ready = False
        while time.monotonic() < deadline and not self.ready:
            self.ready = self.address() is not None
            time.sleep(0.2)

    def address(self):
        result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                 "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, text=True, timeout=10)
        if result.returncode != 0 or "string" not in result.stdout:
            return None
        return result.stdout.split('string "', 1)[1].rsplit('"', 1)[0] or None

    def tree(self, pid, timeout=30):
        """The windows of process pid as nodes, or None when the program is not on the bus."""
        result = subprocess.run([sys.executable, os.path.abspath(__file__), str(pid)], env=self.env,
                                capture_output=True, text=True, timeout=timeout)
        return json.loads(result.stdout) if result.returncode == 0 and result.stdout.strip() else None


def walk(node):
    """Every node of a dumped tree, the root first."""
    yield node
    for child in node.get("children", []):
        yield from walk(child)


def _dump(accessible, depth=0):
    import pyatspi  # noqa: F401  (loads the Atspi bindings)
    node = {"role": accessible.getRoleName(), "name": accessible.name or "",
            "description": accessible.description or "",
            "states": sorted(state.value_nick for state in accessible.getState().getStates())}
    if depth < 12:
        count = min(accessible.childCount, MAX_CHILDREN)
        node["children"] = [_dump(accessible.getChildAtIndex(i), depth + 1) for i in range(count)
                            if accessible.getChildAtIndex(i) is not None]
    return node


def _print_tree(pid):
    import pyatspi
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is not None and application.get_process_id() == pid:
                print(json.dumps([_dump(window) for window in application]))
                return 0
        time.sleep(0.5)
    return 1


if __name__ == "__main__":
    sys.exit(_print_tree(int(sys.argv[1])))
