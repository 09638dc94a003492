/*
 * Finds where line-and-arc polylines cross or lie on each other; each hit holds the start indices
 * of both segments and a point. For two polylines, the segments of the second are looked up in the
 * first's box index and the candidates go through intersectPolylineSegments. A single polyline is
 * searched in two parts: neighbouring segments by walking vertex triples, the others through its
 * own index with a set of pairs already tested. Segment numbers double as vertex indices, so an
 * index must hold its items in segment order.
 */
#include "PolylineIntersects.h"

#include "internal/SegmentIntersect.h"

#include <cstring>

namespace cavc {

void hashCombine(std::uint64_t &seed, std::uint64_t value)
{
    // The bytes are taken in the machine's own order, so a hash may differ between platforms and
    // is no value to store.
    unsigned char bytes[sizeof(value)];
    std::memcpy(bytes, &value, sizeof(value));
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        h ^= byte;
        h *= 0x100000001b3ull;
    }
    // Shifting the old seed into the sum makes the result depend on order, so (1, 2) and (2, 1)
    // normally hash differently.
    seed ^= h + 0x9e3779b9ull + (seed << 6) + (seed >> 2);
}

std::size_t IndexPairHash::operator()(const std::pair<std::size_t, std::size_t> &p) const
{
    std::uint64_t seed = 0;
    hashCombine(seed, p.first);
    hashCombine(seed, p.second);
    return static_cast<std::size_t>(seed);
}

template <typename Real>
void findPolylineIntersects(const Polyline<Real> &first, const Polyline<Real> &second,
                            const PackedBoxIndex<Real> &firstIndex,
                            PolylineIntersectSet<Real> &output)
{
    constexpr Real eps = kRealThreshold<Real>;
    IndexPairSet possibleDuplicates;
    std::vector<std::size_t> hits;
    std::vector<std::size_t> stack;
    stack.reserve(8);
    // Entries before this position were there before the call, and the duplicate pass at the end
    // must leave them alone.
    const std::size_t firstStart = output.intersects.size();

    forEachSegment(second, [&](std::size_t i2, std::size_t j2) {
        const PolylineVertex<Real> &q1 = second[i2];
        const PolylineVertex<Real> &q2 = second[j2];
        const Box2<Real> box = segmentBounds(q1, q2);
        hits.clear();
        // The box is widened so that segments which only touch, or miss by rounding, still reach
        // the exact test.
        firstIndex.query(box.minX - kPositionEps<Real>, box.minY - kPositionEps<Real>,
                         box.maxX + kPositionEps<Real>, box.maxY + kPositionEps<Real>, hits, stack);
        for (std::size_t i1 : hits) {
            const std::size_t j1 = nextIndexWrapped(i1, first);
            const PolylineVertex<Real> &p1 = first[i1];
            const PolylineVertex<Real> &p2 = first[j1];
            // A point on either segment's start is skipped because the segment before it reports
            // the same point as its end. With vertices at x = 0, 5 and 10 and a crossing at 5,
            // segment 0 records it and segment 1 does not.
            auto atStart = [&](const Vector2<Real> &p) {
                return fuzzyEqual(p, p1.pos(), eps) || fuzzyEqual(p, q1.pos(), eps);
            };
            const SegmentIntersectResult<Real> r = intersectPolylineSegments(p1, p2, q1, q2);
            switch (r.kind) {
            case SegmentIntersectKind::None:
                break;
            case SegmentIntersectKind::Tangent:
            case SegmentIntersectKind::One:
                if (!atStart(r.point1))
                    output.intersects.push_back({i1, i2, r.point1});
                break;
            case SegmentIntersectKind::Two:
                if (!atStart(r.point1))
                    output.intersects.push_back({i1, i2, r.point1});
                if (!atStart(r.point2))
                    output.intersects.push_back({i1, i2, r.point2});
                break;
            case SegmentIntersectKind::SegmentOverlap:
            case SegmentIntersectKind::ArcOverlap:
                output.overlaps.push_back({i1, i2, r.point1, r.point2});
                // When the overlap reaches the start of i1, the segment before i1 ends on i2 and
                // may be recorded there as a plain crossing. The pair is only noted, since it may
                // have been tested already or may still come up.
                if (fuzzyEqual(p1.pos(), r.point1, eps) || fuzzyEqual(p1.pos(), r.point2, eps))
                    possibleDuplicates.insert({prevIndexWrapped(i1, first), i2});
                if (fuzzyEqual(q1.pos(), r.point1, eps) || fuzzyEqual(q1.pos(), r.point2, eps))
                    possibleDuplicates.insert({i1, prevIndexWrapped(i2, second)});
                break;
            }
        }
        return true;
    });

    if (possibleDuplicates.empty())
        return;
    auto &list = output.intersects;
    std::size_t kept = firstStart;
    // A noted pair loses only points at the end of one of its segments; a crossing elsewhere on
    // the same pair stays. Survivors move down in order, and kept never passes k, so no unread
    // entry is overwritten.
    for (std::size_t k = firstStart; k < list.size(); ++k) {
        const PolylineIntersect<Real> &in = list[k];
        const bool duplicate =
            possibleDuplicates.count({in.sIndex1, in.sIndex2}) != 0 &&
            (fuzzyEqual(in.pos, first[nextIndexWrapped(in.sIndex1, first)].pos(), eps) ||
             fuzzyEqual(in.pos, second[nextIndexWrapped(in.sIndex2, second)].pos(), eps));
        if (!duplicate)
            list[kept++] = in;
    }
    list.resize(kept);
}

template void findPolylineIntersects(const Polyline<double> &, const Polyline<double> &,
                                     const PackedBoxIndex<double> &,
                                     PolylineIntersectSet<double> &);
template void findPolylineIntersects(const Polyline<float> &, const Polyline<float> &,
                                     const PackedBoxIndex<float> &, PolylineIntersectSet<float> &);

void findLocalSelfIntersects(const Path3d &pline, std::vector<PolylineIntersect<double>> &output)
{
    const std::size_t n = pline.size();
    if (n < 2)
        return;
    if (n == 2) {
        // Both segments join the same two points. Bulges that cancel, such as 0.5 and -0.5 or 0
        // and 0, make the second retrace the first, so both ends are reported; 1 and 1 form a full
        // circle and report nothing.
        if (pline.closed && std::abs(pline[0].bulge + pline[1].bulge) < kRealThreshold<double>) {
            output.push_back({0, 1, pline[1].pos()});
            output.push_back({1, 0, pline[0].pos()});
        }
        return;
    }
    // Tests segment a to b against b to c. They meet in b by construction, so b does not count as
    // a crossing; other points are stored under the start indices i and j.
    auto testTriple = [&](std::size_t i, std::size_t j, std::size_t k) {
        const PolylineVertex<double> &a = pline[i];
        const PolylineVertex<double> &b = pline[j];
        const PolylineVertex<double> &c = pline[k];
        // A first segment without length has nothing to intersect, so the repeated point itself is
        // reported.
        if (fuzzyEqual(a.pos(), b.pos())) {
            output.push_back({i, j, a.pos()});
            return;
        }
        const SegmentIntersectResult<double> r = intersectPolylineSegments(a, b, b, c);
        switch (r.kind) {
        case SegmentIntersectKind::None:
            break;
        case SegmentIntersectKind::Tangent:
        case SegmentIntersectKind::One:
            if (!fuzzyEqual(r.point1, b.pos()))
                output.push_back({i, j, r.point1});
            break;
        case SegmentIntersectKind::Two:
            if (!fuzzyEqual(r.point1, b.pos()))
                output.push_back({i, j, r.point1});
            if (!fuzzyEqual(r.point2, b.pos()))
                output.push_back({i, j, r.point2});
            break;
        case SegmentIntersectKind::SegmentOverlap:
        case SegmentIntersectKind::ArcOverlap:
            output.push_back({i, j, r.point1});
            break;
        }
    };
    // Four vertices give the triples 0 1 2 and 1 2 3; a closed path adds 2 3 0 and 3 0 1, so each
    // neighbouring pair is tested once.
    for (std::size_t k = 0; k + 2 < n; ++k)
        testTriple(k, k + 1, k + 2);
    if (pline.closed) {
        testTriple(n - 2, n - 1, 0);
        testTriple(n - 1, 0, 1);
    }
}

void findGlobalSelfIntersects(const Path3d &pline, std::vector<PolylineIntersect<double>> &output,
                              const PackedBoxIndex<double> &index)
{
    const std::size_t n = pline.size();
    if (n < 3)
        return;
    constexpr double eps = kRealThreshold<double>;
    IndexPairSet visited;
    visited.reserve(n);
    std::vector<std::size_t> stack;
    stack.reserve(8);
    index.visitItems([&](std::size_t i, double x0, double y0, double x1, double y1) {
        const std::size_t j = nextIndexWrapped(i, pline);
        index.visitQuery(
            x0 - eps, y0 - eps, x1 + eps, y1 + eps,
            [&](std::size_t h) {
                const std::size_t hEnd = nextIndexWrapped(h, pline);
                // The segment itself and its neighbours are left to findLocalSelfIntersects;
                // testing them here too would store their crossings twice.
                if (h == i || hEnd == i || h == j || hEnd == j)
                    return true;
                // Two overlapping boxes find each other from both sides. Once (2, 7) is stored,
                // meeting 2 in the search from 7 looks up (2, 7) and stops.
                if (visited.count({h, i}) != 0)
                    return true;
                visited.insert({i, h});
                const SegmentIntersectResult<double> r =
                    intersectPolylineSegments(pline[i], pline[j], pline[h], pline[hEnd]);
                auto report = [&](const Vector2<double> &p) {
                    if (!fuzzyEqual(p, pline[i].pos(), eps) && !fuzzyEqual(p, pline[h].pos(), eps))
                        output.push_back({i, h, p});
                };
                switch (r.kind) {
                case SegmentIntersectKind::None:
                    break;
                case SegmentIntersectKind::Tangent:
                case SegmentIntersectKind::One:
                    report(r.point1);
                    break;
                // Covers two crossings and both kinds of overlap; an overlap is stored as its two
                // end points because this output has no list for stretches.
                default:
                    report(r.point1);
                    report(r.point2);
                    break;
                }
                return true;
            },
            stack);
        return true;
    });
}

void findSelfIntersects(const Path3d &pline, std::vector<PolylineIntersect<double>> &output,
                        const PackedBoxIndex<double> &index)
{
    // A pair of segments either shares a vertex or does not, so the two searches complement each
    // other and neither repeats the other's pairs.
    findLocalSelfIntersects(pline, output);
    findGlobalSelfIntersects(pline, output, index);
}

} // namespace cavc
