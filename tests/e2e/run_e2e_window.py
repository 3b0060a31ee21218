#!/usr/bin/env python3
"""The main window as real desktops show it: the real program under Xvfb with openbox, started in
a light theme, in two dark ones (the adwaita-dark Qt style, GTK's Adwaita:dark through Qt's GTK
platform theme) and in a high-contrast one, and with a 13 pt desktop font. Each check prints PASS
or FAIL; the last line counts them. Exit status 77 means Xvfb could not start, so nothing was
checked. Only processes started here are ended, each by its own pid.

Contrast is measured on screenshots, as WCAG defines it, between each text and the background it
stands on: the commonest colour of the text's place and the colour in it farthest from that.

With --shots DIR it keeps a picture of the window in each theme, at 900 x 600 and in the large font."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import SKIP, FeedServer, Processes, Results, start_xvfb, wait_for  # noqa: E402
from xdisplay import Display  # noqa: E402

STAMP = "Mon, 14 Dec 2026 10:00:00 GMT"
TITLES = ["Mango harvest", "Apple pie", "Zebra crossing"]
START_SIZE = (457, 327)
LARGER_SIZE = (900, 600)
# Where the texts of the window stand at its first size: (name, x, y, width, height).
TEXTS = [("banner name", 8, 8, 97, 33), ("site line", 212, 19, 241, 17), ("status caption", 8, 307, 41, 17),
         ("stamp", 56, 307, 153, 17), ("contact line", 216, 307, 231, 13)]
READABLE = 4.5
LIST_TOP, LIST_HEIGHT = 48, 257  # the list's place in the window at its first size
THEMES = [
    ("light", {}),
    ("adwaita-dark", {"QT_STYLE_OVERRIDE": "adwaita-dark"}),
    ("GTK Adwaita:dark", {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}),
    ("high contrast", {"QT_STYLE_OVERRIDE": "adwaita-highcontrastinverse"}),
]


def feed_document():
    items = "".join(f"<item><title>{title}</title><link>http://site.tovrin-e2e.test/{n}</link>"
                    f"<pubDate>Mon, {10 + n:02d} Dec 2026 08:00:00 GMT</pubDate></item>\n"
                    for n, title in enumerate(TITLES))
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Window</title>"
            f"<link>http://site.tovrin-e2e.test/</link><description>d</description>\n{items}</channel></rss>\n").encode()


def luminance(pixel):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (channel(value) for value in pixel)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(one, other):
    lighter, darker = sorted((luminance(one), luminance(other)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def background_of(image):
    counts = {}
    for row in image.rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    return max(counts, key=counts.get)


def contrast_of_text(image):
    background = background_of(image)
    return max(contrast(pixel, background) for row in image.rows for pixel in set(row))


def lines_of_list(picture):
    """The lines of text in the list's "Serial" column, top to bottom, as (first, last) rows of the
    window: the header's caption, then one for each row. Thinner bands are focus frames and rules."""
    bands = picture.ink_bands(8, 40, LIST_TOP + 2, LIST_TOP + LIST_HEIGHT - 2)
    return [(first, last) for first, last in bands if last - first >= 4]


class WindowChecks:
    def __init__(self, args, scratch, processes):
        self.args, self.scratch, self.processes = args, scratch, processes
        self.results = Results()

    def run(self, display_name):
        self.env = dict(os.environ, DISPLAY=display_name, HOME=os.path.join(self.scratch, "home"))
        self.env.pop("XAUTHORITY", None)
        self.x = Display(self.env)
        log = open(os.path.join(self.scratch, "desktop.log"), "wb")
        self.processes.start(["openbox", "--sm-disable"], env=self.env, stdout=log, stderr=log)
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x.run("xprop", "-root"), 20)
        self.server = FeedServer(self.processes, self.args.feed_server)
        self.server.set_feed(feed_document(), STAMP)
        for name, theme in THEMES:
            self.check_theme(name, theme)
        self.check_larger_font()

    def start(self, name, extra_env, gtk_settings=""):
        """Starts the program in a home of its own; returns (process, window, log path) or Nones."""
        home = os.path.join(self.scratch, name.replace(" ", "-").replace(":", "-"))
        config = os.path.join(home, "config")
        os.makedirs(os.path.join(config, "gtk-3.0"))
        with open(os.path.join(config, "gtk-3.0", "settings.ini"), "w") as file:
            file.write("[Settings]\n" + gtk_settings)
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime,
                   XDG_DATA_HOME=os.path.join(home, "data"), QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", TZ="UTC",
                   http_proxy=f"http://127.0.0.1:{self.server.port}", XDG_CURRENT_DESKTOP="X-Generic",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(home, "no-session-bus"))
        for variable in ("no_proxy", "NO_PROXY", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "GTK_THEME",
                         "WAYLAND_DISPLAY"):
            env.pop(variable, None)
        env.update(extra_env)
        folder = os.path.join(home, "program")
        os.makedirs(folder)
        program = os.path.join(folder, "tovrin")
        shutil.copy2(self.args.program, program)
        log_path = os.path.join(home, "program.log")
        process = self.processes.start([program], env=env, cwd=home, stdout=open(log_path, "wb"),
                                       stderr=subprocess.STDOUT)

        def shown():
            for window in self.x.windows_of(process.pid, visible_only=True):
                geometry = self.x.geometry(window)
                if geometry and geometry[2:4] == START_SIZE:
                    return window
            return None

        window = wait_for(shown, 60)
        if window:
            wait_for(lambda: len(lines_of_list(self.window_picture(window))) == len(TITLES) + 1, 15)
            time.sleep(0.5)  # the rows' paint
        return process, window, log_path

    def stop(self, process):
        if process.poll() is None:
            os.kill(process.pid, signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.kill(process.pid, signal.SIGKILL)
                process.wait()

    def window_picture(self, window):
        left, top = self.x.geometry(window)[:2]
        geometry = self.x.geometry(window)
        return self.x.screenshot().crop(left, top, geometry[2], geometry[3])

    def save(self, window, name):
        if self.args.shots:
            os.makedirs(self.args.shots, exist_ok=True)
            left, right, top, bottom = self.x.frame_extents(window)
            wx, wy, width, height, _ = self.x.geometry(window)
            path = os.path.join(self.args.shots, name)
            self.x.screenshot().crop(wx - left, wy - top, width + left + right, height + top + bottom).write_png(path)
            print(f"screenshot saved to {path}")

    def text_places(self, picture):
        """(name, x, y, width, height) of each text to measure, relative to the window."""
        lines = lines_of_list(picture)
        places = list(TEXTS)
        for line, name in zip(lines, ("header", "first row's")):
            first, last = line
            for column, (left, width) in enumerate([(6, 40), (64, 200), (296, 150)]):
                places.append((f"{name} column {column + 1}", left, first - 1, width, last - first + 3))
        return places

    def check_theme(self, name, extra_env):
        check = self.results.check
        process, window, log_path = self.start(name, extra_env)
        try:
            if not check(bool(window), f"{name}: the window shows at {START_SIZE[0]} x {START_SIZE[1]}"):
                return
            with open(log_path, "rb") as log:
                refused = b"invalid style override" in log.read()
            if not check(not refused, f"{name}: the style is installed", "Qt refused QT_STYLE_OVERRIDE"):
                return
            self.save(window, f"{name.replace(' ', '-').replace(':', '-')}.png")
            picture = self.window_picture(window)
            rows = lines_of_list(picture)[1:]
            check(len(rows) == len(TITLES), f"{name}: the list shows {len(TITLES)} rows", f"{len(rows)} rows found")
            worst = []
            for text, left, top, width, height in self.text_places(picture):
                ratio = contrast_of_text(picture.crop(left, top, width, height))
                if ratio < READABLE:
                    worst.append(f"{text} {ratio:.2f}:1")
            check(not worst, f"{name}: every text contrasts {READABLE}:1 or more with its background", ", ".join(worst))
            strip = background_of(picture.crop(56, 307, 153, 17))
            list_background = background_of(picture.crop(100, 250, 200, 40))
            check(abs(luminance(strip) - luminance(list_background)) < 0.2,
                  f"{name}: the status strip takes the list's colours", f"strip {strip}, list {list_background}")
            if name == "light":
                self.check_resizing(window)
        finally:
            self.stop(process)

    def date_left(self, window):
        """Where the first row's date starts in the window: its leftmost ink right of the titles."""
        picture = self.window_picture(window)
        rows = lines_of_list(picture)[1:]
        if not rows:
            return None
        first, last = rows[0]
        band = picture.crop(0, first, picture.width - 20, last - first + 1)
        inked = [x for x in range(200, band.width) if any(band.ink(x, y) for y in range(band.height))]
        return inked[0] if inked else None

    def check_resizing(self, window):
        check = self.results.check
        actions = self.x.run("xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS")
        check("_NET_WM_ACTION_MAXIMIZE_HORZ" in actions and "_NET_WM_ACTION_RESIZE" in actions,
              "the window manager may maximise and resize the window", actions.strip())
        before = self.date_left(window)
        self.x.xdotool("windowsize", "--sync", str(window), str(LARGER_SIZE[0]), str(LARGER_SIZE[1]))
        resized = wait_for(lambda: self.x.geometry(window)[2:4] == LARGER_SIZE, 10)
        check(bool(resized), f"the window takes {LARGER_SIZE[0]} x {LARGER_SIZE[1]}",
              f"{self.x.geometry(window)[2:4]}")
        time.sleep(1)
        after = self.date_left(window)
        grown = LARGER_SIZE[0] - START_SIZE[0]
        check(before is not None and after is not None and after - before >= grown - 10,
              f"at {LARGER_SIZE[0]} x {LARGER_SIZE[1]} the \"Message\" column takes the new width",
              f"the date starts at x {before}, then at x {after}")
        self.save(window, "900x600.png")

    def check_larger_font(self):
        """Qt takes the desktop's font from GTK's settings through its GTK platform theme."""
        check = self.results.check
        process, window, _ = self.start("13 pt", {"QT_QPA_PLATFORMTHEME": "gtk3"}, "gtk-font-name=DejaVu Sans 13\n")
        try:
            if not check(bool(window), "with a 13 pt desktop font the window shows at its first size"):
                return
            self.save(window, "13pt.png")
            rows = lines_of_list(self.window_picture(window))[1:]
            tall = [last - first + 1 for first, last in rows]
            check(len(rows) == len(TITLES) and min(tall, default=0) >= 12,
                  "with a 13 pt desktop font the rows show in the larger font", f"row heights {tall}")
        finally:
            self.stop(process)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the tovrin binary, built with the test's branding")
    parser.add_argument("--feed-server", required=True, help="the tests' loopback_server.py")
    parser.add_argument("--shots", help="a folder for PNGs of the window in each theme, size and font")
    args = parser.parse_args()

    missing = [tool for tool in ("openbox", "xdotool", "xprop", "xwininfo", "xwd") if not shutil.which(tool)]
    if missing:
        print("FAIL tools missing: " + " ".join(missing) + "\n0 passed, 1 failed")
        return 1
    processes = Processes()
    scratch = tempfile.mkdtemp(prefix="tovrin-e2e-window-")
    try:
        display_name = start_xvfb(processes, scratch)
        if not display_name:
            return SKIP
        checks = WindowChecks(args, scratch, processes)
        try:
            checks.run(display_name)
        except Exception as error:  # a broken step is a failed check, never a hang or a lost summary
            checks.results.check(False, f"the run went on to the end: {type(error).__name__}: {error}")
        return checks.results.summary()
    finally:
        processes.stop_all()
        if os.environ.get("TOVRIN_E2E_KEEP"):
            print(f"kept {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
