// Closed loops of a side's lines as datums and the Top/Bottom pair that agrees: loops rebuilt
// from loose segments in any order and direction, end-to-end polylines, the tolerance and tie
// rules of the pair, with loop areas checked against Boost.Geometry.

#include <pcb/PcbOutlineDatums.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <random>

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;

using Points = std::vector<std::pair<double, double>>;

std::vector<PcbWorldSegment> ringSegments(const Points &p, double z = 0.0)
{
    std::vector<PcbWorldSegment> out;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto &a = p[i];
        const auto &b = p[(i + 1) % p.size()];
        out.push_back({a.first, a.second, z, b.first, b.second, z});
    }
    return out;
}

Points rect(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

double pointsArea(const Points &p)
{
    BgPolygon polygon;
    for (const auto &q : p)
        bg::append(polygon.outer(), BgPoint(q.first, q.second));
    return std::fabs(bg::area(polygon));
}

PcbDatumCandidate candidate(double w, double h, bool mapped, const char *name = "")
{
    PcbDatumCandidate c;
    c.datum.valid = true;
    c.datum.maxX = w;
    c.datum.maxY = h;
    c.datum.source = QString::fromLatin1(name);
    c.boxArea = w * h;
    c.fromMappedOutline = mapped;
    return c;
}

QString datumText(const char *source)
{
    return QCoreApplication::translate("PcbOutlineDatums", source);
}

TEST(PcbOutlineDatums, ShuffledSegmentsRebuildEachLoopOnce)
{
    // A non-convex outline and a hole beside it, edges shuffled and some reversed.
    const Points outline{{0, 0}, {40, 0}, {40, 25}, {22, 25}, {22, 12}, {10, 18}, {0, 30}};
    const Points hole = rect(50, 5, 6, 4);
    std::vector<PcbWorldSegment> soup = ringSegments(outline, 1.6);
    const std::vector<PcbWorldSegment> more = ringSegments(hole);
    soup.insert(soup.end(), more.begin(), more.end());
    std::mt19937 random(7);
    std::shuffle(soup.begin(), soup.end(), random);
    for (size_t i = 0; i < soup.size(); i += 3)
        soup[i] = {soup[i].x2, soup[i].y2, soup[i].z2, soup[i].x1, soup[i].y1, soup[i].z1};
    // Ends off by less than the weld distance still meet.
    soup[1].x1 += 0.0004;

    std::vector<PcbContourDatum> loops = segmentSoupDatums(soup);
    sortContourDatums(loops);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_NEAR(loops[0].area, pointsArea(outline), 0.05);
    EXPECT_NEAR(loops[0].maxX, 40.0, 0.001);
    EXPECT_NEAR(loops[0].maxY, 30.0, 0.001);
    EXPECT_NEAR(loops[0].maxZ, 1.6, 1e-12);
    EXPECT_TRUE(loops[0].meshUuids.isEmpty());
    EXPECT_NEAR(loops[1].area, pointsArea(hole), 1e-9);
}

TEST(PcbOutlineDatums, BranchedOrTouchingLoopsGiveNone)
{
    // A figure eight: two squares sharing a corner.
    std::vector<PcbWorldSegment> eight = ringSegments(rect(0, 0, 10, 10));
    const std::vector<PcbWorldSegment> other = ringSegments(rect(10, 10, 10, 10));
    eight.insert(eight.end(), other.begin(), other.end());
    EXPECT_TRUE(segmentSoupDatums(eight).empty());
    // A square with a tail.
    std::vector<PcbWorldSegment> tail = ringSegments(rect(0, 0, 10, 10));
    tail.push_back({10, 10, 0, 15, 15, 0});
    EXPECT_TRUE(segmentSoupDatums(tail).empty());
    // A flat loop encloses nothing.
    EXPECT_TRUE(segmentSoupDatums(ringSegments({{0, 0}, {5, 0}, {10, 0}})).empty());
    EXPECT_TRUE(segmentSoupDatums({}).empty());
}

TEST(PcbOutlineDatums, PolylineWalkNeedsEndToEndSegments)
{
    const Points l{{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 20}, {0, 20}};
    const std::vector<PcbWorldSegment> walked = ringSegments(l, 0.5);
    const PcbContourDatum datum = closedPolylineDatum(walked, QStringLiteral("mesh-1"));
    ASSERT_TRUE(datum.valid);
    EXPECT_NEAR(datum.area, pointsArea(l), 1e-9);
    EXPECT_EQ(datum.meshUuids, QStringList{QStringLiteral("mesh-1")});
    EXPECT_DOUBLE_EQ(datum.maxZ, 0.5);

    // The same box rebuilt from the segments is a duplicate.
    std::vector<PcbContourDatum> list;
    appendDistinctDatum(list, datum);
    for (const PcbContourDatum &loop : segmentSoupDatums(walked))
        appendDistinctDatum(list, loop);
    EXPECT_EQ(list.size(), 1u);

    std::vector<PcbWorldSegment> jumbled = walked;
    std::swap(jumbled[1], jumbled[3]);
    EXPECT_FALSE(closedPolylineDatum(jumbled, QStringLiteral("m")).valid);
    std::vector<PcbWorldSegment> open(walked.begin(), walked.end() - 1);
    EXPECT_FALSE(closedPolylineDatum(open, QStringLiteral("m")).valid);
}

TEST(PcbOutlineDatums, PairsAgreeWithinTwoPercentOrHalfAMillimetre)
{
    const PcbAutoAlignmentResult near =
        matchDatumCandidates({candidate(100, 80, true)}, {candidate(100.3, 80.2, true)});
    EXPECT_TRUE(near.success);
    EXPECT_NEAR(near.dimensionDifferenceMm, 0.3, 1e-9);
    EXPECT_NEAR(near.allowedDifferenceMm, 2.006, 1e-9);
    EXPECT_EQ(
        near.message,
        datumText("Matched Top/Bottom PCB outline datums (dimension difference %1 mm, allowed "
                  "%2 mm).")
            .arg(QStringLiteral("0.300"), QStringLiteral("2.006")));

    const PcbAutoAlignmentResult far =
        matchDatumCandidates({candidate(10, 10, true, "t")}, {candidate(10.6, 10, true, "b")});
    EXPECT_FALSE(far.success);
    EXPECT_EQ(far.topDatum.source, QStringLiteral("t"));
    EXPECT_EQ(far.bottomDatum.source, QStringLiteral("b"));
    EXPECT_EQ(far.message, datumText("No compatible Top/Bottom PCB outline pair was found (best "
                                     "dimension difference %1 mm, allowed %2 mm). Please align "
                                     "manually.")
                               .arg(QStringLiteral("0.600"), QStringLiteral("0.500")));

    const PcbAutoAlignmentResult none = matchDatumCandidates({}, {candidate(1, 1, true)});
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.bottomContourCount, 1);
}

TEST(PcbOutlineDatums, TiesGoToMappedOutlinesThenTheSmallerDifference)
{
    // Equal smaller boxes: the pair with two mapped outlines beats the one with one.
    PcbAutoAlignmentResult r = matchDatumCandidates(
        {candidate(50, 40, false, "inferred"), candidate(50, 40, true, "mapped")},
        {candidate(50, 40, true, "bottom")});
    ASSERT_TRUE(r.success);
    EXPECT_EQ(r.topDatum.source, QStringLiteral("mapped"));
    // Both pairs score the Top box, 2000, with equal mapped counts: the smaller difference
    // wins, though found later.
    r = matchDatumCandidates({candidate(50, 40, true, "t")},
                             {candidate(50.4, 40, true, "wide"), candidate(50, 40, true, "same")});
    ASSERT_TRUE(r.success);
    EXPECT_EQ(r.bottomDatum.source, QStringLiteral("same"));
    // A larger common box beats more mapped outlines and a smaller difference.
    r = matchDatumCandidates({candidate(50, 40, true, "t"), candidate(80, 60, false, "big")},
                             {candidate(80.2, 60, false, "bigb"), candidate(50, 40, true, "b")});
    EXPECT_EQ(r.topDatum.source, QStringLiteral("big"));
}

TEST(PcbOutlineDatums, CandidatesSortByBoxThenMappedAndKeepSixtyFour)
{
    std::vector<PcbDatumCandidate> list;
    for (int i = 0; i < 70; ++i)
        list.push_back(candidate(1 + i % 7, 1, false));
    list.push_back(candidate(3, 1, true, "mapped"));
    sortDatumCandidates(list);
    ASSERT_EQ(list.size(), 64u);
    EXPECT_DOUBLE_EQ(list.front().boxArea, 7.0);
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i - 1].boxArea, list[i].boxArea);
    const auto firstThree = std::find_if(list.begin(), list.end(),
                                         [](const PcbDatumCandidate &c) { return c.boxArea == 3; });
    ASSERT_NE(firstThree, list.end());
    EXPECT_TRUE(firstThree->fromMappedOutline);
}

} // namespace
