#!/usr/bin/env python3
"""Draws the program's icons and the plug-ins' adapter pictures.

The pictures are small pixel drawings made here, written as 16-colour icons
and 24-bit bitmaps. Run it from the repository root after changing a drawing;
the files it writes are kept in the repository.
"""
import struct

# The standard 16-colour palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)
CLEAR = None


def canvas(width, height, fill=CLEAR):
    return [[fill] * width for _ in range(height)]


def rect(pixels, left, top, right, bottom, colour):
    """Fills the rectangle; right and bottom are inclusive."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            pixels[y][x] = colour


def frame(pixels, left, top, right, bottom, colour):
    for x in range(left, right + 1):
        pixels[top][x] = pixels[bottom][x] = colour
    for y in range(top, bottom + 1):
        pixels[y][left] = pixels[y][right] = colour


def network_card(size, board=GREEN, chip=BLACK):
    """A network card seen from above: board, chip, connector fingers, port."""
    p = canvas(size, size)
    s = size / 32.0
    def sc(v):
        return int(round(v * s))
    rect(p, sc(1), sc(6), sc(30), sc(24), board)                 # the board
    frame(p, sc(1), sc(6), sc(30), sc(24), TEAL if board == GREEN else NAVY)
    for x in range(sc(5), sc(26), max(1, sc(2))):                 # gold fingers
        rect(p, x, sc(25), x + max(0, sc(1) - 1), sc(28), YELLOW)
    rect(p, sc(9), sc(10), sc(18), sc(19), chip)                  # the controller chip
    frame(p, sc(9), sc(10), sc(18), sc(19), GREY)
    rect(p, sc(23), sc(9), sc(29), sc(16), SILVER)                # the network port
    rect(p, sc(24), sc(11), sc(28), sc(15), BLACK)
    p[sc(21)][sc(22)] = LIME                                      # link light
    p[sc(21)][sc(25)] = YELLOW                                    # activity light
    rect(p, sc(3), sc(8), sc(6), sc(9), SILVER)                   # a small crystal
    return p


def house(window_colour, size=16):
    """The notification-area icon: a grey house with a red roof. Drawn at 16
    pixels and at the small-icon sizes of 120, 144 and 192 DPI."""
    p = canvas(size, size)
    s = size / 16.0
    def sc(v):
        return int(round(v * s))
    def block(left, top, right, bottom, colour):
        """A 16-pixel grid rectangle (inclusive) at this size."""
        rect(p, sc(left), sc(top), sc(right + 1) - 1, sc(bottom + 1) - 1, colour)
    for row in range(6):                                          # the roof
        block(7 - row - 1, 1 + row, 8 + row, 1 + row, RED)
    block(2, 7, 13, 14, GREY)                                     # the walls
    for i in range(max(1, sc(1))):
        frame(p, sc(2) + i, sc(7) + i, sc(14) - 1 - i, sc(15) - 1 - i, BLACK)
    block(4, 9, 6, 11, window_colour)                             # two windows
    block(9, 9, 11, 11, window_colour)
    block(7, 11, 8, 14, MAROON)                                   # the door
    return p


def icon_image(pixels):
    height, width = len(pixels), len(pixels[0])
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    xor_rows, and_rows = [], []
    for row in reversed(pixels):
        nibbles = [(c if c is not None else 0) for c in row]
        data = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, width, 2))
        xor_rows.append(data + b'\0' * ((4 - len(data) % 4) % 4))
        bits = 0
        mask = bytearray()
        for i, c in enumerate(row):
            bits = (bits << 1) | (1 if c is None else 0)
            if i % 8 == 7:
                mask.append(bits)
                bits = 0
        if width % 8:                                             # a part byte at the row's end
            mask.append(bits << (8 - width % 8))
        and_rows.append(bytes(mask) + b'\0' * ((4 - len(mask) % 4) % 4))
    return header + palette + b''.join(xor_rows) + b''.join(and_rows)


def write_icon(path, images):
    blobs = [icon_image(p) for p in images]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for p, blob in zip(images, blobs):
        w, h = len(p[0]), len(p)
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(out + b''.join(blobs))


def write_bitmap(path, pixels, background=WHITE):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for c in row:
            r, g, b = PALETTE[background if c is None else c]
            line += bytes((b, g, r))
        data += line + b'\0' * (stride - len(line))
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(path, 'wb') as f:
        f.write(header + info + data)


if __name__ == '__main__':
    write_icon('res/applet.ico', [network_card(32), network_card(16)])
    write_icon('res/link_up.ico', [house(YELLOW, n) for n in (16, 20, 24, 32)])
    write_icon('res/link_down.ico', [house(NAVY, n) for n in (16, 20, 24, 32)])
    write_bitmap('plugins/kr220nic/card.bmp', network_card(32))
    write_bitmap('plugins/sim/card32.bmp', network_card(32, board=BLUE, chip=NAVY))
    write_bitmap('plugins/sim/card16.bmp', network_card(16, board=BLUE, chip=NAVY))
    write_bitmap('plugins/sim/card24.bmp', network_card(24, board=PURPLE, chip=BLACK))
