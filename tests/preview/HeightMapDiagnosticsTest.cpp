// The workbench's height-map checks on a scene: the preview polyline's segments and greys, its
// place under the coordinate node, earlier previews replaced, empty scenes left alone, and the
// depth map written only where the caller says.

#include <preview/HeightMapDiagnostics.h>

#include <render/primitives/CubeGeometry.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <toolpath/heightmap/BvhHelper.h>
#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

namespace heightmapdiagnosticstest {

// Runs the preview functions on a scene without drawing, then looks the returned mesh ids up and
// reads the line vertices through polylineOf. BlockScene supplies one selected box and a shifted
// coordinate node. The zigzag tests drive the helper by hand, and the order matters: triangles
// first, then a tool map, then showZigzag. The entry tests hand over a mesh list and check what
// stays in the scene or on disk. The grid reaches far beyond the box; its top at z 5 is the
// ceiling of the roughing check.
const Box3 kGrid = Box3::fromPoints({-200, -200, -5}, {200, 200, 5});

// A scene whose coordinate node is lifted and shifted, with a 4 x 4 x 3 box from (10, 10, 0)
// in world terms at its top level, selected.
struct BlockScene
{
    Scene scene;
    Mesh *block = nullptr;
    AxisNodeMesh *axis = nullptr;

    BlockScene()
    {
        const std::string node = scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "");
        scene.setCurrentAxisNode(node);
        axis = scene.currentAxisNode();
        // Node space and world space must differ for the placement check to mean anything: a
        // preview hung under this node without correction would show point (20, 30, 4) at (23, 28,
        // 11).
        axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(3, -2, 7)), true);
        axis->updateMatrixWorld();
        block = new Mesh(new CubeGeometry({10, 10, 0}, {14, 14, 3}), new MeshPhongMaterial,
                         MeshKind::Ordinary);
        scene.add(block);
        block->updateMatrixWorld();
        // showZigzag is given no mesh list; the area it covers comes from this selection, on which
        // the expected ten by ten cells depend.
        scene.selectMeshes({block}, true);
    }
};

// Gives null both for a missing mesh and for a geometry of another type, so one null check covers
// a failed lookup and a wrong mesh.
GCodeGeometry *polylineOf(Mesh *mesh)
{
    return mesh ? dynamic_cast<GCodeGeometry *>(mesh->geometry) : nullptr;
}

TEST(DiagnosticsPolyline, OneSegmentPerPairGreyByTheFirstPointsBreak)
{
    // The fourth component marks a break. The value 0.5 shows that a half does not count as one:
    // its segment keeps the light grey.
    const std::vector<glm::vec4> points{{0, 0, 0, 0}, {1, 0, 0, 1}, {1, 1, 0, 0.5f}, {2, 1, 0, 0}};
    std::vector<glm::vec3> positions, colours;
    preview::polylineSegments(points, positions, colours);
    ASSERT_EQ(positions.size(), 6u);
    ASSERT_EQ(colours.size(), 6u);
    // 220 / 255 and 135 / 255. They are compared exactly, so the digits must round to the same
    // floats as the colours polylineSegments writes.
    const float greys[] = {0.8627451f, 0.5294118f, 0.8627451f};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(positions[2 * k], glm::vec3(points[k]));
        EXPECT_EQ(positions[2 * k + 1], glm::vec3(points[k + 1]));
        EXPECT_EQ(colours[2 * k], glm::vec3(greys[k])) << k;
        EXPECT_EQ(colours[2 * k + 1], glm::vec3(greys[k])) << k;
    }
    // The vectors still hold six entries from the call above. One point has no partner to pair
    // with, so the old contents must be cleared as well.
    preview::polylineSegments({{5, 5, 5, 1}}, positions, colours);
    EXPECT_TRUE(positions.empty());
    EXPECT_TRUE(colours.empty());
}

TEST(DiagnosticsPolyline, PreviewMeshSitsUnderTheNodeWhereThePointsAre)
{
    BlockScene s;
    std::vector<std::string> ids{"earlier"};
    Mesh *mesh = preview::addPolylinePreviewMesh(s.scene, {{20, 30, 4, 0}, {21, 30, 4, 1}}, ids);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids.back(), mesh->id);
    EXPECT_EQ(mesh->name, "gcode_polyline");
    EXPECT_EQ(mesh->kind, MeshKind::Toolpath);
    ASSERT_NE(polylineOf(mesh), nullptr);
    EXPECT_EQ(mesh->geometry->drawMode, kDrawLines);
    ASSERT_NE(dynamic_cast<GCodeMaterial *>(mesh->material), nullptr);
    EXPECT_EQ(s.scene.findMeshRecursive(mesh->id), mesh);
    ASSERT_EQ(s.axis->toolpathMeshes.size(), 1u);
    EXPECT_EQ(s.axis->toolpathMeshes.front(), mesh);
    // The mesh's own matrix has to cancel the node's shift of (3, -2, 7), so that the refreshed
    // world matrix leaves (20, 30, 4) where it is.
    mesh->updateMatrixWorld();
    const glm::vec4 world = mesh->worldMatrix * glm::vec4(20, 30, 4, 1);
    EXPECT_NEAR(world.x, 20.0f, 1e-5f);
    EXPECT_NEAR(world.y, 30.0f, 1e-5f);
    EXPECT_NEAR(world.z, 4.0f, 1e-5f);
}

TEST(DiagnosticsZigzag, EntryShowsTheBlockAndReplacesItsEarlierPreview)
{
    BlockScene s;
    fbvh::BVHHelper helper;
    helper.build(preview::worldTriangleVertices({s.block}));
    EXPECT_EQ(helper.triangles.size(), 12u);
    EXPECT_TRUE(preview::showZigzag(helper, s.scene, kGrid, 0).empty()) << "no tool map yet";
    EXPECT_TRUE(s.axis->toolpathMeshes.empty());

    helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 0);
    const std::vector<std::string> first = preview::showZigzag(helper, s.scene, kGrid, 0);
    ASSERT_EQ(first.size(), 1u);
    GCodeGeometry *lines = polylineOf(s.scene.findMeshRecursive(first[0]));
    ASSERT_NE(lines, nullptr);
    // The selection grown by 2.5 mm: 7.5 .. 16.5, ten cells a side.
    ASSERT_TRUE(helper.partGrid);
    EXPECT_EQ(helper.partGrid->width(), 10);
    // Ten by ten cells give 100 points in one path, hence 99 segments of two vertices each, 198 in
    // all.
    const std::size_t points = 100;
    EXPECT_EQ(lines->position.values.size(), 2 * (points - 1));
    float highest = -1e30f;
    for (const glm::vec3 &p : lines->position.values)
        highest = std::max(highest, p.z);
    EXPECT_NEAR(highest, 3.0f, 1e-4f) << "the tool rests on the block's top";

    // The earlier id is not passed in, so finding and removing the old preview is showZigzag's own
    // work.
    const std::vector<std::string> second = preview::showZigzag(helper, s.scene, kGrid, 1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(s.scene.findMeshRecursive(first[0]), nullptr) << "the earlier preview is gone";
    GCodeGeometry *none = polylineOf(s.scene.findMeshRecursive(second[0]));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->position.values.empty()) << "skipped passes: a mesh without segments";
    EXPECT_EQ(s.axis->toolpathMeshes.size(), 1u);
}

TEST(DiagnosticsZigzag, SelectionOffTheGridGivesAnEmptyPreview)
{
    BlockScene s;
    fbvh::BVHHelper helper;
    helper.build(preview::worldTriangleVertices({s.block}));
    helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 0);
    // The grid begins at 500 and the grown selection ends at 16.5, so they share no cell. The
    // result is still one mesh, without vertices, and not the empty id list that a missing tool
    // map gives.
    const Box3 farGrid = Box3::fromPoints({500, 500, -5}, {600, 600, 5});
    const std::vector<std::string> ids = preview::showZigzag(helper, s.scene, farGrid, 0);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(helper.partGrid->width(), 0);
    EXPECT_TRUE(polylineOf(s.scene.findMeshRecursive(ids[0]))->position.values.empty());
}

TEST(DiagnosticsEntries, EmptyMeshListsDoNothing)
{
    BlockScene s;
    EXPECT_TRUE(preview::runBvhZigzagTest(s.scene, {}, kGrid).empty());
    EXPECT_TRUE(preview::runFastBvhTest(s.scene, {}, kGrid).empty());
    EXPECT_TRUE(s.axis->toolpathMeshes.empty());
}

TEST(DiagnosticsEntries, ZigzagEntriesLeaveOnlyTheirPreviewMeshes)
{
    BlockScene s;
    const std::vector<std::string> zigzag = preview::runBvhZigzagTest(s.scene, {s.block}, kGrid);
    ASSERT_EQ(zigzag.size(), 1u);
    ASSERT_NE(polylineOf(s.scene.findMeshRecursive(zigzag[0])), nullptr);
    EXPECT_FALSE(polylineOf(s.scene.findMeshRecursive(zigzag[0]))->position.values.empty());

    const std::vector<std::string> fast = preview::runFastBvhTest(s.scene, {s.block}, kGrid);
    ASSERT_EQ(fast.size(), 1u);
    GCodeGeometry *roughing = polylineOf(s.scene.findMeshRecursive(fast[0]));
    ASSERT_NE(roughing, nullptr);
    ASSERT_FALSE(roughing->position.values.empty());
    // No vertex may rise above the grid box's top at 5, and none over the block may go below its
    // top at 3. The strict comparisons leave out the block's outline itself; the 1e-4 absorbs
    // float rounding.
    for (const glm::vec3 &p : roughing->position.values) {
        EXPECT_LE(p.z, 5.0f + 1e-4f);
        if (p.x > 10.0f && p.x < 14.0f && p.y > 10.0f && p.y < 14.0f) {
            EXPECT_GE(p.z, 3.0f - 1e-4f) << p.x << "," << p.y;
        }
    }
    EXPECT_EQ(s.axis->toolpathMeshes.size(), 2u) << "each entry's own preview";
}

TEST(DiagnosticsEntries, CylinderMapGoesToTheGivenFileOnly)
{
    BlockScene s;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cylindermap.raw");
    // A working folder of its own: other test programs write pictures beside them meanwhile.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // The working folder belongs to the whole process, so the old one is kept and put back for
    // tests that run later.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const QStringList before = QDir::current().entryList(QDir::Files);
    std::string error;
    ASSERT_TRUE(preview::runCylinderHeightmapTest(
        s.scene, {s.block}, Box3::fromPoints({8, 8, 0}, {16, 16, 3}), path.toStdString(), &error))
        << error;
    QFile file(path);
    ASSERT_TRUE(file.exists());
    EXPECT_GT(file.size(), 0);
    EXPECT_EQ(file.size() % qint64(sizeof(float)), 0);
    EXPECT_EQ(QDir::current().entryList(QDir::Files), before) << "nothing in the working folder";
    QDir::setCurrent(previous);
    EXPECT_FALSE(preview::runCylinderHeightmapTest(s.scene, {s.block}, kGrid, "", &error));
}

} // namespace heightmapdiagnosticstest
