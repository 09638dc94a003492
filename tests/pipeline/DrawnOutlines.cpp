/*
 * Reads the closed outlines of DXF drawings and groups them into pockets with islands that
 * toolpath tests can cut. An imported drawing is a tree of nodes; its polylines and circles become
 * rings in drawing coordinates, and the grouping then sorts those rings by area, drops the ones
 * that meet themselves and nests the rest. Area, simplicity and nesting are worked out from the
 * points alone, so nothing is kept between calls. The rings must repeat their first point, because
 * the area sum relies on it.
 */
#include "DrawnOutlines.h"

#include <import/dxf/DxfImport.h>
#include <toolpath/path/RingClosures.h>
#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <QString>

#include <algorithm>
#include <cmath>

namespace pipelinetest {

namespace {

// At this size the pairwise check already compares about 200 million pairs of edges.
constexpr std::size_t kMostSimpleTestVertices = 20000;

} // namespace

const char *const kDrawings[8] = {"/usr/share/librecad/library/misc/t-part.dxf",
                                  "/usr/share/librecad/library/misc/a3.dxf",
                                  "/usr/share/librecad/library/sheets/A4V.dxf",
                                  "/usr/share/librecad/library/block/block10.dxf",
                                  "/usr/share/librecad/library/block/block21.dxf",
                                  "/usr/share/librecad/library/kinetics/kin124.dxf",
                                  "/usr/share/librecad/library/algoritm/alg1.dxf",
                                  "/usr/share/librecad/library/algoritm/alg22.dxf"};

toolpath::PassRequest drawnPocketRequest(std::int32_t mode)
{
    toolpath::PassRequest request;
    request.mode = mode;
    request.fillAngle = 30.0;
    request.fillStep = kPocketStepover;
    request.contourOffset = -kPocketToolRadius;
    request.orderCode = 0;
    request.passZ = -1.0;
    return request;
}

// Shoelace sum over consecutive points, without a wrap-around edge, so the ring has to end on its
// first point. The absolute value makes the direction of drawing irrelevant. The square (0,0),
// (2,0), (2,2), (0,2), (0,0) sums to 0 + 4 + 4 + 0 = 8, an area of 4. An empty ring gives 0.
double ringArea(const Ring &ring)
{
    double twice = 0;
    for (size_t i = 1; i < ring.size(); ++i)
        twice += ring[i - 1].x * ring[i].y - ring[i].x * ring[i - 1].y;
    return std::abs(twice) / 2;
}

void collectOutlines(const std::vector<ImportedNode> &nodes, std::vector<Ring> &out)
{
    const double pi = std::acos(-1.0);
    for (const ImportedNode &node : nodes) {
        if (node.kind == ImportedNode::Kind::Polyline && !node.polylines.empty()) {
            const auto &line = node.polylines[0];
            // The closing point counts here, so four points are a triangle, the smallest shape
            // that encloses anything.
            if (line.size() >= 4 && glm::distance(line.front(), line.back()) < 1e-3f) {
                Ring ring;
                for (const glm::vec3 &p : line)
                    ring.emplace_back(p.x, p.y);
                out.push_back(ring);
            }
        } else if (node.kind == ImportedNode::Kind::Circle && node.segments >= 8) {
            Ring ring;
            for (int i = 0; i <= node.segments; ++i) {
                // The modulo brings the last point back to angle 0 instead of 2 pi, whose computed
                // sine is not exactly 0. First and last point are then equal bit for bit, which
                // isSimple needs to recognise the closing point.
                const double a = 2 * pi * (i % node.segments) / node.segments;
                ring.emplace_back(node.centre.x + node.radius * std::cos(a),
                                  node.centre.y + node.radius * std::sin(a));
            }
            out.push_back(ring);
        }
        // Children are visited whatever the kind of their parent, so outlines nested in groups are
        // found too.
        collectOutlines(node.children, out);
    }
}

std::vector<Ring> drawingOutlines(const char *path)
{
    InlineJobContext context;
    const ImportResult drawing = readDxfDrawing(QString::fromUtf8(path).toStdWString(), context);
    std::vector<Ring> outlines;
    collectOutlines(drawing.nodes, outlines);
    return outlines;
}

namespace {

// Stops at the first point of inner that lies outside; an inner ring without points would count as
// inside.
bool inside(const Ring &inner, const Ring &outer)
{
    return std::all_of(inner.begin(), inner.end(), [&outer](const glm::dvec2 &p) {
        return toolpath::closures::pointInPolygon(p, outer);
    });
}

// Twice the signed area of the triangle abc: positive with c to the left of the line from a to b,
// negative to the right, zero on it. For (0,0), (2,0), (1,1) it is 2.
double cross(const glm::dvec2 &a, const glm::dvec2 &b, const glm::dvec2 &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// No two edges that are not neighbours meet. Drawings hold frames drawn as one line that runs
// over its own edges; such a line bounds no pocket. Pairwise, so outlines above
// kMostSimpleTestVertices count as not simple.
bool isSimple(Ring ring)
{
    if (ring.size() > kMostSimpleTestVertices)
        return false;
    // A point repeated in a row would put an edge of no length between two neighbours. Those two
    // would then be two apart in the loop below and seem to meet at their shared point.
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    if (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::dvec2 &a = ring[i], &b = ring[(i + 1) % n];
        for (std::size_t j = i + 2; j < n; ++j) {
            // The first and the last edge are neighbours as well: they share ring[0].
            if (i == 0 && j == n - 1)
                continue;
            const glm::dvec2 &c = ring[j], &d = ring[(j + 1) % n];
            const double d1 = cross(a, b, c), d2 = cross(a, b, d);
            const double d3 = cross(c, d, a), d4 = cross(c, d, b);
            // Each edge must have its ends on different sides of the other. For (0,0)-(2,2)
            // against (0,2)-(2,0) the values are 4, -4 and -4, 4, so they meet.
            if (((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) &&
                ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0)))
                return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::vector<Ring>> pocketsWithIslands(std::vector<Ring> outlines, double minArea,
                                                  std::size_t most)
{
    // The descending order carries the rest: an outline can only hold later ones, the area limit
    // can end the loop, and an island is taken before whatever lies within it.
    std::sort(outlines.begin(), outlines.end(),
              [](const Ring &a, const Ring &b) { return ringArea(a) > ringArea(b); });
    outlines.erase(std::remove_if(outlines.begin(), outlines.end(),
                                  [](const Ring &r) { return !isSimple(r); }),
                   outlines.end());
    std::vector<std::vector<Ring>> pockets;
    for (std::size_t o = 0; o < outlines.size() && pockets.size() < most; ++o) {
        // Only the outer outline has to reach minArea; islands may be smaller.
        if (ringArea(outlines[o]) < minArea)
            break;
        std::vector<Ring> pocket{outlines[o]};
        for (std::size_t i = o + 1; i < outlines.size(); ++i) {
            if (!inside(outlines[i], outlines[o]))
                continue;
            // Starts after the pocket's own outline, which holds every candidate. With nested
            // areas 100, 25 and 4, the 4 is left out of the first pocket because the 25 holds it,
            // and becomes the island of the 25 when that one is the outline.
            const bool nested = std::any_of(pocket.begin() + 1, pocket.end(),
                                            [&](const Ring &r) { return inside(outlines[i], r); });
            if (!nested)
                pocket.push_back(outlines[i]);
        }
        if (pocket.size() > 1)
            pockets.push_back(pocket);
    }
    return pockets;
}

} // namespace pipelinetest
