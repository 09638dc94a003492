// The 3D pocket's reads of its copy of the models (cam/PocketModels.h, cam/PocketSections.h)
// taken off headless scenes: footprints, work boxes, face selection tests, hole faces and
// outline contours in the frame of the current coordinate node.

#include "SlicerScene.h"

#include <cam/PocketSections.h>
#include <geometry/ContourRebuild.h>
#include <slicer/PocketSnapshot.h>
#include <render/scene/ModelFaceRecords.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace areaslicer {

using glm::dvec2;

// Faces 1 and 2 side by side at z 0, and a triangle whose corners lie on faces 1 and 2.
Mesh *mixedFaceMesh()
{
    auto *g = new Geometry;
    g->position.setData({{0, 0, 0},
                         {1, 0, 0},
                         {0, 1, 0},
                         {2, 0, 0},
                         {3, 0, 0},
                         {2, 1, 0},
                         {4, 0, 0},
                         {5, 0, 0},
                         {4, 1, 0}});
    g->face_id.setData({1, 1, 1, 2, 2, 2, 1, 2, 2});
    g->indices.setData({0, 1, 2, 3, 4, 5, 6, 7, 8});
    return new Mesh(g, nullptr, MeshKind::FaceSelectable);
}

TEST_F(AreaSlicerTest, FootprintTakesSelectedTrianglesOfTheWholeTree)
{
    Mesh *faces = addModel(mixedFaceMesh());
    struct Case
    {
        const char *name;
        std::vector<int> list;
        int current;
        std::size_t points;
        float maxX;
    };
    const Case cases[] = {
        {"void selection: every triangle", {}, -1, 9, 5},
        {"face 1 alone", {1}, -1, 3, 1},
        {"faces 1 and 2: the mixed triangle too", {1, 2}, -1, 9, 5},
        {"current face 2", {}, 2, 3, 3},
        // Face 0 is a face like any other here; no vertex carries it.
        {"current face 0", {}, 0, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        faces->selectedFaces = c.list;
        faces->pickedFace = c.current;
        const Taken t = take(scene, {faces});
        Box3 box;
        const std::vector<dvec2> footprint = t.scene.footprintTriangles(t.at[0], box, true);
        EXPECT_EQ(footprint.size(), c.points);
        EXPECT_EQ(box.max.x, c.maxX);
        EXPECT_EQ(box.isEmpty(), c.points == 0);
    }

    // A shape mesh adds nothing itself, but its model child does, in its own frame; a model
    // mesh without an index list draws no triangles here.
    faces->selectedFaces.clear();
    faces->pickedFace = -1;
    Mesh *shape = addModel(soupMesh(rectangle(-50, -50, 50, 50, 0), {}, MeshKind::Shape), faces);
    Mesh *child = addModel(soupMesh(rectangle(0, 0, 1, 1, 0), {}, MeshKind::Ordinary), shape);
    child->setPosition(glm::vec3(10, 0, 0));
    Mesh *unindexed = addModel(soupMesh(rectangle(0, 0, 1, 1, 7), {}, MeshKind::Ordinary), shape);
    unindexed->geometry->indices.setData({});
    const Taken t = take(scene, {faces});
    Box3 box;
    const std::vector<dvec2> footprint = t.scene.footprintTriangles(t.at[0], box, true);
    ASSERT_EQ(footprint.size(), 15u);
    EXPECT_EQ(footprint[9], dvec2(10, 0));
    EXPECT_EQ(box.max, glm::vec3(11, 1, 0));
}

TEST_F(AreaSlicerTest, FootprintIsInTheWorkFrame)
{
    // Outside the node the mesh stands 5 lower in the work frame.
    std::unique_ptr<Mesh> loose(soupMesh(rectangle(0, 0, 2, 1, 1), {}, MeshKind::Ordinary));
    loose->setPosition(glm::vec3(3, 0, 0));
    loose->updateMatrixWorld();
    const Taken t = take(scene, {loose.get()});
    Box3 box;
    const std::vector<dvec2> work = t.scene.footprintTriangles(t.at[0], box, true);
    ASSERT_EQ(work.size(), 6u);
    EXPECT_EQ(work[1], dvec2(5, 0));
    EXPECT_EQ(box.min, glm::vec3(3, 0, -4));
    Box3 stored;
    EXPECT_EQ(t.scene.footprintTriangles(t.at[0], stored, false)[1], dvec2(2, 0));
}

TEST_F(AreaSlicerTest, RisesAboveNeedsAWholeTriangleStrictlyAbove)
{
    // Face 1 flat at 0, face 2 a triangle from 0 up to 1.
    Mesh *faces =
        addModel(soupMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 1}, {0, 1, 1}},
                          {1, 2}, MeshKind::FaceSelectable));
    Mesh *raised = addModel(soupMesh({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {}, MeshKind::Ordinary));
    struct Case
    {
        const char *name;
        Mesh *mesh;
        std::vector<int> list;
        int current;
        float height;
        bool rises;
    };
    const Case cases[] = {
        {"whole geometry: one corner at the height does not count", faces, {}, -1, -0.5f, true},
        {"touching corner", faces, {}, -1, 0.0f, false},
        {"selected flat face", faces, {1}, -1, -0.1f, true},
        {"selected flat face at the height", faces, {1}, -1, 0.0f, false},
        // Current face 0 is no selection for this test: the whole geometry counts.
        {"current face 0", faces, {}, 0, -0.5f, true},
        {"plain model", raised, {}, -1, 1.9f, true},
        {"plain model below", raised, {}, -1, 2.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.mesh->selectedFaces = c.list;
        c.mesh->pickedFace = c.current;
        const Taken t = take(scene, {c.mesh});
        EXPECT_EQ(t.scene.risesAbove(t.at[0], c.height), c.rises);
    }

    // Without an index list a plain model's positions are its triangles; a face mesh with a
    // selection has no triangle then.
    raised->geometry->indices.setData({});
    faces->geometry->indices.setData({});
    faces->selectedFaces = {1};
    const Taken t = take(scene, {raised, faces});
    EXPECT_TRUE(t.scene.risesAbove(t.at[0], 1.9f));
    EXPECT_FALSE(t.scene.risesAbove(t.at[1], -10.0f));
    EXPECT_FALSE(t.scene.risesAbove(cam::kNoMesh, 0.0f));
}

// An L of area 5 with its notch at (1..3, 1..3).
std::vector<glm::vec3> lShape(float z)
{
    return joined({rectangle(0, 0, 3, 1, z), rectangle(0, 1, 1, 3, z)});
}

// A flat ring of radius 2 to 4 at z 0 (face 1) whose opening is a through hole down to z -5
// (face 2, its inward wall), at (cx, 0).
Mesh *ringWithHoleMesh(float cx)
{
    std::vector<glm::vec3> corners;
    std::vector<int> ids;
    const int n = 32;
    const auto at = [cx](int k, float r, float z) {
        const double a = 2.0 * 3.14159265358979323846 * k / n;
        return glm::vec3(cx + float(r * std::cos(a)), float(r * std::sin(a)), z);
    };
    for (int k = 0; k < n; ++k) {
        for (const glm::vec3 &p : {at(k, 2, 0), at(k, 4, 0), at(k + 1, 4, 0), at(k, 2, 0),
                                   at(k + 1, 4, 0), at(k + 1, 2, 0)})
            corners.push_back(p);
        ids.push_back(1);
        ids.push_back(1);
    }
    for (int k = 0; k < n; ++k) {
        for (const glm::vec3 &p : {at(k, 2, -5), at(k + 1, 2, 0), at(k + 1, 2, -5), at(k, 2, -5),
                                   at(k, 2, 0), at(k + 1, 2, 0)})
            corners.push_back(p);
        ids.push_back(2);
        ids.push_back(2);
    }
    Mesh *mesh = soupMesh(corners, ids, MeshKind::FaceSelectable);
    mesh->faceCount = 2;
    return mesh;
}

TEST_F(AreaSlicerTest, HoleFaceFillsOnlyItsOwnMesh)
{
    // An L-shaped plate beside a ring whose opening is a recognised hole.
    Mesh *plate = addModel(soupMesh(lShape(0), {}, MeshKind::Ordinary));
    Mesh *ring = addModel(ringWithHoleMesh(10.0f));
    ASSERT_TRUE(buildFaceRecordsFromMesh(ring, &scene));
    ring->selectedFaces = {1, 2};
    Taken t = take(scene, {plate, ring});
    ASSERT_TRUE(t.scene.selectionHasHoleFace(t.at[1]));
    const cam::PocketSections sections(t.scene);

    // The regular 32-gons of radius 4 and 2.
    const double outer = 16.0 * 16.0 * std::sin(2.0 * 3.14159265358979323846 / 32.0);
    const double inner = outer / 4.0;
    Box3 box;
    const std::vector<FlaggedContour> filled = sections.outlineContours(t.at, box, false);
    ASSERT_EQ(filled.size(), 2u);
    // Largest first: the ring filled to its hull, then the L with its notch (5), not one hull
    // over both.
    EXPECT_NEAR(std::fabs(signedRingArea(filled[0].points)), outer, 1e-2);
    EXPECT_NEAR(std::fabs(signedRingArea(filled[1].points)), 5.0, 1e-2);
    EXPECT_NEAR(box.min.x, 0.0f, 1e-5f);
    EXPECT_NEAR(box.max.x, 14.0f, 1e-5f);

    Box3 ignoredBox;
    const std::vector<FlaggedContour> plain = sections.outlineContours(t.at, ignoredBox, true);
    double total = 0.0;
    for (const FlaggedContour &c : plain)
        total += signedRingArea(c.points);
    // The ring's opening stays open.
    EXPECT_NEAR(std::fabs(total), outer - inner + 5.0, 2e-2);
}

TEST_F(AreaSlicerTest, OutlineHeightsOfThePocketsCopyOfTheModels)
{
    // What the image tracing outlines models with: the pocket's sections over a copy of them.
    Mesh *low = addModel(soupMesh(rectangle(0, 0, 1, 1, 2), {}, MeshKind::Ordinary));
    Mesh *high = addModel(soupMesh(joined({rectangle(3, 0, 4, 1, 3), rectangle(3, 0, 4, 1, 6)}), {},
                                   MeshKind::Ordinary));
    std::vector<std::size_t> taken;
    cam::PocketScene copy = slicer::pocketSceneOf(&scene, {low, high}, taken);
    float bottom = 1.0f, top = 1.0f;
    EXPECT_EQ(cam::PocketSections(copy).outlineContoursWithHeights(taken, bottom, top).size(), 2u);
    EXPECT_EQ(bottom, 0.0f) << "the bottom never rises above 0";
    EXPECT_EQ(top, 6.0f);
    std::unique_ptr<Mesh> empty(new Mesh("group"));
    copy = slicer::pocketSceneOf(&scene, {empty.get()}, taken);
    EXPECT_TRUE(cam::PocketSections(copy).outlineContoursWithHeights(taken, bottom, top).empty());
    EXPECT_EQ(top, -1.0f);
}

TEST_F(AreaSlicerTest, MergedOutlinesDropSlivers)
{
    // A 1 x 1 square, a 0.1 x 0.04 sliver and a 0.1 x 0.06 one.
    Mesh *mesh =
        addModel(soupMesh(joined({rectangle(0, 0, 1, 1, 0), rectangle(5, 0, 5.1f, 0.04f, 0),
                                  rectangle(8, 0, 8.1f, 0.06f, 0)}),
                          {}, MeshKind::Ordinary));
    Taken t = take(scene, {mesh});
    Box3 box;
    const std::vector<FlaggedContour> merged =
        cam::PocketSections(t.scene).mergedOutlineContours(t.at, box);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_NEAR(signedRingArea(merged[0].points), 1.0, 1e-6);
    EXPECT_NEAR(signedRingArea(merged[1].points), 0.006, 1e-4);
    EXPECT_EQ(box.max.x, 8.1f);
}

TEST_F(AreaSlicerTest, InnerAndCrossingMeshesOfARegion)
{
    const Box3 region = Box3::fromPoints({0, 0, 0}, {10, 10, 5});
    Mesh *inside = addModel(soupMesh(joined({rectangle(2, 2, 3, 3, 0), rectangle(2, 2, 3, 3, 2)}),
                                     {}, MeshKind::Ordinary));
    Mesh *sunk =
        addModel(soupMesh(joined({rectangle(5, 5, 6, 6, -0.0005f), rectangle(5, 5, 6, 6, 2)}), {},
                          MeshKind::Ordinary));
    Mesh *across = addModel(soupMesh(joined({rectangle(8, 2, 12, 3, 0), rectangle(8, 2, 12, 3, 2)}),
                                     {}, MeshKind::Ordinary));
    Mesh *sameXY = addModel(
        soupMesh(joined({rectangle(0.0005f, 0, 10, 10.0005f, 0), rectangle(0, 0, 10, 10, 2)}), {},
                 MeshKind::Ordinary));

    Taken t = take(scene, {inside, sunk, across, sameXY});
    const cam::PocketSections sections(t.scene);
    const std::vector<FlaggedContour> inner =
        sections.innerMeshOutlines({t.at[0], t.at[1], t.at[2]}, region);
    ASSERT_EQ(inner.size(), 1u) << "a bottom 0.0005 below the region's is outside";
    EXPECT_EQ(inner[0].bounds.min.x, 2.0f);

    std::vector<FlaggedContour> crossing{FlaggedContour({{0, 0}, {1, 1}})};
    const std::vector<FlaggedContour> inner2 =
        sections.innerAndCrossingOutlines(t.at, {t.at[0]}, crossing, region);
    ASSERT_EQ(inner2.size(), 1u);
    EXPECT_EQ(inner2[0].bounds.min.x, 5.0f);
    ASSERT_EQ(crossing.size(), 1u) << "the old content goes; the region-sized mesh is neither";
    EXPECT_EQ(crossing[0].bounds.max.x, 12.0f);
}

} // namespace areaslicer

namespace areaslicer {

// A blind hole of radius 2, 5 deep: face 1 its inward wall, face 2 its upward floor.
Mesh *blindHoleMesh()
{
    std::vector<glm::vec3> corners;
    std::vector<int> ids;
    const int n = 32;
    const auto at = [](int k, float z) {
        const double a = 2.0 * 3.14159265358979323846 * k / n;
        return glm::vec3(float(2 * std::cos(a)), float(2 * std::sin(a)), z);
    };
    for (int k = 0; k < n; ++k) {
        for (const glm::vec3 &p :
             {at(k, 0), at(k + 1, 5), at(k + 1, 0), at(k, 0), at(k, 5), at(k + 1, 5)})
            corners.push_back(p);
        ids.push_back(1);
        ids.push_back(1);
    }
    for (int k = 0; k < n; ++k) {
        for (const glm::vec3 &p : {glm::vec3(0, 0, 0), at(k, 0), at(k + 1, 0)})
            corners.push_back(p);
        ids.push_back(2);
    }
    Mesh *mesh = soupMesh(corners, ids, MeshKind::FaceSelectable);
    mesh->faceCount = 2;
    return mesh;
}

TEST_F(AreaSlicerTest, DefaultRecordsKnowTheRecognisedHoles)
{
    Mesh *hole = addModel(blindHoleMesh());
    hole->selectedFaces = {1};
    // Without records the triangles know no holes.
    EXPECT_FALSE(take(scene, {hole}).scene.selectionHasHoleFace(0));
    ASSERT_TRUE(buildFaceRecordsFromMesh(hole, &scene));
    struct Case
    {
        const char *name;
        std::vector<int> list;
        int current;
        bool hole;
    };
    const Case cases[] = {
        {"the wall", {1}, -1, true},
        {"the floor", {2}, -1, false},
        {"the wall as the current face", {}, 1, true},
        {"nothing selected", {}, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hole->selectedFaces = c.list;
        hole->pickedFace = c.current;
        const Taken t = take(scene, {hole});
        EXPECT_EQ(t.scene.selectionHasHoleFace(t.at[0]), c.hole);
    }
    EXPECT_FALSE(take(scene, {}).scene.selectionHasHoleFace(cam::kNoMesh));

    const Taken t = take(scene, {hole});
    const std::vector<cam::WorkFace> faces = t.scene.faces(t.at[0]);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].surfaceKind, 1u);
    EXPECT_EQ(faces[0].holeNumber, 1);
    EXPECT_NEAR(faces[0].highZ - faces[0].lowZ, 5.0, 1e-5);
    EXPECT_EQ(faces[1].surfaceKind, 0u);
    EXPECT_FALSE(faces[1].hole);
    EXPECT_NEAR(faces[1].direction.z, 1.0f, 1e-5f);

    // Drilled from the side the wall is no hole along the work frame's z.
    hole->setMatrix(glm::rotate(glm::mat4(1.0f), 1.5707963f, glm::vec3(1, 0, 0)), false);
    const Taken turned = take(scene, {hole});
    const std::vector<cam::WorkFace> sideways = turned.scene.faces(turned.at[0]);
    ASSERT_EQ(sideways.size(), 2u);
    EXPECT_FALSE(sideways[0].hole);
}

} // namespace areaslicer
