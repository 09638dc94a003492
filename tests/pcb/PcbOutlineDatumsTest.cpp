// Closed loops of a side's lines as datums and the Top/Bottom pair that agrees: loops rebuilt
// from loose segments in any order and direction, end-to-end polylines, the tolerance and tie
// rules of the pair, with loop areas checked against Boost.Geometry and the kept boxes of real
// boards against a plain scan.

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbOutlineDatums.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/strategies/cartesian/area.hpp>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;

using Points = std::vector<std::pair<double, double>>;

// The whole ring lies at one height, and the modulo adds the closing segment, so points must not
// repeat the first one at the end.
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

// Counter-clockwise from the lower left corner.
Points rect(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// The absolute value drops the direction, so the result suits a datum's area, which is compared
// without regard to how the loop runs.
double pointsArea(const Points &p)
{
    BgPolygon polygon;
    for (const auto &q : p)
        bg::append(polygon.outer(), BgPoint(q.first, q.second));
    return std::fabs(bg::area(polygon));
}

// Only the upper corner is set; the lower one keeps its default. The name goes into the source
// field, which is how the tests tell which candidate was chosen.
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

// The plain scan over every kept box, as the grid must answer it.
void appendDistinctByScan(std::vector<PcbContourDatum> &list, const PcbContourDatum &datum)
{
    if (!datum.valid)
        return;
    // The first box listed stays and later near twins are dropped, so the order of offering
    // matters. With minX of 0, 0.0009 and 0.0018 the second is dropped, but the third is kept,
    // because it is compared with 0 and not with the dropped one. A NaN edge fails every
    // comparison, so such a box counts as new.
    for (const PcbContourDatum &listed : list)
        if (std::fabs(listed.minX - datum.minX) <= 0.001 &&
            std::fabs(listed.minY - datum.minY) <= 0.001 &&
            std::fabs(listed.maxX - datum.maxX) <= 0.001 &&
            std::fabs(listed.maxY - datum.maxY) <= 0.001)
            return;
    list.push_back(datum);
}

PcbContourDatum box(double minX, double minY, double maxX, double maxY)
{
    PcbContourDatum d;
    d.valid = true;
    d.minX = minX;
    d.minY = minY;
    d.maxX = maxX;
    d.maxY = maxY;
    d.area = (maxX - minX) * (maxY - minY);
    return d;
}

// Order and values must agree exactly, with no tolerance, since both lists should hold copies of
// the same offered boxes.
void expectSameDatums(const std::vector<PcbContourDatum> &got,
                      const std::vector<PcbContourDatum> &want)
{
    // NaN is unequal to itself, so two NaN edges need their own test to count as the same.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    // The assertion leaves this helper when the sizes differ, which keeps the loop from reading
    // past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(same(got[i].minX, want[i].minX) && same(got[i].minY, want[i].minY) &&
                    same(got[i].maxX, want[i].maxX) && same(got[i].maxY, want[i].maxY) &&
                    same(got[i].area, want[i].area))
            << i;
        EXPECT_EQ(got[i].meshUuids, want[i].meshUuids) << i;
    }
}

// Looks the text up in the translation context of the datum messages, so that expected and actual
// wording match in whichever language is loaded.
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
    // A constant seed repeats the same shuffle from run to run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::shuffle(soup.begin(), soup.end(), random);
    // Every third of the eleven segments is turned round, so the rebuild can't rely on an end
    // meeting a start.
    for (size_t i = 0; i < soup.size(); i += 3)
        soup[i] = {soup[i].x2, soup[i].y2, soup[i].z2, soup[i].x1, soup[i].y1, soup[i].z1};
    // Ends off by less than the weld distance still meet.
    soup[1].x1 += 0.0004;

    std::vector<PcbContourDatum> loops = segmentSoupDatums(soup);
    // Sorting puts the larger outline ahead of the hole, which the indices below depend on.
    sortContourDatums(loops);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_NEAR(loops[0].area, pointsArea(outline), 0.05);
    EXPECT_NEAR(loops[0].maxX, 40.0, 0.001);
    EXPECT_NEAR(loops[0].maxY, 30.0, 0.001);
    // Only the outline was lifted to 1.6; the hole lies at 0, so the heights of the two loops must
    // not mix.
    EXPECT_NEAR(loops[0].maxZ, 1.6, 1e-12);
    // Loose segments carry no mesh id, so a loop rebuilt from them names none.
    EXPECT_TRUE(loops[0].meshUuids.isEmpty());
    EXPECT_NEAR(loops[1].area, pointsArea(hole), 1e-9);
}

TEST(PcbOutlineDatums, BranchedOrTouchingLoopsGiveNone)
{
    // A figure eight: two squares sharing a corner.
    std::vector<PcbWorldSegment> eight = ringSegments(rect(0, 0, 10, 10));
    // The shared corner (10, 10) now has four segments, so there is no single way to walk on from
    // it, and neither square is returned.
    const std::vector<PcbWorldSegment> other = ringSegments(rect(10, 10, 10, 10));
    eight.insert(eight.end(), other.begin(), other.end());
    EXPECT_TRUE(segmentSoupDatums(eight).empty());
    // A square with a tail.
    std::vector<PcbWorldSegment> tail = ringSegments(rect(0, 0, 10, 10));
    // The tail gives (10, 10) a third segment, and that is enough to lose the whole square.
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
    // The fields below mean something only for a valid datum, so the test stops here otherwise.
    ASSERT_TRUE(datum.valid);
    EXPECT_NEAR(datum.area, pointsArea(l), 1e-9);
    EXPECT_EQ(datum.meshUuids, QStringList{QStringLiteral("mesh-1")});
    EXPECT_DOUBLE_EQ(datum.maxZ, 0.5);

    // The same box rebuilt from the segments is a duplicate.
    PcbDistinctDatums list;
    EXPECT_TRUE(list.append(datum));
    // The box is compared, not the mesh ids: the rebuilt loop has none, and still it counts as a
    // repeat of the one already listed.
    for (const PcbContourDatum &loop : segmentSoupDatums(walked))
        EXPECT_FALSE(list.append(loop));
    EXPECT_EQ(list.list().size(), 1u);

    std::vector<PcbWorldSegment> jumbled = walked;
    // The segments are the same set, only out of order. Rebuilding from loose segments would still
    // find the loop, but the polyline walk requires each segment to start where the last one
    // ended.
    std::swap(jumbled[1], jumbled[3]);
    EXPECT_FALSE(closedPolylineDatum(jumbled, QStringLiteral("m")).valid);
    // Dropping the final segment leaves the end at (0, 20), away from the start, so the line is
    // not closed.
    std::vector<PcbWorldSegment> open(walked.begin(), walked.end() - 1);
    EXPECT_FALSE(closedPolylineDatum(open, QStringLiteral("m")).valid);
}

TEST(PcbOutlineDatums, DistinctBoxesMatchTheScanAcrossGridCells)
{
    // Boxes about each side of a grid line and of zero, moved by just under, at and just over
    // the tolerance in every corner, in an order that puts near twins far apart.
    std::vector<PcbContourDatum> offered;
    for (double base : {0.0, 0.004, 0.0079999, 0.008, -0.004, -0.0000001, 123.456})
        for (double d : {0.0, 0.0009, 0.001, 0.0011, -0.0009, -0.001, -0.0011, 0.0025})
            for (int corner = 0; corner < 4; ++corner) {
                // One edge at a time is moved, in the order minX, minY, maxX, maxY, so a grid that
                // looked at fewer than four edges would be caught. A shift of zero also repeats
                // the unmoved box for each base.
                double c[4] = {base, base, base + 5, base + 3};
                c[corner] += d;
                offered.push_back(box(c[0], c[1], c[2], c[3]));
            }
    std::mt19937 random(11);
    std::shuffle(offered.begin(), offered.end(), random);
    PcbContourDatum invalid = box(0, 0, 1, 1);
    invalid.valid = false;
    // The three odd boxes follow the shuffled ones: an invalid box must be ignored, a NaN edge
    // matches nothing, and -1e300 is far too large to turn into an integer cell number.
    offered.push_back(invalid);
    offered.push_back(box(std::nan(""), 0, 1, 1));
    offered.push_back(box(-1e300, 0, 1, 1));

    std::vector<PcbContourDatum> scanned;
    PcbDistinctDatums grid;
    for (const PcbContourDatum &d : offered) {
        appendDistinctByScan(scanned, d);
        grid.append(d);
    }
    // Makes sure the comparison is worth something: of the 227 boxes offered, fewer than 224 may
    // remain, so real duplicates must have been dropped.
    EXPECT_LT(scanned.size(), offered.size() - 3);
    expectSameDatums(grid.take(), scanned);
}

TEST(PcbOutlineDatums, RealBoardLoopsMatchTheScan)
{
    // Every flash and stroke of a real layer as a walked polyline, then all their segments as
    // one soup: the soup gives each loop again, as a board's line meshes do.
    int boards = 0;
    for (const char *name : {"hellboard/hellboard.front.gbr", "hellboard/hellboard.back.gbr",
                             "eaglecad1/top-cop.gbx", "dan/top.gbx", "cslk/cslk.gbx"}) {
        const QString path = QStringLiteral("/usr/share/doc/gerbv/examples/") + name;
        PcbFabricationFile file;
        // A board that is absent or can't be read is passed over, so the test works with whichever
        // ones the machine has.
        if (!QFileInfo::exists(path) || !readPcbFabricationFile(file, path))
            continue;
        ++boards;
        std::vector<PcbContourDatum> scanned;
        PcbDistinctDatums grid;
        std::vector<PcbWorldSegment> soup;
        int ring = 0;
        for (const FabricationShape &shape : buildLayerShapes(file)) {
            Points points;
            for (const ShapePoint &p : shape.points) {
                const std::pair<double, double> q(p.x, p.y);
                // Repeated neighbouring points are skipped, as each would become a segment of zero
                // length.
                if (points.empty() || points.back() != q)
                    points.push_back(q);
            }
            // The segment helper closes the ring itself, so a last point equal to the first has to
            // go, or the closing segment would have no length.
            if (points.size() > 1 && points.front() == points.back())
                points.pop_back();
            if (points.size() < 3)
                continue;
            const std::vector<PcbWorldSegment> segments = ringSegments(points);
            soup.insert(soup.end(), segments.begin(), segments.end());
            // The running number stands in as the mesh id, which lets the final comparison see
            // which of several equal boxes was kept. A shape that gives no valid datum is dropped
            // by the scan and must be dropped by the grid too.
            const PcbContourDatum walked = closedPolylineDatum(segments, QString::number(ring++));
            appendDistinctByScan(scanned, walked);
            grid.append(walked);
        }
        const std::vector<PcbContourDatum> fromSoup = segmentSoupDatums(soup);
        std::vector<PcbContourDatum> soupScanned;
        // The soup's loops are offered after all the walked ones, to both lists in the same order,
        // since the first box offered is the one that stays. Scanning them on their own as well
        // shows whether the soup result was already free of repeats.
        for (const PcbContourDatum &loop : fromSoup) {
            appendDistinctByScan(soupScanned, loop);
            appendDistinctByScan(scanned, loop);
            grid.append(loop);
        }
        SCOPED_TRACE(name);
        // More than ten distinct boxes are required, so that two nearly empty lists can't pass as
        // agreement.
        EXPECT_GT(scanned.size(), 10u);
        expectSameDatums(fromSoup, soupScanned);
        expectSameDatums(grid.take(), scanned);
    }
    if (boards == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
}

TEST(PcbOutlineDatums, PairsAgreeWithinTwoPercentOrHalfAMillimetre)
{
    // The difference is the larger of 0.3 in width and 0.2 in height. The allowance is two percent
    // of the largest dimension, 100.3, which gives 2.006.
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

    // Two percent of 10.6 is only 0.212, so the floor of 0.5 applies, and a difference of 0.6
    // still exceeds it.
    const PcbAutoAlignmentResult far =
        matchDatumCandidates({candidate(10, 10, true, "t")}, {candidate(10.6, 10, true, "b")});
    EXPECT_FALSE(far.success);
    // A failed match still reports the closest pair, so its datums and both figures are there for
    // the message.
    EXPECT_EQ(far.topDatum.source, QStringLiteral("t"));
    EXPECT_EQ(far.bottomDatum.source, QStringLiteral("b"));
    EXPECT_EQ(far.message, datumText("No compatible Top/Bottom PCB outline pair was found (best "
                                     "dimension difference %1 mm, allowed %2 mm). Please align "
                                     "manually.")
                               .arg(QStringLiteral("0.600"), QStringLiteral("0.500")));

    const PcbAutoAlignmentResult none = matchDatumCandidates({}, {candidate(1, 1, true)});
    EXPECT_FALSE(none.success);
    // The contour counts are filled in even when one side has no candidates and nothing can be
    // paired.
    EXPECT_EQ(none.bottomContourCount, 1);
}

TEST(PcbOutlineDatums, TiesGoToMappedOutlinesThenTheSmallerDifference)
{
    // Equal smaller boxes: the pair with two mapped outlines beats the one with one.
    PcbAutoAlignmentResult r = matchDatumCandidates(
        {candidate(50, 40, false, "inferred"), candidate(50, 40, true, "mapped")},
        {candidate(50, 40, true, "bottom")});
    ASSERT_TRUE(r.success);
    // The inferred candidate comes first and fits just as well, so only the mapped count can
    // decide for the second.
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
    // Ten boxes of each width from 1 to 7, followed by a mapped one of width 3, make 71. Keeping
    // 64 drops seven, all of area 1, so the group of area 3 stays complete.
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
    // The mapped candidate was added last, behind ten boxes of equal area, so it can lead them
    // only through the tie rule.
    EXPECT_TRUE(firstThree->fromMappedOutline);
}

} // namespace
