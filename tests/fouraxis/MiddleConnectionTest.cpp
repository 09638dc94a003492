#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "FinishFixtures.h"
#include "FourAxisFixtures.h"
#include "MiddleConnectionFixtures.h"

#include <fouraxis/middletool/internal/ConnectMiddlePaths.h>
#include <fouraxis/middletool/internal/MiddleFinishWriter.h>
#include <fouraxis/middletool/internal/MiddleTransfers.h>
#include <fouraxis/middletool/internal/PathDirections.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>
#include <omp.h>

namespace middleconnectiontest {

namespace mt = fouraxis::middletool;
using middlefixtures::auditConnectedPath;
using middlefixtures::firstGap;
using middlefixtures::prismMesh;
using middlefixtures::prismRows;
using tridexel::CutterShape;

constexpr double kPi = 3.14159265358979323846;

const CutterShape kBall{tridexel::BallEnd, 1, 3, 3, 25, 25, 0};
const CutterShape kFlat{tridexel::FlatEnd, 1, 3, 3, 25, 25, 0};

struct Part
{
    fouraxis::PlannerMesh mesh = prismMesh();
    fouraxis::MeshCollisionGeometry geometry =
        fouraxis::buildMeshCollisionGeometry(mesh.triangles, fouraxis::identityPlanningTransform());
    fouraxistest::FclReference reference{geometry};
};

std::size_t countMotion(const mt::MiddleConnectionResult &r, const std::string &name)
{
    std::size_t n = 0;
    for (const auto &m : r.moves)
        n += m.motion == name;
    return n;
}

// Four regions round the prism, three layers of three rings: one continuous path, free of
// contact by FCL with the tool at its whole length, for the capsule tree (ball) and the
// shared mesh checks with short retracts (flat).
TEST(ConnectMiddlePaths, PrismRegionsGiveOneCleanPath)
{
    const Part part;
    for (const CutterShape &tool : {kBall, kFlat}) {
        const auto result = mt::connectMiddlePaths(prismRows({0, 1, 2, 3}, 3, 3), part.mesh, tool,
                                                   mt::MiddleConnectionSettings{});
        ASSERT_TRUE(result.valid);
        EXPECT_EQ(firstGap(result.moves), -1);
        EXPECT_EQ(result.regionCount, 4u);
        EXPECT_EQ(result.directionGroupCount, 4u);
        EXPECT_EQ(result.regionLayerCount, 12u);
        EXPECT_EQ(result.pathsScreened, 36u);
        EXPECT_EQ(result.pathsRejected, 0u);
        EXPECT_EQ(countMotion(result, "cut"), 36u * 5u);
        EXPECT_EQ(result.moves.front().motion, "safe_approach");
        EXPECT_EQ(result.moves.back().motion, "safe_final_retract");
        // The rings of a layer 0.5 mm apart are linked straight, zigzagging.
        EXPECT_EQ(result.inLayerLinks, 4u * 3u * 2u);
        EXPECT_EQ(countMotion(result, "zigzag_connect"), 24u);
        EXPECT_EQ(result.crossLayerLinks, 8u);
        EXPECT_EQ(result.transfers, 3u);
        // Across a corner of the prism the short route is no shorter than the way out and in.
        EXPECT_EQ(result.shortRetracts, 0u);
        EXPECT_NEAR(result.safeRadius, std::hypot(7.8, 5.0) + 1.5 + 1.0, 1e-6);
        EXPECT_EQ(auditConnectedPath(part.reference, fouraxis::ToolBody(tool), result.moves), "");
    }
}

// The audit is not blind: a pass dug 0.3 mm into the face, kept by the cylinder model (which
// screens nothing), shows up as a contact.
TEST(ConnectMiddlePaths, AuditSeesAPathInThePart)
{
    const Part part;
    auto rows = prismRows({0}, 1, 1);
    for (auto &r : rows) {
        r.x0_mm = 6 - 0.3;
        r.x1_mm = 6 - 0.3;
    }
    CutterShape cylinder = kBall;
    cylinder.variant = 0;
    const auto result =
        mt::connectMiddlePaths(rows, part.mesh, cylinder, mt::MiddleConnectionSettings{});
    EXPECT_EQ(result.pathsScreened, 0u);
    EXPECT_NE(auditConnectedPath(part.reference, fouraxis::ToolBody(kBall), result.moves), "");
    // The detailed profile screens that pass out, and nothing is left to connect.
    try {
        mt::connectMiddlePaths(rows, part.mesh, kBall, mt::MiddleConnectionSettings{});
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Every region of the middle tool would strike the model, so no program was made.");
    }
}

// Two rings on either side of a fin: the straight link between them is refused and a transfer
// goes round; forcing the link back in is what FCL would see cutting the fin.
TEST(ConnectMiddlePaths, RefusedLinkGoesRoundAndTheForcedLinkWouldCut)
{
    Part part;
    // A fin standing out of the +x face at y = 0, 4 mm high.
    const double lo[3] = {6, -0.2, -3}, hi[3] = {10, 0.2, 14};
    fouraxistest::addBox(part.mesh.triangles, lo, hi);
    part.geometry = fouraxis::buildMeshCollisionGeometry(part.mesh.triangles,
                                                         fouraxis::identityPlanningTransform());
    const fouraxistest::FclReference reference(part.geometry);
    std::vector<mt::MiddleRegionSegment> rows;
    for (int side = 0; side < 2; ++side) {
        const double y0 = side == 0 ? -5 : 1.8, y1 = side == 0 ? -1.8 : 5;
        mt::MiddleRegionSegment r;
        r.machining_region_id = 0;
        r.pass_id = side;
        r.slice_layer = 0;
        r.polygon_id = 0;
        r.offset_level = 1 - side;
        r.x0_mm = r.x1_mm = 6.8;
        r.y0_mm = y0;
        r.y1_mm = y1;
        r.z0_mm = r.z1_mm = 4;
        r.dir_x = 1;
        r.dir_y = 0;
        rows.push_back(r);
    }
    mt::MiddleConnectionSettings settings;
    settings.maxDirectLinkLength = 10;
    const auto result = mt::connectMiddlePaths(rows, part.mesh, kBall, settings);
    EXPECT_EQ(result.linksRejected, result.linksVerified);
    EXPECT_GT(result.linksRejected, 0u);
    EXPECT_EQ(result.inLayerTransfers, 1u);
    EXPECT_EQ(countMotion(result, "zigzag_connect"), 0u);
    EXPECT_EQ(firstGap(result.moves), -1);
    EXPECT_EQ(auditConnectedPath(reference, fouraxis::ToolBody(kBall), result.moves), "");
    // The same ends joined straight.
    std::vector<mt::MiddleConnectedMove> forced;
    for (const auto &m : result.moves) {
        if (m.motion == "safe_retract" || m.motion == "safe_transfer" ||
            (m.motion == "safe_approach" && !forced.empty()))
            continue;
        if (!forced.empty() && mt::distance3(forced.back().end, m.start) > 1e-9) {
            mt::MiddleConnectedMove link = m;
            link.motion = "zigzag_connect";
            link.start = forced.back().end;
            link.end = m.start;
            forced.push_back(link);
        }
        forced.push_back(m);
    }
    EXPECT_EQ(firstGap(forced), -1);
    EXPECT_NE(auditConnectedPath(reference, fouraxis::ToolBody(kBall), forced), "");
}

TEST(ConnectMiddlePaths, SinglePassHasNoLinks)
{
    const Part part;
    const auto result = mt::connectMiddlePaths(prismRows({1}, 1, 1), part.mesh, kBall,
                                               mt::MiddleConnectionSettings{});
    ASSERT_EQ(result.moves.size(), 7u);
    EXPECT_EQ(result.moves[0].motion, "safe_approach");
    EXPECT_TRUE(result.moves[0].rapid);
    EXPECT_EQ(result.moves[6].motion, "safe_final_retract");
    EXPECT_EQ(result.inLayerLinks + result.crossLayerLinks + result.transfers, 0u);
    EXPECT_EQ(result.retracts, 1u);
}

TEST(ConnectMiddlePaths, RefusesWhatCannotBeJoined)
{
    const Part part;
    const mt::MiddleConnectionSettings settings;
    const auto message = [&](std::vector<mt::MiddleRegionSegment> rows,
                             const CutterShape &tool = kBall) {
        try {
            mt::connectMiddlePaths(std::move(rows), part.mesh, tool, settings);
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message({}), "The middle tool's regions hold no toolpath to connect.");
    // Two rings of one layer at the same level, then of different polygons.
    auto same = prismRows({0}, 1, 2);
    for (auto &r : same)
        r.offset_level = 0;
    EXPECT_EQ(message(same), "A region holds a repeated path on one layer that cannot follow on");
    auto polygons = prismRows({0}, 1, 2);
    for (auto &r : polygons)
        r.polygon_id = r.pass_id;
    EXPECT_EQ(message(polygons), "A region holds a repeated path on one layer that cannot follow on");
    // A tool shorter than the way in from the safe cylinder.
    CutterShape stub = kBall;
    stub.overallLength = stub.cuttingLength = 2;
    EXPECT_EQ(message(prismRows({0}, 1, 1), stub), "The middle tool's first approach is longer than its shank was checked for.");
    for (const auto &[field, value] : std::vector<std::pair<int, double>>{
             {0, 0.5}, {0, 181}, {1, 0}, {2, 0.06}, {2, 0}, {3, NAN}}) {
        mt::MiddleConnectionSettings bad;
        double *fields[] = {&bad.sameDirectionTolerance, &bad.safeCylinderMargin, &bad.sweepStep,
                            &bad.maxDirectLinkLength};
        *fields[field] = value;
        EXPECT_THROW(mt::connectMiddlePaths(prismRows({0}, 1, 1), part.mesh, kBall, bad),
                     std::invalid_argument)
            << field;
    }
}

// Layers 2 and 4 of one region are never linked straight.
TEST(ConnectMiddlePaths, SkippedLayerIsATransfer)
{
    const Part part;
    auto rows = prismRows({0}, 3, 1);
    std::vector<mt::MiddleRegionSegment> kept;
    for (auto r : rows)
        if (r.slice_layer != 1) {
            r.slice_layer = r.slice_layer == 0 ? 2 : 4;
            kept.push_back(r);
        }
    const auto result =
        mt::connectMiddlePaths(kept, part.mesh, kBall, mt::MiddleConnectionSettings{});
    EXPECT_EQ(result.crossLayerLinks, 1u);
    EXPECT_EQ(result.crossLayerTransfers, 1u);
    EXPECT_EQ(result.directLayerLinks, 0u);
}

// Regions at 10, 20 and 150 degrees start after the widest gap (220 degrees, round the wrap),
// at 10 degrees; with 15 degrees of tolerance 0 and 10 group, 24 does not.
TEST(ConnectMiddlePaths, RegionsOrderRoundTheAxisInGroups)
{
    const auto regionAt = [](std::int32_t id, double degrees, std::int32_t pass) {
        const double a = degrees * kPi / 180;
        mt::MiddleRegionSegment r;
        r.machining_region_id = id;
        r.pass_id = pass;
        r.x0_mm = 20 * std::cos(a) - 0.5 * std::sin(a);
        r.y0_mm = 20 * std::sin(a) + 0.5 * std::cos(a);
        r.x1_mm = 20 * std::cos(a) + 0.5 * std::sin(a);
        r.y1_mm = 20 * std::sin(a) - 0.5 * std::cos(a);
        r.dir_x = std::cos(a);
        r.dir_y = std::sin(a);
        return r;
    };
    fouraxis::PlannerMesh mesh;
    const double lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    fouraxistest::addBox(mesh.triangles, lo, hi);
    const auto firstRegions = [&](std::vector<mt::MiddleRegionSegment> rows) {
        const auto r = mt::connectMiddlePaths(rows, mesh, kBall, mt::MiddleConnectionSettings{});
        std::vector<std::pair<std::int32_t, std::int32_t>> order;
        for (const auto &m : r.moves)
            if (m.motion == "cut")
                order.push_back({m.machiningRegionId, m.directionGroupId});
        return order;
    };
    using Order = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(firstRegions({regionAt(0, 150, 0), regionAt(1, 10, 1), regionAt(2, 20, 2)}),
              (Order{{1, 0}, {2, 0}, {0, 1}}));
    // 10 to 20 to 200: the 180 degree gap after 20 is the widest, so 200 comes first.
    EXPECT_EQ(firstRegions({regionAt(0, 200, 0), regionAt(1, 10, 1), regionAt(2, 20, 2)}),
              (Order{{0, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(firstRegions({regionAt(0, 0, 0), regionAt(1, 10, 1), regionAt(2, 24, 2)}),
              (Order{{0, 0}, {1, 0}, {2, 1}}));
    // All at one angle: ascending id, the lowest first.
    EXPECT_EQ(firstRegions({regionAt(2, 30, 0), regionAt(0, 30, 1), regionAt(1, 30, 2)}),
              (Order{{0, 0}, {1, 0}, {2, 0}}));
}

// The same moves, to the byte, whatever the size of the team.
TEST(ConnectMiddlePaths, SameOnAnyTeam)
{
    const Part part;
    const int threads = omp_get_max_threads();
    std::vector<std::vector<mt::MiddleConnectedMove>> runs;
    for (const int team : {1, 8}) {
        omp_set_num_threads(team);
        runs.push_back(mt::connectMiddlePaths(prismRows({0, 1, 2, 3}, 3, 3), part.mesh, kBall,
                                              mt::MiddleConnectionSettings{})
                           .moves);
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(mt::connectedPathCsv(runs[0]), mt::connectedPathCsv(runs[1]));
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i)
        EXPECT_TRUE(runs[0][i].start == runs[1][i].start && runs[0][i].end == runs[1][i].end &&
                    runs[0][i].direction == runs[1][i].direction)
            << i;
}

// --- Path directions ---

mt::MiddleConnectPath line(const mt::Point3d &a, const mt::Point3d &b, const mt::Point3d &d)
{
    mt::MiddleConnectPath p;
    p.segments.push_back({a, b, d});
    return p;
}

TEST(RegionDirections, ShortestLinkReversesTheSecondPath)
{
    // First forward exits at (0, 5); the second's reversed entry lies 0.5 mm away, every other
    // pair of ends farther.
    const std::vector<mt::MiddleConnectPath> paths{line({0, 0, 0}, {0, 5, 0}, {1, 0, 0}),
                                                   line({0.5, 1, 0}, {0.5, 5, 0}, {1, 0, 0})};
    std::vector<mt::LinkCells> links(2, mt::LinkCells{0xFF, 0xFF, 0xFF, 0xFF});
    auto visits = mt::chooseRegionDirections({0, 1}, paths, links);
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_FALSE(visits[0].reversed);
    EXPECT_TRUE(visits[1].reversed);
    EXPECT_TRUE(visits[1].direct);
    EXPECT_FALSE(visits[0].direct);
    // Blocked: the other pair of short ends is taken, still direct.
    links[1][1] = mt::kLinkRejected;
    visits = mt::chooseRegionDirections({0, 1}, paths, links);
    EXPECT_TRUE(visits[0].reversed);
    EXPECT_FALSE(visits[1].reversed);
    EXPECT_TRUE(visits[1].direct);
    // Everything blocked: the shortest again, but no direct link.
    links[1] = {0, 0, 0, 0};
    visits = mt::chooseRegionDirections({0, 1}, paths, links);
    EXPECT_FALSE(visits[1].direct);
    EXPECT_FALSE(visits[0].reversed);
    EXPECT_TRUE(visits[1].reversed);
    // One path: forward, no link.
    visits = mt::chooseRegionDirections({1}, paths, links);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_FALSE(visits[0].reversed);
    EXPECT_FALSE(visits[0].direct);
}

TEST(RegionDirections, EqualLengthsGoToTheSmallerTurn)
{
    // The second path's ends are equally far from the first's exit; its reversed entry keeps
    // the tool's direction, the forward one turns it.
    const std::vector<mt::MiddleConnectPath> paths{
        line({0, 0, 0}, {0, 5, 0}, {1, 0, 0}), [] {
            mt::MiddleConnectPath p;
            p.segments.push_back({{1, 5, 0}, {1, 7, 0}, {0, 1, 0}});
            p.segments.push_back({{1, 7, 0}, {-1, 5, 0}, {1, 0, 0}});
            return p;
        }()};
    const std::vector<mt::LinkCells> links(2, mt::LinkCells{0xFF, 0xFF, 0xFF, 0xFF});
    const auto visits = mt::chooseRegionDirections({0, 1}, paths, links);
    EXPECT_FALSE(visits[0].reversed);
    EXPECT_TRUE(visits[1].reversed);
}

// --- Transfers ---

struct TransferRun
{
    mt::MiddleConnectionResult result;
    std::size_t steps = 0;
};

TransferRun safeTransfer(double fromDegrees, double toDegrees)
{
    fouraxis::PlannerMesh mesh = prismMesh();
    const mt::MiddleCollisionModel model = mt::buildMiddleCollisionModel(mesh.triangles, kBall);
    TransferRun run;
    run.result.safeRadius = 20;
    const auto at = [](double degrees, double r) {
        const double a = degrees * kPi / 180;
        return mt::Point3d{r * std::cos(a), r * std::sin(a), 1};
    };
    mt::TransferEnds ends;
    ends.exit = at(fromDegrees, 9);
    ends.exitDirection = at(fromDegrees, 1);
    ends.exitDirection[2] = 0;
    ends.entry = at(toDegrees, 9);
    ends.entryDirection = at(toDegrees, 1);
    ends.entryDirection[2] = 0;
    mt::transferBetweenPaths(ends, model, mt::MiddleConnectionSettings{}, run.result);
    for (const auto &m : run.result.moves)
        run.steps += m.motion == "safe_transfer";
    return run;
}

TEST(Transfers, SafeCylinderStepsOfAtMostFiveDegrees)
{
    const fouraxis::PlannerMesh mesh = prismMesh();
    const auto g =
        fouraxis::buildMeshCollisionGeometry(mesh.triangles, fouraxis::identityPlanningTransform());
    const fouraxistest::FclReference reference(g);
    for (const auto &[from, to, steps] : std::vector<std::tuple<double, double, std::size_t>>{
             {0, 38, 8}, {10, 13, 1}, {0, 180, 36}, {350, 18, 6}}) {
        const TransferRun run = safeTransfer(from, to);
        EXPECT_EQ(run.steps, steps) << from << " " << to;
        EXPECT_EQ(run.result.moves.size(), steps + 2);
        EXPECT_EQ(run.result.moves.front().motion, "safe_retract");
        EXPECT_EQ(run.result.moves.back().motion, "safe_approach");
        EXPECT_EQ(firstGap(run.result.moves), -1);
        EXPECT_EQ(run.result.transfers, 1u);
        EXPECT_EQ(run.result.shortRetracts, 0u);
        // The approach runs down the tool axis: no turn on the way in.
        const auto &last = run.result.moves[run.result.moves.size() - 2];
        EXPECT_NEAR(last.direction[0], run.result.moves.back().direction[0], 1e-12);
        EXPECT_NEAR(last.direction[1], run.result.moves.back().direction[1], 1e-12);
        EXPECT_EQ(auditConnectedPath(reference, fouraxis::ToolBody(kBall), run.result.moves), "");
    }
}

TEST(Transfers, TooLongRetractStops)
{
    fouraxis::PlannerMesh mesh = prismMesh();
    CutterShape stub = kBall;
    stub.overallLength = stub.cuttingLength = 5;
    const mt::MiddleCollisionModel model = mt::buildMiddleCollisionModel(mesh.triangles, stub);
    mt::MiddleConnectionResult result;
    result.safeRadius = 20;
    mt::TransferEnds ends;
    ends.exit = {9, 0, 0};
    ends.entry = {0, 9, 0};
    ends.entryDirection = {0, 1, 0};
    EXPECT_THROW(mt::transferBetweenPaths(ends, model, mt::MiddleConnectionSettings{}, result),
                 std::runtime_error);
}

// The short route of a flat tool along a face of the prism runs low over it, every move
// proven, and FCL finds no contact on it; a ball tool or the flag off always takes the
// cylinder. Round the corner, where A turns a quarter turn, the route goes over the cylinder
// too: one block turning A that far swings the tool round through the rest material. The
// written program, read by the test's own A reader, turns at most 2 degrees a block.
TEST(Transfers, ShortRetractIsLowerAndClear)
{
    fouraxis::PlannerMesh mesh = prismMesh();
    const auto g =
        fouraxis::buildMeshCollisionGeometry(mesh.triangles, fouraxis::identityPlanningTransform());
    const fouraxistest::FclReference reference(g);
    mt::TransferEnds alongFace;
    alongFace.exit = {6.8, 3, 1};
    alongFace.exitDirection = {1, 0, 0};
    alongFace.entry = {6.8, -3, 1};
    alongFace.entryDirection = {1, 0, 0};
    mt::TransferEnds roundCorner = alongFace;
    roundCorner.entry = {3, 6.8, 1};
    roundCorner.entryDirection = {0, 1, 0};
    for (const auto &[ends, tool, allowed, expectShort] :
         std::vector<std::tuple<mt::TransferEnds, CutterShape, bool, bool>>{
             {alongFace, kFlat, true, true},
             {alongFace, kFlat, false, false},
             {alongFace, kBall, true, false},
             {roundCorner, kFlat, true, false}}) {
        const mt::MiddleCollisionModel model = mt::buildMiddleCollisionModel(mesh.triangles, tool);
        mt::MiddleConnectionResult result;
        result.safeRadius = 30;
        mt::MiddleConnectionSettings settings;
        settings.tryShortRetracts = allowed;
        mt::transferBetweenPaths(ends, model, settings, result);
        EXPECT_EQ(result.shortRetracts, expectShort ? 1u : 0u);
        EXPECT_EQ(firstGap(result.moves), -1);
        if (expectShort) {
            ASSERT_EQ(result.moves.size(), 3u);
            EXPECT_EQ(result.moves[0].motion, "short_retract");
            EXPECT_EQ(result.moves[1].motion, "short_transfer");
            EXPECT_EQ(result.moves[2].motion, "short_approach");
            // Below the safe cylinder.
            EXPECT_LT(std::hypot(result.moves[0].end[0], result.moves[0].end[1]), 20);
        }
        EXPECT_EQ(auditConnectedPath(reference, fouraxis::ToolBody(tool), result.moves), "");
        const std::string program =
            mt::buildMiddleFinishProgram(result, tool, 800, true).text();
        double most = 0;
        for (const auto &block : fouraxistest::traceRotaryWords(program))
            for (std::size_t i = 1; i < block.size(); ++i)
                most = std::max(most, std::fabs(block[i] - block[i - 1]));
        EXPECT_LE(most, 2.0 + 1e-4) << program;
    }
}

TEST(Transfers, MachinePoseOfAPlanningPoint)
{
    // Direction +x is A = 90 degrees: the point (10, 0, 5) stands at X 5, Y 0, Z 10.
    const fouraxis::MachinePose m = mt::planningToMachinePose({10, 0, 5}, kPi / 2);
    EXPECT_DOUBLE_EQ(m.x, 5);
    EXPECT_NEAR(m.y, 0, 1e-12);
    EXPECT_DOUBLE_EQ(m.z, 10);
    EXPECT_DOUBLE_EQ(m.a, 90);
}

} // namespace middleconnectiontest

#include <platform/Job.h>

namespace middleconnectiontest {

// The machine-linear audit of a short transfer is not blind: the same turn made at the path
// ends' own height cuts the prism's corner.
TEST(Transfers, AuditSeesAShortTransferTooLow)
{
    const Part part;
    std::vector<mt::MiddleConnectedMove> moves(2);
    moves[0].motion = "cut";
    moves[0].start = {6.8, 2, 1};
    moves[0].end = {6.8, 3, 1};
    moves[0].direction = {1, 0, 0};
    moves[1].motion = "short_transfer";
    moves[1].start = {6.8, 3, 1};
    moves[1].end = {3, 6.8, 1};
    moves[1].direction = {0, 1, 0};
    EXPECT_NE(auditConnectedPath(part.reference, fouraxis::ToolBody(kFlat), moves), "");
}

TEST(ConnectMiddlePaths, StopsWhenTheJobIsCancelled)
{
    const Part part;
    InlineJobContext job;
    job.cancelRequested = true;
    EXPECT_THROW(mt::connectMiddlePaths(prismRows({0, 1}, 2, 2), part.mesh, kBall,
                                        mt::MiddleConnectionSettings{}, &job),
                 JobCancelled);
}

// Rings whose ends meet within 1e-6 mm are joined by no move, and the link still counts.
TEST(ConnectMiddlePaths, TouchingRingsNeedNoLink)
{
    const Part part;
    auto rows = prismRows({0}, 1, 2);
    // The inner ring starts where the outer one ends.
    for (auto &r : rows)
        if (r.offset_level == 0) {
            r.x0_mm = r.x1_mm = 7.3;
            std::swap(r.y0_mm, r.y1_mm);
        }
    std::reverse(rows.begin() + 5, rows.end());
    const auto result =
        mt::connectMiddlePaths(rows, part.mesh, kBall, mt::MiddleConnectionSettings{});
    EXPECT_EQ(result.inLayerLinks, 1u);
    EXPECT_EQ(countMotion(result, "zigzag_connect"), 0u);
    EXPECT_EQ(result.transfers, 0u);
    EXPECT_EQ(firstGap(result.moves), -1);
}

// The cylinder model lets the sweep alone decide a long link; the detailed profile refuses it
// for its length.
TEST(RegionDirections, LinkLengthLimitsOnlyTheDetailedProfile)
{
    const Part part;
    const std::vector<mt::MiddleConnectPath> paths{line({10, -5, 0}, {10, 0, 0}, {1, 0, 0}),
                                                   line({10, 5, 0}, {10, 9, 0}, {1, 0, 0})};
    // Refused, each of the four combinations is tried in turn.
    for (const auto &[variant, rejected] : {std::pair{0u, 0u}, std::pair{1u, 4u}}) {
        CutterShape tool = kBall;
        tool.variant = variant;
        const auto model = mt::buildMiddleCollisionModel(part.mesh.triangles, tool);
        mt::MiddleConnectionResult result;
        const auto visits = mt::directRegionPaths({0, 1}, paths, model, mt::buildToolCapsules(tool),
                                                  mt::MiddleConnectionSettings{}, result);
        EXPECT_EQ(result.linksRejected, rejected) << variant;
        EXPECT_EQ(visits[1].direct, rejected == 0) << variant;
    }
}

// A model reaching 20 mm from the axis with paths inside it and a 6 mm shank: 24 mm.
TEST(ConnectMiddlePaths, SafeRadiusFromModelShankAndMargin)
{
    fouraxis::PlannerMesh mesh;
    const double lo[3] = {-12, -16, -5}, hi[3] = {12, 16, 5};
    fouraxistest::addBox(mesh.triangles, lo, hi);
    mesh.vertices = {{12, 16, 0}};
    CutterShape tool{tridexel::BallEnd, 1, 6, 6, 40, 40, 0};
    mt::MiddleRegionSegment r;
    r.x0_mm = 14;
    r.y0_mm = -1;
    r.x1_mm = 14;
    r.y1_mm = 1;
    r.dir_x = 1;
    const auto result = mt::connectMiddlePaths({r}, mesh, tool, mt::MiddleConnectionSettings{});
    EXPECT_NEAR(result.safeRadius, 24, 1e-5);
}

} // namespace middleconnectiontest
