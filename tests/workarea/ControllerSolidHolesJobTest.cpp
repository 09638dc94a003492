// The 3D drilling, the 3D thread and the chamfer along edges of a real part as Calculate starts
// them: the holes are recognised and the edges found on the operation job, so the window's
// thread only copies the models. The longest event-loop stall from the start of the job to the placed
// toolpaths is told.

#include "ControllerFixture.h"

#include <support/StallMeter.h>
#include <support/Wait.h>

#include <cam/RecordRequests.h>
#include <cam/Thread3DHoles.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/PathDepth.h>
#include <project/operation/PathSafePosition.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ModelLoader.h>
#include <slicer/PocketSnapshot.h>

#include <glm/trigonometric.hpp>

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace controllertest {
namespace {

// A link of two bosses with a hole through each, fillets round them (occt-misc).
constexpr const char *kLinkRods = "/usr/share/opencascade/data/step/linkrods.step";

class SolidHolesJob : public ControllerTest
{
protected:
    // The part under the coordinate node, its top on the stock top; its face model.
    Mesh *placeLinkRods(Box3 &outline, bool turned = false)
    {
        if (turned) {
            // Turned 30 degrees about z and moved off the world's origin.
            const float a = glm::radians(30.0f);
            EXPECT_TRUE(scene->setCurrentAxisNode(
                scene->addAxisNode(glm::vec3(12, -7, 3), glm::vec3(-std::sin(a), std::cos(a), 0),
                                   glm::vec3(0, 0, 1), std::string())));
            scene->currentAxisNode()->updateMatrixWorld();
        }
        ModelLoader loader;
        const std::vector<Mesh *> loaded =
            loader.load(QString::fromLatin1(kLinkRods).toStdWString(), 0, false);
        EXPECT_EQ(loaded.size(), 1u) << loader.lastError.toStdString();
        if (loaded.size() != 1)
            return nullptr;
        Mesh *part = scene->attachToAxisNode(loaded.front());
        if (!part)
            return nullptr;
        part->updateMatrixWorld();
        part->updateBoundingBox();
        const float top =
            part->worldBoundingBox().max.z - scene->currentAxisNode()->worldMatrix[3].z;
        part->setPosition(glm::vec3(part->localMatrix[3]) - glm::vec3(0.0f, 0.0f, top));
        part->updateMatrixWorld();
        part->updateBoundingBox();
        outline = part->worldBoundingBox();
        for (Mesh *child : part->children)
            if (child->name == "Faces")
                return child;
        return nullptr;
    }

    // The answer of the record's job started as Calculate starts it, the time the start took
    // and the longest event-loop stall until the job's end.
    std::int32_t runTimed(Paths &record, qint64 &startMs, qint64 &stallMs)
    {
        std::optional<std::int32_t> answer;
        fenrik::test::StallMeter meter(1);
        QElapsedTimer start;
        start.start();
        EXPECT_EQ(
            controller->jobs().startShapeJob(record, [&answer](std::int32_t a) { answer = a; }),
            DesignAreaController::kJobStarted);
        startMs = start.elapsed();
        EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 120000));
        stallMs = meter.longestMs();
        return answer.value_or(-1000);
    }

    std::size_t storedPaths(const Paths &record)
    {
        const cam::StoredLayers *stored =
            controller->toolpathStore().find(record.getId(), record.getGcodeMeshUuidMap());
        std::size_t paths = 0;
        if (stored)
            for (const auto &layer : *stored)
                paths += layer.second.size();
        return paths;
    }
};

TEST_F(SolidHolesJob, TheHolesOfARealPartAreRecognisedOnTheJob)
{
    if (!QFileInfo::exists(QString::fromLatin1(kLinkRods)))
        GTEST_SKIP() << kLinkRods << " is not installed (package occt-misc)";
    Box3 outline;
    Mesh *faces = placeLinkRods(outline);
    ASSERT_NE(faces, nullptr);
    // Every face: the hole walls among the fillets and sides, which the job tells apart.
    std::vector<int> ids;
    for (const FaceRecord &r : faces->faceRecords)
        ids.push_back(r.faceId);
    ASSERT_FALSE(ids.empty());

    Drill3DPath record;
    setUpRecord(record, {faces}, flatTool(2.0, 5, QStringLiteral("2 Drill")),
                double(outline.max.z - outline.min.z), QStringLiteral("Drill3D"));
    record.setStepMeshFaceSelectionMap({{faces->id, ids}});
    PathSafePosition safe;
    safe.setSafeZ(double(outline.max.z) + 15.0);
    safe.setStartZ(double(outline.max.z) + 5.0);
    record.setSafePosition(safe);

    qint64 startMs = 0, stall = 0;
    ASSERT_EQ(runTimed(record, startMs, stall), 0);
    // At least the part's two holes, a toolpath each; the fillets and sides are none.
    const std::size_t paths = storedPaths(record);
    EXPECT_GE(paths, 2u);
    EXPECT_LT(paths, ids.size());
    std::printf("3D drilling of linkrods: the job started after %lld ms, longest event-loop "
                "stall %lld ms\n",
                static_cast<long long>(startMs), static_cast<long long>(stall));
    // Told, not held: a loaded machine's scheduler decides a bound. With the holes recognised
    // on the window's thread the job started after 7-9 ms here, the stall as long; copying the
    // models instead, it starts at once and the stall is 2 ms.
    RecordProperty("job_start_ms", static_cast<int>(startMs));
    RecordProperty("longest_stall_ms", static_cast<int>(stall));
}

TEST_F(SolidHolesJob, TheEdgesOfARealPartAreFoundOnTheJob)
{
    if (!QFileInfo::exists(QString::fromLatin1(kLinkRods)))
        GTEST_SKIP() << kLinkRods << " is not installed (package occt-misc)";
    Box3 outline;
    Mesh *faces = placeLinkRods(outline);
    ASSERT_NE(faces, nullptr);
    // The edges are those of the selected faces of the models the scene has selected.
    scene->selectMesh(faces->parent, true);
    Chamfer3DPath record;
    setUpEdgeChamfer(record, *faces, 1, 0);

    qint64 startMs = 0, stall = 0;
    ASSERT_EQ(runTimed(record, startMs, stall), 0);
    EXPECT_GT(storedPaths(record), 0u);
    std::printf("3D chamfer along the edges of linkrods: the job started after %lld ms, longest "
                "event-loop stall %lld ms\n",
                static_cast<long long>(startMs), static_cast<long long>(stall));
    // Told, not held. With the edges found on the window's thread the job started after
    // 25-40 ms here, the stall as long; copying the models instead, at once, the stall 2 ms.
    RecordProperty("job_start_ms", static_cast<int>(startMs));
    RecordProperty("longest_stall_ms", static_cast<int>(stall));
}

class SolidThreadsJob : public SolidHolesJob, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SolidThreadsJob, TheThreadsOfARealPartAreFoundOnTheJob)
{
    if (!QFileInfo::exists(QString::fromLatin1(kLinkRods)))
        GTEST_SKIP() << kLinkRods << " is not installed (package occt-misc)";
    const bool turned = GetParam();
    {
        Box3 outline;
        Mesh *faces = placeLinkRods(outline, turned);
        ASSERT_NE(faces, nullptr);
        // Every face (walls, bosses, fillets, sides, floors), and then the wider hole and the
        // two bosses, the thread the job cuts.
        std::vector<int> every;
        for (const FaceRecord &r : faces->faceRecords)
            every.push_back(r.faceId);
        ASSERT_EQ(every.size(), 37u);
        const std::vector<int> threaded = {11, 7, 2};

        Thread3DPath record;
        // An M1 x 0.25 thread: the part is small.
        std::unique_ptr<Tool> mill = flatTool(0.2, 7, "0.2 Thread M1");
        mill->setToolType(5);
        mill->setAngle(60.0);
        mill->setThreadSpecification(1.0);
        mill->setPitch(0.25);
        mill->setDrillDiameter(0.9);
        setUpRecord(record, {faces}, std::move(mill), double(outline.max.z - outline.min.z),
                    QStringLiteral("Thread3D"));
        record.inSide = true;
        toolpath::Thread3DPathRequest request;
        ASSERT_EQ(cam::thread3DRequest(record, ProjectManager::instance()->projectData().machine,
                                       request),
                  0);
        // Every face: what the job makes of fillets, sides and floors beside the walls. Then
        // the wider hole and the two bosses: a hole and two bosses measured, in visit order.
        for (const auto &[ids, sites] : {std::pair{every, 31u}, std::pair{threaded, 3u}}) {
            SCOPED_TRACE(ids.size());
            faces->selectedFaces = ids;
            faces->pickedFace = -1;
            cam::Thread3DInput job;
            const cam::Drill3DModels models = slicer::drill3DModelsOf(scene, {faces});
            EXPECT_EQ(cam::thread3DSites(models, request, job), 0);
            EXPECT_EQ(job.sites.size(), sites);
            if (ids == threaded) {
                std::size_t holes = 0;
                for (const cam::Thread3DSite &site : job.sites) {
                    EXPECT_TRUE(site.measured && site.classified);
                    holes += site.internal ? 1 : 0;
                }
                EXPECT_EQ(holes, 1u);
            }
        }
        faces->selectedFaces.clear();

        record.setStepMeshFaceSelectionMap({{faces->id, threaded}});
        qint64 startMs = 0, stall = 0;
        ASSERT_EQ(runTimed(record, startMs, stall), 0);
        EXPECT_GT(storedPaths(record), 0u);
        std::printf("3D thread of linkrods (%s): the job started after %lld ms, longest "
                    "event-loop stall %lld ms\n",
                    turned ? "turned" : "plain", static_cast<long long>(startMs),
                    static_cast<long long>(stall));
        // Told, not held. With the holes measured on the window's thread the job started after
        // 480-510 ms here, the stall as long; copying the models instead, at once, the stall 2 ms.
        RecordProperty("job_start_ms", static_cast<int>(startMs));
        RecordProperty("longest_stall_ms", static_cast<int>(stall));
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SolidThreadsJob, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "Turned" : "Plain";
                         });

} // namespace
} // namespace controllertest
