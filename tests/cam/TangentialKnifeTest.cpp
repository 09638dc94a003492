// The knife's commands on small contours: the blade angles, the swivel limit that decides
// between turning in the material and lifting, the cleaning of the points and the entry
// offset.
#include <cam/TangentialKnife.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace toolpath {
namespace {

// The baseline that the tests copy and alter. The limit of 15 degrees makes a right-angled corner
// lift, the zero offset keeps entry points on the contour, and the two heights differ so that a
// command's z shows whether the knife is down or up.
KnifeParams squareParams()
{
    KnifeParams k;
    k.swivelLimit = 15.0;
    k.cutZ = -1.0;
    k.liftZ = 5.0;
    k.knifeOffset = 0.0;
    k.tolerance = 1e-7;
    return k;
}

// Builds a contour with one zero flag per point, so that it is one piece unless a test sets a
// flag. It is open by default; a closed one is given without repeating its first point.
FlaggedContour contourOf(std::vector<glm::dvec2> points, bool closed = false)
{
    FlaggedContour c;
    c.points = std::move(points);
    // The count comes from c.points because the parameter has already been moved from.
    c.edgeFlags.assign(c.points.size(), 0);
    c.closed = closed;
    return c;
}

// Has no z, since expectCommands derives the height from the kind.
struct Expected
{
    std::int32_t kind;
    double x, y, angle;
};

// Compares the commands in order, and checks z for kinds that have one fixed height. A turn can
// happen at either height, so its z is left to the calling test.
void expectCommands(const std::vector<KnifeCommand> &got, const std::vector<Expected> &want,
                    const KnifeParams &k)
{
    // A fatal check, because the loop indexes got by the size of want. It leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-12);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-12);
        EXPECT_NEAR(got[i].angle, want[i].angle, 1e-9);
        // A command's z is the height it ends at, so a plunge already carries cutZ and a lift
        // liftZ.
        const bool down = got[i].kind == kKnifePlunge || got[i].kind == kKnifeCut;
        const bool up = got[i].kind == kKnifeMove || got[i].kind == kKnifeLift;
        if (down) {
            EXPECT_EQ(got[i].z, k.cutZ);
        }
        if (up) {
            EXPECT_EQ(got[i].z, k.liftZ);
        }
    }
}

TEST(TangentialKnife, ClosedSquareLiftsAtEveryCorner)
{
    const KnifeParams k = squareParams();
    const std::vector<KnifeCommand> commands =
        buildKnifeCommands(contourOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), k);
    // Each side takes four commands, and the closing side from (0, 10) back to the origin is cut
    // too, which makes sixteen. The blade angle is 180 minus the direction of travel, brought into
    // 0 to 360: the last side runs at 270, and 180 - 270 = -90 becomes 270. No turn follows the
    // final lift.
    expectCommands(commands,
                   {{kKnifeMove, 0, 0, 180},    {kKnifePlunge, 0, 0, 180},
                    {kKnifeCut, 10, 0, 180},    {kKnifeLift, 10, 0, 180},
                    {kKnifeTurn, 10, 0, 90},    {kKnifePlunge, 10, 0, 90},
                    {kKnifeCut, 10, 10, 90},    {kKnifeLift, 10, 10, 90},
                    {kKnifeTurn, 10, 10, 0},    {kKnifePlunge, 10, 10, 0},
                    {kKnifeCut, 0, 10, 0},      {kKnifeLift, 0, 10, 0},
                    {kKnifeTurn, 0, 10, 270},   {kKnifePlunge, 0, 10, 270},
                    {kKnifeCut, 0, 0, 270},     {kKnifeLift, 0, 0, 270}},
                   k);
    // The turns after a lift are made in the air.
    for (const KnifeCommand &c : commands) {
        if (c.kind == kKnifeTurn) {
            EXPECT_EQ(c.z, k.liftZ);
        }
    }
}

TEST(TangentialKnife, SwivelLimitDecidesBetweenTurningDownAndLifting)
{
    // Two segments whose directions differ by the turn; the blade's angle change is
    // measured as the builder does, so the limit can sit exactly on it.
    struct Case
    {
        double turnDegrees;
        double limitOffset; // added to the measured turn to make the limit
        bool lifts;
    };
    // Each pair puts the limit at or near 15 degrees, for example -16 measures 16 and 16 - 1 = 15.
    // The first two rows fix the boundary: a turn equal to the limit stays in the material, and
    // one that exceeds it by 1e-6 lifts.
    const Case cases[] = {
        {15.0, 0.0, false},     {15.0, -1e-6, true}, {10.0, 5.0, false},
        {-14.0, 1.0, false},    {-16.0, -1.0, true}, {170.0, -155.0, true},
    };
    const double pi = std::acos(-1.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.turnDegrees);
        const double r = c.turnDegrees * pi / 180.0;
        const glm::dvec2 corner(10, 0);
        const glm::dvec2 end = corner + 10.0 * glm::dvec2(std::cos(r), std::sin(r));
        KnifeParams k = squareParams();
        const double start = knifeBladeAngle(10, 0, 0);
        // Wrapping the difference gives the short way round, so a turn of -14 takes the blade from
        // 180 to 194 and measures 14. The direction is taken from the rounded end point, not from
        // r, so the measured value carries the same rounding as the builder's; otherwise the row
        // with offset 0 could fall on either side.
        const double next =
            start + wrapAngle180(knifeBladeAngle(end.x - corner.x, end.y - corner.y, 0) - start);
        const double measured = std::fabs(next - start);
        k.swivelLimit = measured + c.limitOffset;
        const std::vector<KnifeCommand> commands =
            buildKnifeCommands(contourOf({{0, 0}, corner, end}), k);
        std::vector<std::int32_t> kinds;
        for (const KnifeCommand &cmd : commands)
            kinds.push_back(cmd.kind);
        if (c.lifts)
            EXPECT_EQ(kinds, (std::vector<std::int32_t>{kKnifeMove, kKnifePlunge, kKnifeCut,
                                                        kKnifeLift, kKnifeTurn, kKnifePlunge,
                                                        kKnifeCut, kKnifeLift}));
        else
            EXPECT_EQ(kinds, (std::vector<std::int32_t>{kKnifeMove, kKnifePlunge, kKnifeCut,
                                                        kKnifeTurn, kKnifeCut, kKnifeLift}));
        ASSERT_GE(commands.size(), 4u);
        // The turn ends at the blade angle of the second segment.
        const KnifeCommand &turn = commands[c.lifts ? 4 : 3];
        // Wrapped so that angles a full circle apart count as equal.
        EXPECT_NEAR(wrapAngle180(turn.angle - (180.0 - c.turnDegrees)), 0.0, 1e-9);
        EXPECT_EQ(turn.z, c.lifts ? k.liftZ : k.cutZ);
    }
    // The limit's sign does not matter.
    KnifeParams negative = squareParams();
    negative.swivelLimit = -15.0;
    // The second segment rises 1 in 10, about 5.7 degrees, so the knife turns in the material and
    // six commands result. A limit used with its sign would be exceeded by this turn and give
    // eight.
    EXPECT_EQ(buildKnifeCommands(contourOf({{0, 0}, {10, 0}, {20, 1}}), negative).size(), 6u);
}

TEST(TangentialKnife, RepeatedStartPointHandsItsStartOn)
{
    // The second point lies 5e-8 from the first, inside the tolerance of 1e-7, so it is dropped as
    // a repeat.
    FlaggedContour c = contourOf({{0, 0}, {5e-8, 0}, {10, 0}, {10, 10}});
    const KnifeParams k = squareParams();
    // Without a flag the repeat just goes.
    expectCommands(buildKnifeCommands(c, k),
                   {{kKnifeMove, 0, 0, 180},
                    {kKnifePlunge, 0, 0, 180},
                    {kKnifeCut, 10, 0, 180},
                    {kKnifeLift, 10, 0, 180},
                    {kKnifeTurn, 10, 0, 90},
                    {kKnifePlunge, 10, 0, 90},
                    {kKnifeCut, 10, 10, 90},
                    {kKnifeLift, 10, 10, 90}},
                   k);
    // With one, the next kept point starts a new piece: the first point alone is pierced.
    c.edgeFlags[1] = 1;
    // A lone point has no direction of travel, so its blade angle is computed from its own
    // coordinates, here (0, 0).
    const double pierce = knifeBladeAngle(0, 0, 0);
    // The dropped point's flag passes to (10, 0), so the edge leading there is not cut. The new
    // piece begins with a move that already has its angle, where a corner would have a turn.
    expectCommands(buildKnifeCommands(c, k),
                   {{kKnifeMove, 0, 0, pierce},
                    {kKnifePlunge, 0, 0, pierce},
                    {kKnifeLift, 0, 0, pierce},
                    {kKnifeMove, 10, 0, 90},
                    {kKnifePlunge, 10, 0, 90},
                    {kKnifeCut, 10, 10, 90},
                    {kKnifeLift, 10, 10, 90}},
                   k);
}

TEST(TangentialKnife, NonFinitePointsAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const KnifeParams k = squareParams();
    const std::vector<KnifeCommand> clean =
        buildKnifeCommands(contourOf({{0, 0}, {10, 0}, {10, 10}}), k);
    // Bad points stand at the start, between good ones and at the end, and one bad coordinate is
    // enough to drop a point. The results are compared exactly, since the remaining points are the
    // same as in the clean contour.
    const std::vector<KnifeCommand> dirty = buildKnifeCommands(
        contourOf({{nan, 1}, {0, 0}, {inf, 0}, {10, 0}, {3, -inf}, {10, 10}, {nan, nan}}), k);
    ASSERT_EQ(dirty.size(), clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) {
        EXPECT_EQ(dirty[i].kind, clean[i].kind);
        EXPECT_EQ(dirty[i].x, clean[i].x);
        EXPECT_EQ(dirty[i].y, clean[i].y);
        EXPECT_EQ(dirty[i].angle, clean[i].angle);
    }
    EXPECT_TRUE(buildKnifeCommands(contourOf({{nan, 0}, {inf, inf}}), k).empty());
    EXPECT_TRUE(buildKnifeCommands(contourOf({}), k).empty());
}

TEST(TangentialKnife, LonePointIsPiercedInThreeCommands)
{
    const KnifeParams k = squareParams();
    const std::vector<KnifeCommand> commands = buildKnifeCommands(contourOf({{3, 4}}), k);
    const double a = knifeBladeAngle(3, 4, 0);
    expectCommands(commands, {{kKnifeMove, 3, 4, a}, {kKnifePlunge, 3, 4, a}, {kKnifeLift, 3, 4, a}},
                   k);
}

TEST(TangentialKnife, KnifeOffsetMovesOnlyTheEntryPointsBack)
{
    KnifeParams k = squareParams();
    k.knifeOffset = 0.5;
    const std::vector<KnifeCommand> commands =
        buildKnifeCommands(contourOf({{0, 0}, {10, 0}, {10, 10}}), k);
    // Each entry is set back by 0.5 against the direction of its segment: (0, 0) going right
    // becomes (-0.5, 0), and (10, 0) going up becomes (10, -0.5). Cuts still end on the contour's
    // points. After the lift, the knife therefore first moves to the shifted entry at its old
    // angle and turns there; without an offset that move is absent.
    expectCommands(commands,
                   {{kKnifeMove, -0.5, 0, 180},
                    {kKnifePlunge, -0.5, 0, 180},
                    {kKnifeCut, 10, 0, 180},
                    {kKnifeLift, 10, 0, 180},
                    {kKnifeMove, 10, -0.5, 180},
                    {kKnifeTurn, 10, -0.5, 90},
                    {kKnifePlunge, 10, -0.5, 90},
                    {kKnifeCut, 10, 10, 90},
                    {kKnifeLift, 10, 10, 90}},
                   k);
}

TEST(TangentialKnife, AnglesAreKeptInTheirRanges)
{
    struct Case
    {
        double in, normalized, wrapped;
    };
    // The normalized range includes 0 but not 360, and the wrapped range includes -180 but not
    // 180, so 180 wraps to -180. The tiny negative input matters because -1e-17 + 360 rounds to
    // exactly 360 in a double, which must still come out as 0.
    const Case cases[] = {{0, 0, 0},         {360, 0, 0},        {-90, 270, -90},
                          {540, 180, -180},  {-1e-17, 0, -1e-17}, {725, 5, 5},
                          {180, 180, -180},  {-180, 180, -180},  {179.5, 179.5, 179.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(normalizeAngle360(c.in), c.normalized, 1e-12);
        EXPECT_GE(normalizeAngle360(c.in), 0.0);
        EXPECT_LT(normalizeAngle360(c.in), 360.0);
        EXPECT_NEAR(wrapAngle180(c.in), c.wrapped, 1e-12);
    }
    // The tolerance applies to each axis separately and includes its bound: this point is about
    // 1.41e-7 away in a straight line, yet counts as within 1e-7.
    EXPECT_TRUE(pointsWithin({0, 0}, {1e-7, -1e-7}, 1e-7));
    EXPECT_FALSE(pointsWithin({0, 0}, {0, 2e-7}, 1e-7));
}

} // namespace
} // namespace toolpath
