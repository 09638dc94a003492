#include "trace/BitmapTracer.h"

#include "internal/Log.h"

#include <QImage>

#include <potracelib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <type_traits>

namespace {

// Debian's potrace reads whole machine words: 64 bits on amd64, so a
// narrower packing would send it past the end of the buffer.
static_assert(std::is_same<potrace_word, unsigned long>::value,
              "the bitmap words are potrace's own");
constexpr int kTraceWordBits = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);
constexpr potrace_word kTraceHighBit = potrace_word(1) << (kTraceWordBits - 1);

// Largest sag of a chord from the traced curve, in pixels.
constexpr double kTraceChordTolerance = 0.05;

struct PotraceStateDeleter
{
    void operator()(potrace_state_t *s) const { potrace_state_free(s); }
};
struct PotraceParamDeleter
{
    void operator()(potrace_param_t *p) const { potrace_param_free(p); }
};

QPointF traceToPoint(const potrace_dpoint_t &p)
{
    return QPointF(p.x, p.y);
}

QPointF traceLerp(const QPointF &a, const QPointF &b, double u)
{
    return a + (b - a) * u;
}

QPolygonF curveToPolygon(const potrace_curve_t &curve, int samples)
{
    QPolygonF polygon;
    for (int i = 0; i < curve.n; ++i) {
        const potrace_dpoint_t *c = curve.c[i];
        if (curve.tag[i] == POTRACE_CORNER) {
            polygon << traceToPoint(c[1]) << traceToPoint(c[2]);
            continue;
        }
        const QPointF start =
            polygon.isEmpty() ? traceToPoint(curve.c[curve.n - 1][2]) : polygon.back();
        const QPointF c0 = traceToPoint(c[0]), c1 = traceToPoint(c[1]), c2 = traceToPoint(c[2]);
        // Potrace joins long arcs into one segment: a fixed count of chords
        // would cut a ring's area by several percent. Enough chords keep each
        // within the tolerance (|B''| <= 6 M bounds a chord's sag by
        // 6 M / (8 n^2)); short segments keep the given count.
        const QPointF d1 = start - 2.0 * c0 + c1, d2 = c0 - 2.0 * c1 + c2;
        const double bend = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        const double needed = std::ceil(std::sqrt(6.0 * bend / (8.0 * kTraceChordTolerance)));
        const int n = needed > samples ? static_cast<int>(std::min(needed, 256.0)) : samples;
        for (int j = 1; j <= n; ++j) {
            const double u = static_cast<double>(j) / n;
            const QPointF a = traceLerp(start, c0, u), b = traceLerp(c0, c1, u), d = traceLerp(c1, c2, u);
            polygon << traceLerp(traceLerp(a, b, u), traceLerp(b, d, u), u);
        }
    }
    // QPointF's comparison is fuzzy: a closing point within rounding goes too.
    if (!polygon.isEmpty() && polygon.front() == polygon.back())
        polygon.removeLast();
    return polygon;
}

} // namespace

bool TraceBitmap::pixel(int x, int y) const
{
    const potrace_word word = words[static_cast<std::size_t>(y) * wordsPerLine + x / kTraceWordBits];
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
    bitmap.wordsPerLine = (bitmap.width + kTraceWordBits - 1) / kTraceWordBits;
    bitmap.words.assign(static_cast<std::size_t>(bitmap.wordsPerLine) * bitmap.height, 0);
    for (int y = 0; y < bitmap.height; ++y) {
        const uchar *row = rgb.constScanLine(y);
        potrace_word *line = bitmap.words.data() + static_cast<std::size_t>(y) * bitmap.wordsPerLine;
        for (int x = 0; x < bitmap.width; ++x) {
            const uchar *p = row + 3 * x;
            const int mean = (p[0] + p[1] + p[2]) / 3;
            if (mean <= threshold)
                line[x / kTraceWordBits] |= kTraceHighBit >> (x % kTraceWordBits);
        }
    }
    return bitmap;
}

bool BitmapTracer::trace(const QImage &image)
{
    TraceBitmap bitmap = toPotraceBitmap(image, threshold);
    std::unique_ptr<potrace_param_t, PotraceParamDeleter> param(potrace_param_default());
    if (!param)
        return false;
    param->turdsize = turdSize;
    param->alphamax = alphaMax;
    param->opttolerance = optTolerance;
    potrace_bitmap_t bm;
    bm.w = bitmap.width;
    bm.h = bitmap.height;
    bm.dy = bitmap.wordsPerLine;
    bm.map = bitmap.words.data();
    std::unique_ptr<potrace_state_t, PotraceStateDeleter> state(potrace_trace(param.get(), &bm));
    if (!state || state->status != POTRACE_STATUS_OK) {
        qCWarning(lcImport) << "potrace failed on a" << bitmap.width << "x" << bitmap.height
                            << "picture";
        return false;
    }
    QList<TracedShape> shapes;
    for (const potrace_path_t *path = state->plist; path; path = path->next) {
        if (path->sign != '+')
            continue;
        TracedShape shape;
        shape.outline = curveToPolygon(path->curve, samplesPerSegment);
        for (const potrace_path_t *child = path->childlist; child; child = child->sibling) {
            if (child->sign == '-')
                shape.holes << curveToPolygon(child->curve, samplesPerSegment);
        }
        shapes << shape;
    }
    tracedShapes = shapes;
    return true;
}

QList<QPolygonF> traceImageContours(const QImage &image, float threshold, float alphaMax,
                                    float optTolerance)
{
    BitmapTracer tracer;
    tracer.setThreshold(static_cast<int>(threshold));
    tracer.setAlphaMax(alphaMax);
    tracer.setOptTolerance(optTolerance);
    if (!tracer.trace(image)) {
        qCDebug(lcImport) << "trace failed";
        return {};
    }
    QList<QPolygonF> contours;
    for (const TracedShape &shape : tracer.shapes()) {
        contours << shape.outline;
        contours << shape.holes;
    }
    return contours;
}
