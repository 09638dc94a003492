/*
 * Finds smooth contours in a grey picture and draws them. Edge chains are traced on a smoothed
 * copy, runs of chain points are fitted with a line or an arc, and fitted runs are tested on the
 * difference between the picture and that copy. The test ranks the values on the two sides of the
 * primitive and passes when the logarithm of the expected false alarms is below zero. Accepted
 * points are then cut into polylines, which become polygons or a grey drawing.
 */
#include "trace/SmoothContours.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kContourPi = 3.14159265358979323846;
// Values closer than this share a rank.
constexpr double kRankTolerance = 2.220446049250313e-13;
// The shift is given in units of this factor.
constexpr double kShiftScale = 0.616793;

// An angle brought into [0, 2 pi).
double positiveAngle(double a)
{
    // fmod keeps the sign of a, so a negative remainder is lifted by one turn: -pi/2 becomes 3
    // pi/2.
    a = std::fmod(a, 2.0 * kContourPi);
    return a < 0.0 ? a + 2.0 * kContourPi : a;
}

// log10 of 4.6232 (X Y)^1.5; both sizes must be positive. A 100 x 100 picture gives 3 + 3 + 0.66 =
// 6.66, so a run needs a probability below about 10^-6.66 even before its length and the test
// count are added.
double logNumberOfTests(int X, int Y)
{
    return 1.5 * std::log10(X) + 1.5 * std::log10(Y) + std::log10(4.6232);
}

// d is four times the signed area of the triangle, so it is zero for aligned points, which have no
// circle. (1, 0), (0, 1), (-1, 0) give d = 4, centre (0, 0) and radius 1.
void circleThroughPoints(double ax, double ay, double bx, double by, double cx, double cy,
                         double &ox, double &oy, double &radius)
{
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (d == 0.0)
        fatalError("the 3 points are aligned");
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    radius = std::hypot(ax - ox, ay - oy);
}

// The casts truncate, so at this stage both ends are pixel indices inside the box: x = 3.7 sets x1
// to 3. fitChainPrimitive makes the upper end exclusive later.
void extendBox(EdgePrimitive &p, double x, double y)
{
    if (x < p.x0)
        p.x0 = static_cast<int>(x);
    if (x > p.x1)
        p.x1 = static_cast<int>(x);
    if (y < p.y0)
        p.y0 = static_cast<int>(y);
    if (y > p.y1)
        p.y1 = static_cast<int>(y);
}

} // namespace

// For large x the exponential vanishes against 1 and the result is exactly 1, a case logNfa has to
// handle.
double erfApprox(double x)
{
    if (x < 0.0)
        return -erfApprox(-x);
    constexpr double a = 0.14001228868666646; // 8 (pi - 3) / (3 pi (4 - pi))
    const double x2 = x * x;
    return std::sqrt(1.0 - std::exp(-x2 * (4.0 / kContourPi + a * x2) / (1.0 + a * x2)));
}

bool fitChainPrimitive(EdgePrimitive &p, const double *x, const double *y, int i, int j,
                       double tolerance, double margin, int X, int Y)
{
    // Coinciding ends would make the length zero and the normal undefined.
    if (x[i] == x[j] && y[i] == y[j])
        return false;
    const int m = i + (j - i) / 2;
    p = EdgePrimitive{};
    const double length = std::hypot(x[j] - x[i], y[j] - y[i]);
    // (a, b) is the chord's direction turned by a quarter, so a x + b y + c is the signed distance
    // from the chord. c2 makes b x - a y + c2 zero at the chord's middle: from (0, 0) to (4, 0) it
    // is -2, which gives -2 and 2 at the ends.
    p.a = -(y[j] - y[i]) / length;
    p.b = (x[j] - x[i]) / length;
    p.c = -p.a * x[i] - p.b * y[i];
    p.c2 = (y[j] + y[i]) * p.a / 2.0 - (x[j] + x[i]) * p.b / 2.0;
    p.length = length;
    p.x0 = p.x1 = static_cast<int>(x[i]);
    p.y0 = p.y1 = static_cast<int>(y[i]);
    // The middle point alone picks the kind; the loops then check the whole run. After a false
    // return p is only partly filled.
    if (std::fabs(p.a * x[m] + p.b * y[m] + p.c) < tolerance) {
        p.kind = EdgePrimitive::Kind::Line;
        for (int k = i; k <= j; ++k) {
            extendBox(p, x[k], y[k]);
            if (std::fabs(p.a * x[k] + p.b * y[k] + p.c) > tolerance)
                return false;
        }
    } else {
        p.kind = EdgePrimitive::Kind::Arc;
        // The middle point is at least tolerance off the chord here, so with a positive tolerance
        // the three points are not aligned.
        circleThroughPoints(x[i], y[i], x[m], y[m], x[j], y[j], p.cx, p.cy, p.radius);
        const double as = std::atan2(y[i] - p.cy, x[i] - p.cx);
        const double am = std::atan2(y[m] - p.cy, x[m] - p.cx);
        const double ae = std::atan2(y[j] - p.cy, x[j] - p.cx);
        // With growing angle the arc meets the middle before the end when the orientation is +1.
        // Otherwise it is stored from its other end, so the span is measured with growing angle
        // either way: as = 0, am = -pi/2, ae = pi give orientation -1, start pi and span pi.
        if (positiveAngle(ae - as) > positiveAngle(am - as)) {
            p.orientation = 1;
            p.startAngle = as;
            p.span = positiveAngle(ae - as);
        } else {
            p.orientation = -1;
            p.startAngle = ae;
            p.span = positiveAngle(as - ae);
        }
        p.length = p.span * p.radius;
        for (int k = i; k <= j; ++k) {
            extendBox(p, x[k], y[k]);
            if (std::fabs(std::hypot(x[k] - p.cx, y[k] - p.cy) - p.radius) > tolerance)
                return false;
        }
    }
    // The extra 1 makes the upper ends exclusive. A margin of 3.48 turns 10..20 into 6..24, that
    // is pixels 6 to 23.
    p.x0 = std::max(0, static_cast<int>(p.x0 - margin));
    p.y0 = std::max(0, static_cast<int>(p.y0 - margin));
    p.x1 = std::min(X, static_cast<int>(p.x1 + margin + 1));
    p.y1 = std::min(Y, static_cast<int>(p.y1 + margin + 1));
    return true;
}

std::vector<RegionSample> collectRegionSamples(const EdgePrimitive &p, double halfWidth,
                                               double shift, const double *difference, int X,
                                               int Y)
{
    if (!difference || X <= 0 || Y <= 0)
        fatalError(p.kind == EdgePrimitive::Kind::Line ? "get_region_line: invalid image"
                                                       : "get_region_arc: invalid image");
    std::vector<RegionSample> samples;
    for (int x = p.x0; x < p.x1; ++x)
        for (int y = p.y0; y < p.y1; ++y) {
            RegionSample s;
            if (p.kind == EdgePrimitive::Kind::Line) {
                // Keeps the strip between the perpendiculars through the chord's two ends.
                if (std::fabs(p.b * x - p.a * y + p.c2) > p.length / 2.0)
                    continue;
                const double d = p.a * x + p.b * y + p.c;
                if (std::fabs(d) > halfWidth)
                    continue;
                s.side = d < 0.0 ? 1 : 2;
                s.distance = std::fabs(d);
            } else {
                const double rho = std::hypot(x - p.cx, y - p.cy);
                const double phi = positiveAngle(std::atan2(y - p.cy, x - p.cx) - p.startAngle);
                const double d = rho - p.radius;
                if (phi < 0.0 || phi > p.span || std::fabs(d) > halfWidth)
                    continue;
                // The orientation keeps a side on the same hand of the direction of travel as for
                // a line: side 1 is outside an arc with +1 and inside one with -1.
                s.side =
                    (d < 0.0 && p.orientation < 0) || (d > 0.0 && p.orientation > 0) ? 1 : 2;
                s.distance = std::fabs(d);
            }
            s.value = difference[x + y * X];
            samples.push_back(s);
        }
    // The raise must come before the sort, since it changes the order. With a positive shift, side
    // 2 has to be brighter by more than that amount to gain rank.
    for (RegionSample &s : samples)
        if (s.side == 1)
            s.value += shift * kShiftScale;
    // logNfa derives ranks from this order. The order among equal values does not matter there,
    // because they share a rank.
    std::sort(samples.begin(), samples.end(),
              [](const RegionSample &l, const RegionSample &r) { return l.value < r.value; });
    return samples;
}

double logNfa(int X, int Y, const EdgePrimitive &primitive, double width,
              const std::vector<RegionSample> &samples, int testCount, int innerDiameter)
{
    const double inner = innerDiameter / 2.0;
    std::vector<const RegionSample *> considered;
    // An inner diameter of 0 still drops pixels lying exactly on the primitive; 1 drops those
    // within half a pixel.
    for (const RegionSample &s : samples)
        if (s.distance > inner && s.distance <= width)
            considered.push_back(&s);
    // Ranks 1, 2, ... in value order; values within rounding of a group's
    // first share the group's mean rank.
    long long n1 = 0, n2 = 0;
    double rankSum = 0.0;
    std::size_t k = 0;
    while (k < considered.size()) {
        const std::size_t start = k;
        const double first = considered[k]->value;
        // Compared with the group's first value, not the previous one, so many tiny steps cannot
        // chain into one group. Ranks 3, 4 and 5 share (3 + 5) / 2 = 4.
        while (k < considered.size() && considered[k]->value - first <= kRankTolerance)
            ++k;
        const double meanRank = (static_cast<double>(start + 1) + static_cast<double>(k)) / 2.0;
        for (std::size_t g = start; g < k; ++g) {
            if (considered[g]->side == 2) {
                ++n2;
                rankSum += meanRank;
            } else {
                ++n1;
            }
        }
    }
    const double logNT = logNumberOfTests(X, Y) + 2.0 * std::log10(primitive.length) +
                         std::log10(static_cast<double>(testCount));
    const double sigma =
        std::sqrt(static_cast<double>(n1 + n2 + 1) * static_cast<double>(n1) * n2 / 12.0);
    if (n1 > 0 && n2 > 0 && sigma > 0.0) {
        // Distance of side 2's rank sum from its mean, in standard deviations over sqrt(2). With
        // 10 pixels a side and side 2 wholly brighter: 155 - 55 - 50 = 50, sigma is 13.2, z is
        // 2.67.
        const double z = (rankSum - n2 * (n2 + 1) / 2.0 - static_cast<double>(n1) * n2 / 2.0) /
                         sigma / std::sqrt(2.0);
        const double p = (1.0 - erfApprox(z)) / 2.0;
        // A probability rounded to zero has no logarithm, so a very small fixed result stands in
        // for it.
        return p <= 0.0 ? -307.0 : std::log10(p) + logNT;
    }
    return logNT;
}

EdgeChainList detectSmoothContours(const double *image, int X, int Y, double shift,
                                   double sigmaRatio, double sigma, double widthRatio,
                                   double baseWidth)
{
    const double maxWidth = widthRatio * baseWidth;
    // Also the fit tolerance below. Ratio 1.6 and sigma 1.4 give 1.75; a ratio below 1 has no real
    // root.
    const double smoothing = sigma * std::sqrt(sigmaRatio * sigmaRatio - 1.0);

    // Shortest run that can be significant at all.
    const double logNT = logNumberOfTests(X, Y);
    int shortest = 1;
    // Assumes the best case, t * maxWidth pixels on each side and perfect separation. The 4
    // matches the test count given to logNfa below.
    for (int t = 1; t < 100000; ++t) {
        const double n = t * maxWidth;
        const double variance = (2.0 * n + 1.0) * n * n / 12.0;
        const double z = (0.5 * n * n) / std::sqrt(variance) / std::sqrt(2.0);
        const double p = (1.0 - erfApprox(z)) / 2.0;
        if (std::log10(p) + 2.0 * std::log10(t) + logNT + std::log10(4.0) < 0.0) {
            shortest = t + 1;
            break;
        }
    }

    const std::vector<double> smooth = gaussian_filter(image, X, Y, smoothing);
    std::vector<double> difference = xmalloc<double>(static_cast<long long>(X) * Y);
    for (std::size_t k = 0; k < difference.size(); ++k)
        difference[k] = image[k] - smooth[k];

    const EdgeChainList chains = detectEdgeChains(smooth.data(), X, Y);
    EdgeChainList out;
    if (chains.pointCount() == 0) {
        out.limits.push_back(0);
        return out;
    }
    // valid marks points of accepted runs. used marks points that can no longer form a run with
    // another used point.
    std::vector<int> valid(chains.x.size(), 0), used(chains.x.size(), 0);
    const double *cx = chains.x.data(), *cy = chains.y.data();
    for (int chain = 0; chain < chains.chainCount(); ++chain) {
        const int s = chains.limits[chain], e = chains.limits[chain + 1];
        // Longest run first for each start, so a long primitive claims its points before shorter
        // ones inside it are tried.
        for (int i = s; i < e; ++i)
            for (int j = e - 1; j - i >= shortest; --j) {
                if (used[i] && used[j])
                    continue;
                EdgePrimitive primitive;
                if (!fitChainPrimitive(primitive, cx, cy, i, j, smoothing, maxWidth, X, Y))
                    continue;
                // Done for rejected fits too, which spares the many runs nested inside this one.
                // Three points at each end stay free so that neighbouring runs can still start
                // there.
                for (int k = i + 3; k <= j - 3; ++k)
                    used[k] = 1;
                const std::vector<RegionSample> samples = collectRegionSamples(
                    primitive, maxWidth, shift, difference.data(), X, Y);
                if (samples.empty())
                    continue;
                bool accepted = false;
                // Two widths, baseWidth and maxWidth, times two inner diameters make the 4 tests.
                // widthRatio must exceed 1 or w would not grow.
                for (double w = baseWidth; w <= maxWidth && !accepted; w *= widthRatio)
                    accepted = logNfa(X, Y, primitive, w, samples, 4, 0) < 0.0 ||
                               logNfa(X, Y, primitive, w, samples, 4, 1) < 0.0;
                if (accepted)
                    for (int k = i; k <= j; ++k)
                        valid[k] = used[k] = 1;
            }
    }
    // Overlapping or touching accepted runs merge into one curve here, but a curve does not cross
    // from one chain to the next.
    for (int chain = 0; chain < chains.chainCount(); ++chain) {
        bool inRun = false;
        for (int k = chains.limits[chain]; k < chains.limits[chain + 1]; ++k) {
            if (!valid[k]) {
                inRun = false;
                continue;
            }
            if (!inRun)
                out.limits.push_back(out.pointCount());
            inRun = true;
            out.x.push_back(cx[k]);
            out.y.push_back(cy[k]);
        }
    }
    // Closes the last curve: limits holds one entry more than there are curves.
    out.limits.push_back(out.pointCount());
    return out;
}

QList<QPolygonF> smoothContoursOfImage(const QImage &image, double shift, double sigmaRatio,
                                       double sigma, double widthRatio, double baseWidth)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int X = rgb.width(), Y = rgb.height();
    std::vector<double> grey = xmalloc<double>(static_cast<long long>(X) * Y);
    for (int y = 0; y < Y; ++y) {
        // Rows are fetched one by one because QImage may pad them; a pixel is three bytes in red,
        // green, blue order.
        const uchar *row = rgb.constScanLine(y);
        for (int x = 0; x < X; ++x) {
            const uchar *p = row + 3 * x;
            grey[x + static_cast<std::size_t>(y) * X] =
                std::round(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
        }
    }
    const EdgeChainList curves =
        detectSmoothContours(grey.data(), X, Y, shift, sigmaRatio, sigma, widthRatio, baseWidth);
    QList<QPolygonF> result;
    for (int k = 0; k < curves.chainCount(); ++k) {
        QPolygonF polygon;
        for (int i = curves.limits[k]; i < curves.limits[k + 1]; ++i)
            polygon << QPointF(curves.x[i], curves.y[i]);
        result << polygon;
    }
    return result;
}

QImage drawContourCurves(const QSize &size, const QList<QPolygonF> &curves, bool close)
{
    // Painted in colour, then taken grey: the raster engine draws into 32-bit pictures.
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.0));
    const auto rounded = [](const QPointF &p) { return QPointF(p.toPoint()); };
    for (const QPolygonF &curve : curves) {
        if (curve.size() < 2)
            continue;
        for (int i = 1; i < curve.size(); ++i)
            painter.drawLine(rounded(curve[i - 1]), rounded(curve[i]));
        // A curve whose ends already coincide needs no closing line.
        if (close && curve.size() >= 3 && curve.front() != curve.back()) {
            const float dx = static_cast<float>(curve.front().x() - curve.back().x());
            const float dy = static_cast<float>(curve.front().y() - curve.back().y());
            if (std::sqrt(dx * dx + dy * dy) < 50.0f)
                painter.drawLine(rounded(curve.back()), rounded(curve.front()));
        }
    }
    // The painter must let go of the canvas before it is converted.
    painter.end();
    return canvas.convertToFormat(QImage::Format_Grayscale8);
}

QImage drawSmoothContours(const QImage &input, bool close, double shift)
{
    // These settings smooth by 1.75 pixels and test bands of 1.2 and 3.48 pixels.
    return drawContourCurves(input.size(),
                             smoothContoursOfImage(input, shift, 1.6, 1.4, 2.9, 1.2), close);
}
