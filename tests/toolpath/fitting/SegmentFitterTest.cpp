#include <toolpath/fitting/SegmentFitter.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using toolpath::FitSegArc;
using toolpath::FitSegLine;
using toolpath::SegmentFitter;
using Points2 = std::vector<glm::dvec2>;

Points2 arcPoints(glm::dvec2 centre, double radius, double fromDeg, double stepDeg, int count)
{
    Points2 p;
    for (int k = 0; k < count; ++k) {
        const double a = (fromDeg + stepDeg * k) * 3.14159265358979323846 / 180.0;
        p.push_back(centre + radius * glm::dvec2(std::cos(a), std::sin(a)));
    }
    return p;
}

// The start and end of each piece, in order: the pieces must chain through the input.
std::vector<std::pair<glm::dvec2, glm::dvec2>> ends(const SegmentFitter::Result &r)
{
    std::vector<std::pair<glm::dvec2, glm::dvec2>> e;
    for (const auto &s : r) {
        if (const auto *line = dynamic_cast<const FitSegLine *>(s.get()))
            e.emplace_back(line->points.front(), line->points.back());
        else if (const auto *arc = dynamic_cast<const FitSegArc *>(s.get()))
            e.emplace_back(arc->start, arc->end);
    }
    return e;
}

TEST(SegmentFitter, ShortRunsStayOneLine)
{
    const Points2 four = arcPoints({0, 0}, 20, 0, 10, 4);
    const auto r = SegmentFitter::fit(four);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0]->kind, 1);
    EXPECT_EQ(static_cast<const FitSegLine &>(*r[0]).points, four);
    EXPECT_TRUE(SegmentFitter::fit({}).empty());
}

TEST(SegmentFitter, FitsLinesAroundAnArcSharingTheirEnds)
{
    // A lead-in along +X to (20, 0), a clockwise quarter about the origin to (0, -20), a
    // lead-out along -Y: right-angle corners at both ends of the arc.
    Points2 path{{0, 0}, {10, 0}};
    const Points2 quarter = arcPoints({0, 0}, 20, 0, -10, 10);
    path.insert(path.end(), quarter.begin(), quarter.end());
    path.insert(path.end(), {{0, -30}, {0, -40}});
    const auto r = SegmentFitter::fit(path);
    ASSERT_EQ(r.size(), 3u);
    ASSERT_EQ(r[1]->kind, 2);
    const auto &arc = static_cast<const FitSegArc &>(*r[1]);
    EXPECT_TRUE(arc.clockwise);
    EXPECT_EQ(arc.start, quarter.front());
    EXPECT_EQ(arc.end, quarter.back());
    EXPECT_NEAR(arc.center.x, 0.0, 1e-3);
    EXPECT_NEAR(arc.center.y, 0.0, 1e-3);
    const auto e = ends(r);
    EXPECT_EQ(e.front().first, path.front());
    EXPECT_EQ(e.back().second, path.back());
    for (std::size_t k = 1; k < e.size(); ++k)
        EXPECT_EQ(e[k].first, e[k - 1].second) << k;
}

TEST(SegmentFitter, ClosedCircleIsOneWholeArc)
{
    Points2 circle = arcPoints({5, 5}, 10, 0, 10, 37);
    circle.back() = circle.front();
    const auto r = SegmentFitter::fit(circle);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0]->kind, 2);
    const auto &arc = static_cast<const FitSegArc &>(*r[0]);
    EXPECT_FALSE(arc.clockwise);
    EXPECT_EQ(arc.start, arc.end);
}

} // namespace
