// Tabs made from a request's tab list and spliced into passes: on hand-made outlines, the
// tool rises over each tab by the tab's height and nowhere else, and the path keeps the
// outline's length.

#include <toolpath/path/CuboidSupport.h>
#include <toolpath/path/TabSupports.h>
#include <toolpath/path/internal/TriangleSupport.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tab_supports_test {

using namespace toolpath;

ToolpathPoint at(double x, double y, double z, std::int32_t kind = kCutMoveKind)
{
    return toolpathPoint(x, y, z, kind);
}

// A support that answers a fixed stretch between the contour's vertices at two given x
// positions (found again after the path is turned), closest to the first.
class FixedStretch : public PathSupport
{
public:
    FixedStretch(double firstX, double lastX, std::vector<ToolpathPoint> stretch)
        : m_firstX(firstX), m_lastX(lastX), m_stretch(std::move(stretch))
    {
    }
    bool raisedStretch(const std::vector<ToolpathPoint> &contour, std::vector<ToolpathPoint> &out,
                       int &closestIndex, int &firstIndex, int &lastIndex, int) const override
    {
        firstIndex = lastIndex = -1;
        for (size_t i = 0; i < contour.size(); ++i) {
            if (contour[i].x == m_firstX && firstIndex < 0)
                firstIndex = int(i);
            if (contour[i].x == m_lastX)
                lastIndex = int(i);
        }
        closestIndex = firstIndex;
        out = m_stretch;
        return firstIndex >= 0 && lastIndex >= 0;
    }

private:
    double m_firstX;
    double m_lastX;
    std::vector<ToolpathPoint> m_stretch;
};

// An open path of n points along x at z 0: x = 0, 1, ..., n - 1.
std::vector<ToolpathPoint> line(int n)
{
    std::vector<ToolpathPoint> path;
    for (int i = 0; i < n; ++i)
        path.push_back(at(i, 0, 0));
    return path;
}

std::vector<double> xs(const std::vector<ToolpathPoint> &path)
{
    std::vector<double> out;
    for (const ToolpathPoint &p : path)
        out.push_back(p.x);
    return out;
}

TEST(SplitAtSupports, WithoutStretchesThePathComesBackUnchanged)
{
    PathHelper helper;
    EXPECT_EQ(xs(helper.splitAtSupports(line(5), 0)), xs(line(5)));
    helper.supports.push_back(std::make_unique<PathSupportPoint>(100, 100, 0, 1));
    helper.supports.push_back(nullptr);
    EXPECT_EQ(xs(helper.splitAtSupports(line(5), 0)), xs(line(5)));
    EXPECT_TRUE(helper.splitAtSupports({}, 0).empty());
}

TEST(SplitAtSupports, SplicesTheStretchBetweenItsEnds)
{
    PathHelper helper;
    helper.supports.push_back(
        std::make_unique<FixedStretch>(3, 7, std::vector<ToolpathPoint>{at(4.5, 1, 1)}));
    EXPECT_EQ(xs(helper.splitAtSupports(line(12), 0)),
              (std::vector<double>{0, 1, 2, 3, 4.5, 7, 8, 9, 10, 11}));
}

TEST(SplitAtSupports, TwoStretchesAtOneEdgeGoInPathOrder)
{
    // A is stored first; B starts nearer A's start than A's end, so B goes in front.
    PathHelper helper;
    helper.supports.push_back(
        std::make_unique<FixedStretch>(3, 7, std::vector<ToolpathPoint>{at(5, 1, 1), at(6, 1, 1)}));
    helper.supports.push_back(
        std::make_unique<FixedStretch>(3, 5, std::vector<ToolpathPoint>{at(4, 1, 1)}));
    EXPECT_EQ(xs(helper.splitAtSupports(line(12), 0)),
              (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// A closed 12-point path (the last repeats the first) whose stretch runs over its start from
// vertex 10 to vertex 2: the path is turned to start at vertex 2, closed again, each position
// keeping its move kind, and split once more.
TEST(SplitAtSupports, TurnsAClosedPathWhoseStretchRunsOverItsStart)
{
    std::vector<ToolpathPoint> path;
    for (int i = 0; i < 11; ++i)
        path.push_back(at(i, i % 3, 0, i == 0 ? kTravelMoveKind : kCutMoveKind));
    path.push_back(path.front());
    path.back().kind = kCutMoveKind;
    PathHelper helper;
    helper.supports.push_back(
        std::make_unique<FixedStretch>(10, 2, std::vector<ToolpathPoint>{at(99, 0, 1)}));
    const std::vector<ToolpathPoint> out = helper.splitAtSupports(path, 0);
    // Turned: 2 .. 10, 0, 1, 2; then 2 .. 10 kept, the stretch, and the rest from vertex 2's
    // copy at the end.
    EXPECT_EQ(xs(out), (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 9, 10, 99, 2}));
    EXPECT_EQ(out.front().kind, kTravelMoveKind);
    EXPECT_EQ(out[1].kind, kCutMoveKind);
}

// A stretch that runs over the start wherever the path begins turns the path again and
// again; the splitter gives up after ten turns instead of recursing without end.
TEST(SplitAtSupports, GivesUpAfterTenTurns)
{
    class AlwaysAcrossStart : public PathSupport
    {
    public:
        bool raisedStretch(const std::vector<ToolpathPoint> &contour,
                           std::vector<ToolpathPoint> &out, int &closestIndex, int &firstIndex,
                           int &lastIndex, int) const override
        {
            closestIndex = 0;
            firstIndex = int(contour.size()) - 2;
            lastIndex = 1;
            out = {at(-1, -1, 1)};
            return true;
        }
    };
    std::vector<ToolpathPoint> path = line(30);
    path.push_back(path.front());
    PathHelper helper;
    helper.supports.push_back(std::make_unique<AlwaysAcrossStart>());
    const std::vector<ToolpathPoint> out = helper.splitAtSupports(path, 0);
    ASSERT_EQ(out.size(), path.size());
    // Eleven turns by one vertex each.
    EXPECT_EQ(out.front().x, 11);
    EXPECT_EQ(out.back().x, 11);
}

// --- tab creation ----------------------------------------------------------------------------

class FakeScene : public TabScene
{
public:
    std::map<std::string, std::string> parents;
    std::map<std::string, glm::dmat4> transforms;

    std::optional<std::string> parentOf(const std::string &meshId) const override
    {
        const auto it = parents.find(meshId);
        if (it == parents.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<glm::dmat4> workTransform(const std::string &meshId) const override
    {
        const auto it = transforms.find(meshId);
        if (it == transforms.end())
            return std::nullopt;
        return it->second;
    }
};

SupportTabItem tabAt(float x, float y, glm::vec3 along, std::int32_t shape)
{
    SupportTabItem tab;
    tab.shape = shape;
    tab.length = 4.0f;
    tab.width = 1.5f; // the tab's height
    tab.position = {x, y};
    tab.meshId = "tab";
    tab.meshUuid = "part";
    tab.normal = along;
    return tab;
}

FakeScene sceneWithPart()
{
    FakeScene scene;
    scene.parents["tab"] = "part";
    scene.transforms["part"] = glm::dmat4(1.0);
    return scene;
}

TEST(CreateTabSupports, SkipsTabsItCannotPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *name;
        void (*spoil)(SupportTabItem &, FakeScene &);
    };
    const Case cases[] = {
        {"shape 2", [](SupportTabItem &t, FakeScene &) { t.shape = 2; }},
        {"deleted tab mesh", [](SupportTabItem &, FakeScene &s) { s.parents.clear(); }},
        {"tab of another part", [](SupportTabItem &, FakeScene &s) { s.parents["tab"] = "x"; }},
        {"no axis node", [](SupportTabItem &, FakeScene &s) { s.transforms.clear(); }},
        {"vertical direction",
         [](SupportTabItem &t, FakeScene &) {
             t.normal = {0, 0, 1};
         }},
        {"zero height", [](SupportTabItem &t, FakeScene &) { t.width = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params;
        params.supportTabList = {tabAt(20, 0, {1, 0, 0}, 1)};
        FakeScene scene = sceneWithPart();
        c.spoil(params.supportTabList[0], scene);
        PathHelper helper;
        EXPECT_EQ(createTabSupports(helper, params, scene, {"part"}, 2.0f), 0);
        EXPECT_TRUE(helper.supports.empty());
    }
    for (const float bad : {nan, std::numeric_limits<float>::infinity()}) {
        PathGenParams params;
        params.supportTabList = {tabAt(bad, 0, {1, 0, 0}, 1), tabAt(20, 0, {1, 0, bad}, 0)};
        PathHelper helper;
        EXPECT_EQ(createTabSupports(helper, params, sceneWithPart(), {"part"}, 2.0f), 0);
        params.supportTabList = {tabAt(20, 0, {1, 0, 0}, 1)};
        params.endDepth = bad;
        EXPECT_EQ(createTabSupports(helper, params, sceneWithPart(), {"part"}, 2.0f), 0);
        params.endDepth = 5;
        EXPECT_EQ(createTabSupports(helper, params, sceneWithPart(), {"part"}, bad), 0);
    }
}

// The tab grows by the tool's diameter along the path whichever side of the outline the pass
// runs on: the pass's offset from the outline is the tool's radius plus the request's offset.
TEST(CreateTabSupports, PlacesTheTabAndGrowsItByTheToolDiameter)
{
    struct Case
    {
        const char *name;
        float contourOffset;
        float offset;
        double length;
        double width;
    };
    const Case cases[] = {
        {"outside, offset 0.5", 2.0f, 0.5f, 4 + 3, 8},
        {"inside, offset 0.5", -2.0f, 0.5f, 4 + 3, 8},
        {"outside, no offset", 1.5f, 0.0f, 4 + 3, 6},
        {"inside, no offset", -1.5f, 0.0f, 4 + 3, 6},
        {"on the outline", 0.0f, 0.0f, 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params;
        params.endDepth = 5;
        params.offset = c.offset;
        params.supportTabList = {tabAt(2, 3, {0, 2, 0}, 1), tabAt(2, 3, {0, 2, 0}, 0)};
        params.supportTabList[1].positionZ = 7;
        FakeScene scene = sceneWithPart();
        scene.transforms["part"] = glm::translate(glm::dmat4(1.0), glm::dvec3(10, 20, 30));
        PathHelper helper;
        ASSERT_EQ(createTabSupports(helper, params, scene, {"other", "part"}, c.contourOffset), 2);
        const auto *box = dynamic_cast<const CuboidSupport *>(helper.supports[0].get());
        const auto *prism = dynamic_cast<const TriangleSupport *>(helper.supports[1].get());
        ASSERT_TRUE(box && prism);
        EXPECT_NEAR(box->size.x, c.length, 1e-6);
        EXPECT_NEAR(box->size.y, c.width, 1e-6);
        EXPECT_NEAR(box->size.z, 1.501, 1e-6);
        EXPECT_NEAR(prism->size.x, c.length, 1e-5);
        for (const PathSupport *s :
             {static_cast<const PathSupport *>(box), static_cast<const PathSupport *>(prism)}) {
            EXPECT_NEAR(s->position().x, 12, 1e-5);
            EXPECT_NEAR(s->position().y, 23, 1e-5);
            EXPECT_NEAR(s->position().z, -5.001, 1e-5);
        }
        EXPECT_EQ(box->topZ, 1.5f - 5.0f);
        EXPECT_EQ(box->bottomZ, -5.0f);
        EXPECT_EQ(prism->topZ, 1.5f - 5.0f);
        EXPECT_NEAR(box->lengthAxis.y, 1, 1e-12);
    }
}

// --- tabs on a pass ------------------------------------------------------------------------

// The pass around a 40 mm square outline at distance d outside it, rounded at the corners,
// starting half-way along the bottom edge so that a tab there runs over the pass's start.
std::vector<ToolpathPoint> roundedSquarePass(double d, double z)
{
    const double pi = std::acos(-1.0);
    std::vector<ToolpathPoint> pass;
    const glm::dvec2 corners[] = {{40, 0}, {40, 40}, {0, 40}, {0, 0}};
    pass.push_back(at(20, -d, z));
    for (int c = 0; c < 4; ++c) {
        const double start = -pi / 2 + c * pi / 2;
        for (int k = 0; k <= 8; ++k) {
            const double a = start + k * pi / 16;
            pass.push_back(at(corners[c].x + d * std::cos(a), corners[c].y + d * std::sin(a), z));
        }
    }
    pass.push_back(pass.front());
    return pass;
}

double lengthXY(const std::vector<ToolpathPoint> &path)
{
    double length = 0;
    for (size_t i = 1; i < path.size(); ++i)
        length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    return length;
}

// Path length from the pass's start to each point.
std::vector<double> stations(const std::vector<ToolpathPoint> &path)
{
    std::vector<double> s(path.size(), 0.0);
    for (size_t i = 1; i < path.size(); ++i)
        s[i] = s[i - 1] + std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    return s;
}

class TabsOnAPass : public testing::TestWithParam<int>
{
};

// Two box tabs (one across the pass's start) and one triangle tab on an outside pass of a
// 1.5 mm tool with a 0.5 mm offset, cut 5 deep: each tab is 4 long, 1.5 high.
TEST_P(TabsOnAPass, ToolRisesByTheTabHeightOverEachTabOnly)
{
    const int stretchMode = GetParam();
    const double depth = -5;
    PathGenParams params;
    params.endDepth = 5;
    params.offset = 0.5f;
    params.supportTabList = {tabAt(20, 0, {1, 0, 0}, 1), tabAt(40, 20, {0, 1, 0}, 1),
                             tabAt(20, 40, {-1, 0, 0}, 0)};
    PathHelper helper;
    ASSERT_EQ(createTabSupports(helper, params, sceneWithPart(), {"part"}, 2.0f), 3);

    const std::vector<ToolpathPoint> pass = roundedSquarePass(2.0, depth);
    const std::vector<ToolpathPoint> out = helper.splitAtSupports(pass, stretchMode);
    EXPECT_NEAR(lengthXY(out), lengthXY(pass), 1e-9);

    // Where along the path each tab's centre lies, and the tab's footprint: 4 + 2 x 1.5 long.
    const double half = (4.0 + 3.0) / 2;
    const glm::dvec2 centres[] = {{20, -2}, {42, 20}, {20, 42}};
    const std::vector<double> s = stations(out);
    std::vector<double> raisedLength(3, 0.0);
    double highest[3] = {-1e9, -1e9, -1e9};
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i].x) && std::isfinite(out[i].y) && std::isfinite(out[i].z));
        int over = -1;
        double gap = 0;
        for (int t = 0; t < 3; ++t) {
            const double g = std::hypot(out[i].x - centres[t].x, out[i].y - centres[t].y);
            if (g < half + 1e-9) {
                over = t;
                gap = g;
            }
        }
        if (over < 0) {
            EXPECT_EQ(out[i].z, depth) << "point " << i << " away from every tab";
            continue;
        }
        highest[over] = std::max(highest[over], out[i].z);
        EXPECT_LE(out[i].z, depth + 1.5 + 1e-6);
        if (over == 2) { // the triangle: the slope's height at that distance from its centre
            EXPECT_NEAR(out[i].z, depth + 1.5 * (1 - gap / half), 1e-5) << "point " << i;
        } else if (gap < half - 1e-9) {
            EXPECT_NEAR(out[i].z, depth + 1.5, 1e-6) << "point " << i;
        }
        if (i > 0 && out[i - 1].z > depth + 1e-9 && out[i].z > depth + 1e-9)
            raisedLength[size_t(over)] += s[i] - s[i - 1];
    }
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(highest[t], depth + 1.5, 1e-6);
    }
    // The boxes hold the tool up over their whole footprint along the path.
    EXPECT_NEAR(raisedLength[0], 2 * half, 1e-6);
    EXPECT_NEAR(raisedLength[1], 2 * half, 1e-6);
}

// Two boxes 2 apart on one edge, each lifting 6 of path: their footprints overlap, and the
// tool stays up over both instead of coming down at the end of the one and cutting back
// through both at the cut's depth to the start of the other.
TEST_P(TabsOnAPass, OverlappingTabsLiftTheirUnion)
{
    PathHelper helper;
    for (const double x : {22.0, 20.0}) {
        auto box = std::make_unique<CuboidSupport>(glm::dvec3(x, 0, -5.001),
                                                   glm::dvec3(6, 2, 2.001), glm::dvec3(1, 0, 0));
        box->topZ = -3;
        box->bottomZ = -5;
        helper.supports.push_back(std::move(box));
    }
    std::vector<ToolpathPoint> pass;
    for (const glm::dvec2 &p : {glm::dvec2(0, 0), glm::dvec2(40, 0), glm::dvec2(40, 40),
                                glm::dvec2(0, 40), glm::dvec2(0, 0)})
        pass.push_back(at(p.x, p.y, -5));
    const std::vector<ToolpathPoint> out = helper.splitAtSupports(pass, GetParam());
    EXPECT_NEAR(lengthXY(out), lengthXY(pass), 1e-9);
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i].y != 0 || out[i - 1].y != 0)
            continue;
        EXPECT_GE(out[i].x, out[i - 1].x) << "back along the edge at point " << i;
        const double mid = (out[i].x + out[i - 1].x) / 2;
        if (mid > 17 && mid < 25 && out[i].x != out[i - 1].x) {
            EXPECT_EQ(std::min(out[i].z, out[i - 1].z), -3) << "through a tab at point " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TabsOnAPass, testing::Values(0, -1),
                         [](const testing::TestParamInfo<int> &modeInfo) {
                             return std::string(modeInfo.param >= 0 ? "Raised" : "Bridged");
                         });

} // namespace tab_supports_test
