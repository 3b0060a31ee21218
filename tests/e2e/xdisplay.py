"""Looking at an X display from outside: window properties, the window tree and screenshots, and
the desktops the end-to-end tests run the program on.

Everything here runs the standard X tools (xprop, xwininfo, xdotool, xwd) against the display
named in the environment it is given, and parses their output."""
import os
import re
import shutil
import struct
import subprocess
import time
import zlib


class Display:
    def __init__(self, env):
        self.env = env

    def run(self, *command, check=False, timeout=20):
        result = subprocess.run(command, env=self.env, capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{command[0]} failed: {result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    def xdotool(self, *args):
        return self.run("xdotool", *args)

    def windows_of(self, pid, visible_only=False):
        """Windows whose _NET_WM_PID is pid."""
        args = ["search", "--pid", str(pid)] + (["--onlyvisible"] if visible_only else [])
        return [int(line) for line in self.xdotool(*args).split()]

    def title(self, window):
        match = re.search(r'= "(.*)"$', self.run("xprop", "-id", str(window), "_NET_WM_NAME").strip())
        return match.group(1) if match else None

    def geometry(self, window):
        """(absolute x, absolute y, width, height, map state) of a window, or None when it is gone."""
        text = self.run("xwininfo", "-id", str(window))
        fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(\S+)", text, re.M))
        if "Width" not in fields:
            return None
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]), int(fields["Width"]),
                int(fields["Height"]), fields["Map State"])

    def is_viewable(self, window):
        geometry = self.geometry(window)
        return geometry is not None and geometry[4] == "IsViewable"

    def wm_state(self, window):
        """The ICCCM state the window manager gives the window: "Normal", "Iconic", "Withdrawn" or None."""
        match = re.search(r"window state: (\w+)", self.run("xprop", "-id", str(window), "WM_STATE"))
        return match.group(1) if match else None

    def initial_state(self, window):
        """The state WM_HINTS asks for when the window is mapped: "Normal", "Iconic" or None when unset."""
        match = re.search(r"Initial state is (\w+) State", self.run("xprop", "-id", str(window), "WM_HINTS"))
        return match.group(1) if match else None

    def window_property(self, window, name):
        """One property's value as xprop prints it (after "=", or after the ":" of a window id), or
        None when the window lacks it."""
        text = self.run("xprop", "-id", str(window), name).strip()
        match = re.match(r"[^=:]*(?:=|:\s*window id #)\s*(.*)$", text, re.S)
        return match.group(1).strip() if match and not text.endswith("not found.") else None

    def root_windows(self, name):
        """The windows a root property lists, such as _NET_CLIENT_LIST_STACKING (bottom to top)."""
        value = self.run("xprop", "-root", name).split("#")[-1]
        return [int(number, 16) for number in re.findall(r"0x[0-9a-f]+", value)]

    def active_window(self):
        windows = self.root_windows("_NET_ACTIVE_WINDOW")
        return windows[0] if windows else None

    def on_top(self, window):
        """Whether the window is above every other window the window manager stacks, panels aside."""
        for other in reversed(self.root_windows("_NET_CLIENT_LIST_STACKING")):
            if "_NET_WM_WINDOW_TYPE_DOCK" not in (self.window_property(other, "_NET_WM_WINDOW_TYPE") or ""):
                return other == window
        return False

    def frame_extents(self, window):
        """(left, right, top, bottom) that the window manager's frame adds around the window."""
        numbers = re.findall(r"\d+", self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS").split("=")[-1])
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def embedded_in(self, host_class, client_class):
        """Windows of class client_class that lie inside a window of class host_class, such as the
        icons a tray host has embedded: [(id, absolute x, y, width, height)]."""
        found, hosts = [], []  # hosts: indentation depths of the host windows we are inside
        for line in self.run("xwininfo", "-root", "-tree").splitlines():
            match = re.match(r'(\s+)(0x[0-9a-f]+) .*?: \((.*?)\)\s+(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+)', line)
            if not match:
                continue
            depth, klass = len(match.group(1)), match.group(3).lower()
            hosts = [host for host in hosts if host < depth]
            if hosts and client_class in klass:
                width, height, x, y = (int(match.group(n)) for n in (4, 5, 6, 7))
                found.append((int(match.group(2), 16), x, y, width, height))
            if host_class in klass:
                hosts.append(depth)
        return found

    def click(self, x, y, repeat=1):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", "--repeat", str(repeat), "--delay", "120", "1")

    def key(self, window, keys):
        """Gives the window the focus through the window manager, then types keys (a chord like ctrl+m)."""
        self.xdotool("windowactivate", "--sync", str(window))
        time.sleep(0.3)
        self.xdotool("key", "--clearmodifiers", keys)

    def screenshot(self, rows=None):
        """The whole screen, or only its first rows (quicker to read)."""
        return Image.from_xwd(subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True,
                                             check=True, timeout=30).stdout, rows)


class Image:
    """An RGB picture: rows of (r, g, b) tuples."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    @staticmethod
    def from_xwd(data, rows=None):
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        height = min(height, rows or height)
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        masks, ncolors = fields[14:17], fields[19]
        if bits_per_pixel not in (24, 32):
            raise RuntimeError(f"screenshots need a true-colour visual, got {bits_per_pixel} bits per pixel")
        pixels = data[header_size + 12 * ncolors:]
        size, order = bits_per_pixel // 8, "little" if byte_order == 0 else "big"
        shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
        rows = []
        for y in range(height):
            line = pixels[y * bytes_per_line:y * bytes_per_line + width * size]
            values = (int.from_bytes(line[i:i + size], order) for i in range(0, len(line), size))
            rows.append([tuple((value & mask) >> shift for mask, shift in zip(masks, shifts)) for value in values])
        return Image(width, height, rows)

    def crop(self, x, y, width, height):
        x, y = max(0, x), max(0, y)
        width, height = min(width, self.width - x), min(height, self.height - y)
        return Image(width, height, [row[x:x + width] for row in self.rows[y:y + height]])

    def write_png(self, path):
        raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in self.rows)

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

    def find(self, matches, x0=0, y0=0, x1=None, y1=None):
        """The bounding box (x, y, width, height) of the pixels for which matches(r, g, b) holds in a
        region, or None when there is none."""
        x1, y1 = min(x1 or self.width, self.width), min(y1 or self.height, self.height)
        found = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if matches(*self.rows[y][x])]
        if not found:
            return None
        xs, ys = [x for x, _ in found], [y for _, y in found]
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def columns_with(self, matches, x0, y0, x1, y1):
        """The x of each column of a region that holds a pixel for which matches(r, g, b) holds."""
        x1, y1 = min(x1, self.width), min(y1, self.height)
        return [x for x in range(x0, x1) if any(matches(*self.rows[y][x]) for y in range(y0, y1))]

    def ink(self, x, y):
        """Whether the pixel stands out from its row's background (the row's most common colour)."""
        return self.rows[y][x] != self._background(y)

    def _background(self, y):
        cache = self.__dict__.setdefault("_backgrounds", {})
        if y not in cache:
            counts = {}
            for pixel in self.rows[y]:
                counts[pixel] = counts.get(pixel, 0) + 1
            cache[y] = max(counts, key=counts.get)
        return cache[y]

    def ink_bands(self, x0, x1, y0, y1):
        """Runs of lines between y0 and y1 that hold ink between x0 and x1: [(first, last)]."""
        bands, start = [], None
        for y in range(y0, y1):
            inked = any(self.ink(x, y) for x in range(x0, x1))
            if inked and start is None:
                start = y
            if not inked and start is not None:
                bands.append((start, y - 1))
                start = None
        if start is not None:
            bands.append((start, y1 - 1))
        return bands

    def ink_mask(self, x0, x1, y0, y1):
        """The inked pixels of a region, relative to its corner."""
        return {(x - x0, y - y0) for y in range(y0, y1 + 1) for x in range(x0, x1) if self.ink(x, y)}


def is_icon_orange(r, g, b):
    """The program's icon face: a saturated orange, found nowhere else on the test's desktops."""
    return r > 200 and 60 < g < 190 and b < 90


class Desktop:
    """A desktop session on a display: a window manager and a panel with a notification area. start
    runs a command as the caller's process list does; env names the display and the session bus."""
    name = "desktop"
    # Whether the notification area takes the icon as a StatusNotifierItem over the session bus
    # (else as an X11 tray icon window it embeds).
    status_notifier = False

    def __init__(self, start, env, scratch):
        self.start, self.env, self.scratch = start, env, scratch
        self.x = Display(env)
        self.log = open(os.path.join(scratch, f"{self.name}.log"), "wb")

    def run(self, command):
        return self.start(command, env=self.env, stdout=self.log, stderr=self.log)

    def wait_for_window_manager(self):
        return wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x.run("xprop", "-root"), 20)

    def tray_area(self):
        """(x, y, width, height) of the screen region that holds the notification area's icons."""
        raise NotImplementedError

    def tray_icon(self):
        """The centre (x, y) of the program's icon in the notification area, found by its colour, or None.
        The leftmost icon of the area counts: a task list further right shows the window's icon too."""
        left, top, width, height = self.tray_area()
        shot = self.x.screenshot(rows=top + height)
        columns = shot.columns_with(is_icon_orange, left, top, left + width, top + height)
        first = columns[:1]
        for column in columns[1:]:
            if column - first[-1] > 3:  # the next icon
                break
            first.append(column)
        if len(first) < 6:
            return None
        box = shot.find(is_icon_orange, first[0], top, first[-1] + 1, top + height)
        return (box[0] + box[2] // 2, box[1] + box[3] // 2) if box and box[3] >= 6 else None


class OpenboxDesktop(Desktop):
    """openbox with trayer, an X11 notification area (XEmbed) on the top right."""
    name = "openbox"

    def __init__(self, start, env, scratch):
        super().__init__(start, env, scratch)
        self.run(["openbox", "--sm-disable"])
        self.ready = self.wait_for_window_manager()
        self.run(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                  "--SetDockType", "true", "--expand", "true", "--transparent", "false"])
        self.ready = self.ready and wait_until(lambda: self.x.xdotool("search", "--class", "trayer").strip(), 20)
        time.sleep(1)  # trayer takes the tray selection just after its window shows

    def tray_area(self):
        return (0, 0, 10000, 40)

    def tray_icon_windows(self):
        """The program's windows that trayer has embedded: [(id, x, y, width, height)]."""
        return self.x.embedded_in('"trayer"', '"tovrin"')


PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
    <property name="plugin-2" type="string" value="tasklist"/>
  </property>
</channel>
"""
XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"


class XfceDesktop(Desktop):
    """xfwm4 with xfce4-panel along the top: the notification area, which hosts StatusNotifierItems
    (and X11 tray icons), then a task list. They talk over the session bus in env, through the
    settings daemon xfconfd; the panel reads its layout from a settings file written here, so it
    starts without asking."""
    name = "xfce"
    status_notifier = True

    def __init__(self, start, env, scratch):
        config = os.path.join(scratch, "xfce-config")
        channels = os.path.join(config, "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channels, exist_ok=True)
        with open(os.path.join(channels, "xfce4-panel.xml"), "w") as file:
            file.write(PANEL_CONFIG)
        # No accessibility bus here: GTK would warn at every start without one.
        env = dict(env, XDG_CONFIG_HOME=config, NO_AT_BRIDGE="1")
        super().__init__(start, env, scratch)
        self.run([XFCONFD])
        self.run(["xfwm4", "--compositor=off", "--sm-client-disable"])
        self.ready = self.wait_for_window_manager()
        self.run(["xfce4-panel", "--sm-client-disable"])
        self.ready = self.ready and wait_until(lambda: self.has_bus_name("org.kde.StatusNotifierWatcher"), 30)
        time.sleep(1)

    @staticmethod
    def available():
        """The programs this desktop needs that are missing."""
        return [tool for tool in ("xfwm4", "xfce4-panel", XFCONFD, "dbus-send") if not shutil.which(tool)]

    def has_bus_name(self, name):
        reply = self.dbus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          f"string:{name}")
        return "boolean true" in reply

    def dbus(self, destination, path, method, *arguments):
        return self.x.run("dbus-send", "--session", "--print-reply", f"--dest={destination}", path, method,
                          *arguments)

    def status_notifier_items(self):
        """The items the panel's watcher has registered, as "service/path"."""
        reply = self.dbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                          "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierWatcher",
                          "string:RegisteredStatusNotifierItems")
        return re.findall(r'string "([^"]+)"', reply)

    def item_property(self, item, name):
        """One property of a StatusNotifierItem, as dbus-send prints its value."""
        service, path = item.split("/", 1)
        reply = self.dbus(service, "/" + path, "org.freedesktop.DBus.Properties.Get",
                          "string:org.kde.StatusNotifierItem", f"string:{name}")
        match = re.search(r'variant\s+string "(.*)"', reply)
        return match.group(1) if match else None

    def tray_area(self):
        return (0, 0, 10000, 34)


def wait_until(condition, timeout, step=0.2):
    """Polls condition until it gives a true value or timeout seconds pass; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(step)
