// The 3D thread's sites found on the plain copy of solids in a scene: the faces tell hole from
// boss and give the depths, recognised records decide without a look above, a side hole is cut
// about its centre in the x-z plane, unusable selections say why, and a recognised outward
// wall gives its axis, round which the run cuts.
#include <cam/Thread3DHoles.h>
#include <platform/Job.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <slicer/PocketSnapshot.h>
#include <toolpath/path/PathMove.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace toolpath;

constexpr double kPi = 3.14159265358979323846;

class NoStop : public JobContext
{
public:
    bool cancelled() const override { return false; }
    void progress(double, const QString &) override {}
};

// An M10x1.5 internal thread milled with a 6 mm tool in an 8.5 mm pilot hole.
Thread3DPathRequest m10()
{
    Thread3DPathRequest request;
    request.dThreadDiameter = 10.0;
    request.dPitch = 1.5;
    request.dDrillDiameter = 8.5;
    request.bInside = true;
    PathGenParams &p = request.params;
    p.toolRadius = 3.0f;
    p.startDepth = 0.0f;
    p.endDepth = 1.0f;
    p.startZ = 5.0f;
    p.safeZ = 10.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    return request;
}

// What a run made: its code, sites and the positions of its passes in order.
struct ThreadRun
{
    std::int32_t code = 0;
    cam::Thread3DInput input;
    std::vector<glm::vec3> positions;
};

ThreadRun runOn(Scene &scene, const std::vector<Mesh *> &meshes, const Thread3DPathRequest &request)
{
    ThreadRun run;
    const cam::Drill3DModels models = slicer::drill3DModelsOf(&scene, meshes);
    run.code = cam::thread3DSites(models, request, run.input);
    if (run.code != 0)
        return run;
    if (run.input.sites.empty()) {
        run.code = run.input.foundCode;
        return run;
    }
    NoStop job;
    const cam::OperationResult made = cam::generateThread3D(run.input, job);
    run.code = made.code;
    for (const auto &[layer, paths] : made.passes)
        for (const auto &path : paths)
            run.positions.insert(run.positions.end(), path->positions.begin(),
                                 path->positions.end());
    return run;
}

// A solid (kind 1024) whose face 1 is a cylinder wall of the radius around centre from z0 up
// to z1, 72 segments; with cap, face 2 closes it at z1 (a boss), with floor, face 3 at z0 (a
// blind hole). Face 1 is selected. The scene owns it.
Mesh *addSolid(Scene &scene, const glm::vec2 &centre, float radius, float z0, float z1, bool cap,
               bool floor)
{
    std::vector<glm::vec3> positions;
    std::vector<float> faces;
    std::vector<std::uint32_t> indices;
    const int n = 72;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const glm::vec2 p = centre + radius * glm::vec2(float(std::cos(a)), float(std::sin(a)));
        positions.emplace_back(p, z0);
        positions.emplace_back(p, z1);
        faces.push_back(1.0f);
        faces.push_back(1.0f);
    }
    for (int i = 0; i < n; ++i) {
        const auto b0 = std::uint32_t(2 * i), t0 = b0 + 1;
        const auto b1 = std::uint32_t(2 * ((i + 1) % n)), t1 = b1 + 1;
        indices.insert(indices.end(), {b0, b1, t1, b0, t1, t0});
    }
    auto addDisc = [&](float z, float face) {
        const auto middle = std::uint32_t(positions.size());
        positions.emplace_back(centre, z);
        faces.push_back(face);
        for (int i = 0; i < n; ++i) {
            positions.emplace_back(positions[std::size_t(2 * i)].x, positions[std::size_t(2 * i)].y,
                                   z);
            faces.push_back(face);
        }
        for (int i = 0; i < n; ++i)
            indices.insert(indices.end(), {middle, middle + 1 + std::uint32_t(i),
                                           middle + 1 + std::uint32_t((i + 1) % n)});
    };
    if (cap)
        addDisc(z1, 2.0f);
    if (floor)
        addDisc(z0, 3.0f);
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->face_id.setData(faces);
    geometry->indices.setData(indices);
    auto *mesh = new Mesh(geometry, nullptr, MeshKind::FaceSelectable);
    mesh->selectedFaces = {1};
    scene.add(mesh);
    mesh->updateMatrixWorld();
    return mesh;
}

struct SolidCase
{
    const char *name;
    float wallRadius;
    bool cap;
    bool floor;
    double offset;
    float firstRadius; // the first helix
    float bottomZ;     // where every helix starts
};

TEST(Thread3DSites, FacesTellHoleFromBossAndGiveTheDepths)
{
    const float root = float((10.0 - 1.5 * 1.0825) * 0.5 + 3.0);
    const std::vector<SolidCase> cases = {
        {"through hole", 4.25f, false, false, 0.0, 2.0f, -6.0f},
        {"blind hole, allowance -1", 4.25f, false, true, -1.0, 2.0f, -5.0f},
        {"positive allowance changes nothing", 4.25f, false, true, 1.0, 2.0f, -6.0f},
        {"boss", 5.0f, true, false, 0.0, root, -6.0f},
    };
    const glm::vec2 centre(12.0f, -3.0f);
    for (const SolidCase &c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Mesh *solid = addSolid(scene, centre, c.wallRadius, -6.0f, 0.0f, c.cap, c.floor);
        Thread3DPathRequest request = m10();
        request.dOffset = c.offset;
        const ThreadRun run = runOn(scene, {solid}, request);
        ASSERT_EQ(run.code, kThreadDone);
        ASSERT_EQ(run.input.sites.size(), 1u);
        EXPECT_DOUBLE_EQ(run.input.sites[0].startDepth, 0.0);
        EXPECT_NEAR(run.input.sites[0].endDepth, -c.bottomZ, 1e-6);
        EXPECT_EQ(run.input.sites[0].internal, !c.cap);
        EXPECT_EQ(solid->selectedFaces, std::vector<int>{1});

        float lowest = 0.0f;
        float firstHelix = -1.0f;
        const std::vector<glm::vec3> &positions = run.positions;
        for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
            lowest = std::min(lowest, positions[i].z);
            const float d = glm::distance(glm::vec2(positions[i]), centre);
            if (firstHelix < 0.0f && positions[i + 1].z > positions[i].z &&
                positions[i].z < -1.0f && d > 0.1f && std::abs(positions[i].y - centre.y) < 1e-4f)
                firstHelix = d;
        }
        EXPECT_NEAR(lowest, c.bottomZ, 1e-5);
        EXPECT_NEAR(firstHelix, c.firstRadius, 1e-3);
    }
}

// An open wall reads as a hole by what lies above it; once its recognised records say the
// wall faces outward, a boss, whatever lies above.
TEST(Thread3DSites, RecognisedFaceRecordsDecideWithoutLookingAbove)
{
    Scene scene;
    Mesh *solid = addSolid(scene, {0, 0}, 5.0f, -6.0f, 0.0f, false, false);
    const ThreadRun hole = runOn(scene, {solid}, m10());
    ASSERT_EQ(hole.code, kThreadDone);
    ASSERT_FALSE(hole.positions.empty());
    // Read as a hole: the tool starts above the centre.
    EXPECT_LT(glm::length(glm::vec2(hole.positions.front())), 1e-4f);

    ASSERT_TRUE(buildFaceRecordsFromMesh(solid, &scene));
    const std::vector<cam::SolidFaceRecord> records = cam::solidFaceRecords(solid->faceRecords);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].faceId, 1);
    EXPECT_EQ(records[0].surfaceType, 1);
    EXPECT_NEAR(records[0].radius, 5.0, 0.01);
    EXPECT_FALSE(records[0].internal);
    EXPECT_EQ(records[0].reserved, 0);
    const ThreadRun boss = runOn(scene, {solid}, m10());
    ASSERT_EQ(boss.code, kThreadDone);
    ASSERT_FALSE(boss.positions.empty());
    // Read as a boss: the tool starts outside it, a tool radius off the wall.
    EXPECT_NEAR(glm::length(glm::vec2(boss.positions.front())), 8.0f, 1e-3f);
}

// A solid whose only face is the wall of a side hole along y: two rims at y = -2 and 2,
// 240 degrees of a circle about (5, -3) in the x-z plane. Its top lies above its middle,
// so it reads as a boss.
TEST(Thread3DSites, SideHoleIsCutAboutItsCentreInTheXzPlane)
{
    const int count = 48;
    std::vector<glm::vec3> positions;
    std::vector<float> faces;
    for (double level : {-2.0, 2.0})
        for (int i = 0; i <= count; ++i) {
            const double a = glm::radians(60.0 + 240.0 * i / count);
            positions.emplace_back(5.0 + 5.0 * std::cos(a), level, -3.0 + 5.0 * std::sin(a));
            faces.push_back(1.0f);
        }
    const std::size_t n = positions.size() / 2;
    std::vector<std::uint32_t> indices;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto a0 = std::uint32_t(i), a1 = a0 + 1;
        const auto b0 = std::uint32_t(n + i), b1 = b0 + 1;
        indices.insert(indices.end(), {a0, a1, b1, a0, b1, b0});
    }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->face_id.setData(faces);
    geometry->indices.setData(indices);
    Scene scene;
    auto *solid = new Mesh(geometry, nullptr, MeshKind::FaceSelectable);
    solid->selectedFaces = {1};
    scene.add(solid);
    solid->updateMatrixWorld();

    const ThreadRun boss = runOn(scene, {solid}, m10());
    ASSERT_EQ(boss.code, kThreadDone);
    ASSERT_FALSE(boss.positions.empty());
    // The tool starts a tool radius off the wall of the 10 mm circle about (5, 0).
    EXPECT_NEAR(glm::distance(glm::vec2(boss.positions.front()), glm::vec2(5.0f, 0.0f)), 8.0f,
                1e-3f);
    EXPECT_NEAR(boss.positions.front().y, 0.0f, 1e-3f);
}

TEST(Thread3DSites, UnusableSelectionsSayWhy)
{
    struct CodeCase
    {
        const char *name;
        std::function<std::vector<Mesh *>(Scene &)> meshes;
        double offsetXY;
        double pitch;
        std::int32_t result;
    };
    auto solidAt = [](Scene &s, const glm::vec2 &centre, bool capSelected) {
        Mesh *mesh = addSolid(s, centre, 4.25f, -6.0f, 0.0f, true, false);
        if (capSelected)
            mesh->selectedFaces = {2};
        return mesh;
    };
    const std::vector<CodeCase> cases = {
        {"allowance leaves no thread radius",
         [&](Scene &s) {
             return std::vector<Mesh *>{solidAt(s, {0, 0}, false), solidAt(s, {20, 0}, false)};
         },
         2.5, 1.5, kThreadOffsetInvalid},
        {"a flat face",
         [&](Scene &s) { return std::vector<Mesh *>{solidAt(s, {0, 0}, true)}; }, 0.0, 1.5,
         kThreadFacesNotCylindrical},
        // 6 mm at 0.0005 mm a turn: 4.3 million helix points a hole, too many for three.
        {"pitch too fine for all the holes together",
         [&](Scene &s) {
             std::vector<Mesh *> meshes;
             for (int k = 0; k < 3; ++k)
                 meshes.push_back(solidAt(s, {20.0f * k, 0}, false));
             return meshes;
         },
         0.0, 0.0005, kThreadInvalidRequest},
        {"no solid",
         [&](Scene &s) {
             Mesh *plain = solidAt(s, {0, 0}, false);
             plain->kind = MeshKind::Ordinary;
             return std::vector<Mesh *>{plain};
         },
         0.0, 1.5, kThreadNoSolids},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Thread3DPathRequest request = m10();
        request.dOffsetXY = c.offsetXY;
        request.dPitch = c.pitch;
        const ThreadRun run = runOn(scene, c.meshes(scene), request);
        EXPECT_EQ(run.code, c.result);
        EXPECT_TRUE(run.positions.empty());
    }
}

// The recognised walls of a selection: a fully selected outward wall with its axis and
// radius in the mesh's own frame, and the selection's connected pieces for a model without
// records; the run cuts round that axis.
TEST(Thread3DSites, RecognisedOutwardWallsGiveTheirAxis)
{
    Scene scene;
    Mesh *solid = addSolid(scene, {4, -2}, 5.0f, -6.0f, 0.0f, false, false);
    std::vector<cam::SolidHoleFeature> features =
        cam::threadFeaturesOf(slicer::drill3DModelsOf(&scene, {solid}));
    ASSERT_EQ(features.size(), 1u);
    EXPECT_FALSE(features[0].axisValid);

    ASSERT_TRUE(buildFaceRecordsFromMesh(solid, &scene));
    features = cam::threadFeaturesOf(slicer::drill3DModelsOf(&scene, {solid, solid}));
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].faceIds, std::vector<std::int32_t>{1});
    ASSERT_TRUE(features[0].axisValid);
    EXPECT_NEAR(features[0].radius, 5.0, 0.01);
    EXPECT_NEAR(std::fabs(features[0].axisDirection.z), 1.0, 1e-4);
    EXPECT_NEAR(features[0].axisPoint.x, 4.0, 0.01);
    EXPECT_NEAR(features[0].axisPoint.y, -2.0, 0.01);

    const ThreadRun boss = runOn(scene, {solid}, m10());
    ASSERT_FALSE(boss.positions.empty());
    // Round the boss's own axis: the approach at 8 from it, every pass no nearer than the
    // thread's root; about any other centre the distances would swing.
    float nearest = INFINITY, farthest = 0.0f;
    for (const glm::vec3 &p : boss.positions) {
        const float d = glm::length(glm::vec2(p) - glm::vec2(4, -2));
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    EXPECT_NEAR(glm::length(glm::vec2(boss.positions.front()) - glm::vec2(4, -2)), 8.0f, 1e-3f);
    EXPECT_NEAR(farthest, 8.0f, 1e-3f);
    EXPECT_GT(nearest, 7.0f);

    solid->selectedFaces.clear();
    solid->pickedFace = -1;
    EXPECT_TRUE(cam::threadFeaturesOf(slicer::drill3DModelsOf(&scene, {solid})).empty());
}

} // namespace
