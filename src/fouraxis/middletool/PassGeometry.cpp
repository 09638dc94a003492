/*
 * Prepares passes for proximity queries and then measures how far apart passes and groups of
 * passes are. computePassGeometry must fill the boxes before any distance is asked for, while the
 * segment tree is an optional speed-up that passDistance uses if it is there. Queries take a
 * margin and discard whatever has boxes further apart than that, so a result within the margin can
 * be relied on, whereas a larger or infinite one only says that the margin is exceeded.
 */
#include "internal/PassGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fouraxis::middletool {

namespace {

// Nine is the smallest count that exceeds a leaf of eight, so a tree that gets built has at least
// one split.
constexpr std::size_t kTreeThreshold = 9;
constexpr std::size_t kPassLeafSize = 8;
// A squared distance, equal to 1e-9 in length; at or below it the search stops because nothing
// closer matters.
constexpr double kTouching = 1e-18;

void grow(Point3d &lo, Point3d &hi, const Point3d &p)
{
    for (int c = 0; c < 3; ++c) {
        lo[std::size_t(c)] = std::min(lo[std::size_t(c)], p[std::size_t(c)]);
        hi[std::size_t(c)] = std::max(hi[std::size_t(c)], p[std::size_t(c)]);
    }
}

void segmentBox(const PreparedSegment &s, Point3d &lo, Point3d &hi)
{
    for (std::size_t c = 0; c < 3; ++c) {
        lo[c] = std::min(s.start[c], s.end[c]);
        hi[c] = std::max(s.start[c], s.end[c]);
    }
}

double dot(const Point3d &a, const Point3d &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Appends the node for indices [first, end) and then its children, so the root is node 0.
// Reordering stays inside that range, which keeps the ranges of parent nodes valid. Twenty
// segments split into 10 and 10, then into four leaves of 5.
void buildTreeNode(MiddleRegionPass &pass, std::uint64_t first, std::uint64_t end)
{
    PassSegmentTree &tree = pass.tree;
    PassSegmentTree::Node node;
    // Starts inverted, so the first endpoint sets both corners.
    node.boxMin = {kEmptyBoxMin, kEmptyBoxMin, kEmptyBoxMin};
    node.boxMax = {-kEmptyBoxMin, -kEmptyBoxMin, -kEmptyBoxMin};
    node.first = first;
    node.end = end;
    for (std::uint64_t i = first; i < end; ++i) {
        const PreparedSegment &s = pass.segments[tree.indices[i]];
        grow(node.boxMin, node.boxMax, s.start);
        grow(node.boxMin, node.boxMax, s.end);
    }
    const auto at = std::size_t(tree.nodes.size());
    tree.nodes.push_back(node);
    if (end - first <= kPassLeafSize)
        return;
    // Splits along X or Y only, whichever is wider; Z is still kept in the boxes for queries that
    // are not in plane.
    const std::size_t axis =
        node.boxMax[1] - node.boxMin[1] > node.boxMax[0] - node.boxMin[0] ? 1 : 0;
    const std::uint64_t mid = (first + end) / 2;
    const auto less = [&pass, axis](std::uint64_t a, std::uint64_t b) {
        const PreparedSegment &sa = pass.segments[a];
        const PreparedSegment &sb = pass.segments[b];
        // Start plus end is twice the midpoint, which orders the same as the midpoint itself.
        const double ka = sa.start[axis] + sa.end[axis];
        const double kb = sb.start[axis] + sb.end[axis];
        if (ka != kb)
            return ka < kb;
        // Breaking ties by index gives a strict order, so which segments land in each half does
        // not depend on the library's nth_element.
        return a < b;
    };
    std::nth_element(tree.indices.begin() + std::ptrdiff_t(first),
                     tree.indices.begin() + std::ptrdiff_t(mid),
                     tree.indices.begin() + std::ptrdiff_t(end), less);
    const auto left = std::int32_t(tree.nodes.size());
    buildTreeNode(pass, first, mid);
    const auto right = std::int32_t(tree.nodes.size());
    buildTreeNode(pass, mid, end);
    // Written through the index, since the recursive calls grow the vector and could invalidate a
    // reference to this node.
    tree.nodes[at].left = left;
    tree.nodes[at].right = right;
}

void compare(const PreparedSegment &s, const Point3d &sMin, const Point3d &sMax,
             const PreparedSegment &t, double margin, bool inPlane, double &best)
{
    Point3d tMin{};
    Point3d tMax{};
    segmentBox(t, tMin, tMax);
    // Passing the box test does not put the pair within the margin: with gaps of 0.9 in both X and
    // Y and a margin of 1, a distance of about 1.27 can be recorded.
    if (boxesWithin(sMin, sMax, tMin, tMax, margin, inPlane))
        best = std::min(best, segmentPairDistanceSquared(s, t, inPlane));
}

void walkTree(const MiddleRegionPass &q, std::int32_t at, const PreparedSegment &s,
              const Point3d &sMin, const Point3d &sMax, double margin, bool inPlane, double &best)
{
    if (best <= kTouching)
        return;
    const PassSegmentTree::Node &node = q.tree.nodes[std::size_t(at)];
    if (!boxesWithin(node.boxMin, node.boxMax, sMin, sMax, margin, inPlane))
        return;
    // A negative left child marks a leaf; inner nodes have both children set.
    if (node.left < 0) {
        for (std::uint64_t i = node.first; i < node.end; ++i)
            compare(s, sMin, sMax, q.segments[q.tree.indices[i]], margin, inPlane, best);
        return;
    }
    walkTree(q, node.left, s, sMin, sMax, margin, inPlane, best);
    walkTree(q, node.right, s, sMin, sMax, margin, inPlane, best);
}

} // namespace

// Adds to the length and box already in the pass, so run it once on a pass whose length is zero
// and whose box is empty.
void computePassGeometry(MiddleRegionPass &pass)
{
    Point3d sum{0, 0, 0};
    for (const PreparedSegment &s : pass.segments) {
        const double dx = s.end[0] - s.start[0];
        const double dy = s.end[1] - s.start[1];
        const double dz = s.end[2] - s.start[2];
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        pass.length += length;
        grow(pass.boxMin, pass.boxMax, s.start);
        grow(pass.boxMin, pass.boxMax, s.end);
        // Longer segments weigh more in the mean direction, and the floor lets a zero-length one
        // still contribute. Lengths 3 along X and 1 along Y sum to (3, 1, 0), giving about (0.949,
        // 0.316, 0).
        const double w = std::max(1e-9, length);
        for (std::size_t c = 0; c < 3; ++c)
            sum[c] += w * s.direction[c];
    }
    const double n2 = dot(sum, sum);
    // Reached when the pass is empty or its directions cancel out; the X axis then stands in so
    // that nothing is divided by zero.
    if (n2 <= 1e-18) {
        pass.meanDirection = {1, 0, 0};
        return;
    }
    const double n = std::sqrt(n2);
    pass.meanDirection = {sum[0] / n, sum[1] / n, sum[2] / n};
}

// The tree stores indices into pass.segments, so it has to be rebuilt after segments are added,
// removed or moved.
void buildPassSegmentTree(MiddleRegionPass &pass)
{
    pass.tree = {};
    const std::size_t n = pass.segments.size();
    if (n < kTreeThreshold)
        return;
    pass.tree.indices.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        pass.tree.indices[i] = i;
    buildTreeNode(pass, 0, n);
}

bool boxesWithin(const Point3d &minA, const Point3d &maxA, const Point3d &minB, const Point3d &maxB,
                 double margin, bool inPlane)
{
    const std::size_t axes = inPlane ? 2 : 3;
    // A gap exactly equal to the margin still counts as within.
    for (std::size_t c = 0; c < axes; ++c)
        if (minB[c] > maxA[c] + margin || minA[c] > maxB[c] + margin)
            return false;
    return true;
}

// Finds the closest points at s along p and t along q, keeping both as fractions until the end.
// For p from (0,0) to (4,0) and q from (6,1) to (6,5), s is first cut to 1, t comes out negative
// and is set to 0, s is solved again and stays 1, and the result is 4 + 1 = 5.
double segmentPairDistanceSquared(const PreparedSegment &p, const PreparedSegment &q, bool inPlane)
{
    Point3d p0 = p.start, p1 = p.end, q0 = q.start, q1 = q.end;
    if (inPlane)
        p0[2] = p1[2] = q0[2] = q1[2] = 0;
    const Point3d u{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const Point3d v{q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
    const Point3d w{p0[0] - q0[0], p0[1] - q0[1], p0[2] - q0[2]};
    const double a = dot(u, u), b = dot(u, v), c = dot(v, v), d = dot(u, w), e = dot(v, w);
    const double D = a * c - b * b;
    double sN, sD, tN, tD;
    // Parallel or zero-length segments have no unique solution, so s is fixed at the start of p
    // and only t is solved.
    if (D < 1e-15) {
        sN = 0;
        sD = 1;
        tN = e;
        tD = c;
    } else {
        sN = b * e - c * d;
        tN = a * e - b * d;
        sD = tD = D;
        if (sN < 0) {
            sN = 0;
            tN = e;
            tD = c;
        } else if (sN > sD) {
            sN = sD;
            tN = e + b;
            tD = c;
        }
    }
    // Once t is pinned to an end of q, the best s changes and is solved again as value / a,
    // limited to [0, 1].
    const auto clampS = [&](double value) {
        if (value < 0)
            sN = 0;
        else if (value > a)
            sN = sD;
        else {
            sN = value;
            sD = a;
        }
    };
    if (tN < 0) {
        tN = 0;
        clampS(-d);
    } else if (tN > tD) {
        tN = tD;
        clampS(b - d);
    }
    // The test for a tiny numerator also avoids 0 / 0 when a segment has no length and its
    // denominator is zero.
    const double s = std::fabs(sN) < 1e-15 ? 0 : sN / sD;
    const double t = std::fabs(tN) < 1e-15 ? 0 : tN / tD;
    const Point3d r{w[0] + s * u[0] - t * v[0], w[1] + s * u[1] - t * v[1],
                    w[2] + s * u[2] - t * v[2]};
    return dot(r, r);
}

// Scans p linearly and uses the tree of q if it has one. Returns infinity when no pair of segment
// boxes comes within the margin.
double passDistance(const MiddleRegionPass &p, const MiddleRegionPass &q, double margin,
                    bool inPlane)
{
    if (!boxesWithin(p.boxMin, p.boxMax, q.boxMin, q.boxMax, margin, inPlane))
        return std::numeric_limits<double>::infinity();
    double best = std::numeric_limits<double>::infinity();
    for (const PreparedSegment &s : p.segments) {
        Point3d sMin{};
        Point3d sMax{};
        segmentBox(s, sMin, sMax);
        if (!q.tree.nodes.empty()) {
            walkTree(q, 0, s, sMin, sMax, margin, inPlane, best);
        } else {
            for (const PreparedSegment &t : q.segments)
                compare(s, sMin, sMax, t, margin, inPlane, best);
        }
        if (best <= kTouching)
            return 0;
    }
    return std::sqrt(best);
}

// Measures in plane, ignoring Z. It returns at the first pair of passes within the margin, so such
// a value proves closeness but need not be the smallest distance between the groups.
double groupDistance(const MiddlePolygonGroup &a, const MiddlePolygonGroup &b,
                     const std::vector<MiddleRegionPass> &passes, double margin)
{
    if (!boxesWithin(a.boxMin, a.boxMax, b.boxMin, b.boxMax, margin, true))
        return std::numeric_limits<double>::infinity();
    double best = std::numeric_limits<double>::infinity();
    for (const std::int32_t p : a.passes) {
        for (const std::int32_t q : b.passes) {
            best = std::min(
                best, passDistance(passes[std::size_t(p)], passes[std::size_t(q)], margin, true));
            if (best <= margin)
                return best;
        }
    }
    return best;
}

} // namespace fouraxis::middletool
