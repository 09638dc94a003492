// Pocket passes over outlines with islands drawn in real DXF files, read through the DXF
// import: every cutting move stays inside the pocket shrunk by the tool radius and the tool
// covers what it can reach. Skips when the drawings are not installed.

#include "DrawnOutlines.h"
#include "PocketChecks.h"

#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

namespace pocket_dxf_test {

using namespace toolpath;
using pipelinetest::Ring;

constexpr double kToolRadius = pipelinetest::kPocketToolRadius;
constexpr double kStepover = pipelinetest::kPocketStepover;
// Pockets the tool can clear: wide enough for the tool and some passes.
constexpr double kMinPocketArea = 400.0;
// The largest pockets of a drawing, to keep the run short.
constexpr std::size_t kPocketsPerDrawing = 3;

TEST(PocketPassesOnDrawings, StayInsideAndCoverPocketsWithIslands)
{
    int tested = 0;
    for (const char *name : pipelinetest::kDrawings) {
        if (!QFileInfo::exists(QString::fromUtf8(name)))
            continue;
        SCOPED_TRACE(name);
        for (const Polylines &pocket : pipelinetest::pocketsWithIslands(
                 pipelinetest::drawingOutlines(name), kMinPocketArea, kPocketsPerDrawing)) {
            SCOPED_TRACE("pocket of " + std::to_string(pocket.size() - 1) + " islands");
            std::vector<polygon> contours;
            for (const Ring &r : pocket)
                contours.emplace_back(r);
            for (const std::int32_t mode : {kZigZagFillPass, kOffsetClearingPass}) {
                SCOPED_TRACE(mode);
                const PassRequest request = pipelinetest::drawnPocketRequest(mode);
                PathHelper helper;
                const std::vector<ToolpathPoint> moves =
                    helper.generateSupportedPaths(contours, request);
                if (moves.empty())
                    continue;
                const toolpathtest::FeedContainment in =
                    toolpathtest::checkFeedsInside(moves, pocket, kToolRadius, 1e-3);
                EXPECT_EQ(in.outside, 0u) << in.firstFault;
                EXPECT_EQ(in.tooClose, 0u) << in.firstFault;
                const toolpathtest::Coverage covered = toolpathtest::checkCoverage(
                    moves, pocket, kToolRadius,
                    kToolRadius + toolpathtest::scallop(kToolRadius, kStepover), 1.0);
                EXPECT_EQ(covered.uncovered, 0u) << covered.firstFault;
                ++tested;
            }
        }
    }
    if (tested == 0)
        GTEST_SKIP() << "no drawn pockets with islands installed";
}

} // namespace pocket_dxf_test
