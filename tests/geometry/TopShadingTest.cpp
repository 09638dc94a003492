// Top shading over the mesh triangles: faces under a bridge or an overhang are covered, open
// floors are not, and the cover rules leave out a wall's own neighbours.

#include <geometry/features/MeshFaceRecords.h>
#include <geometry/features/TopShading.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Quads as two triangles each, vertices per face, wound counter-clockwise seen from outside.
struct QuadMesh
{
    MeshData mesh;
    void quad(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, const glm::vec3 &d,
              float id)
    {
        const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
        for (const glm::vec3 &p : {a, b, c, d}) {
            mesh.positions.push_back(p);
            mesh.faceIds.push_back(id);
        }
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            mesh.indices.push_back(first + k);
    }
};

// 1: an open floor at z 0; 2: a floor at z 0 under 3, a bridge (downward face) at z 5;
// 4: a vertical wall at x 30 facing +x under 5, an overhang (downward face) at z 6.
QuadMesh shadingScene()
{
    QuadMesh q;
    q.quad({0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, 1);
    q.quad({12, 0, 0}, {22, 0, 0}, {22, 10, 0}, {12, 10, 0}, 2);
    q.quad({14, 0, 5}, {14, 10, 5}, {20, 10, 5}, {20, 0, 5}, 3);
    q.quad({30, 0, 0}, {30, 10, 0}, {30, 10, 5}, {30, 0, 5}, 4);
    q.quad({28, 0, 6}, {28, 10, 6}, {34, 10, 6}, {34, 0, 6}, 5);
    return q;
}

struct Shaded
{
    bool ok = false;
    std::vector<FaceRecord> records;
};

Shaded shade(const MeshData &mesh, const features::UcsTransform &t = features::UcsTransform())
{
    Shaded out;
    std::vector<std::vector<std::int32_t>> neighbours;
    if (!features::buildFaceRecordsFromMesh(mesh, 0, out.records, neighbours))
        return out;
    out.ok = features::computeTopShadingFromMesh(mesh, out.records, neighbours, t, 1.0, 45.0);
    return out;
}

} // namespace

TEST(MeshTopShading, CoveredFloorsAndWallsNameTheirCover)
{
    const QuadMesh q = shadingScene();
    const Shaded s = shade(q.mesh);
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.records.size(), 5u);
    const auto expect = [&](int id, bool shaded, int by) {
        const FaceRecord &r = s.records[static_cast<std::size_t>(id) - 1];
        EXPECT_EQ(r.topShaded, shaded) << "face " << id;
        EXPECT_EQ(r.shadingFaceId, by) << "face " << id;
    };
    expect(1, false, -1);
    expect(2, true, 3);
    expect(3, false, -1);
    expect(4, true, 5);
    expect(5, false, -1);

    // Without indices the vertices taken in threes are the triangles.
    MeshData flat;
    for (std::uint32_t i : q.mesh.indices) {
        flat.positions.push_back(q.mesh.positions[i]);
        flat.faceIds.push_back(q.mesh.faceIds[i]);
    }
    const Shaded again = shade(flat);
    ASSERT_TRUE(again.ok);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(again.records[k].shadingFaceId, s.records[k].shadingFaceId) << k + 1;
}

TEST(MeshTopShading, ToolAxisOfTheUserFrame)
{
    // Tool axis along -z: the bridge now covers nothing and the floors cover the bridge.
    features::UcsTransform t;
    t.toolAxis = glm::vec3(0, 0, -1);
    const Shaded s = shade(shadingScene().mesh, t);
    ASSERT_TRUE(s.ok);
    EXPECT_FALSE(s.records[1].topShaded);
    EXPECT_TRUE(s.records[2].topShaded);
    EXPECT_EQ(s.records[2].shadingFaceId, 2);
}

TEST(MeshTopShading, NeighboursOfAVerticalPlaneAreNoCover)
{
    // A wall at x 0 facing -x with a ledge along its top edge: the ledge shares the edge.
    QuadMesh q;
    q.quad({0, 0, 0}, {0, 0, 5}, {0, 10, 5}, {0, 10, 0}, 1);
    q.quad({0, 0, 5}, {-4, 0, 5}, {-4, 10, 5}, {0, 10, 5}, 2);
    Shaded s = shade(q.mesh);
    ASSERT_TRUE(s.ok);
    EXPECT_FALSE(s.records[0].topShaded);
    // The same ledge apart from the wall covers it.
    QuadMesh apart;
    apart.quad({0, 0, 0}, {0, 0, 5}, {0, 10, 5}, {0, 10, 0}, 1);
    apart.quad({0.5f, 0, 6}, {-4, 0, 6}, {-4, 10, 6}, {0.5f, 10, 6}, 2);
    s = shade(apart.mesh);
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(s.records[0].topShaded);
    EXPECT_EQ(s.records[0].shadingFaceId, 2);
}

TEST(MeshTopShading, BadFaceIdsFailAndEmptyFacesStayUnshaded)
{
    QuadMesh q = shadingScene();
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    ASSERT_TRUE(features::buildFaceRecordsFromMesh(q.mesh, 0, records, neighbours));
    const features::UcsTransform t;

    MeshData mixed = q.mesh;
    mixed.faceIds[1] = 2.0f; // corners of one triangle on different faces
    std::vector<FaceRecord> copy = records;
    EXPECT_FALSE(features::computeTopShadingFromMesh(mixed, copy, neighbours, t, 1.0, 45.0));
    MeshData beyond = q.mesh;
    for (int k = 0; k < 4; ++k)
        beyond.faceIds[static_cast<std::size_t>(k)] = 9.0f;
    EXPECT_FALSE(features::computeTopShadingFromMesh(beyond, copy, neighbours, t, 1.0, 45.0));
    MeshData notWhole = q.mesh;
    for (int k = 0; k < 4; ++k)
        notWhole.faceIds[static_cast<std::size_t>(k)] = 1.5f;
    EXPECT_FALSE(features::computeTopShadingFromMesh(notWhole, copy, neighbours, t, 1.0, 45.0));
    std::vector<FaceRecord> none;
    EXPECT_FALSE(features::computeTopShadingFromMesh(q.mesh, none, neighbours, t, 1.0, 45.0));

    // Face 1 collapsed to a line: it keeps no triangle, the others are still shaded.
    MeshData collapsed = q.mesh;
    for (int k = 0; k < 4; ++k)
        collapsed.positions[static_cast<std::size_t>(k)] = glm::vec3(float(k), 0, 0);
    copy = records;
    copy[0].topShaded = true;
    ASSERT_TRUE(features::computeTopShadingFromMesh(collapsed, copy, neighbours, t, 1.0, 45.0));
    EXPECT_FALSE(copy[0].topShaded);
    EXPECT_EQ(copy[0].shadingFaceId, -1);
    EXPECT_EQ(copy[1].shadingFaceId, 3);
}
