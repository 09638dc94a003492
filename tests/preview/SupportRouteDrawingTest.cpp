// The support-aware route of the builder on pockets with islands drawn in real DXF files,
// read through the DXF import and placed as line meshes: the builder forms one region per
// pocket, its cutting moves stay inside the pocket shrunk by the tool radius, the tool covers
// what it can reach, and a second run leaves only its own previews. Skips when the drawings
// are not installed.

#include "DrawnOutlines.h"
#include "LineMeshes.h"
#include "PocketChecks.h"

#include <preview/ToolpathBuilder.h>
#include <toolpath/path/PathHelper.h>

#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using pipelinetest::Ring;

constexpr double kToolRadius = pipelinetest::kPocketToolRadius;
constexpr double kStepover = pipelinetest::kPocketStepover;
constexpr double kMinPocketArea = 400.0;
// As the pocket tests of the pass generators.
constexpr double kRegionTolerance = 1e-3;
constexpr std::size_t kPocketsPerDrawing = 2;

// Runs the builder over every drawn pocket with the kind; false when none was installed.
// shrunkRegion: feeds must also keep the tool off the pocket's edges (else only inside it).
bool checkDrawnPockets(PathKind kind, bool shrunkRegion)
{
    int tested = 0;
    for (const char *name : pipelinetest::kDrawings) {
        if (!QFileInfo::exists(QString::fromUtf8(name)))
            continue;
        SCOPED_TRACE(name);
        for (const Polylines &pocket : pipelinetest::pocketsWithIslands(
                 pipelinetest::drawingOutlines(name), kMinPocketArea, kPocketsPerDrawing)) {
            SCOPED_TRACE("pocket of " + std::to_string(pocket.size() - 1) + " islands");
            Scene scene;
            std::vector<Mesh *> meshes;
            for (const Ring &ring : pocket) {
                std::vector<glm::vec2> outline;
                for (std::size_t i = 0; i + 1 < ring.size(); ++i)
                    outline.emplace_back(static_cast<float>(ring[i].x),
                                         static_cast<float>(ring[i].y));
                meshes.push_back(test::addLineMesh(scene, outline));
            }
            // Islands that share an edge with the outline (sheet frames) are no islands to
            // the builder: such a set is refused as a whole. Otherwise the builder's nesting
            // agrees with the drawing reader's: one region.
            const bool touching = groupContoursByNesting(meshes, true).empty();
            if (!touching) {
                EXPECT_EQ(groupContoursByNesting(meshes, true).size(), 1u);
            }
            ToolpathBuilder builder(&scene);
            builder.setInputMeshes(meshes);
            PathGenParams params;
            params.pathKind = kind;
            params.toolRadius = static_cast<float>(kToolRadius);
            params.stepOver = 100.0 * kStepover / (2.0 * kToolRadius);
            params.parallelAngle = 30.0f;
            params.endDepth = 2.0f;
            params.stepDown = 1.0f;
            std::int32_t result = 99;
            const MeshNameMap first = builder.generateForWorkArea(params, result, true, false);
            if (touching) {
                EXPECT_EQ(result, kNoMachinableRegion);
                continue;
            }
            EXPECT_EQ(result, kGenerationDone);
            if (result != kGenerationDone || !builder.ownedPathWork())
                continue;
            const std::vector<ToolpathPoint> moves = builder.ownedPathWork()->moves;
            if (moves.empty())
                continue;
            const toolpathtest::FeedContainment in =
                toolpathtest::checkFeedsInside(moves, pocket, kToolRadius, kRegionTolerance);
            EXPECT_EQ(in.outside, 0u) << in.firstFault;
            if (shrunkRegion) {
                EXPECT_EQ(in.tooClose, 0u) << in.firstFault;
            }
            const toolpathtest::Coverage covered = toolpathtest::checkCoverage(
                moves, pocket, kToolRadius,
                kToolRadius + toolpathtest::scallop(kToolRadius, kStepover), 1.0);
            EXPECT_EQ(covered.uncovered, 0u) << covered.firstFault;

            builder.setMeshNameMap(first);
            const MeshNameMap second = builder.generateForWorkArea(params, result, true, false);
            EXPECT_EQ(result, kGenerationDone);
            EXPECT_EQ(test::previewsInScene(scene, first), 0u);
            EXPECT_EQ(test::previewsInScene(scene, second), 1u);
            ++tested;
        }
    }
    return tested > 0;
}

TEST(SupportRouteOnDrawings, OffsetRingsStayInsideAndCoverDrawnPockets)
{
    if (!checkDrawnPockets(Offset, true))
        GTEST_SKIP() << "no drawn pockets with islands installed";
}

TEST(SupportRouteOnDrawings, ZigZagStaysInsideAndCoversDrawnPockets)
{
    if (!checkDrawnPockets(TwoWay, false))
        GTEST_SKIP() << "no drawn pockets with islands installed";
}

TEST(SupportRouteOnDrawings, ZigZagKeepsTheToolOffTheEdgesOfDrawnPockets)
{
    if (!checkDrawnPockets(TwoWay, true))
        GTEST_SKIP() << "no drawn pockets with islands installed";
}

} // namespace
} // namespace preview
