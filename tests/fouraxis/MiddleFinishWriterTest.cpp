/*
 * Checks the G-code writer for finishing paths. Hand-made moves go through move() and path() into
 * buildMiddleFinishProgram, and the small tests compare exact words of the returned text, which
 * fixes the axis mapping, the dropping of unchanged words and the splitting of turns. The file
 * tests call writeMiddleFinishGcode in a temporary folder and look at refusals, content and
 * permissions. The last two tests first plan a path on a mesh and then audit the written program
 * with FCL against that same mesh.
 */
#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "MiddleConnectionFixtures.h"

#include <fouraxis/middletool/internal/ConnectMiddlePaths.h>
#include <fouraxis/middletool/internal/MiddleFinishWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace middlewritertest {

namespace mt = fouraxis::middletool;
using tridexel::CutterShape;

constexpr double kPi = 3.14159265358979323846;
const CutterShape kBall{tridexel::BallEnd, 1, 3, 3, 25, 25, 0};

// The rapid flag is worked out from the motion name, so no test can build a move whose name and
// flag disagree.
mt::MiddleConnectedMove move(const char *name, mt::Point3d a, mt::Point3d b, mt::Point3d d)
{
    mt::MiddleConnectedMove m;
    m.motion = name;
    m.rapid = !mt::isFeedMotion(name);
    m.start = a;
    m.end = b;
    m.direction = d;
    return m;
}

// Marks the moves valid without checking or joining them, so the refusal tests can hand over
// empty, gapped or non-finite paths that the writer itself has to catch.
mt::MiddleConnectionResult path(std::vector<mt::MiddleConnectedMove> moves)
{
    mt::MiddleConnectionResult r;
    r.moves = std::move(moves);
    r.valid = true;
    return r;
}

std::vector<std::string> motionLines(const std::string &program)
{
    std::vector<std::string> out;
    std::istringstream in(program);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("G0", 0) == 0 || line.rfind("G1", 0) == 0)
            out.push_back(line);
    return out;
}

TEST(MiddleFinishWriter, FirstBlockHasEveryWordAndOnlyChangesFollow)
{
    // One move gives two blocks, for its start and its end. With simultaneous output the planning
    // z becomes X and the direction is turned up to machine Z: the start (10, 0, 5) with direction
    // (1, 0, 0) is written X5, Y0, Z10 and A90. The end differs only in z, so its block holds X
    // alone.
    const auto program = mt::buildMiddleFinishProgram(
        path({move("safe_approach", {10, 0, 5}, {10, 0, 6}, {1, 0, 0})}), kBall, 800, true);
    const auto lines = motionLines(program.text());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "G0 X5.00000 Y0.00000 Z10.00000 A90.00000");
    EXPECT_EQ(lines[1], "G0 X6.00000");
    EXPECT_EQ(program.blocks, 2);
    // Tool line, units, modes and tool change are searched for as one string, so their order is
    // checked too.
    EXPECT_NE(
        program.text().find(";@FNK|TOOL|number=1|id=four_axis_cylindrical|name=Middle_Milling"
                            "|type=Ball End|handlediameter=3.000|sticklength=25.000|"
                            "shoulderlength=25.000|flutelength=25.000|diameter=3.000|"
                            "tipdiameter=3.000|cornerradius=1.500|angle=0.000|halfAngle=0.000\n"
                            "G21\nG90\nG94\nT1 M6\n"),
        std::string::npos);
    EXPECT_NE(program.text().find("; Feed rate mm/min: 800.000\n"), std::string::npos);
    EXPECT_EQ(program.text().substr(program.text().size() - 4), "M30\n");
}

TEST(MiddleFinishWriter, FeedOnceAndRepeatedTargetsLeftOut)
{
    // Six moves give six blocks: the first gives its start and end, the repeated cut to (10, 0, 1)
    // gives none, and each of the other four gives its end. The feed stays in force over the
    // rapids between, so the last cut goes without an F word.
    const auto program = mt::buildMiddleFinishProgram(
        path({move("safe_approach", {20, 0, 0}, {10, 0, 0}, {1, 0, 0}),
              move("cut", {10, 0, 0}, {10, 0, 1}, {1, 0, 0}),
              move("cut", {10, 0, 1}, {10, 0, 1}, {1, 0, 0}),
              move("safe_retract", {10, 0, 1}, {20, 0, 1}, {1, 0, 0}),
              move("safe_approach", {20, 0, 1}, {10, 0, 1.5}, {1, 0, 0}),
              move("cut", {10, 0, 1.5}, {10, 0, 2}, {1, 0, 0})}),
        kBall, 1234.5, true);
    const auto lines = motionLines(program.text());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(program.blocks, 6);
    EXPECT_EQ(lines[2], "G1 X1.00000 F1234.50000");
    EXPECT_EQ(lines[5], "G1 X2.00000");
}

// A quarter turn about a point 10 mm off the axis: 45 blocks of 2 degrees; at 100 mm the chord
// tolerance asks for 59.
TEST(MiddleFinishWriter, TurnsSplitByAngleAndChord)
{
    // An arc bows from its chord by r * (1 - cos(step / 2)). A 2 degree step gives 0.0015 mm at 10
    // mm but 0.015 mm at 100 mm, so there the angle limit is not enough and the steps shrink to 90
    // / 59, about 1.53 degrees.
    for (const auto &[radius, expected] : {std::pair{10.0, 45}, std::pair{100.0, 59}}) {
        const auto program = mt::buildMiddleFinishProgram(
            path({move("cut", {radius, 0, 0}, {radius, 0, 0}, {1, 0, 0}),
                  move("cut", {radius, 0, 0}, {radius, 0, 0}, {0, 1, 0})}),
            kBall, 500, true);
        EXPECT_EQ(program.blocks, 1 + expected) << radius;
    }
}

TEST(MiddleFinishWriter, RotaryAxisStaysContinuousAcrossTheHalfTurn)
{
    // An angle taken straight from the direction vector jumps from 180 to -180, so the second
    // direction would read -179 and wind the axis back by 358 degrees. The written word has to go
    // on to 181.
    const double a = 179 * kPi / 180, b = 181 * kPi / 180;
    const auto program = mt::buildMiddleFinishProgram(
        path({move("cut", {0, 0, 0}, {0, 0, 1}, {std::cos(a), std::sin(a), 0}),
              move("cut", {0, 0, 1}, {0, 0, 2}, {std::cos(b), std::sin(b), 0})}),
        kBall, 500, false);
    const auto trace = fouraxistest::traceRotaryWords(program.text());
    ASSERT_EQ(trace.size(), 1u);
    ASSERT_GE(trace[0].size(), 2u);
    EXPECT_NEAR(trace[0].front(), 179, 1e-4);
    EXPECT_NEAR(trace[0].back(), 181, 1e-4);
}

// Without simultaneous output the words are planning coordinates and a turn is one block.
TEST(MiddleFinishWriter, NonSimultaneousWritesPlanningCoordinates)
{
    // The direction (1, 0, 0) that gives A90 in simultaneous output is A0 here, since the angle is
    // counted from planning X and the point is written as it stands.
    const auto program =
        mt::buildMiddleFinishProgram(path({move("cut", {10, 2, 3}, {10, 2, 4}, {1, 0, 0}),
                                           move("cut", {10, 2, 4}, {10, 3, 4}, {0, 1, 0})}),
                                     kBall, 500, false);
    const auto lines = motionLines(program.text());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "G0 X10.00000 Y2.00000 Z3.00000 A0.00000");
    EXPECT_EQ(lines[1], "G1 Z4.00000 F500.00000");
    EXPECT_EQ(lines[2], "G1 Y3.00000 A90.00000");
    EXPECT_NE(program.text().find("; Non-simultaneous workpiece-coordinate toolpath\n"),
              std::string::npos);
}

TEST(MiddleFinishWriter, RefusesBrokenPathsBeforeWriting)
{
    QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath("middle.gcode").toStdString();
    const auto ok = move("cut", {10, 0, 0}, {10, 0, 1}, {1, 0, 0});
    const auto message = [&](std::vector<mt::MiddleConnectedMove> moves, bool simultaneous,
                             double feed = 500) {
        try {
            mt::writeMiddleFinishGcode(path(std::move(moves)), file, kBall, feed, simultaneous);
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message({}, true), "阶段4连接刀路为空");
    EXPECT_EQ(message({ok, move("cut", {10, 0, 1.001}, {10, 0, 2}, {1, 0, 0})}, true),
              "阶段4连接刀路不连续，拒绝导出G-code");
    // Within 1e-4 mm is one path.
    EXPECT_EQ(message({ok, move("cut", {10, 0, 1.00005}, {10, 0, 2}, {1, 0, 0})}, true), "");
    // The call before this one succeeded and wrote the file. Unless it is removed, the last check
    // cannot tell whether a refused call left one behind.
    QFile::remove(QString::fromStdString(file));
    EXPECT_EQ(message({move("cut", {10, 0, 0}, {NAN, 0, 1}, {1, 0, 0})}, true),
              "阶段4连接刀路包含非有限数值，拒绝导出G-code");
    // The ends meet, and a turning cut is accepted in this mode, so what is refused here is the
    // short transfer itself.
    EXPECT_EQ(message({ok, move("short_transfer", {10, 0, 1}, {0, 10, 1}, {0, 1, 0})}, false),
              "短退刀横移需要 XYZ/A 联动导出");
    EXPECT_EQ(message({ok}, true, 0), "G-code进给必须为正数");
    // NaN compares false with everything, so a plain test for feed <= 0 would let it pass; it
    // needs its own case.
    EXPECT_EQ(message({ok}, true, NAN), "G-code进给必须为正数");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
}

TEST(MiddleFinishWriter, FileIsWholeAndOwnerOnly)
{
    QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath("middle.gcode").toStdString();
    const auto connection = path({move("cut", {10, 0, 0}, {10, 0, 1}, {1, 0, 0})});
    EXPECT_EQ(mt::writeMiddleFinishGcode(connection, file, kBall, 500, true), 2);
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so this compares it byte for byte with what the
    // builder returns.
    EXPECT_EQ(f.readAll().toStdString(),
              mt::buildMiddleFinishProgram(connection, kBall, 500, true).text());
    f.close();
    EXPECT_EQ(QFileInfo(f).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // A refused path leaves the earlier program.
    EXPECT_THROW(mt::writeMiddleFinishGcode(path({}), file, kBall, 500, true), std::runtime_error);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(file)));
}

// The program of the prism's connected path, read back by our G-code reader and sampled as the
// machine runs it: no contact by FCL with the tool at its whole length. The same audit finds
// the pass dug into the part.
TEST(MiddleFinishWriter, ProgramOfTheConnectedPathIsClearByFcl)
{
    const fouraxis::PlannerMesh mesh = middlefixtures::prismMesh();
    const auto geometry =
        fouraxis::buildMeshCollisionGeometry(mesh.triangles, fouraxis::identityPlanningTransform());
    const fouraxistest::FclReference reference(geometry);
    const std::map<std::int32_t, fouraxis::ToolBody> tools{{1, fouraxis::ToolBody(kBall)}};
    const auto connection = mt::connectMiddlePaths(middlefixtures::prismRows({0, 1, 2, 3}, 2, 2),
                                                   mesh, kBall, mt::MiddleConnectionSettings{});
    const auto program = mt::buildMiddleFinishProgram(connection, kBall, 600, true);
    const auto audit = fouraxistest::auditProgramWithFcl(program.text(), reference, tools, 0);
    // Zero contacts would also come from a program that was hardly sampled, so the sample count is
    // checked first.
    EXPECT_GT(audit.samples, 1000);
    EXPECT_EQ(audit.contacts, 0);
    // The first block says every axis; the feed is written once.
    const auto lines = motionLines(program.text());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("G0 X", 0), 0u);
    for (const char *word : {" Y", " Z", " A"})
        EXPECT_NE(lines[0].find(word), std::string::npos);
    std::size_t feeds = 0;
    for (const std::string &l : lines)
        feeds += l.find(" F") != std::string::npos;
    EXPECT_EQ(feeds, 1u);
    // A turn never more than 2 degrees per block, as the program reader sees it.
    const auto trace = fouraxistest::traceWithProgramReader(program.text());
    ASSERT_FALSE(trace.empty());
    // Each A word is rounded to five decimals and can be off by 0.000005, so the difference of two
    // can exceed a true 2 degrees by 0.00001.
    for (std::size_t i = 1; i < trace[0].size(); ++i)
        EXPECT_LE(std::fabs(trace[0][i] - trace[0][i - 1]), 2 + 1e-5) << i;

    auto rows = middlefixtures::prismRows({0}, 1, 1);
    for (auto &r : rows)
        r.x0_mm = r.x1_mm = 6 - 0.3;
    // Only the planning uses variant 0. The program is written and audited with kBall, the tool
    // found clear above, so the contact comes from the path and not from a different tool.
    CutterShape cylinder = kBall;
    cylinder.variant = 0;
    const auto dug = mt::connectMiddlePaths(rows, mesh, cylinder, mt::MiddleConnectionSettings{});
    EXPECT_TRUE(fouraxistest::programTouchesByFcl(
        mt::buildMiddleFinishProgram(dug, kBall, 600, true).text(), reference, tools));
}

} // namespace middlewritertest

#include "FourAxisFixtures.h"

namespace middlewritertest {

// A real part: rings round the propeller standing off its radial reach in their band and
// sector, turning with the surface, in six sectors and three layers. Paths that touch the part
// are screened out; what is left, connected and written, stays off the part by FCL sampling of
// the connected path and of the program read back.
TEST(MiddleFinishWriter, PropellerRingsConnectedWrittenAndAudited)
{
    const auto part = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/propeller.stl");
    if (!part)
        GTEST_SKIP() << "propeller.stl is not installed";
    // On the axis through its box centre, scaled from its 950 mm down to a part for the
    // machine.
    fouraxis::PlanningTransform frame = fouraxistest::axisAlongMeshX(*part);
    for (float &v : frame)
        v *= 0.05f;
    const auto geometry = fouraxis::buildMeshCollisionGeometry(*part, frame);
    const fouraxistest::FclReference reference(geometry);
    fouraxis::PlannerMesh mesh;
    // The planner's mesh is copied back from the collision geometry, so the path is planned on the
    // same scaled and placed part that FCL tests, not in the STL's own coordinates.
    for (const fouraxis::CollisionTriangle &t : geometry.triangles) {
        fouraxis::MeshTriangle m;
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                m.corners[i][c] = float(t.v[i][c]);
        mesh.triangles.push_back(m);
        for (const auto &c : m.corners)
            mesh.vertices.push_back(c);
    }
    const double z0 = geometry.nodes[0].boxMin[2], z1 = geometry.nodes[0].boxMax[2];
    // Estimates how far the part sticks out towards angle theta near height z: the largest
    // projection on that direction among vertices within 3 mm in height and 25 degrees round the
    // axis. A vertex at radius 20 and 25 degrees aside counts as 20 * cos 25 = 18.1. With no
    // vertex in the window the result is 0.
    const auto reach = [&](double theta, double z) {
        double best = 0;
        for (const auto &v : mesh.vertices) {
            if (std::fabs(v[2] - z) > 3)
                continue;
            const double a = std::atan2(double(v[1]), double(v[0]));
            if (std::fabs(std::remainder(a - theta, 2 * kPi)) > 25 * kPi / 180)
                continue;
            best = std::max(best, v[0] * std::cos(theta) + v[1] * std::sin(theta));
        }
        return best;
    };
    std::vector<mt::MiddleRegionSegment> rows;
    std::int32_t pass = 0;
    // Six sectors, three layers and two levels make 36 rings of 15 segments. Each ring spans 15 *
    // 3 = 45 degrees of its 60 degree sector, which leaves a gap of 15 degrees to the next.
    for (int sector = 0; sector < 6; ++sector)
        for (int layer = 0; layer < 3; ++layer) {
            const double z = z0 + (z1 - z0) * (0.25 + 0.25 * layer);
            // Level 1 stands 1.5 mm off the reach and level 0 stands 1.0 mm off, so the outer ring
            // comes first.
            for (int level = 1; level >= 0; --level) {
                for (int k = 0; k < 15; ++k) {
                    const double a0 = (sector * 60 + 3 * k) * kPi / 180, a1 = a0 + 3 * kPi / 180;
                    const double r0 = reach(a0, z) + 1.0 + 0.5 * level;
                    const double r1 = reach(a1, z) + 1.0 + 0.5 * level;
                    mt::MiddleRegionSegment r;
                    r.machining_region_id = sector;
                    r.pass_id = pass;
                    r.slice_layer = layer;
                    r.offset_level = level;
                    r.x0_mm = r0 * std::cos(a0);
                    r.y0_mm = r0 * std::sin(a0);
                    r.x1_mm = r1 * std::cos(a1);
                    r.y1_mm = r1 * std::sin(a1);
                    r.z0_mm = r.z1_mm = z;
                    r.dir_x = std::cos(0.5 * (a0 + a1));
                    r.dir_y = std::sin(0.5 * (a0 + a1));
                    rows.push_back(r);
                }
                ++pass;
            }
        }
    // Long enough to reach out of the blades to the safe cylinder.
    const CutterShape longBall{tridexel::BallEnd, 1, 3, 3, 40, 40, 0};
    const auto connection =
        mt::connectMiddlePaths(rows, mesh, longBall, mt::MiddleConnectionSettings{});
    // The screening drops rings the shank cannot reach; the rest is joined straight and round.
    EXPECT_GT(connection.pathsRejected, 0u);
    EXPECT_GT(connection.directLayerLinks, 0u);
    EXPECT_GT(connection.transfers, 0u);
    EXPECT_EQ(middlefixtures::firstGap(connection.moves), -1);
    // 18 is half of the 36 rings, so the audits below cannot pass on a path from which nearly
    // everything was dropped.
    EXPECT_GT(connection.pathsScreened - connection.pathsRejected, 18u);
    // The moves are checked before writing and the program after it, so a contact found in the
    // second audit alone points to the writer.
    EXPECT_EQ(middlefixtures::auditConnectedPath(reference, fouraxis::ToolBody(longBall),
                                                 connection.moves),
              "");
    const auto program = mt::buildMiddleFinishProgram(connection, longBall, 600, true);
    const std::map<std::int32_t, fouraxis::ToolBody> tools{{1, fouraxis::ToolBody(longBall)}};
    const auto audit = fouraxistest::auditProgramWithFcl(program.text(), reference, tools, 0);
    EXPECT_GT(audit.samples, 1000);
    EXPECT_EQ(audit.contacts, 0);
}

} // namespace middlewritertest
