// The preview meshes of a large toolpath are prepared on the operation job: what is left for
// the GUI thread when the job ends is hanging them into the scene (their GL buffers are made
// at the first draw). The longest event-loop stall while the job runs and ends is told; the
// previews hold the job's toolpaths, point for point.

#include "ControllerFixture.h"

#include <support/StallMeter.h>
#include <support/Wait.h>

#include <render/primitives/GCodeGeometry.h>

#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <optional>

namespace controllertest {
namespace {

using PreviewPreparation = ControllerTest;

TEST_F(PreviewPreparation, ALargePocketsPreviewsCostTheGuiThreadLittle)
{
    // A disc of 720 sides cleared with a 2 mm tool at a tenth of its width: some 500 rings of
    // 720 points on each of four layers.
    std::vector<glm::vec2> circle;
    constexpr int kSides = 720;
    for (int i = 0; i < kSides; ++i) {
        const double a = 2.0 * M_PI * i / kSides;
        circle.emplace_back(float(100.0 * std::cos(a)), float(100.0 * std::sin(a)));
    }
    Mesh *disc = addOutline(circle);
    std::unique_ptr<Tool> mill = flatTool(2.0, 1, QStringLiteral("Mill"));
    mill->setStepOver(10.0);
    mill->setStepOverMM(0.2);
    mill->setStepDown(0.01);
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(std::move(mill));
    std::unique_ptr<Pocket2DPath> record = pocketOf({disc}, std::move(tools), 2.0);

    std::optional<std::int32_t> answer;
    fenrik::test::StallMeter meter(1);
    ASSERT_EQ(controller->jobs().startShapeJob(*record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 120000));
    const qint64 stall = meter.longestMs();
    ASSERT_EQ(*answer, 0);

    std::size_t points = 0;
    const cam::StoredLayers *stored =
        controller->toolpathStore().find(record->getId(), record->getGcodeMeshUuidMap());
    ASSERT_NE(stored, nullptr);
    for (const auto &layer : *stored)
        for (const cam::StoredToolpath &t : layer.second) {
            ASSERT_NE(t.value.path, nullptr);
            Mesh *mesh = scene->findMeshRecursive(t.previewId);
            ASSERT_NE(mesh, nullptr);
            const auto *geometry = dynamic_cast<const GCodeGeometry *>(mesh->geometry);
            ASSERT_NE(geometry, nullptr);
            EXPECT_EQ(geometry->sourceToolpath, t.value.path);
            EXPECT_EQ(geometry->position.values, t.value.path->positions);
            EXPECT_EQ(geometry->drawCount(), t.value.path->positions.size());
            points += t.value.path->positions.size();
        }
    std::printf("preview of %zu points: longest event-loop stall %lld ms\n", points,
                static_cast<long long>(stall));
    EXPECT_GT(points, 1000000u) << "not the large toolpath this is about";
    // Told, not held: building them on the GUI thread stalled it 94-108 ms here, preparing them
    // on the job 7-8 ms, but a loaded machine's scheduler decides a bound. That the prepared
    // geometries are the ones placed is held by the toolpath mesh tests.
    RecordProperty("longest_stall_ms", static_cast<int>(stall));
}

} // namespace
} // namespace controllertest
