/*
 * Filters an indexed triangle mesh, lets a quadric simplifier collapse its edges in double
 * precision, and narrows the result to float. One validity test serves both ends, because
 * collapsing and rounding can flatten a triangle that was sound before. The input checks run
 * before any table is filled, and the report collects the counts along the way, also when the
 * function returns early with an empty mesh.
 */
#include "mesh/SimplifyMesh.h"

#include "FinitePoint.h"
#include "GeometryError.h"
#include "mesh/QuadricSimplifier.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kSimplifyAggressiveness = 7.0;

} // namespace

bool isValidMeshTriangle(const std::vector<glm::vec3> &vertices, std::uint32_t a, std::uint32_t b,
                         std::uint32_t c)
{
    const std::size_t n = vertices.size();
    // The range test must come first, since the corners are read right below.
    if (a >= n || b >= n || c >= n || a == b || b == c || a == c)
        return false;
    const glm::vec3 cross = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    // The value is four times the squared area. Right-angled legs of 0.01 give 1e-8 and pass; legs
    // of 0.0005 give about 6e-14 and fail. A NaN compares false and fails too.
    return glm::dot(cross, cross) > 1e-12f;
}

SimplifiedMesh simplifyMesh(const std::vector<glm::vec3> &vertices,
                            const std::vector<std::uint32_t> &triangles, float ratio,
                            JobContext *job)
{
    if (triangles.size() % 3 != 0)
        throw GeometryError("simplify: " + std::to_string(triangles.size()) +
                            " triangle indices are not whole triangles");
    if (std::isnan(ratio))
        throw GeometryError("simplify: the ratio is not a number");
    SimplifiedMesh out;
    out.report.inputTriangles = triangles.size() / 3;
    if (vertices.size() < 3 || triangles.empty())
        return out;
    // The simplifier's corners and references are 32-bit, three references per triangle.
    constexpr auto limit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 3);
    // The limit is 715827882; three references for that many triangles still fit in a signed
    // 32-bit integer.
    if (vertices.size() > limit || out.report.inputTriangles > limit)
        throw GeometryError("simplify: " + std::to_string(out.report.inputTriangles) +
                            " triangles and " + std::to_string(vertices.size()) +
                            " vertices exceed the 32-bit tables");

    QuadricSimplifier simplifier;
    // Every vertex is copied, used or not, so the input indices stay valid without renumbering.
    simplifier.vertices.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
        simplifier.vertices[i].position = glm::dvec3(vertices[i]);
    simplifier.triangles.reserve(out.report.inputTriangles);
    for (std::size_t k = 0; k < triangles.size(); k += 3) {
        const std::uint32_t a = triangles[k], b = triangles[k + 1], c = triangles[k + 2];
        // The validity test short-circuits, so isFinitePoint is reached only with indices in
        // range.
        if (!isValidMeshTriangle(vertices, a, b, c) || !geometry::isFinitePoint(vertices[a]) ||
            !geometry::isFinitePoint(vertices[b]) || !geometry::isFinitePoint(vertices[c])) {
            ++out.report.skippedTriangles;
            continue;
        }
        SimplifierTriangle t;
        t.vertices = {static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                      static_cast<std::int32_t>(c)};
        simplifier.triangles.push_back(t);
    }
    if (simplifier.triangles.empty())
        return out;

    const float clamped = std::min(1.0f, std::max(0.01f, ratio));
    // Counts the accepted triangles, not those given: 10 accepted at a ratio of 0.25 give 2.5,
    // rounded up to 3.
    const auto target =
        std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(
                                      static_cast<float>(simplifier.triangles.size()) * clamped)));
    out.report.targetTriangles = static_cast<std::size_t>(target);
    simplifier.simplify(target, kSimplifyAggressiveness, false, job);

    out.vertices.reserve(simplifier.vertices.size());
    for (const SimplifierVertex &v : simplifier.vertices)
        out.vertices.emplace_back(v.position);
    out.triangles.reserve(simplifier.triangles.size() * 3);
    for (const SimplifierTriangle &t : simplifier.triangles) {
        const auto a = static_cast<std::uint32_t>(t.vertices[0]);
        const auto b = static_cast<std::uint32_t>(t.vertices[1]);
        const auto c = static_cast<std::uint32_t>(t.vertices[2]);
        // Tested against the narrowed float positions, the ones the caller receives.
        if (!isValidMeshTriangle(out.vertices, a, b, c)) {
            ++out.report.droppedTriangles;
            continue;
        }
        out.triangles.insert(out.triangles.end(), {a, b, c});
    }
    return out;
}
