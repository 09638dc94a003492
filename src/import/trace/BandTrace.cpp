/*
 * Turns a grey band of a picture into closed chains of line segments in model millimetres.
 * traceBandLines checks the settings and the size, has bandMask paint the band black on white,
 * lets BitmapTracer outline the black areas and hands each polygon to appendOutlineSegments, which
 * places its points through tracePointToModel. The mask keeps the picture's size, so the traced
 * coordinates can be centred with the picture's own columns and rows. Nothing is kept between
 * calls; the context receives the progress and stops the work by throwing.
 */
#include "trace/BandTrace.h"

#include "trace/BitmapTracer.h"

#include <platform/Job.h>

#include <QPolygonF>

#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Past 4/3 the tracer rounds every corner already.
constexpr double kMaxSmoothness = 4.0 / 3.0;
// Curves are never merged by more than a few pixels.
constexpr double kMaxOptimize = 5.0;
// The mask is black and white: any level between them parts the two.
constexpr int kMaskLevel = 127;
constexpr float kMillimetresPerPixel = 0.1f;

std::string numberText(double value)
{
    // The classic locale writes a decimal point whatever locale the program runs in. The stream's
    // default six digits show 4/3 as 1.33333.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

void checkRange(const char *what, double value, double low, double high)
{
    // NaN compares false with both bounds, so without the isfinite test it would pass.
    if (!std::isfinite(value) || value < low || value > high)
        throw std::invalid_argument(std::string("trace: ") + what + " " + numberText(value) +
                                    " is outside " + numberText(low) + ".." + numberText(high));
}

} // namespace

void checkBandTraceSettings(const BandTraceSettings &settings)
{
    checkRange("cut-off", settings.cutOff, 0.0, 255.0);
    checkRange("threshold", settings.threshold, 0.0, 255.0);
    checkRange("smoothness", settings.smoothness, 0.0, kMaxSmoothness);
    checkRange("optimize", settings.optimize, 0.0, kMaxOptimize);
}

QImage bandMask(const QImage &picture, int cutOff, int threshold)
{
    if (picture.isNull())
        return {};
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    QImage mask(rgba.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar *p = rgba.constScanLine(y);
        // QImage pads rows to a multiple of four bytes: a mask 5 pixels wide has 8 bytes per row,
        // so the position must come from scanLine, not from y * width.
        uchar *out = mask.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, p += 4) {
            // The epsilon keeps a grey level whole: 127 stays 127.
            const int grey = static_cast<int>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] + 1e-9);
            out[x] = grey >= cutOff && grey <= threshold ? 0 : 255;
        }
    }
    return mask;
}

// A picture 101 columns wide spans -5.05 to 5.05 mm: x = 0 gives (0 - 50.5) * 0.1.
glm::vec2 tracePointToModel(double x, double y, int columns, int rows)
{
    // About the exact centre, so that the picture's corners fall on the rectangle's for odd
    // sizes too; rows count down, the model's y up.
    return glm::vec2(static_cast<float>((x - columns * 0.5) * kMillimetresPerPixel),
                     static_cast<float>((rows * 0.5 - y) * kMillimetresPerPixel));
}

void appendOutlineSegments(std::vector<glm::vec3> &out, const QPolygonF &outline, int columns,
                           int rows, float z)
{
    const int n = outline.size();
    if (n < 2)
        return;
    const auto at = [&](int i) {
        const glm::vec2 p = tracePointToModel(outline[i].x(), outline[i].y(), columns, rows);
        return glm::vec3(p, z);
    };
    const QPointF &first = outline.front();
    const QPointF &last = outline.back();
    // Exact on purpose of the closing rule: QPointF's own comparison is fuzzy and would take ends
    // a rounding apart for equal.
    const bool closed = first.x() == last.x() && first.y() == last.y();
    // n points give n - 1 pairs and at most one closing segment, so 2n ends are enough. A triangle
    // without a repeated point adds 6; two distinct points add a segment there and one back.
    out.reserve(out.size() + 2 * static_cast<std::size_t>(n));
    for (int i = 0; i + 1 < n; ++i) {
        out.push_back(at(i));
        out.push_back(at(i + 1));
    }
    if (!closed) {
        out.push_back(at(n - 1));
        out.push_back(at(0));
    }
}

BandTraceLines traceBandLines(const QImage &picture, const BandTraceSettings &settings,
                              JobContext &context)
{
    checkBandTraceSettings(settings);
    // Widened before multiplying, as the product of two large sides can overflow int. A null
    // picture counts 0 pixels and goes on to the empty result.
    const std::int64_t pixels = std::int64_t{picture.width()} * picture.height();
    if (pixels > kMaxTracePixels)
        throw std::invalid_argument("trace: the picture of " + std::to_string(picture.width()) +
                                    " x " + std::to_string(picture.height()) +
                                    " pixels is larger than " + std::to_string(kMaxTracePixels) +
                                    " pixels");
    BandTraceLines lines;
    if (picture.isNull())
        return lines;
    context.throwIfCancelled();
    // The casts drop fractions: a band of 10.7 to 128.9 becomes 10 to 128, so grey level 10
    // belongs to it.
    const QImage mask =
        bandMask(picture, static_cast<int>(settings.cutOff), static_cast<int>(settings.threshold));
    context.progress(0.1);
    BitmapTracer tracer;
    tracer.setThreshold(kMaskLevel);
    tracer.setAlphaMax(settings.smoothness);
    tracer.setOptTolerance(settings.optimize);
    // The tracer's share of the progress runs from 0.1 to 0.9. A cancel thrown in here leaves
    // through trace, so a long trace need not finish first.
    tracer.trace(mask, [&context](double fraction) {
        context.throwIfCancelled();
        context.progress(0.1 + 0.8 * fraction);
    });
    context.throwIfCancelled();
    const int columns = picture.width();
    const int rows = picture.height();
    for (const QPolygonF &outline : tracer.contours()) {
        std::vector<glm::vec3> segments;
        appendOutlineSegments(segments, outline, columns, rows, 0.0f);
        if (!segments.empty())
            lines.chains.push_back(std::move(segments));
    }
    context.progress(1.0);
    return lines;
}
