#!/usr/bin/env python3
"""Saves a picture of the demo's window, as the README shows it: runs scripts/demo on a display of
its own, with the end-to-end test's window manager and tray host, and writes the window with its
frame to the PNG named on the command line (docs/screenshot.png by default)."""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_e2e  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def demo_window(x):
    for window in (int(word) for word in x.xdotool("search", "--onlyvisible", "--class", "tovrin").split()):
        geometry = x.geometry(window)
        if geometry and geometry[2:4] == (457, 327):
            return window
    return None


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "screenshot.png")
    processes = run_e2e.Processes()
    scratch = tempfile.mkdtemp(prefix="tovrin-screenshot-")
    try:
        display_name = run_e2e.start_xvfb(processes, scratch)
        if not display_name:
            return run_e2e.SKIP
        desktop = run_e2e.Desktop(processes, display_name, scratch)
        runtime = os.path.join(scratch, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(desktop.env, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(scratch, "no-session-bus"))
        log = open(os.path.join(scratch, "demo.log"), "wb")
        processes.start(["bash", os.path.join(ROOT, "scripts", "demo")], env=env, stdout=log, stderr=log)
        window = run_e2e.wait_for(lambda: demo_window(desktop.x), 600)
        if not window:
            print("the demo's window did not show")
            return 1
        time.sleep(2)  # the first paint
        run_e2e.EndToEnd.save_screenshot(desktop.x, window, target)
        return 0
    finally:
        processes.stop_all()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
