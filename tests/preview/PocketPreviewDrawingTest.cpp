// The multi-tool pocket preview on pockets with islands drawn in real DXF files, read through
// the DXF import and selected as line meshes: one region per pocket, the operation's rings
// stay one radius inside the pocket at every layer and cover what the tool can reach, the
// further tool cuts only along the walls the first tool's centre could not reach, and each
// preview's vertices are the pass points. Skips when the drawings are not installed.

#include "DrawnOutlines.h"
#include "LineMeshes.h"
#include "PocketChecks.h"

#include <preview/MultiToolPocketPreviewBuilder.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <QFileInfo>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using pipelinetest::Ring;

// Each pocket gets a scene of its own, in which the builder runs twice: first with one tool, whose
// cutting moves are checked for depth, containment and coverage, then with a second tool added,
// whose preview vertices are measured against the walls. The second run needs the setOperation
// call before its build. The constants feed both the operations and the limits they are checked
// by, so changing one moves both sides.
constexpr double kToolRadius = pipelinetest::kPocketToolRadius;
constexpr double kStepover = pipelinetest::kPocketStepover;
constexpr double kSecondRadius = 1.0;
constexpr double kMinPocketArea = 400.0;
constexpr double kRegionTolerance = 1e-3;
constexpr std::size_t kPocketsPerDrawing = 2;
// Distances of at most this many preview vertices per pocket are measured.
constexpr std::size_t kMostSamples = 1500;

// Shortest distance to any edge, whether of the outline or an island, without a sign for inside or
// outside. Only consecutive points form edges, so a ring must repeat its first point at the end or
// its closing edge is missed. For p (3, 4) and the edge (0, 0) to (10, 0), t is 30 / 100 and the
// distance 4.
double distanceToRings(const glm::dvec2 &p, const std::vector<Ring> &rings)
{
    double best = 1e300;
    for (const Ring &ring : rings)
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            const glm::dvec2 ab = ring[i + 1] - ring[i];
            const double len2 = glm::dot(ab, ab);
            // A repeated point makes an edge of length zero; t is then 0 instead of 0 / 0, and the
            // distance is to that point.
            const double t =
                len2 > 0 ? std::clamp(glm::dot(p - ring[i], ab) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, glm::length(p - (ring[i] + t * ab)));
        }
    return best;
}

PocketOperationRecord drawnOperation(double radius)
{
    PocketOperationRecord op;
    op.toolType = 1;
    op.radius = static_cast<float>(radius);
    op.stepOver = kStepover;
    // Depth 2 in steps of 1 gives the two layers, -1 and -2, that the test expects.
    op.endDepth = 2.0f;
    op.stepDown = 1.0f;
    op.singleRing = false;
    return op;
}

TEST(PocketPreviewOnDrawings, RingsStayInsideAndTheSecondToolFollowsTheWalls)
{
    // Counts only pockets that reach the end of the loop body; refused ones do not count, so
    // drawings with nothing but those end in a skip.
    int tested = 0;
    for (const char *name : pipelinetest::kDrawings) {
        if (!QFileInfo::exists(QString::fromUtf8(name)))
            continue;
        SCOPED_TRACE(name);
        for (const std::vector<Ring> &pocket : pipelinetest::pocketsWithIslands(
                 pipelinetest::drawingOutlines(name), kMinPocketArea, kPocketsPerDrawing)) {
            SCOPED_TRACE("pocket of " + std::to_string(pocket.size() - 1) + " islands");
            Scene scene;
            std::vector<Mesh *> meshes;
            for (const Ring &ring : pocket) {
                std::vector<glm::vec2> outline;
                // Stops one short of the ring's closing point: a ring of five points hands over
                // four corners.
                for (std::size_t i = 0; i + 1 < ring.size(); ++i)
                    outline.emplace_back(static_cast<float>(ring[i].x),
                                         static_cast<float>(ring[i].y));
                meshes.push_back(test::addLineMesh(scene, outline));
            }
            // build takes no mesh list, unlike groupRegions, so the same meshes are also made the
            // scene's selection.
            scene.selection = meshes;
            MultiToolPocketPreviewBuilder builder(&scene);
            const auto regions = builder.groupRegions(meshes);
            const PocketOperationRecord op = drawnOperation(kToolRadius);
            if (regions.empty()) {
                // Islands touching the outline (sheet frames) are refused as a whole.
                EXPECT_EQ(builder.build(op), MultiToolPocketPreviewBuilder::kNoRegion);
                continue;
            }
            ASSERT_EQ(regions.size(), 1u);
            EXPECT_EQ(regions[0].front(), meshes.front()) << "the outline leads its holes";

            ASSERT_EQ(builder.build(op), MultiToolPocketPreviewBuilder::kDone);
            ASSERT_TRUE(builder.pathWork());
            // A copy, so the checks do not depend on what the builder holds later.
            const std::vector<PathMove> moves = builder.pathWork()->moves;
            std::set<double> heights;
            for (const PathMove &m : moves)
                if (m.kind == kCutMoveKind)
                    heights.insert(m.z);
            EXPECT_EQ(heights, (std::set<double>{-1.0, -2.0}));
            const toolpathtest::FeedContainment in =
                toolpathtest::checkFeedsInside(moves, pocket, kToolRadius, kRegionTolerance);
            EXPECT_EQ(in.outside, 0u) << in.firstFault;
            EXPECT_EQ(in.tooClose, 0u) << in.firstFault;
            const toolpathtest::Coverage covered = toolpathtest::checkCoverage(
                moves, pocket, kToolRadius,
                kToolRadius + toolpathtest::scallop(kToolRadius, kStepover), 1.0);
            EXPECT_EQ(covered.uncovered, 0u) << covered.firstFault;

            builder.setOperation(op, {ToolPassRecord(drawnOperation(kSecondRadius))});
            ASSERT_EQ(builder.build(op), MultiToolPocketPreviewBuilder::kDone);
            std::vector<Mesh *> previews;
            // An id without a mesh is passed over here and shows up as a size mismatch below.
            for (const std::string &id : builder.previewMeshNames())
                if (Mesh *mesh = scene.findMeshRecursive(id))
                    previews.push_back(mesh);
            ASSERT_EQ(previews.size(), builder.previewMeshNames().size());
            ASSERT_GE(previews.size(), 2u) << "the operation's preview and the second tool's";
            std::vector<glm::vec3> second;
            for (std::size_t i = 1; i < previews.size(); ++i)
                for (const glm::vec3 &v : previews[i]->geometry->position.values)
                    second.push_back(v);
            ASSERT_FALSE(second.empty());
            // With fewer than kMostSamples vertices the division gives 0, and a step of 0 would
            // never end the loop.
            const std::size_t every = std::max<std::size_t>(1, second.size() / kMostSamples);
            for (std::size_t k = 0; k < second.size(); k += every) {
                const double d = distanceToRings({second[k].x, second[k].y}, pocket);
                // The lower bound keeps the second tool's centre its own radius off the walls; the
                // upper one keeps it in the strip the first tool's centre had to stay out of.
                EXPECT_GE(d, kSecondRadius - kRegionTolerance) << second[k].x << ", " << second[k].y;
                EXPECT_LE(d, kToolRadius + kRegionTolerance) << second[k].x << ", " << second[k].y;
            }
            ++tested;
        }
    }
    RecordProperty("pockets", tested);
    if (tested == 0)
        GTEST_SKIP() << "no drawn pockets with islands installed";
}

} // namespace
} // namespace preview
