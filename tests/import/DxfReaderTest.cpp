/*
 * Feeds the DXF reader drawings written as text and checks the geometries and the report that come
 * back. A test usually builds records with the fixture, reads them through readDrawing and looks
 * at the pieces that live() returns, since pieces joined to others stay in the reader's list. The
 * cases run from single entities over extreme and malformed input to blocks, arrays and text
 * outlines. The last tests read drawings installed on the machine and measure them against an
 * independent, much simpler parser; these and the text tests skip when their files or a font are
 * absent.
 */
#include "DxfFixture.h"

#include <import/dxf/internal/Arc.h>
#include <import/dxf/internal/Circle.h>
#include <import/dxf/internal/DxfReader.h>
#include <import/dxf/internal/LineList.h>

#include <support/CaseName.h>
#include <support/LogCapture.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/gtc/constants.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>

using namespace dxftest;
using dxfwrap::Arc;
using dxfwrap::Circle;
using dxfwrap::DxfReader;
using dxfwrap::Geometry2D;
using dxfwrap::LineList;

namespace {

// Callers often pass a temporary string that is gone by the next statement while the reader lives
// on. The reader must therefore not refer to the text once it is constructed.
std::unique_ptr<DxfReader> readDrawing(const std::string &text)
{
    return std::make_unique<DxfReader>(text.data(), text.size());
}

// The entries that are not joined away.
std::vector<const Geometry2D *> live(const DxfReader &r)
{
    // Keeps the reader's order. The pointers are borrowed, so they are valid only while the reader
    // exists, which is why the tests hold it in a named variable.
    std::vector<const Geometry2D *> out;
    for (const auto &g : r.geometries) {
        if (g->type != Geometry2D::TypeJoined)
            out.push_back(g.get());
    }
    return out;
}

// Whatever is not an arc is taken for a line list without a check, so circles must be filtered out
// beforehand. Joined entries must be too, because their type no longer tells what they were.
const std::vector<glm::vec2> &pointsOf(const Geometry2D *g)
{
    if (g->type == Geometry2D::TypeArc)
        return static_cast<const Arc *>(g)->points;
    return static_cast<const LineList *>(g)->points;
}

void expectNear(const glm::vec2 &a, const glm::vec2 &b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << "y " << a.y << " vs " << b.y;
    EXPECT_NEAR(a.y, b.y, tolerance) << "x " << a.x << " vs " << b.x;
}

// The vertex count in group 90 comes ahead of the vertices. A bulge belongs to the segment that
// starts at its vertex, so the last one matters only when the flags (1) close the polyline. The
// extrusion's z is written at the end, -1 for a polyline seen from below.
std::string lwpolyline(const std::string &layer, int flags,
                       std::initializer_list<std::tuple<double, double, double>> vertices,
                       double ez = 1.0)
{
    std::string s =
        record("LWPOLYLINE",
               {{8, layer}, {90, std::to_string(vertices.size())}, {70, std::to_string(flags)}});
    for (const auto &[x, y, bulge] : vertices)
        s += "10\n" + num(x) + "\n20\n" + num(y) + "\n42\n" + num(bulge) + "\n";
    s += "210\n0\n220\n0\n230\n" + num(ez) + "\n";
    return s;
}

} // namespace

TEST(DxfReader, UnreadableInputGivesNothing)
{
    EXPECT_TRUE(readDrawing("")->geometries.empty());
    const auto r = readDrawing("this is not a drawing\n");
    EXPECT_TRUE(r->geometries.empty());
    // This constructor takes a path. A file that does not exist gives an empty reader too, not an
    // exception.
    EXPECT_TRUE(DxfReader(L"/nonexistent/folder/drawing.dxf").geometries.empty());
}

TEST(DxfReader, UnsupportedEntitiesGiveNothing)
{
    const auto r = readDrawing(drawing(record("POINT", {{8, "0"}, {10, "1"}, {20, "2"}})));
    // Having been read and having geometry are separate results: a drawing of entities that the
    // reader does not draw still counts as read.
    EXPECT_TRUE(r->report.read);
    EXPECT_TRUE(r->geometries.empty());
}

TEST(DxfReader, LinesEndedByCarriageReturnsReadAsThoseEndedByLineFeeds)
{
    const std::string text = drawing(line("A", 2, 3, 7, 3));
    const std::pair<const char *, std::string> ends[] = {
        {"CR LF", "\r\n"}, {"CR", "\r"}, {"CR CR LF", "\r\r\n"}};
    for (const auto &[name, end] : ends) {
        std::string ended;
        // Each line feed is replaced by the ending under test. With CR CR LF the whole run must
        // count as one line end: read as two, it would put an empty line between code and value
        // and shift every pair after it.
        for (const char c : text)
            ended += c == '\n' ? end : std::string(1, c);
        const auto r = readDrawing(ended);
        ASSERT_EQ(live(*r).size(), 1u) << name;
        const auto &points = pointsOf(live(*r)[0]);
        ASSERT_EQ(points.size(), 2u);
        expectNear(points[0], {2, 3});
        expectNear(points[1], {7, 3});
    }
}

TEST(DxfReader, LinesMeetingOnOneLayerJoin)
{
    const auto r = readDrawing(drawing(line("A", 0, 0, 1, 0) + line("A", 1, 0, 1, 1)));
    // A joined piece keeps its place in the list and changes its type, so the count stays at 2
    // while the first entry holds the points of both lines.
    ASSERT_EQ(r->geometries.size(), 2u);
    EXPECT_EQ(r->geometries[1]->type, Geometry2D::TypeJoined);
    EXPECT_EQ(pointsOf(r->geometries[0].get()).size(), 4u);

    // The same two lines on different layers still touch at (1, 0) but stay apart.
    const auto apart = readDrawing(drawing(line("A", 0, 0, 1, 0) + line("B", 1, 0, 1, 1)));
    EXPECT_EQ(live(*apart).size(), 2u);
}

TEST(DxfReader, JoinChainsPiecesInAnyOrderIntoOneClosedContour)
{
    // A square whose sides come shuffled and reversed, plus a far line.
    const auto r =
        readDrawing(drawing(line("0", 1, 1, 0, 1) + line("0", 5, 5, 6, 6) + line("0", 0, 0, 1, 0) +
                            line("0", 0, 1, 0, 0) + line("0", 1, 0, 1, 1)));
    const auto pieces = live(*r);
    ASSERT_EQ(pieces.size(), 2u);
    const auto &square = pointsOf(pieces[0]);
    // Four sides of two points each, with shared corners kept twice. The ends must agree exactly,
    // not just nearly, for the contour to count as closed.
    EXPECT_EQ(square.size(), 8u);
    EXPECT_EQ(square.front(), square.back());
}

TEST(DxfReader, PiecesPiledOnOneSpotStopTheJoinAtItsBudget)
{
    // Every piece touches every other: trying them all costs the square of
    // their number.
    std::string lines;
    for (int i = 0; i < 12000; ++i)
        lines += line("0", 0, 0, 1, 0);
    const auto r = readDrawing(drawing(lines));
    EXPECT_TRUE(r->report.joinLimited);
    EXPECT_EQ(r->geometries.size(), 12000u);
}

TEST(DxfReader, ArcAcrossZeroDegrees)
{
    const auto r = readDrawing(drawing(arc("0", 0, 0, 2, 350, 10)));
    ASSERT_EQ(r->geometries.size(), 1u);
    ASSERT_EQ(r->geometries[0]->type, Geometry2D::TypeArc);
    const auto *a = static_cast<const Arc *>(r->geometries[0].get());
    // The end, 10 degrees, is smaller than the start, so it is taken a turn further: 370 - 350 =
    // 20. Without that the sweep would be -340.
    EXPECT_NEAR(a->endAngle - a->startAngle, glm::radians(20.0f), 1e-5f);
    expectNear(a->points.front(),
               glm::vec2(2 * std::cos(glm::radians(350.0f)), 2 * std::sin(glm::radians(350.0f))));
}

TEST(DxfReader, NearlyFullArcKeepsItsTurn)
{
    // The ends lie one single-precision step apart in degrees and meet in
    // single-precision radians.
    const auto r = readDrawing(drawing(arc("0", 0, 0, 10, 1.0, 0.99999994)));
    ASSERT_EQ(live(*r).size(), 1u);
    ASSERT_EQ(live(*r)[0]->type, Geometry2D::TypeArc);
    const auto *a = static_cast<const Arc *>(live(*r)[0]);
    // The end lies just below the start, so the arc runs almost 360 degrees. If the two angles
    // were rounded to the same float before being subtracted, the sweep could come out as nothing.
    EXPECT_GT(a->sweep, 6.28);
    float lowest = 0.0f;
    for (const glm::vec2 &p : a->points)
        lowest = std::min(lowest, p.x);
    // The sweep alone does not show what was drawn. The leftmost point, half a turn from the
    // start, proves that the points go round as well.
    EXPECT_NEAR(lowest, -10.0f, 0.01f);
}

// Ends a hair below the start, as a drawing program saves a circle drawn as an arc: in single
// precision they would meet the start, but the arc still runs nearly a full turn.
TEST(DxfReader, ArcEndingAHairBelowItsStartRunsNearlyAFullTurn)
{
    // The starts lie on the axes and between them, since the angles round differently from one to
    // the next.
    const struct
    {
        double start, end;
    } cases[] = {{270.0, 269.99999427}, {180.0, 179.99999427}, {90.0, 89.9999942704},
                 {45.0, 44.9999942704}, {0.5, 0.49999999}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        const auto r = readDrawing(drawing(arc("0", 10, 5, 2.5, c.start, c.end)));
        ASSERT_EQ(live(*r).size(), 1u);
        ASSERT_EQ(live(*r)[0]->type, Geometry2D::TypeArc);
        const auto *a = static_cast<const Arc *>(live(*r)[0]);
        EXPECT_GT(a->sweep, 6.28);
        float lowest = 1e9f, highest = -1e9f;
        for (const glm::vec2 &p : a->points) {
            lowest = std::min(lowest, p.x);
            highest = std::max(highest, p.x);
        }
        // Centre 10 and radius 2.5 reach from 7.5 to 12.5. Both sides are needed, because a
        // collapsed arc starting at 180 degrees would still touch the left one.
        EXPECT_NEAR(lowest, 7.5f, 0.01f);
        EXPECT_NEAR(highest, 12.5f, 0.01f);
    }
}

TEST(DxfReader, ArcSeenFromBelowIsMirrored)
{
    const auto r = readDrawing(drawing(arc("0", 5, 0, 1, 0, 90, -1.0)));
    ASSERT_EQ(r->geometries.size(), 1u);
    const auto *a = static_cast<const Arc *>(r->geometries[0].get());
    // Seen from below, x changes its sign: the centre goes from 5 to -5, and the mirror image of a
    // counter-clockwise arc runs clockwise.
    EXPECT_FLOAT_EQ(a->center.x, -5.0f);
    EXPECT_EQ(a->ccw, 0);
    // The file's start (angle 0, at (6, 0)) maps to (-6, 0), its end to (-5, 1).
    expectNear(a->points.front(), glm::vec2(-6.0f, 0.0f));
    expectNear(a->points.back(), glm::vec2(-5.0f, 1.0f));
}

TEST(DxfReader, ArcWithoutRadiusIsSkipped)
{
    EXPECT_TRUE(readDrawing(drawing(arc("0", 0, 0, 0, 0, 90)))->geometries.empty());
}

TEST(DxfReader, PolylineClosesOnceAnd3dPolylinesAreSkipped)
{
    const auto vertex = [](double x, double y) {
        return record("VERTEX", {{8, "0"}, {10, num(x)}, {20, num(y)}, {30, "0"}});
    };
    // The older form of a polyline: a head record, one VERTEX record for each corner and a closing
    // SEQEND. Flag 1 closes it, flag 8 marks it as three-dimensional.
    const auto polyline = [&](int flags, const std::string &vertices) {
        return record("POLYLINE", {{8, "0"}, {66, "1"}, {70, std::to_string(flags)}}) + vertices +
               record("SEQEND", {{8, "0"}});
    };
    const auto open = readDrawing(drawing(polyline(1, vertex(0, 0) + vertex(4, 0) + vertex(4, 3))));
    ASSERT_EQ(open->geometries.size(), 1u);
    const auto &p = pointsOf(open->geometries[0].get());
    // Closing three vertices appends the first once more, which gives four points. Below, the
    // fourth vertex already equals the first, and nothing may be added, or the contour would end
    // in a segment of no length.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p.front(), p.back());

    const auto closedAlready = readDrawing(
        drawing(polyline(1, vertex(0, 0) + vertex(4, 0) + vertex(4, 3) + vertex(0, 0))));
    ASSERT_EQ(closedAlready->geometries.size(), 1u);
    EXPECT_EQ(pointsOf(closedAlready->geometries[0].get()).size(), 4u);

    EXPECT_TRUE(readDrawing(drawing(polyline(8, vertex(0, 0) + vertex(1, 1))))->geometries.empty());
}

TEST(DxfReader, SolidWithCoincidentCornersIsAClosedTriangle)
{
    const auto r = readDrawing(drawing(record("SOLID", {{8, "0"},
                                                        {10, "0"},
                                                        {20, "0"},
                                                        {11, "2"},
                                                        {21, "0"},
                                                        {12, "1"},
                                                        {22, "1"},
                                                        {13, "1"},
                                                        {23, "1"}})));
    ASSERT_EQ(r->geometries.size(), 1u);
    // The third and fourth corner are both (1, 1). Such a point is kept once, so the outline is
    // the triangle with its start repeated and has no empty side.
    EXPECT_EQ(pointsOf(r->geometries[0].get()),
              (std::vector<glm::vec2>{{0, 0}, {2, 0}, {1, 1}, {0, 0}}));
}

TEST(DxfReader, FullEllipseEndsOnItsStart)
{
    const auto r = readDrawing(drawing(record("ELLIPSE", {{8, "0"},
                                                          {10, "1"},
                                                          {20, "1"},
                                                          {30, "0"},
                                                          {11, "3"},
                                                          {21, "0"},
                                                          {31, "0"},
                                                          {40, "0.5"},
                                                          {41, "0"},
                                                          {42, num(glm::two_pi<double>())}})));
    ASSERT_EQ(r->geometries.size(), 1u);
    const auto &p = pointsOf(r->geometries[0].get());
    ASSERT_GT(p.size(), 12u);
    // The major axis is given relative to the centre, so the start lies at (1 + 3, 1). The end is
    // computed from 2 pi and has to meet it closely.
    expectNear(p.front(), glm::vec2(4.0f, 1.0f));
    expectNear(p.back(), p.front(), 1e-5f);
}

// Ellipses keep to the drawing within the chord tolerance of its circles and arcs, however
// large: a pocket around a large elliptic island must not cut into it. Every point lies on
// the ellipse and every point of the ellipse within 0.001 of the chords (a step of one degree
// strayed 0.011 from a 300 mm half axis).
TEST(DxfReader, EllipseChordsKeepToTheChordTolerance)
{
    struct Case
    {
        const char *name;
        double a, ratio, angle, start, end; // half axis, minor over major, axis angle, params
    };
    const Case cases[] = {
        {"large full ellipse", 300.0, 0.5, 0.0, 0.0, glm::two_pi<double>()},
        {"turned, taller than wide", 40.0, 2.0, 0.7, 0.0, glm::two_pi<double>()},
        {"part of a large one", 500.0, 0.3, 1.2, 0.5, 2.5},
        {"small", 2.0, 0.5, 0.0, 0.0, glm::two_pi<double>()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The end of the main half axis relative to the centre, which is the form that ELLIPSE
        // records use. The half axis b across it follows from the ratio, and may be the longer
        // one, as in the second case.
        const double mx = c.a * std::cos(c.angle), my = c.a * std::sin(c.angle);
        const auto r = readDrawing(drawing(record("ELLIPSE", {{8, "0"},
                                                              {10, "10"},
                                                              {20, "20"},
                                                              {30, "0"},
                                                              {11, num(mx)},
                                                              {21, num(my)},
                                                              {31, "0"},
                                                              {40, num(c.ratio)},
                                                              {41, num(c.start)},
                                                              {42, num(c.end)}})));
        ASSERT_EQ(r->geometries.size(), 1u);
        const auto &p = pointsOf(r->geometries[0].get());
        ASSERT_GE(p.size(), 2u);
        EXPECT_LE(p.size(), 70000u);
        const double b = c.a * c.ratio;
        // The parameter t is not the polar angle: the point is scaled by the half axes first, then
        // turned by the axis angle and moved to the centre.
        auto onEllipse = [&](double t) {
            const double x = c.a * std::cos(t), y = b * std::sin(t);
            return glm::dvec2(10.0 + x * std::cos(c.angle) - y * std::sin(c.angle),
                              20.0 + x * std::sin(c.angle) + y * std::cos(c.angle));
        };
        // Each point on the ellipse: scaled onto the unit circle it lands on it.
        for (const glm::vec2 &point : p) {
            // Undoes onEllipse: back from the centre, then turned by the negative angle. On the
            // ellipse f is 1, and its error times the longer half axis bounds how far the point is
            // off. The limit grows with size because coordinates are floats: 1e-4 at a half axis
            // of 2, 3e-4 at 300.
            const glm::dvec2 d = glm::dvec2(point) - glm::dvec2(10.0, 20.0);
            const double x = d.x * std::cos(c.angle) + d.y * std::sin(c.angle);
            const double y = -d.x * std::sin(c.angle) + d.y * std::cos(c.angle);
            const double f = std::hypot(x / c.a, y / b);
            ASSERT_LT(std::fabs(f - 1.0) * std::max(c.a, b), 1e-4 * std::max(1.0, c.a / 100.0));
        }
        const int dense = 200000;
        std::vector<glm::dvec2> truth;
        for (int i = 0; i <= dense; ++i)
            truth.push_back(onEllipse(c.start + (c.end - c.start) * i / dense));
        // Every point of the ellipse near the chords; the chords are walked alongside.
        std::size_t seg = 0;
        double worst = 0.0;
        for (const glm::dvec2 &q : truth) {
            auto distanceTo = [&](std::size_t i) {
                const glm::dvec2 u(p[i]), v(p[i + 1]);
                const glm::dvec2 d = v - u;
                const double len2 = glm::dot(d, d);
                // Two equal neighbours make a segment without length; its distance is then that to
                // the point, and nothing is divided by zero.
                const double t = len2 > 0 ? std::clamp(glm::dot(q - u, d) / len2, 0.0, 1.0) : 0.0;
                return glm::distance(q, u + t * d);
            };
            // The chord index only moves forward, which keeps the walk linear and stops the first
            // and last chord of a closed ellipse from being mixed up. distanceTo(seg + 1) reads
            // p[seg + 2], hence the bound.
            while (seg + 2 < p.size() && distanceTo(seg + 1) <= distanceTo(seg))
                ++seg;
            worst = std::max(worst, distanceTo(seg));
        }
        // Coordinates are single precision: a 500 mm drawing keeps about 3e-5 of them.
        EXPECT_LT(worst, 0.001 + 1e-4) << p.size() << " points";
    }
}

// One entity at the edge of what numbers allow. refused says whether the reader has to report
// something skipped, or has to draw the entity after all.
struct ExtremeCase
{
    const char *name;
    std::string entity;
    bool refused;
};

class DxfExtremeValues : public ::testing::TestWithParam<ExtremeCase>
{
};

// Each of these once looped for ever, read past an array, turned NaN into
// an integer or asked for unbounded memory; now reading ends with finite
// points, and what cannot be drawn is skipped and counted.
TEST_P(DxfExtremeValues, EndReadingWithFinitePoints)
{
    const ExtremeCase c = GetParam();
    // A plain line follows the entity under test, so the reader also has to carry on behind it.
    const auto r = readDrawing(drawing(c.entity + line("0", 0, 0, 1, 0)));
    EXPECT_TRUE(r->report.read);
    EXPECT_EQ(r->report.refused >= 1, c.refused) << r->report.refused;
    std::size_t points = 0;
    for (const auto &g : r->geometries) {
        // Circles have no sampled points, and joined entries have handed theirs over, so pointsOf
        // must not be called on either.
        if (g->type == Geometry2D::TypeJoined || g->type == Geometry2D::TypeCircle)
            continue;
        for (const glm::vec2 &p : pointsOf(g.get()))
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        points += pointsOf(g.get()).size();
    }
    // One arc at the cap has two points per chord. The 1000 on top leave room for the line and for
    // entities with few points.
    EXPECT_LE(points, 2u * dxfwrap::kMaxArcSegments + 1000u);
}

// dime's text reader clamps numbers to the float range: 1e39 reads as 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Entities, DxfExtremeValues,
    ::testing::Values(
        ExtremeCase{"ellipse of endless parameters",
                    record("ELLIPSE", {{8, "0"},
                                       {10, "0"},
                                       {20, "0"},
                                       {11, "1"},
                                       {21, "0"},
                                       {40, "0.5"},
                                       {41, "-1e39"},
                                       {42, "1e39"}}),
                    false},
        ExtremeCase{"arc of huge radius", arc("0", 0, 0, 1e30, 0, 359), false},
        ExtremeCase{"arc at the end of the float range", arc("0", 1e39, 0, 1, 0, 90), false},
        ExtremeCase{"spline with too few knots",
                    record("SPLINE", {{8, "0"},  {70, "8"}, {71, "3"}, {72, "2"}, {73, "4"},
                                      {74, "0"}, {40, "0"}, {40, "1"}, {10, "0"}, {20, "0"},
                                      {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"}, {10, "2"},
                                      {20, "0"}, {30, "0"}, {10, "3"}, {20, "1"}, {30, "0"}}),
                    true},
        ExtremeCase{"spline of absurd degree",
                    record("SPLINE", {{8, "0"},
                                      {70, "8"},
                                      {71, "30000"},
                                      {72, "2"},
                                      {73, "1"},
                                      {74, "0"},
                                      {40, "0"},
                                      {40, "1"},
                                      {10, "0"},
                                      {20, "0"},
                                      {30, "0"}}),
                    true},
        ExtremeCase{"bulge between coincident vertices",
                    lwpolyline("0", 0, {{2, 2, 1.0}, {2, 2, 0.0}, {3, 2, 0.0}}), true},
        ExtremeCase{"text of endless height",
                    record("TEXT", {{8, "0"}, {10, "0"}, {20, "0"}, {40, "1e39"}, {1, "A"}}),
                    true}),
    [](const ::testing::TestParamInfo<ExtremeCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

// Unlike ExtremeCase this holds a whole drawing, byte for byte, because the fault may lie in the
// sections or line ends that drawing() would write correctly.
struct TrapCase
{
    const char *name;
    std::string bytes;
    bool refused;
};

class DxfDimeTraps : public ::testing::TestWithParam<TrapCase>
{
};

// Drawings on which dime itself crashes, or writes and reads outside the
// arrays of an entity by the counts it declares: checked before dime sees
// them, the entity is left out and reading ends.
TEST_P(DxfDimeTraps, AreReadWithoutHarm)
{
    const TrapCase c = GetParam();
    const auto r = readDrawing(c.bytes);
    EXPECT_EQ(r->report.refused >= 1, c.refused) << r->report.refused;
    for (const auto &g : r->geometries) {
        // An entity that is left out must leave no line list without points behind, since later
        // steps take the first and last point of one.
        if (g->type == Geometry2D::TypeLineList) {
            EXPECT_FALSE(pointsOf(g.get()).empty());
        }
    }
}

namespace {

std::string entitiesOf(const std::string &records)
{
    return "0\nSECTION\n2\nENTITIES\n" + records + "0\nENDSEC\n0\nEOF\n";
}

std::string repeated(const std::string &text, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += text;
    return s;
}

} // namespace

// Texts with NUL bytes give their length, because a string built from a bare literal ends at the
// first NUL. "0\nSPLINE" with three NULs and the groups up to "4\n" has 31 bytes; after editing
// such a text the number must be counted again. Cases marked false have to be read through without
// a refusal being counted.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DxfDimeTraps,
    ::testing::Values(
        TrapCase{"drawing ending on a group code",
                 "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n0\n", false},
        // dime reads a block's entities until its ENDBLK and past the drawing's end.
        TrapCase{"drawing ending inside a block",
                 "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
                 "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n",
                 false},
        TrapCase{"block left open at its section's end",
                 "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
                 "0\nENDSEC\n0\nEOF\n",
                 false},
        // A BLOCK inside a block is a block of its own to dime: one ENDBLK closes only it.
        TrapCase{"two blocks left open at their section's end",
                 "0\nSECTION\n2\nENTITIES\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n"
                 "30\n0\n0\nBLOCK\n8\n0\n2\nC\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n",
                 false},
        TrapCase{"drawing ending inside two blocks",
                 "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
                 "0\nBLOCK\n8\n0\n2\nC\n70\n0\n10\n0\n20\n0\n30\n0\n",
                 false},
        TrapCase{"drawing ending inside a polyline",
                 "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n8\n0\n10\n3\n",
                 false},
        TrapCase{"spline declaring values it lacks",
                 entitiesOf("0\nSPLINE\n8\n0\n71\n3\n72\n8\n73\n4\n"), true},
        TrapCase{"spline knots before their count",
                 entitiesOf("0\nSPLINE\n8\n0\n40\n0\n40\n1\n72\n2\n"), true},
        TrapCase{"spline with more knots than declared",
                 entitiesOf("0\nSPLINE\n8\n0\n71\n1\n72\n2\n73\n0\n" + repeated("40\n1\n", 5000)),
                 true},
        TrapCase{
            "polyline with more vertices than declared",
            entitiesOf("0\nLWPOLYLINE\n8\n0\n90\n1\n" + repeated("10\n1\n20\n1\n42\n1\n", 5000)),
            true},
        TrapCase{"polyline without a vertex count",
                 entitiesOf("0\nLWPOLYLINE\n8\n0\n10\n1\n20\n1\n10\n2\n20\n2\n"), true},
        // dime reads the name up to its first NUL byte.
        TrapCase{"spline named with a NUL byte after its name",
                 entitiesOf(std::string("0\nSPLINE\0\0\0\n8\n0\n71\n3\n72\n8\n73\n4\n", 31)), true},
        TrapCase{"section left open, named with a NUL byte after its name",
                 std::string("0\nSECTION\0\0\n2\nENTITIES\n0\nLINE\n8\n11\n0\n", 37), false},
        TrapCase{"spline count behind a group code with leading zeros",
                 entitiesOf("0\nSPLINE\n8\n0\n00000000000000070\n12\n71\n3\n72\n8\n73\n4\n"), true},
        // dime reads group codes as C's strtol does in base 0: "08" is 0, "070" is 56.
        TrapCase{"section behind another group code, left open",
                 "8\nSECTION\n2\nENTITIES\n0\nLINE\n8\n11\n0\n0\n0\n", false},
        TrapCase{
            "section behind a group code with a leading zero, ending on an entity named 0",
            "08\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n5\n20\n0\n42\n1\n"
            "10\n2\n20\n0\n42\x0e-0.5\n10\n2\n20\n2\n4DFHSGothic-W52\n0\n0\n0NDDFMingEOF\n",
            true},
        TrapCase{"spline behind a group code with a leading zero, declaring values it lacks",
                 "0\nSECTION\n2\nENTITIES\n0\nSPLINTIES\n08\nSPLINE\n8\nE\n8\n0\n70\n12\n71\n3\n"
                 "72\n8\n73\n4\n74\n0\n40\n0\n0\nSE40",
                 true},
        // dime keeps the blanks after a name: "ENDSEC\t" ends no section.
        TrapCase{
            "section left open behind an end with a tab after it",
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\t\n0\n",
            false},
        // dime skips form feeds and other blanks before a name.
        TrapCase{"section left open, named after form feeds",
                 "0\n\f\f\fSECTION\n2\nFOO\n0\nLINE\n8\n11\n0\n", false},
        TrapCase{"spline named between vertical tab and form feed",
                 entitiesOf("0\n\vSPLINE\f\n8\n0\n71\n3\n72\n8\n73\n4\n"), true},
        // dime ends a line at carriage returns too, a run of them and a line feed after them
        // ending one line.
        TrapCase{"section left open, its name ended by a carriage return",
                 "0\nSECTION\r2\n0<\n\f\f\f0\n", false},
        TrapCase{"spline declaring values it lacks, on lines ended by carriage returns",
                 "0\rSECTION\r2\rENTITIES\r0\rSPLINE\r\r\n8\r0\r71\r3\r72\r8\r73\r4\r0\r"
                 "ENDSEC\r0\rEOF\r",
                 true}),
    [](const ::testing::TestParamInfo<TrapCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

TEST(DxfReader, EndsecInsideTheHeaderIsPassedOver)
{
    // An old writer closes the header before its last variables.
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
                               "9\n$INSBASE\n10\n0.0\n20\n0.0\n30\n0.0\n0\nENDSEC\n";
    // The header's variables go on after its first ENDSEC. The stray pairs there must be passed
    // over, so that the ENTITIES section after the second ENDSEC is still found.
    const auto r = readDrawing(header + drawing(line("0", 0, 0, 5, 0)));
    EXPECT_TRUE(r->report.read);
    ASSERT_EQ(live(*r).size(), 1u);
    expectNear(pointsOf(live(*r)[0]).back(), glm::vec2(5.0f, 0.0f));
}

TEST(DxfReader, BinaryDrawingsAreRefused)
{
    // The length of 22 takes in the literal's own closing NUL: 18 letters and blanks, CR, LF, the
    // byte 0x1a and the NUL. A bare literal would lose that last byte.
    const std::string binary = std::string("AutoCAD Binary DXF\r\n\x1a", 22) + std::string(1, '\0');
    const auto r = readDrawing(binary + "junk");
    EXPECT_TRUE(r->report.binary);
    EXPECT_FALSE(r->report.read);
}

TEST(DxfBulge, NonFiniteBulgeIsDrawnStraight)
{
    std::vector<glm::vec2> out;
    // The function returns false when it draws no arc but still delivers the segment, as its two
    // ends.
    EXPECT_FALSE(dxfwrap::bulgeToPoints({0, 0, std::nan("")}, {1, 0, 0}, out));
    EXPECT_EQ(out, (std::vector<glm::vec2>{{0, 0}, {1, 0}}));
    // bulgeToPoints appends to the list it is given, so the list has to be emptied between calls.
    out.clear();
    // For a chord of length 1 the radius is about 1 / (4 · bulge). With 1e-320 that is beyond the
    // range of a double, so the segment is drawn straight as well.
    EXPECT_FALSE(dxfwrap::bulgeToPoints({0, 0, 1e-320}, {1, 0, 0}, out));
    EXPECT_EQ(out.size(), 2u);
}

TEST(DxfBulge, HalfCircleRunsCounterClockwiseThroughTheBottom)
{
    // A bulge is the tangent of a quarter of the arc's angle: 1 is tan 45 degrees, which makes a
    // half circle. A positive one runs counter-clockwise, from (0, 0) through (1, -1) to (2, 0).
    const auto r = readDrawing(drawing(lwpolyline("0", 0, {{0, 0, 1.0}, {2, 0, 0.0}})));
    ASSERT_EQ(r->geometries.size(), 1u);
    const auto &p = pointsOf(r->geometries[0].get());
    // 0, 5 ... 180 degrees from (0, 0), then (2, 0) once more as the end.
    ASSERT_EQ(p.size(), 38u);
    EXPECT_EQ(p.back(), glm::vec2(2.0f, 0.0f));
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        EXPECT_NEAR(glm::distance(p[i], glm::vec2(1.0f, 0.0f)), 1.0f, 1e-5f) << i;
        EXPECT_LE(p[i].y, 1e-5f) << i;
    }
    // Point 18 lies at 18 · 5 = 90 degrees, the middle of the half circle.
    expectNear(p[18], glm::vec2(1.0f, -1.0f), 1e-5f);
}

TEST(DxfBulge, NegativeBulgeRunsClockwiseThroughTheTop)
{
    const auto r = readDrawing(drawing(lwpolyline("0", 0, {{0, 0, -1.0}, {2, 0, 0.0}})));
    ASSERT_EQ(r->geometries.size(), 1u);
    const auto &p = pointsOf(r->geometries[0].get());
    // The sign of the bulge alone turns the sense round, so the same middle point now lies above
    // the chord.
    expectNear(p[18], glm::vec2(1.0f, 1.0f), 1e-5f);
}

TEST(DxfBulge, MidPointsLieOnTheAnalyticArc)
{
    // Quarter-circle bulges of several sizes: tan(22.5 degrees).
    const double b = std::tan(glm::radians(22.5));
    for (const double scale : {0.01, 1.0, 250.0}) {
        std::vector<glm::vec2> out;
        ASSERT_TRUE(dxfwrap::bulgeToPoints({scale, 0.0, b}, {0.0, scale, 0.0}, out));
        // A quarter circle in steps of 5 degrees has 18 steps and 19 points, and point 9 lies at
        // 45 degrees. The arc is centred on the origin, so a point's length is its radius, at each
        // of the scales.
        ASSERT_EQ(out.size(), 19u);
        for (const glm::vec2 &p : out)
            EXPECT_NEAR(glm::length(p), scale, scale * 1e-5) << scale;
        expectNear(out[9],
                   glm::vec2(std::cos(glm::radians(45.0)), std::sin(glm::radians(45.0))) *
                       static_cast<float>(scale),
                   static_cast<float>(scale * 1e-5));
    }
}

TEST(DxfBulge, ArcOf37DegreesStopsAtTheLastWholeStep)
{
    const double b = std::tan(glm::radians(37.0) / 4.0);
    std::vector<glm::vec2> out;
    ASSERT_TRUE(dxfwrap::bulgeToPoints(
        {1.0, 0.0, b}, {std::cos(glm::radians(37.0)), std::sin(glm::radians(37.0)), 0.0}, out));
    // 37 degrees hold seven whole steps of 5, so the points run from 0 to 35 degrees: eight of
    // them. The end vertex is not among them; in a polyline it is added separately, which is where
    // the 38th point of the half circle above comes from.
    ASSERT_EQ(out.size(), 8u);
    expectNear(out.back(), glm::vec2(std::cos(glm::radians(35.0)), std::sin(glm::radians(35.0))),
               1e-5f);
}

TEST(DxfBulge, ClosedPolylineEndsOnItsStart)
{
    const auto r = readDrawing(
        drawing(lwpolyline("0", 1, {{0, 0, 0.0}, {4, 0, 0.0}, {4, 4, 0.0}, {0, 4, 0.5}})));
    ASSERT_EQ(r->geometries.size(), 1u);
    const auto &p = pointsOf(r->geometries[0].get());
    EXPECT_EQ(p.front(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(p.back(), p.front());
    // The closing segment bulges out to the left of the square.
    float minX = 0.0f;
    for (const glm::vec2 &q : p)
        minX = std::min(minX, q.x);
    // The last vertex's bulge of 0.5 shapes the closing side from (0, 4) to (0, 0). An arc rises
    // by bulge times half its chord, 0.5 · 2 = 1, so it reaches x = -1.
    EXPECT_NEAR(minX, -1.0f, 1e-2f);
}

TEST(DxfBulge, StraightPolylineRepeatsInnerVertices)
{
    const auto p = dxfwrap::polylineToPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, false);
    // Three straight segments of two points each: the inner vertices appear twice and the two ends
    // once.
    EXPECT_EQ(p.size(), 6u);
}

TEST(DxfBulge, SeenFromBelowKeepsTheArcShape)
{
    const auto r = readDrawing(drawing(lwpolyline("0", 0, {{0, 0, 1.0}, {2, 0, 0.0}}, -1.0)));
    ASSERT_EQ(r->geometries.size(), 1u);
    const auto &p = pointsOf(r->geometries[0].get());
    EXPECT_EQ(p.back(), glm::vec2(-2.0f, 0.0f));
    // Mirrored, the half circle still bulges downwards.
    expectNear(p[18], glm::vec2(-1.0f, -1.0f), 1e-5f);
}

TEST(DxfSpline, CubicBezierSpanGivesFiftySamplesAsPairs)
{
    const auto r = readDrawing(drawing(record(
        "SPLINE", {{8, "0"},  {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"}, {40, "0"},
                   {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"},
                   {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {10, "3"},
                   {20, "2"}, {30, "0"}, {10, "4"}, {20, "0"}, {30, "0"}})));
    ASSERT_EQ(r->geometries.size(), 1u);
    const auto &p = pointsOf(r->geometries[0].get());
    // Fifty samples make 49 chords, and with two points for each that is 98. Sample k ends one
    // chord and begins the next, so it sits at 2k - 1 and 2k.
    ASSERT_EQ(p.size(), 98u);
    expectNear(p.front(), glm::vec2(0.0f, 0.0f));
    expectNear(p.back(), glm::vec2(4.0f, 0.0f));
    // The Bezier's middle at t = 0.5, sample 25 at pair position 49.
    expectNear(p[49], glm::vec2(2.0f, 1.5f), 1e-4f);
}

TEST(DxfSpline, WeightsAreIgnoredWithAWarning)
{
    // This goes through a real file because the warning names the drawing, and text in memory has
    // no name. The file is closed before it is read, so that its bytes are on disk, and the log
    // capture exists before the reader, whose constructor does the reading.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("weighted.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(drawing(record(
        "SPLINE", {{8, "0"},  {70, "12"},     {71, "2"}, {72, "6"}, {73, "3"}, {74, "0"},
                   {40, "0"}, {40, "0"},      {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                   {41, "1"}, {41, "0.7071"}, {41, "1"}, {10, "1"}, {20, "0"}, {30, "0"},
                   {10, "1"}, {20, "1"},      {30, "0"}, {10, "0"}, {20, "1"}, {30, "0"}}))));
    f.close();
    fenrik::test::LogCapture log;
    DxfReader r(path.toStdWString());
    EXPECT_EQ(r.report.weightedSplines, 1);
    // Ignoring the weights still leaves a curve: the spline is drawn as if unweighted, not
    // dropped.
    ASSERT_EQ(live(r).size(), 1u);
    EXPECT_TRUE(log.contains(QStringLiteral("splines have weights")));
    EXPECT_TRUE(log.contains(QStringLiteral("weighted.dxf")));
}

// first and second are where the block's line from (1, 0) to (2, 0) must end up, in that order.
// baseX is the x of the block's base point, which lands on the insertion point.
struct PlacementCase
{
    const char *name;
    double baseX;
    Insert insert;
    glm::vec2 first;
    glm::vec2 second;
};

class DxfInsertPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(DxfInsertPlacement, PlacesTheBlockLine)
{
    const PlacementCase c = GetParam();
    const auto r =
        readDrawing(drawing(insert(c.insert), block("B", c.baseX, 0, line("0", 1, 0, 2, 0))));
    ASSERT_EQ(live(*r).size(), 1u);
    const auto &p = pointsOf(live(*r)[0]);
    ASSERT_EQ(p.size(), 2u);
    expectNear(p[0], c.first);
    expectNear(p[1], c.second);
}

// The steps are base point, scale sign, rotation, position, then the view from below. For
// "mirrored then turned", (1, 0) becomes (-1, 0), turns by 90 degrees to (0, -1) and lands on (10,
// 9); turning first would give (10, 11). The view from below comes last and negates the final x,
// so 10 + 1 becomes -11. The size of a scale is ignored and only its sign counts, so -2 gives the
// same points as -1.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DxfInsertPlacement,
    ::testing::Values(
        PlacementCase{"rotated 90", 0, Insert{"B", 10, 10, 90}, {10, 11}, {10, 12}},
        PlacementCase{"base point", 1, Insert{"B", 10, 10, 0}, {10, 10}, {11, 10}},
        PlacementCase{"seen from below", 0, Insert{"B", 10, 10, 0, 1, 1, -1}, {-11, 10}, {-12, 10}},
        PlacementCase{"scaled at drawn size", 0, Insert{"B", 0, 0, 0, 2, 2}, {1, 0}, {2, 0}},
        PlacementCase{"mirrored by a negative x scale", 0, Insert{"B", 10, 10, 0, -1, 1}, {9, 10},
                      {8, 10}},
        PlacementCase{"mirrored then turned", 0, Insert{"B", 10, 10, 90, -1, 1}, {10, 9}, {10, 8}},
        PlacementCase{"mirrored at double size", 0, Insert{"B", 10, 10, 0, -2, 2}, {9, 10},
                      {8, 10}},
        PlacementCase{"mirrored by scale and from below", 0, Insert{"B", 10, 10, 0, -1, 1, -1},
                      {-9, 10}, {-8, 10}}),
    [](const ::testing::TestParamInfo<PlacementCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

TEST(DxfInsert, NestedBlocksComposeTheirPlacements)
{
    const auto r = readDrawing(
        drawing(insert(Insert{"A", 100, 0, 180}), block("B", 0, 0, line("0", 0, 0, 0, 1)) +
                                                      block("A", 0, 0, insert(Insert{"B", 5, 0}))));
    ASSERT_EQ(live(*r).size(), 1u);
    // From the inside out: B's (0, 0) lands on (5, 0) in A, the half turn takes it to (-5, 0), and
    // the insertion at 100 moves it to 95. Its other end (0, 1) goes by way of (5, 1) and (-5, -1)
    // to (95, -1).
    expectNear(pointsOf(live(*r)[0])[0], glm::vec2(95.0f, 0.0f));
    expectNear(pointsOf(live(*r)[0])[1], glm::vec2(95.0f, -1.0f));
}

TEST(DxfInsert, MirroredArcKeepsItsShape)
{
    const auto r = readDrawing(drawing(insert(Insert{"B", 0, 0, 0, 1, 1, -1}),
                                       block("B", 0, 0, arc("0", 3, 0, 1, 0, 90))));
    ASSERT_EQ(live(*r).size(), 1u);
    ASSERT_EQ(live(*r)[0]->type, Geometry2D::TypeArc);
    const auto *a = static_cast<const Arc *>(live(*r)[0]);
    EXPECT_EQ(a->ccw, 0);
    EXPECT_FLOAT_EQ(a->center.x, -3.0f);
    // Centre, flag and points must be mirrored together. If the points stayed behind, they would
    // no longer lie at the radius from the new centre.
    for (const glm::vec2 &p : a->points)
        EXPECT_NEAR(glm::distance(p, a->center), 1.0f, 1e-5f);
}

TEST(DxfInsert, NegativeScaleMirrorsArcsAndBulges)
{
    // A quarter arc and a half circle bulging below, both above or on the x
    // axis' lower side; a y scale of -1 mirrors them across it.
    const auto r = readDrawing(drawing(
        insert(Insert{"B", 0, 0, 0, 1, -1}),
        block("B", 0, 0,
              arc("arc", 3, 0, 1, 0, 90) + lwpolyline("bulge", 0, {{0, 0, 1}, {2, 0, 0}}))));
    const auto pieces = live(*r);
    ASSERT_EQ(pieces.size(), 2u);
    ASSERT_EQ(pieces[0]->type, Geometry2D::TypeArc);
    const auto *a = static_cast<const Arc *>(pieces[0]);
    EXPECT_EQ(a->ccw, 0);
    EXPECT_FLOAT_EQ(a->center.x, 3.0f);
    for (const glm::vec2 &p : a->points) {
        EXPECT_LE(p.y, 1e-5f);
        EXPECT_NEAR(glm::distance(p, a->center), 1.0f, 1e-5f);
    }
    float highest = -1.0f;
    for (const glm::vec2 &p : pointsOf(pieces[1]))
        highest = std::max(highest, p.y);
    // The half circle's lowest point (1, -1) goes to (1, 1). With its bulge left unchanged the
    // curve would still dip below the axis and the highest point would be 0.
    EXPECT_NEAR(highest, 1.0f, 1e-4f);
}

TEST(DxfInsert, TwoInsertionsAreIndependentCopies)
{
    const auto r = readDrawing(
        drawing(insert(Insert{"B", 0, 0}) + insert(Insert{"B", 10, 0}) + line("0", 2, 0, 3, 0),
                block("B", 0, 0, line("0", 1, 0, 2, 0))));
    // The line touches the first copy only; the second and the cache keep
    // their two points.
    const auto pieces = live(*r);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pointsOf(pieces[0]).size(), 4u);
    EXPECT_EQ(pointsOf(pieces[1]).size(), 2u);
    expectNear(pointsOf(pieces[1])[0], glm::vec2(11.0f, 0.0f));
    // The reader keeps a block's content in the block's own coordinates. Placing or joining must
    // work on copies: a change to this entry would show in every later insertion of B.
    const auto &cached = std::get<std::unique_ptr<LineList>>(r->blocks.at("B").at(0));
    EXPECT_EQ(cached->points, (std::vector<glm::vec2>{{1, 0}, {2, 0}}));
}

TEST(DxfInsert, ScaleFactorsAreIgnoredWithAWarning)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scaled.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(
        drawing(insert(Insert{"B", 0, 0, 0, 2, 2}), block("B", 0, 0, line("0", 1, 0, 2, 0)))));
    f.close();
    fenrik::test::LogCapture log;
    DxfReader r(path.toStdWString());
    // The line is still placed, at its drawn size. The counter and the warning are what tells the
    // user that the factor 2 was not applied.
    EXPECT_EQ(r.report.scaledInserts, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("block insertions are scaled")));
}

TEST(DxfInsert, SelfInsertionEndsAndIsCounted)
{
    const auto direct =
        readDrawing(drawing(insert(Insert{"A", 0, 0}),
                            block("A", 0, 0, line("0", 0, 0, 1, 0) + insert(Insert{"A", 1, 0}))));
    EXPECT_GE(direct->report.recursiveInserts, 1);
    // The outer insertion draws A's line once, and the one inside A is dropped because A is
    // already being placed.
    EXPECT_EQ(live(*direct).size(), 1u);

    const auto mutual = readDrawing(
        drawing(insert(Insert{"A", 0, 0}),
                block("A", 0, 0, circle("0", 0, 0, 1) + insert(Insert{"B", 0, 0})) +
                    block("B", 0, 0, circle("0", 0, 0, 2) + insert(Insert{"A", 0, 0}))));
    EXPECT_GE(mutual->report.recursiveInserts, 1);
    // The cycle may close over several blocks. A and B each give their circle once before the
    // insertion of A inside B is turned down.
    EXPECT_EQ(mutual->geometries.size(), 2u);
}

TEST(DxfInsert, ExponentialNestingStopsAtTheBudget)
{
    // 30 levels, each placing the next twice: a billion circles if unbounded.
    std::string blocks = block("L0", 0, 0, circle("0", 0, 0, 1));
    for (int i = 1; i < 30; ++i) {
        const std::string below = "L" + std::to_string(i - 1);
        blocks += block("L" + std::to_string(i), 0, 0,
                        insert(Insert{below, 0, 0}) + insert(Insert{below, 1, 0}));
    }
    const auto r = readDrawing(drawing(insert(Insert{"L29", 0, 0}), blocks));
    // The blocks do not contain themselves, so the check for recursion does not help here; the
    // limit on the number of objects has to end it.
    EXPECT_TRUE(r->report.limitReached);
    EXPECT_LE(static_cast<long long>(r->geometries.size()), dxfwrap::kMaxDxfObjects);
}

// objects is the exact number of geometries. Joined pieces count too, because they stay in the
// list.
struct PlacementCountCase
{
    const char *name;
    std::string text;
    bool refused;
    std::size_t objects;
};

// Levels of blocks, each inserting the one below `fanOut` times; the lowest
// holds one line.
std::string nestedBlocks(int levels, int fanOut)
{
    // levels includes the lowest block, so the drawing expands to fanOut to the power of levels -
    // 1 lines: nestedBlocks(4, 10) gives 1000 and nestedBlocks(10, 10) gives 10^9. The text itself
    // grows only with levels times fanOut.
    std::string blocks = block("L0", 0, 0, line("0", 0, 0, 1, 0));
    for (int i = 1; i < levels; ++i) {
        std::string inserts;
        for (int k = 0; k < fanOut; ++k)
            inserts += insert(Insert{"L" + std::to_string(i - 1), 2.0 * k, 0});
        blocks += block("L" + std::to_string(i), 0, 0, inserts);
    }
    return drawing(insert(Insert{"L" + std::to_string(levels - 1), 0, 0}), blocks);
}

class DxfPlacementCount : public ::testing::TestWithParam<PlacementCountCase>
{
};

TEST_P(DxfPlacementCount, RefusesDrawingsThatExpandPastTheCap)
{
    const PlacementCountCase &c = GetParam();
    const auto r = readDrawing(c.text);
    EXPECT_EQ(r->report.tooManyPlacements, c.refused);
    EXPECT_EQ(r->report.limitReached, c.refused);
    // A refused drawing gives nothing at all, not the part that would fit under the cap; a partial
    // drawing could be taken for the whole.
    EXPECT_EQ(r->geometries.size(), c.objects);
}

// An array counts by its cells, and nested ones multiply: 100 · 100 cells of A with 11 · 10 cells
// of B in each make 1 100 000 lines, although neither array is large on its own.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DxfPlacementCount,
    ::testing::Values(
        // A few kilobytes asking for a billion lines.
        PlacementCountCase{"nine levels of ten", nestedBlocks(10, 10), true, 0},
        PlacementCountCase{"three levels of ten", nestedBlocks(4, 10), false, 1000},
        PlacementCountCase{
            "array of two million cells",
            drawing(insert(Insert{"B", 0, 0, 0, 1, 1, 1, 2000, 1000, 1, 1}),
                    block("B", 0, 0, line("0", 0, 0, 0.5, 0))),
            true, 0},
        PlacementCountCase{"nested arrays past the cap",
                           drawing(insert(Insert{"A", 0, 0, 0, 1, 1, 1, 100, 100, 1, 1}),
                                   block("B", 0, 0, line("0", 0, 0, 0.5, 0)) +
                                       block("A", 0, 0,
                                             insert(Insert{"B", 0, 0, 0, 1, 1, 1, 11, 10, 1, 1}))),
                           true, 0}),
    [](const ::testing::TestParamInfo<PlacementCountCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

TEST(DxfInsert, ArrayPlacesOneCopyPerCell)
{
    const auto r = readDrawing(drawing(insert(Insert{"B", 10, 0, 90, 1, 1, 1, 3, 2, 5, 7}),
                                       block("B", 0, 0, circle("0", 0, 0, 1))));
    ASSERT_EQ(r->geometries.size(), 6u);
    // Columns step along the rotated x axis (up), rows along the rotated y (left).
    std::vector<glm::vec2> centres;
    for (const auto &g : r->geometries)
        centres.push_back(static_cast<const Circle *>(g.get())->center);
    // With the turn by 90 degrees, a column step of 5 goes to (0, 5) and a row step of 7 to (-7,
    // 0). Columns run fastest, so entry 3 opens the second row at (10 - 7, 0) and entry 5 is its
    // last cell.
    expectNear(centres[0], {10, 0});
    expectNear(centres[1], {10, 5});
    expectNear(centres[2], {10, 10});
    expectNear(centres[3], {3, 0});
    expectNear(centres[5], {3, 10});
}

TEST(DxfText, LetterIOutlineStartsAtTheAnchor)
{
    if (dxfwrap::dxfTextFontPath().empty())
        GTEST_SKIP() << "no TrueType font installed";
    const auto r = readDrawing(
        drawing(record("TEXT", {{8, "T"}, {10, "0"}, {20, "0"}, {40, "10"}, {1, "I"}})));
    const auto pieces = live(*r);
    ASSERT_EQ(pieces.size(), 1u);
    const auto &p = pointsOf(pieces[0]);
    EXPECT_EQ(p.front(), p.back());
    float minX = 1e9f, minY = 1e9f, maxY = -1e9f;
    for (const glm::vec2 &q : p) {
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // The letter stands on the baseline at the anchor and starts to the right of it; the gap on
    // the left is the glyph's own side bearing.
    EXPECT_GE(minX, 0.0f);
    EXPECT_NEAR(minY, 0.0f, 0.05f);
    // A capital is about 0.73 em high; the em is 10 * 96 / 72.
    EXPECT_NEAR(maxY, 0.73f * 10.0f * 96.0f / 72.0f, 1.0f);
    EXPECT_EQ(pieces[0]->layer, "T");
}

// FreeType sizes fonts in whole pixels per em: text under one unit high
// must still scale with its height.
TEST(DxfText, SmallTextScalesWithItsHeight)
{
    if (dxfwrap::dxfTextFontPath().empty())
        GTEST_SKIP() << "no TrueType font installed";
    const auto capitalHeight = [](const char *height) {
        const auto r = readDrawing(
            drawing(record("TEXT", {{8, "T"}, {10, "0"}, {20, "0"}, {40, height}, {1, "I"}})));
        float lo = 1e9f, hi = -1e9f;
        for (const Geometry2D *g : live(*r)) {
            for (const glm::vec2 &q : pointsOf(g)) {
                lo = std::min(lo, q.y);
                hi = std::max(hi, q.y);
            }
        }
        return hi - lo;
    };
    const float large = capitalHeight("25");
    ASSERT_GT(large, 0.0f);
    // The shares are the text heights over 25, for instance 0.7 / 25 = 0.028, each within one
    // percent. Rounding the em to whole pixels at these sizes would miss by far more.
    for (const auto &[height, share] : {std::pair{"2.5", 0.1f}, {"0.25", 0.01f}, {"0.7", 0.028f}})
        EXPECT_NEAR(capitalHeight(height) / large, share, share * 0.01f) << height;
}

TEST(DxfText, RotationTurnsTheOutlineAboutTheAnchor)
{
    if (dxfwrap::dxfTextFontPath().empty())
        GTEST_SKIP() << "no TrueType font installed";
    const auto plain = readDrawing(
        drawing(record("TEXT", {{8, "0"}, {10, "5"}, {20, "5"}, {40, "10"}, {1, "L"}})));
    const auto turned = readDrawing(drawing(
        record("TEXT", {{8, "0"}, {10, "5"}, {20, "5"}, {40, "10"}, {50, "90"}, {1, "L"}})));
    ASSERT_EQ(live(*plain).size(), 1u);
    ASSERT_EQ(live(*turned).size(), 1u);
    const auto &a = pointsOf(live(*plain)[0]);
    const auto &b = pointsOf(live(*turned)[0]);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A quarter turn takes (x, y) to (-y, x). It is applied about the anchor (5, 5), since
        // turning about the origin would move the text away.
        const glm::vec2 r = a[i] - glm::vec2(5.0f);
        expectNear(b[i], glm::vec2(5.0f) + glm::vec2(-r.y, r.x), 1e-3f);
    }
}

TEST(DxfText, RightAlignedTextEndsAtItsAlignmentPoint)
{
    if (dxfwrap::dxfTextFontPath().empty())
        GTEST_SKIP() << "no TrueType font installed";
    const auto left = readDrawing(
        drawing(record("TEXT", {{8, "0"}, {10, "0"}, {20, "0"}, {40, "10"}, {1, "AB"}})));
    const auto right = readDrawing(drawing(record("TEXT", {{8, "0"},
                                                           {10, "0"},
                                                           {20, "0"},
                                                           {11, "100"},
                                                           {21, "0"},
                                                           {40, "10"},
                                                           {72, "2"},
                                                           {1, "AB"}})));
    // Group 72 with the value 2 asks for right alignment, and then the second point, 11 and 21, is
    // the anchor in place of the first.
    ASSERT_FALSE(live(*left).empty());
    ASSERT_EQ(live(*left).size(), live(*right).size());
    float maxLeft = -1e9f, maxRight = -1e9f;
    for (const auto *g : live(*left))
        for (const glm::vec2 &q : pointsOf(g))
            maxLeft = std::max(maxLeft, q.x);
    for (const auto *g : live(*right))
        for (const glm::vec2 &q : pointsOf(g))
            maxRight = std::max(maxRight, q.x);
    EXPECT_LE(maxRight, 100.0f);
    // The text ends a little short of 100, by the side bearing of the B, so a small gap is allowed
    // but no overrun.
    EXPECT_GT(maxRight, 95.0f);
    EXPECT_GT(maxLeft, 0.0f);
}

TEST(DxfText, SecondLetterFollowsTheFirstAndMirrorsFromBelow)
{
    if (dxfwrap::dxfTextFontPath().empty())
        GTEST_SKIP() << "no TrueType font installed";
    const auto text = [](const char *letters, const char *ez) {
        return readDrawing(drawing(record("TEXT", {{8, "0"},
                                                   {10, "0"},
                                                   {20, "0"},
                                                   {40, "10"},
                                                   {1, letters},
                                                   {210, "0"},
                                                   {220, "0"},
                                                   {230, ez}})));
    };
    const auto a = text("A", "1");
    const auto b = text("B", "1");
    const auto ab = text("AB", "1");
    // Letters stay separate contours in reading order, and the contours of A come first. B
    // therefore starts at the index that equals A's number of contours.
    ASSERT_EQ(live(*ab).size(), live(*a).size() + live(*b).size());
    // B's first contour, shifted right by A's advance.
    const auto &alone = pointsOf(live(*b)[0]);
    const auto &after = pointsOf(live(*ab)[live(*a).size()]);
    ASSERT_EQ(alone.size(), after.size());
    // The shift is taken from the first point and must then hold for all the others, which shows
    // that B was moved and not altered.
    const float shift = after[0].x - alone[0].x;
    EXPECT_GT(shift, 5.0f);
    for (std::size_t i = 0; i < alone.size(); ++i)
        expectNear(after[i], alone[i] + glm::vec2(shift, 0.0f), 1e-3f);

    const auto below = text("A", "-1");
    ASSERT_EQ(live(*below).size(), live(*a).size());
    const auto &up = pointsOf(live(*a)[0]);
    const auto &down = pointsOf(live(*below)[0]);
    ASSERT_EQ(up.size(), down.size());
    for (std::size_t i = 0; i < up.size(); ++i)
        expectNear(down[i], glm::vec2(-up[i].x, up[i].y), 1e-3f);
}

TEST(DxfText, TextInsideABlockIsLeftOut)
{
    const auto r = readDrawing(drawing(
        insert(Insert{"B", 0, 0}),
        block("B", 0, 0, record("TEXT", {{8, "0"}, {10, "0"}, {20, "0"}, {40, "10"}, {1, "I"}}))));
    EXPECT_TRUE(r->geometries.empty());
}

namespace {

// The DXF drawings below the folders, sorted.
QStringList installedDrawings(const QStringList &roots)
{
    // A folder that does not exist adds nothing. Directory order varies between machines, so the
    // list is sorted; the test that reads every eighth file then picks the same ones each time.
    QStringList files;
    for (const QString &root : roots) {
        QDirIterator it(root, {QStringLiteral("*.dxf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

// The extent of a drawing of lines, circles and arcs from its own entities, in double
// precision: arcs run counter-clockwise from their start angle to their end angle, past 360
// when the end is the smaller. Empty when the drawing holds any other entity.
struct OwnExtent
{
    // The bounds start reversed, so that the first point sets all four. usable tells a real extent
    // from these starting values.
    bool usable = false;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;

    void add(double x, double y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

// A parser kept apart from the reader on purpose, so that an error in one does not hide in the
// other. It goes through the file in pairs of group code and value and gives up with an unusable
// extent at anything it does not know, which leaves just the drawings that it can measure in full.
OwnExtent ownExtent(const QString &path)
{
    OwnExtent extent;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return extent;
    const QList<QByteArray> lines = file.readAll().split('\n');
    std::string section, entity;
    std::map<int, double> groups;
    bool any = false;
    // Takes in the entity gathered so far. Outside ENTITIES, or with no entity open, there is
    // nothing to do and it returns true; false means that the whole drawing is to be given up.
    const auto finish = [&]() {
        if (section != "ENTITIES" || entity.empty())
            return true;
        const auto g = [&](int code) { return groups.count(code) ? groups[code] : 0.0; };
        // An extrusion could mirror or tilt the entity, which this parser does not follow, so only
        // an absent direction or a lone z of 1 passes.
        if (groups.count(210) || groups.count(220) || (groups.count(230) && g(230) != 1.0))
            return false;
        any = true;
        if (entity == "LINE") {
            extent.add(g(10), g(20));
            extent.add(g(11), g(21));
        } else if (entity == "CIRCLE" || entity == "ARC") {
            const double cx = g(10), cy = g(20), r = g(40);
            double a0 = entity == "ARC" ? g(50) : 0.0, a1 = entity == "ARC" ? g(51) : 360.0;
            // An end at or below the start lies in the next turn: 180 to 179.99999427 becomes 180
            // to 539.99999427, nearly the full circle.
            if (a1 <= a0)
                a1 += 360.0;
            const double toRad = M_PI / 180.0;
            extent.add(cx + r * std::cos(a0 * toRad), cy + r * std::sin(a0 * toRad));
            extent.add(cx + r * std::cos(a1 * toRad), cy + r * std::sin(a1 * toRad));
            // A circle reaches furthest at multiples of 90 degrees, so besides the two ends only
            // those inside the arc matter. From 350 to 370 that is 360 alone, the rightmost point.
            for (double q = std::ceil(a0 / 90.0) * 90.0; q <= a1; q += 90.0)
                extent.add(cx + r * std::cos(q * toRad), cy + r * std::sin(q * toRad));
        } else {
            return false;
        }
        return true;
    };
    // Codes stand on even lines and values on the odd ones after them. Both are trimmed, so CR LF
    // files work too; an even line that is not a number means that the pairing is lost.
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        bool isCode = false;
        const int code = lines[i].trimmed().toInt(&isCode);
        if (!isCode)
            return {};
        const QByteArray value = lines[i + 1].trimmed();
        if (code == 0) {
            // Group 0 starts the next record, so the one before it is complete now. It has to be
            // evaluated before its name and groups are replaced. The last entity of a section is
            // taken in by the ENDSEC that follows it.
            if (!finish())
                return {};
            // The section marks leave the name empty. That is what lets the next group 2 be read
            // as the section's name and not as a property of an entity.
            entity = value == "SECTION" || value == "ENDSEC" || value == "EOF"
                         ? std::string()
                         : value.toStdString();
            groups.clear();
        } else if (code == 2 && entity.empty()) {
            section = value.toStdString();
        } else {
            bool isNumber = false;
            const double v = value.toDouble(&isNumber);
            if (isNumber)
                groups[code] = v;
        }
    }
    extent.usable = any;
    return extent;
}

} // namespace

// librecad's drawings of lines, circles and arcs (librecad-data) reach as far as their own
// entities say, near-full arcs included (kinetics/kin47.dxf's circles drawn as arcs from 180 to
// 179.99999427 degrees reach 12.5, not 12).
TEST(DxfRealDrawings, ReachAsFarAsTheirOwnEntities)
{
    const QStringList files = installedDrawings({QStringLiteral("/usr/share/librecad")});
    if (files.isEmpty())
        GTEST_SKIP() << "librecad-data is not installed";
    int compared = 0;
    for (const QString &path : qAsConst(files)) {
        const OwnExtent expected = ownExtent(path);
        if (!expected.usable)
            continue;
        ++compared;
        DxfReader r(path.toStdWString());
        OwnExtent read;
        for (const auto &g : r.geometries) {
            if (g->type == Geometry2D::TypeJoined)
                continue;
            if (g->type == Geometry2D::TypeCircle) {
                const auto *c = static_cast<const Circle *>(g.get());
                // A circle carries centre and radius but no points, so two opposite corners of its
                // box stand for it.
                read.add(c->center.x - c->radius, c->center.y - c->radius);
                read.add(c->center.x + c->radius, c->center.y + c->radius);
                continue;
            }
            for (const glm::vec2 &p : pointsOf(g.get()))
                read.add(p.x, p.y);
        }
        // Chords keep within 0.005 of their arcs; single precision costs the rest.
        const double size = std::max(expected.maxX - expected.minX, expected.maxY - expected.minY);
        // The share of the size covers rounding to floats: a drawing 500 wide may be off by
        // 0.0105, a small one by about 0.01. An arc cut off before its furthest point misses by
        // much more.
        const double tolerance = 0.01 + 1e-6 * size;
        EXPECT_NEAR(read.minX, expected.minX, tolerance) << path.toStdString();
        EXPECT_NEAR(read.maxX, expected.maxX, tolerance) << path.toStdString();
        EXPECT_NEAR(read.minY, expected.minY, tolerance) << path.toStdString();
        EXPECT_NEAR(read.maxY, expected.maxY, tolerance) << path.toStdString();
    }
    // With the package installed, at least one drawing must have been measured; otherwise the loop
    // could skip them all and the test would pass without comparing anything.
    EXPECT_GT(compared, 0);
}

// Drawings installed by other programs, read when present: no crash,
// finite bounds of a sane size, and polylines that keep their layer.
TEST(DxfRealDrawings, ReadWithSensibleBounds)
{
    const QStringList files = installedDrawings(
        {QStringLiteral("/usr/share/librecad"), QStringLiteral("/usr/share/openscad/testdata")});
    if (files.isEmpty())
        GTEST_SKIP() << "no DXF drawings installed";
    int withGeometry = 0;
    // Every eighth drawing keeps the run short on a shared machine.
    for (int i = 0; i < files.size(); i += 8) {
        DxfReader r(files[i].toStdWString());
        bool any = false;
        for (const auto &g : r.geometries) {
            // Circles are left out here because they have no points, so a drawing of circles alone
            // does not count as having geometry.
            if (g->type == Geometry2D::TypeJoined || g->type == Geometry2D::TypeCircle)
                continue;
            any = true;
            for (const glm::vec2 &p : pointsOf(g.get())) {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << files[i].toStdString();
                // The limit is far beyond any sensible drawing but catches coordinates that were
                // misread or multiplied out of range.
                ASSERT_LT(std::fabs(p.x), 1e7f) << files[i].toStdString();
                ASSERT_LT(std::fabs(p.y), 1e7f) << files[i].toStdString();
            }
            EXPECT_FALSE(g->layer.empty()) << files[i].toStdString();
        }
        withGeometry += any ? 1 : 0;
    }
    EXPECT_GT(withGeometry, 0);
}
