/*
 * Builds small indexed meshes and measures them without using the simplifier, so its results can
 * be judged independently. The builders list vertices first and then index triples, wound
 * counter-clockwise as seen from outside or from above. The measures walk those triples and expect
 * every index to lie within the vertex list. Distances rest on one closest-point routine, which
 * distanceToSurface runs over all triangles and largestDistance repeats for sampled vertices.
 * Calculations are in double although positions are stored as float.
 */
#include "SimplifierTestSupport.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace SimplifierTest {

IndexedMesh bumpyBall(int rings, int around, float radius, glm::vec3 centre)
{
    IndexedMesh mesh;
    // `i` runs from pole to pole and `j` around the axis. The bumps change the radius by at most 4
    // percent, and sin(3v) vanishes at the poles, so each pole is a single point whatever `j` is.
    const auto at = [&](int i, int j) {
        const double v = M_PI * i / rings;
        const double u = 2.0 * M_PI * j / around;
        const double r = radius * (1.0 + 0.04 * std::sin(5.0 * u) * std::sin(3.0 * v));
        return centre + glm::vec3(static_cast<float>(r * std::sin(v) * std::cos(u)),
                                  static_cast<float>(r * std::sin(v) * std::sin(u)),
                                  static_cast<float>(r * std::cos(v)));
    };
    mesh.vertices.push_back(at(0, 0));
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < around; ++j)
            mesh.vertices.push_back(at(i, j));
    mesh.vertices.push_back(at(rings, 0));
    // Valid for `i` from 1 to rings - 1, as vertex 0 is the first pole. The modulo joins the last
    // column to the first: with `around` 8, ring(2, 8) is 1 + 8 + 0 = 9, the same as ring(2, 0).
    const auto ring = [&](int i, int j) {
        return static_cast<std::uint32_t>(1 + (i - 1) * around + (j % around));
    };
    const auto south = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    for (int j = 0; j < around; ++j) {
        mesh.triangles.insert(mesh.triangles.end(), {0u, ring(1, j), ring(1, j + 1)});
        for (int i = 1; i + 1 < rings; ++i) {
            const std::uint32_t a = ring(i, j), b = ring(i + 1, j), c = ring(i + 1, j + 1),
                                d = ring(i, j + 1);
            mesh.triangles.insert(mesh.triangles.end(), {a, b, c, a, c, d});
        }
        // The corners run from j + 1 back to j, against the direction of the band above, so that
        // the shared edge is used once each way and the face points outward.
        mesh.triangles.insert(mesh.triangles.end(),
                              {south, ring(rings - 1, j + 1), ring(rings - 1, j)});
    }
    return mesh;
}

IndexedMesh flatGrid(int cells)
{
    IndexedMesh mesh;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            mesh.vertices.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
    // Matches the order of the loops above, with cells + 1 vertices in a row: for 2 cells, id(1,
    // 2) is 2 * 3 + 1 = 7.
    const auto id = [cells](int x, int y) {
        return static_cast<std::uint32_t>(y * (cells + 1) + x);
    };
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
            mesh.triangles.insert(mesh.triangles.end(), {id(x, y), id(x + 1, y), id(x + 1, y + 1),
                                                         id(x, y), id(x + 1, y + 1), id(x, y + 1)});
    return mesh;
}

IndexedMesh weld(const std::vector<glm::vec3> &positions, const std::vector<std::uint32_t> &indices)
{
    IndexedMesh mesh;
    std::map<std::tuple<float, float, float>, std::uint32_t> seen;
    for (const std::uint32_t index : indices) {
        const glm::vec3 &p = positions[index];
        // emplace keeps an existing entry, so the proposed number counts only for a corner seen
        // for the first time, and the vertex is then added at exactly that index. Only equal
        // coordinates join; corners that differ by rounding stay apart.
        const auto found = seen.emplace(std::make_tuple(p.x, p.y, p.z),
                                        static_cast<std::uint32_t>(mesh.vertices.size()));
        if (found.second)
            mesh.vertices.push_back(p);
        mesh.triangles.push_back(found.first->second);
    }
    return mesh;
}

// Counts each edge by direction. A border edge has no opposite, and a flipped neighbour or a third
// triangle uses one direction twice; both give false. A mesh without triangles counts as closed.
bool isClosed(const IndexedMesh &mesh)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t k = 0; k + 2 < mesh.triangles.size(); k += 3)
        for (std::size_t c = 0; c < 3; ++c)
            ++uses[{mesh.triangles[k + c], mesh.triangles[k + (c + 1) % 3]}];
    for (const auto &[edge, count] : uses) {
        const auto back = uses.find({edge.second, edge.first});
        if (count != 1 || back == uses.end() || back->second != 1)
            return false;
    }
    return true;
}

double enclosedVolume(const IndexedMesh &mesh)
{
    double volume = 0.0;
    for (std::size_t k = 0; k + 2 < mesh.triangles.size(); k += 3) {
        const glm::dvec3 a(mesh.vertices[mesh.triangles[k]]);
        const glm::dvec3 b(mesh.vertices[mesh.triangles[k + 1]]);
        const glm::dvec3 c(mesh.vertices[mesh.triangles[k + 2]]);
        // Signed volume of the tetrahedron between the origin and the triangle. The parts outside
        // the mesh cancel, so the origin may lie anywhere, and a mesh facing inward gives a
        // negative sum.
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return volume;
}

namespace {

// Closest point of triangle a b c to p, by the Voronoi regions of its corners and edges.
glm::dvec3 closestOnTriangle(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b,
                             const glm::dvec3 &c)
{
    const glm::dvec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const glm::dvec3 bp = p - b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // `vc`, `vb` and `va` are unscaled weights of the corners c, b and a; one that is not positive
    // puts p beyond the opposite edge. For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-1,0),
    // vc is -64 and the fraction is 4 / (4 + 12), giving (1,0,0).
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const glm::dvec3 cp = p - c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

} // namespace

double distanceToSurface(const glm::dvec3 &p, const IndexedMesh &mesh)
{
    // Stays infinite for a mesh without triangles.
    double best = INFINITY;
    for (std::size_t k = 0; k + 2 < mesh.triangles.size(); k += 3) {
        const glm::dvec3 a(mesh.vertices[mesh.triangles[k]]);
        const glm::dvec3 b(mesh.vertices[mesh.triangles[k + 1]]);
        const glm::dvec3 c(mesh.vertices[mesh.triangles[k + 2]]);
        best = std::min(best, glm::length(p - closestOnTriangle(p, a, b, c)));
    }
    return best;
}

// One direction only: it tells how far `from` strays from `to`, not which parts of `to` are left
// uncovered. `stride` must be at least 1, as 0 would never advance.
double largestDistance(const IndexedMesh &from, const IndexedMesh &to, std::size_t stride)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < from.vertices.size(); i += stride)
        largest = std::max(largest, distanceToSurface(glm::dvec3(from.vertices[i]), to));
    return largest;
}

} // namespace SimplifierTest
