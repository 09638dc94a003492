/*
 * Joins the segments of parallel scan lines into zigzag passes that follow the contour from one
 * line to the next. A pass takes at most one segment from each line and alternates the side it
 * enters from; what it leaves over forms a new group, which is queued and worked the same way.
 * Crossings, edges and segments of a line are parallel lists, in which crossings 2k and 2k + 1
 * bound segment k, and they have to be cut down together.
 */
#include "FBVH.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace fbvh {

namespace {

struct ScanLine
{
    std::vector<glm::dvec2> crossings;
    std::vector<std::int32_t> edges;
    std::vector<ScanSegment> segments;
};

using SegmentGroup = std::vector<ScanLine>;

glm::vec3 toPoint3(const glm::dvec2 &p, float z)
{
    return glm::vec3(float(p.x), float(p.y), z);
}

} // namespace

// Returns one pass per group, which can be empty if no line of the group was usable. Leftovers
// arise only after a segment has been taken, and lines passed over are not carried on, so each new
// group is smaller and the queue runs dry.
std::vector<std::vector<glm::vec3>> FBVH::linkScanSegments(const FlaggedContour &contour,
                                                           ScanCrossings crossings,
                                                           ScanEdges edges,
                                                           ScanSegmentMap segments,
                                                           std::int32_t scanDirection) const
{
    std::vector<std::vector<glm::vec3>> out;
    const std::size_t vertexCount = contour.points.size();
    const bool alongRows = scanDirection == 0;
    // One group after another instead of a call per leftover group: thousands of islands leave
    // thousands of groups.
    std::deque<SegmentGroup> pending(1);
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        ScanLine line;
        line.crossings = std::move(crossings[i]);
        if (i < edges.size())
            line.edges = std::move(edges[i]);
        // The segment map counts lines from 1, the crossings from 0.
        auto found = segments.find(std::int32_t(i + 1));
        if (found != segments.end())
            line.segments = std::move(found->second);
        pending.front().push_back(std::move(line));
    }
    while (!pending.empty()) {
        SegmentGroup group = std::move(pending.front());
        pending.pop_front();
        SegmentGroup leftover;
        std::vector<glm::vec3> pass;
        bool firstLine = true;
        glm::dvec2 exit(0.0);
        std::int32_t exitEdge = 0;
        for (std::size_t c = 0; c < group.size(); ++c) {
            std::vector<glm::dvec2> &line = group[c].crossings;
            std::vector<std::int32_t> &lineEdges = group[c].edges;
            std::vector<ScanSegment> &lineSegments = group[c].segments;
            if (line.empty() || lineEdges.size() != line.size())
                continue;
            if (!firstLine) {
                const double at = alongRows ? line[0].y : line[0].x;
                const double was = alongRows ? exit.y : exit.x;
                // The next line must lie one stepOver from the last exit, within 0.1. With a
                // stepOver of 5, a distance of 5.05 goes on, while 10 ends the pass and hands this
                // line and the rest to the leftover group.
                if (std::abs(std::abs(at - was) - double(stepOver)) > double(0.1f)) {
                    for (std::size_t rest = c; rest < group.size(); ++rest)
                        if (!group[rest].crossings.empty())
                            leftover.push_back(std::move(group[rest]));
                    break;
                }
            }
            // The parity comes from the position in the group, so it is counted afresh for a
            // leftover group.
            const bool even = c % 2 == 0;
            std::size_t entry = even ? 0 : 1;
            if (firstLine) {
                // More than one possible entry exists only above these sizes. Even lines are
                // entered at crossings 0, 2, 4 and odd ones at 1, 3, 5; the one nearest to the
                // last exit is taken.
                entry = 0;
            } else if (line.size() > (even ? 2u : 3u)) {
                double best = std::numeric_limits<double>::infinity();
                for (std::size_t k = even ? 0 : 1; k < line.size(); k += 2) {
                    const double d = glm::distance(line[k], exit);
                    if (d <= best) { // the later one on ties
                        best = d;
                        entry = k;
                    }
                }
            }
            const bool forwardTravel = firstLine || even;
            // A line whose crossings do not pair up around the entry has no segment there.
            if (forwardTravel ? entry + 1 >= line.size() : entry == 0 || entry >= line.size())
                continue;
            // Entry 2 going forward and entry 3 going backward both give segment 1.
            const std::size_t segmentIndex = forwardTravel ? entry / 2 : (entry - 1) / 2;
            if (segmentIndex >= lineSegments.size())
                continue;
            ScanSegment segment = lineSegments[segmentIndex];
            if (!forwardTravel)
                std::reverse(segment.begin(), segment.end());
            if (!firstLine && !segment.empty() && vertexCount > 0) {
                const std::int32_t enterEdge = lineEdges[entry];
                const float z = alongRows ? segment.front().z : segment.back().z;
                const bool backward = alongRows ? even : !even;
                const auto n = std::int64_t(vertexCount);
                // If exit and entry lie on the same edge, the straight link needs no contour
                // vertex.
                if (enterEdge != exitEdge) {
                    if (!backward) {
                        // Walks up from the vertex after the exit edge to the one numbered like
                        // the entry edge, wrapping at n. With 6 vertices, exit edge 4 and entry
                        // edge 1 this adds 5, 0, 1.
                        for (std::int64_t v = (exitEdge + 1) % n;; v = (v + 1) % n) {
                            pass.push_back(toPoint3(contour.points[std::size_t((v % n + n) % n)], z));
                            if (v == ((enterEdge % n) + n) % n)
                                break;
                        }
                    } else {
                        // The walk down begins at the vertex numbered like the exit edge and stops
                        // one above the entry edge. With 6 vertices, exit edge 1 and entry edge 4
                        // it adds 1, 0, 5.
                        const std::int64_t stop = ((enterEdge + 1) % n + n) % n;
                        for (std::int64_t v = ((exitEdge % n) + n) % n;; v = (v - 1 + n) % n) {
                            pass.push_back(toPoint3(contour.points[std::size_t(v)], z));
                            if (v == stop)
                                break;
                        }
                    }
                }
            }
            pass.insert(pass.end(), segment.begin(), segment.end());
            const std::size_t exitCrossing = forwardTravel ? entry + 1 : entry - 1;
            exit = line[exitCrossing];
            exitEdge = lineEdges[exitCrossing];
            firstLine = false;
            // The rest of the line waits for a later pass.
            const std::size_t low = std::min(entry, exitCrossing);
            std::vector<glm::dvec2> restCrossings;
            std::vector<std::int32_t> restEdges;
            for (std::size_t k = 0; k < line.size(); ++k) {
                if (k == low || k == low + 1)
                    continue;
                restCrossings.push_back(line[k]);
                restEdges.push_back(lineEdges[k]);
            }
            std::vector<ScanSegment> restSegments;
            for (std::size_t k = 0; k < lineSegments.size(); ++k)
                if (k != segmentIndex)
                    restSegments.push_back(std::move(lineSegments[k]));
            if (!restCrossings.empty())
                leftover.push_back(
                    {std::move(restCrossings), std::move(restEdges), std::move(restSegments)});
        }
        out.push_back(std::move(pass));
        if (!leftover.empty())
            pending.push_back(std::move(leftover));
    }
    return out;
}

} // namespace fbvh
