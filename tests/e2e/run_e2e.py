#!/usr/bin/env python3
"""Drives the real tovrin program from outside its process, the way a user meets it.

It starts its own X server (Xvfb), window manager (openbox), tray host (trayer), bell listener,
feed server and a session bus with the tests' notification server on it, then runs the program, branded with a record whose feed host only that server
answers (reached through http_proxy), with BROWSER set to a script that records what it is given.
Each check prints PASS or FAIL; the last line counts them. Exit status 77 means Xvfb could not
start, so nothing was checked. Only processes started here are ended, each by its own pid.

With --screenshot PATH it also saves a picture of the window as it first shows the feed; with
--shots DIR, pictures of the slow start and of an unavailable feed as well."""
import argparse
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdisplay import Display  # noqa: E402

SKIP = 77
TICK = 9.0  # the change watch's interval, seconds
FIRST_STAMP = "Mon, 14 Dec 2026 10:00:00 GMT"
LATER_STAMP = "Mon, 14 Dec 2026 10:05:00 GMT"
RECOVERED_STAMP = "Mon, 14 Dec 2026 10:05:07 GMT"  # the same minute as LATER_STAMP: the stamp on show stays
SLOW_START_MS = 4000  # how long the feed host keeps its first answers back
BOX_TITLE = "Tovrin RSS"  # the caption of the program's message boxes
SAFE_TITLES = ["Mango harvest", "Apple pie", "Zebra crossing"]
# The items a change of the feed brings, newest first: (title, link, day of December).
ARRIVALS = [("Newest arrival", "http://site.tovrin-e2e.test/posts/newest", 20),
            ("Second arrival", "http://site.tovrin-e2e.test/posts/second", 19)]
# A session bus that starts no services: only the tests' own server answers for notifications.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir={folder}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
"""


def feed_items(scratch):
    """(title, link) of each item in feed order. The file: link names a real file, so that an
    xdg-open handed it would go on to the browser and the recorder would see it."""
    target = os.path.join(scratch, "local-page.tovrin-e2e")
    with open(target, "wb") as file:
        file.write(b"\x00\x01 not for opening")
    items = [(title, f"http://site.tovrin-e2e.test/posts/{title.split()[0].lower()}") for title in SAFE_TITLES]
    return items + [("Kiwi local file", "file://" + target), ("Lemon script", "javascript:alert(document.cookie)")]


def feed_document(items, arrivals=()):
    entries = "".join(
        f"<item><title>{title}</title><link>{link}</link>"
        f"<pubDate>{day:02d} Dec 2026 08:00:00 GMT</pubDate></item>\n" for title, link, day in arrivals)
    entries += "".join(
        f"<item><title>{title}</title><link>{link}</link>"
        f"<pubDate>Mon, {10 + n:02d} Dec 2026 08:00:00 GMT</pubDate></item>\n" for n, (title, link) in enumerate(items))
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
            "<title>Tovrin End-to-End</title><link>http://site.tovrin-e2e.test/</link>"
            f"<description>Items for the end-to-end test</description>\n{entries}</channel></rss>\n").encode()


class Results:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, ok, message, detail=""):
        print(("PASS " if ok else "FAIL ") + message + (f" ({detail})" if detail and not ok else ""), flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        return ok

    def summary(self):
        print(f"{self.passed} passed, {self.failed} failed")
        return 1 if self.failed else 0


class Processes:
    """Every process started here, ended in reverse order, each by its pid and its group."""

    def __init__(self):
        self.started = []

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.started):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()


def wait_for(condition, timeout, step=0.2):
    """Polls condition until it gives a true value or timeout seconds pass; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(step)


def start_xvfb(processes, scratch):
    """Starts Xvfb on a free display; returns the display name or None with the reason printed."""
    if not shutil.which("Xvfb"):
        print("SKIP: Xvfb is not installed")
        return None
    read_end, write_end = os.pipe()
    server = processes.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              "+extension", "XKEYBOARD"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                             stderr=open(os.path.join(scratch, "xvfb.log"), "wb"))
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 30
    os.set_blocking(read_end, False)
    while time.monotonic() < deadline and not number.endswith(b"\n") and server.poll() is None:
        try:
            number += os.read(read_end, 16)
        except BlockingIOError:
            time.sleep(0.1)
    os.close(read_end)
    if not number.strip().isdigit():
        with open(os.path.join(scratch, "xvfb.log"), "rb") as log:
            print("SKIP: Xvfb cannot start here: " + log.read().decode(errors="replace").strip()[-500:])
        return None
    return ":" + number.strip().decode()


class FeedServer:
    """The project's loopback server, acting as the proxy through which the program reaches its feed host."""

    def __init__(self, processes, script):
        self.process = processes.start([sys.executable, script], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline().decode().split()
        self.port = int(line[1])

    def set_feed(self, body, stamp, delay_ms=0):
        """Serves body as the feed, after delay_ms of silence."""
        self.body = body
        self.set_route({"status": 200, "headers": [["Content-Type", "application/rss+xml"], ["Last-Modified", stamp]],
                        "body_b64": base64.b64encode(body).decode(), "delay_ms": delay_ms})

    def set_route(self, route):
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/_control/route?path=/feed.xml",
                                         data=json.dumps(route).encode(), method="PUT")
        urllib.request.urlopen(request, timeout=10).read()

    def wait_for_next_request(self, timeout=TICK + 6):
        """Returns once a request arrives after this call (the next check), or False after timeout."""
        seen = len(self.requests())
        return bool(wait_for(lambda: len(self.requests()) > seen, timeout, 0.05))

    def requests(self):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/_control/log", timeout=10) as reply:
            return json.loads(reply.read())


def start_session_bus(processes, scratch):
    """A dbus-daemon of the test's own; returns its address, or None with the reason printed."""
    if not shutil.which("dbus-daemon"):
        print("dbus-daemon is not installed")
        return None
    folder = os.path.join(scratch, "bus")
    os.makedirs(folder)
    config = os.path.join(folder, "bus.conf")
    with open(config, "w") as file:
        file.write(BUS_CONFIG.format(folder=folder))
    daemon = processes.start(["dbus-daemon", "--nofork", "--print-address", "--config-file", config],
                             stdout=subprocess.PIPE, stderr=open(os.path.join(scratch, "dbus.log"), "wb"))
    address = daemon.stdout.readline().decode().strip()
    return address or None


class NotificationServer:
    """The tests' notification server on the session bus: each Notify call it received, and clicks."""

    def __init__(self, processes, program, bus_address, scratch):
        self.received = []
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus_address, QT_QPA_PLATFORM="offscreen")
        self.process = processes.start([program], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=open(os.path.join(scratch, "notifications.log"), "wb"))
        self.ready = self.process.stdout.readline().strip() == b"ready"
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.received.append(json.loads(line))

    def invoke(self, notification_id, action):
        self.process.stdin.write(f"invoke {notification_id} {action}\n".encode())
        self.process.stdin.flush()


class BellCounter:
    def __init__(self, processes, listener, env):
        self.count = 0
        self.process = processes.start([listener], env=env, stdout=subprocess.PIPE)
        self.ready = self.process.stdout.readline().strip() == b"ready"
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            if line.strip() == b"bell":
                self.count += 1


class Recorder:
    """The BROWSER script: appends each address it is given to a file, one a line."""

    def __init__(self, scratch):
        self.log = os.path.join(scratch, "opened.txt")
        self.script = os.path.join(scratch, "record-browser")
        with open(self.script, "w") as file:
            file.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.log}'\n")
        os.chmod(self.script, 0o755)

    def lines(self):
        try:
            with open(self.log) as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def next_after(self, seen, timeout=10):
        """The first address recorded after `seen` addresses, or None."""
        lines = wait_for(lambda: self.lines()[seen:], timeout)
        return lines[0] if lines else None


class Desktop:
    """The display, the window manager and the tray host, with what the checks ask of them."""

    def __init__(self, processes, display_name, scratch):
        self.env = dict(os.environ, DISPLAY=display_name, HOME=os.path.join(scratch, "home"))
        self.env.pop("XAUTHORITY", None)
        self.x = Display(self.env)
        log = open(os.path.join(scratch, "desktop.log"), "wb")
        processes.start(["openbox", "--sm-disable"], env=self.env, stdout=log, stderr=log)
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x.run("xprop", "-root"), 20)
        processes.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                         "--SetDockType", "true", "--expand", "true", "--transparent", "false"],
                        env=self.env, stdout=log, stderr=log)
        wait_for(lambda: self.x.xdotool("search", "--class", "trayer").strip(), 20)
        time.sleep(1)  # the tray host takes the tray selection just after its window shows

    def tray_icons(self):
        """The program's windows that the tray host has embedded: [(id, x, y, width, height)]."""
        return self.x.embedded_in('"trayer"', '"tovrin"')


class ItemList:
    """Where the rows and the header of the window's item list are on the screen, found from a
    screenshot: each line of ink in the "Serial" column is the header's caption or a row's serial."""
    LIST_TOP, LIST_HEIGHT, SERIAL_WIDTH, MESSAGE_LEFT, MESSAGE_WIDTH = 48, 257, 46, 46, 242

    def __init__(self, x, window):
        self.x, self.window = x, window
        self.left, self.top = x.geometry(window)[:2]
        self.top += self.LIST_TOP
        shot = self.shot()
        bands = shot.ink_bands(4, self.SERIAL_WIDTH - 4, 2, self.LIST_HEIGHT - 2)
        self.header_y = self.top + 2 + (bands[0][0] + bands[0][1]) // 2 if bands else None
        self.rows = [(first + 2, last + 2) for first, last in bands[1:]]
        self.titles = [self.title_mask(shot, row) for row in range(len(self.rows))]

    def shot(self):
        return self.x.screenshot().crop(self.left, self.top, 457, self.LIST_HEIGHT)

    def title_mask(self, shot, row):
        first, last = self.rows[row]
        return shot.ink_mask(self.MESSAGE_LEFT + 4, self.MESSAGE_LEFT + self.MESSAGE_WIDTH - 4, first - 3, last + 3)

    def click_row(self, row):
        first, last = self.rows[row]
        self.x.click(self.left + self.MESSAGE_LEFT + 60, self.top + (first + last) // 2)

    def click_header(self, column_left, column_width):
        self.x.click(self.left + column_left + column_width // 2, self.header_y)

    def item_shown_in_row(self, row):
        """Which row of the first screenshot shows the same title as `row` shows now (by title picture)."""
        mask = self.title_mask(self.shot(), row)

        def likeness(other):
            return len(mask & other) / max(1, len(mask | other))

        scores = [likeness(other) for other in self.titles]
        return max(range(len(scores)), key=scores.__getitem__) if scores else None


class EndToEnd:
    def __init__(self, args, scratch, processes):
        self.args, self.scratch, self.processes = args, scratch, processes
        self.results = Results()
        with open(args.branding, "rb") as file:
            self.record = file.read().decode().split(":")
        self.items = feed_items(scratch)

    def run(self, display_name):
        desktop = Desktop(self.processes, display_name, self.scratch)
        x = desktop.x
        bells = BellCounter(self.processes, self.args.bell_listener, desktop.env)
        server = FeedServer(self.processes, self.args.feed_server)
        # A slow host: the listing and the first stamp each wait SLOW_START_MS for their answer.
        server.set_feed(feed_document(self.items), FIRST_STAMP, delay_ms=SLOW_START_MS)
        recorder = Recorder(self.scratch)
        bus = start_session_bus(self.processes, self.scratch)
        check = self.results.check
        if not check(bool(bus), "a session bus of the test's own starts"):
            return
        notifications = NotificationServer(self.processes, self.args.notification_server, bus, self.scratch)
        check(notifications.ready, "the test's notification server is on the session bus")
        launched = time.monotonic()
        program = self.start_program(desktop, server, recorder, bus)
        check(bells.ready, "the bell listener watches the display's bell")

        window = wait_for(lambda: self.main_window(x, program), 60, step=0.05)
        if not check(bool(window), "the main window shows"):
            return
        print(f"start-up against a host that answers after {SLOW_START_MS} ms: window mapped after "
              f"{time.monotonic() - launched:.2f} s")
        self.check_slow_start(x, window, launched)
        server.set_feed(feed_document(self.items), FIRST_STAMP)
        time.sleep(SLOW_START_MS / 1000 + 1)  # the first stamp's answer
        shown_at = time.monotonic()
        check(x.title(window) == self.record[1], f"the window's title is the record's blogTitle \"{self.record[1]}\"",
              f"title {x.title(window)!r}")
        check(len(wait_for(lambda: desktop.tray_icons(), 10)) == 1, "one tray icon is embedded",
              f"{len(desktop.tray_icons())} embedded")
        if self.args.screenshot:
            self.save_screenshot(x, window, self.args.screenshot)

        rows = ItemList(x, window)
        listed = check(len(rows.rows) == len(self.items), f"the item list shows {len(self.items)} rows",
                       f"{len(rows.rows)} rows found on the screen")
        if listed:
            self.check_row_clicks(rows, recorder)
        else:
            for message in ("a click on a row opens its link", "rows whose links are file: and javascript: open nothing",
                            "after a header click, a click on a row opens the link shown"):
                check(False, message, "not tried without the rows")
        self.check_bells(server, bells, shown_at)
        self.check_notification(notifications, recorder)
        self.check_outage(desktop, window, program, server, bells)
        self.check_minimise(desktop, window, "ctrl+m", "Ctrl+M")
        self.check_minimise(desktop, window, None, "a minimise by the window manager")
        self.check_key_during_a_check(desktop, window, server)
        self.check_second_start(desktop, window)
        self.check_keys(desktop, window, program, bells, server)
        self.check_start_after_kill(desktop)

    def start_program(self, desktop, server, recorder, bus):
        """Copies the program into a folder of its own (its list file lives beside it) and starts it."""
        folder = os.path.join(self.scratch, "program")
        os.makedirs(folder)
        self.program = os.path.join(folder, "tovrin")
        shutil.copy2(self.args.program, self.program)
        with open(os.path.join(folder, "listxml.txt"), "wb") as file:
            file.write(b"http://feed.tovrin-e2e.test/feed.xml\r\n")
        self.program_env = dict(desktop.env, http_proxy=f"http://127.0.0.1:{server.port}", BROWSER=recorder.script,
                   QT_QPA_PLATFORM="xcb", XDG_CURRENT_DESKTOP="X-Generic", LANG="C.UTF-8",
                   XDG_CONFIG_HOME=os.path.join(self.scratch, "config"),
                   XDG_DATA_HOME=os.path.join(self.scratch, "data"), XDG_DATA_DIRS=os.path.join(self.scratch, "share"),
                   XDG_RUNTIME_DIR=self.runtime_dir(),
                   # The bus has no status-notifier host, so Qt uses the X11 tray that trayer offers.
                   DBUS_SESSION_BUS_ADDRESS=bus)
        for name in ("no_proxy", "NO_PROXY", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                     "QT_QPA_PLATFORMTHEME", "WAYLAND_DISPLAY"):
            self.program_env.pop(name, None)
        return self.launch()

    def launch(self):
        log = open(os.path.join(self.scratch, "program.log"), "ab")
        return self.processes.start([self.program], env=self.program_env, cwd=self.scratch, stdout=log, stderr=log)

    def runtime_dir(self):
        path = os.path.join(self.scratch, "runtime")
        os.makedirs(path, mode=0o700, exist_ok=True)
        return path

    def main_window(self, x, program):
        """The program's shown window of the main window's size, 457 x 327."""
        for window in x.windows_of(program.pid, visible_only=True):
            geometry = x.geometry(window)
            if geometry and geometry[2:4] == (457, 327):
                return window
        return None

    @staticmethod
    def save_screenshot(x, window, path):
        """Writes the window with its frame to a PNG."""
        left, right, top, bottom = x.frame_extents(window)
        wx, wy, width, height, _ = x.geometry(window)
        x.screenshot().crop(wx - left, wy - top, width + left + right, height + top + bottom).write_png(path)
        print(f"screenshot saved to {path}")

    def check_row_clicks(self, rows, recorder):
        check = self.results.check
        seen = len(recorder.lines())
        rows.click_row(1)
        opened = recorder.next_after(seen)
        check(opened == self.items[1][1], "a click on row 2 opens that item's link", f"opened {opened!r}")

        seen = len(recorder.lines())
        rows.click_row(3)
        rows.click_row(4)
        time.sleep(3)
        check(recorder.lines()[seen:] == [], "rows whose links are file: and javascript: open nothing",
              f"opened {recorder.lines()[seen:]!r}")

        rows.click_header(ItemList.MESSAGE_LEFT, ItemList.MESSAGE_WIDTH)
        time.sleep(1)
        shown = rows.item_shown_in_row(0)
        seen = len(recorder.lines())
        rows.click_row(0)
        opened = recorder.next_after(seen)
        expected = self.items[shown][1] if shown is not None else None
        check(shown is not None and opened == expected and shown != 0,
              "after a click on the \"Message\" header, a click on row 1 opens the link of the item shown there",
              f"row 1 shows item {None if shown is None else shown + 1}, opened {opened!r}")

    def check_bells(self, server, bells, shown_at):
        check = self.results.check
        # One whole tick with the same stamp first: a watch that lost the first stamp beeps there.
        time.sleep(max(0.0, shown_at + TICK + 2 - time.monotonic()))
        check(bells.count == 0, "no bell while the feed's Last-modified stays the same", f"{bells.count} bells")
        before = bells.count
        self.stamp = LATER_STAMP
        server.set_feed(feed_document(self.items, ARRIVALS), self.stamp)
        wait_for(lambda: bells.count >= before + 2, TICK + 6)
        time.sleep(1.5)
        self.change_rang_twice = check(bells.count - before == 2,
                                       "a change of the feed's Last-modified rings exactly two bells within one tick",
                                       f"{bells.count - before} bells")
        self.bells_after_change = bells.count
        # A refresh from now on lists the arrivals too.
        self.items = [(title, link) for title, link, _ in ARRIVALS] + self.items

    def check_notification(self, notifications, recorder):
        check = self.results.check
        received = wait_for(lambda: notifications.received, 5)
        shown = received[0] if received else {}
        expected = "\n".join(title for title, _, _ in ARRIVALS)
        check(len(received) == 1 and shown.get("summary") == self.record[1] and shown.get("body") == expected,
              "the change gives one notification: the blog's title, and the new items' titles newest first",
              f"received {received!r}")
        check("show-window" in shown.get("actions", []) and shown.get("app_icon") == "tovrin",
              "the notification carries the program's icon and a \"Show window\" action", f"received {shown!r}")
        if not shown:
            check(False, "a click on the notification opens the newest item's link", "no notification")
            return
        seen = len(recorder.lines())
        notifications.invoke(shown["id"], "default")
        opened = recorder.next_after(seen)
        check(opened == ARRIVALS[0][1], "a click on the notification opens the newest item's link",
              f"opened {opened!r}")

    def check_second_start(self, desktop, window):
        x, check = desktop.x, self.results.check
        x.xdotool("windowminimize", str(window))
        hidden = wait_for(lambda: not x.is_viewable(window), 10)
        started = time.monotonic()
        second = self.launch()
        try:
            status = second.wait(timeout=10)
        except subprocess.TimeoutExpired:
            status = None
        elapsed = time.monotonic() - started
        check(status == 0 and elapsed < 1.0, "a second start ends with status 0 within a second",
              f"status {status}, {elapsed:.2f} s")
        shown = wait_for(lambda: x.is_viewable(window), 5)
        check(hidden and shown, "the second start brings the first window back from the tray",
              "the window was not hidden first" if not hidden else "the window stays unmapped")
        if not x.is_viewable(window):
            x.xdotool("windowmap", str(window))
            wait_for(lambda: x.is_viewable(window), 5)

    def check_start_after_kill(self, desktop):
        x, check = desktop.x, self.results.check
        first = self.launch()
        if not check(bool(wait_for(lambda: self.main_window(x, first), 60)), "the program starts again after Ctrl+Q"):
            return
        os.kill(first.pid, signal.SIGKILL)
        first.wait()
        again = self.launch()
        window = wait_for(lambda: self.main_window(x, again), 60)
        check(bool(window) and again.poll() is None, "after a kill -9, a new start shows its window",
              "no window" if not window else f"the process ended with {again.returncode}")
        later = self.launch()
        try:
            status = later.wait(timeout=10)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, "that start took the killed one's socket over: a further start ends with status 0",
              f"status {status}")

    def check_slow_start(self, x, window, launched):
        """The window is on the screen while the slow host keeps the rows back, and the rows come later."""
        check = self.results.check
        def painted_without_rows():
            shown = ItemList(x, window)
            return shown if shown.header_y and not shown.rows else None

        # Polled: on a loaded machine the first paint can come a while after the window is mapped.
        early = wait_for(painted_without_rows, SLOW_START_MS / 2000, step=0.1)
        check(bool(early) and time.monotonic() - launched < SLOW_START_MS / 1000,
              "against a slow host the window shows its list, without rows, before the host answers",
              f"{len(ItemList(x, window).rows)} rows found early")
        self.save_shot(x, window, "slow-start.png")
        rows = wait_for(lambda: len(ItemList(x, window).rows) == len(self.items), SLOW_START_MS / 1000 + 10)
        check(rows, "the rows come once the slow host answers")
        print(f"start-up against a host that answers after {SLOW_START_MS} ms: rows shown after "
              f"{time.monotonic() - launched:.2f} s")

    def boxes(self, x, program):
        # Dialogs only: the tray icon's window bears the program's title too.
        return [w for w in x.windows_of(program.pid, visible_only=True) if x.title(w) == BOX_TITLE
                and "_NET_WM_WINDOW_TYPE_DIALOG" in x.run("xprop", "-id", str(w), "_NET_WM_WINDOW_TYPE")]

    def check_outage(self, desktop, window, program, server, bells):
        """Several failed ticks show one box; F5 meanwhile says why the feed is unavailable; the first
        good check after it ends the outage and beeps for the changed Last-modified."""
        x, check = desktop.x, self.results.check
        body = server.body
        server.set_route({"status": 502, "reason": "Bad Gateway", "body_b64": ""})
        box = wait_for(lambda: self.boxes(x, program), TICK + 6)
        check(len(box) == 1, "a failed check shows one message box", f"{len(box)} boxes")
        if not box:
            return
        x.key(box[0], "Return")
        wait_for(lambda: not self.boxes(x, program), 5)
        x.key(window, "F5")
        time.sleep(2)
        self.save_shot(x, window, "unavailable.png")
        rows = ItemList(x, window)
        check(len(rows.rows) == 1, "F5 during the outage lists the one row \"Feed Unavailable\"",
              f"{len(rows.rows)} rows")
        seen = set()
        deadline = time.monotonic() + 2 * TICK + 2
        while time.monotonic() < deadline:
            seen.update(self.boxes(x, program))
            time.sleep(0.3)
        check(not seen, "the failed checks after it show no further box", f"{len(seen)} more boxes")
        before = bells.count
        self.stamp = RECOVERED_STAMP
        server.set_feed(body, self.stamp)
        wait_for(lambda: bells.count >= before + 2, TICK + 6)
        time.sleep(1)
        self.change_rang_twice = check(bells.count - before == 2 and not self.boxes(x, program),
                                       "after the outage, a change within the same minute rings two bells",
                                       f"{bells.count - before} bells")
        self.bells_after_change = bells.count

    def save_shot(self, x, window, name):
        if self.args.shots:
            os.makedirs(self.args.shots, exist_ok=True)
            self.save_screenshot(x, window, os.path.join(self.args.shots, name))

    def check_minimise(self, desktop, window, keys, how):
        x, check = desktop.x, self.results.check
        if keys:
            x.key(window, keys)
        else:
            x.xdotool("windowminimize", str(window))
        hidden = wait_for(lambda: not x.is_viewable(window), 10)
        icons = desktop.tray_icons()
        check(hidden and len(icons) == 1, f"{how} unmaps the window and the tray icon stays",
              f"window {'unmapped' if hidden else 'still shown'}, {len(icons)} tray icons")
        shown = False
        if hidden and icons:
            _, ix, iy, width, height = icons[0]
            x.click(ix + width // 2, iy + height // 2, repeat=2)
            shown = wait_for(lambda: x.is_viewable(window), 10)
        check(shown, f"after {how}, a double click on the tray icon maps the window again",
              "not tried: the window was not hidden to the tray" if not (hidden and icons) else "")
        if not x.is_viewable(window):  # later checks need the window on the screen
            x.xdotool("windowmap", str(window))
            wait_for(lambda: x.is_viewable(window), 5)

    def check_key_during_a_check(self, desktop, window, server):
        """Ctrl+M pressed while a check waits 3 s for its answer hides the window when the answer comes,
        not only at the next input."""
        x, check = desktop.x, self.results.check
        server.set_feed(feed_document(self.items), self.stamp, delay_ms=3000)
        if not check(server.wait_for_next_request(), "a check starts within a tick"):
            return
        began = time.monotonic()
        x.key(window, "ctrl+m")
        hidden = wait_for(lambda: not x.is_viewable(window), 6, 0.05)
        after = time.monotonic() - began
        check(hidden and after < 4.5, "Ctrl+M pressed during a 3 s check acts when the check ends",
              f"window {'hidden' if hidden else 'still shown'} {after:.1f} s after the check began")
        server.set_feed(feed_document(self.items), self.stamp)
        icons = desktop.tray_icons()
        if icons:  # back on the screen as a user brings it back, for the checks that follow
            _, ix, iy, width, height = icons[0]
            x.click(ix + width // 2, iy + height // 2, repeat=2)
            wait_for(lambda: x.is_viewable(window), 10)

    def check_keys(self, desktop, window, program, bells, server):
        x, check = desktop.x, self.results.check
        x.key(window, "F5")
        expected = f"Pellow ({len(self.items)} messages in all)"
        title = wait_for(lambda: x.title(window) == expected and expected, 10)
        check(bool(title), f"F5 changes the title to \"{expected}\"", f"title {x.title(window)!r}")

        x.key(window, "ctrl+l")
        accounts = wait_for(lambda: [w for w in x.windows_of(program.pid, visible_only=True)
                                     if x.title(w) == "RSS Accounts"], 10)
        check(bool(accounts), "Ctrl+L opens a window titled \"RSS Accounts\"")

        check(self.change_rang_twice and bells.count == self.bells_after_change,
              "no further bell while the new stamp stays the same",
              f"{bells.count - self.bells_after_change} more bells" if self.change_rang_twice
              else "not verifiable: the change itself did not ring twice")

        # Pressed while a check waits for a server that answers only after 30 s.
        server.set_feed(feed_document(self.items), self.stamp, delay_ms=30000)
        hanging = server.wait_for_next_request()
        x.key(window, "ctrl+q")
        pressed = time.monotonic()
        try:
            program.wait(timeout=10)
            ended = True
        except subprocess.TimeoutExpired:
            ended = False
        took = time.monotonic() - pressed
        icons = wait_for(lambda: not desktop.tray_icons(), 5)
        check(ended and icons, "Ctrl+Q ends the process and the tray icon is gone",
              f"process {'ended' if ended else 'still running'}, {len(desktop.tray_icons())} tray icons")
        check(hanging and ended and took < 2, "Ctrl+Q during a check that hangs ends the process at once",
              f"{took:.1f} s" if hanging else "no check started")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the tovrin binary, built with --branding")
    parser.add_argument("--branding", required=True, help="the branding record that binary carries")
    parser.add_argument("--bell-listener", required=True)
    parser.add_argument("--feed-server", required=True, help="the tests' loopback_server.py")
    parser.add_argument("--notification-server", required=True, help="the tests' tovrin_notification_server")
    parser.add_argument("--screenshot", help="save a PNG of the window as it first shows the feed")
    parser.add_argument("--shots", help="a folder for PNGs of the slow start and of an unavailable feed")
    args = parser.parse_args()

    missing = [tool for tool in ("openbox", "trayer", "xdotool", "xprop", "xwininfo", "xwd", "xdg-open", "dbus-daemon")
               if not shutil.which(tool)]
    if missing:
        print("FAIL tools missing: " + " ".join(missing) + "\n0 passed, 1 failed")
        return 1
    processes = Processes()
    scratch = tempfile.mkdtemp(prefix="tovrin-e2e-")
    try:
        display_name = start_xvfb(processes, scratch)
        if not display_name:
            return SKIP
        test = EndToEnd(args, scratch, processes)
        try:
            test.run(display_name)
        except Exception as error:  # a broken step is a failed check, never a hang or a lost summary
            test.results.check(False, f"the run went on to the end: {type(error).__name__}: {error}")
        return test.results.summary()
    finally:
        processes.stop_all()
        if os.environ.get("TOVRIN_E2E_KEEP"):
            print(f"kept {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
