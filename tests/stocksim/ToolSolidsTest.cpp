// Tools as solids of revolution and those solids as dexel maps.

#include <stocksim/ToolSolids.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace stocksim;

// One outline and whether it may serve as a holder part. The flag sets both expectations: what the
// validity check returns, and whether the split yields its points or nothing.
struct ProfileCase
{
    const char *name;
    std::vector<ProfilePoint> points;
    bool valid;
};

TEST(ToolSolids, AcceptsOnlyHolderOutlinesThatRise)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Equal axial positions in a row are allowed, since they make a step in radius, as long as the
    // outline ends higher than it starts: 2, 2, 6 passes while 0, 0 fails. The other rejected rows
    // each break one further rule: a zero radius, a negative axial position, a value that is not
    // finite, or too few points.
    const ProfileCase cases[] = {
        {"rising", {{0, 5}, {4, 5}}, true},
        {"no rise", {{0, 5}, {0, 6}}, false},
        {"falling", {{1, 5}, {0, 6}}, false},
        {"zero radius", {{0, 5}, {4, 0}}, false},
        {"negative axial", {{-1, 5}, {4, 5}}, false},
        {"not finite", {{0, 5}, {nan, 5}}, false},
        {"one point", {{0, 5}}, false},
        {"flat then rising", {{2, 5}, {2, 8}, {6, 8}}, true},
    };
    for (const ProfileCase &c : cases) {
        EXPECT_EQ(isValidProfilePart(c.points), c.valid) << c.name;
        // The lists start with one stale entry to show that the split replaces what they held. A
        // valid two-point outline must leave 2 entries, not 3, and a rejected one must leave none.
        std::vector<float> xs{1}, ys{1};
        splitProfilePart(c.points, xs, ys);
        EXPECT_EQ(xs.size(), c.valid ? c.points.size() : 0u) << c.name;
        EXPECT_EQ(ys.size(), xs.size()) << c.name;
    }
    // Part 1 reads the collar and part 2 the spindle. The numbers on either side, 0 and 3, give an
    // empty outline instead of an error.
    ToolAssemblyProfile profile;
    profile.stopCollar = {{10, 8}, {20, 8}};
    profile.spindle = {{20, 20}, {60, 20}};
    EXPECT_TRUE(profilePart(profile, 0).empty());
    EXPECT_TRUE(profilePart(profile, 3).empty());
    EXPECT_EQ(profilePart(profile, 1).front().axial, 10.0f);
    EXPECT_EQ(profilePart(profile, 2).front().radius, 20.0f);
}

TEST(ToolSolids, TurnsTheToolAxisWithTheAAxis)
{
    // Compared within a tolerance because the sine and cosine of a float angle rarely land on
    // exact zeros and ones.
    auto near = [](Vec3 a, Vec3 b) {
        return std::fabs(a[0] - b[0]) < 1e-5f && std::fabs(a[1] - b[1]) < 1e-5f &&
               std::fabs(a[2] - b[2]) < 1e-5f;
    };
    EXPECT_TRUE(near(toolAxisDirection(0, false), {0, 0, 1}));
    EXPECT_TRUE(near(toolAxisDirection(90, false), {0, 1, 0}));
    EXPECT_TRUE(near(toolAxisDirection(0, true), {0, 0, -1}));
    // The bottom side is not the top side with Z negated: that would give +Y at 90 degrees, where
    // the expected axis leans only 45 degrees between +Y and -Z.
    EXPECT_TRUE(near(toolAxisDirection(90, true), {0, 0.70710677f, -0.70710677f}));
}

// The profile is built from the fields as they stand at the call. A test that changes the type
// afterwards must build it again, while the shoulder and handle sizes set later are picked up by
// the shank without that.
gcode::CncTool flatTool(float diameter, float flutes)
{
    gcode::CncTool t;
    t.number = 1;
    t.type = "flat end";
    t.diameter = diameter;
    t.fluteLength = flutes;
    t.buildToolProfile();
    return t;
}

TEST(ToolSolids, ShankRisesFromTheFlutesAndSkipsEqualRadii)
{
    gcode::CncTool t = flatTool(6, 10);
    t.shoulderLength = 15;
    std::vector<float> xs, ys;
    // The shank starts where the flutes end, at 10, passes the shoulder at 15 and stops at the
    // given top, 20. With no handle diameter set the radius stays 3, so the shoulder adds one
    // point and not a step of two.
    buildShankProfile(t, 20, 0, xs, ys);
    EXPECT_EQ(xs, (std::vector<float>{3, 3, 3}));
    EXPECT_EQ(ys, (std::vector<float>{10, 15, 20}));
    // A top of 12 lies below the shoulder, so the outline is cut off there and the shoulder point
    // never appears.
    buildShankProfile(t, 12, 0, xs, ys);
    EXPECT_EQ(xs, (std::vector<float>{3, 3}));
    EXPECT_EQ(ys, (std::vector<float>{10, 12}));
    buildShankProfile(t, 10, 0, xs, ys);
    EXPECT_TRUE(xs.empty()) << "the flutes reach the top";
    t.handleDiameter = 8;
    // The clearance widens the radii only: 3 and 4 become 3.5 and 4.5, and the heights stay put.
    // The wider handle now makes a real step, hence two points at height 15.
    buildShankProfile(t, 20, 0.5f, xs, ys);
    EXPECT_EQ(xs, (std::vector<float>{3.5f, 3.5f, 4.5f, 4.5f}));
    EXPECT_EQ(ys, (std::vector<float>{10, 15, 15, 20}));
}

TEST(ToolSolids, RevolutionMeshHasRingsAndCaps)
{
    // Two rings of 24 make 48 vertices, and a centre for each cap makes 50. The wall has 2 x 24
    // triangles and the caps 24 each, 96 in all. The ring of radius 0 is not merged into one
    // point, although its vertices coincide.
    const RevolutionMesh mesh = buildRevolutionMesh({0, 3}, {0, 10}, 24, {0, 0, 1});
    EXPECT_EQ(mesh.vertices.size(), 50u);
    EXPECT_EQ(mesh.triangles.size(), 96u);
    struct Bad
    {
        std::vector<float> xs, ys;
        int n;
        const char *message;
    };
    // Each row gets past the checks its neighbours test, so one message fits it. The texts are
    // compared whole, which makes their wording part of what callers can rely on.
    const Bad bad[] = {
        {{1}, {0}, 24, "xs must contain at least 2 samples."},
        {{1, 1}, {0}, 24, "xs and ys must have the same number of samples."},
        {{1, -1}, {0, 1}, 24, "xs must be non-negative because they are revolution radii."},
        {{1, 1}, {0, 1}, 2, "radialSegments must be >= 3."},
    };
    for (const Bad &b : bad) {
        try {
            buildRevolutionMesh(b.xs, b.ys, b.n, {0, 0, 1});
            ADD_FAILURE() << b.message;
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

TEST(ToolSolids, HitsCloserThanTheToleranceCountOnceAndTwentyIntervalsAreKept)
{
    // Sorted, the hits are 1, 1.00005, 2 and 3. The second lies within the tolerance of the first
    // and is dropped; otherwise the pairs would be 1 to 1.00005 and 2 to 3. What remains pairs as
    // 1 to 2.
    DexelColumn c = dexelColumnFromHits({2.0f, 1.0f, 1.00005f, 3.0f}, 1e-4f);
    ASSERT_EQ(c.segmentCount, 1);
    EXPECT_EQ(c.segments[0][0], 1.0f);
    EXPECT_EQ(c.segments[0][1], 2.0f); // 3 is an odd last hit
    std::vector<float> hits;
    for (int i = 0; i < 45; ++i)
        hits.push_back(float(i));
    // Hits 0 to 44 would make 22 pairs, but a column holds 20. Pair i runs from 2i to 2i + 1, so
    // the last one kept is 38 to 39 and the higher hits are lost.
    c = dexelColumnFromHits(hits, 1e-4f);
    ASSERT_EQ(c.segmentCount, 20);
    EXPECT_EQ(c.segments[19][1], 39.0f);
}

TEST(ToolSolids, VerticalTrianglesAddNoHits)
{
    RevolutionMesh wall;
    // The triangle stands in the plane y = 0, so seen along Z it is a line without area and has no
    // single height to give a column.
    wall.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    wall.triangles = {{0, 1, 2}};
    const ToolDexelMap map = meshToDexelMap(wall, 0.25f);
    for (const DexelColumn &c : map.columns)
        EXPECT_EQ(c.segmentCount, 0);
    EXPECT_THROW(meshToDexelMap(RevolutionMesh{}, 0.1f), std::invalid_argument);
    EXPECT_THROW(meshToDexelMap(wall, 0.0f), std::invalid_argument);
}

TEST(ToolSolids, FlatToolMapIsTheCylinderItsRadiusSpans)
{
    const gcode::CncTool t = flatTool(4, 12);
    const float cell = 0.1f;
    const ToolDexelMap map = buildToolMap(t, cell, kRadialSegments, toolAxisDirection(0, false));
    EXPECT_NEAR(map.lowZ, 0.0f, 1e-5f);
    EXPECT_NEAR(map.highZ, 12.0f, 1e-5f);
    // The 24-gon lies inside the circle by 2 (1 - cos 7.5 deg) = 0.017 mm at most.
    for (std::uint64_t iy = 0; iy < map.countY; ++iy)
        for (std::uint64_t ix = 0; ix < map.countX; ++ix) {
            const double x = map.minX + (ix + 0.5) * cell, y = map.minY + (iy + 0.5) * cell;
            const double r = std::hypot(x, y);
            // Columns are stored row by row, x running fastest, and each is sampled at its centre,
            // hence the half cell in x and y.
            const DexelColumn &c = map.columns[iy * map.countX + ix];
            // Columns between 1.98 and 2 go unchecked: the polygon reaches 2 at its corners but
            // only about 1.983 at the middle of its sides, so either answer can be right there.
            if (r < 2.0 - 0.02) {
                ASSERT_EQ(c.segmentCount, 1) << x << " " << y;
                EXPECT_NEAR(c.segments[0][0], 0.0, 1e-4);
                EXPECT_NEAR(c.segments[0][1], 12.0, 1e-4);
            } else if (r > 2.0) {
                EXPECT_EQ(c.segmentCount, 0) << x << " " << y;
            }
        }
}

TEST(ToolSolids, BallNoseMapFollowsTheBall)
{
    gcode::CncTool t = flatTool(6, 10);
    t.type = "ball nose";
    // The helper built a flat profile; without this second build the map would still be that of a
    // flat end.
    t.buildToolProfile();
    const ToolDexelMap map = buildToolMap(t, 0.1f, kRadialSegments, toolAxisDirection(0, false));
    const std::uint64_t cx = map.countX / 2, cy = map.countY / 2;
    const DexelColumn &centre = map.columns[cy * map.countX + cx];
    ASSERT_EQ(centre.segmentCount, 1);
    const double x = map.minX + (cx + 0.5) * 0.1, y = map.minY + (cy + 0.5) * 0.1;
    const double r = std::hypot(x, y);
    // The middle column's centre need not lie on the axis, so the ball's height is worked out at
    // its own distance r: at r = 0.07 it is about 0.0008 above the tip.
    EXPECT_NEAR(centre.segments[0][0], 3.0 - std::sqrt(9.0 - r * r), 0.02);
    EXPECT_NEAR(centre.segments[0][1], 10.0, 1e-4);
}

// Only a flat end or a whole ball standing along +Z is cut as the round tool itself; any
// other profile or axis keeps its map's stamp.
TEST(ToolSolids, MarksOnlyUprightFlatEndsAndWholeBallsAsRound)
{
    // A ball counts as whole when its flutes are at least as long as its radius: for diameter 3,
    // flutes of 1.5 pass and flutes of 1 do not. An unknown kind is taken as flat, but a laser
    // gets no round end even when upright.
    const struct
    {
        const char *name;
        const char *type;
        float diameter;
        float flutes;
        float angle;
        CutterEnd end;
    } cases[] = {
        {"flat end", "flat end", 4, 20, 0, CutterEnd::Flat},
        {"unknown kind, flat", "corn cob", 3, 10, 0, CutterEnd::Flat},
        {"ball", "ball nose", 3, 20, 0, CutterEnd::Ball},
        {"ball as long as its radius", "ball nose", 3, 1.5f, 0, CutterEnd::Ball},
        {"ball cut short by its flutes", "ball nose", 3, 1, 0, CutterEnd::None},
        {"v-bit", "v-bit", 6, 10, 0, CutterEnd::None},
        {"tilted ball", "ball nose", 3, 20, 30, CutterEnd::None},
        {"laser", "laser", 0.2f, 1, 0, CutterEnd::None},
    };
    for (const auto &c : cases) {
        gcode::CncTool tool;
        tool.type = c.type;
        tool.diameter = c.diameter;
        tool.fluteLength = c.flutes;
        // Set on all the tools, though it is there for the V-bit; the flat and ball rows show that
        // it does not change their end.
        tool.halfAngle = 30;
        tool.buildToolProfile();
        const ToolDexelMap map =
            buildToolMap(tool, 0.1f, kRadialSegments, toolAxisDirection(c.angle, false));
        EXPECT_EQ(map.end, c.end) << c.name;
        if (c.end != CutterEnd::None) {
            EXPECT_FLOAT_EQ(map.endRadius, c.diameter / 2) << c.name;
        }
    }
    // From below the tool points down.
    gcode::CncTool ball;
    ball.type = "ball nose";
    ball.diameter = 3;
    ball.fluteLength = 20;
    ball.buildToolProfile();
    EXPECT_EQ(buildToolMap(ball, 0.1f, kRadialSegments, toolAxisDirection(0, true)).end,
              CutterEnd::None);
}

TEST(ToolSolids, FindsToolsByNumberAndKnowsCuttingProfiles)
{
    gcode::CNC cnc;
    cnc.tools.push_back(flatTool(3, 5));
    // The lookup goes through this index and not the tool's own number, which is 1 here. Comparing
    // addresses shows that the result refers to the entry in the list and is no copy.
    cnc.toolIndex[7] = 0;
    EXPECT_EQ(&findCncTool(cnc, 7), &cnc.tools[0]);
    try {
        findCncTool(cnc, 8);
        ADD_FAILURE();
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "tool number not found.");
    }
    EXPECT_TRUE(hasCuttingProfile(cnc.tools[0]));
    // The copy keeps the flat end's built profile, as nothing rebuilds it, so the type alone turns
    // the answer to false.
    gcode::CncTool laser = cnc.tools[0];
    laser.type = "laser";
    EXPECT_FALSE(hasCuttingProfile(laser));
}

TEST(ToolSolids, AngleKeysRoundToWholeDegrees)
{
    EXPECT_EQ(angleKey(12.4f), 12);
    EXPECT_EQ(angleKey(12.6f), 13);
    // Rounding comes before the wrap: 359.6 becomes 360 and then 0, so a full turn shares its key
    // with no turn. Negative angles and those beyond a turn are brought into 0 to 359 as well.
    EXPECT_EQ(angleKey(359.6f), 0);
    EXPECT_EQ(angleKey(-90.0f), 270);
    EXPECT_EQ(angleKey(725.0f), 5);
}

// The revolved profile along one vertical line, worked by hand: a cylinder upright, lying
// along +Y and standing on its head; a cone with a flat tip; a profile that narrows again
// (two intervals); and what the profile cannot hold.
TEST(ToolSolids, TheSolidAlongALineIsTheRevolvedProfile)
{
    using Column = std::vector<std::pair<float, float>>;
    const std::vector<float> cylinderR{1, 1}, cylinderH{0, 4};
    // Tip 0.5 wide, 45 degrees to radius 2 at 1.5 mm, then straight up to 3 mm.
    const std::vector<float> coneR{0.5f, 2, 2}, coneH{0, 1.5f, 3};
    // Wide in the middle: the line at radius 1.5 meets it twice.
    const std::vector<float> bulgeR{1, 2, 1, 1, 2, 2}, bulgeH{0, 1, 2, 3, 4, 5};
    // Sine and cosine of 45 degrees, which keep the tilted axis at unit length.
    const float s = std::sqrt(0.5f);
    struct Case
    {
        const char *name;
        // These refer to the outlines declared above, which must outlive the table.
        const std::vector<float> &r, &h;
        Vec3 axis;
        // The line's place relative to the tip; the expected heights are measured from the tip
        // too, so a tool on its head has negative ones.
        double x, y;
        Column expected;
    };
    // In the narrowing profile, radius 1.5 is crossed halfway along each slope: at 0.5 going out,
    // 1.5 coming in and 3.5 going out again, after which the solid holds to its end at 5. The
    // point off the cylinder has both coordinates below 1, but its distance is about 1.06.
    const Case cases[] = {
        {"upright cylinder", cylinderR, cylinderH, {0, 0, 1}, 0.6, 0.0, {{0, 4}}},
        {"off the cylinder", cylinderR, cylinderH, {0, 0, 1}, 0.8, 0.7, {}},
        // Across a cylinder lying along +Y: the chord at x 0.6 is +-0.8 high.
        {"lying cylinder", cylinderR, cylinderH, {0, 1, 0}, 0.6, 2.0, {{-0.8f, 0.8f}}},
        {"lying cylinder past its end", cylinderR, cylinderH, {0, 1, 0}, 0.0, 4.1, {}},
        {"cylinder on its head", cylinderR, cylinderH, {0, 0, -1}, 0.0, 0.5, {{-4, 0}}},
        // At radius 1.25 the flank is 0.75 above the tip.
        {"cone flank", coneR, coneH, {0, 0, 1}, 0.0, 1.25, {{0.75f, 3}}},
        {"cone tip", coneR, coneH, {0, 0, 1}, 0.3, 0.3, {{0, 3}}},
        {"narrowing profile", bulgeR, bulgeH, {0, 0, 1}, 1.5, 0.0, {{0.5f, 1.5f}, {3.5f, 5}}},
        // Tilted 45 degrees toward +Y, the line through the tip: held from the tip up to
        // where it leaves the radius, 1 / sin 45 degrees up.
        {"tilted cylinder", cylinderR, cylinderH, {0, s, s}, 0.0, 0.0, {{0, 1.4142135f}}},
    };
    for (const Case &c : cases) {
        const DexelColumn got = solidColumnAt(c.r, c.h, c.axis, c.x, c.y);
        // A wrong count ends the test here, before the loop could read intervals that were not
        // filled.
        ASSERT_EQ(std::size_t(got.segmentCount), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(got.segments[i][0], c.expected[i].first, 1e-5f) << c.name;
            EXPECT_NEAR(got.segments[i][1], c.expected[i].second, 1e-5f) << c.name;
        }
    }
    // An unusable profile gives an empty column, unlike the mesh builder, which throws.
    EXPECT_EQ(solidColumnAt({1}, {0}, {0, 0, 1}, 0, 0).segmentCount, 0) << "one point";
    EXPECT_EQ(solidColumnAt({1, 1}, {1, 4}, {0, 0, 1}, 0, 0).segmentCount, 0) << "not from the tip";
    EXPECT_EQ(solidColumnAt({1, -1}, {0, 4}, {0, 0, 1}, 0, 0).segmentCount, 0) << "negative radius";
}

} // namespace
