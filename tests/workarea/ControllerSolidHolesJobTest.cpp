// The 3D drilling of a real part as Calculate starts it: its holes are recognised on the
// operation job, so the window's thread only copies the models. The longest event-loop stall
// from the start of the job to the placed toolpaths is told.

#include "ControllerFixture.h"

#include <support/StallMeter.h>
#include <support/Wait.h>

#include <project/operation/Drill3DPath.h>
#include <project/operation/PathSafePosition.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ModelLoader.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace controllertest {
namespace {

using SolidHolesJob = ControllerTest;

// A link of two bosses with a hole through each, fillets round them (occt-misc).
constexpr const char *kLinkRods = "/usr/share/opencascade/data/step/linkrods.step";

TEST_F(SolidHolesJob, TheHolesOfARealPartAreRecognisedOnTheJob)
{
    if (!QFileInfo::exists(QString::fromLatin1(kLinkRods)))
        GTEST_SKIP() << kLinkRods << " is not installed (package occt-misc)";
    ModelLoader loader;
    const std::vector<Mesh *> loaded =
        loader.load(QString::fromLatin1(kLinkRods).toStdWString(), 0, false);
    ASSERT_EQ(loaded.size(), 1u) << loader.lastError.toStdString();
    Mesh *part = scene->attachToAxisNode(loaded.front());
    ASSERT_NE(part, nullptr);
    part->updateMatrixWorld();
    part->updateBoundingBox();
    // Its top on the stock top: the holes lie below the start depth.
    const float top = part->worldBoundingBox().max.z - scene->currentAxisNode()->worldMatrix[3].z;
    part->setPosition(glm::vec3(part->localMatrix[3]) - glm::vec3(0.0f, 0.0f, top));
    part->updateMatrixWorld();
    part->updateBoundingBox();
    Mesh *faces = nullptr;
    for (Mesh *child : part->children)
        if (child->name == "Faces")
            faces = child;
    ASSERT_NE(faces, nullptr);
    // Every face: the hole walls among the fillets and sides, which the job tells apart.
    std::vector<int> ids;
    for (const FaceRecord &r : faces->faceRecords)
        ids.push_back(r.faceId);
    ASSERT_FALSE(ids.empty());
    const Box3 outline = part->worldBoundingBox();

    Drill3DPath record;
    setUpRecord(record, {faces}, flatTool(2.0, 5, QStringLiteral("2 Drill")),
                double(outline.max.z - outline.min.z), QStringLiteral("Drill3D"));
    record.setStepMeshFaceSelectionMap({{faces->id, ids}});
    PathSafePosition safe;
    safe.setSafeZ(double(outline.max.z) + 15.0);
    safe.setStartZ(double(outline.max.z) + 5.0);
    record.setSafePosition(safe);

    std::optional<std::int32_t> answer;
    fenrik::test::StallMeter meter(1);
    QElapsedTimer start;
    start.start();
    ASSERT_EQ(controller->startShapeJob(record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    const qint64 startMs = start.elapsed();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 120000));
    const qint64 stall = meter.longestMs();
    ASSERT_EQ(*answer, 0);
    const cam::StoredLayers *stored =
        controller->toolpathStore().find(record.getId(), record.getGcodeMeshUuidMap());
    ASSERT_NE(stored, nullptr);
    std::size_t paths = 0;
    for (const auto &layer : *stored)
        paths += layer.second.size();
    // At least the part's two holes, a toolpath each; the fillets and sides are none.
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

} // namespace
} // namespace controllertest
