/*
 * Turns the positions and index triples of one geometry into the lists the previews work on. Four
 * of the gatherers walk their triangles through forEachIndexedTriangle, so they skip the same bad
 * triples and keep the same order; addFlatHeightAreas reads the positions three by three and
 * leaves the indices alone. Results are added to the caller's container, which is not cleared
 * first, so one container can collect several geometries.
 */
#include "MeshGather.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <algorithm>

namespace geometry {

namespace {

// (B - A) x (C - B) in double: a sliver's float cross product loses the area that decides
// whether a face counts.
glm::dvec3 gatherNormal(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    // The length is twice the triangle's area: (0,0,0), (1,0,0), (0,1,0) gives (1,0,0) x (-1,1,0)
    // = (0,0,1), length 1 for an area of 0.5.
    return glm::cross(glm::dvec3(b) - glm::dvec3(a), glm::dvec3(c) - glm::dvec3(b));
}

glm::vec3 gatherMoved(const glm::mat4 &m, const glm::vec3 &p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

// Calls f(a, b, c) with the positions of each whole index triple naming existing positions.
template <typename F> void forEachIndexedTriangle(const GeometryView &g, F f)
{
    const std::size_t n = g.positions.size();
    for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        const std::uint32_t i0 = g.indices[t], i1 = g.indices[t + 1], i2 = g.indices[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n)
            continue;
        f(g.positions[i0], g.positions[i1], g.positions[i2]);
    }
}

} // namespace

void addFlatHeightAreas(const GeometryView &g, const glm::vec3 &direction, FlatHeightMap &map)
{
    // The smaller count bounds the reads below: 9 normals but 7 positions give 7 / 3 = 2
    // triangles, positions 0 to 5.
    const std::size_t triangles = std::min(g.normalCount, g.positions.size()) / 3;
    const glm::dvec3 d(direction);
    for (std::size_t k = 0; k < triangles; ++k) {
        const glm::vec3 &a = g.positions[3 * k];
        const glm::dvec3 n = gatherNormal(a, g.positions[3 * k + 1], g.positions[3 * k + 2]);
        const double length = glm::length(n);
        if (!(length > 0.0) || !std::isfinite(length))
            continue;
        // Only n is normalised here, so direction must be a unit vector for 0.999 to act as a
        // cosine. Faces turned the opposite way give a negative value and are left out.
        if (glm::dot(n / length, d) > 0.999)
            map[static_cast<double>(a.z)] += length;
    }
}

void appendWorldTriangles(const GeometryView &g, const glm::mat4 &world, float zOffset,
                          std::vector<WorldTriangle> &out)
{
    forEachIndexedTriangle(g, [&](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c) {
        WorldTriangle t{{gatherMoved(world, a), gatherMoved(world, b), gatherMoved(world, c)}};
        // Added after the move, so the shift runs along the resulting z whatever rotation or scale
        // world holds.
        for (glm::vec3 &v : t.v)
            v.z += zOffset;
        out.push_back(t);
    });
}

void appendTriangleNormals(const GeometryView &g, std::vector<TriangleNormal> &out)
{
    forEachIndexedTriangle(g, [&](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c) {
        const glm::dvec3 n = gatherNormal(a, b, c);
        const double length = glm::length(n);
        // A zero-area triangle still gets its entry, which keeps this list in step with the one
        // appendTriangleRecords makes of the same geometry.
        out.push_back({length, glm::vec3(n / length)});
    });
}

void addWallHeights(const GeometryView &g, const glm::mat4 &world, WallHeightSet &heights)
{
    forEachIndexedTriangle(g, [&](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c) {
        const glm::vec3 p[3] = {gatherMoved(world, a), gatherMoved(world, b),
                                gatherMoved(world, c)};
        const glm::dvec3 n = gatherNormal(p[0], p[1], p[2]);
        const double length = glm::length(n);
        // A zero or non-finite normal is no wall (its comparison below is false).
        if (!(std::abs(n.z / length) < 0.001))
            return;
        const float low = std::min({p[0].z, p[1].z, p[2].z});
        const float high = std::max({p[0].z, p[1].z, p[2].z});
        if (!std::isfinite(low) || !std::isfinite(high))
            return;
        // Low 0.5 and high 2.75 insert 0.5, 1.5 and 2.5; the top itself goes in only when it lies
        // a whole number of steps above low.
        for (float h = low; h <= high; h += 1.0f) {
            heights.insert(h);
            // Far from the origin a float step of 1 no longer moves.
            if (h + 1.0f == h)
                break;
        }
    });
}

void appendTriangleRecords(const GeometryView &g, std::vector<TriangleRecord> &out)
{
    forEachIndexedTriangle(g, [&](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c) {
        TriangleRecord r;
        r.v[0] = a;
        r.v[1] = b;
        r.v[2] = c;
        r.zMin = std::min({1e8f, a.z, b.z, c.z});
        r.zMax = std::max({-1e8f, a.z, b.z, c.z});
        out.push_back(r);
    });
}

bool inHeightWindow(const std::vector<float> &values, std::size_t i, float low, float high)
{
    // The index test comes first, so values is not read out of range; a NaN value fails the
    // comparisons.
    return i < values.size() && values[i] >= low && values[i] <= high;
}

void appendContourOfPoints(const std::vector<glm::vec3> &points,
                           std::vector<FlaggedContour> &contours)
{
    std::vector<glm::dvec2> xy;
    xy.reserve(points.size());
    for (const glm::vec3 &p : points)
        xy.emplace_back(p.x, p.y);
    contours.emplace_back(xy);
}

} // namespace geometry
