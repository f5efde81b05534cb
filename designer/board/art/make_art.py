#!/usr/bin/env python3
"""Draws the drawing board's figures and cursors as XPM files.

The figures are drawn on a 30 by 50 grid in a 16-colour palette and written in
five sizes: 30 by 50 for the board and 45 by 75, 60 by 100, 75 by 125 and 90
by 150 for printing (names ending in 1 to 4). Pixel (1, 1) holds the
background colour, which the board and printing make transparent; the mobile's
background is white because printing draws it opaque. The cursors are 32 by
32 with the hot spot written into the file. Run it to rewrite the files beside
it.
"""
import os

PALETTE = {
    '.': '#FF00FF',  # background, made transparent
    'k': '#000000', 'g': '#808080', 'l': '#C0C0C0', 'w': '#FFFFFF',
    'b': '#000080', 'B': '#0000FF', 'r': '#800000', 'R': '#FF0000',
    'G': '#00FF00', 'y': '#808000', 'Y': '#FFFF00', 'c': '#008080',
}


PRINT_SCALES = (1.5, 2, 2.5, 3)  # the print sizes 1 to 4


class Canvas:
    """A picture drawn in grid units; scale gives the pixels per unit, and
    edges and lines grow to int(scale) pixels."""

    def __init__(self, w, h, fill='.', scale=1, background=None):
        self.s = scale
        self.t = max(1, int(scale))
        self.w, self.h = round(w * scale), round(h * scale)
        self.background = background
        self.px = [[fill] * self.w for _ in range(self.h)]

    def span(self, a, b):
        """The pixels of grid units a..b."""
        return range(int(a * self.s), int((b + 1) * self.s))

    def pixel(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def put(self, x, y, c):
        for py in self.span(y, y):
            for px in self.span(x, x):
                self.pixel(px, py, c)

    def rect(self, x0, y0, x1, y1, fill, edge=None):
        xs, ys = self.span(x0, x1), self.span(y0, y1)
        t = self.t
        for y in ys:
            for x in xs:
                border = (x < xs[0] + t or x > xs[-1] - t or y < ys[0] + t or y > ys[-1] - t)
                self.pixel(x, y, edge if (edge and border) else fill)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.put(x, y, c)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def xpm(self, name, hotspot=None):
        used = sorted({c for row in self.px for c in row})
        head = f'"{self.w} {self.h} {len(used)} 1'
        head += f' {hotspot[0]} {hotspot[1]}"' if hotspot else '"'
        colours = []
        for c in used:
            value = 'None' if (hotspot and c == '.') else PALETTE[c]
            if c == '.' and self.background:
                value = self.background
            colours.append(f'"{c} c {value}"')
        rows = [f'"{"".join(r)}"' for r in self.px]
        return ('/* XPM */\nstatic const char* %s[] = {\n' % name
                + ',\n'.join([head] + colours + rows) + '\n};\n')


def radio(body, edge, accent, scale=1):
    """A desk radio modem: antenna, box, front panel with lamps."""
    c = Canvas(30, 50, scale=scale)
    c.vline(22, 1, 17, 'k')
    c.rect(21, 1, 23, 2, 'k')
    c.rect(2, 18, 27, 46, body, edge)
    c.hline(3, 26, 19, 'w')
    c.rect(5, 22, 24, 29, 'c', 'k')         # display
    c.hline(7, 14, 25, 'G')
    for i, lamp in enumerate('GYR'):
        c.rect(6 + 5 * i, 33, 8 + 5 * i, 35, lamp, 'k')
    c.rect(5, 39, 24, 43, accent, 'k')      # connector strip
    c.hline(2, 27, 47, 'g')                 # shadow
    return c


def master(scale=1):
    c = radio('b', 'k', 'Y', scale)
    # a small crown over the display marks the master
    c.hline(9, 20, 31, 'Y')
    for x in (9, 14, 20):
        c.vline(x, 29, 31, 'Y')
    return c


def mobile(scale=1):
    """A handheld radio: narrow body with a long antenna."""
    c = Canvas(30, 50, scale=scale, background=PALETTE['w'])
    c.vline(18, 1, 14, 'k')
    c.rect(17, 1, 19, 2, 'k')
    c.rect(8, 14, 21, 47, 'Y', 'k')
    c.rect(10, 17, 19, 23, 'c', 'k')
    for y in (27, 31, 35, 39):
        c.hline(10, 19, y, 'k')
    c.rect(10, 42, 19, 44, 'y', 'k')
    return c


def cursor_arrow(c):
    for i in range(12):
        c.hline(0, i, i, 'k')
    for i in range(1, 10):
        c.hline(1, i - 1, i, 'w') if i > 1 else None
    c.line(4, 11, 7, 16, 'k')
    return c


def connect_cursor():
    c = cursor_arrow(Canvas(32, 32))
    c.rect(14, 18, 20, 24, 'w', 'k')         # two linked boxes
    c.rect(24, 8, 30, 14, 'w', 'k')
    c.line(20, 19, 24, 14, 'k')
    c.line(21, 19, 25, 14, 'k')
    return c


def delete_cursor():
    c = cursor_arrow(Canvas(32, 32))
    c.line(16, 14, 28, 26, 'R')
    c.line(17, 14, 29, 26, 'R')
    c.line(28, 14, 16, 26, 'R')
    c.line(29, 14, 17, 26, 'R')
    return c


def copy_cursor():
    c = cursor_arrow(Canvas(32, 32))
    c.rect(14, 16, 22, 26, 'w', 'k')
    c.rect(19, 12, 27, 22, 'w', 'k')
    c.hline(21, 25, 17, 'k')
    c.vline(23, 15, 19, 'k')
    return c


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    art = {
        'modeemi': (radio('l', 'k', 'g'), None),
        'pmaster': (master(), None),
        'mobile': (mobile(), None),
        'yhdista': (connect_cursor(), (0, 0)),
        'poista': (delete_cursor(), (0, 0)),
        'kopioi': (copy_cursor(), (0, 0)),
    }
    for i, scale in enumerate(PRINT_SCALES, 1):
        art['modeemi%d' % i] = (radio('l', 'k', 'g', scale), None)
        art['master%d' % i] = (master(scale), None)
        art['mobile%d' % i] = (mobile(scale), None)
    for name, (canvas, hotspot) in art.items():
        with open(os.path.join(here, name + '.xpm'), 'w') as f:
            f.write(canvas.xpm(name, hotspot))
