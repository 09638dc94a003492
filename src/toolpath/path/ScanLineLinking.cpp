#include "ScanLineLinking.h"

#include "internal/ContourCrossings.h"

#include "../ToolpathError.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/SideTask.h>
#include <geometry/mesh/ThreadPool.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace toolpath {

namespace {

// A pass never reorders the points of a line and always takes a whole pair (2p, 2p + 1), or
// the unpaired last point alone, so the points left keep their parity: the line is tracked as
// the pairs it has left instead of being copied into every further pass.
//
// Scan lines are straight and their points run in order along them, so the end nearest the
// tool is next to the tool's projection onto the line: a binary search over the projections
// and the nearest pairs left on either side (found through two skip lists with path halving)
// replace a scan of every pair. A line that is not straight and ordered is scanned.
class LineState
{
public:
    explicit LineState(const ScanLine &line, const std::vector<std::int32_t> *edgeIds = nullptr)
        : m_points(&line), m_edges(edgeIds), m_pairCount(std::uint32_t((line.size() + 1) / 2)),
          m_pointsLeft(line.size())
    {
        m_up.resize(m_pairCount + 1);
        m_down.resize(m_pairCount + 1);
        for (std::uint32_t i = 0; i <= m_pairCount; ++i) {
            m_up[i] = i;
            m_down[i] = i;
        }
        m_ordered = projectAlongLine();
    }

    std::size_t pointsLeft() const { return m_pointsLeft; }
    std::uint32_t pairCount() const { return m_pairCount; }
    bool hasPartner(std::uint32_t pair) const
    {
        return 2 * std::size_t(pair) + 1 < m_points->size();
    }
    const glm::dvec2 &at(std::size_t index) const { return (*m_points)[index]; }
    std::int32_t edgeAt(std::size_t index) const { return (*m_edges)[index]; }

    // The first pair left; pairCount() when none is.
    std::uint32_t firstPair() { return findUp(0); }

    // The pair left whose even (or odd) point lies nearest to position; the later one on equal
    // distances. pairCount() when no pair left has such a point.
    std::uint32_t nearest(const glm::dvec2 &position, bool odd)
    {
        if (m_pairCount == 0)
            return 0;
        const std::uint32_t count =
            odd ? m_pairCount - (hasPartner(m_pairCount - 1) ? 0 : 1) : m_pairCount;
        if (!m_ordered)
            return nearestByScan(position, odd, count);
        const std::vector<double> &keys = odd ? m_oddKeys : m_evenKeys;
        const double key = project(position);
        const auto split = std::uint32_t(
            std::lower_bound(keys.begin(), keys.begin() + std::ptrdiff_t(count), key) -
            keys.begin());
        std::uint32_t best = count;
        double bestDistance = std::numeric_limits<double>::infinity();
        const std::uint32_t below = findDown(split);
        if (below > 0) {
            best = below - 1;
            bestDistance = distance(position, best, odd);
        }
        // Ahead of the projection distances only grow; equal ones go to the later pair.
        for (std::uint32_t p = findUp(split); p < count; p = findUp(p + 1)) {
            const double d = distance(position, p, odd);
            if (d > bestDistance)
                break;
            best = p;
            bestDistance = d;
        }
        return best;
    }

    void take(std::uint32_t pair)
    {
        m_pointsLeft -= hasPartner(pair) ? 2 : 1;
        m_up[pair] = pair + 1;
        m_down[pair + 1] = pair;
    }

private:
    double distance(const glm::dvec2 &position, std::uint32_t pair, bool odd) const
    {
        const glm::dvec2 &q = at(2 * std::size_t(pair) + (odd ? 1 : 0));
        return std::hypot(q.x - position.x, q.y - position.y);
    }

    std::uint32_t nearestByScan(const glm::dvec2 &position, bool odd, std::uint32_t count)
    {
        std::uint32_t best = count;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::uint32_t p = findUp(0); p < count; p = findUp(p + 1)) {
            const double d = distance(position, p, odd);
            if (d <= bestDistance) {
                best = p;
                bestDistance = d;
            }
        }
        return best;
    }

    double project(const glm::dvec2 &p) const
    {
        return (p.x - m_origin.x) * m_direction.x + (p.y - m_origin.y) * m_direction.y;
    }

    // Projections of the points onto the line from its first to its last point, when every
    // point lies on that line (within a hair of its length) in order along it.
    bool projectAlongLine()
    {
        const std::size_t n = m_points->size();
        if (n < 3)
            return false;
        m_origin = at(0);
        const glm::dvec2 span = at(n - 1) - m_origin;
        const double length = std::hypot(span.x, span.y);
        if (!(length > 0.0))
            return false;
        m_direction = span / length;
        const double tolerance = 1e-9 * std::max(1.0, length);
        double previous = -std::numeric_limits<double>::infinity();
        m_evenKeys.reserve(m_pairCount);
        m_oddKeys.reserve(m_pairCount);
        for (std::size_t i = 0; i < n; ++i) {
            const glm::dvec2 d = at(i) - m_origin;
            const double along = project(at(i));
            if (along < previous || std::abs(d.x * m_direction.y - d.y * m_direction.x) > tolerance)
                return false;
            previous = along;
            (i % 2 == 0 ? m_evenKeys : m_oddKeys).push_back(along);
        }
        return true;
    }

    // The first pair left at or after i (pairCount() past the end).
    std::uint32_t findUp(std::uint32_t i)
    {
        while (m_up[i] != i) {
            m_up[i] = m_up[m_up[i]];
            i = m_up[i];
        }
        return i;
    }
    // One past the last pair left before i (0 when none is).
    std::uint32_t findDown(std::uint32_t i)
    {
        while (m_down[i] != i) {
            m_down[i] = m_down[m_down[i]];
            i = m_down[i];
        }
        return i;
    }

    const ScanLine *m_points = nullptr;
    const std::vector<std::int32_t> *m_edges = nullptr;
    std::uint32_t m_pairCount = 0;
    std::size_t m_pointsLeft = 0;
    // m_up[p] leads to the first pair left at or after p; m_down[p] to one past the last
    // pair left before p. A taken pair points on to its neighbour.
    std::vector<std::uint32_t> m_up;
    std::vector<std::uint32_t> m_down;
    bool m_ordered = false;
    glm::dvec2 m_origin{0.0};
    glm::dvec2 m_direction{0.0};
    std::vector<double> m_evenKeys;
    std::vector<double> m_oddKeys;
};

[[noreturn]] void throwSubscript()
{
    throw ToolpathError("invalid vector subscript");
}

bool isFinite(const glm::dvec2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void requireFiniteLines(const ScanLines &lines, const char *operation)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const glm::dvec2 &p : lines[i])
            if (!isFinite(p))
                throw ToolpathError(std::string(operation) + ": a point of scan line " +
                                    std::to_string(i) + " is not finite");
}

void requireFiniteDepth(double passZ, const char *operation)
{
    if (!std::isfinite(passZ))
        throw ToolpathError(std::string(operation) + ": the pass depth is not finite");
}

class Emitter
{
public:
    Emitter(std::vector<ToolpathPoint> &out, double z) : m_out(out), m_z(z) {}
    void operator()(const glm::dvec2 &p, std::int32_t kind)
    {
        ToolpathPoint point;
        point.x = p.x;
        point.y = p.y;
        point.z = m_z;
        point.kind = kind;
        m_out.push_back(point);
    }

private:
    std::vector<ToolpathPoint> &m_out;
    double m_z;
};

} // namespace

float pointLineDistance(const glm::dvec2 &p, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const double cross = std::abs((p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y));
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    return static_cast<float>(cross) / static_cast<float>(length);
}

std::vector<ToolpathPoint> linkScanLinesAlongBoundary(const ScanLines &lines,
                                                      const ScanLineEdges &edgeIds,
                                                      const polygon &boundary, double spacing,
                                                      double passZ)
{
    const char *operation = "linkScanLinesAlongBoundary";
    requireFiniteDepth(passZ, operation);
    if (!std::isfinite(spacing) || spacing <= 0.0)
        throw ToolpathError("linkScanLinesAlongBoundary: the line spacing must be positive");
    if (edgeIds.size() != lines.size())
        throw ToolpathError("linkScanLinesAlongBoundary: one edge id list per line is needed");
    requireFiniteLines(lines, operation);
    const std::vector<glm::dvec2> &vertices = boundary.points;
    const auto vertexCount = static_cast<std::int64_t>(vertices.size());
    for (const glm::dvec2 &v : vertices)
        if (!isFinite(v))
            throw ToolpathError("linkScanLinesAlongBoundary: a boundary vertex is not finite");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            throw ToolpathError("linkScanLinesAlongBoundary: scan line " + std::to_string(i) +
                                " has no points");
        if (edgeIds[i].size() != lines[i].size())
            throw ToolpathError("linkScanLinesAlongBoundary: scan line " + std::to_string(i) +
                                " needs one edge id per point");
        for (std::int32_t id : edgeIds[i])
            if (id < 0 || id >= vertexCount)
                throw ToolpathError("linkScanLinesAlongBoundary: edge id " + std::to_string(id) +
                                    " of scan line " + std::to_string(i) +
                                    " is not a boundary edge");
    }

    std::vector<ToolpathPoint> out;
    Emitter emit(out, passZ);
    std::vector<LineState> states;
    states.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        states.emplace_back(lines[i], &edgeIds[i]);

    // Lines with points left, in their order, as a linked list: a pass that stops early
    // leaves the later lines where they are instead of copying them on.
    const std::size_t none = lines.size();
    std::vector<std::size_t> next(lines.size()), prev(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        next[i] = i + 1;
        prev[i] = i == 0 ? none : i - 1;
    }
    std::size_t head = lines.empty() ? none : 0;
    auto unlink = [&](std::size_t i) {
        if (prev[i] == none)
            head = next[i];
        else
            next[prev[i]] = next[i];
        if (next[i] != none)
            prev[next[i]] = prev[i];
    };

    glm::dvec2 position(0.0);
    std::int64_t positionEdge = 0;
    auto vertex = [&](std::int64_t i) { emit(vertices[std::size_t(i)], kCutMoveKind); };

    while (head != none) {
        bool first = true;
        std::size_t n = 0;
        for (std::size_t cur = head; cur != none;) {
            LineState &line = states[cur];
            const std::size_t following = next[cur];
            if (!first) {
                if (line.pointsLeft() < 2)
                    throwSubscript();
                const std::size_t p0 = 2 * std::size_t(line.firstPair());
                const double d = pointLineDistance(position, line.at(p0), line.at(p0 + 1));
                if (std::abs(d - spacing) > 0.01)
                    break;
            }
            std::uint32_t pair = 0;
            if (n % 2 == 0) {
                if (first) {
                    pair = line.firstPair();
                    emit(line.at(2 * std::size_t(pair)), kTravelMoveKind);
                    first = false;
                } else {
                    pair = line.nearest(position, false);
                    const std::size_t o = 2 * std::size_t(pair);
                    // Down the vertex numbers from the edge the tool is on to the entry edge.
                    const std::int64_t u = line.edgeAt(o);
                    for (std::int64_t k = positionEdge; k != u;
                         k = (k + vertexCount - 1) % vertexCount)
                        vertex(k);
                    emit(line.at(o), kCutMoveKind);
                }
                if (line.hasPartner(pair)) {
                    const std::size_t o1 = 2 * std::size_t(pair) + 1;
                    emit(line.at(o1), kCutMoveKind);
                    position = line.at(o1);
                    positionEdge = line.edgeAt(o1);
                }
            } else {
                pair = line.nearest(position, true);
                const std::size_t g = 2 * std::size_t(pair) + 1;
                // Up the vertex numbers, entry vertex included; a walk past the last vertex
                // goes on from vertex 0 and ends at the entry edge's vertex all the same.
                const std::int64_t s = line.edgeAt(g);
                if (positionEdge != s) {
                    for (std::int64_t k = (positionEdge + 1) % vertexCount;;
                         k = (k + 1) % vertexCount) {
                        vertex(k);
                        if (k == s)
                            break;
                    }
                }
                emit(line.at(g), kCutMoveKind);
                emit(line.at(g - 1), kCutMoveKind);
                position = line.at(g - 1);
                positionEdge = line.edgeAt(g - 1);
            }
            line.take(pair);
            if (line.pointsLeft() == 0)
                unlink(cur);
            ++n;
            cur = following;
        }
    }
    return out;
}

namespace {

// A join the sweep made, its test left for after the sweep: from, to and the point it ends at.
struct Join
{
    glm::dvec2 from;
    glm::dvec2 to;
    std::size_t at;
};

// Joins a task of the shared workers tests.
constexpr std::size_t kJoinsPerTask = 256;

// Contours from this many points on are indexed on a worker while the sweep runs.
constexpr std::size_t kContourPointsIndexedAside = 4096;

// The index of the contours the joins are tested against. The sweep reads none of it, so a
// large set (a whole board's region) is indexed on a worker meanwhile; a small one when first
// asked. With bands, the containment bands are made too, so that threads may ask side by side.
class CrossingsAside
{
public:
    CrossingsAside(const std::vector<polygon> &contours, bool bands)
    {
        std::size_t points = 0;
        for (const polygon &contour : contours)
            points += contour.points.size();
        m_posted = points >= kContourPointsIndexedAside;
        m_task = Task(Task::DroppableWork([&contours, bands](const std::atomic<bool> &) {
                          auto made = std::make_shared<const ContourCrossings>(contours);
                          if (bands)
                              made->makeBands();
                          return made;
                      }),
                      m_posted);
    }
    CrossingsAside(const CrossingsAside &) = delete;
    CrossingsAside &operator=(const CrossingsAside &) = delete;
    // A worker's index reads the caller's contours: it is waited for, however the sweep ended.
    ~CrossingsAside()
    {
        if (m_posted && !m_task.ready()) {
            try {
                m_task.result();
            } catch (...) {
            }
        }
    }
    // What the index threw comes out here.
    const ContourCrossings &get() const { return *m_task.result(); }

private:
    using Task = geometry::SideTask<std::shared_ptr<const ContourCrossings>>;
    Task m_task;
    bool m_posted = false;
};

// The sweeps of the crossing-tested and the inside-tested linking; blocked(crossings, from,
// to, stack) tells whether a join must be a rapid, on a stack of the calling thread's. The
// sweep takes its lines by their ends alone, whatever the joins' kinds, so the joins are
// tested after it, side by side: a board's line fill joins tens of thousands.
template <typename Blocked>
std::vector<ToolpathPoint> linkScanLinesByJoinTest(const ScanLines &lines, double passZ,
                                                   const CrossingsAside &aside, Blocked blocked)
{
    // Each point is emitted once, and each pair but the first is joined to once.
    std::size_t points = 0;
    std::size_t pairs = 0;
    for (const ScanLine &line : lines) {
        points += line.size();
        pairs += (line.size() + 1) / 2;
    }
    std::vector<ToolpathPoint> out;
    out.reserve(points);
    Emitter emit(out, passZ);
    std::vector<LineState> states;
    states.reserve(lines.size());
    for (const ScanLine &line : lines)
        states.emplace_back(line);

    bool first = true;
    glm::dvec2 position(0.0);
    std::vector<Join> joins;
    joins.reserve(pairs);
    auto joinKind = [&](const glm::dvec2 &to) {
        if (first) {
            first = false;
            return kTravelMoveKind;
        }
        joins.push_back({position, to, out.size()});
        return kCutMoveKind;
    };

    std::vector<std::size_t> active(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        active[i] = i;
    std::vector<std::size_t> leftover;
    while (!active.empty()) {
        leftover.clear();
        std::size_t n = 0;
        for (std::size_t cur : active) {
            LineState &line = states[cur];
            if (line.pointsLeft() < 2) {
                if (line.pointsLeft() == 0 && !first)
                    throwSubscript();
                ++n;
                continue;
            }
            std::uint32_t pair = 0;
            if (n % 2 == 0) {
                pair = first ? line.firstPair() : line.nearest(position, false);
                const std::size_t o = 2 * std::size_t(pair);
                emit(line.at(o), joinKind(line.at(o)));
                if (line.hasPartner(pair)) {
                    emit(line.at(o + 1), kCutMoveKind);
                    position = line.at(o + 1);
                }
            } else {
                pair = line.nearest(position, true);
                const std::size_t g = 2 * std::size_t(pair) + 1;
                emit(line.at(g), joinKind(line.at(g)));
                emit(line.at(g - 1), kCutMoveKind);
                position = line.at(g - 1);
            }
            line.take(pair);
            if (line.pointsLeft() > 0)
                leftover.push_back(cur);
            ++n;
        }
        active.swap(leftover);
    }
    std::vector<char> rapid(joins.size(), 0);
    const ContourCrossings &crossings = aside.get();
    const auto test = [&](std::size_t, std::size_t firstJoin, std::size_t lastJoin) {
        std::vector<std::size_t> stack;
        for (std::size_t k = firstJoin; k < lastJoin; ++k)
            rapid[k] = blocked(crossings, joins[k].from, joins[k].to, stack) ? 1 : 0;
    };
    // A single piece runs on this thread.
    geometry::eachPiece(geometry::ThreadPool::lasting(), joins.size(), kJoinsPerTask, test,
                        geometry::noCheck, 0.0, 0.0);
    for (std::size_t k = 0; k < joins.size(); ++k)
        if (rapid[k])
            out[joins[k].at].kind = kTravelMoveKind;
    return out;
}

// Joins shorter than this need no test; ends are trimmed by it before the crossing test, so
// that a join starting or ending on the boundary does not meet it there.
constexpr double kJoinEndTrim = 1e-6;

} // namespace

std::vector<ToolpathPoint>
linkScanLinesByCrossings(const ScanLines &lines, const std::vector<polygon> &contours, double passZ)
{
    const char *operation = "linkScanLinesByCrossings";
    requireFiniteDepth(passZ, operation);
    requireFiniteLines(lines, operation);
    const CrossingsAside crossings(contours, false);
    return linkScanLinesByJoinTest(
        lines, passZ, crossings,
        [](const ContourCrossings &c, const glm::dvec2 &from, const glm::dvec2 &to,
           std::vector<std::size_t> &stack) { return c.crosses(from, to, stack); });
}

std::vector<ToolpathPoint> linkScanLinesInside(const ScanLines &lines,
                                               const std::vector<polygon> &region, double passZ)
{
    const char *operation = "linkScanLinesInside";
    requireFiniteDepth(passZ, operation);
    requireFiniteLines(lines, operation);
    const CrossingsAside aside(region, true);
    return linkScanLinesByJoinTest(
        lines, passZ, aside,
        [](const ContourCrossings &boundary, const glm::dvec2 &from, const glm::dvec2 &to,
           std::vector<std::size_t> &stack) {
            const double length = glm::distance(from, to);
            if (length <= 2.0 * kJoinEndTrim)
                return false;
            // Trimmed, the join meets the boundary only where it leaves or touches the region
            // between its ends; without such a meeting it lies on one side, the side of its
            // midpoint.
            const glm::dvec2 trim = (to - from) * (kJoinEndTrim / length);
            if (boundary.crosses(from + trim, to - trim, stack))
                return true;
            const glm::dvec2 middle = (from + to) * 0.5;
            return !boundary.contains(middle) && !boundary.nearEdge(middle, kJoinEndTrim, stack);
        });
}

} // namespace toolpath
