// Opening a closed ribbon at a cut line and trimming its arcs at the cut.

#include "ClipperHelper.h"

#include "Clipper.h"

#include <cmath>

namespace Utility {

namespace {

double squaredDistance(const Clip::PointD &a, const Clip::PointD &b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Whether p lies beside the segment a-b (nearer its line than r - 0.001) but past its ends.
bool beyondSegment(const Clip::PointD &p, const Clip::PointD &a, const Clip::PointD &b, double r)
{
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    // A segment this short has no usable direction and would divide by nearly zero, so nothing
    // counts as beyond it.
    if (len2 < 1e-9)
        return false;
    const double lineDistance = std::fabs((p.x - a.x) * ey - (p.y - a.y) * ex) / std::sqrt(len2);
    const double t = ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2;
    return lineDistance < r - 0.001 && (t < 0 || t > 1);
}

} // namespace

// Finds the nearest vertex first, then looks around it for the vertex whose offset to the point is
// closest to a right angle with the chord between its neighbours. A ring under three points gives
// 0, which looks like a real index, so callers check the size themselves.
int ClipperHelper::findAnchorIndex(const Clip::PathD &ring, const Clip::PointD &point) const
{
    const int n = static_cast<int>(ring.size());
    if (n < 3)
        return 0;
    int nearest = 0;
    double best = 1e30;
    for (int i = 0; i < n; ++i) {
        const double d = squaredDistance(ring[static_cast<std::size_t>(i)], point);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // Half the ring at most, so a short ring is searched all round. With 8 points the window is 4
    // and both ends meet at one vertex, which the strict comparison below tolerates.
    const int window = std::min(n / 2, 20);
    int anchor = nearest;
    double bestScore = 1e30;
    for (int j = -window; j <= window; ++j) {
        // The remainder of a negative number is negative in C++, hence the second wrap: nearest 1,
        // j -3 and n 10 give -2, then 8.
        const int o = ((nearest + j) % n + n) % n;
        const Clip::PointD &prev = ring[static_cast<std::size_t>((o - 1 + n) % n)];
        const Clip::PointD &next = ring[static_cast<std::size_t>((o + 1) % n)];
        const Clip::PointD &p = ring[static_cast<std::size_t>(o)];
        const double score =
            std::fabs((p.x - point.x) * (next.x - prev.x) + (p.y - point.y) * (next.y - prev.y));
        if (score < bestScore) {
            bestScore = score;
            anchor = o;
        }
    }
    return anchor;
}

// Takes the path of largest absolute area as the ribbon and walks it forward between the anchors
// of the cut's two ends. Both arcs include both anchors and keep the ring's order; neither is
// reversed.
RibbonSplitResult ClipperHelper::splitRibbonAtCut(const Clip::PathD &cut,
                                                  const Clip::PathsD &paths) const
{
    RibbonSplitResult result;
    if (cut.size() < 2 || paths.empty()) {
        result.message = RibbonTexts::kInvalidInput;
        return result;
    }
    std::size_t ribbonIndex = 0;
    double largest = -1.0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const double area = std::fabs(Clip::Area(paths[i]));
        if (area > largest) {
            largest = area;
            ribbonIndex = i;
        }
    }
    const Clip::PathD &ribbon = paths[ribbonIndex];
    if (ribbon.size() < 4) {
        result.message = RibbonTexts::kNoRibbon;
        return result;
    }
    const std::size_t a = static_cast<std::size_t>(findAnchorIndex(ribbon, cut.front()));
    const std::size_t b = static_cast<std::size_t>(findAnchorIndex(ribbon, cut.back()));
    // Equal anchors would give arcs of a single point, and the direction test below reads arcA[1].
    if (a == b) {
        result.message = RibbonTexts::kAnchorsCoincide;
        return result;
    }
    // Wraps past the ring's end: in a ring of 6, from 4 to 1 gives 4, 5, 0, 1.
    auto arc = [&ribbon](std::size_t from, std::size_t to) {
        Clip::PathD out;
        for (std::size_t i = from;; i = (i + 1) % ribbon.size()) {
            out.push_back(ribbon[i]);
            if (i == to)
                break;
        }
        return out;
    };
    Clip::PathD arcA = arc(a, b);
    Clip::PathD arcB = arc(b, a);
    // Compares the cut's first segment with arcA's first edge, as arcA starts at the first anchor.
    // This must come before the moves below, which empty the arcs.
    const double d = (cut[1].x - cut[0].x) * (arcA[1].x - arcA[0].x) +
                     (cut[1].y - cut[0].y) * (arcA[1].y - arcA[0].y);
    result.ok = true;
    result.first = d > 0 ? std::move(arcA) : std::move(arcB);
    result.second = d > 0 ? std::move(arcB) : std::move(arcA);
    return result;
}

Clip::PathD ClipperHelper::trimPathAtCut(const Clip::PathD &arc, const Clip::PathD &cut,
                                         double width) const
{
    const std::size_t n = arc.size();
    const std::size_t m = cut.size();
    if (n < 2 || m < 2)
        return arc;
    const double r = width / 2;
    const Clip::PointD &c0 = cut[0];
    const Clip::PointD &c1 = cut[1];
    const Clip::PointD &cl0 = cut[m - 2];
    const Clip::PointD &cl1 = cut[m - 1];
    const bool nearFirst = std::fabs(std::sqrt(squaredDistance(arc[0], c0)) - r) < 0.001;
    const bool nearLast = std::fabs(std::sqrt(squaredDistance(arc[0], cl1)) - r) < 0.001;
    bool startAtFirst;
    if (nearFirst && nearLast)
        startAtFirst = (arc[1].x - arc[0].x) * (c1.x - c0.x) + (arc[1].y - arc[0].y) * (c1.y - c0.y) > 0;
    else if (nearFirst || nearLast)
        startAtFirst = nearFirst;
    else
        startAtFirst = squaredDistance(arc[0], cl0) > squaredDistance(arc[0], c0);
    // The segment of the cut that the arc starts at, then the one it ends at. For a cut of two
    // points both are the same segment.
    const Clip::PointD &sa = startAtFirst ? c0 : cl0;
    const Clip::PointD &sb = startAtFirst ? c1 : cl1;
    const Clip::PointD &ea = startAtFirst ? cl0 : c0;
    const Clip::PointD &eb = startAtFirst ? cl1 : c1;

    std::size_t i = 0;
    while (i < n && beyondSegment(arc[i], sa, sb, r))
        ++i;
    // Keeps one point beyond, so that the edge leading into the kept stretch survives: with points
    // 0 to 2 beyond, i is 3 and begin is 2. If every point is beyond, nothing is cut here.
    const std::size_t begin = (i == n || i == 0) ? 0 : i - 1;
    std::size_t j = n;
    while (j > 0 && beyondSegment(arc[j - 1], ea, eb, r))
        --j;
    // j is one past the last point that is not beyond; keep one point beyond.
    const std::size_t end = (j == 0 || j == n) ? n - 1 : j;
    // The order is tested first because the unsigned difference would wrap. An arc that would
    // shrink below two points is returned whole.
    if (end < begin || end - begin + 1 < 2)
        return arc;
    return Clip::PathD(arc.begin() + static_cast<std::ptrdiff_t>(begin),
                       arc.begin() + static_cast<std::ptrdiff_t>(end) + 1);
}

} // namespace Utility
