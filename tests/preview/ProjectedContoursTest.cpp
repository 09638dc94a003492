// The projected-contour meshes of the toolpath builder: their outlines, heights, selection
// modes, names and materials, the face member and the grid-plane footprint, the hole meshes
// with the caller's callbacks.

#include "ContourParts.h"

#include <preview/ToolpathBuilder.h>

#include <render/primitives/AxisGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/GridMesh.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using test::HoleRect;

// Plates of known size are hung under a coordinate node, the builder draws their outlines, and the
// drawn meshes are read back as points, areas and heights to compare with hand-computed numbers.
// The node must exist before a plate is added, and world matrices must be current before the
// builder runs; addPlate sees to the second. The first tests cover projected contours and their
// selection modes, the next ones the face list and the grid plane, and the last ones the hole
// meshes, whose callbacks record what the builder reports. The test frames repeat some cases under
// several node matrices with the same expected numbers.
const glm::vec3 kRed(1.0f, 0.0f, 0.0f);

// The plate under the node (so its work-frame coordinates are its own), held by the scene.
Mesh *addPlate(AxisNodeMesh *node, std::unique_ptr<Mesh> plate)
{
    // The node takes over the plate from the unique_ptr, so the returned pointer is only borrowed
    // and lives as long as the scene's tree.
    Mesh *mesh = plate.release();
    node->add(mesh);
    // The plate's world matrix is the node's times its own. Going back into the node's frame
    // cancels the node's part, which is why sizes and heights can be expected unchanged under
    // every frame.
    node->updateMatrixWorld();
    return mesh;
}

std::vector<std::vector<glm::dvec2>> outlinesOf(const std::vector<Mesh *> &meshes)
{
    std::vector<std::vector<glm::dvec2>> out;
    for (const Mesh *m : meshes)
        out.push_back(test::drawnOutline(*m));
    return out;
}

// Width and height of an outline's box.
glm::dvec2 extentOf(const std::vector<glm::dvec2> &outline)
{
    // The first point replaces both starting values. The upper corner starts from -max() because
    // min() of a double is the smallest positive number, which would spoil outlines at negative
    // coordinates. An outline without points gives a negative infinite size, which no size check
    // takes for a real one.
    glm::dvec2 lo(std::numeric_limits<double>::max()), hi(-std::numeric_limits<double>::max());
    for (const glm::dvec2 &p : outline) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return hi - lo;
}

TEST(ProjectedContours, SquareGivesOneClosedMeshOfFourSegmentsUnderTheNode)
{
    Scene scene;
    AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
    addPlate(node, test::platePart(20, 10, 2, {}));
    std::vector<Mesh *> objects{node->children.front()};
    ToolpathBuilder builder(&scene);
    // The third argument chooses the lowest (false) or highest (true) point of the facing faces as
    // the drawing height, the last one the selection mode; mode 0 keeps every outline.
    const std::vector<Mesh *> made = builder.buildProjectedContourMesh(objects, kRed, false, 0);
    ASSERT_EQ(made.size(), 1u);
    const Mesh &mesh = *made.front();
    EXPECT_EQ(mesh.kind, MeshKind::Shape);
    EXPECT_EQ(mesh.name, "project_contour0");
    EXPECT_EQ(mesh.parent, node);
    const std::vector<glm::vec3> &p = mesh.geometry->position.values;
    // Four edges with two ends each: the corners are stored twice, as separate line segments.
    ASSERT_EQ(p.size(), 8u);
    // Segment pairs, the last one back to the first point.
    for (std::size_t i = 0; i < 8; i += 2)
        EXPECT_EQ(p[i + 1], p[(i + 2) % 8]);
    // 20 x 10 is 200. The absolute value leaves the winding of the outline open.
    EXPECT_NEAR(std::fabs(test::signedArea(test::drawnOutline(mesh))), 200.0, 1e-2);
    // The facing faces' box is the plate's top.
    EXPECT_FLOAT_EQ(test::drawnHeight(mesh), 2.0f);
    const auto *geometry = dynamic_cast<const AxisGeometry *>(mesh.geometry);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->axisColor, kRed);
    // The colour passed in ends up in the geometry's axisColor, while the material has a colour of
    // its own, with no green and a blue of 217 / 255, about 0.851. A change to one does not show
    // in the other.
    const auto *material = dynamic_cast<const MeshBasicMaterial *>(mesh.material);
    ASSERT_NE(material, nullptr);
    EXPECT_NEAR(material->color.b, 217.0f / 255.0f, 1e-6f);
    EXPECT_EQ(material->color.g, 0.0f);

    // A second call names its first mesh the same; atTop draws at the top.
    const std::vector<Mesh *> again = builder.buildProjectedContourMesh(objects, kRed, true, 0);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front()->name, "project_contour0");
    // The top face is flat, so its lowest and highest points agree and both calls draw at z 2.
    EXPECT_FLOAT_EQ(test::drawnHeight(*again.front()), 2.0f);
}

TEST(ProjectedContours, PlateSeenOnlyFromBelowIsOutlinedByItsLowerFaces)
{
    Scene scene;
    AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
    std::vector<Mesh *> objects{addPlate(node, test::bottomOnlyPlate(12, 8, 3))};
    ToolpathBuilder builder(&scene);
    const std::vector<Mesh *> made = builder.buildProjectedContourMesh(objects, kRed, false, 0);
    ASSERT_EQ(made.size(), 1u);
    // 12 x 8 is 96: the lower faces give the full outline although none of the plate's faces can
    // be seen from above.
    EXPECT_NEAR(std::fabs(test::signedArea(test::drawnOutline(*made[0]))), 96.0, 1e-3);
    EXPECT_FLOAT_EQ(test::drawnHeight(*made[0]), 3.0f);
}

TEST(ProjectedContours, SelectModeOneKeepsTheLargestAndTheFirstOfEqualOnes)
{
    struct Case
    {
        const char *name;
        double secondWidth;
        double keptX; // the box's lowest x of the outline kept
    };
    // The second plate starts at x 50. At width 30 its area is 300 against 100, so the outline
    // kept starts at 50; at width 10 both areas are 100 and the first, starting at 0, must stay.
    for (const Case &c : {Case{"second larger", 30.0, 50.0}, Case{"equal areas", 10.0, 0.0}}) {
        SCOPED_TRACE(c.name);
        Scene scene;
        AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
        Mesh *a = addPlate(node, test::platePart(10, 10, 1, {}));
        auto second = test::platePart(c.secondWidth, 10, 1, {});
        // Set before the plate is added, so that the world matrix update in addPlate already
        // carries the shift.
        second->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(50, 0, 0)), false);
        Mesh *b = addPlate(node, std::move(second));
        std::vector<Mesh *> objects{a, b};
        ToolpathBuilder builder(&scene);
        // Both outlines must be there in mode 0; otherwise a single result in mode 1 would say
        // nothing about the choice.
        ASSERT_EQ(builder.buildProjectedContourMesh(objects, kRed, false, 0).size(), 2u);
        const std::vector<Mesh *> largest =
            builder.buildProjectedContourMesh(objects, kRed, false, 1);
        ASSERT_EQ(largest.size(), 1u);
        double minX = 1e9;
        for (const glm::dvec2 &p : test::drawnOutline(*largest[0]))
            minX = std::min(minX, p.x);
        EXPECT_NEAR(minX, c.keptX, 1e-4);
    }
}

// The acceptance plate: only the 3.19 mm hole is usable, under every frame, and the heights
// follow the plate in the node's frame.
TEST(ProjectedContours, SelectModeTwoKeepsOnlyTheUsableHoleUnderEveryFrame)
{
    // Corner pairs: the first hole is 8.18 - 5 = 3.18 on each side, the second 3.19. They lie on
    // the two sides of the size limit that isUsableHoleSize is tested for below.
    const std::vector<HoleRect> holes = {{5, 5, 8.18, 8.18}, {15, 5, 18.19, 8.19}};
    for (const test::NamedFrame &frame : test::testFrames()) {
        SCOPED_TRACE(frame.name);
        Scene scene;
        AxisNodeMesh *node = test::addFrameNode(scene, frame.matrix);
        // The plate is 2 thick from z -4, so its top is at -2 in the node's frame.
        std::vector<Mesh *> objects{addPlate(node, test::platePart(30, 15, 2, holes, -4))};
        ToolpathBuilder builder(&scene);
        const auto all = outlinesOf(builder.buildProjectedContourMesh(objects, kRed, false, 0));
        // The outer edge and both holes: mode 0 also keeps the hole that is too small.
        ASSERT_EQ(all.size(), 3u);
        const std::vector<Mesh *> kept = builder.buildProjectedContourMesh(objects, kRed, true, 2);
        ASSERT_EQ(kept.size(), 1u);
        const glm::dvec2 extent = extentOf(test::drawnOutline(*kept[0]));
        // The tolerance must stay well under 0.01, the difference between the two holes, or the
        // wrong one could pass.
        EXPECT_NEAR(extent.x, 3.19, 2e-3);
        EXPECT_NEAR(extent.y, 3.19, 2e-3);
        EXPECT_NEAR(test::drawnHeight(*kept[0]), -2.0f, 1e-4f) << "the plate's top";
    }
}

TEST(ProjectedContours, HoleTestCountsAFirstPointOnTheOuterBoundary)
{
    // In the first call only index 1 is a hole. Its first point (0, 4) lies on the left edge of
    // the outer square, and that counts as inside.
    const ProjectedOutline outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const ProjectedOutline touching = {{0, 4}, {4, 4}, {4, 8}, {0, 8}};
    const ProjectedOutline apart = {{20, 0}, {24, 0}, {24, 4}};
    // This one starts inside the outer square but has only two points, so it encloses nothing and
    // is not listed as a hole.
    const ProjectedOutline line = {{1, 1}, {2, 2}};
    EXPECT_EQ(holeOutlineIndices({outer, touching, apart, line}), std::vector<std::size_t>{1});
    // An island inside a hole is inside two outlines: no hole.
    const ProjectedOutline hole = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    // Its first point (4, 4) is inside both the outer square and the hole, an even number, while
    // the hole's (2, 2) is inside one outline only.
    const ProjectedOutline island = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
    EXPECT_EQ(holeOutlineIndices({outer, hole, island}), std::vector<std::size_t>{1});
    // The long side of 20 does not help: the smaller side decides, with 3.19 accepted and 3.18
    // refused.
    EXPECT_TRUE(isUsableHoleSize({{0, 0}, {3.19, 0}, {3.19, 20}, {0, 20}}));
    EXPECT_FALSE(isUsableHoleSize({{0, 0}, {3.18, 0}, {3.18, 20}, {0, 20}}));
}

TEST(ProjectedContours, SpecksAreDropped)
{
    Scene scene;
    AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
    std::vector<Mesh *> objects{addPlate(node, test::platePart(0.3, 0.3, 1, {}))};
    ToolpathBuilder builder(&scene);
    EXPECT_TRUE(builder.buildProjectedContourMesh(objects, kRed, false, 0).empty());
}

// A face meshed as many small patches that share no vertex and leave hairline gaps (as a
// STEP face's neighbours often do) gives one loop per patch, each below the speck size;
// together, on the union's 0.01 mm grid, they are a plate.
TEST(ProjectedContours, PatchesBelowTheSpeckSizeStillMakeTheirOutline)
{
    Scene scene;
    AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            // Patches of 0.199 at a pitch of 0.2 leave gaps of 0.001, a tenth of the union's grid,
            // so neighbouring edges can snap together.
            const float x = 0.2f * static_cast<float>(i), y = 0.2f * static_cast<float>(j);
            // Taken before the patch's corners are appended, so it is the index of the first of
            // them. The second patch has o = 4 and the triangles 4, 5, 6 and 4, 6, 7; no index is
            // shared between patches.
            const auto o = static_cast<std::uint32_t>(positions.size());
            positions.insert(
                positions.end(),
                {{x, y, 1}, {x + 0.199f, y, 1}, {x + 0.199f, y + 0.199f, 1}, {x, y + 0.199f, 1}});
            indices.insert(indices.end(), {o, o + 1, o + 2, o, o + 2, o + 3});
        }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->indices.setData(indices);
    std::vector<Mesh *> objects{
        addPlate(node, std::make_unique<Mesh>(geometry, nullptr, MeshKind::Ordinary))};
    ToolpathBuilder builder(&scene);
    const std::vector<Mesh *> made = builder.buildProjectedContourMesh(objects, kRed, false, 0);
    ASSERT_EQ(made.size(), 1u);
    // The patches span 1.8 + 0.199 = 1.999 on each side, which the 0.01 grid rounds to 2, hence an
    // area of 4. The unrounded 3.996 would fall outside the tolerance.
    EXPECT_NEAR(std::fabs(test::signedArea(test::drawnOutline(*made[0]))), 4.0, 1e-3);
}

// An object that gives no point must not pull the heights to the empty box's -1 and 1.
TEST(ProjectedContours, ObjectsWithoutPointsLeaveTheHeightsAlone)
{
    for (bool atTop : {false, true}) {
        SCOPED_TRACE(atTop ? "top" : "bottom");
        Scene scene;
        AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
        Mesh *empty = new Mesh("nothing");
        node->add(empty);
        // Below zero for the top, above it for the bottom: the empty box would win.
        const double z0 = atTop ? -10.0 : 5.0;
        // The plate is 5 thick, so its top face lies at -5 in the top case and at 10 in the bottom
        // case. Mixing in the empty box would draw at 1 and at -1 instead.
        Mesh *plate = addPlate(node, test::platePart(10, 10, 5, {}, z0));
        std::vector<Mesh *> objects{empty, plate};
        ToolpathBuilder builder(&scene);
        const std::vector<Mesh *> made =
            builder.buildProjectedContourMesh(objects, kRed, atTop, 0);
        ASSERT_EQ(made.size(), 1u);
        // The facing faces span the top face alone.
        EXPECT_FLOAT_EQ(test::drawnHeight(*made[0]), static_cast<float>(z0 + 5.0));
    }
}

// Without a node the scene takes no mesh: none may be left owned by nobody.
TEST(ProjectedContours, MeshesTheSceneRefusesAreDeletedAndLeftOut)
{
    Scene scene;
    auto plate = test::platePart(10, 10, 1, {{2, 2, 6, 6}});
    // No node updates this plate, so its world matrix is brought up to date by hand. The
    // unique_ptr keeps owning it; the object list only borrows it.
    plate->updateMatrixWorld();
    std::vector<Mesh *> objects{plate.get()};
    ToolpathBuilder builder(&scene);
    // Counted after the plate is made, so the plate is in both numbers and equality means that
    // every mesh made during the call is gone again. The plate's hole gives a second outline, so
    // more than one mesh is at stake.
    const int before = Mesh::liveCount();
    EXPECT_TRUE(builder.buildProjectedContourMesh(objects, kRed, false, 0).empty());
    EXPECT_EQ(Mesh::liveCount(), before);
}

// An imported mesh whose index list names vertices it does not have: those triangles are
// left out, the rest outlined.
TEST(ProjectedContours, TrianglesNamingMissingVerticesAreSkipped)
{
    Scene scene;
    AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
    auto *geometry = new Geometry;
    geometry->position.setData(std::vector<glm::vec3>{{0, 0, 1}, {10, 0, 1}, {10, 10, 1}});
    // Of the eight entries 0, 1, 2 is a triangle, 0, 2, 99 names a vertex beyond the three
    // present, and 7, 8 is too short to be one. What remains is half of a 10 x 10 square, area 50.
    geometry->indices.setData(std::vector<std::uint32_t>{0, 1, 2, 0, 2, 99, 7, 8});
    std::vector<Mesh *> objects{
        addPlate(node, std::make_unique<Mesh>(geometry, nullptr, MeshKind::Ordinary))};
    ToolpathBuilder builder(&scene);
    const std::vector<Mesh *> made = builder.buildProjectedContourMesh(objects, kRed, false, 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(std::fabs(test::signedArea(test::drawnOutline(*made[0]))), 50.0, 1e-2);
}

TEST(ProjectedContours, EmptyObjectListMakesNothing)
{
    Scene scene;
    test::addFrameNode(scene, glm::mat4(1.0f));
    std::vector<Mesh *> none;
    ToolpathBuilder builder(&scene);
    EXPECT_TRUE(builder.buildProjectedContourMesh(none, kRed, false, 0).empty());
    // Choosing the largest outline at the highest point must also cope with having no outline and
    // no point at all.
    EXPECT_TRUE(builder.buildProjectedContourMesh(none, kRed, true, 1).empty());
}

TEST(ProjectedContours, FaceWrappersOutlineTheListedFacesAndPutTheSelectionBack)
{
    Scene scene;
    AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
    // Two plates in one solid: face 1 the left (0..10), face 2 the right (20..30).
    auto left = test::platePart(10, 10, 1, {});
    auto right = test::platePart(10, 10, 1, {});
    std::vector<glm::vec3> positions = left->geometry->position.values;
    std::vector<std::uint32_t> indices = left->geometry->indices.values;
    // The right plate's vertices follow the left one's, so its indices are shifted by the number
    // of vertices already there.
    const auto offset = static_cast<std::uint32_t>(positions.size());
    for (const glm::vec3 &p : right->geometry->position.values)
        positions.push_back(p + glm::vec3(20, 0, 0));
    for (std::uint32_t i : right->geometry->indices.values)
        indices.push_back(i + offset);
    // One id per vertex, stored as float: everything before offset belongs to face 1, the rest to
    // face 2.
    std::vector<float> faceIds(positions.size(), 1.0f);
    std::fill(faceIds.begin() + offset, faceIds.end(), 2.0f);
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->indices.setData(indices);
    geometry->face_id.setData(faceIds);
    Mesh *solid =
        addPlate(node, std::make_unique<Mesh>(geometry, nullptr, MeshKind::FaceSelectable));
    // The selection is face 1 while face 2 is asked for, so a selection left behind by the builder
    // would show in the checks after the call.
    solid->pickedFace = 1;
    solid->selectedFaces = {1};

    ToolpathBuilder builder(&scene);
    std::vector<int> wanted{2};
    const std::vector<Mesh *> made =
        builder.buildProjectedContourMeshForFaces(solid, wanted, kRed, false, 0);
    ASSERT_EQ(made.size(), 1u);
    // Face 1 ends at x 10, so a single point of it in the outline would fail here.
    for (const glm::dvec2 &p : test::drawnOutline(*made[0]))
        EXPECT_GE(p.x, 20.0 - 1e-4);
    EXPECT_EQ(solid->pickedFace, 1);
    EXPECT_EQ(solid->selectedFaces, std::vector<int>{1});
    std::vector<int> none;
    // An empty face list means no faces, not the whole solid.
    EXPECT_TRUE(builder.buildProjectedContourMeshForFaces(solid, none, kRed, false, 0).empty());
    // Not a solid with face ids.
    auto plain = test::platePart(5, 5, 1, {});
    EXPECT_TRUE(
        builder.buildProjectedContourMeshForFaces(plain.get(), wanted, kRed, false, 0).empty());
    EXPECT_TRUE(builder.buildProjectedContourMeshForFaces(nullptr, wanted, kRed, false, 0).empty());
}

// The grid's height range in the node's frame from all its corners: under a flipped node the
// top is the world's lower face, under a tilted one the range spans the tilted box.
TEST(ProjectedContours, GridPlaneHeightsComeFromEveryCornerOfTheGrid)
{
    for (const test::NamedFrame &frame : test::testFrames()) {
        SCOPED_TRACE(frame.name);
        Scene scene;
        AxisNodeMesh *node = test::addFrameNode(scene, frame.matrix);
        auto *grid = new GridMesh;
        grid->name = "grid";
        grid->setBounds({-50, -40, -6}, {50, 40, 0});
        scene.add(grid);
        grid->updateMatrixWorld();
        grid->updateBoundingBox();
        // These start beyond any height in the test, so the first corner replaces both.
        float lo = 1e30f, hi = -1e30f;
        const glm::mat4 toNode = glm::inverse(node->worldMatrix);
        for (int k = 0; k < 8; ++k) {
            // The three bits of k pick one end on each axis: k = 5 is binary 101 and gives (50,
            // -40, 0).
            const glm::vec3 c(k & 1 ? 50 : -50, k & 2 ? 40 : -40, k & 4 ? 0 : -6);
            // Under a tilted node x and y also enter the height, so two opposite corners would not
            // be enough to find the range.
            const float z = (toNode * glm::vec4(c, 1.0f)).z;
            lo = std::min(lo, z);
            hi = std::max(hi, z);
        }
        std::vector<Mesh *> objects{addPlate(node, test::platePart(10, 10, 1, {}))};
        ToolpathBuilder builder(&scene);
        for (bool atTop : {true, false}) {
            const std::vector<Mesh *> footprint =
                builder.buildGridPlaneFootprintLines(objects, kRed, atTop);
            ASSERT_EQ(footprint.size(), 1u);
            // The footprint takes its outline from the plate but its height from the grid alone;
            // where the plate lies in z does not matter.
            EXPECT_NEAR(test::drawnHeight(*footprint[0]), atTop ? hi : lo, 1e-3f);
            EXPECT_NE(dynamic_cast<MeshInstanceLineMaterial *>(footprint[0]->material), nullptr);
        }
        if (std::string(frame.name) == "flipped") {
            // Work z is 30 - world z there: the top is the world's lower face, z -6.
            EXPECT_NEAR(hi, 36.0f, 1e-3f);
        }
    }
}

TEST(ProjectedContours, GridPlaneFootprintNeedsTheGrid)
{
    Scene scene;
    AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
    std::vector<Mesh *> objects{addPlate(node, test::platePart(10, 10, 1, {}))};
    ToolpathBuilder builder(&scene);
    // The grid gives the height to draw at, so without one in the scene nothing is drawn.
    EXPECT_TRUE(builder.buildGridPlaneFootprintLines(objects, kRed, true).empty());
}

// ---- hole meshes with the caller's callbacks ----

struct Heard
{
    int index;
    // Null when no mesh was made for the outline, as for a refused hole.
    Mesh *mesh;
    bool accepted;
    // The callback gets the outline by reference, so the size is worked out on the spot rather
    // than the reference kept.
    glm::dvec2 extent;
};

TEST(HoleContourMeshes, DefaultAcceptanceDrawsUsableHolesAtTheLowestPoint)
{
    for (const test::NamedFrame &frame : test::testFrames()) {
        SCOPED_TRACE(frame.name);
        Scene scene;
        AxisNodeMesh *node = test::addFrameNode(scene, frame.matrix);
        // Three holes: 10 x 10, 3.18 x 20 and 3.19 x 20. Only the middle one is too narrow.
        Mesh *plate = addPlate(
            node, test::platePart(40, 30, 2,
                                  {{2, 2, 12, 12}, {15, 2, 18.18, 22}, {25, 2, 28.19, 22}}, -7));
        ToolpathBuilder builder(&scene);
        std::vector<Heard> heard;
        HoleContourRequest request;
        request.createMeshes = true;
        request.onOutline = [&](int j, const ProjectedOutline &o, Mesh *m, bool accepted) {
            heard.push_back({j, m, accepted, extentOf(o)});
        };
        const std::vector<Mesh *> made = builder.buildHoleContourMeshes(plate, request);
        // Three reports for three holes: the outer edge is not reported. Two meshes, since the
        // refused hole is reported but not drawn.
        ASSERT_EQ(heard.size(), 3u);
        ASSERT_EQ(made.size(), 2u);
        for (std::size_t k = 0; k < heard.size(); ++k) {
            EXPECT_EQ(heard[k].index, static_cast<int>(k));
            // The narrow hole is found by its width, so the test does not depend on the order in
            // which the holes come.
            const bool narrow = std::fabs(heard[k].extent.x - 3.18) < 1e-3;
            EXPECT_EQ(heard[k].accepted, !narrow);
            EXPECT_EQ(heard[k].mesh != nullptr, !narrow);
        }
        for (std::size_t k = 0; k < made.size(); ++k) {
            // The names count the meshes made, not the holes, so the refused hole leaves no gap in
            // the numbers.
            EXPECT_EQ(made[k]->name, "project_contour" + std::to_string(k));
            EXPECT_EQ(made[k]->parent, node);
            // The plate spans -7 to -5. Holes stand by default at the lowest point of the whole
            // model, not at that of the facing faces as the projected contours do.
            EXPECT_NEAR(test::drawnHeight(*made[k]), -7.0f, 1e-4f);
            EXPECT_EQ(dynamic_cast<AxisGeometry *>(made[k]->geometry)->axisColor, kRed);
            EXPECT_EQ(dynamic_cast<MeshBasicMaterial *>(made[k]->material)->color, glm::vec3(1.0f));
        }
    }
}

TEST(HoleContourMeshes, CallbacksDecideHeightAndAcceptanceInOrder)
{
    Scene scene;
    AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
    Mesh *plate = addPlate(node, test::platePart(40, 20, 2, {{2, 2, 12, 12}, {20, 2, 30, 12}}));
    ToolpathBuilder builder(&scene);
    std::vector<std::string> calls;
    HoleContourRequest request;
    request.createMeshes = true;
    // z comes in holding the default and is changed in place. The second hole must see 0 again,
    // not what the first call left there.
    request.outlineHeight = [&](int j, const ProjectedOutline &, double &z) {
        calls.push_back("height " + std::to_string(j));
        EXPECT_DOUBLE_EQ(z, 0.0) << "every hole starts from the default";
        z = j == 0 ? std::nan("") : 4.5;
        return true;
    };
    request.acceptOutline = [&](int j, const ProjectedOutline &) {
        calls.push_back("accept " + std::to_string(j));
        return true;
    };
    request.onOutline = [&](int j, const ProjectedOutline &, Mesh *, bool) {
        calls.push_back("report " + std::to_string(j));
    };
    const std::vector<Mesh *> made = builder.buildHoleContourMeshes(plate, request);
    // Each hole is finished, from height through acceptance to report, before the next one starts.
    EXPECT_EQ(calls, (std::vector<std::string>{"height 0", "accept 0", "report 0", "height 1",
                                               "accept 1", "report 1"}));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FLOAT_EQ(test::drawnHeight(*made[0]), 0.0f) << "NaN keeps the default";
    EXPECT_FLOAT_EQ(test::drawnHeight(*made[1]), 4.5f);

    // Without meshes the report still hears of every hole, with no mesh.
    request.createMeshes = false;
    // acceptOutline stays set and accepts both holes, which is why the reports below hear accepted
    // as true even though no mesh is made.
    request.outlineHeight = nullptr;
    int reports = 0;
    request.onOutline = [&](int, const ProjectedOutline &, Mesh *m, bool accepted) {
        EXPECT_EQ(m, nullptr);
        EXPECT_TRUE(accepted);
        ++reports;
    };
    EXPECT_TRUE(builder.buildHoleContourMeshes(plate, request).empty());
    EXPECT_EQ(reports, 2);
}

TEST(HoleContourMeshes, HiddenOrSolidModelsCallNoCallback)
{
    Scene scene;
    AxisNodeMesh *node = test::addFrameNode(scene, glm::mat4(1.0f));
    auto *group = new Mesh("group");
    node->add(group);
    Mesh *plate = test::platePart(20, 20, 1, {{5, 5, 15, 15}}).release();
    // Added to the group directly, because addPlate would hang the plate under the node and hiding
    // the group would not touch it.
    group->add(plate);
    Mesh *solid = addPlate(node, test::platePart(20, 20, 1, {}));
    node->updateMatrixWorld();
    ToolpathBuilder builder(&scene);
    int calls = 0;
    HoleContourRequest request;
    request.createMeshes = true;
    request.onOutline = [&](int, const ProjectedOutline &, Mesh *, bool) { ++calls; };
    // The visible plate gives one mesh and one call first, so the empty results that follow come
    // from what changed and not from the setup.
    EXPECT_EQ(builder.buildHoleContourMeshes(plate, request).size(), 1u);
    EXPECT_EQ(calls, 1);
    // Only the parent is hidden, the plate itself is not changed: visibility is judged through the
    // parents.
    group->setVisible(false);
    EXPECT_TRUE(builder.buildHoleContourMeshes(plate, request).empty());
    // This plate has an outer edge but no hole, so there is nothing to report.
    EXPECT_TRUE(builder.buildHoleContourMeshes(solid, request).empty());
    EXPECT_TRUE(builder.buildHoleContourMeshes(nullptr, request).empty());
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace preview
