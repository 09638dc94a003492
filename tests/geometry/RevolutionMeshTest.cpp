/*
 * Checks the triangle meshes that buildRevolutionMesh makes by turning a profile of radii and
 * heights about an axis. The shape tests pass each mesh to signedVolume, whose sign shows which
 * way the triangles face and whose size is compared with an exact prism. Vertex counts and the
 * last vertex, the top cap's centre, pin the layout of the mesh. Bad profiles must throw
 * GeometryError with the exact message.
 */
#include <geometry/GeometryError.h>
#include <geometry/mesh/RevolutionMesh.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Signed volume by the divergence theorem: positive only when every triangle faces outwards.
double signedVolume(const MeshData &mesh)
{
    double volume = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::dvec3 a = mesh.positions[mesh.indices[i]];
        const glm::dvec3 b = mesh.positions[mesh.indices[i + 1]];
        const glm::dvec3 c = mesh.positions[mesh.indices[i + 2]];
        // Each triangle forms a tetrahedron with the origin. The signed parts outside the solid
        // cancel only when the mesh is closed.
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return volume;
}

} // namespace

TEST(RevolutionMesh, CylinderIsClosedAndFacesOutwards)
{
    const int segments = 48;
    const MeshData mesh = buildRevolutionMesh({3, 3}, {0, 10}, segments, {0, 0, 1});
    // Two rings of 48 vertices plus one centre per cap make 98. Each segment has two wall
    // triangles and one in each cap, hence the four below.
    EXPECT_EQ(mesh.positions.size(), std::size_t(2 * segments + 2));
    EXPECT_EQ(mesh.indices.size(), std::size_t(3 * 4 * segments));
    // A regular 48-gon of circumradius 3 swept 10 mm.
    const double polygon = 0.5 * segments * 9.0 * std::sin(2 * M_PI / segments);
    // The polygon's area is about 28.19, so the volume is about 281.9, below the 282.7 of a true
    // cylinder.
    EXPECT_NEAR(signedVolume(mesh), polygon * 10.0, 1e-3);
    for (const glm::vec3 &p : mesh.positions) {
        EXPECT_GE(p.z, -1e-6f);
        EXPECT_LE(p.z, 10.0f + 1e-6f);
    }
}

TEST(RevolutionMesh, HeightsRunAlongTheAxis)
{
    // The zero radius makes the lower end a point: a cone up to height 2, then a cylinder up to 5.
    const MeshData mesh = buildRevolutionMesh({0, 2, 2}, {0, 2, 5}, 8, {1, 0, 0});
    EXPECT_GT(signedVolume(mesh), 0.0);
    // The last centre point closes the top at x = 5.
    EXPECT_NEAR(mesh.positions.back().x, 5.0f, 1e-6f);
    // A zero-length axis counts as +Y.
    const MeshData fallback = buildRevolutionMesh({1, 1}, {0, 4}, 3, {0, 0, 0});
    EXPECT_NEAR(fallback.positions.back().y, 4.0f, 1e-6f);
}

TEST(RevolutionMesh, RejectsBadProfiles)
{
    struct Case
    {
        std::vector<float> radii;
        std::vector<float> heights;
        int segments;
        std::string message;
    };
    // Each row breaks one rule, so the message shows which check fired. NaN needs its own row
    // because a plain "less than zero" test is false for it.
    const Case cases[] = {
        {{1}, {0}, 8, "xs must contain at least 2 samples."},
        {{1, 1}, {0}, 8, "xs and ys must have the same number of samples."},
        {{1, -0.5f}, {0, 1}, 8, "xs must be non-negative because they are revolution radii."},
        {{1, NAN}, {0, 1}, 8, "xs must be non-negative because they are revolution radii."},
        {{1, 1}, {0, 1}, 2, "radialSegments must be >= 3."},
    };
    for (const Case &c : cases) {
        try {
            buildRevolutionMesh(c.radii, c.heights, c.segments, {0, 0, 1});
            // Without this, a profile that is wrongly accepted would pass unnoticed.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const GeometryError &e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}
