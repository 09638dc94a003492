#include "SupportProfiles.h"

#include "internal/RasterBlocks.h"
#include "internal/ReferenceLap.h"
#include "internal/SupportPathError.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>
#include <utility>

namespace toolpath {

namespace {

// Arc lengths and parameter spans at or below this are no length at all (mm).
constexpr double kNoLength = 1e-12;
// A point counts as raised, or as a new height, only above this (mm).
constexpr double kRaiseTolerance = 1e-9;

SupportProfileResult unchanged(const std::vector<ToolpathPoint> &vertices)
{
    SupportProfileResult result;
    result.lstVertices = vertices;
    return result;
}

void validateSupport(const ObjectSupportFootprint &s)
{
    bool ok = std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.length) &&
              s.length > kNoLength && std::isfinite(s.topZ) && s.width > 0.0;
    if (ok && s.shape == kTriangleFootprint)
        ok = std::isfinite(s.bottomZ) && s.topZ - s.bottomZ > kRaiseTolerance;
    if (!ok)
        throwSupportPathError(kInvalidSupport);
}

// A pass whose nearest point lies outside the support's width runs beside it: other rings of a
// clearing and fill lines elsewhere in the region must stay down.
bool passesBeside(const ObjectSupportFootprint &support, const SupportHit &hit)
{
    return hit.dDistance > support.width / 2.0;
}

// Shifts of a support's centre by whole pass lengths: a support near the seam of a closed pass
// also covers the other side of the seam.
const std::vector<int> &centreShifts(bool cyclic)
{
    static const std::vector<int> wrapped{-1, 0, 1};
    static const std::vector<int> single{0};
    return cyclic ? wrapped : single;
}

// The pieces of the profile of support (centred at arc position centre, half length half)
// over the arc interval [lo, hi] of a segment, with a break at the peak of a triangle.
// toParameter maps an arc position to the segment's parameter.
template <typename ToParameter>
void addProfilePieces(const ObjectSupportFootprint &support, double centre, double half, double lo,
                      double hi, ToParameter toParameter, std::vector<ProfilePiece> &out)
{
    double breaks[3] = {lo, hi, hi};
    std::size_t count = 2;
    if (support.shape == kTriangleFootprint && lo < centre && centre < hi) {
        breaks[1] = centre;
        count = 3;
    }
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const double p = breaks[k];
        const double q = breaks[k + 1];
        ProfilePiece piece;
        piece.dU0 = toParameter(p);
        piece.dU1 = toParameter(q);
        piece.dZ0 = checkedProfileHeight(support, centre, half, p);
        piece.dZ1 = checkedProfileHeight(support, centre, half, q);
        // A path running against the reference takes the profile from its own start.
        if (piece.dU0 > piece.dU1) {
            std::swap(piece.dU0, piece.dU1);
            std::swap(piece.dZ0, piece.dZ1);
        }
        out.push_back(piece);
    }
}

void addFlatPiece(double z, std::vector<ProfilePiece> &out)
{
    out.push_back(ProfilePiece{0.0, 1.0, z, z});
}

// Height of a piece at parameter u inside its span.
double pieceHeight(const ProfilePiece &p, double u)
{
    if (u <= p.dU0)
        return p.dZ0;
    if (u >= p.dU1)
        return p.dZ1;
    return p.dZ0 + (u - p.dU0) / (p.dU1 - p.dU0) * (p.dZ1 - p.dZ0);
}

bool pieceLess(const ProfilePiece &a, const ProfilePiece &b)
{
    return std::tie(a.dU0, a.dU1, a.dZ0, a.dZ1) < std::tie(b.dU0, b.dU1, b.dZ0, b.dZ1);
}

bool pieceEqual(const ProfilePiece &a, const ProfilePiece &b)
{
    return a.dU0 == b.dU0 && a.dU1 == b.dU1 && a.dZ0 == b.dZ0 && a.dZ1 == b.dZ1;
}

// Reusable scratch of one segment, so that a long path allocates once.
struct SegmentScratch
{
    std::vector<ProfilePiece> pieces;
    std::vector<double> breaks;
    std::vector<std::size_t> active;
};

// Appends the points of segment i (from vertex i to vertex i + 1) raised under its pieces.
// Returns whether some height rose above the segment.
bool raiseSegment(const std::vector<ToolpathPoint> &vertices, std::size_t i,
                  std::vector<ProfilePiece> &own, SegmentScratch &scratch,
                  std::vector<ToolpathPoint> &out)
{
    const ToolpathPoint &a = vertices[i];
    const ToolpathPoint &b = vertices[i + 1];
    std::sort(own.begin(), own.end(), pieceLess);
    own.erase(std::unique(own.begin(), own.end(), pieceEqual), own.end());

    // The segment itself comes first, so it wins ties; sorted by start, the rest follow.
    std::vector<ProfilePiece> &pieces = scratch.pieces;
    pieces.clear();
    pieces.push_back(ProfilePiece{0.0, 1.0, a.z, b.z});
    pieces.insert(pieces.end(), own.begin(), own.end());
    const ProfilePiece &base = pieces.front();

    std::vector<double> &breaks = scratch.breaks;
    breaks.clear();
    breaks.push_back(0.0);
    breaks.push_back(1.0);
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        breaks.push_back(pieces[k].dU0);
        breaks.push_back(pieces[k].dU1);
    }
    // Where two overlapping pieces change order. Sorted by start, a piece overlaps only those
    // that start before it ends, so the walk costs the overlapping pairs, not all pairs.
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        for (std::size_t q = p + 1; q < pieces.size() && pieces[q].dU0 < pieces[p].dU1; ++q) {
            const double u = pieces[q].dU0;
            const double w = std::min(pieces[p].dU1, pieces[q].dU1);
            if (!(u < w))
                continue;
            const double g0 = pieceHeight(pieces[p], u) - pieceHeight(pieces[q], u);
            const double g1 = pieceHeight(pieces[p], w) - pieceHeight(pieces[q], w);
            if ((g0 < 0.0 && g1 > 0.0) || (g0 > 0.0 && g1 < 0.0))
                breaks.push_back(u + (w - u) * g0 / (g0 - g1));
        }
    }
    std::sort(breaks.begin(), breaks.end());
    std::size_t kept = 1;
    for (std::size_t k = 1; k < breaks.size(); ++k) {
        if (breaks[k] > breaks[kept - 1])
            breaks[kept++] = breaks[k];
    }
    breaks.resize(kept);

    bool changed = false;
    ToolpathPoint previous = a;
    std::vector<std::size_t> &active = scratch.active; // pieces covering the interval, in order
    active.clear();
    std::size_t next = 1;
    for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
        const double v = breaks[k];
        const double w = breaks[k + 1];
        while (next < pieces.size() && pieces[next].dU0 <= v)
            active.push_back(next++);
        // Breaks hold every piece end, so a piece ending before w ended at or before v.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](std::size_t j) { return pieces[j].dU1 < w; }),
                     active.end());
        const double m = 0.5 * (v + w);
        const ProfilePiece *top = &base;
        double topHeight = pieceHeight(base, m);
        for (std::size_t j : active) {
            const double h = pieceHeight(pieces[j], m);
            if (h > topHeight) {
                top = &pieces[j];
                topHeight = h;
            }
        }
        const double baseV = pieceHeight(base, v);
        const double baseW = pieceHeight(base, w);
        const double zV = std::max(pieceHeight(*top, v), baseV);
        const double zW = std::max(pieceHeight(*top, w), baseW);
        if (zV > baseV + kRaiseTolerance || zW > baseW + kRaiseTolerance)
            changed = true;

        ToolpathPoint start = previous;
        start.z = zV;
        if (out.empty()) {
            out.push_back(start);
        } else {
            const ToolpathPoint &last = out.back();
            if (std::fabs(start.x - last.x) > kNoLength || std::fabs(start.y - last.y) > kNoLength ||
                std::fabs(start.z - last.z) > kRaiseTolerance) {
                // A step up or down at a support's edge is cut.
                start.kind = kCutMoveKind;
                start.auxFlag = 0;
                out.push_back(start);
            }
        }
        ToolpathPoint end = pointAtParameter(vertices, i, w, zW);
        end.kind = b.kind;
        out.push_back(end);
        previous = end;
    }
    own.clear();
    own.shrink_to_fit();
    return changed;
}

// Where each support lies on each pass range, and the profile pieces it lays on the feed
// segments of the range (one list per segment of the path). The vertices are checked already
// and hold two or more points; supports is not empty.
struct Placement
{
    std::vector<std::vector<ProfilePiece>> pieces;
    std::vector<SupportHit> hits;
};

Placement placeSupports(const std::vector<ToolpathPoint> &vertices,
                        const std::vector<ObjectSupportFootprint> &supports,
                        const std::vector<PassRange> &passes)
{
    const auto count = static_cast<std::int64_t>(vertices.size());
    std::vector<std::vector<ProfilePiece>> pieces(vertices.size() - 1);
    for (const ObjectSupportFootprint &support : supports)
        validateSupport(support);

    std::vector<SupportHit> hits;
    std::vector<double> arc;     // arc[i]: length of the pass up to its point i
    std::vector<double> lengths; // XY length of each segment of the pass
    for (std::size_t r = 0; r < passes.size(); ++r) {
        const PassRange &range = passes[r];
        if (range.first < 0 || range.last >= count || range.last <= range.first ||
            (r > 0 && range.first < passes[r - 1].last))
            throwSupportPathError(kInvalidPassRanges);
        const auto first = static_cast<std::size_t>(range.first);
        const auto n = static_cast<std::size_t>(range.last - range.first);
        const ToolpathPoint &firstPoint = vertices[first];
        const ToolpathPoint &lastPoint = vertices[first + n];
        if (range.cyclic && !passEndsMeet(firstPoint, lastPoint))
            throwSupportPathError(kCyclicPassNotClosed);

        arc.assign(n + 1, 0.0);
        lengths.assign(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const ToolpathPoint &p = vertices[first + i];
            const ToolpathPoint &q = vertices[first + i + 1];
            lengths[i] = std::hypot(q.x - p.x, q.y - p.y);
            arc[i + 1] = arc[i] + lengths[i];
            if (!std::isfinite(arc[i + 1]))
                throwSupportPathError(kArcLengthOverflow);
        }
        const double total = arc[n];
        if (total <= kNoLength)
            continue;
        auto isFeed = [&](std::size_t i) { return vertices[first + i + 1].kind == kCutMoveKind; };

        for (std::size_t s = 0; s < supports.size(); ++s) {
            const ObjectSupportFootprint &support = supports[s];
            // Nearest point of the pass's feed segments; the first of equally near ones.
            bool found = false;
            SupportHit hit;
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t i = 0; i < n; ++i) {
                const double length = lengths[i];
                if (length <= kNoLength || !isFeed(i))
                    continue;
                const ToolpathPoint &p = vertices[first + i];
                const ToolpathPoint &q = vertices[first + i + 1];
                const double dx = q.x - p.x;
                const double dy = q.y - p.y;
                double t = ((support.x - p.x) * dx + (support.y - p.y) * dy) / length / length;
                if (!std::isfinite(t))
                    throwSupportPathError(kProjectionOverflow);
                t = std::clamp(t, 0.0, 1.0);
                const double x = p.x + t * dx;
                const double y = p.y + t * dy;
                const double distance = std::hypot(support.x - x, support.y - y);
                if (distance < best) {
                    best = distance;
                    found = true;
                    hit.nSegFirst = static_cast<std::int32_t>(first + i);
                    hit.nSegLast = hit.nSegFirst + 1;
                    hit.dT = t;
                    hit.dX = x;
                    hit.dY = y;
                    hit.dArcPos = arc[i] + t * (arc[i + 1] - arc[i]);
                    hit.dDistance = distance;
                }
            }
            if (!found)
                continue;
            hit.nSupport = s;
            hit.nPass = r;
            hits.push_back(hit);

            const double half = support.length / 2.0;
            if (half <= kNoLength || passesBeside(support, hit))
                continue;
            const double extent = range.cyclic && total < half ? total : half;
            for (int shift : centreShifts(range.cyclic)) {
                const double centre = hit.dArcPos + shift * total;
                const double a = std::max(centre - extent, 0.0);
                const double b = std::min(centre + extent, total);
                if (b - a <= kNoLength)
                    continue;
                // Only the segments that reach into [a, b]: the first one ending at or after a
                // up to the last one starting at or before b.
                auto from = std::lower_bound(arc.begin() + 1, arc.end(), a);
                for (auto i = static_cast<std::size_t>(std::distance(arc.begin() + 1, from));
                     i < n && arc[i] <= b; ++i) {
                    if (!isFeed(i))
                        continue;
                    const double s0 = arc[i];
                    const double s1 = arc[i + 1];
                    std::vector<ProfilePiece> &own = pieces[first + i];
                    if (s1 - s0 <= kNoLength) {
                        if (a <= s0 && s0 <= b)
                            addFlatPiece(
                                checkedProfileHeight(support, centre, half, s0), own);
                        continue;
                    }
                    const double lo = std::max(s0, a);
                    const double hi = std::min(s1, b);
                    if (hi - lo <= kNoLength)
                        continue;
                    addProfilePieces(
                        support, centre, half, lo, hi,
                        [s0, s1](double position) { return (position - s0) / (s1 - s0); }, own);
                }
            }
        }
    }
    return Placement{std::move(pieces), std::move(hits)};
}

} // namespace

bool passEndsMeet(const ToolpathPoint &a, const ToolpathPoint &b)
{
    return std::hypot(b.x - a.x, b.y - a.y) <= kCyclicClosingTolerance;
}

void validatePathVertices(const std::vector<ToolpathPoint> &vertices)
{
    if (vertices.size() > kMaxProfileVertices)
        throwSupportPathError(kTooManyInputVertices);
    for (const ToolpathPoint &p : vertices) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throwSupportPathError(kNonFiniteInput);
    }
}

SupportProfileResult applySupportProfiles(const std::vector<ToolpathPoint> &vertices,
                                          const std::vector<ObjectSupportFootprint> &supports,
                                          const std::vector<PassRange> &passes)
{
    validatePathVertices(vertices);
    if (vertices.size() < 2 || supports.empty())
        return unchanged(vertices);
    Placement placed = placeSupports(vertices, supports, passes);
    return raisePathUnderProfiles(vertices, std::move(placed.pieces), std::move(placed.hits));
}

SupportProfileResult applySupportProfilesAlongContour(const std::vector<ToolpathPoint> &path,
                                                      const std::vector<ObjectSupportFootprint> &supports,
                                                      const std::vector<ToolpathPoint> &reference,
                                                      bool closed)
{
    validatePathVertices(path);
    if (path.size() < 2 || reference.size() < 2 || supports.empty())
        return unchanged(path);
    PassRange whole;
    whole.first = 0;
    whole.last = static_cast<std::int32_t>(std::min(reference.size() - 1, kMaxProfileVertices));
    whole.cyclic = closed;
    // Of the reference only the supports' places count: it is not raised itself. The placing
    // also checks the reference, the supports and the closing of a closed reference.
    validatePathVertices(reference);
    const std::vector<SupportHit> hits = placeSupports(reference, supports, {whole}).hits;

    std::vector<glm::dvec2> points;
    points.reserve(reference.size());
    for (const ToolpathPoint &p : reference)
        points.emplace_back(p.x, p.y);
    const ReferenceLap lap(std::move(points));
    const double total = lap.length();
    if (total <= kNoLength)
        return unchanged(path);

    std::vector<std::vector<ProfilePiece>> pieces(path.size() - 1);
    for (std::size_t j = 0; j + 1 < path.size(); ++j) {
        if (path[j + 1].kind != kCutMoveKind)
            continue;
        const auto span = lap.locateSpan({path[j].x, path[j].y}, {path[j + 1].x, path[j + 1].y});
        if (!span)
            continue;
        const double a0 = span->from;
        const double a1 = span->to;
        for (const SupportHit &hit : hits) {
            const ObjectSupportFootprint &support = supports[hit.nSupport];
            if (passesBeside(support, hit))
                continue;
            const double half = support.length / 2.0;
            for (int shift : centreShifts(closed)) {
                const double centre = shift * total + hit.dArcPos;
                if (std::fabs(a1 - a0) <= kNoLength) {
                    // A plunge or a point: takes the height where it stands.
                    if (std::fabs(a0 - centre) <= half)
                        addFlatPiece(checkedProfileHeight(support, centre, half, a0), pieces[j]);
                    continue;
                }
                const double lo = std::max(std::min(a0, a1), centre - half);
                const double hi = std::min(std::max(a0, a1), centre + half);
                if (hi - lo <= kNoLength)
                    continue;
                addProfilePieces(
                    support, centre, half, lo, hi,
                    [a0, a1](double position) { return (position - a0) / (a1 - a0); }, pieces[j]);
            }
        }
    }
    return raisePathUnderProfiles(path, std::move(pieces), {});
}

SupportProfileResult raisePathUnderProfiles(const std::vector<ToolpathPoint> &vertices,
                                            std::vector<std::vector<ProfilePiece>> pieces,
                                            std::vector<SupportHit> hits)
{
    SupportProfileResult result;
    result.lstHits = std::move(hits);
    const bool anyPiece = std::any_of(pieces.begin(), pieces.end(),
                                      [](const auto &own) { return !own.empty(); });
    if (vertices.size() < 2 || !anyPiece) {
        result.lstVertices = vertices;
        return result;
    }
    pieces.resize(vertices.size() - 1);
    std::vector<ToolpathPoint> out;
    out.reserve(2 * vertices.size());
    SegmentScratch scratch;
    bool changed = false;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
        changed = raiseSegment(vertices, i, pieces[i], scratch, out) || changed;
    result.bChanged = changed;
    result.lstVertices = changed ? std::move(out) : vertices;
    return result;
}

} // namespace toolpath
