#!/usr/bin/env python3
"""The real tovrin program on two desktops, each on an X server of its own (Xvfb): openbox with
trayer (an X11 notification area) and xfwm4 with xfce4-panel (a StatusNotifierItem notification
area on the session bus). On each it checks the tray icon (the theme's icon, its title), that a
click on the icon hides the window it shows in front, that the window comes back mapped, in its
normal state and in front after each way of minimising it (Ctrl+M, the window menu's Minimise, a
minimise by the window manager) and each way of bringing it back (a click on the tray icon, the tray
menu's Restore, the notification's "Show window", a second start), and that the accounts dialog is
a dialog of the window that Esc closes. On the first desktop it also reads the window's AT-SPI tree.
Last it starts the program on a Wayland compositor (weston, headless) and reads what it prints.

Each check prints PASS or FAIL; the last line counts them. Exit status 77 means Xvfb could not
start, so nothing was checked. Only processes started here are ended, each by its own pid. With
--shots DIR it saves a picture of each desktop and the AT-SPI tree it read there."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
from run_e2e import (SKIP, TICK, FeedServer, NotificationServer, Processes, Results, feed_document,  # noqa: E402
                     start_session_bus, start_xvfb, wait_for)
from xdisplay import OpenboxDesktop, XfceDesktop  # noqa: E402

TITLE = "Tovrin RSS"  # what desktops call the program
WAYLAND_PLUGIN = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ITEMS = [("Mango harvest", "http://site.tovrin-e2e.test/posts/mango"),
         ("Apple pie", "http://site.tovrin-e2e.test/posts/apple")]
HICOLOR_INDEX = "[Icon Theme]\nName=Hicolor\nDirectories={dirs}\n\n" + "".join(
    f"[{size}x{size}/apps]\nSize={size}\nType=Fixed\n\n" for size in ICON_SIZES)


def install_icons(share, resources):
    """Installs the program's icons into a hicolor theme under share, as the package does."""
    hicolor = os.path.join(share, "icons", "hicolor")
    for size in ICON_SIZES:
        folder = os.path.join(hicolor, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(os.path.join(resources, f"icon{size}.png"), os.path.join(folder, "tovrin.png"))
    with open(os.path.join(hicolor, "index.theme"), "w") as file:
        file.write(HICOLOR_INDEX.format(dirs=",".join(f"{size}x{size}/apps" for size in ICON_SIZES)))


class Session:
    """One desktop on a display of its own, with the feed server, the tests' notification server on
    the desktop's session bus and the program."""

    def __init__(self, test, desktop_class):
        self.test, self.check = test, test.results.check
        self.name = desktop_class.name
        self.scratch = os.path.join(test.scratch, self.name)
        for folder in ("home", "config", "data", "share", "runtime"):
            os.makedirs(os.path.join(self.scratch, folder), mode=0o700, exist_ok=True)
        install_icons(os.path.join(self.scratch, "share"), test.args.icons)
        self.display = start_xvfb(test.processes, self.scratch)
        if not self.display:
            raise SystemExit(SKIP)
        self.bus = start_session_bus(test.processes, self.scratch)
        env = dict(os.environ, DISPLAY=self.display, HOME=os.path.join(self.scratch, "home"),
                   DBUS_SESSION_BUS_ADDRESS=self.bus or "", XDG_RUNTIME_DIR=os.path.join(self.scratch, "runtime"),
                   XDG_DATA_DIRS=os.path.join(self.scratch, "share") + ":/usr/share")
        env.pop("XAUTHORITY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.desktop = desktop_class(test.processes.start, env, self.scratch)
        self.x = self.desktop.x
        self.notifications = NotificationServer(test.processes, test.args.notification_server, self.bus, self.scratch)
        self.program_env = dict(env, http_proxy=f"http://127.0.0.1:{test.server.port}", BROWSER="/bin/true",
                                QT_QPA_PLATFORM="xcb", XDG_CURRENT_DESKTOP="X-Generic", LANG="C.UTF-8",
                                XDG_CONFIG_HOME=os.path.join(self.scratch, "config"),
                                XDG_DATA_HOME=os.path.join(self.scratch, "data"),
                                XDG_DATA_DIRS=os.path.join(self.scratch, "share"))
        for name in ("no_proxy", "NO_PROXY", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                     "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"):
            self.program_env.pop(name, None)
        folder = os.path.join(self.scratch, "program")
        os.makedirs(folder)
        self.program_path = os.path.join(folder, "tovrin")
        shutil.copy2(test.args.program, self.program_path)

    def launch(self, env=None):
        log = open(os.path.join(self.scratch, "program.log"), "ab")
        return self.test.processes.start([self.program_path], env=env or self.program_env, cwd=self.scratch,
                                         stdout=log, stderr=log)

    def main_window(self, program):
        """The program's mapped window of the main window's starting size, 457 x 327."""
        for window in self.x.windows_of(program.pid, visible_only=True):
            geometry = self.x.geometry(window)
            if geometry and geometry[2:4] == (457, 327):
                return window
        return None

    def start(self):
        """Starts the program; returns (process, main window) or None with the failure counted."""
        check = self.check
        if not check(self.desktop.ready, f"{self.name}: the window manager and the notification area start"):
            return None
        if not check(self.notifications.ready, f"{self.name}: the tests' notification server is on the session bus"):
            return None
        program = self.launch()
        window = wait_for(lambda: self.main_window(program), 60, step=0.1)
        if not check(bool(window), f"{self.name}: the main window shows"):
            return None
        # Shown once the listing is in: the rows, and the first stamp read for the watch.
        time.sleep(2)
        return program, window

    def run(self):
        started = self.start()
        if not started:
            return
        program, window = started
        self.program, self.window = program, window
        self.check_tray_icon()
        self.save_screenshot("window")
        self.check_click_hides_the_active_window()
        for minimise in MINIMISE_WAYS:
            for restore in RESTORE_WAYS:
                self.check_cycle(minimise, restore)
        self.check_accounts_dialog()
        self.quit()

    # What the notification area shows.

    def tray_icon(self):
        return wait_for(self.desktop.tray_icon, 15)

    def check_tray_icon(self):
        check = self.check
        check(bool(self.tray_icon()), f"{self.name}: the program's icon is in the notification area")
        if self.desktop.status_notifier:
            items = wait_for(self.desktop.status_notifier_items, 10)
            item = items[0] if len(items) == 1 else None
            check(bool(item), f"{self.name}: the program registers one StatusNotifierItem", f"items {items!r}")
            if item:
                title, icon = self.desktop.item_property(item, "Title"), self.desktop.item_property(item, "IconName")
                check(title == TITLE and icon == "tovrin",
                      f"{self.name}: the item's title is \"{TITLE}\" and its icon the theme's \"tovrin\"",
                      f"title {title!r}, icon name {icon!r}")
        else:
            icons = self.desktop.tray_icon_windows()
            name = self.x.title(icons[0][0]) if len(icons) == 1 else None
            check(name == TITLE, f"{self.name}: one tray icon window, named \"{TITLE}\"",
                  f"{len(icons)} icons, name {name!r}")

    def click_tray_icon(self, button=1):
        centre = self.tray_icon()
        if not centre:
            return False
        self.x.xdotool("mousemove", "--sync", str(centre[0]), str(centre[1]))
        self.x.xdotool("click", str(button))
        return True

    # The window's state as the window system has it.

    def shown_in_front(self):
        x, window = self.x, self.window
        return x.is_viewable(window) and x.wm_state(window) == "Normal" and x.on_top(window)

    def describe(self):
        x, window = self.x, self.window
        geometry = x.geometry(window)
        return (f"map state {geometry[4] if geometry else 'gone'}, WM_STATE {x.wm_state(window)}, "
                f"WM_HINTS initial state {x.initial_state(window)}, on top {x.on_top(window)}, "
                f"active {x.active_window() == window}")

    def hidden(self):
        return wait_for(lambda: not self.x.is_viewable(self.window), 10)

    def check_click_hides_the_active_window(self):
        check = self.check
        self.x.xdotool("windowactivate", "--sync", str(self.window))
        wait_for(lambda: self.x.active_window() == self.window, 5)
        clicked = self.click_tray_icon()
        check(clicked and self.hidden(), f"{self.name}: a click on the tray icon hides the active window",
              self.describe())
        clicked = self.click_tray_icon()
        check(clicked and wait_for(self.shown_in_front, 10),
              f"{self.name}: the next click brings it back in front", self.describe())
        self.recover()

    # Minimise, and bring back.

    def minimise(self, way):
        x, window = self.x, self.window
        if way == "Ctrl+M":
            x.key(window, "ctrl+m")
        elif way == "the menu's Minimise":
            # A right click anywhere on the window opens its menu; Minimise stands just above Quit.
            wx, wy, width, height, _ = x.geometry(window)
            x.xdotool("windowactivate", "--sync", str(window))
            x.xdotool("mousemove", "--sync", str(wx + width // 2), str(wy + height // 2))
            x.xdotool("click", "3")
            time.sleep(0.8)
            x.xdotool("key", "Up", "Up", "Return")
        else:
            x.xdotool("windowminimize", str(window))

    def restore(self, way, notification):
        x = self.x
        if way == "a tray click":
            return self.click_tray_icon()
        if way == "the tray menu's Restore":
            # Restore is the menu's first entry, whichever program draws the menu (Qt for an X11
            # tray icon, the panel for a StatusNotifierItem).
            if not self.click_tray_icon(button=3):
                return False
            time.sleep(1)
            x.xdotool("key", "Down", "Return")
            return True
        if way == "the notification's \"Show window\"":
            if not notification:
                return False
            self.notifications.invoke(notification["id"], "show-window")
            return True
        second = self.launch()
        try:
            return second.wait(timeout=15) == 0
        except subprocess.TimeoutExpired:
            return False

    def check_cycle(self, minimise, restore):
        check = self.check
        notification = None
        if restore == RESTORE_WAYS[2]:
            # A change of the feed, told while the window is in the tray.
            seen = len(self.notifications.received)
            self.test.change_feed()
        self.minimise(minimise)
        hidden = self.hidden()
        check(hidden and self.x.wm_state(self.window) != "Normal",
              f"{self.name}: {minimise} hides the window to the tray", self.describe())
        if restore == RESTORE_WAYS[2]:
            received = wait_for(lambda: self.notifications.received[seen:], TICK + 8)
            notification = received[-1] if received else None
        restored = self.restore(restore, notification)
        shown = restored and wait_for(self.shown_in_front, 10)
        check(bool(shown), f"{self.name}: after {minimise}, {restore} maps the window in its normal state in front",
              ("the way back could not be taken: " if not restored else "") + self.describe())
        if shown:
            check(bool(wait_for(lambda: self.x.active_window() == self.window, 5)),
                  f"{self.name}: after {minimise} and {restore} the window has the focus", self.describe())
        self.recover()

    def recover(self):
        """Brings a window that a failed check left off the screen back for the checks that follow."""
        if self.shown_in_front():
            return
        self.launch().wait(timeout=15)
        if not wait_for(self.shown_in_front, 5):
            self.x.xdotool("windowmap", str(self.window))
            self.x.xdotool("windowactivate", str(self.window))
            wait_for(self.shown_in_front, 5)

    # The accounts dialog.

    def check_accounts_dialog(self):
        x, check, window = self.x, self.check, self.window
        x.key(window, "ctrl+l")
        dialogs = wait_for(lambda: [w for w in x.windows_of(self.program.pid, visible_only=True)
                                    if x.title(w) == "RSS Accounts"], 10)
        if not check(len(dialogs) == 1, f"{self.name}: Ctrl+L opens the accounts dialog", f"{dialogs!r}"):
            return
        dialog = dialogs[0]
        owner = x.window_property(dialog, "WM_TRANSIENT_FOR")
        kind = x.window_property(dialog, "_NET_WM_WINDOW_TYPE") or ""
        icon = x.window_property(dialog, "_NET_WM_ICON")
        check(owner is not None and int(owner, 16) == window and "DIALOG" in kind and bool(icon),
              f"{self.name}: it is a dialog of the main window with the program's icon",
              f"transient for {owner}, type {kind}, icon {'set' if icon else 'none'}")
        time.sleep(1)  # its first paint
        self.save_screenshot("accounts")
        # The window manager minimises the dialog with the window; it must come back with it.
        x.key(window, "ctrl+m")
        self.hidden()
        self.click_tray_icon()
        back = wait_for(lambda: x.is_viewable(window) and x.is_viewable(dialog) and x.wm_state(dialog) == "Normal", 10)
        check(bool(back),
              f"{self.name}: the dialog goes to the tray with the window and comes back with it",
              f"window: {self.describe()}; dialog: WM_STATE {x.wm_state(dialog)}")
        x.key(dialog, "Escape")
        check(bool(wait_for(lambda: not x.is_viewable(dialog), 5)), f"{self.name}: Esc closes the accounts dialog")

    def quit(self):
        self.x.key(self.window, "ctrl+q")
        try:
            self.program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.check(False, f"{self.name}: Ctrl+Q ends the program")

    # What a screen reader reads.

    def check_accessibility(self):
        check = self.check
        why = atspi.missing()
        if not check(why is None, "the AT-SPI tools are installed", why or ""):
            return
        log = open(os.path.join(self.scratch, "atspi.log"), "wb")
        # The desktop's environment: the bus launcher reads the desktop's settings schemas.
        bus = atspi.AccessibilityBus(self.test.processes.start, self.desktop.env, log)
        if not check(bus.ready, "the accessibility bus starts on the session bus"):
            return
        program = self.launch(atspi.program_env(self.program_env))
        window = wait_for(lambda: self.main_window(program), 60, step=0.1)
        tree = bus.tree(program.pid) if window else None
        if not check(bool(tree), "the program's windows are on the accessibility bus"):
            return
        if self.test.args.shots:
            with open(os.path.join(self.test.args.shots, "atspi-tree.json"), "w") as file:
                json.dump(tree, file, indent=1)
        nodes = [node for window in tree for node in atspi.walk(window)]
        banner = [node for node in nodes if node["name"] in ("Tovrin", "RSS", "1.0", "Tovrin RSS 1.0")]
        check([node["name"] for node in banner] == ["Tovrin RSS 1.0"],
              "the banner reads as one name, \"Tovrin RSS 1.0\"", f"found {[node['name'] for node in banner]!r}")
        lists = [node for node in nodes if node["role"] == "list"]
        check(not lists, "the hidden link list is not exposed",
              f"{len(lists)} lists, of {[len(node.get('children', [])) for node in lists]} entries")
        os.kill(program.pid, 15)
        program.wait(timeout=10)

    def save_screenshot(self, what):
        if self.test.args.shots:
            os.makedirs(self.test.args.shots, exist_ok=True)
            path = os.path.join(self.test.args.shots, f"{self.name}-{what}.png")
            self.x.screenshot().write_png(path)
            print(f"screenshot saved to {path}")


MINIMISE_WAYS = ("Ctrl+M", "the menu's Minimise", "a minimise by the window manager")
RESTORE_WAYS = ("a tray click", "the tray menu's Restore", "the notification's \"Show window\"", "a second start")


class DesktopsTest:
    def __init__(self, args, scratch, processes):
        self.args, self.scratch, self.processes = args, scratch, processes
        self.results = Results()
        self.server = FeedServer(processes, args.feed_server)
        self.changes = 0
        self.server.set_feed(feed_document(ITEMS), self.stamp())

    def stamp(self):
        return f"Mon, 14 Dec 2026 10:{self.changes:02d}:00 GMT"

    def change_feed(self):
        self.changes += 1
        self.server.set_feed(feed_document(ITEMS), self.stamp())

    def check_wayland(self):
        """The program on a Wayland compositor (weston, headless, no tray): it starts, keeps running
        and prints nothing, where Qt's tray icon used to warn at every start."""
        check = self.results.check
        missing = [name for name, there in (("weston", shutil.which("weston")),
                                            ("Qt's Wayland plugin", os.path.exists(WAYLAND_PLUGIN))) if not there]
        if not check(not missing, "wayland: weston and Qt's Wayland plugin are installed", ", ".join(missing)):
            return
        scratch = os.path.join(self.scratch, "wayland")
        runtime = os.path.join(scratch, "runtime")
        os.makedirs(runtime, mode=0o700)
        log = open(os.path.join(scratch, "weston.log"), "wb")
        self.processes.start(["weston", "--backend=headless-backend.so", "--socket=tovrin-e2e", "--idle-time=0"],
                             env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdout=log, stderr=log)
        if not check(bool(wait_for(lambda: os.path.exists(os.path.join(runtime, "tovrin-e2e")), 20)),
                     "wayland: weston starts"):
            return
        env = dict(os.environ, WAYLAND_DISPLAY="tovrin-e2e", QT_QPA_PLATFORM="wayland", XDG_RUNTIME_DIR=runtime,
                   HOME=scratch, LANG="C.UTF-8", http_proxy=f"http://127.0.0.1:{self.server.port}",
                   DBUS_SESSION_BUS_ADDRESS=start_session_bus(self.processes, scratch) or "")
        for name in ("DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORMTHEME", "no_proxy", "NO_PROXY"):
            env.pop(name, None)
        output = os.path.join(scratch, "program.log")
        program = self.processes.start([self.args.program], env=env, cwd=scratch, stdout=open(output, "wb"),
                                       stderr=subprocess.STDOUT)
        time.sleep(5)
        running = program.poll() is None
        with open(output, errors="replace") as file:
            printed = file.read().strip()
        check(running, "wayland: the program starts and keeps running", f"ended with {program.returncode}")
        check(not printed, "wayland: it prints nothing at start", printed[-500:])

    def run(self):
        for desktop_class in (OpenboxDesktop, XfceDesktop):
            if self.args.desktop and desktop_class.name not in self.args.desktop:
                continue
            missing = getattr(desktop_class, "available", lambda: [])()
            if not self.results.check(not missing, f"{desktop_class.name}: its programs are installed",
                                      " ".join(missing)):
                continue
            began = time.monotonic()
            session = Session(self, desktop_class)
            try:
                session.run()
                if desktop_class is OpenboxDesktop:
                    session.check_accessibility()
            except Exception as error:  # a broken step is a failed check, never a hang or a lost summary
                self.results.check(False, f"{session.name}: the run went on to the end: "
                                          f"{type(error).__name__}: {error}")
            print(f"{session.name}: checked in {time.monotonic() - began:.0f} s", flush=True)
        if not self.args.desktop or "wayland" in self.args.desktop:
            self.check_wayland()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the tovrin binary, built with the tests' branding")
    parser.add_argument("--feed-server", required=True, help="the tests' loopback_server.py")
    parser.add_argument("--notification-server", required=True, help="the tests' tovrin_notification_server")
    parser.add_argument("--icons", required=True, help="the folder of the icon's PNGs, iconSIZE.png")
    parser.add_argument("--shots", help="a folder for a picture of each desktop and the AT-SPI tree")
    parser.add_argument("--desktop", action="append", choices=("openbox", "xfce", "wayland"),
                        help="run on this desktop only (repeatable); all by default")
    args = parser.parse_args()

    missing = [tool for tool in ("openbox", "trayer", "xdotool", "xprop", "xwininfo", "xwd", "dbus-daemon")
               if not shutil.which(tool)]
    if missing:
        print("FAIL tools missing: " + " ".join(missing) + "\n0 passed, 1 failed")
        return 1
    processes = Processes()
    scratch = tempfile.mkdtemp(prefix="tovrin-e2e-desktops-")
    try:
        test = DesktopsTest(args, scratch, processes)
        try:
            test.run()
        except SystemExit as stop:
            if stop.code == SKIP:
                return SKIP
            raise
        return test.results.summary()
    finally:
        processes.stop_all()
        if os.environ.get("TOVRIN_E2E_KEEP"):
            print(f"kept {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
