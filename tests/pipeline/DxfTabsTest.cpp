// Holding tabs on outlines drawn in real DXF files, read through the DXF import: the tool
// rises over each tab by the tab's height, only over the tab's footprint, and the pass keeps
// the outline's length. Skips when the drawings are not installed.

#include "DrawnOutlines.h"

#include <import/dxf/DxfImport.h>
#include <platform/Job.h>
#include <toolpath/path/TabSupports.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <QFileInfo>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace dxf_tabs_test {

using namespace toolpath;

using pipelinetest::kDrawings;
using Ring = pipelinetest::Ring;

double lengthXY(const std::vector<ToolpathPoint> &path)
{
    double length = 0;
    for (size_t i = 1; i < path.size(); ++i)
        length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    return length;
}

class NoScene : public TabScene
{
public:
    std::optional<std::string> parentOf(const std::string &) const override { return "part"; }
    std::optional<glm::dmat4> workTransform(const std::string &) const override
    {
        return glm::dmat4(1.0);
    }
};

struct PlacedTab
{
    glm::dvec2 centre;
    bool box;
};

// Tabs at a sixth, a half and five sixths of the way round: two boxes and a prism, each 4
// long and 1.5 high, on the outline itself (a pass along the outline).
std::vector<PlacedTab> placeTabs(const std::vector<glm::dvec2> &ring, PathGenParams &params)
{
    double perimeter = 0;
    for (size_t i = 1; i < ring.size(); ++i)
        perimeter += glm::distance(ring[i], ring[i - 1]);
    std::vector<PlacedTab> placed;
    const double fractions[] = {1.0 / 6, 0.5, 5.0 / 6};
    for (int t = 0; t < 3; ++t) {
        double station = fractions[t] * perimeter;
        for (size_t i = 1; i < ring.size(); ++i) {
            const double step = glm::distance(ring[i], ring[i - 1]);
            if (station <= step && step > 0) {
                const glm::dvec2 along = (ring[i] - ring[i - 1]) / step;
                const glm::dvec2 at = ring[i - 1] + along * station;
                SupportTabItem tab;
                tab.shape = t == 2 ? 0 : 1;
                tab.length = 4.0f;
                tab.width = 1.5f;
                tab.position = glm::vec2(at);
                tab.normal = glm::vec3(float(along.x), float(along.y), 0.0f);
                params.supportTabList.push_back(tab);
                placed.push_back({glm::dvec2(tab.position), t != 2});
                break;
            }
            station -= step;
        }
    }
    return placed;
}

TEST(TabsOnDrawnOutlines, ToolRisesByTheTabHeightOverEachTabOnly)
{
    int tested = 0;
    for (const char *name : kDrawings) {
        if (!QFileInfo::exists(QString::fromUtf8(name)))
            continue;
        SCOPED_TRACE(name);
        const std::vector<Ring> outlines = pipelinetest::drawingOutlines(name);
        for (size_t k = 0; k < outlines.size(); ++k) {
            const std::vector<glm::dvec2> &ring = outlines[k];
            double perimeter = 0;
            for (size_t i = 1; i < ring.size(); ++i)
                perimeter += glm::distance(ring[i], ring[i - 1]);
            // Room for three tabs, and a part to hold: a line drawn there and back has none.
            if (perimeter < 60 || pipelinetest::ringArea(ring) < 1)
                continue;
            SCOPED_TRACE(k);
            const double depth = -5;
            PathGenParams params;
            params.endDepth = 5;
            const std::vector<PlacedTab> tabs = placeTabs(ring, params);
            PathHelper helper;
            ASSERT_EQ(createTabSupports(helper, params, NoScene(), {"part"}, 0.0f), 3);
            std::vector<ToolpathPoint> pass;
            for (const glm::dvec2 &p : ring)
                pass.push_back(toolpathPoint(p.x, p.y, depth, kCutMoveKind));
            for (const int mode : {0, -1}) {
                SCOPED_TRACE(mode);
                const std::vector<ToolpathPoint> out = helper.splitAtSupports(pass, mode);
                EXPECT_NEAR(lengthXY(out), lengthXY(pass), 1e-6 * perimeter);
                std::vector<double> raised(tabs.size(), 0.0);
                std::vector<double> highest(tabs.size(), depth);
                for (size_t i = 0; i < out.size(); ++i) {
                    ASSERT_TRUE(std::isfinite(out[i].z));
                    EXPECT_GE(out[i].z, depth);
                    if (out[i].z == depth)
                        continue;
                    // Raised only over a tab's footprint, never above its top.
                    int over = -1;
                    for (size_t t = 0; t < tabs.size(); ++t)
                        if (std::hypot(out[i].x - tabs[t].centre.x, out[i].y - tabs[t].centre.y) <=
                            2 + 1e-5)
                            over = int(t);
                    ASSERT_GE(over, 0) << "raised point " << i << " away from every tab";
                    EXPECT_LE(out[i].z, depth + 1.5 + 1e-6);
                    highest[size_t(over)] = std::max(highest[size_t(over)], out[i].z);
                    if (i > 0 && out[i - 1].z > depth)
                        raised[size_t(over)] +=
                            std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y);
                }
                for (size_t t = 0; t < tabs.size(); ++t) {
                    SCOPED_TRACE(t);
                    EXPECT_NEAR(highest[t], depth + 1.5, 1e-5);
                    if (tabs[t].box) { // the box holds the tool up over its whole length
                        EXPECT_NEAR(raised[t], 4, 1e-5);
                    }
                }
            }
            ++tested;
        }
    }
    if (tested == 0)
        GTEST_SKIP() << "no drawn outlines installed";
}

} // namespace dxf_tabs_test
