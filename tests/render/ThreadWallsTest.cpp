// Thread walls and chooser counts on hand-made face records: the wall rules (closing round the
// axis, equal radii, touching neighbours) and the counts per kind.

#include "SceneFixture.h"

#include <render/scene/FeatureCounts.h>
#include <render/scene/internal/FeaturePicking.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/ThreadWalls.h>
#include <render/scene/VerticalWalls.h>
#include <render/scene/FeatureSummary.h>
#include <render/scene/internal/ObjectCollectors.h>
#include <render/scene/PocketFloors.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace {

constexpr double kHalfTurn = 3.14159265358979323846; // pi

struct WallFace
{
    SurfaceKind kind;
    bool inward;
    double radius;
    double lo, hi;
    double span;
    glm::vec3 point{0.0f};
    std::int32_t holeGroup = -1;
    glm::vec3 axis{0.0f, 0.0f, 1.0f};
};

} // namespace

class ThreadWallsTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        matching().useTopShading = false;
        matching().active = true;
        // The models stand for STEP parts whose exact shading covers the faces in `shaded`.
        scene->faceFeatureSources.isProjectFile = [](const std::string &) { return true; };
        scene->faceFeatureSources.shadeFromStep =
            [this](const std::string &, std::vector<FaceRecord> &records,
                   const std::vector<std::vector<std::int32_t>> &, const features::UcsTransform &,
                   double, double, const std::vector<std::int32_t> &) {
                for (FaceRecord &r : records)
                    r.topShaded = shaded.count(r.faceId) > 0;
                return true;
            };
    }
    void TearDown() override { SceneTest::TearDown(); }

    // A model whose face k + 1 is faces[k], with the neighbour lists given.
    Mesh *addModel(const std::vector<WallFace> &faces,
                   const std::vector<std::vector<std::int32_t>> &neighbours)
    {
        auto *mesh = new Mesh("part.step", nullptr, MeshKind::FaceSelectable);
        for (std::size_t k = 0; k < faces.size(); ++k) {
            FaceRecord r;
            r.faceId = static_cast<std::int32_t>(k + 1);
            r.surfaceKind = faces[k].kind;
            r.axis = faces[k].axis;
            r.axisPoint = faces[k].point;
            r.radius = faces[k].radius;
            r.facesInward = faces[k].inward;
            mesh->faceRecords.push_back(r);
        }
        mesh->faceAdjacency = neighbours;
        mesh->faceAdjacency.resize(faces.size());
        EXPECT_TRUE(scene->add(mesh));
        EXPECT_TRUE(updateMeshUcsFaces(mesh, scene.get()));
        for (std::size_t k = 0; k < faces.size(); ++k) {
            FaceRecord &u = mesh->ucsFaceRecords[k];
            u.axialMin = u.zMin = faces[k].lo;
            u.axialMax = u.zMax = faces[k].hi;
            u.height = faces[k].hi - faces[k].lo;
            u.angularSpan = faces[k].span;
            u.isHoleFace = faces[k].holeGroup > 0;
            u.holeGroup = faces[k].holeGroup;
            u.holeRadius = faces[k].holeGroup > 0 ? faces[k].radius : 0.0;
            u.centroid.z = static_cast<float>((faces[k].lo + faces[k].hi) / 2);
        }
        return mesh;
    }

    // Gives the model triangles without an index list, corner k on face ids[k].
    static void giveTriangles(Mesh *m, const std::vector<glm::vec3> &corners,
                              const std::vector<float> &ids)
    {
        auto *g = new Geometry();
        g->position.setData(corners);
        g->face_id.setData(ids);
        g->face_id.enabled = true;
        m->setGeometry(g);
    }

    static void setBox(Mesh *m, std::int32_t id, glm::dvec3 lo, glm::dvec3 hi)
    {
        FaceRecord &r = m->ucsFaceRecords[static_cast<std::size_t>(id - 1)];
        r.boxMin = lo;
        r.boxMax = hi;
        r.boxValid = true;
    }

    // The choice of the scene's models and the settings it matches with.
    features::FeatureCache &choice() { return scene->featureCache; }
    features::FaceMatchSettings &matching() { return scene->featureCache.settings; }
    std::set<std::int32_t> shaded;
};

TEST_F(ThreadWallsTest, OutwardWallsCloseRoundTheirAxisAndJoinOnlyTouchingEqualFaces)
{
    const glm::vec3 far(40, 0, 0);
    Mesh *m = addModel(
        {
            {SurfaceKind::Cylinder, false, 5.0, 0, 10, kHalfTurn},            // 1: half of a boss
            {SurfaceKind::Cylinder, false, 5.0, 0, 10, kHalfTurn},            // 2: the other half
            {SurfaceKind::Cylinder, false, 5.0, 0, 10, kHalfTurn * 0.9, far}, // 3: an open boss
            {SurfaceKind::Cylinder, false, 5.0, 0, 0.005, 2 * kHalfTurn},     // 4: too low
            {SurfaceKind::Cylinder, true, 3.0, 0, 10, 2 * kHalfTurn, {}, 1},  // 5: a hole
            {SurfaceKind::Cylinder, false, 5.0, 20, 30, 2 * kHalfTurn, {0, 60, 0}},   // 6
            {SurfaceKind::Cylinder, false, 5.004, 30, 40, 2 * kHalfTurn, {0, 60, 0}}, // 7: joins 6
            {SurfaceKind::Cylinder, false, 5.0, 20, 30, 2 * kHalfTurn, {0, 90, 0}},   // 8
            {SurfaceKind::Cylinder, false, 5.2, 30, 40, 2 * kHalfTurn, {0, 90, 0}},   // 9: apart
        },
        {{2}, {1}, {}, {}, {}, {7}, {6}, {9}, {8}});
    const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(m, scene.get());
    std::vector<std::vector<std::int32_t>> faces;
    for (const ThreadWallGroup &w : walls)
        faces.push_back(w.faces);
    EXPECT_EQ(faces, (std::vector<std::vector<std::int32_t>>{{1, 2}, {5}, {6, 7}, {8}, {9}}));
    ASSERT_EQ(walls.size(), 5u);
    EXPECT_FALSE(walls[0].fromHole);
    EXPECT_TRUE(walls[0].hasAxis);
    EXPECT_TRUE(walls[1].fromHole);
    EXPECT_EQ(walls[1].holeGroup, 1);
    EXPECT_DOUBLE_EQ(walls[1].radius, 3.0);
    EXPECT_DOUBLE_EQ(walls[2].axialMin, 20.0);
    EXPECT_DOUBLE_EQ(walls[2].axialMax, 40.0);

    // Coaxial outward faces that touch nothing of the wall never join it.
    m->faceAdjacency[0].clear();
    m->faceAdjacency[1].clear();
    for (const ThreadWallGroup &w : buildThreadWallGroups(m, scene.get()))
        EXPECT_NE(w.faces, (std::vector<std::int32_t>{1, 2}));

    EXPECT_TRUE(buildThreadWallGroups(nullptr, scene.get()).empty());
}

TEST_F(ThreadWallsTest, CountsFollowTheChooserKind)
{
    // Faces 3-6 one hole (group 1; 3-4-5-6 in a row), 7-9 another (group 2), 10-12 plain.
    Mesh *m = addModel(
        {
            {SurfaceKind::Plane, false, 0, 0, 0, 0},
            {SurfaceKind::Plane, false, 0, 0, 0, 0},
            {SurfaceKind::Cylinder, true, 2, 0, 2, 2 * kHalfTurn, {}, 1},
            {SurfaceKind::Cylinder, true, 2, 2, 4, 2 * kHalfTurn, {}, 1},
            {SurfaceKind::Cylinder, true, 2, 4, 6, 2 * kHalfTurn, {}, 1},
            {SurfaceKind::Cylinder, true, 2, 6, 8, 2 * kHalfTurn, {}, 1},
            {SurfaceKind::Cylinder, true, 3, 0, 5, 2 * kHalfTurn, {10, 0, 0}, 2},
            {SurfaceKind::Cylinder, true, 3, 0, 5, 2 * kHalfTurn, {10, 0, 0}, 2},
            {SurfaceKind::Cylinder, true, 3, 0, 5, 2 * kHalfTurn, {10, 0, 0}, 2},
            {SurfaceKind::Plane, false, 0, 0, 0, 0},
            {SurfaceKind::Plane, false, 0, 0, 0, 0},
            {SurfaceKind::Plane, false, 0, 0, 0, 0},
        },
        {{}, {}, {4}, {3, 5}, {4, 6}, {5}});
    const std::string id = m->id;
    struct Row
    {
        ChooserCountKind kind;
        features::FaceIdSet set;
        std::int32_t expected;
    };
    const std::vector<Row> rows{
        {ChooserCountKind::HoleFeatureCount, {{id, {7, 8, 9, 12}}}, 2},
        {ChooserCountKind::HoleFeatureCount, {{id, {12, 12, 12, 0, -1}}}, 1},
        {ChooserCountKind::FaceCount, {{id, {7, 8, 9, 12, 9}}}, 4},
        {ChooserCountKind::FaceCount, {{"", {1, 2}}}, 2},
        {ChooserCountKind::ThreadFeatureCount, {{id, {3, 6}}}, 2},
        {ChooserCountKind::ThreadFeatureCount, {{id, {3, 4, 5, 6}}}, 1},
        {ChooserCountKind::ThreadFeatureCount, {{id, {3, 4, 7, 11}}}, 3},
        {ChooserCountKind::HoleFeatureCount, {{"gone", {1, 2, 3}}}, 3},
    };
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(countSelectedFeatures(scene.get(), rows[k].kind, {}, rows[k].set, 5, 0),
                  rows[k].expected)
            << k;
    // Holes are counted once; an entry without a name is no mesh.
    EXPECT_EQ(countFeatures(scene.get(), {{"", {1, 2}}}, true), 0);
    // Nothing chosen: the operation's stored count, else the objects.
    EXPECT_EQ(countSelectedFeatures(scene.get(), ChooserCountKind::FaceCount, {}, {}, 5, 0), 5);
    EXPECT_EQ(countSelectedFeatures(scene.get(), ChooserCountKind::FaceCount, {}, {}, 5, 7), 7);
    // The meshes' own selections when no face set is given; a mesh listed twice counts once.
    m->selectedFaces = {4, 5, 9, 12};
    EXPECT_EQ(
        countSelectedFeatures(scene.get(), ChooserCountKind::HoleFeatureCount, {m, m}, {}, 0, 0),
        3);
    choice().resetWith(true, false, false, false);
    choice().markSelectionChanged();
    EXPECT_EQ(countSelectedFeatures(scene.get(), ChooserCountKind::FaceCount, {m}, {}, 0, 9), 3);
}

TEST_F(ThreadWallsTest, SurfacePicksGrowIntoChainsAndFeatures)
{
    const glm::vec3 up(0, 0, 1), down(0, 0, -1), side(1, 0, 0);
    const auto plane = [](double z, glm::vec3 n) {
        return WallFace{SurfaceKind::Plane, false, 0, z, z, 0, {}, -1, n};
    };
    const auto wall = [&](glm::vec3 n) {
        return WallFace{SurfaceKind::Plane, false, 0, 0, 10, 0, {}, -1, n};
    };
    // A pocket: floor 1, walls 2-4 round it, top 5; another floor 6 and the bottom 7.
    Mesh *m = addModel({plane(0, up), wall(side), wall(glm::vec3(0, 1, 0)), wall(-side),
                        plane(10, up), plane(0.005, up), plane(-5, down)},
                       {{2, 3, 4}, {1, 3, 5}, {1, 2, 4, 5}, {1, 3, 5}, {2, 3, 4}, {}, {}});
    SceneFeatureRecognition recognition([this] { return scene.get(); });
    choice().resetKeep(true);
    std::vector<Mesh *> affected;

    matching().chainSelection = true;
    m->pickedFace = 2;
    ASSERT_TRUE(recognition.selectPickedFeature(m, affected));
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(affected, std::vector<Mesh *>{m});
    EXPECT_TRUE(choice().isSelectionChanged());

    // An extending click on a chain face takes the chain out, not the faces added otherwise.
    m->selectedFaces = {1, 2, 3, 4};
    m->pickedFace = 3;
    ASSERT_TRUE(recognition.removePickedFeature(m, affected));
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{1}));
    EXPECT_EQ(m->pickedFace, 1);

    // Floors at the picked height, by the height tolerance.
    matching().chainSelection = false;
    matching().featureSelection = true;
    matching().featureHeightTolerance = 0.01;
    m->pickedFace = 1;
    ASSERT_TRUE(recognition.selectPickedFeature(m, affected));
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{1, 6}));
    matching().featureHeightTolerance = 159.0;
    ASSERT_TRUE(recognition.selectPickedFeature(m, affected));
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{1, 5, 6}));
    // A vertical plane and the part's bottom match nothing else.
    m->pickedFace = 2;
    ASSERT_TRUE(recognition.selectPickedFeature(m, affected));
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{2}));
    m->pickedFace = 7;
    ASSERT_TRUE(recognition.selectPickedFeature(m, affected));
    EXPECT_EQ(m->selectedFaces, (std::vector<int>{7}));
}

TEST_F(ThreadWallsTest, SameBoundsFindsTurnedBoxesInEveryModel)
{
    const WallFace floor{SurfaceKind::Plane, false, 0, 0, 0, 0};
    Mesh *a = addModel({floor, floor}, {});
    Mesh *b = addModel({floor, floor}, {});
    setBox(a, 1, {0, 0, 0}, {10, 20, 0});
    setBox(a, 2, {0, 0, 0}, {10, 20.002, 0});
    setBox(b, 1, {50, 0, 0}, {70, 10, 0});
    setBox(b, 2, {50, 0, 1}, {70, 10, 1});
    choice().resetKeep(true);
    choice().setSameBounds(false, true);
    SceneFeatureRecognition recognition([this] { return scene.get(); });

    std::vector<Mesh *> affected;
    a->pickedFace = 1;
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(a->selectedFaces, (std::vector<int>{1}));
    EXPECT_EQ(b->selectedFaces, (std::vector<int>{1, 2}));
    EXPECT_EQ(affected, (std::vector<Mesh *>{a, b}));

    // With the centre height as well, b's raised face drops out; removing empties both.
    choice().setSameBounds(true, true);
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(b->selectedFaces, (std::vector<int>{1}));
    a->pickedFace = 1;
    ASSERT_TRUE(recognition.removePickedFeature(a, affected));
    EXPECT_TRUE(a->selectedFaces.empty());
    EXPECT_TRUE(b->selectedFaces.empty());
    EXPECT_TRUE(affected.empty());
}

TEST_F(ThreadWallsTest, WallFacesStandWithinTheVerticalAngle)
{
    const double lean = 0.9 * 0.017453292519943295;
    struct Row
    {
        SurfaceKind kind;
        glm::vec3 axis;
        double semiAngleDegrees;
        double verticalAngle;
        bool narrowCones;
        bool wall;
    };
    const std::vector<Row> rows{
        {SurfaceKind::Cylinder,
         {float(std::sin(lean)), 0, float(std::cos(lean))},
         0,
         1.0,
         true,
         true},
        {SurfaceKind::Cylinder,
         {float(std::sin(lean)), 0, float(std::cos(lean))},
         0,
         0.5,
         true,
         false},
        {SurfaceKind::Plane, {0.99995f, 0, 0.01f}, 0, 1.0, true, true},
        {SurfaceKind::Plane, {0, 0, 1}, 0, 1.0, true, false},
        {SurfaceKind::Cone, {0, 0, 1}, 0.5, 1.0, true, true},
        {SurfaceKind::Cone, {0, 0, 1}, 0.5, 1.0, false, false},
        {SurfaceKind::Cone, {0, 0, 1}, 5.0, 1.0, true, false},
        {SurfaceKind::Sphere, {0, 0, 1}, 0, 1.0, true, false},
    };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        FaceRecord r;
        r.faceId = 1;
        r.surfaceKind = rows[k].kind;
        r.axis = rows[k].axis;
        r.semiAngle = rows[k].semiAngleDegrees * 0.017453292519943295;
        matching().verticalAngle = rows[k].verticalAngle;
        WallCollectOptions options;
        options.allowNarrowCones = rows[k].narrowCones;
        WallKind kind;
        bool narrow = false;
        EXPECT_EQ(features::isWallFace(r, options, matching(), kind, narrow), rows[k].wall) << k;
        EXPECT_EQ(narrow, rows[k].kind == SurfaceKind::Cone && rows[k].narrowCones &&
                              rows[k].semiAngleDegrees < 1.0)
            << k;
    }
}

// Face ids come from scene files too: ids that are not finite whole numbers name no face, and
// a mesh without an index list takes its vertices in threes.
TEST_F(ThreadWallsTest, StoredFaceIdsThatAreNoWholeNumbersNameNoFace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mesh *mesh = faceNumberedMesh(
        "Faces", {{0, 0, 0}, {1, 0, 0}, {0, 0, 5}, {0, 0, -9}, {1, 0, 9}, {0, 1, 9}}, {},
        {1, 1, 1, nan, 3.0e9f, 1.5f}, 1);
    FaceRecord r;
    r.faceId = 1;
    r.surfaceKind = SurfaceKind::Plane;
    r.axis = glm::vec3(0, 1, 0);
    mesh->faceRecords.push_back(r);
    mesh->faceAdjacency.resize(1);
    ASSERT_TRUE(scene->add(mesh));
    double lo = 0, hi = 0;
    ASSERT_TRUE(faceHeightRange(mesh, 1, glm::mat4(1.0f), lo, hi));
    EXPECT_DOUBLE_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 5.0);
    EXPECT_FALSE(faceHeightRange(mesh, 2, glm::mat4(1.0f), lo, hi));
    // No hole, no outline, and nothing read past the face.
    EXPECT_TRUE(recognizedFeatureList(scene.get(), {{mesh->id, {1, 2}}}).empty());
}

// A pocket 20 x 10 x 5 of a mesh without an index list (its vertices taken in threes): one
// floor with its four walls, which also lie along its outline.
TEST_F(ThreadWallsTest, PocketFloorOfAMeshWithoutIndices)
{
    std::vector<glm::vec3> p;
    std::vector<float> ids;
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float id) {
        for (const glm::vec3 &v : {a, b, c, a, c, d}) {
            p.push_back(v);
            ids.push_back(id);
        }
    };
    quad({0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, 1);
    quad({0, 0, 0}, {20, 0, 0}, {20, 0, 5}, {0, 0, 5}, 2);
    quad({20, 0, 0}, {20, 10, 0}, {20, 10, 5}, {20, 0, 5}, 3);
    quad({0, 10, 0}, {20, 10, 0}, {20, 10, 5}, {0, 10, 5}, 4);
    quad({0, 0, 0}, {0, 10, 0}, {0, 10, 5}, {0, 0, 5}, 5);
    Mesh *mesh = faceNumberedMesh("Faces", p, {}, ids, 5);
    const glm::vec3 normals[] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
    for (std::int32_t k = 0; k < 5; ++k) {
        FaceRecord r;
        r.faceId = k + 1;
        r.surfaceKind = SurfaceKind::Plane;
        r.axis = normals[k];
        mesh->faceRecords.push_back(r);
    }
    mesh->faceAdjacency = {{2, 3, 4, 5}, {1, 3, 5}, {1, 2, 4}, {1, 3, 5}, {1, 2, 4}};
    ASSERT_TRUE(scene->add(mesh));
    const std::vector<PocketFloor> floors = pocketFloors(mesh, scene.get(), {3, 1, 2}, true);
    ASSERT_EQ(floors.size(), 1u);
    EXPECT_EQ(floors[0].faceIds, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(floors[0].wallFaceIds, (std::vector<std::int32_t>{2, 3, 4, 5}));
    EXPECT_DOUBLE_EQ(floors[0].width, 10.0);
    EXPECT_DOUBLE_EQ(floors[0].depth, 5.0);
    EXPECT_FALSE(floors[0].isHoleBottom);

    // The walls along the pocket's outline, read the same way; a hidden model has none.
    const std::vector<glm::dvec2> outline{{0, 0}, {20, 0}, {20, 10}, {0, 10}};
    const features::FaceIdSet along =
        collectWallFacesNearContour(scene.get(), mesh->id, outline, 0.5);
    ASSERT_EQ(along.count(mesh->id), 1u);
    EXPECT_EQ(along.at(mesh->id), (std::vector<std::int32_t>{2, 3, 4, 5}));
    mesh->visible = false;
    EXPECT_TRUE(collectWallFacesNearContour(scene.get(), mesh->id, outline, 0.5).empty());
}

// What the wall options keep, on hand-made faces whose triangles give their heights: merging
// across kinds, closure, the 3.2 hole size rule, heights and the full-height rule; and the
// tallest wall of a choice of them.
TEST_F(ThreadWallsTest, WallOptionsKeepTheWallsTheyAllow)
{
    const std::vector<WallFace> faces{
        {SurfaceKind::Plane, false, 0, 0, 10, 0, {}, -1, {1, 0, 0}},        // 1: a side
        {SurfaceKind::Cylinder, false, 5.0, 0, 10, kHalfTurn, {20, 0, 0}},  // 2: half round, on 1
        {SurfaceKind::Cylinder, true, 1.5975, 2, 10, 2 * kHalfTurn, {}, 1}, // 3: 3.195 hole
        {SurfaceKind::Cylinder, true, 1.59, 2, 10, 2 * kHalfTurn, {}, 2},   // 4: 3.18 hole
        {SurfaceKind::Cylinder, true, 1.645, 2, 10, 2 * kHalfTurn, {}, 3},  // 5: 3.29 hole
        {SurfaceKind::Cylinder, false, 5.0, 0, 10, 6.24, {40, 0, 0}},       // 6: a closed boss
        {SurfaceKind::Cylinder, true, 3.0, 0, 10, 2 * kHalfTurn, {}, 4},    // 7: 6 through hole
        {SurfaceKind::Plane, false, 0, 3, 3, 0, {}, -1, {0, 1, 0}},         // 8: no height
    };
    Mesh *m = addModel(faces, {{2}, {1}});
    std::vector<glm::vec3> corners;
    std::vector<float> ids;
    for (std::size_t k = 0; k < faces.size(); ++k)
        for (const glm::vec3 &p :
             {glm::vec3(0, 0, float(faces[k].lo)), glm::vec3(1, 0, float(faces[k].lo)),
              glm::vec3(0, 0, float(faces[k].hi))}) {
            corners.push_back(p);
            ids.push_back(float(k + 1));
        }
    giveTriangles(m, corners, ids);
    m->faceCount = int(faces.size());

    struct Row
    {
        const char *what;
        std::function<void(WallCollectOptions &)> change;
        std::vector<std::int32_t> firstFaces;
    };
    const std::vector<Row> rows{
        {"defaults", [](WallCollectOptions &) {}, {1, 3, 5, 6, 7, 8}},
        {"holes from 3.3", [](WallCollectOptions &o) { o.minHoleDiameter = 3.3; }, {1, 6, 7, 8}},
        {"no hole size rule",
         [](WallCollectOptions &o) { o.filterHoleDiameter = false; },
         {1, 3, 4, 5, 6, 7, 8}},
        {"any height, but measured",
         [](WallCollectOptions &o) {
             o.filterHeight = true;
             o.maxHeight = -1.0;
         },
         {1, 3, 5, 6, 7}},
        {"not the full height",
         [](WallCollectOptions &o) { o.excludeFullHeight = true; },
         {3, 5, 7, 8}},
        {"closed only", [](WallCollectOptions &o) { o.allowOpen = false; }, {3, 5, 6, 7}},
        {"open only", [](WallCollectOptions &o) { o.allowClosed = false; }, {1, 8}},
        {"no hole walls", [](WallCollectOptions &o) { o.allowHoleWall = false; }, {1, 6, 8}},
        {"side left out",
         [m](WallCollectOptions &o) { o.excludedFaces[m->id] = {1}; },
         {2, 3, 5, 6, 7, 8}},
    };
    for (const Row &row : rows) {
        WallCollectOptions options;
        options.useTopShading = false;
        options.dropShaded = false;
        row.change(options);
        std::vector<std::int32_t> first;
        for (const WallFeature &w : collectAllWalls(m, scene.get(), options))
            first.push_back(w.faceId);
        EXPECT_EQ(first, row.firstFaces) << row.what;
    }

    WallCollectOptions plain;
    plain.useTopShading = false;
    plain.dropShaded = false;
    const std::vector<WallFeature> walls = collectAllWalls(m, scene.get(), plain);
    ASSERT_EQ(walls.size(), 6u);
    // The side and the half round merge and keep the side's kind; the boss closes round.
    EXPECT_EQ(walls[0].faceIds, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(walls[0].kind, WallKind::PlanarWall);
    EXPECT_DOUBLE_EQ(walls[0].height, 10.0);
    EXPECT_EQ(walls[3].kind, WallKind::CylinderWall);
    EXPECT_TRUE(walls[3].isClosed);
    EXPECT_FALSE(walls[5].hasHeightRange);
    ASSERT_TRUE(walls[1].hasDiameter);
    EXPECT_NEAR(walls[1].diameter, 3.195, 1e-5);
    // Alone, the half round is an open outer cylinder.
    WallCollectOptions without = plain;
    without.excludedFaces[m->id] = {1};
    const std::vector<WallFeature> half = collectAllWalls(m, scene.get(), without);
    ASSERT_FALSE(half.empty());
    EXPECT_EQ(half[0].kind, WallKind::CylinderWall);
    EXPECT_FALSE(half[0].isClosed);

    // The tallest wall of a selection: ties keep the first; only a closed hole wall gives
    // its diameter.
    struct Tallest
    {
        std::vector<std::int32_t> chosen;
        std::int32_t faceId;
        double height, holeDiameter;
    };
    for (const Tallest &t : std::vector<Tallest>{
             {{8, 7, 6, 5, 4, 3, 2, 1}, 1, 10.0, 0.0},
             {{3, 7}, 7, 10.0, 6.0},
             {{5, 3}, 3, 8.0, 3.195},
         }) {
        const features::FaceIdSet set{{m->id, t.chosen}};
        const TallestWallPick pick = pickTallestWall(scene.get(), set, plain);
        ASSERT_TRUE(pick.found) << t.faceId;
        EXPECT_EQ(pick.wall.faceId, t.faceId);
        EXPECT_EQ(pick.mesh, m);
        const TallestWall measured = measureTallestWallWith(scene.get(), set, plain);
        EXPECT_DOUBLE_EQ(measured.height, t.height) << t.faceId;
        EXPECT_NEAR(measured.holeDiameter, t.holeDiameter, 1e-5) << t.faceId;
    }
    EXPECT_FALSE(measureTallestWallWith(scene.get(), {{m->id, {8}}}, plain).found);
    EXPECT_FALSE(measureTallestWallWith(scene.get(), {}, plain).found);
}

// A hole's bottom outline: corners closer than 0.0001 in plan are one point, the points run
// counter-clockwise round their centre, and points on one line make no outline.
TEST_F(ThreadWallsTest, HoleOutlinePointsMergeAndCollinearOnesMakeNone)
{
    Mesh *m = addModel({{SurfaceKind::Cylinder, true, 2.0, 0, 5, 2 * kHalfTurn, {}, 1}}, {{}});
    m->faceCount = 1;
    const glm::vec3 top(0, 0, 5);
    giveTriangles(
        m, {{2, 0, 0}, {0, 2, 0}, top, {-2, 0, 0}, {0, -2, 0}, top, {2.00004f, 0, 0}, top, top},
        std::vector<float>(9, 1.0f));
    const std::vector<RecognisedHoleOutline> outlines =
        recognizedFeatureList(scene.get(), {{m->id, {1, 1}}});
    ASSERT_EQ(outlines.size(), 1u);
    const RecognisedHoleOutline &o = outlines[0];
    EXPECT_EQ(o.holeGroup, 1);
    EXPECT_DOUBLE_EQ(o.bottomZ, 0.0);
    ASSERT_EQ(o.points.size(), 4u);
    const std::vector<glm::vec2> expected{{0, -2}, {2.00004f, 0}, {0, 2}, {-2, 0}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_FLOAT_EQ(o.points[k].x, expected[k].x) << k;
        EXPECT_FLOAT_EQ(o.points[k].y, expected[k].y) << k;
        EXPECT_FLOAT_EQ(o.points[k].z, 0.0f) << k;
    }

    giveTriangles(m, {{1, 0, 0}, {2, 0, 0}, top, {3, 0, 0}, top, top}, std::vector<float>(6, 1.0f));
    EXPECT_TRUE(recognizedFeatureList(scene.get(), {{m->id, {1}}}).empty());
}

// A hole group is a wall to thread only when every face of it stands: a countersink's cone
// keeps its hole from being one; a near-vertical cone does not.
TEST_F(ThreadWallsTest, HoleWallsNeedEveryFaceOfTheHoleToStand)
{
    struct Row
    {
        const char *name;
        SurfaceKind secondKind;
        double semiAngleDegrees;
        bool wall;
    };
    const Row rows[] = {
        {"two cylinders", SurfaceKind::Cylinder, 0.0, true},
        {"near-vertical cone", SurfaceKind::Cone, 0.5, true},
        {"cone at the limit", SurfaceKind::Cone, 1.0, false},
        {"countersink", SurfaceKind::Cone, 45.0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Mesh *m = addModel({{SurfaceKind::Cylinder, true, 3.0, 0, 5, 2 * kHalfTurn, {}, 1},
                            {row.secondKind, true, 3.0, 5, 8, 2 * kHalfTurn, {}, 1}},
                           {{2}, {1}});
        m->ucsFaceRecords[1].semiAngle = row.semiAngleDegrees * 0.017453292519943295;
        // The hole's radius, not the faces' mean, is the wall's.
        m->ucsFaceRecords[0].holeRadius = 3.05;
        const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(m, scene.get());
        ASSERT_EQ(walls.size(), row.wall ? 1u : 0u);
        if (row.wall) {
            EXPECT_EQ(walls[0].faces, (std::vector<std::int32_t>{1, 2}));
            EXPECT_TRUE(walls[0].fromHole);
            EXPECT_DOUBLE_EQ(walls[0].radius, 3.05);
            EXPECT_DOUBLE_EQ(walls[0].axialMax, 8.0);
        }
    }
}

// Each scene owns the choice on its models: what a choice on another scene starts, switches
// or excludes is not seen by this one's recognition or by the view picking on it.
TEST_F(ThreadWallsTest, AnotherScenesChoiceIsNotSeenHere)
{
    Mesh *m = addModel({{SurfaceKind::Cylinder, true, 3.0, 0, 5, 2 * kHalfTurn, {}, 1},
                        {SurfaceKind::Cylinder, true, 3.0, 0, 5, 2 * kHalfTurn, {10, 0, 0}, 2},
                        {SurfaceKind::Cylinder, true, 4.0, 0, 5, 2 * kHalfTurn, {20, 0, 0}, 3}},
                       {});
    for (FaceRecord &r : m->ucsFaceRecords)
        r.holeDepth = r.height;
    const FaceRecord reference = m->ucsFaceRecords[0];

    Scene other;
    other.featureCache.resetForHoles(true, false, false, true, true);
    other.featureCache.setExcludedHoles({{m->id, 2}});
    other.featureCache.settings.chainSelection = true;
    other.featureCache.markSelectionChanged();

    EXPECT_FALSE(choice().isPickActive());
    EXPECT_FALSE(choice().isSelectionChanged());
    EXPECT_FALSE(matching().chainSelection);
    EXPECT_TRUE(isHoleGroupExcluded(&other, m->id, 2));
    EXPECT_FALSE(isHoleGroupExcluded(scene.get(), m->id, 2));
    // No switch is on here: only the picked hole matches.
    EXPECT_EQ(findSimilarThreadHoleFaces(m, scene.get(), reference, true, true),
              (std::vector<std::int32_t>{1}));
    // "All similar" here takes the hole the other scene excludes.
    choice().setMatchSwitches(false, false, true);
    EXPECT_EQ(findSimilarThreadHoleFaces(m, scene.get(), reference, true, true),
              (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(other.featureCache.matchAllSimilar);
    choice().reset();
    EXPECT_EQ(other.featureCache.mode, features::FaceSelectionMode::Hole);

    // The view's feature picking asks the scene it picks on.
    SceneFeatureRecognition here([this] { return scene.get(); });
    SceneFeatureRecognition there([&other] { return &other; });
    SceneFeatureRecognition none([] { return nullptr; });
    EXPECT_FALSE(here.hasEntries());
    EXPECT_TRUE(there.hasEntries());
    EXPECT_FALSE(none.hasEntries());
}

// Which holes of a model are like a picked one, per match switch: by diameter (within 0.1
// of the diameter), by depth (within 0.1), both, all, or none, where only the picked hole of
// the picked model matches.
TEST_F(ThreadWallsTest, SimilarHolesFollowTheMatchSwitches)
{
    Mesh *m = addModel({{SurfaceKind::Cylinder, true, 3.0, 0, 5, 2 * kHalfTurn, {}, 1},
                        {SurfaceKind::Cylinder, true, 3.0, 0, 5, 2 * kHalfTurn, {10, 0, 0}, 2},
                        {SurfaceKind::Cylinder, true, 3.04, 0, 8, 2 * kHalfTurn, {20, 0, 0}, 3},
                        {SurfaceKind::Cylinder, true, 4.0, 0, 5, 2 * kHalfTurn, {30, 0, 0}, 4},
                        {SurfaceKind::Cylinder, true, 3.06, 0, 5, 2 * kHalfTurn, {40, 0, 0}, 5}},
                       {});
    for (FaceRecord &r : m->ucsFaceRecords)
        r.holeDepth = r.height;
    const FaceRecord reference = m->ucsFaceRecords[0];
    struct Row
    {
        bool diameter, depth, all, sameMesh;
        std::vector<std::int32_t> faces;
    };
    const Row rows[] = {
        {false, false, false, true, {1}},
        {false, false, false, false, {}},
        {true, false, false, true, {1, 2, 3}},
        {false, true, false, true, {1, 2, 4, 5}},
        {true, true, false, true, {1, 2}},
        {false, false, true, false, {1, 2, 3, 4, 5}},
        // The switches of size outrank "all similar".
        {true, false, true, true, {1, 2, 3}},
    };
    features::FeatureCache &state = choice();
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.diameter) + std::to_string(row.depth) +
                     std::to_string(row.all) + std::to_string(row.sameMesh));
        state.setMatchSwitches(row.diameter, row.depth, row.all);
        EXPECT_EQ(findSimilarThreadHoleFaces(m, scene.get(), reference, row.sameMesh, true),
                  row.faces);
    }

    // A hole the choice excludes is matched only when exclusions are not asked for; a hidden
    // model matches nothing.
    state.setMatchSwitches(false, false, true);
    state.setExcludedHoles({{m->id, 2}});
    EXPECT_TRUE(isHoleGroupExcluded(scene.get(), m->id, 2));
    EXPECT_FALSE(isHoleGroupExcluded(scene.get(), m->id, 3));
    EXPECT_FALSE(isHoleGroupExcluded(scene.get(), "", 2));
    EXPECT_EQ(findSimilarThreadHoleFaces(m, scene.get(), reference, true, true),
              (std::vector<std::int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(findSimilarThreadHoleFaces(m, scene.get(), reference, true, false),
              (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(isSelectableThreadHole(m, scene.get(), 2));
    EXPECT_TRUE(isSelectableThreadHole(m, scene.get(), 3));
    EXPECT_TRUE(isSelectableThreadWall(m, scene.get(), 3));

    // A hole covered from above is neither taken nor matched, as a hole or as a thread wall.
    shaded = {3};
    clearFaceDerivedCaches(m);
    EXPECT_FALSE(isSelectableThreadHole(m, scene.get(), 3));
    EXPECT_FALSE(isSelectableThreadWall(m, scene.get(), 3));
    EXPECT_EQ(findSimilarThreadHoleFaces(m, scene.get(), reference, true, false),
              (std::vector<std::int32_t>{1, 2, 4, 5}));
    ThreadWallGroup wall;
    ASSERT_TRUE(findThreadWallGroup(buildThreadWallGroups(m, scene.get()), 1, wall));
    EXPECT_EQ(findSimilarThreadWallFaces(m, scene.get(), wall, 1, true),
              (std::vector<std::int32_t>{1, 2, 4, 5}));
    m->visible = false;
    EXPECT_TRUE(findSimilarThreadHoleFaces(m, scene.get(), reference, true, false).empty());
}

// The hole choice across models: a plain click takes the like holes of every visible model
// and clears the other choices; an extending click on a chosen hole takes them out of every
// model, and where nothing goes the clicked face alone leaves. The picked face of each model
// stays one of its chosen faces, or -1.
TEST_F(ThreadWallsTest, HoleChoiceSpansTheVisibleModels)
{
    const std::vector<WallFace> part{
        {SurfaceKind::Cylinder, true, 3.0, 0, 5, kHalfTurn, {}, 1},
        {SurfaceKind::Cylinder, true, 3.0, 0, 5, kHalfTurn, {}, 1},
        {SurfaceKind::Cylinder, true, 2.0, 0, 5, 2 * kHalfTurn, {10, 0, 0}, 2},
        {SurfaceKind::Plane, false, 0, 0, 0, 0},
    };
    Mesh *a = addModel(part, {{2}, {1}});
    Mesh *b = addModel(part, {{2}, {1}});
    Mesh *hidden = addModel(part, {{2}, {1}});
    hidden->visible = false;
    hidden->selectedFaces = {4};
    hidden->pickedFace = 4;
    b->selectedFaces = {4};
    b->pickedFace = 4;
    SceneFeatureRecognition recognition([this] { return scene.get(); });
    features::FeatureCache &state = choice();
    state.resetForHoles(true, true, false, false, false);
    auto pickedIsChosen = [](const Mesh *m) {
        return m->pickedFace == -1 ? m->selectedFaces.empty()
                                   : std::count(m->selectedFaces.begin(), m->selectedFaces.end(),
                                                m->pickedFace) == 1;
    };

    std::vector<Mesh *> affected;
    a->pickedFace = 2;
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(a->selectedFaces, (std::vector<int>{1, 2}));
    EXPECT_EQ(b->selectedFaces, (std::vector<int>{1, 2}));
    EXPECT_EQ(hidden->selectedFaces, std::vector<int>{4}) << "a hidden model keeps its choice";
    EXPECT_EQ(affected, (std::vector<Mesh *>{a, b}));
    EXPECT_TRUE(state.isSelectionChanged());
    EXPECT_EQ(
        countSelectedFeatures(scene.get(), ChooserCountKind::HoleFeatureCount, affected, {}, 0, 0),
        2);

    // The small hole joins by an extending click.
    a->selectedFaces.push_back(3);
    a->pickedFace = 3;
    ASSERT_TRUE(recognition.addPickedFeature(a, affected));
    EXPECT_EQ(a->selectedFaces, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(b->selectedFaces, (std::vector<int>{1, 2, 3}));
    for (Mesh *m : {a, b})
        EXPECT_TRUE(pickedIsChosen(m)) << m->pickedFace;

    // An extending click on a chosen hole face takes that hole out of both models.
    a->pickedFace = 1;
    ASSERT_TRUE(recognition.removePickedFeature(a, affected));
    EXPECT_EQ(a->selectedFaces, std::vector<int>{3});
    EXPECT_EQ(b->selectedFaces, std::vector<int>{3});
    for (Mesh *m : {a, b})
        EXPECT_TRUE(pickedIsChosen(m)) << m->pickedFace;

    // A plain face in a hole choice: refused and left out, unless plain faces are allowed.
    affected = {a, b};
    a->pickedFace = 4;
    EXPECT_FALSE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(a->selectedFaces, std::vector<int>{3});
    state.resetForHoles(true, true, false, false, true);
    a->pickedFace = 4;
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(a->selectedFaces, std::vector<int>{4});
    EXPECT_TRUE(b->selectedFaces.empty());
    EXPECT_EQ(affected, std::vector<Mesh *>{a});
    // Removing it again: nothing like it anywhere, so it alone goes, and the model leaves the list.
    a->pickedFace = 4;
    ASSERT_TRUE(recognition.removePickedFeature(a, affected));
    EXPECT_TRUE(a->selectedFaces.empty());
    EXPECT_EQ(a->pickedFace, -1);
    EXPECT_TRUE(affected.empty());
}

// Where the count comes from when the face set says nothing: a changed selection counts
// even when it counts nothing, a hole choice counts its holes (faces outside holes one each),
// and a stored choice counts its faces, else its stored count.
TEST_F(ThreadWallsTest, CountsFallBackInTheirOrder)
{
    Mesh *m = addModel({{SurfaceKind::Cylinder, true, 3.0, 0, 5, kHalfTurn, {}, 1},
                        {SurfaceKind::Cylinder, true, 3.0, 0, 5, kHalfTurn, {}, 1},
                        {SurfaceKind::Plane, false, 0, 0, 0, 0},
                        {SurfaceKind::Plane, false, 0, 0, 0, 0}},
                       {{2}, {1}});
    features::FeatureCache &state = choice();
    const auto count = [&](std::int32_t objects, std::int32_t record) {
        return countSelectedFeatures(scene.get(), ChooserCountKind::FaceCount, {m}, {}, objects,
                                     record);
    };

    state.resetKeep(true);
    state.markSelectionChanged();
    EXPECT_EQ(count(4, 6), 0) << "a changed, empty selection is what the chooser shows";
    m->selectedFaces = {1, 2, 3};
    EXPECT_EQ(count(4, 6), 3);

    state.resetForHoles(true, false, false, false, false);
    state.selectionChanged = false;
    EXPECT_EQ(count(4, 6), 2) << "one hole and one face";
    m->selectedFaces = {3, 4};
    EXPECT_EQ(count(4, 6), 2) << "no hole among them: the faces";

    m->selectedFaces.clear();
    state.resetKeep(true);
    state.selectionChanged = false;
    state.setFaceMap({{m->id, {3, 4, 4, 0}}}, 9);
    EXPECT_EQ(count(4, 6), 2);
    state.setFaceMap({}, 9);
    EXPECT_EQ(count(4, 6), 9);
    EXPECT_EQ(state.clearFaceMap(), 0);
    EXPECT_FALSE(state.hasStoredChoice);
    EXPECT_EQ(count(4, 6), 6);
    EXPECT_EQ(count(4, 0), 4);
}

// How far a chain from a picked face runs, per switch: the same height band, the finishing
// wall filter, and a cone steeper than the vertical angle, which is no vertical face.
TEST_F(ThreadWallsTest, ChainsStopWhereTheirSwitchesSay)
{
    const glm::vec3 up(0, 0, 1);
    const auto wall = [](double lo, double hi, glm::vec3 n) {
        return WallFace{SurfaceKind::Plane, false, 0, lo, hi, 0, {}, -1, n};
    };
    const auto cone = [](double semiAngleDegrees) {
        WallFace f{SurfaceKind::Cone, true, 3.0, 0, 10, 2 * kHalfTurn, {40, 0, 0}};
        f.span = semiAngleDegrees; // semi-angle, set below
        return f;
    };
    // Walls 1-2-3-4 in a row round floor 5; wall 3 is taller; face 6, a cone beside wall 4,
    // leans 2 degrees, face 7 half a degree.
    const std::vector<WallFace> faces{wall(0, 10, {1, 0, 0}),
                                      wall(0, 10, {0, 1, 0}),
                                      wall(0, 12, {-1, 0, 0}),
                                      wall(0, 10, {0, -1, 0}),
                                      wall(0, 0, up),
                                      cone(2.0),
                                      cone(0.5)};
    const std::vector<std::vector<std::int32_t>> neighbours{
        {2, 5}, {1, 3, 5}, {2, 4, 5}, {3, 5, 6, 7}, {1, 2, 3, 4}, {4}, {4}};
    struct Row
    {
        const char *name;
        bool sameHeight;
        bool finishing;
        int picked;
        std::vector<int> selected;
    };
    const Row rows[] = {
        {"walls, the half-degree cone too", false, false, 1, {1, 2, 3, 4, 7}},
        {"the same height band: the taller wall stops it", true, false, 1, {1, 2}},
        {"a picked floor", false, false, 5, {5}},
        {"finishing walls: a picked wall grows no chain", false, true, 1, {1}},
        {"finishing walls: no wall joins a floor", false, true, 5, {5}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Mesh *m = addModel(faces, neighbours);
        for (std::size_t k : {5u, 6u}) {
            m->ucsFaceRecords[k].semiAngle = faces[k].span * 0.017453292519943295;
            m->ucsFaceRecords[k].angularSpan = 2 * kHalfTurn;
        }
        features::FeatureCache &state = choice();
        state.resetKeep(true);
        state.setFinishing(row.finishing);
        matching().chainSelection = true;
        matching().featureSelection = false;
        matching().chainSameHeight = row.sameHeight;
        matching().verticalAngle = 1.0;
        SceneFeatureRecognition recognition([this] { return scene.get(); });
        std::vector<Mesh *> affected;
        m->pickedFace = row.picked;
        ASSERT_TRUE(recognition.selectPickedFeature(m, affected));
        EXPECT_EQ(m->selectedFaces, row.selected);
        EXPECT_EQ(m->pickedFace, row.picked);
        scene->removeMesh(m);
    }
}

// Feature selection from a picked wall: hole walls match by radius and depth within their
// tolerances wherever they stand, boss walls by height alone.
TEST_F(ThreadWallsTest, FeatureSelectionMatchesHolesBySizeAndBossesByHeight)
{
    Mesh *m = addModel({{SurfaceKind::Cylinder, true, 3.0, 0, 5, 2 * kHalfTurn, {}, 1},
                        {SurfaceKind::Cylinder, true, 3.5, 20, 25.5, 2 * kHalfTurn, {9, 0, 0}, 2},
                        {SurfaceKind::Cylinder, true, 4.5, 0, 5, 2 * kHalfTurn, {18, 0, 0}, 3},
                        {SurfaceKind::Cylinder, true, 3.0, 0, 7, 2 * kHalfTurn, {27, 0, 0}, 4},
                        {SurfaceKind::Cylinder, false, 5.0, 0, 5, 2 * kHalfTurn, {40, 0, 0}},
                        {SurfaceKind::Cylinder, false, 9.0, 1, 6, 2 * kHalfTurn, {60, 0, 0}},
                        {SurfaceKind::Cylinder, false, 5.0, 30, 35, 2 * kHalfTurn, {80, 0, 0}}},
                       {});
    choice().resetKeep(true);
    matching().featureSelection = true;
    matching().holeRadiusTolerance = 1.0;
    matching().holeDepthTolerance = 1.0;
    matching().featureHeightTolerance = 2.0;
    SceneFeatureRecognition recognition([this] { return scene.get(); });
    struct Row
    {
        int picked;
        std::vector<int> selected;
    };
    const Row rows[] = {
        {1, {1, 2}}, // 3: radius 1.5 off; 4: depth 2 off; 2 stands elsewhere but matches
        {5, {5, 6}}, // bosses at its height, whatever their radius
    };
    for (const Row &row : rows) {
        std::vector<Mesh *> affected;
        m->pickedFace = row.picked;
        ASSERT_TRUE(recognition.selectPickedFeature(m, affected));
        EXPECT_EQ(m->selectedFaces, row.selected) << row.picked;
    }
}
