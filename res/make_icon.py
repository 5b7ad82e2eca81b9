#!/usr/bin/env python3
"""Draws Folvane's application icon and writes MAINICON.ico beside this file.

The picture is a small browser window (title bar, a bar across the top, a
narrow tree pane, a big list pane) with a yellow folder in front. Everything
is drawn from rounded rectangles, rasterised per size rather than scaled from
one master, so the small sizes keep crisp 1-pixel edges instead of blurring.

Only the standard library is used, so the icon can be rebuilt on any machine:

    python3 res/make_icon.py [--preview PREVIEW.png]
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "MAINICON.ico")

# Order matters: the shell takes the first good match it meets, and the
# executable's resource tests pin this exact sequence.
PALETTED_SIZES = (64, 48, 32, 24, 16)
TRUECOLOUR_SIZES = (256, 64, 48, 32, 24, 16)

# The artwork is laid out on a 256-unit grid and scaled per size.
DESIGN = 256.0


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


FRAME_TOP = hex_colour("#3D7FDD")
FRAME_BOTTOM = hex_colour("#2456A8")
FRAME_EDGE = hex_colour("#1B3F7A")
TOP_BAR = hex_colour("#D3E2F5")
TREE_PANE = hex_colour("#E0EAF7")
LIST_PANE = hex_colour("#FFFFFF")
ADDRESS_FIELD = hex_colour("#FFFFFF")
ADDRESS_EDGE = hex_colour("#9DB4D3")
TREE_ROW = hex_colour("#9FB6D6")
LIST_ROW = hex_colour("#D0DAE7")
LIST_GLYPH = hex_colour("#7FA3D6")
CAPTION_BUTTON = hex_colour("#DCE8FA")
FOLDER_EDGE = hex_colour("#A66A0E")
FOLDER_BACK = hex_colour("#E39E1F")
FOLDER_FRONT_TOP = hex_colour("#FFDC6A")
FOLDER_FRONT_BOTTOM = hex_colour("#F6B42C")
FOLDER_LIP = hex_colour("#FFF0B8")
SHADOW = (0, 0, 0)


# --- rasteriser -------------------------------------------------------------

def rounded_rect_distance(px, py, rect):
    """Signed distance in pixels from (px, py) to a rounded rectangle."""
    x0, y0, x1, y1, radius = rect
    half_w = (x1 - x0) / 2.0
    half_h = (y1 - y0) / 2.0
    radius = min(radius, half_w, half_h)
    qx = abs(px - (x0 + x1) / 2.0) - half_w + radius
    qy = abs(py - (y0 + y1) / 2.0) - half_h + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


class Canvas:
    """Premultiplied RGBA floats, composited with the 'over' operator."""

    def __init__(self, size):
        self.size = size
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def fill(self, rects, colour, grow=0.0, softness=1.0, opacity=1.0,
             offset=(0.0, 0.0)):
        """Paints the union of rounded rects.

        Coverage comes from the signed distance at each pixel centre, which
        gives one pixel of anti-aliasing for free; a larger softness blurs
        the edge for shadows. `colour` is an RGB tuple or a function of the
        pixel centre, for gradients.
        """
        dx, dy = offset
        reach = grow + softness
        left = min(r[0] for r in rects) + dx - reach
        top = min(r[1] for r in rects) + dy - reach
        right = max(r[2] for r in rects) + dx + reach
        bottom = max(r[3] for r in rects) + dy + reach
        n = self.size
        for y in range(max(0, int(math.floor(top))),
                       min(n, int(math.ceil(bottom)))):
            cy = y + 0.5 - dy
            for x in range(max(0, int(math.floor(left))),
                           min(n, int(math.ceil(right)))):
                cx = x + 0.5 - dx
                d = min(rounded_rect_distance(cx, cy, r) for r in rects) - grow
                cover = 0.5 - d / softness
                if cover <= 0.0:
                    continue
                alpha = min(cover, 1.0) * opacity
                rgb = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                dst = self.pixels[y * n + x]
                keep = 1.0 - alpha
                dst[0] = rgb[0] / 255.0 * alpha + dst[0] * keep
                dst[1] = rgb[1] / 255.0 * alpha + dst[1] * keep
                dst[2] = rgb[2] / 255.0 * alpha + dst[2] * keep
                dst[3] = alpha + dst[3] * keep

    def rgba_rows(self):
        """Rows top to bottom of straight-alpha (r, g, b, a) byte tuples."""
        n = self.size
        rows = []
        for y in range(n):
            row = []
            for r, g, b, a in self.pixels[y * n:(y + 1) * n]:
                if a <= 0.0:
                    row.append((0, 0, 0, 0))
                    continue
                row.append(tuple(
                    max(0, min(255, int(round(c / a * 255.0))))
                    for c in (r, g, b)) + (max(0, min(255, int(round(a * 255.0)))),))
            rows.append(row)
        return rows


def vertical_gradient(y0, y1, top, bottom):
    span = max(y1 - y0, 1e-6)

    def shade(_x, y):
        t = min(max((y - y0) / span, 0.0), 1.0)
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))

    return shade


# --- the picture ------------------------------------------------------------

def draw(size, with_shadow):
    """Renders the icon at `size` pixels.

    Panels are snapped to whole pixels and every gap and stroke is at least
    one pixel wide, so the three panes stay readable down to 16 px. Decorative
    detail is only added where there is room for it.
    """
    canvas = Canvas(size)
    scale = size / DESIGN

    def snap(v):
        return float(int(math.floor(v * scale + 0.5)))

    def at_least(pixels, v):
        return float(max(pixels, int(math.floor(v * scale + 0.5))))

    # Window, leaving the lower right corner free for the folder to overhang.
    wx0, wy0, wx1, wy1 = snap(6), snap(14), snap(232), snap(206)
    corner = max(1.0, 14 * scale) if size >= 24 else 1.0
    side = at_least(1, 6)
    title = at_least(2, 26)
    gap = at_least(1, 5)

    canvas.fill([(wx0, wy0, wx1, wy1, corner)], FRAME_EDGE)
    canvas.fill([(wx0, wy0, wx1, wy1, corner)],
                vertical_gradient(wy0, wy1, FRAME_TOP, FRAME_BOTTOM),
                grow=-1.0 if size >= 32 else 0.0)

    ix0, iy0, ix1, iy1 = wx0 + side, wy0 + title, wx1 - side, wy1 - side
    pane_round = 3 * scale if size >= 48 else 0.0

    bar_bottom = iy0 + at_least(2, 26)
    canvas.fill([(ix0, iy0, ix1, bar_bottom, pane_round)], TOP_BAR)

    tree_right = ix0 + at_least(3, 60)
    body_top = bar_bottom + gap
    canvas.fill([(ix0, body_top, tree_right, iy1, pane_round)], TREE_PANE)
    list_left = tree_right + gap
    canvas.fill([(list_left, body_top, ix1, iy1, pane_round)], LIST_PANE)

    if size >= 48:
        # Caption buttons: three pale squares at the right of the title bar.
        button = at_least(2, 10)
        spacing = at_least(1, 6)
        by0 = wy0 + math.floor((title - button) / 2.0)
        bx1 = wx1 - side - at_least(1, 4)
        for _ in range(3):
            canvas.fill([(bx1 - button, by0, bx1, by0 + button, 1.5 * scale)],
                        CAPTION_BUTTON)
            bx1 -= button + spacing

    if size >= 32:
        # Address field in the top bar.
        inset = at_least(1, 6)
        canvas.fill([(tree_right + gap, iy0 + inset, ix1 - inset,
                      bar_bottom - inset, 3 * scale)], ADDRESS_EDGE)
        if size >= 48:
            canvas.fill([(tree_right + gap, iy0 + inset, ix1 - inset,
                          bar_bottom - inset, 3 * scale)], ADDRESS_FIELD,
                        grow=-1.0)

        # Tree rows with a little indentation, and list rows with a glyph.
        row_h = at_least(2, 7) if size >= 48 else 1.0 * max(1, size // 32)
        pitch = at_least(3, 18)
        tree = ((0, 34), (8, 30), (8, 24), (16, 22), (0, 36), (8, 26), (0, 30))
        y = body_top + at_least(2, 10)
        for indent, length in tree:
            if y + row_h > iy1 - at_least(1, 6):
                break
            tx = ix0 + at_least(1, 7) + snap(indent)
            canvas.fill([(tx, y, min(tx + at_least(2, length),
                                     tree_right - at_least(1, 6)),
                          y + row_h, row_h / 2 if size >= 48 else 0.0)],
                        TREE_ROW)
            y += pitch
        y = body_top + at_least(2, 10)
        lengths = (92, 70, 104, 80, 60, 96, 74)
        for length in lengths:
            if y + row_h > iy1 - at_least(1, 6):
                break
            gx = list_left + at_least(1, 8)
            if size >= 48:
                canvas.fill([(gx, y - 1, gx + row_h + 2, y + row_h + 1, 1.0)],
                            LIST_GLYPH)
                gx += row_h + 2 + at_least(2, 6)
            canvas.fill([(gx, y, min(gx + snap(length), ix1 - at_least(1, 8)),
                          y + row_h, row_h / 2 if size >= 48 else 0.0)],
                        LIST_ROW)
            y += pitch

    # Folder in front, overhanging the window's lower right corner.
    fx0, fx1 = snap(100), snap(250)
    fy_tab, fy_back, fy_front, fy1 = snap(108), snap(124), snap(144), snap(240)
    if size <= 16:
        # Pulled back toward the corner so the list pane still shows, and
        # with a pixel more of back above the front so the folder does not
        # read as a plain yellow block.
        fx0, fy_tab, fy_back = fx0 + 1, fy_tab + 1, fy_back + 1
        fy_front = fy_back + 2
    tab_right = fx0 + at_least(4, 62)
    folder_round = 10 * scale if size >= 24 else 0.0
    stroke = max(1.0, 2.5 * scale) if size >= 32 else 1.0
    back = [(fx0, fy_back, fx1, fy1, folder_round),
            (fx0, fy_tab, tab_right, fy_back + folder_round + 1,
             folder_round * 0.8)]
    front = [(fx0, fy_front, fx1, fy1, folder_round)]

    if with_shadow and size >= 24:
        canvas.fill(back, SHADOW, grow=1.0 * scale,
                    softness=max(1.5, 10 * scale), opacity=0.32,
                    offset=(3 * scale, 5 * scale))

    canvas.fill(back, FOLDER_EDGE, grow=stroke)
    canvas.fill(back, FOLDER_BACK)
    canvas.fill(front, FOLDER_EDGE, grow=stroke)
    canvas.fill(front, vertical_gradient(fy_front, fy1, FOLDER_FRONT_TOP,
                                         FOLDER_FRONT_BOTTOM))
    if size >= 32:
        # A light lip along the front's top edge gives the folder some depth.
        lip = at_least(1, 4)
        canvas.fill([(fx0 + stroke, fy_front, fx1 - stroke, fy_front + lip,
                      0.0)], FOLDER_LIP, opacity=0.75)
    return canvas


# --- fixed 8-bit palette ----------------------------------------------------

def build_palette():
    """A 6x6x6 colour cube plus the icon's own key shades and a grey ramp.

    Index 0 is black on purpose: it is what masked-out pixels store, so the
    XOR step leaves the screen unchanged.
    """
    palette = [(r * 51, g * 51, b * 51)
               for r in range(6) for g in range(6) for b in range(6)]
    own = [FRAME_TOP, FRAME_BOTTOM, FRAME_EDGE, TOP_BAR, TREE_PANE,
           ADDRESS_EDGE, TREE_ROW, LIST_ROW, LIST_GLYPH, CAPTION_BUTTON,
           FOLDER_EDGE, FOLDER_BACK, FOLDER_FRONT_TOP, FOLDER_FRONT_BOTTOM,
           FOLDER_LIP, hex_colour("#FBC84B"), hex_colour("#2E6AC3"),
           hex_colour("#3470CB"), hex_colour("#2A62B9"), hex_colour("#FFD053")]
    palette.extend(own)
    grey = 8
    while len(palette) < 256:
        if grey % 51:
            palette.append((grey, grey, grey))
        grey += 12
    return palette[:256]


PALETTE = build_palette()


def nearest_index(rgb, cache={}):
    hit = cache.get(rgb)
    if hit is None:
        r, g, b = rgb
        # Weighted toward green, which the eye resolves best.
        hit = min(range(len(PALETTE)), key=lambda i: (
            2 * (PALETTE[i][0] - r) ** 2 + 4 * (PALETTE[i][1] - g) ** 2
            + 3 * (PALETTE[i][2] - b) ** 2))
        cache[rgb] = hit
    return hit


# --- file formats -----------------------------------------------------------

def png_bytes(rows):
    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for pixel in row:
            raw.extend(pixel)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def and_mask(rows, transparent):
    """1-bit mask, bottom-up, rows padded to 32 bits as the DIB layout wants."""
    stride = ((len(rows[0]) + 31) // 32) * 4
    out = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, pixel in enumerate(row):
            if transparent(pixel):
                line[x // 8] |= 0x80 >> (x % 8)
        out.extend(line)
    return bytes(out)


def dib_header(size, bits, image_bytes, colours):
    # Height is doubled: an icon DIB stacks the colour image on the mask.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0,
                       image_bytes, 0, 0, colours, 0)


def paletted_dib(rows):
    size = len(rows)
    stride = (size + 3) & ~3
    xor = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (r, g, b, a) in enumerate(row):
            line[x] = nearest_index((r, g, b)) if a >= 128 else 0
        xor.extend(line)
    mask = and_mask(rows, lambda p: p[3] < 128)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return (dib_header(size, 8, len(xor) + len(mask), 256) + palette
            + bytes(xor) + mask)


def truecolour_dib(rows):
    size = len(rows)
    xor = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            xor.extend((b, g, r, a))
    # The mask only matters to renderers that ignore alpha; half-transparent
    # shadow would come out as solid black there, so it is masked away.
    mask = and_mask(rows, lambda p: p[3] < 128)
    return dib_header(size, 32, len(xor) + len(mask), 0) + bytes(xor) + mask


def ico_bytes(images):
    """images: list of (size, bit count, encoded image)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = bytearray()
    for size, bits, data in images:
        dim = 0 if size >= 256 else size
        entries.extend(struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, bits,
                                   len(data), offset))
        offset += len(data)
    return header + bytes(entries) + b"".join(d for _, _, d in images)


# --- preview ----------------------------------------------------------------

def write_preview(path, truecolour, paletted):
    """Every size on light and dark backdrops (the 8-bit ones as the palette
    and mask leave them), plus the small sizes blown up eightfold so single
    pixels can be judged."""
    zoom = 8
    pad = 8
    zoomed = (16, 24, 32)
    quantised = {}
    for size, rows in paletted.items():
        quantised[size] = [[PALETTE[nearest_index(p[:3])] + (255,)
                            if p[3] >= 128 else (0, 0, 0, 0) for p in row]
                           for row in rows]
    bands = [(truecolour, (240, 240, 240)), (truecolour, (32, 32, 40)),
             (quantised, (240, 240, 240)), (quantised, (32, 32, 40))]
    strip_h = max(truecolour) + 2 * pad
    width = max(max(sum(b) + pad * (len(b) + 1) for b, _ in bands),
                sum(s * zoom for s in zoomed) + pad * (len(zoomed) + 1))
    height = len(bands) * strip_h + max(zoomed) * zoom + 2 * pad
    image = [[(255, 255, 255, 255)] * width for _ in range(height)]

    def paste(rows, x0, y0, backdrop, factor=1):
        for y, row in enumerate(rows):
            for x, (r, g, b, a) in enumerate(row):
                t = a / 255.0
                colour = tuple(int(round(c * t + k * (1 - t)))
                               for c, k in zip((r, g, b), backdrop)) + (255,)
                for yy in range(factor):
                    line = image[y0 + y * factor + yy]
                    for xx in range(factor):
                        line[x0 + x * factor + xx] = colour

    for band, (renders, backdrop) in enumerate(bands):
        y0 = band * strip_h
        for y in range(y0, y0 + strip_h):
            image[y] = [backdrop + (255,)] * width
        x = pad
        for size in sorted(renders, reverse=True):
            paste(renders[size], x, y0 + pad, backdrop)
            x += size + pad
    x = pad
    for size in zoomed:
        paste(truecolour[size], x, len(bands) * strip_h + pad,
              (240, 240, 240), zoom)
        x += size * zoom + pad
    with open(path, "wb") as out:
        out.write(png_bytes(image))


def main(argv):
    preview = None
    if len(argv) == 3 and argv[1] == "--preview":
        preview = argv[2]
    elif len(argv) != 1:
        sys.stderr.write("usage: make_icon.py [--preview FILE.png]\n")
        return 2

    paletted = {s: draw(s, with_shadow=False).rgba_rows()
                for s in PALETTED_SIZES}
    truecolour = {s: draw(s, with_shadow=True).rgba_rows()
                  for s in TRUECOLOUR_SIZES}

    images = [(s, 8, paletted_dib(paletted[s])) for s in PALETTED_SIZES]
    for s in TRUECOLOUR_SIZES:
        rows = truecolour[s]
        # Vista onwards reads a PNG at 256 px; keeping it compressed is what
        # keeps the executable small.
        data = png_bytes(rows) if s >= 256 else truecolour_dib(rows)
        images.append((s, 32, data))

    with open(OUTPUT, "wb") as out:
        out.write(ico_bytes(images))
    if preview:
        write_preview(preview, truecolour, paletted)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
