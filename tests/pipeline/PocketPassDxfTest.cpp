// Pocket passes over outlines with islands drawn in real DXF files, read through the DXF
// import: every cutting move stays inside the pocket shrunk by the tool radius and the tool
// covers what it can reach. Skips when the drawings are not installed.

#include "DrawnOutlines.h"
#include "PocketChecks.h"

#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/RingClosures.h>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

namespace pocket_dxf_test {

using namespace toolpath;
using pipelinetest::Ring;

constexpr double kToolRadius = 3.0;
constexpr double kStepover = 2.4;
// Pockets the tool can clear: wide enough for the tool and some passes.
constexpr double kMinPocketArea = 400.0;
// The largest pockets of a drawing, to keep the run short.
constexpr std::size_t kPocketsPerDrawing = 3;

bool inside(const Ring &inner, const Ring &outer)
{
    return std::all_of(inner.begin(), inner.end(), [&outer](const glm::dvec2 &p) {
        return closures::pointInPolygon(p, outer);
    });
}

double cross(const glm::dvec2 &a, const glm::dvec2 &b, const glm::dvec2 &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// No two edges that are not neighbours meet. Drawings hold frames drawn as one line that runs
// over its own edges; such a line bounds no pocket.
bool isSimple(Ring ring)
{
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    if (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::dvec2 &a = ring[i], &b = ring[(i + 1) % n];
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            const glm::dvec2 &c = ring[j], &d = ring[(j + 1) % n];
            const double d1 = cross(a, b, c), d2 = cross(a, b, d);
            const double d3 = cross(c, d, a), d4 = cross(c, d, b);
            if (((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) &&
                ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0)))
                return false;
        }
    }
    return true;
}

// Pockets of the drawing: an outline with the outlines inside it (not inside another of
// them) as its islands, largest first; only simple outlines, only pockets with at least one
// island.
std::vector<Polylines> pocketsWithIslands(std::vector<Ring> outlines)
{
    std::sort(outlines.begin(), outlines.end(), [](const Ring &a, const Ring &b) {
        return pipelinetest::ringArea(a) > pipelinetest::ringArea(b);
    });
    outlines.erase(std::remove_if(outlines.begin(), outlines.end(),
                                  [](const Ring &r) { return !isSimple(r); }),
                   outlines.end());
    std::vector<Polylines> pockets;
    for (std::size_t o = 0; o < outlines.size() && pockets.size() < kPocketsPerDrawing; ++o) {
        if (pipelinetest::ringArea(outlines[o]) < kMinPocketArea)
            break;
        Polylines pocket{outlines[o]};
        for (std::size_t i = o + 1; i < outlines.size(); ++i) {
            if (!inside(outlines[i], outlines[o]))
                continue;
            const bool nested = std::any_of(pocket.begin() + 1, pocket.end(), [&](const Ring &r) {
                return inside(outlines[i], r);
            });
            if (!nested)
                pocket.push_back(outlines[i]);
        }
        if (pocket.size() > 1)
            pockets.push_back(pocket);
    }
    return pockets;
}

TEST(PocketPassesOnDrawings, StayInsideAndCoverPocketsWithIslands)
{
    int tested = 0;
    for (const char *name : pipelinetest::kDrawings) {
        if (!QFileInfo::exists(QString::fromUtf8(name)))
            continue;
        SCOPED_TRACE(name);
        for (const Polylines &pocket : pocketsWithIslands(pipelinetest::drawingOutlines(name))) {
            SCOPED_TRACE("pocket of " + std::to_string(pocket.size() - 1) + " islands");
            std::vector<polygon> contours;
            for (const Ring &r : pocket)
                contours.emplace_back(r);
            for (const std::int32_t mode : {kZigZagFillPass, kOffsetClearingPass}) {
                SCOPED_TRACE(mode);
                PassRequest request;
                request.mode = mode;
                request.fillAngle = 30.0;
                request.fillStep = kStepover;
                request.contourOffset = -kToolRadius;
                request.orderCode = 0;
                request.passZ = -1.0;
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
