"""Lays a word out in a TrueType font with fontTools and writes its glyph outlines twice:
as an SVG drawing in millimetres (the quadratic curves as the font holds them) for the program
to import, and as closed rings of chords within 1e-4 mm of those curves for the checks.

Usage: glyph_outlines.py FONT TEXT EM_MM X Y SVG RINGS
The word's baseline starts at (X, Y) mm, y up; an em is EM_MM mm. RINGS gets one "x y" line
per point, a blank line after each ring."""

import math
import sys

from fontTools.pens.basePen import BasePen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

SAGITTA = 1e-4  # mm


class RingPen(BasePen):
    """Closed contours as chords; the base pen splits the font's implied on-curve points."""

    def __init__(self):
        super().__init__(None)
        self.rings = []
        self.ring = None

    def _moveTo(self, p):
        self.ring = [p]

    def _lineTo(self, p):
        self.ring.append(p)

    def _curveToOne(self, p1, p2, p3):
        p0 = self.ring[-1]
        # A cubic strays from its chords by at most 3/4 of its control polygon's second
        # differences over n squared.
        d = max(math.hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
                math.hypot(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]))
        n = max(1, math.ceil(math.sqrt(0.75 * d / SAGITTA)))
        for i in range(1, n + 1):
            t = i / n
            u = 1 - t
            self.ring.append(tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * e
                                   for a, b, c, e in zip(p0, p1, p2, p3)))

    def _qCurveToOne(self, p1, p2):
        p0 = self.ring[-1]
        # A quadratic strays from each of n equal chords by |p0 - 2 p1 + p2| / (4 n^2).
        d = math.hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1])
        n = max(1, math.ceil(math.sqrt(d / (4 * SAGITTA))))
        for i in range(1, n + 1):
            t = i / n
            u = 1 - t
            self.ring.append(tuple(u * u * a + 2 * u * t * b + t * t * c for a, b, c in zip(p0, p1, p2)))

    def _closePath(self):
        if self.ring and self.ring[-1] != self.ring[0]:
            self.ring.append(self.ring[0])
        if self.ring and len(self.ring) > 3:
            self.rings.append(self.ring)
        self.ring = None

    def _endPath(self):
        self.ring = None


def main(argv):
    font_path, text, em, x0, y0, svg_path, rings_path = argv[1:8]
    em, x0, y0 = float(em), float(x0), float(y0)
    font = TTFont(font_path)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    scale = em / font["head"].unitsPerEm

    advance = 0.0
    placed = []
    for ch in text:
        name = cmap[ord(ch)]
        placed.append((name, x0 + advance * scale))
        advance += glyphs[name].width
    width = x0 * 2 + advance * scale
    height = y0 * 2 + em

    rings = RingPen()
    paths = []
    for name, x in placed:
        glyphs[name].draw(TransformPen(rings, (scale, 0, 0, scale, x, y0)))
        svg = SVGPathPen(glyphs)
        # SVG's y runs down from the drawing's top edge.
        glyphs[name].draw(TransformPen(svg, (scale, 0, 0, -scale, x, height - y0)))
        paths.append(svg.getCommands())

    with open(svg_path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write('<svg xmlns="http://www.w3.org/2000/svg" width="%rmm" height="%rmm" '
                  'viewBox="0 0 %r %r">\n' % (width, height, width, height))
        for d in paths:
            out.write('  <path fill-rule="nonzero" d="%s"/>\n' % d)
        out.write("</svg>\n")
    with open(rings_path, "w", encoding="utf-8") as out:
        for ring in rings.rings:
            for x, y in ring:
                out.write("%r %r\n" % (x, y))
            out.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
