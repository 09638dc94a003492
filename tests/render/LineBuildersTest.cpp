#include <render/primitives/Geometry.h>
#include <render/primitives/internal/LineBuilders.h>
#include <render/primitives/Mesh.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<glm::vec3> xy(std::initializer_list<glm::vec2> points)
{
    std::vector<glm::vec3> out;
    for (const glm::vec2 &p : points)
        out.emplace_back(p, 0.0f);
    return out;
}

TEST(SimplifyPolyline, DropsPointsNearTheChordAndKeepsCorners)
{
    EXPECT_EQ(simplifyPolyline(xy({{0, 0}, {1, 0.0025f}, {2, 0.005f}}), 0.01).size(), 2u);
    EXPECT_EQ(simplifyPolyline(xy({{0, 0}, {1, 1}, {2, 0}}), 0.01).size(), 3u);
    // One point: itself twice.
    const auto single = simplifyPolyline(xy({{3, 4}}), 0.01);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[0], single[1]);
    // A closed outline: the chord degenerates and the x distance decides.
    const auto square = simplifyPolyline(xy({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), 0.01);
    EXPECT_EQ(square.size(), 5u);
}

// A line that runs out and back lies on the line through its ends but far
// from the segment between them: its tip must stay.
TEST(SimplifyPolyline, KeepsTheTipOfALineThatRunsOutAndBack)
{
    const std::vector<std::vector<glm::vec2>> cases = {
        {{0, 0}, {11.8f, 0}, {1, 0}},
        {{5, 0}, {-6.8f, 0}, {4, 0}},
        {{0, 0}, {10, 10}, {2, 2}},
        {{0, 0}, {3, 0.001f}, {20, 0.002f}, {-4, 0}, {1, 0}},
    };
    for (const auto &points : cases) {
        std::vector<glm::vec3> in;
        for (const glm::vec2 &p : points)
            in.emplace_back(p, 0.0f);
        const auto out = simplifyPolyline(in, 0.01);
        float lo = out.front().x;
        float hi = out.front().x;
        for (const glm::vec3 &p : out) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        float inLo = points.front().x;
        float inHi = points.front().x;
        for (const glm::vec2 &p : points) {
            inLo = std::min(inLo, p.x);
            inHi = std::max(inHi, p.x);
        }
        EXPECT_EQ(lo, inLo) << points[1].x;
        EXPECT_EQ(hi, inHi) << points[1].x;
    }
}

struct CloneCase
{
    std::string name, clone;
};

class CloneName : public ::testing::TestWithParam<CloneCase>
{
};

TEST_P(CloneName, PutsTheSuffixBeforeTheExtension)
{
    EXPECT_EQ(makeCloneName(GetParam().name), GetParam().clone);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CloneName,
    ::testing::Values(CloneCase{"part.stl", "part_clone.stl"}, CloneCase{"part", "part_clone"},
                      CloneCase{"dir/part.stl", "dir/part_clone.stl"},
                      CloneCase{"a.b/part", "a.b/part_clone"}, CloneCase{".hidden", ".hidden_clone"},
                      CloneCase{"dir\\x.y", "dir\\x_clone.y"}, CloneCase{"", "_clone"},
                      CloneCase{"x.tar.gz", "x.tar_clone.gz"}),
    [](const ::testing::TestParamInfo<CloneCase> &param) {
        return fenrik::test::caseName(param.param.name);
    });

} // namespace

TEST(SimplifyPolyline, WorkIsBoundedAndNeedsNoRecursion)
{
    // A zigzag of growing amplitude splits off one point per run: quadratic
    // work, stopped by the budget with every point kept.
    std::vector<glm::vec3> zigzag;
    for (int i = 0; i < 200000; ++i)
        zigzag.emplace_back(static_cast<float>(i), static_cast<float>((i % 2) * i), 0.0f);
    EXPECT_EQ(simplifyPolyline(zigzag, 0.01).size(), zigzag.size());
}
