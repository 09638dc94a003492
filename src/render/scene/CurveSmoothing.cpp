/*
 * Smooths point lists into curves and traces the edges of pictures. catmullRomSample runs through
 * an open list of 2D points, while smoothClosedCurve joins points of any dimension into a ring of
 * cubic Beziers evaluated by cubicBezierPoint. cannyEdgeContours turns a picture into pixel
 * polygons, which edgeContourPath scales and centres into a painter path.
 */
#include "internal/CurveSmoothing.h"

#include "PictureExchange.h"

#include "../internal/Log.h"

#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

#include <opencv2/imgproc.hpp>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>

namespace {

// The largest picture whose edges are traced, in pixels.
constexpr std::int64_t kMaxEdgePixels = std::int64_t{1} << 26;

// Samples of the segment from points[b + 1] to points[b + 2].
void sampleSegment(const std::vector<glm::dvec2> &p, std::size_t b, std::vector<glm::dvec2> &out)
{
    // The curve runs only between the middle two points; the outer two shape its direction there.
    // The knots t0 to t3 are summed chord lengths, so unevenly spaced points get parameter room in
    // proportion to their distance.
    const glm::dvec2 &p0 = p[b], &p1 = p[b + 1], &p2 = p[b + 2], &p3 = p[b + 3];
    const double t0 = 0.0;
    const double t1 = t0 + glm::length(p1 - p0);
    const double t2 = t1 + glm::length(p2 - p1);
    const double t3 = t2 + glm::length(p3 - p2);
    // A zero chord divides by zero below, and a zero step would never reach t2.
    if (!(t1 > t0 && t2 > t1 && t3 > t2) || !std::isfinite(t3))
        return;
    // Ten steps give up to 11 samples with both ends: points at x = 0, 10, 20, 30 have t1 = 10 and
    // t2 = 20 and are sampled at 10, 11 and so on to 20.
    const double step = (t2 - t1) / 10.0;
    for (double t = t1; t <= t2; t += step) {
        // Repeated linear blending: three blends of neighbouring points, then two of those, then
        // one, each weighted by where t lies between its knots.
        const glm::dvec2 a1 = ((t1 - t) * p0 + (t - t0) * p1) / (t1 - t0);
        const glm::dvec2 a2 = ((t2 - t) * p1 + (t - t1) * p2) / (t2 - t1);
        const glm::dvec2 a3 = ((t3 - t) * p2 + (t - t2) * p3) / (t3 - t2);
        const glm::dvec2 b1 = ((t2 - t) * a1 + (t - t0) * a2) / (t2 - t0);
        const glm::dvec2 b2 = ((t3 - t) * a2 + (t - t1) * a3) / (t3 - t1);
        const glm::dvec2 c = ((t2 - t) * b1 + (t - t1) * b2) / (t2 - t1);
        // Samples land on whole numbers, rounded down also below zero: -0.2 becomes -1.
        out.emplace_back(std::floor(c.x), std::floor(c.y));
    }
}

} // namespace

// The first and last points only guide the curve and are not reached; 5 points give 2 segments.
// With fewer than 4 the result is a single (0, 0), not an empty list.
std::vector<glm::dvec2> catmullRomSample(std::vector<glm::dvec2> points)
{
    if (points.size() < 4) {
        qCDebug(lcRender) << "The number of input points must >4";
        return {glm::dvec2(0.0)};
    }
    std::vector<glm::dvec2> out;
    out.reserve((points.size() - 3) * 11);
    for (std::size_t b = 0; b + 3 < points.size(); ++b)
        sampleSegment(points, b, out);
    return out;
}

std::vector<float> cubicBezierPoint(const std::vector<float> &p0, const std::vector<float> &p1,
                                    const std::vector<float> &p2, const std::vector<float> &p3,
                                    float t)
{
    // The size of p0 sets the dimension; components missing from the other points count as 0.
    const auto at = [](const std::vector<float> &p, std::size_t k) {
        return k < p.size() ? p[k] : 0.0f;
    };
    const float u = 1.0f - t;
    std::vector<float> out(p0.size());
    for (std::size_t k = 0; k < p0.size(); ++k)
        out[k] = u * u * u * p0[k] + 3.0f * u * u * t * at(p1, k) + 3.0f * u * t * t * at(p2, k) +
                 t * t * t * at(p3, k);
    return out;
}

std::vector<std::vector<float>> smoothClosedCurve(std::vector<std::vector<float>> points,
                                                  float tension)
{
    const std::size_t n = points.size();
    if (n == 0)
        return {};
    const std::size_t dimension = points.front().size();
    // The loops below index every point up to the first one's dimension, so a list of mixed sizes
    // gives an empty result.
    for (const std::vector<float> &p : points)
        if (p.size() != dimension)
            return {};
    const auto P = [&](std::size_t i) -> const std::vector<float> & { return points[i % n]; };
    std::vector<std::vector<float>> out;
    out.reserve(20 * n);
    std::vector<float> c1(dimension), c2(dimension);
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t k = 0; k < dimension; ++k) {
            // The inner control points follow the line between a point's neighbours. At tension 1,
            // neighbours at 0 and 12 shift the control point by 2; at tension 0 the curve is a
            // straight line. Adding n - 1 instead of subtracting 1 keeps the unsigned index from
            // wrapping at c = 0.
            c1[k] = P(c)[k] + (P(c + 1)[k] - P(c + n - 1)[k]) / 6.0f * tension;
            c2[k] = P(c + 1)[k] - (P(c + 2)[k] - P(c)[k]) / 6.0f * tension;
        }
        // The steps add up in float, so rounding decides whether t = 1 is sampled; that point is
        // also where the next curve starts.
        for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            out.push_back(cubicBezierPoint(P(c), c1, c2, P(c + 1), t));
    }
    return out;
}

QList<QPolygon> cannyEdgeContours(const QImage &picture, double lowThreshold, double highThreshold)
{
    QList<QPolygon> contours;
    // The product is formed in 64 bits so that large sides cannot overflow before the comparison;
    // 8192 x 8192 is just allowed.
    if (picture.isNull() || std::int64_t{picture.width()} * picture.height() > kMaxEdgePixels)
        return contours;
    cv::Mat grey;
    cv::cvtColor(qImageToMat(picture), grey, cv::COLOR_RGBA2GRAY);
    cv::Canny(grey, grey, lowThreshold, highThreshold, 3, false);
    std::vector<std::vector<cv::Point>> found;
    std::vector<cv::Vec4i> hierarchy;
    // All contours are returned, nested ones too, as one flat list, because the hierarchy is not
    // passed on. Straight runs keep only their end points.
    cv::findContours(grey, found, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    contours.reserve(static_cast<int>(found.size()));
    for (const std::vector<cv::Point> &contour : found) {
        QPolygon polygon;
        polygon.reserve(static_cast<int>(contour.size()));
        for (const cv::Point &p : contour)
            polygon << QPoint(p.x, p.y);
        contours << polygon;
    }
    return contours;
}

QPainterPath edgeContourPath(const QImage &picture, double lowThreshold, double highThreshold,
                             float width)
{
    QPainterPath path;
    const QList<QPolygon> contours = cannyEdgeContours(picture, lowThreshold, highThreshold);
    // This also covers a null picture, so the division by the column count below never meets zero.
    if (contours.isEmpty())
        return path;
    const int columns = picture.width(), rows = picture.height();
    const float scale = width / static_cast<float>(columns);
    QPainterPath edges;
    for (const QPolygon &contour : contours) {
        QPolygonF polygon;
        polygon.reserve(contour.size());
        // Moves the picture's centre to the origin and scales both axes alike. At 200 columns and
        // width 50 the scale is 0.25, so x = 150 becomes 12.5.
        for (const QPoint &p : contour)
            polygon << QPointF(static_cast<float>(p.x() - columns / 2) * scale,
                               static_cast<float>(p.y() - rows / 2) * scale);
        // Qt adds the polygon as an open subpath: no line is drawn from its last point back to the
        // first.
        edges.addPolygon(polygon);
    }
    path.addPath(edges);
    return path;
}
