/*
 * Turns loose line segments into closed contours in the world's XY plane and compares such
 * contours. pcbClosedContourFromSegments expects all its segments to form one loop and reports why
 * they do not, while pcbClosedContours collects every usable loop of a larger mesh and skips the
 * rest silently. Both weld nearby end points into shared vertices, require exactly two edges at
 * each vertex and then walk the edges round to the start. Results hold each corner once, with no
 * repeated closing point, and a signed area that tells the direction. PcbOutlineContour::matches
 * decides whether two found contours are the same shape.
 */
#include "PcbOutlineContour.h"

#include "internal/SegmentWeld.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Has to match the context literal in the QT_TRANSLATE_NOOP entries below, or the texts stay
// untranslated.
const char *const kContourContext = "PcbOutlineContour";
const char *const kContourNotLines =
    QT_TRANSLATE_NOOP("PcbOutlineContour", "The selected object is not line geometry.");
const char *const kContourNotClosed = QT_TRANSLATE_NOOP(
    "PcbOutlineContour", "The selected object does not contain a closed contour.");
const char *const kContourBranched = QT_TRANSLATE_NOOP(
    "PcbOutlineContour", "Each selected double-line object must be one unbranched closed contour.");
const char *const kContourNotSingle =
    QT_TRANSLATE_NOOP("PcbOutlineContour",
                      "Each selected double-line object must contain exactly one closed contour.");
const char *const kContourNoArea =
    QT_TRANSLATE_NOOP("PcbOutlineContour", "The selected contour has no usable enclosed area.");

// Clears the contour as well, so points gathered before the failure do not reach the caller.
bool contourFail(PcbSelectedContour &contour, QString *message, const char *why)
{
    contour = PcbSelectedContour();
    if (message)
        *message = QCoreApplication::translate(kContourContext, why);
    return false;
}

struct ContourWorldPoint
{
    double x;
    double y;
    double z;
};

// The matrix is read column by column, with the translation in elements 12 to 14. The bottom row
// is ignored, so only affine placements come out right. Sums are done in double although the
// vertices are floats.
ContourWorldPoint placeContourVertex(const PcbPlacementMatrix &m, const float *v)
{
    const double x = v[0], y = v[1], z = v[2];
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

} // namespace

QString pcbContourNotLinesText()
{
    return QCoreApplication::translate(kContourContext, kContourNotLines);
}

// Left squared so that weld tests can compare with kPcbContourWeldSquared without a square root.
double squaredDistance(const PcbContourPoint &a, const PcbContourPoint &b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Shoelace sum, positive for a counter-clockwise ring with Y up. The corners (0,0), (2,0), (2,1),
// (0,1) add 0, 2, 2 and 0, giving 4 / 2 = 2; in reverse order the result is -2.
double contourSignedArea(const std::vector<PcbContourPoint> &points)
{
    const std::size_t n = points.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const PcbContourPoint &a = points[i];
        const PcbContourPoint &b = points[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

// The first vertex within the weld distance wins and keeps its own position, so the result depends
// on the order of the points. The search is linear, which makes the cost grow with the square of
// the vertex count.
std::size_t findOrAppendContourVertex(std::vector<PcbContourPoint> &vertices,
                                      const PcbContourPoint &point)
{
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (squaredDistance(vertices[i], point) <= kPcbContourWeldSquared)
            return i;
    vertices.push_back(point);
    return vertices.size() - 1;
}

// Needs the end points in pairs, two per segment and three floats per point. On success the points
// follow the walk from the first kept segment, and z is the highest end of the kept segments.
bool pcbClosedContourFromSegments(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                                  PcbSelectedContour &contour, QString *message)
{
    contour = PcbSelectedContour();
    if (message)
        message->clear();
    const std::size_t vertexCount = xyz.size() / 3;
    // Six vertices are three segments, the fewest that can enclose an area; an odd count would
    // leave a segment without its second end.
    if (xyz.size() % 3 != 0 || vertexCount < 6 || vertexCount % 2 != 0)
        return contourFail(contour, message, kContourNotClosed);

    std::vector<PcbContourPoint> vertices;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    double height = std::numeric_limits<double>::lowest();
    for (std::size_t k = 0; k + 1 < vertexCount; k += 2) {
        const ContourWorldPoint a = placeContourVertex(world, &xyz[k * 3]);
        const ContourWorldPoint b = placeContourVertex(world, &xyz[(k + 1) * 3]);
        const PcbContourPoint pa{a.x, a.y};
        const PcbContourPoint pb{b.x, b.y};
        // A segment shorter than the weld distance would join a vertex to itself and spoil the
        // count of edges there. It is dropped before its ends are stored, and its height is not
        // counted either.
        if (squaredDistance(pa, pb) <= kPcbContourWeldSquared)
            continue;
        const std::size_t ia = findOrAppendContourVertex(vertices, pa);
        const std::size_t ib = findOrAppendContourVertex(vertices, pb);
        edges.emplace_back(ia, ib);
        height = std::max({height, a.z, b.z});
    }
    if (edges.size() < 3 || vertices.size() < 3)
        return contourFail(contour, message, kContourNotClosed);

    // Lists for each vertex the edges that meet there. Two at every vertex means no loose end and
    // no branch, so the walk below never has to choose a way.
    std::vector<std::vector<std::size_t>> incident(vertices.size());
    for (std::size_t e = 0; e < edges.size(); ++e) {
        incident[edges[e].first].push_back(e);
        incident[edges[e].second].push_back(e);
    }
    for (const std::vector<std::size_t> &at : incident)
        if (at.size() != 2)
            return contourFail(contour, message, kContourBranched);

    // Two ends welded into one vertex make an edge listed twice at it; such a loop of one
    // edge is no polygon, and the count check below refuses it with the rest.
    std::vector<bool> used(edges.size(), false);
    // Follows unused edges from the first one. The start is stored once before the loop and
    // skipped when the walk returns to it, which keeps the ring free of a repeated point.
    const std::size_t start = edges[0].first;
    std::size_t current = start;
    std::size_t walked = 0;
    contour.points.push_back(vertices[start]);
    for (std::size_t step = 0; step < edges.size(); ++step) {
        std::size_t next = edges.size();
        for (std::size_t e : incident[current])
            if (!used[e]) {
                next = e;
                break;
            }
        // Back at the start both of its edges are used, so the walk ends here even if other loops
        // remain.
        if (next == edges.size())
            break;
        used[next] = true;
        ++walked;
        current = edges[next].first == current ? edges[next].second : edges[next].first;
        if (current != start)
            contour.points.push_back(vertices[current]);
    }
    // Two separate triangles pass the vertex check, but the walk covers 3 of the 6 edges and the
    // input is refused.
    if (current != start || walked != edges.size())
        return contourFail(contour, message, kContourNotSingle);

    contour.signedArea = contourSignedArea(contour.points);
    contour.z = std::isfinite(height) ? height : 0.0;
    // A loop folded flat onto itself passes the checks above but encloses nothing.
    if (!std::isfinite(contour.signedArea) || std::fabs(contour.signedArea) <= 1e-9)
        return contourFail(contour, message, kContourNoArea);
    return true;
}

namespace {

// An edge of almost no length is measured from its first point, and a polygon without points gives
// the largest double, which fails any tolerance.
double contourDistanceToPolygon(const PcbContourPoint &p, const std::vector<PcbContourPoint> &poly)
{
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const PcbContourPoint &a = poly[i];
        const PcbContourPoint &b = poly[(i + 1) % poly.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, dd = dx * dx + dy * dy;
        double t = dd <= 1e-18 ? 0.0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::sqrt(squaredDistance(p, {a.x + t * dx, a.y + t * dy})));
    }
    return best;
}


} // namespace

// The box starts from the first point rather than from zero, which would otherwise be drawn into
// it. A contour without points returns with its metrics as they were.
void computeContourMetrics(PcbOutlineContour &contour)
{
    const std::vector<PcbContourPoint> &p = contour.points;
    if (p.empty())
        return;
    contour.minX = contour.maxX = p.front().x;
    contour.minY = contour.maxY = p.front().y;
    contour.perimeter = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        contour.minX = std::min(contour.minX, p[i].x);
        contour.maxX = std::max(contour.maxX, p[i].x);
        contour.minY = std::min(contour.minY, p[i].y);
        contour.maxY = std::max(contour.maxY, p[i].y);
        contour.perimeter += std::sqrt(squaredDistance(p[i], p[(i + 1) % p.size()]));
    }
    contour.signedArea = contourSignedArea(p);
}

// Runs the cheap comparisons first; the point tests at the end visit every edge for every point.
// Each comparison is a negated "<=", so a NaN counts as a mismatch.
bool PcbOutlineContour::matches(const PcbOutlineContour &a, const PcbOutlineContour &b)
{
    const double boxTolerance = 0.01;
    if (!(std::fabs(a.minX - b.minX) <= boxTolerance &&
          std::fabs(a.minY - b.minY) <= boxTolerance &&
          std::fabs(a.maxX - b.maxX) <= boxTolerance && std::fabs(a.maxY - b.maxY) <= boxTolerance))
        return false;
    const double p = std::max(a.perimeter, b.perimeter);
    // A thousandth of the longer perimeter, but at least 0.04: a perimeter of 100 allows 0.1, one
    // of 20 allows 0.04.
    if (!(std::fabs(a.perimeter - b.perimeter) <= std::max(0.001 * p, 0.04)))
        return false;
    // Signs are dropped, so the same outline drawn the other way round still matches. The
    // tolerance is a band 0.01 wide along the perimeter: 1 for a perimeter of 100.
    if (!(std::fabs(std::fabs(a.signedArea) - std::fabs(b.signedArea)) <=
          std::max(0.01 * p, 0.0001)))
        return false;
    // Points are compared with edges, not with points, so extra vertices on a straight side do no
    // harm. Both directions are needed: a's corners can all lie on b while b has a notch between
    // them.
    for (const PcbContourPoint &q : a.points)
        if (!(contourDistanceToPolygon(q, b.points) <= 0.01))
            return false;
    for (const PcbContourPoint &q : b.points)
        if (!(contourDistanceToPolygon(q, a.points) <= 0.01))
            return false;
    return true;
}

// Contours come out in the order of their first edge. Input that is malformed or holds no closed
// loop gives an empty list, without a message.
std::vector<PcbOutlineContour> pcbClosedContours(const std::vector<float> &xyz,
                                                 const PcbPlacementMatrix &world)
{
    std::vector<PcbOutlineContour> contours;
    const std::size_t vertexCount = xyz.size() / 3;
    if (xyz.size() % 3 != 0 || vertexCount < 6 || vertexCount % 2 != 0)
        return contours;
    // The constant is a squared distance, while the weld is handed a plain one, hence the root.
    const pcbweld::WeldedSegments graph =
        pcbweld::weldSegments(xyz, world, std::sqrt(kPcbContourWeldSquared));
    const auto &edges = graph.edges;
    const auto &incident = graph.incident;
    if (edges.size() < 3)
        return contours;
    // Shared by all seeds, so each edge falls into exactly one component and no loop is reported
    // twice.
    std::vector<bool> visited(edges.size(), false);
    // One set of buffers for every component: a copper layer has thousands, and a layer-wide
    // used mark made for each cost more than walking them.
    std::vector<bool> used(edges.size(), false);
    std::vector<std::size_t> component;
    std::vector<std::size_t> componentNodes;
    std::vector<std::size_t> loop;
    for (std::size_t seed = 0; seed < edges.size(); ++seed) {
        if (visited[seed])
            continue;
        component.clear();
        componentNodes.clear();
        // The component is its own breadth-first queue: edges are appended as they are found.
        component.push_back(seed);
        visited[seed] = true;
        // Runs by index and rereads the size each time, because the push_back inside can move the
        // storage and adds work for later rounds.
        for (std::size_t head = 0; head < component.size(); ++head) {
            const std::size_t e = component[head];
            for (std::size_t n : {edges[e].first, edges[e].second}) {
                componentNodes.push_back(n);
                for (std::size_t next : incident[n])
                    if (!visited[next]) {
                        visited[next] = true;
                        component.push_back(next);
                    }
            }
        }
        // Neighbouring edges both enter their common node, so the list holds duplicates until this
        // step; without it the node count tested below would be too high.
        std::sort(componentNodes.begin(), componentNodes.end());
        componentNodes.erase(std::unique(componentNodes.begin(), componentNodes.end()),
                             componentNodes.end());
        // Every incident edge of a component node is in the component, so degree is its count.
        if (component.size() < 3 || componentNodes.size() <= 2 ||
            std::any_of(componentNodes.begin(), componentNodes.end(),
                        [&](std::size_t n) { return incident[n].size() != 2; }))
            continue;
        // Its nodes' edges are all its own, so the walk needs no filter, and the marks it
        // leaves are never read again: no other component holds these edges.
        std::size_t walked = 0;
        const bool closed =
            pcbweld::walkClosedLoop(graph, component.front(), used, nullptr, loop, walked);
        // The loop must use up the whole component; one that closes early is left out.
        if (!closed || walked != component.size())
            continue;
        PcbOutlineContour contour;
        for (std::size_t n : loop)
            contour.points.push_back(graph.nodes[n]);
        // Keeps the link from the contour to the segments it was built from, in the order the
        // search found them, which need not be the order of the points.
        for (std::size_t e : component)
            contour.segmentIndices.push_back(graph.segments[e]);
        computeContourMetrics(contour);
        // Tested after the metrics because the area comes from them. The limit is the same 1e-9
        // that the single-contour function applies.
        if (contour.points.size() >= 3 && std::isfinite(contour.signedArea) &&
            std::fabs(contour.signedArea) > 1e-9)
            contours.push_back(std::move(contour));
    }
    return contours;
}
