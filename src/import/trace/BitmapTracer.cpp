/*
 * Finds the dark areas of a picture and returns them as polygons, with holes sorted under the
 * shape they belong to. trace packs the thresholded pixels into a TraceBitmap, PixelOutlines turns
 * that into closed curves of corners and cubic segments, and curveToPolygon flattens each curve
 * into chords. The result stays in tracedShapes until the next trace; contours reads it there and
 * gives an empty list before the first one. traceImageContours runs the whole sequence with a
 * tracer of its own.
 */
#include "trace/BitmapTracer.h"

#include "internal/Log.h"
#include "trace/internal/PixelOutlines.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Potrace's layout, kept so that pictures pack the same way: whole machine words per line,
// leftmost pixel highest.
constexpr int kTraceWordBits = static_cast<int>(sizeof(unsigned long) * CHAR_BIT);
// Follows the size of unsigned long, which differs between platforms. With 64 bits, pixel 70 of a
// line is in word 1, at the high bit shifted right by 6.
constexpr unsigned long kTraceHighBit = 1ul << (kTraceWordBits - 1);

// Largest sag of a chord from the traced curve, in pixels.
constexpr double kTraceChordTolerance = 0.05;

QPointF traceToPoint(const PixelOutlines::Point &p)
{
    return QPointF(p.x, p.y);
}

QPointF traceLerp(const QPointF &a, const QPointF &b, double u)
{
    return a + (b - a) * u;
}

// Each segment adds only the points after its start, because the segment before has already added
// that one. The first segment's start arrives as the end of the last, the curve being closed. An
// empty curve gives an empty polygon.
QPolygonF curveToPolygon(const std::vector<PixelOutlines::Segment> &curve, int samples)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<int>(curve.size()) * 2);
    for (const PixelOutlines::Segment &segment : curve) {
        const PixelOutlines::Point *c = segment.c;
        if (segment.corner) {
            // A corner is two straight lines, to c[1] and on to c[2]; c[0] is not read.
            polygon << traceToPoint(c[1]) << traceToPoint(c[2]);
            continue;
        }
        const QPointF start = polygon.isEmpty() ? traceToPoint(curve.back().c[2]) : polygon.back();
        const QPointF c0 = traceToPoint(c[0]), c1 = traceToPoint(c[1]), c2 = traceToPoint(c[2]);
        // Long arcs come as one segment: a fixed count of chords would cut a ring's area by
        // several percent. Enough chords keep each within the tolerance (|B''| <= 6 M bounds
        // a chord's sag by 6 M / (8 n^2)); short segments keep the given count.
        const QPointF d1 = start - 2.0 * c0 + c1, d2 = c0 - 2.0 * c1 + c2;
        const double bend = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        // With the tolerance of 0.05 this is ceil(sqrt(15 * bend)): a bend of 10 pixels needs 13
        // chords, while one of 1 pixel needs 4.
        const double needed = std::ceil(std::sqrt(6.0 * bend / (8.0 * kTraceChordTolerance)));
        // The cap is applied before the cast, so a huge bend can neither overflow int nor flood
        // the polygon with points.
        const int n = needed > samples ? static_cast<int>(std::min(needed, 256.0)) : samples;
        for (int j = 1; j <= n; ++j) {
            const double u = static_cast<double>(j) / n;
            // De Casteljau's construction: three rounds of interpolation between the four control
            // points end at the curve's point for u.
            const QPointF a = traceLerp(start, c0, u), b = traceLerp(c0, c1, u),
                          d = traceLerp(c1, c2, u);
            polygon << traceLerp(traceLerp(a, b, u), traceLerp(b, d, u), u);
        }
    }
    // QPointF's comparison is fuzzy: a closing point within rounding goes too.
    if (!polygon.isEmpty() && polygon.front() == polygon.back())
        polygon.removeLast();
    return polygon;
}

} // namespace

// x and y must lie inside the picture, since the word index is computed from them unchecked.
bool TraceBitmap::pixel(int x, int y) const
{
    const unsigned long word =
        words[static_cast<std::size_t>(y) * wordsPerLine + x / kTraceWordBits];
    return (word & (kTraceHighBit >> (x % kTraceWordBits))) != 0;
}

TraceBitmap toPotraceBitmap(const QImage &image, int threshold)
{
    const QImage rgb = image.format() == QImage::Format_RGB888
                           ? image
                           : image.convertToFormat(QImage::Format_RGB888);
    TraceBitmap bitmap;
    bitmap.width = rgb.width();
    bitmap.height = rgb.height();
    // Rounded up to whole words: 100 pixels take two 64-bit words, and the 28 bits left over stay
    // clear.
    bitmap.wordsPerLine = (bitmap.width + kTraceWordBits - 1) / kTraceWordBits;
    bitmap.words.assign(static_cast<std::size_t>(bitmap.wordsPerLine) * bitmap.height, 0);
    for (int y = 0; y < bitmap.height; ++y) {
        const uchar *row = rgb.constScanLine(y);
        unsigned long *line =
            bitmap.words.data() + static_cast<std::size_t>(y) * bitmap.wordsPerLine;
        for (int x = 0; x < bitmap.width; ++x) {
            const uchar *p = row + 3 * x;
            const int mean = (p[0] + p[1] + p[2]) / 3;
            if (mean <= threshold)
                line[x / kTraceWordBits] |= kTraceHighBit >> (x % kTraceWordBits);
        }
    }
    return bitmap;
}

bool BitmapTracer::trace(const QImage &image, const TraceProgress &progress)
{
    const TraceBitmap bitmap = toPotraceBitmap(image, threshold);
    if (progress)
        progress(0.1);
    PixelOutlines::Options options;
    options.turdSize = turdSize;
    options.alphaMax = alphaMax;
    // The outline search reports its own 0 to 1, which is squeezed into 0.1 to 0.9 here; an empty
    // progress function is allowed and skipped.
    const std::vector<PixelOutlines::Outline> outlines =
        PixelOutlines::traceOutlines(bitmap, options, [&progress](double fraction) {
            if (progress)
                progress(0.1 + 0.8 * fraction);
        });
    // Lists sized up front: a board of many holes grows no list step by step.
    std::vector<int> holeCount(outlines.size(), 0);
    int shapeCount = 0;
    for (const PixelOutlines::Outline &outline : outlines) {
        if (outline.hole)
            ++holeCount[static_cast<std::size_t>(outline.parent)];
        else
            ++shapeCount;
    }
    QList<TracedShape> shapes;
    shapes.reserve(shapeCount);
    std::vector<int> shapeOf(outlines.size(), -1);
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        const PixelOutlines::Outline &outline = outlines[k];
        if (outline.hole) {
            // parent is an index into outlines, not into shapes, hence the detour through shapeOf.
            // That is filled as the loop goes, so a hole must come after its parent; one that does
            // not is left out. An outer outline, its hole and a second outer outline leave shapeOf
            // as 0, -1, 1.
            const int owner = shapeOf[static_cast<std::size_t>(outline.parent)];
            if (owner >= 0)
                shapes[owner].holes << curveToPolygon(outline.segments, samplesPerSegment);
            continue;
        }
        // Read before the append, when the size is the index the new shape is about to get.
        shapeOf[k] = shapes.size();
        shapes << TracedShape();
        shapes.back().outline = curveToPolygon(outline.segments, samplesPerSegment);
        shapes.back().holes.reserve(holeCount[k]);
    }
    tracedShapes = shapes;
    if (progress)
        progress(1.0);
    return true;
}

QList<QPolygonF> BitmapTracer::contours() const
{
    QList<QPolygonF> all;
    for (const TracedShape &shape : tracedShapes) {
        all << shape.outline;
        all << shape.holes;
    }
    return all;
}

QList<QPolygonF> traceImageContours(const QImage &image, float threshold, float alphaMax,
                                    float optTolerance)
{
    BitmapTracer tracer;
    // Dropping the fraction changes no pixel, because the means compared with it are whole: a mean
    // is at most 127.9 exactly when it is at most 127.
    tracer.setThreshold(static_cast<int>(threshold));
    tracer.setAlphaMax(alphaMax);
    tracer.setOptTolerance(optTolerance);
    if (!tracer.trace(image)) {
        qCDebug(lcImport) << "trace failed";
        return {};
    }
    return tracer.contours();
}
