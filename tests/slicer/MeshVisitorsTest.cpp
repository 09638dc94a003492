/*
 * Runs mesh visitors over small hand-built triangles and checks what they gather. A visitor is
 * made with its output container, some also with an offset, direction or matrix, and is then
 * called with the root mesh. The expected numbers tell apart results in a mesh's own coordinates
 * from those in world coordinates, which need up-to-date world matrices.
 */
#include <slicer/internal/MeshVisitors.h>

#include <geometry/GeometryError.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <vector>

namespace slicer {
namespace {

// One triangle with normals at height z (facing +z), lifted by the local matrix.
Mesh *triangleMesh(float z, const glm::vec3 &offset = glm::vec3(0.0f))
{
    auto *g = new Geometry;
    g->position.setData({{0, 0, z}, {2, 0, z}, {0, 2, z}});
    g->normal.setData({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    g->indices.setData({0, 1, 2});
    auto *mesh = new Mesh(g, nullptr, 1);
    mesh->localMatrix = glm::translate(glm::mat4(1.0f), offset);
    return mesh;
}

// A parent without geometry holding two triangle meshes at heights 1 and 7, moved up by 10.
std::unique_ptr<Mesh> groupOfTwo()
{
    auto root = std::make_unique<Mesh>("group");
    root->localMatrix = glm::translate(glm::mat4(1.0f), {0, 0, 10});
    root->add(triangleMesh(1.0f));
    root->add(triangleMesh(7.0f, {5, 0, 0}));
    // The parent goes first, because a child's world matrix is built from its parent's.
    root->updateMatrixWorld();
    for (Mesh *child : root->children)
        child->updateMatrixWorld();
    return root;
}

TEST(MeshVisitors, WalkChildrenInOrderBelowAParentWithoutGeometry)
{
    const auto root = groupOfTwo();

    std::vector<geometry::TriangleRecord> records;
    collectTriangleRecords(records)(root.get());
    ASSERT_EQ(records.size(), 2u);
    // Own coordinates, first child first.
    EXPECT_EQ(records[0].zMin, 1.0f);
    EXPECT_EQ(records[1].zMin, 7.0f);

    std::vector<geometry::WorldTriangle> world;
    collectWorldTriangles(0.25f, world)(root.get());
    ASSERT_EQ(world.size(), 2u);
    // Corner height 1, the parent's lift of 10 and the 0.25 passed in make 11.25.
    EXPECT_EQ(world[0].v[0], glm::vec3(0, 0, 11.25f));
    EXPECT_EQ(world[1].v[1], glm::vec3(7, 0, 17.25f));

    geometry::FlatHeightMap flats;
    collectFlatHeightAreas({0, 0, 1}, flats)(root.get());
    ASSERT_EQ(flats.size(), 2u);
    // The key is the mesh's own height 1, not the lifted 11. Legs of 2 and 2 have a cross product
    // of length 4, twice the triangle's area.
    EXPECT_NEAR(flats.at(1.0), 4.0, 1e-9);

    std::vector<geometry::TriangleNormal> normals;
    collectTriangleNormals(normals)(root.get());
    EXPECT_EQ(normals.size(), 2u);
}

TEST(MeshVisitors, WallHeightsComeInWorldCoordinates)
{
    auto *g = new Geometry;
    g->position.setData({{0, 0, 0}, {4, 0, 0}, {4, 0, 2.5f}});
    g->indices.setData({0, 1, 2});
    Mesh wall(g, nullptr, 1);
    wall.localMatrix = glm::translate(glm::mat4(1.0f), {0, 0, 3});
    wall.updateMatrixWorld();
    geometry::WallHeightSet heights;
    collectWallHeights(heights)(&wall);
    // The lifted wall runs from 3 to 5.5; the heights lie one unit apart from its bottom, and the
    // top itself is not among them.
    EXPECT_EQ(std::vector<float>(heights.begin(), heights.end()),
              (std::vector<float>{3.0f, 4.0f, 5.0f}));
}

TEST(MeshVisitors, HalfEdgeFacesWeldPerMeshInTheGivenFrame)
{
    const auto root = groupOfTwo();
    geometry::HalfEdgeMesh faces;
    // The inverse of a scene transform that lifts by 10: faces come out scene-local.
    buildHalfEdgeFaces(glm::translate(glm::mat4(1.0f), {0, 0, -10}), faces)(root.get());
    ASSERT_EQ(faces.faces.size(), 2u);
    // The two triangles share no corner, so welding leaves 3 + 3 vertices.
    EXPECT_EQ(faces.vertices.size(), 6u);
    EXPECT_EQ(faces.faces[0]->edges[0]->origin->position, glm::vec3(0, 0, 1));
    EXPECT_EQ(faces.faces[1]->edges[0]->origin->position, glm::vec3(5, 0, 7));

    // A bad second child stops the walk after the first one's faces.
    auto *bad = new Geometry;
    bad->position.setData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Four indices do not make whole triangles, hence the throw.
    bad->indices.setData({0, 1, 2, 0});
    root->children[1]->setGeometry(bad);
    geometry::HalfEdgeMesh partial;
    EXPECT_THROW(buildHalfEdgeFaces(glm::mat4(1.0f), partial)(root.get()), GeometryError);
    // Nothing is rolled back on the throw.
    EXPECT_EQ(partial.faces.size(), 1u);
}

} // namespace
} // namespace slicer
