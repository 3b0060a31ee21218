"""Looking at an X display from outside: window properties, the window tree and screenshots.

Everything here runs the standard X tools (xprop, xwininfo, xdotool, xwd) against the display
named in the environment it is given, and parses their output."""
import re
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

    def screenshot(self):
        return Image.from_xwd(subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True,
                                             check=True, timeout=30).stdout)


class Image:
    """An RGB picture: rows of (r, g, b) tuples."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    @staticmethod
    def from_xwd(data):
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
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
