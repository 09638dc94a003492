// A mirrored copy of an imported STEP plate, made by the scene's mirror command and then placed
// elsewhere, drilled and threaded: the jobs must find the copy's holes and boss where the copy's
// own triangles have them, the source's mirrored by the same matrix.

#include "BossThreadRequest.h"
#include "HolePlateStep.h"

#include <import/step/StepReader.h>

#include <cam/Drill3DGenerator.h>
#include <cam/Drill3DHoles.h>
#include <cam/Thread3DHoles.h>
#include <platform/Job.h>
#include <slicer/PocketSnapshot.h>
#include <toolpath/Toolpath.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <render/scene/SceneFile.h>
#include <render/scene/ThreadWalls.h>
#include <render/scene/commands/MirrorCommand.h>
#include <render/view/ModelLoader.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

glm::vec3 apply(const glm::mat4 &m, const glm::vec3 &p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

// Mirrored in x about the plane x = at, as the window mirrors about the stock's centre.
glm::mat4 mirrorAboutX(float at)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(at, 0, 0)) *
           glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) *
           glm::translate(glm::mat4(1.0f), glm::vec3(-at, 0, 0));
}

// Every cylinder record of the mesh has the vertices of its face at its radius from its axis,
// and every plane record its vertices on its plane: the records name the faces where the
// triangles are.
void expectRecordsOnTheTriangles(const Mesh &faces)
{
    ASSERT_NE(faces.geometry, nullptr);
    const auto &positions = faces.geometry->position.values;
    const auto &ids = faces.geometry->face_id.values;
    ASSERT_EQ(ids.size(), positions.size());
    std::size_t measured = 0;
    for (const FaceRecord &r : faces.faceRecords) {
        if (r.surfaceKind != SurfaceKind::Cylinder && r.surfaceKind != SurfaceKind::Plane)
            continue;
        ASSERT_NEAR(glm::length(r.axis), 1.0f, 1e-5f) << "face " << r.faceId;
        const glm::vec3 a = glm::normalize(r.axis);
        double worst = 0.0;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            if (ids[k] != float(r.faceId))
                continue;
            // Records fitted to triangles keep a plane's centroid, no point of it.
            const glm::vec3 d =
                positions[k] - (r.surfaceKind == SurfaceKind::Plane ? r.centroid : r.axisPoint);
            const double off = r.surfaceKind == SurfaceKind::Plane
                                   ? std::fabs(glm::dot(d, a))
                                   : std::fabs(glm::length(d - a * glm::dot(d, a)) - r.radius);
            worst = std::max(worst, off);
        }
        EXPECT_LT(worst, 1e-3) << "face " << r.faceId << " kind " << int(r.surfaceKind);
        ++measured;
    }
    EXPECT_GT(measured, 0u);
}

class MirroredCopyStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.faceFeatureSources.isProjectFile = [](const std::string &) { return true; };
        scene.faceFeatureSources.readStepFaces = readModelStepFaces;
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.filePath("plate.step").toStdString();
        ASSERT_TRUE(writeHolePlateStep(path));
        node = scene.findAxisNodeMesh(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ""));
        ASSERT_NE(node, nullptr);
        const std::vector<Mesh *> loaded =
            loader.load(std::filesystem::u8path(path).wstring(), 0, false);
        ASSERT_EQ(loaded.size(), 1u);
        Mesh *root = loaded.front();
        node->add(root);
        // Turned and moved as a user places it, its top on z 0.
        root->rotate(glm::angleAxis(0.4f, glm::vec3(0, 0, 1)), false);
        root->setPosition({15.0f, -8.0f, -float(HolePlate::kThickness)});
        refreshWorldMatrices(root);
        for (Mesh *child : root->children)
            if (child->name == "Faces")
                source = child;
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(ensureFaceRecords(source, &scene));
    }

    // The copy the mirror command makes of the source's faces, then turned and moved by
    // placement in the world; the copy made before is undone.
    Mesh *mirroredCopy(const glm::mat4 &mirror, const glm::mat4 &placement)
    {
        if (!commands.empty())
            commands.back()->undo();
        refreshWorldMatrices(source);
        commands.push_back(std::make_unique<MirrorCommand>(
            &scene, std::vector<Mesh *>{source}, std::vector<glm::mat4>{source->worldMatrix},
            std::vector<glm::mat4>{mirror * source->worldMatrix}, true));
        commands.back()->redo();
        if (commands.back()->copies.size() != 1)
            return nullptr;
        Mesh *copy = commands.back()->copies.front().get();
        copy->setMatrix(placement * copy->worldMatrix, true);
        refreshWorldMatrices(copy);
        return copy;
    }

    static std::vector<int> everyFace(const Mesh &faces)
    {
        std::vector<int> ids;
        for (const FaceRecord &r : faces.faceRecords)
            ids.push_back(r.faceId);
        return ids;
    }

    // Every face chosen: the job drills the holes among them.
    cam::OperationResult drill(Mesh *faces)
    {
        faces->selectedFaces = everyFace(*faces);
        toolpath::PathGenParams params;
        params.pathKind = toolpath::Drill;
        params.toolRadius = 1.0f;
        params.stepDown = 2.0f;
        params.startZ = 5.0f;
        params.feedRate = 300.0f;
        params.plungeFeedRate = 100.0f;
        cam::Drill3DInput input;
        cam::OperationResult none;
        none.code = cam::drill3DHoles(slicer::drill3DModelsOf(&scene, {faces}), params, input);
        if (none.code != toolpath::kGenerationDone)
            return none;
        InlineJobContext job;
        return cam::generateDrill3D(input, job);
    }

    QTemporaryDir dir;
    ModelLoader loader;
    Scene scene;
    AxisNodeMesh *node = nullptr;
    Mesh *source = nullptr;
    std::vector<std::unique_ptr<MirrorCommand>> commands;
};

struct Placement
{
    const char *name;
    glm::mat4 mirror;
    glm::mat4 placement;
};

std::vector<Placement> placements()
{
    const glm::mat4 turned = glm::translate(glm::mat4(1.0f), glm::vec3(-40, 25, 0)) *
                             glm::rotate(glm::mat4(1.0f), 1.1f, glm::vec3(0, 0, 1));
    const glm::mat4 mirrorY = glm::translate(glm::mat4(1.0f), glm::vec3(0, 20, 0)) *
                              glm::scale(glm::mat4(1.0f), glm::vec3(1, -1, 1)) *
                              glm::translate(glm::mat4(1.0f), glm::vec3(0, -20, 0));
    // Apart from the source: a part standing over a hole would change where its drilling starts.
    return {{"mirrored in x, left in place", mirrorAboutX(75.0f), glm::mat4(1.0f)},
            {"mirrored in x, turned and moved", mirrorAboutX(75.0f), turned},
            {"mirrored in y, moved", mirrorY, glm::translate(glm::mat4(1.0f), {7, -90, 0})}};
}

// Each hole of the copy is drilled once, on the axis of the copy's own hole: the source's hole
// taken through the mirror and the placement. (The marker's height is left out: a through hole's
// is told by a ray down its axis.)
TEST_F(MirroredCopyStep, DrillingTheCopyDrillsItsOwnHoles)
{
    const cam::OperationResult original = drill(source);
    ASSERT_EQ(original.code, toolpath::kGenerationDone);
    // Two through holes, the flat-bottomed and the drilled blind hole.
    ASSERT_EQ(original.drillMarks.size(), 4u);
    for (const Placement &p : placements()) {
        SCOPED_TRACE(p.name);
        Mesh *copy = mirroredCopy(p.mirror, p.placement);
        ASSERT_NE(copy, nullptr);
        const cam::OperationResult made = drill(copy);
        ASSERT_EQ(made.code, toolpath::kGenerationDone);
        ASSERT_EQ(made.drillMarks.size(), original.drillMarks.size());
        std::vector<glm::vec3> expected;
        for (const cam::DrillMark &mark : original.drillMarks)
            expected.push_back(apply(p.placement * p.mirror, mark.pivot));
        for (const glm::vec3 &centre : expected) {
            const auto hits = std::count_if(
                made.drillMarks.begin(), made.drillMarks.end(), [&](const cam::DrillMark &m) {
                    return glm::distance(glm::vec2(m.pivot), glm::vec2(centre)) < 0.01f;
                });
            EXPECT_EQ(hits, 1) << "hole at " << centre.x << ", " << centre.y;
        }
        // The drill goes down on those axes only (the work frame is the world here).
        ASSERT_EQ(made.passes.size(), 1u);
        for (const auto &path : made.passes.at(0))
            for (const glm::vec3 &q : path->positions)
                EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                        [&](const glm::vec3 &c) {
                                            return glm::distance(glm::vec2(q), glm::vec2(c)) <
                                                   0.01f;
                                        }))
                    << "the drill goes down at " << q.x << ", " << q.y;
        expectRecordsOnTheTriangles(*copy);
    }
}

// The boss of the copy is threaded about the copy's boss, and its faces stay wound outward.
TEST_F(MirroredCopyStep, ThreadingTheCopyCutsAboutItsOwnBoss)
{
    const glm::vec3 boss = apply(source->worldMatrix, {50.0f, 12.0f, 0.0f});
    for (const Placement &p : placements()) {
        SCOPED_TRACE(p.name);
        Mesh *copy = mirroredCopy(p.mirror, p.placement);
        ASSERT_NE(copy, nullptr);
        const glm::vec3 centre = apply(p.placement * p.mirror, boss);

        const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(copy, &scene);
        const auto outward = std::find_if(walls.begin(), walls.end(),
                                          [](const ThreadWallGroup &w) { return !w.fromHole; });
        ASSERT_NE(outward, walls.end());
        copy->selectedFaces.assign(outward->faces.begin(), outward->faces.end());
        const cam::Drill3DModels models = slicer::drill3DModelsOf(&scene, {copy});
        const std::vector<cam::SolidHoleFeature> features = cam::threadFeaturesOf(models);
        ASSERT_EQ(features.size(), 1u);
        ASSERT_TRUE(features[0].axisValid);
        // The axis in the copy's own coordinates, where its triangles are.
        const glm::vec3 axisAt = apply(copy->worldMatrix, glm::vec3(features[0].axisPoint));
        EXPECT_NEAR(glm::distance(glm::vec2(axisAt), glm::vec2(centre)), 0.0f, 1e-3f);
        EXPECT_NEAR(features[0].radius, HolePlate::kBossDiameter / 2, 1e-3);

        const toolpath::Thread3DPathRequest request = bossThreadRequest();
        cam::Thread3DInput input;
        ASSERT_EQ(cam::thread3DSites(models, request, input), 0);
        ASSERT_EQ(input.sites.size(), 1u);
        EXPECT_FALSE(input.sites[0].internal);
        EXPECT_NEAR(input.sites[0].centre.x, centre.x, 1e-3);
        EXPECT_NEAR(input.sites[0].centre.y, centre.y, 1e-3);
        EXPECT_NEAR(input.sites[0].diameter, HolePlate::kBossDiameter, 1e-3);

        // Wound outward: each triangle turns its front the way its corners' normals look.
        const Geometry &g = *copy->geometry;
        ASSERT_FALSE(g.indices.values.empty());
        ASSERT_EQ(g.normal.values.size(), g.position.values.size());
        std::size_t inward = 0;
        for (std::size_t i = 0; i + 2 < g.indices.values.size(); i += 3) {
            const std::uint32_t a = g.indices.values[i], b = g.indices.values[i + 1],
                                c = g.indices.values[i + 2];
            const glm::vec3 n = glm::cross(g.position.values[b] - g.position.values[a],
                                           g.position.values[c] - g.position.values[a]);
            if (glm::dot(n, g.normal.values[a] + g.normal.values[b] + g.normal.values[c]) < 0.0f)
                ++inward;
        }
        EXPECT_EQ(inward, 0u);
    }
}

} // namespace

namespace {

Mesh *findCopyFaces(const std::vector<MeshRef> &meshes, const glm::vec3 &near)
{
    Mesh *found = nullptr;
    for (const MeshRef &top : meshes)
        top->traverse([&](Mesh *m) {
            if (found || m->kind != MeshKind::FaceSelectable || !m->geometry ||
                m->geometry->position.values.empty())
                return;
            m->updateBoundingBox();
            if (glm::distance(m->geometry->boundingBox.center(), near) < 1.0f)
                found = m;
        });
    return found;
}

} // namespace

// The scene file keeps no records: a reopened copy gets them from its model's file again, and
// those describe the source's faces where the file has them, not the copy's baked ones.
TEST_F(MirroredCopyStep, AReopenedCopyKeepsRecordsWhereItsTrianglesAre)
{
    Mesh *copy = mirroredCopy(mirrorAboutX(75.0f), glm::mat4(1.0f));
    ASSERT_NE(copy, nullptr);
    copy->updateBoundingBox();
    const glm::vec3 centre = copy->geometry->boundingBox.center();
    const std::string saved = dir.filePath("scene.bin").toStdString();
    std::string error;
    ASSERT_TRUE(scene.saveSceneFile(saved, &error)) << error;
    LoadedScene loaded;
    InlineJobContext job;
    ASSERT_TRUE(readLoadedScene(saved, scene.faceFeatureSources, job, loaded, &error)) << error;
    Mesh *reopened = findCopyFaces(loaded.meshes, centre);
    ASSERT_NE(reopened, nullptr);
    ASSERT_FALSE(reopened->faceRecords.empty());
    expectRecordsOnTheTriangles(*reopened);

    // And the thread job finds the boss where the copy has it.
    Mesh *top = reopened;
    while (top->parent)
        top = top->parent;
    refreshWorldMatrices(top);
    const glm::vec3 boss =
        apply(mirrorAboutX(75.0f) * source->worldMatrix, glm::vec3(50.0f, 12.0f, 0.0f));
    const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(reopened, &scene);
    const auto outward = std::find_if(walls.begin(), walls.end(),
                                      [](const ThreadWallGroup &w) { return !w.fromHole; });
    ASSERT_NE(outward, walls.end());
    reopened->selectedFaces.assign(outward->faces.begin(), outward->faces.end());
    const std::vector<cam::SolidHoleFeature> features =
        cam::threadFeaturesOf(slicer::drill3DModelsOf(&scene, {reopened}));
    ASSERT_EQ(features.size(), 1u);
    ASSERT_TRUE(features[0].axisValid);
    const glm::vec3 axisAt = apply(reopened->worldMatrix, glm::vec3(features[0].axisPoint));
    EXPECT_NEAR(glm::distance(glm::vec2(axisAt), glm::vec2(boss)), 0.0f, 1e-2f);
    EXPECT_NEAR(features[0].radius, HolePlate::kBossDiameter / 2, 1e-2);
}
