#!/usr/bin/env python3
"""Draws the program's artwork: the feed icon at every size a desktop's icon theme asks for (16 to
256 pixels, PNG) and as SVG, and the 32 x 32 pointing-hand pointer whose fingertip is at (12, 1),
where the window puts its hot spot.

Standard library only. Shapes are signed distance functions, sampled several times per pixel
for smooth edges. Run it from anywhere; it writes next to itself.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The sizes of the icon theme's fixed-size folders that panels, menus and docks look in; 16 is
# drawn pixel by pixel, the others are sampled from the shapes.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# Feed icon, in units of the icon's side.
ICON_CORNER = 0.19
DOT = (0.27, 0.73, 0.095)  # centre x, centre y, radius
ARCS = ((0.29, 0.42), (0.52, 0.65))  # inner and outer radius around the dot's centre
TOP_ORANGE = (255, 163, 72)
BOTTOM_ORANGE = (226, 84, 12)
EDGE_ORANGE = (176, 62, 8)


def rounded_box(x, y, left, top, right, bottom, radius):
    """Distance from (x, y) to a rounded rectangle; negative inside."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def capsule(x, y, ax, ay, bx, by, radius):
    """Distance from (x, y) to a segment from (ax, ay) to (bx, by) widened by radius."""
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t) - radius


def icon_colour(u, v, pixel):
    """Colour (r, g, b, a) of the icon at (u, v) in units of its side; pixel is one pixel in those units."""
    box = rounded_box(u, v, 0.0, 0.0, 1.0, 1.0, ICON_CORNER)
    if box > 0:
        return (0, 0, 0, 0)
    dot_x, dot_y, dot_r = DOT
    distance = math.hypot(u - dot_x, v - dot_y)
    in_quadrant = u >= dot_x - dot_r and v <= dot_y + dot_r
    if distance <= dot_r or any(inner <= distance <= outer and in_quadrant for inner, outer in ARCS):
        return (255, 255, 255, 255)
    if box > -max(pixel, 0.03):
        return EDGE_ORANGE + (255,)
    t = max(0.0, min(1.0, (u + v) / 2))
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP_ORANGE, BOTTOM_ORANGE)) + (255,)


def small_icon_rows():
    """The 16 x 16 icon drawn pixel by pixel: smoothed edges blur at this size, so each pixel is
    either the face, its edge or white, and the corners are cut by hand."""
    size, centre_x, centre_y = 16, 4.0, 12.0
    cut = {(0, 0), (1, 0), (0, 1)}

    def inside(x, y):
        mirrored = {(min(x, size - 1 - x), min(y, size - 1 - y))}
        return 0 <= x < size and 0 <= y < size and not (mirrored & cut)

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if not inside(x, y):
                row.append((0, 0, 0, 0))
                continue
            px, py = x + 0.5, y + 0.5
            distance = math.hypot(px - centre_x, py - centre_y)
            in_quadrant = px >= centre_x - 1.6 and py <= centre_y + 1.6
            on_arc = 3.8 <= distance <= 5.9 or 7.6 <= distance <= 9.7
            if not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                row.append(EDGE_ORANGE + (255,))
            elif distance <= 1.8 or (in_quadrant and on_arc):
                row.append((255, 255, 255, 255))
            else:
                t = (x + y) / (2 * (size - 1))
                row.append(tuple(round(a + (b - a) * t) for a, b in zip(TOP_ORANGE, BOTTOM_ORANGE)) + (255,))
        rows.append(row)
    return rows


def hand_shapes(x, y):
    """Distances to the parts of the pointing hand, in pixels of the 32 x 32 pointer."""
    return {
        "index": capsule(x, y, 12.5, 4.5, 12.5, 17.0, 2.5),
        "middle": capsule(x, y, 17.5, 12.5, 17.5, 18.0, 2.5),
        "ring": capsule(x, y, 22.0, 13.5, 22.0, 18.0, 2.0),
        "little": capsule(x, y, 26.0, 15.5, 26.0, 19.0, 2.0),
        "thumb": capsule(x, y, 5.6, 16.6, 10.6, 22.6, 2.4),
        "palm": rounded_box(x, y, 10.0, 16.0, 28.0, 27.0, 3.5),
        "cuff": rounded_box(x, y, 12.0, 26.0, 26.0, 30.0, 1.0),
    }


# Whole-pixel creases between the folded fingers and above the cuff: left, top, right, bottom.
CREASES = ((15, 11, 16, 17), (20, 12, 21, 17), (24, 14, 25, 18), (12, 26, 26, 27))


def pointer_colour(x, y):
    """White hand, black outline and creases, clear around it."""
    inside = min(hand_shapes(x, y).values())
    if inside > 1.0:
        return (0, 0, 0, 0)
    if inside > 0 or any(left <= x < right and top <= y < bottom for left, top, right, bottom in CREASES):
        return (0, 0, 0, 255)
    return (255, 255, 255, 255)


def render(size, colour_at, samples):
    """Rows of (r, g, b, a) for a size x size image; colour_at takes the sample point in pixels."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = colour_at(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3] / (samples * samples)
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / total[3]) for c in total[:3]) + (round(alpha),))
        rows.append(row)
    return rows


def write_png(path, rows):
    """Writes RGBA rows as an 8-bit PNG."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon_svg():
    """The feed icon as SVG, drawn from the same numbers as the PNGs."""
    side = 128
    dot_x, dot_y, dot_r = (value * side for value in DOT)
    corner = ICON_CORNER * side

    def hex_colour(rgb):
        return "#" + "".join(f"{c:02x}" for c in rgb)

    rings = [
        f'<circle cx="{dot_x:.2f}" cy="{dot_y:.2f}" r="{(inner + outer) / 2 * side:.2f}" '
        f'stroke-width="{(outer - inner) * side:.2f}"/>'
        for inner, outer in ARCS
    ]
    return "\n".join(
        [
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" viewBox="0 0 {side} {side}">',
            "<defs>",
            '<linearGradient id="face" x1="0" y1="0" x2="1" y2="1">'
            f'<stop offset="0" stop-color="{hex_colour(TOP_ORANGE)}"/>'
            f'<stop offset="1" stop-color="{hex_colour(BOTTOM_ORANGE)}"/></linearGradient>',
            # The arcs are rings cut to the quarter above and right of the dot.
            f'<clipPath id="quarter"><rect x="{dot_x - dot_r:.2f}" y="0" width="{side}" '
            f'height="{dot_y + dot_r:.2f}"/></clipPath>',
            "</defs>",
            f'<rect x="2" y="2" width="{side - 4}" height="{side - 4}" rx="{corner - 2:.2f}" fill="url(#face)" '
            f'stroke="{hex_colour(EDGE_ORANGE)}" stroke-width="4"/>',
            f'<circle cx="{dot_x:.2f}" cy="{dot_y:.2f}" r="{dot_r:.2f}" fill="#fff"/>',
            '<g clip-path="url(#quarter)" fill="none" stroke="#fff">',
            *rings,
            "</g>",
            "</svg>",
            "",
        ]
    )


def main():
    write_png(os.path.join(HERE, "icon16.png"), small_icon_rows())
    for size in ICON_SIZES[1:]:
        rows = render(size, lambda x, y, s=size: icon_colour(x / s, y / s, 1 / s), 4)
        write_png(os.path.join(HERE, f"icon{size}.png"), rows)
    write_png(os.path.join(HERE, "pointer.png"), render(32, pointer_colour, 6))
    with open(os.path.join(HERE, "tovrin.svg"), "w", encoding="utf-8") as out:
        out.write(icon_svg())


if __name__ == "__main__":
    main()
