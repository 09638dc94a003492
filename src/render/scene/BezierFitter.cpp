/*
 * Fits a chain of cubic Bezier segments to a list of points, splitting a span wherever the curve
 * strays too far from it. Points are set first, then fit fills the samples, the split nodes and
 * the curves, which splitIndices and drawSamples read. The nodes form a linked list inside a
 * vector: next holds a slot number, so the order along the curve is the chain's and not the
 * vector's. Samples run parallel to the points, one for each index.
 */
#include "internal/BezierFitter.h"

#include <opencv2/core/mat.hpp>

#include <cmath>
#include <utility>

glm::dvec2 CubicSegment::at(double t) const
{
    const double u = 1.0 - t;
    return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

void BezierFitter::setPoints(const std::vector<glm::ivec2> &points)
{
    std::vector<glm::dvec2> converted;
    // The extra place is for the closing point a closed curve gets.
    converted.reserve(points.size() + 1);
    for (const glm::ivec2 &p : points)
        converted.emplace_back(p);
    setPointList(std::move(converted));
}

void BezierFitter::setPoints(const std::vector<glm::dvec2> &points)
{
    setPointList(points);
}

// Too few points leave the list empty, and fit then yields no curves. The closed flag is read
// here, so it has to be set before the points.
void BezierFitter::setPointList(std::vector<glm::dvec2> points)
{
    pointList.clear();
    if (points.size() < (closed ? 3u : 2u))
        return;
    // Repeating the first point makes the last span run back to the start: 3 points become 4.
    if (closed)
        points.push_back(points.front());
    pointList = std::move(points);
}

void BezierFitter::reset()
{
    nodes.clear();
    head = -1;
    pointList.clear();
    sampleList.clear();
    curveList.clear();
}

std::vector<int> BezierFitter::splitIndices() const
{
    std::vector<int> indices;
    indices.reserve(nodes.size());
    // Split nodes are appended at the vector's end, so only next gives the right order. Splitting
    // 0..8 at 4 stores 0, 8, 4, but the chain reads 0, 4, 8.
    for (int n = head; n >= 0; n = nodes[std::size_t(n)].next)
        indices.push_back(nodes[std::size_t(n)].index);
    return indices;
}

// Fits one cubic to the points i0 to i1, both included, with i0 <= i1. Up to four points are used
// directly as control points; the curve then need not pass through the inner ones, and the
// distance check in fit decides whether that is good enough.
CubicSegment BezierFitter::fitSegment(int i0, int i1) const
{
    CubicSegment s;
    s.p0 = pointList[std::size_t(i0)];
    s.p3 = pointList[std::size_t(i1)];
    const int m = i1 - i0;
    switch (m) {
    case 0:
        s.p1 = s.p2 = s.p0;
        return s;
    case 1:
        s.p1 = s.p0;
        s.p2 = s.p3;
        return s;
    case 2:
        s.p1 = s.p2 = pointList[std::size_t(i0 + 1)];
        return s;
    case 3:
        s.p1 = pointList[std::size_t(i0 + 1)];
        s.p2 = pointList[std::size_t(i0 + 2)];
        return s;
    default:
        break;
    }
    // Least squares for the inner control points with the ends fixed.
    double a11 = 0.0, a22 = 0.0, a12 = 0.0;
    glm::dvec2 x1(0.0), x2(0.0);
    for (int k = i0; k <= i1; ++k) {
        // The parameter is spread evenly by index, not by distance, and sampleSegment uses the
        // same spacing, so sample k belongs to point k.
        const double t = static_cast<double>(k - i0) / m;
        const double u = 1.0 - t;
        const double b0 = u * u * u, b1 = 3.0 * t * u * u, b2 = 3.0 * t * t * u, b3 = t * t * t;
        // What remains of the point once the fixed ends have had their share; the inner control
        // points have to explain it.
        const glm::dvec2 r = pointList[std::size_t(k)] - b0 * s.p0 - b3 * s.p3;
        a11 += b1 * b1;
        a22 += b2 * b2;
        a12 += b1 * b2;
        x1 += b1 * r;
        x2 += b2 * r;
    }
    // Determinant of the 2 x 2 normal equations, solved below by Cramer's rule. At zero they
    // cannot be solved and the inner points fall back to the ends, which gives a straight segment.
    const double det = a11 * a22 - a12 * a12;
    if (det == 0.0) {
        s.p1 = s.p0;
        s.p2 = s.p3;
        return s;
    }
    s.p1 = (x1 * a22 - x2 * a12) / det;
    s.p2 = (x2 * a11 - x1 * a12) / det;
    return s;
}

void BezierFitter::sampleSegment(const CubicSegment &segment, int i0, int i1)
{
    const int m = i1 - i0;
    for (int k = i0; k <= i1; ++k)
        sampleList[std::size_t(k)] = segment.at(m > 0 ? static_cast<double>(k - i0) / m : 0.0);
}

int BezierFitter::worstPoint(int i0, int i1, double &squaredDistance) const
{
    int worst = i0;
    // Starting below zero lets the first point win even at distance 0; on a tie the earlier index
    // stays.
    squaredDistance = -1.0;
    for (int k = i0; k <= i1; ++k) {
        const glm::dvec2 d = pointList[std::size_t(k)] - sampleList[std::size_t(k)];
        const double d2 = d.x * d.x + d.y * d.y;
        if (d2 > squaredDistance) {
            squaredDistance = d2;
            worst = k;
        }
    }
    return worst;
}

void BezierFitter::fit(double tolerance)
{
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        return;
    // The value is compared with squared distances as it stands: 4 lets a point lie 2 units off.
    squaredTolerance = tolerance;
    nodes.clear();
    head = -1;
    sampleList.assign(pointList.size(), glm::dvec2(0.0));
    curveList.clear();
    const int n = static_cast<int>(pointList.size());
    // Links the new node behind the last stored one. That holds only while nodes are stored in
    // curve order, so later splits link themselves by hand.
    const auto append = [this](int index) {
        SplitNode node;
        node.index = index;
        if (!nodes.empty())
            nodes.back().next = static_cast<int>(nodes.size());
        nodes.push_back(node);
    };
    if (!closed) {
        if (n < 2)
            return;
        append(0);
        append(n - 1);
    } else {
        if (n < 4)
            return;
        append(0);
        // A closed curve starts with two spans, since a single one would begin and end on the same
        // point.
        append(n / 2);
        append(n - 1);
    }
    head = 0;
    int a = head;
    int b = nodes[std::size_t(a)].next;
    // a and b are neighbours in the chain. After a split a stays and b becomes the new node, so
    // the left part is refitted until it is good enough before the walk moves on.
    while (b >= 0) {
        if (!nodes[std::size_t(a)].done) {
            // Nodes are addressed by slot throughout, as push_back may move the vector and would
            // leave references dangling.
            const int i0 = nodes[std::size_t(a)].index;
            const int i1 = nodes[std::size_t(b)].index;
            const CubicSegment segment = fitSegment(i0, i1);
            nodes[std::size_t(a)].segment = segment;
            sampleSegment(segment, i0, i1);
            double worstDistance = 0.0;
            int split = worstPoint(i0, i1, worstDistance);
            if (worstDistance > squaredTolerance) {
                // Splitting next to an end of a long span again and again would cost the
                // span's length per point: such a span is halved instead.
                const int span = i1 - i0;
                // In a span of 100, a split 12 from an end (96 < 100) moves to the middle, while
                // one at 13 (104) stays. Only spans of 2 or more get here, as a span of 1 meets
                // both its points, so each split leaves two shorter spans.
                if ((split - i0) * 8 < span || (i1 - split) * 8 < span)
                    split = i0 + span / 2;
                SplitNode node;
                node.index = split;
                node.next = b;
                nodes.push_back(node);
                b = static_cast<int>(nodes.size()) - 1;
                nodes[std::size_t(a)].next = b;
                continue;
            }
            nodes[std::size_t(a)].done = true;
        }
        a = b;
        b = nodes[std::size_t(a)].next;
    }
    // The last node starts no span, so its segment is left out.
    for (int k = head; k >= 0; k = nodes[std::size_t(k)].next) {
        if (nodes[std::size_t(k)].next >= 0)
            curveList.push_back(nodes[std::size_t(k)].segment);
    }
}

void BezierFitter::drawSamples(cv::Mat &image, const std::array<std::uint8_t, 3> &colourA,
                               const std::array<std::uint8_t, 3> &colourB) const
{
    if (image.depth() != CV_8U || image.channels() < 3 || sampleList.empty())
        return;
    const std::vector<int> splits = splitIndices();
    for (std::size_t j = 0; j + 1 < splits.size(); ++j) {
        const std::array<std::uint8_t, 3> &colour = j % 2 == 0 ? colourA : colourB;
        for (int k = splits[j]; k <= splits[j + 1]; ++k) {
            const glm::dvec2 &s = sampleList[std::size_t(k)];
            // The first sample outside the picture ends this segment's drawing; the next segment
            // still gets its turn.
            if (s.x < 0.0 || s.y < 0.0 || s.x >= image.cols || s.y >= image.rows)
                break;
            std::uint8_t *pixel = image.ptr<std::uint8_t>(static_cast<int>(s.y)) +
                                  static_cast<std::size_t>(s.x) * image.channels();
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
        }
    }
}
