#include "ScanLineLinking.h"

#include "ContourCrossings.h"

#include "../ToolpathError.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace toolpath {

namespace {

// A pass never reorders the points of a line and always takes a whole pair (2p, 2p + 1), or
// the unpaired last point alone, so the points left keep their parity: the line is tracked as
// the pairs it has left instead of being copied into every further pass.
struct LineState
{
    const ScanLine *points = nullptr;
    const std::vector<std::int32_t> *edges = nullptr;
    std::vector<std::uint32_t> pairs; // pair p holds points 2p and 2p + 1 (when it exists)
    std::size_t pointsLeft = 0;

    explicit LineState(const ScanLine &line, const std::vector<std::int32_t> *edgeIds = nullptr)
        : points(&line), edges(edgeIds), pointsLeft(line.size())
    {
        pairs.reserve((line.size() + 1) / 2);
        for (std::uint32_t p = 0; 2 * std::size_t(p) < line.size(); ++p)
            pairs.push_back(p);
    }

    bool hasPartner(std::uint32_t pair) const { return 2 * std::size_t(pair) + 1 < points->size(); }
    const glm::dvec2 &at(std::size_t index) const { return (*points)[index]; }
    std::int32_t edgeAt(std::size_t index) const { return (*edges)[index]; }

    // Slot in pairs of the pair whose even (or odd) point lies nearest to position; the later
    // one on equal distances. pairs.size() when no pair has such a point.
    std::size_t nearest(const glm::dvec2 &position, bool odd) const
    {
        std::size_t best = pairs.size();
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t slot = 0; slot < pairs.size(); ++slot) {
            if (odd && !hasPartner(pairs[slot]))
                continue;
            const glm::dvec2 &q = at(2 * std::size_t(pairs[slot]) + (odd ? 1 : 0));
            const double distance = std::hypot(q.x - position.x, q.y - position.y);
            if (distance <= bestDistance) {
                best = slot;
                bestDistance = distance;
            }
        }
        return best;
    }

    void take(std::size_t slot)
    {
        pointsLeft -= hasPartner(pairs[slot]) ? 2 : 1;
        pairs.erase(pairs.begin() + std::ptrdiff_t(slot));
    }
};

[[noreturn]] void throwSubscript()
{
    throw std::out_of_range("invalid vector subscript");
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
                if (line.pointsLeft < 2)
                    throwSubscript();
                const std::size_t p0 = 2 * std::size_t(line.pairs.front());
                const double d = pointLineDistance(position, line.at(p0), line.at(p0 + 1));
                if (std::abs(d - spacing) > 0.01)
                    break;
            }
            std::size_t slot = 0;
            if (n % 2 == 0) {
                if (first) {
                    emit(line.at(2 * std::size_t(line.pairs.front())), kTravelMoveKind);
                    first = false;
                } else {
                    slot = line.nearest(position, false);
                    const std::size_t o = 2 * std::size_t(line.pairs[slot]);
                    // Down the vertex numbers from the edge the tool is on to the entry edge.
                    const std::int64_t u = line.edgeAt(o);
                    for (std::int64_t k = positionEdge; k != u;
                         k = (k + vertexCount - 1) % vertexCount)
                        vertex(k);
                    emit(line.at(o), kCutMoveKind);
                }
                if (line.hasPartner(line.pairs[slot])) {
                    const std::size_t o1 = 2 * std::size_t(line.pairs[slot]) + 1;
                    emit(line.at(o1), kCutMoveKind);
                    position = line.at(o1);
                    positionEdge = line.edgeAt(o1);
                }
            } else {
                slot = line.nearest(position, true);
                const std::size_t g = 2 * std::size_t(line.pairs[slot]) + 1;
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
            line.take(slot);
            if (line.pointsLeft == 0)
                unlink(cur);
            ++n;
            cur = following;
        }
    }
    return out;
}

std::vector<ToolpathPoint>
linkScanLinesByCrossings(const ScanLines &lines, const std::vector<polygon> &contours, double passZ)
{
    const char *operation = "linkScanLinesByCrossings";
    requireFiniteDepth(passZ, operation);
    requireFiniteLines(lines, operation);
    const ContourCrossings crossings(contours);

    std::vector<ToolpathPoint> out;
    Emitter emit(out, passZ);
    std::vector<LineState> states;
    states.reserve(lines.size());
    for (const ScanLine &line : lines)
        states.emplace_back(line);

    bool first = true;
    glm::dvec2 position(0.0);
    auto joinKind = [&](const glm::dvec2 &to) {
        if (first) {
            first = false;
            return kTravelMoveKind;
        }
        return crossings.crosses(position, to) ? kTravelMoveKind : kCutMoveKind;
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
            if (line.pointsLeft < 2) {
                if (line.pointsLeft == 0 && !first)
                    throwSubscript();
                ++n;
                continue;
            }
            std::size_t slot = 0;
            if (n % 2 == 0) {
                slot = first ? 0 : line.nearest(position, false);
                const std::size_t o = 2 * std::size_t(line.pairs[slot]);
                emit(line.at(o), joinKind(line.at(o)));
                if (line.hasPartner(line.pairs[slot])) {
                    emit(line.at(o + 1), kCutMoveKind);
                    position = line.at(o + 1);
                }
            } else {
                slot = line.nearest(position, true);
                const std::size_t g = 2 * std::size_t(line.pairs[slot]) + 1;
                emit(line.at(g), joinKind(line.at(g)));
                emit(line.at(g - 1), kCutMoveKind);
                position = line.at(g - 1);
            }
            line.take(slot);
            if (line.pointsLeft > 0)
                leftover.push_back(cur);
            ++n;
        }
        active.swap(leftover);
    }
    return out;
}

namespace SupportPathProcessor {

std::vector<ToolpathPoint> pathsFromContours(const PathHelper &, const ScanLines &lines,
                                             const std::vector<polygon> &contours, double passZ)
{
    return linkScanLinesByCrossings(lines, contours, passZ);
}

} // namespace SupportPathProcessor

} // namespace toolpath
