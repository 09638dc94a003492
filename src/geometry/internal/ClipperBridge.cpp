#include "internal/ClipperBridge.h"

#include "GeometryError.h"
#include "RingLevelStop.h"
#include "internal/RingRepair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <sstream>
#include <utility>
#include <vector>

namespace Clip::Bridge {

void fail(const char *operation, const std::string &what)
{
    throw GeometryError(std::string(operation) + ": " + what);
}

static void checkPrecision(int precision, const char *operation)
{
    if (precision < -8 || precision > 8)
        fail(operation, "precision " + std::to_string(precision) + " is outside -8..8");
}

double clipperScale(int precision, const char *operation)
{
    checkPrecision(precision, operation);
    return std::ldexp(1.0, std::ilogb(std::pow(10.0, precision)) + 1);
}

double offsetScale(int precision, const char *operation)
{
    checkPrecision(precision, operation);
    return std::pow(10.0, precision);
}

[[noreturn, gnu::cold, gnu::noinline]] static void failScaled(double value, double scale,
                                                              const char *operation)
{
    std::ostringstream text;
    text.precision(17);
    text << "coordinate " << value << " scaled by " << scale
         << " is not finite or outside the supported range";
    fail(operation, text.str());
}

// std::round of the scaled value, without a call into the maths library for every
// coordinate: within the range the cast truncates exactly and the fraction left is exact.
static inline ClipperLib::cInt scaled(double value, double scale, const char *operation)
{
    const double v = value * scale;
    // Also false for NaN.
    if (!(std::fabs(v) <= kMaxCoord))
        failScaled(value, scale, operation);
    const auto whole = static_cast<ClipperLib::cInt>(v);
    const double fraction = v - static_cast<double>(whole);
    return fraction >= 0.5 ? whole + 1 : (fraction <= -0.5 ? whole - 1 : whole);
}

static ClipperLib::cInt checked(std::int64_t value, const char *operation)
{
    if (value > static_cast<std::int64_t>(kMaxCoord) || value < -static_cast<std::int64_t>(kMaxCoord))
        fail(operation, "integer coordinate " + std::to_string(value) +
                            " is outside the supported range");
    return value;
}

ClipperLib::Path toEngine(const PathD &path, double scale, const char *operation)
{
    ClipperLib::Path out;
    out.reserve(path.size());
    for (const PointD &p : path)
        out.emplace_back(scaled(p.x, scale, operation), scaled(p.y, scale, operation));
    return out;
}

ClipperLib::Paths toEngine(const PathsD &paths, double scale, const char *operation)
{
    ClipperLib::Paths out(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        out[i] = toEngine(paths[i], scale, operation);
    return out;
}

ClipperLib::Path toEngine(const Path64 &path, const char *operation)
{
    ClipperLib::Path out;
    out.reserve(path.size());
    for (const Point64 &p : path)
        out.emplace_back(checked(p.x, operation), checked(p.y, operation));
    return out;
}

ClipperLib::Paths toEngine(const Paths64 &paths, const char *operation)
{
    ClipperLib::Paths out;
    out.reserve(paths.size());
    for (const Path64 &path : paths)
        out.push_back(toEngine(path, operation));
    return out;
}

// ClipperD's scales are powers of two, whose inverse scales back exactly: a multiplication
// per coordinate instead of a division, with the same result.
static bool binaryScale(double scale)
{
    int exponent = 0;
    return std::frexp(scale, &exponent) == 0.5;
}

template <bool Binary> static PathD unscaled(const ClipperLib::Path &path, double scale)
{
    const double inverse = 1.0 / scale;
    PathD out(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const double x = static_cast<double>(path[i].X), y = static_cast<double>(path[i].Y);
        out[i] = Binary ? PointD{x * inverse, y * inverse} : PointD{x / scale, y / scale};
    }
    return out;
}

PathD fromEngine(const ClipperLib::Path &path, double scale)
{
    return binaryScale(scale) ? unscaled<true>(path, scale) : unscaled<false>(path, scale);
}

PathsD fromEngine(const ClipperLib::Paths &paths, double scale)
{
    const bool binary = binaryScale(scale);
    PathsD out;
    out.reserve(paths.size());
    for (const ClipperLib::Path &path : paths)
        out.push_back(binary ? unscaled<true>(path, scale) : unscaled<false>(path, scale));
    return out;
}

Path64 fromEngine(const ClipperLib::Path &path)
{
    Path64 out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint &p : path)
        out.push_back({p.X, p.Y});
    return out;
}

Paths64 fromEngine(const ClipperLib::Paths &paths)
{
    Paths64 out;
    out.reserve(paths.size());
    for (const ClipperLib::Path &path : paths)
        out.push_back(fromEngine(path));
    return out;
}

ClipperLib::ClipType toEngine(ClipType type)
{
    switch (type) {
    case ClipType::Intersection: return ClipperLib::ctIntersection;
    case ClipType::Union: return ClipperLib::ctUnion;
    case ClipType::Difference: return ClipperLib::ctDifference;
    case ClipType::Xor: return ClipperLib::ctXor;
    }
    return ClipperLib::ctUnion;
}

ClipperLib::PolyFillType toEngine(FillRule rule)
{
    switch (rule) {
    case FillRule::EvenOdd: return ClipperLib::pftEvenOdd;
    case FillRule::NonZero: return ClipperLib::pftNonZero;
    case FillRule::Positive: return ClipperLib::pftPositive;
    case FillRule::Negative: return ClipperLib::pftNegative;
    }
    return ClipperLib::pftNonZero;
}

bool executeCover(const ClipperLib::Paths &subjects, const ClipperLib::Paths &clips,
                  ClipType type, FillRule rule, ClipperLib::Paths &solution)
{
    solution.clear();
    ClipperLib::Clipper clipper;
    clipper.PreserveCollinear(true);
    try {
        clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
        clipper.AddPaths(clips, ClipperLib::ptClip, true);
        const ClipperLib::PolyFillType fill = toEngine(rule);
        if (!clipper.Execute(toEngine(type), solution, fill, fill))
            return false;
    } catch (const ClipperLib::clipperException &e) {
        fail("Clipper", e.what());
    }
    return true;
}

bool execute(const ClipperLib::Paths &subjects, const ClipperLib::Paths &clips, ClipType type,
             FillRule rule, ClipperLib::Paths &solution, std::vector<int> *parents)
{
    solution.clear();
    if (parents)
        parents->clear();
    ClipperLib::Paths raw;
    if (!executeCover(subjects, clips, type, rule, raw))
        return false;
    RepairedRings repaired = repairRings(std::move(raw), parents != nullptr);
    solution = std::move(repaired.rings);
    if (parents)
        *parents = std::move(repaired.parents);
    return true;
}

bool executeWithOpen(const ClipperLib::Paths &subjects, const ClipperLib::Paths &openSubjects,
                     const ClipperLib::Paths &clips, ClipType type, FillRule rule,
                     ClipperLib::Paths &closed, ClipperLib::Paths &open)
{
    open.clear();
    if (openSubjects.empty())
        return execute(subjects, clips, type, rule, closed);
    closed.clear();
    // The engine hands open pieces back only through its tree; the closed rings of that run
    // are left alone and come from a closed run, which applies our ring rules.
    ClipperLib::Clipper clipper;
    clipper.PreserveCollinear(true);
    ClipperLib::PolyTree tree;
    try {
        for (const ClipperLib::Path &path : openSubjects) {
            if (path.size() >= 2)
                clipper.AddPath(path, ClipperLib::ptSubject, false);
        }
        clipper.AddPaths(clips, ClipperLib::ptClip, true);
        const ClipperLib::PolyFillType fill = toEngine(rule);
        if (!clipper.Execute(toEngine(type), tree, fill, fill))
            return false;
    } catch (const ClipperLib::clipperException &e) {
        fail("Clipper", e.what());
    }
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    open.erase(std::remove_if(open.begin(), open.end(),
                              [](const ClipperLib::Path &p) { return p.size() < 2; }),
               open.end());
    if (subjects.empty())
        return true;
    return execute(subjects, clips, type, rule, closed);
}

int lowestClosedPath(const ClipperLib::Paths &paths)
{
    int best = -1;
    ClipperLib::IntPoint bottom;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].size() < 3)
            continue;
        for (const ClipperLib::IntPoint &p : paths[i]) {
            if (best < 0 || p.Y > bottom.Y || (p.Y == bottom.Y && p.X < bottom.X)) {
                best = static_cast<int>(i);
                bottom = p;
            }
        }
    }
    return best;
}

static ClipperLib::JoinType toEngine(JoinType type)
{
    switch (type) {
    case JoinType::Square: return ClipperLib::jtSquare;
    case JoinType::Round: return ClipperLib::jtRound;
    case JoinType::Miter: return ClipperLib::jtMiter;
    }
    return ClipperLib::jtRound;
}

static ClipperLib::EndType toEngine(EndType type)
{
    switch (type) {
    case EndType::Polygon: return ClipperLib::etClosedPolygon;
    case EndType::Joined: return ClipperLib::etClosedLine;
    case EndType::Butt: return ClipperLib::etOpenButt;
    case EndType::Square: return ClipperLib::etOpenSquare;
    case EndType::Round: return ClipperLib::etOpenRound;
    }
    return ClipperLib::etClosedPolygon;
}

ClipperLib::Paths inflate(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                          EndType endType, double miterLimit, double arcTolerance,
                          const char *operation, bool repair, bool fold)
{
    if (!std::isfinite(delta) || std::fabs(delta) > kMaxCoord)
        fail(operation, "offset " + std::to_string(delta) + " is not finite or out of range");
    ClipperLib::cInt extent = 0;
    for (const ClipperLib::Path &path : paths)
        for (const ClipperLib::IntPoint &p : path)
            extent = std::max({extent, p.X < 0 ? -p.X : p.X, p.Y < 0 ? -p.Y : p.Y});
    if (static_cast<double>(extent) + std::fabs(delta) > kMaxCoord)
        fail(operation, "offset " + std::to_string(delta) + " leaves the supported range");

    bool reversed = false;
    if (endType == EndType::Polygon) {
        const int lowest = lowestClosedPath(paths);
        reversed = lowest >= 0 && ClipperLib::Area(paths[static_cast<std::size_t>(lowest)]) < 0;
    } else {
        delta = std::fabs(delta);
    }
    // Without a tolerance the arcs get finer as the offset grows, but only logarithmically.
    // The engine spends a point per arc step with no limit of its own, so an
    // offset of a size read from a file (a drill of kilometres) could take all
    // memory: the tolerance grows so that a full circle takes at most
    // kMaxArcSteps points.
    constexpr double kMaxArcSteps = 4096.0;
    const double tolerance =
        std::max(arcTolerance > 0.0 ? arcTolerance : std::log10(2.0 + std::fabs(delta)) * 0.25,
                 std::fabs(delta) * (1.0 - std::cos(3.14159265358979323846 / kMaxArcSteps)));

    ClipperLib::Paths offset;
    try {
        if (fold && delta > 0.0 && endType == EndType::Polygon && joinType == JoinType::Round) {
            offset = roundGrowth(paths, delta, tolerance);
        } else {
            ClipperLib::ClipperOffset engine(miterLimit, tolerance);
            engine.AddPaths(paths, toEngine(joinType), toEngine(endType));
            engine.Execute(offset, delta);
        }
    } catch (const ClipperLib::clipperException &e) {
        fail(operation, e.what());
    }
    // The engine's offsets may touch themselves or each other at a vertex.
    ClipperLib::Paths solution =
        repair ? repairRings(std::move(offset), false).rings : std::move(offset);
    if (reversed)
        for (ClipperLib::Path &path : solution)
            std::reverse(path.begin(), path.end());
    return solution;
}

namespace {

// Paths and vertices below which one engine run is cheap enough: its sweep only grows faster
// than its input on many rings far apart.
constexpr std::size_t kClusterMinPaths = 8;
constexpr std::size_t kClusterMinPoints = 4096;

struct IntBox
{
    ClipperLib::cInt minX, minY, maxX, maxY;
};

IntBox boxOf(const ClipperLib::Path &path)
{
    IntBox b{path[0].X, path[0].Y, path[0].X, path[0].Y};
    for (const ClipperLib::IntPoint &p : path) {
        b.minX = std::min(b.minX, p.X);
        b.minY = std::min(b.minY, p.Y);
        b.maxX = std::max(b.maxX, p.X);
        b.maxY = std::max(b.maxY, p.Y);
    }
    return b;
}

std::size_t findRoot(std::vector<std::size_t> &parent, std::size_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The squared distance from (x, y) to the segment a-b.
double segmentDistance2(double x, double y, const ClipperLib::IntPoint &a,
                        const ClipperLib::IntPoint &b)
{
    const double ax = double(a.X), ay = double(a.Y);
    const double dx = double(b.X) - ax, dy = double(b.Y) - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = ax + t * dx - x, ey = ay + t * dy - y;
    return ex * ex + ey * ey;
}

// The squared distance from (x, y) to the box.
double boxDistance2(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - x, 0.0, x - x1});
    const double dy = std::max({y0 - y, 0.0, y - y1});
    return dx * dx + dy * dy;
}

// Whether the segment a-b passes through the box (Liang and Barsky's clip).
bool segmentEntersBox(const ClipperLib::IntPoint &a, const ClipperLib::IntPoint &b, double x0,
                      double y0, double x1, double y1)
{
    const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(a.X) - x0, x1 - double(a.X), double(a.Y) - y0, y1 - double(a.Y)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Whether the segment comes within reach of the box.
bool segmentNearBox(const ClipperLib::IntPoint &a, const ClipperLib::IntPoint &b, double x0,
                    double y0, double x1, double y1, double reach)
{
    const double r2 = reach * reach;
    if (boxDistance2(double(a.X), double(a.Y), x0, y0, x1, y1) <= r2 ||
        boxDistance2(double(b.X), double(b.Y), x0, y0, x1, y1) <= r2 ||
        segmentEntersBox(a, b, x0, y0, x1, y1))
        return true;
    return segmentDistance2(x0, y0, a, b) <= r2 || segmentDistance2(x1, y0, a, b) <= r2 ||
           segmentDistance2(x0, y1, a, b) <= r2 || segmentDistance2(x1, y1, a, b) <= r2;
}

// The paths in groups whose offsets cannot meet: every point of a path's offset lies within
// reach of its edges, so paths whose edges keep more than twice the reach apart share no
// point of their offsets. A grid cell that two edges' bands both reach joins their paths (which
// may join paths a cell's width further apart, never part near ones).
std::vector<std::vector<std::size_t>> offsetClusters(const ClipperLib::Paths &paths, double reach)
{
    std::vector<std::size_t> parent(paths.size());
    std::iota(parent.begin(), parent.end(), 0);
    double length = 0.0;
    std::size_t edges = 0;
    for (const ClipperLib::Path &path : paths)
        for (std::size_t i = 0; i < path.size(); ++i) {
            const ClipperLib::IntPoint &a = path[i], &b = path[(i + 1) % path.size()];
            length += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
            ++edges;
        }
    // Cells of the reach, but not so fine that the bands of tiny offsets cover millions.
    const double cell = std::max({reach, edges ? 0.375 * length / double(edges) : 1.0, 1.0});
    std::unordered_map<std::uint64_t, std::size_t> owner;
    owner.reserve(edges * 4);
    const auto key = [](std::int64_t cx, std::int64_t cy) {
        return (std::uint64_t(std::uint32_t(cx)) << 32) | std::uint64_t(std::uint32_t(cy));
    };
    const auto cellOf = [cell](double v) { return std::int64_t(std::floor(v / cell)); };
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const ClipperLib::Path &path = paths[k];
        for (std::size_t i = 0; i < path.size(); ++i) {
            const ClipperLib::IntPoint &a = path[i], &b = path[(i + 1) % path.size()];
            const std::int64_t x0 = cellOf(double(std::min(a.X, b.X)) - reach);
            const std::int64_t x1 = cellOf(double(std::max(a.X, b.X)) + reach);
            const std::int64_t y0 = cellOf(double(std::min(a.Y, b.Y)) - reach);
            const std::int64_t y1 = cellOf(double(std::max(a.Y, b.Y)) + reach);
            for (std::int64_t cx = x0; cx <= x1; ++cx)
                for (std::int64_t cy = y0; cy <= y1; ++cy) {
                    if (!segmentNearBox(a, b, double(cx) * cell, double(cy) * cell,
                                        double(cx + 1) * cell, double(cy + 1) * cell, reach))
                        continue;
                    const auto [at, fresh] = owner.emplace(key(cx, cy), k);
                    if (!fresh) {
                        const std::size_t ra = findRoot(parent, at->second);
                        const std::size_t rb = findRoot(parent, k);
                        if (ra != rb)
                            parent[std::max(ra, rb)] = std::min(ra, rb);
                    }
                }
        }
    }
    std::vector<std::vector<std::size_t>> clusters;
    std::vector<std::size_t> index(paths.size(), std::size_t(-1));
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const std::size_t root = findRoot(parent, k);
        if (index[root] == std::size_t(-1)) {
            index[root] = clusters.size();
            clusters.emplace_back();
        }
        clusters[index[root]].push_back(k);
    }
    return clusters;
}

// The lowest vertex of a set of paths as the engine picks it: largest y, then smallest x.
bool lowerThan(const ClipperLib::IntPoint &a, const ClipperLib::IntPoint &b)
{
    return a.Y > b.Y || (a.Y == b.Y && a.X < b.X);
}

} // namespace

double joinReach(JoinType joinType, double miterLimit)
{
    return joinType == JoinType::Miter    ? std::max(miterLimit, 2.0)
           : joinType == JoinType::Square ? 1.5
                                          : 1.0;
}

ClipperLib::Paths inflateByGroups(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                                  EndType endType, double miterLimit, double arcTolerance,
                                  const char *operation, bool repair, bool fold)
{
    std::size_t points = 0;
    for (const ClipperLib::Path &path : paths)
        points += path.size();
    if (endType != EndType::Polygon || paths.size() < kClusterMinPaths ||
        points < kClusterMinPoints || !std::isfinite(delta) || std::fabs(delta) > kMaxCoord)
        return inflate(paths, delta, joinType, endType, miterLimit, arcTolerance, operation,
                       repair, fold);
    // Only closed rings bound regions; the engine drops the others.
    ClipperLib::Paths rings;
    rings.reserve(paths.size());
    for (const ClipperLib::Path &path : paths)
        if (path.size() >= 3)
            rings.push_back(path);
    const int lowest = lowestClosedPath(rings);
    if (lowest < 0)
        return inflate(paths, delta, joinType, endType, miterLimit, arcTolerance, operation,
                       repair, fold);
    // The engine turns every ring round when the lowest is a hole, and the bridge turns the
    // result back: done once here, each group's lowest ring is then an outer one.
    const bool reversed = ClipperLib::Area(rings[std::size_t(lowest)]) < 0;
    if (reversed)
        for (ClipperLib::Path &ring : rings)
            std::reverse(ring.begin(), ring.end());
    // How far an offset reaches from its ring, a little to spare.
    const double reach = std::fabs(delta) * joinReach(joinType, miterLimit) + 8.0;
    const std::vector<std::vector<std::size_t>> clusters = offsetClusters(rings, reach);
    if (clusters.size() < 2)
        return inflate(paths, delta, joinType, endType, miterLimit, arcTolerance, operation,
                       repair, fold);

    // What the rings of other groups add to each group's winding: the engine's union fills by
    // the sum, so a group of holes alone needs the region around it given back to it.
    std::vector<IntBox> boxes(rings.size());
    std::vector<double> areas(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i) {
        boxes[i] = boxOf(rings[i]);
        areas[i] = ClipperLib::Area(rings[i]);
    }
    std::vector<std::size_t> clusterOf(rings.size());
    std::vector<ClipperLib::IntPoint> probe(clusters.size());
    std::vector<std::size_t> lowestRing(clusters.size());
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        bool first = true;
        for (std::size_t i : clusters[c]) {
            clusterOf[i] = c;
            for (const ClipperLib::IntPoint &p : rings[i])
                if (first || lowerThan(p, probe[c])) {
                    probe[c] = p;
                    lowestRing[c] = i;
                    first = false;
                }
        }
    }
    // Probes by x, for the rings whose box holds them.
    std::vector<std::size_t> byX(clusters.size());
    std::iota(byX.begin(), byX.end(), 0);
    std::sort(byX.begin(), byX.end(),
              [&](std::size_t a, std::size_t b) { return probe[a].X < probe[b].X; });
    std::vector<int> context(clusters.size(), 0);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const IntBox &b = boxes[i];
        auto it =
            std::lower_bound(byX.begin(), byX.end(), b.minX,
                             [&](std::size_t c, ClipperLib::cInt x) { return probe[c].X < x; });
        for (; it != byX.end() && probe[*it].X <= b.maxX; ++it) {
            const std::size_t c = *it;
            const ClipperLib::IntPoint &p = probe[c];
            if (clusterOf[i] == c || p.Y < b.minY || p.Y > b.maxY)
                continue;
            // Probes keep more than the reach from other groups' rings: never on them.
            if (ClipperLib::PointInPolygon(p, rings[i]) != 0)
                context[c] += areas[i] > 0 ? 1 : -1;
        }
    }
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        // Winding the engine could not be given by outer rings around the group alone (a
        // set that is no region): one run, as the engine would.
        const bool holeLowest = areas[lowestRing[c]] < 0;
        if (context[c] < 0 || (context[c] == 0 && holeLowest))
            return inflate(paths, delta, joinType, endType, miterLimit, arcTolerance, operation,
                           repair, fold);
    }

    ClipperLib::Paths solution;
    ClipperLib::Paths group;
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        // A whole board's offset is many groups: Stop reaches in between them.
        Utility::throwIfRingLevelsCancelled();
        group.clear();
        IntBox box = boxes[clusters[c].front()];
        for (std::size_t i : clusters[c]) {
            group.push_back(rings[i]);
            box.minX = std::min(box.minX, boxes[i].minX);
            box.minY = std::min(box.minY, boxes[i].minY);
            box.maxX = std::max(box.maxX, boxes[i].maxX);
            box.maxY = std::max(box.maxY, boxes[i].maxY);
        }
        // The region around a group, as outer rings far beyond its offsets: their own offsets
        // stay apart from the group's, and are dropped by their boxes.
        const auto margin = ClipperLib::cInt(std::ceil(4.0 * reach)) + 16;
        const IntBox guard{box.minX - margin, box.minY - margin, box.maxX + margin,
                           box.maxY + margin};
        for (int k = 0; k < context[c]; ++k)
            group.push_back({{guard.minX, guard.minY},
                             {guard.maxX, guard.minY},
                             {guard.maxX, guard.maxY},
                             {guard.minX, guard.maxY}});
        const ClipperLib::cInt keep = ClipperLib::cInt(std::ceil(2.0 * reach));
        for (ClipperLib::Path &ring : inflate(group, delta, joinType, endType, miterLimit,
                                              arcTolerance, operation, repair, fold)) {
            if (context[c] > 0) {
                const IntBox r = boxOf(ring);
                if (r.minX < box.minX - keep || r.minY < box.minY - keep ||
                    r.maxX > box.maxX + keep || r.maxY > box.maxY + keep)
                    continue;
            }
            solution.push_back(std::move(ring));
        }
    }
    if (reversed)
        for (ClipperLib::Path &path : solution)
            std::reverse(path.begin(), path.end());
    return solution;
}

} // namespace Clip::Bridge
