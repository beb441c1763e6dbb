#!/usr/bin/env python3
"""Draws tmux panes (capture-pane -e -p output) side by side as one PNG, each under a caption:
text in the 8 x 16 code page 437 console font, braille as dots, the SGR colours as sent.
  pane_picture.py OUT.png CAPTION PANE.ans [CAPTION PANE.ans ...]"""
import gzip, re, struct, sys, zlib

FONT = "/usr/share/consolefonts/cp865-8x16.psf.gz"
PATCH = "/usr/share/consolefonts/cp850-8x16.psf.gz"  # cp437's 0x9B 0x9D 0xAF

def psf(path):
    data = gzip.open(path).read()
    size = data[3]
    return [data[4 + i * size: 4 + (i + 1) * size] for i in range(256)]

glyphs = psf(FONT)
patch = psf(PATCH)
glyphs[0x9B], glyphs[0x9D], glyphs[0xAF] = patch[0xBD], patch[0xBE], patch[0xAF]

def xterm256(n):
    base = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205),
            (0, 205, 205), (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0),
            (255, 255, 0), (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    if n < 16:
        return base[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[n // 6 % 6], steps[n % 6])
    v = 8 + 10 * (n - 232)
    return (v, v, v)

DEFAULT_FG, DEFAULT_BG = (170, 170, 170), (0, 0, 0)

def parse(path):
    """Rows of cells (char, fg, bg)."""
    rows = []
    fg, bg, reverse = DEFAULT_FG, DEFAULT_BG, False
    for line in open(path, encoding="utf-8").read().split("\n"):
        cells = []
        for token in re.split(r"(\x1b\[[0-9;]*m)", line):
            m = re.fullmatch(r"\x1b\[([0-9;]*)m", token)
            if m:
                p = [int(x) if x else 0 for x in m.group(1).split(";")]
                i = 0
                while i < len(p):
                    c = p[i]
                    if c == 0:
                        fg, bg, reverse = DEFAULT_FG, DEFAULT_BG, False
                    elif c == 7:
                        reverse = True
                    elif 30 <= c <= 37:
                        fg = xterm256(c - 30)
                    elif 90 <= c <= 97:
                        fg = xterm256(c - 90 + 8)
                    elif 40 <= c <= 47:
                        bg = xterm256(c - 40)
                    elif 100 <= c <= 107:
                        bg = xterm256(c - 100 + 8)
                    elif c == 39:
                        fg = DEFAULT_FG
                    elif c == 49:
                        bg = DEFAULT_BG
                    elif c in (38, 48) and i + 1 < len(p):
                        if p[i + 1] == 5:
                            colour = xterm256(p[i + 2])
                            i += 2
                        else:
                            colour = tuple(p[i + 2:i + 5])
                            i += 4
                        if c == 38:
                            fg = colour
                        else:
                            bg = colour
                    i += 1
                continue
            for ch in token:
                cells.append((ch, bg, fg) if reverse else (ch, fg, bg))
        rows.append(cells)
    return rows

BRAILLE = [(0, 0), (0, 1), (0, 2), (1, 0), (1, 1), (1, 2), (0, 3), (1, 3)]

def draw_cell(img, width, x0, y0, ch, fg, bg):
    code = ord(ch)
    for y in range(16):
        for x in range(8):
            img[(y0 + y) * width + x0 + x] = bg
    if 0x2800 <= code <= 0x28FF:
        bits = code - 0x2800
        for b, (dx, dy) in enumerate(BRAILLE):
            if bits & (1 << b):
                for y in range(2):
                    for x in range(2):
                        img[(y0 + 1 + 4 * dy + y) * width + x0 + 1 + 4 * dx + x] = fg
        return
    try:
        byte = ch.encode("cp437")[0]
    except UnicodeEncodeError:
        byte = ord("?")
    g = glyphs[byte]
    for y in range(16):
        for x in range(8):
            if g[y] & (0x80 >> x):
                img[(y0 + y) * width + x0 + x] = fg

def main():
    out, pairs = sys.argv[1], list(zip(sys.argv[2::2], sys.argv[3::2]))
    panes = [(caption, parse(path)) for caption, path in pairs]
    widths = [max(len(r) for r in rows) for _, rows in panes]
    heights = [len(rows) for _, rows in panes]
    gap = 16
    width = sum(w * 8 for w in widths) + gap * (len(panes) - 1)
    height = 16 + max(heights) * 16
    grey = (48, 48, 48)
    img = [grey] * (width * height)
    left = 0
    for (caption, rows), w, h in zip(panes, widths, heights):
        for y in range(16 + h * 16):
            for x in range(w * 8):
                img[y * width + left + x] = (0, 0, 0)
        for i, ch in enumerate(caption[:w]):
            draw_cell(img, width, left + 8 * i, 0, ch, (255, 255, 85), (0, 0, 0))
        for r, cells in enumerate(rows[:h]):
            for c, (ch, fg, bg) in enumerate(cells[:w]):
                draw_cell(img, width, left + 8 * c, 16 + 16 * r, ch, fg, bg)
        left += w * 8 + gap
    palette = sorted(set(img))
    if len(palette) > 256:
        raise SystemExit("more than 256 colours")
    index = {c: i for i, c in enumerate(palette)}
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw.extend(index[c] for c in img[y * width:(y + 1) * width])
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", bytes(v for c in palette for v in c))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    open(out, "wb").write(png)

main()
