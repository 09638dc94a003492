#include "FourAxisFixtures.h"

#include <fouraxis/collision/internal/SweepChecks.h>
#include <fouraxis/collision/internal/ToolPoseQuery.h>
#include <fouraxis/internal/CertifySweep.h>
#include <fouraxis/internal/ToolSolid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using fouraxis::buildMeshCollisionGeometry;
using fouraxis::MachinePose;
using fouraxis::MeshCollisionGeometry;
using fouraxis::PlanningToolPose;
using fouraxis::ToolBody;
using namespace fouraxis::detail;

const char *const kParts[] = {"/usr/share/opencascade/data/stl/propeller.stl",
                              "/usr/share/opencascade/data/stl/sh1.stl"};

// The tree's answers must come from the tree: a copy whose nodes lie, as a broken traversal
// would read them, has to answer differently somewhere, or the comparisons prove nothing.
MeshCollisionGeometry withLyingNodes(MeshCollisionGeometry g)
{
    for (auto &n : g.nodes) {
        n.maxRadius *= 0.5;
        if (n.left < 0) {
            // Leaves shrunk to their first corner.
            for (int i = 0; i < 3; ++i)
                n.boxMax[i] = n.boxMin[i];
        }
    }
    return g;
}

// Largest vertex radius of every triangle whose axial extent meets [lo, hi].
double bruteBandRadius(const MeshCollisionGeometry &g, double lo, double hi)
{
    double best = 0;
    for (const auto &t : g.triangles)
        if (t.boxMax[2] >= lo && t.boxMin[2] <= hi)
            for (const auto &v : t.v)
                best = std::max(best, std::hypot(v[0], v[1]));
    return best;
}

bool bruteCollides(const MeshCollisionGeometry &g, const ToolBody &tool,
                   const PlanningToolPose &pose, double c)
{
    const ToolSolid solid = makeToolSolid(tool);
    const PoseFrame frame = makePoseFrame(pose);
    for (const auto &t : g.triangles) {
        const Vec3 tri[3] = {vec(t.v[0]), vec(t.v[1]), vec(t.v[2])};
        if (triangleTouchesTool(solid, frame, tri, c, fouraxis::kContactTolerance))
            return true;
    }
    return false;
}

// Each triangle swept against the tool by the opposite of the tool's move, as a prism: a face
// touching the tool, or the middle of the tool's axis inside the prism, is a contact.
bool bruteTranslationClear(const MeshCollisionGeometry &g, const ToolBody &tool,
                           const PlanningToolPose &pose, const Vec3 &tip1)
{
    const ToolSolid solid = makeToolSolid(tool);
    const PoseFrame frame = makePoseFrame(pose);
    const Vec3 back = frame.tip - tip1;
    const Vec3 inner = frame.tip + (tool.shape.overallLength / 2) * frame.w;
    for (const auto &t : g.triangles) {
        const Vec3 a[3] = {vec(t.v[0]), vec(t.v[1]), vec(t.v[2])};
        const Vec3 b[3] = {a[0] + back, a[1] + back, a[2] + back};
        std::vector<std::array<Vec3, 3>> faces = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            faces.push_back({a[i], a[j], b[j]});
            faces.push_back({a[i], b[j], b[i]});
        }
        for (const auto &f : faces)
            if (triangleTouchesTool(solid, frame, f.data(), 0, fouraxis::kContactTolerance))
                return false;
        const Vec3 centre = (1.0 / 3) * (a[0] + a[1] + a[2]) + 0.5 * back;
        if (std::fabs(dot(cross(a[1] - a[0], a[2] - a[0]), back)) <= 1e-14)
            continue;
        bool inside = true;
        for (const auto &f : faces) {
            const Vec3 n = cross(f[1] - f[0], f[2] - f[0]);
            inside = inside && dot(n, inner - f[0]) * dot(n, centre - f[0]) >= 0;
        }
        if (inside)
            return false;
    }
    return true;
}

ToolBody flatTool()
{
    ToolBody tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 4, 6, 35, 12, 0};
    tool.holderDiameter = 16;
    tool.holderLength = 10;
    return tool;
}

// Every kind of body, tapered ones with their cone meeting the shank and a holder above.
std::vector<ToolBody> bodiesOfEveryKind()
{
    ToolBody taperedBall = tridexel::CutterShape{tridexel::TaperedBallEnd, 1, 1, 6, 35, 20, 5};
    taperedBall.holderDiameter = 16;
    taperedBall.holderLength = 10;
    ToolBody taperedFlat = tridexel::CutterShape{tridexel::TaperedFlatEnd, 1, 1.5, 6, 30, 22, 8};
    return {flatTool(), tridexel::CutterShape{tridexel::BallEnd, 1, 4, 4, 30, 15, 0},
            taperedBall, taperedFlat};
}

// A point in the frame of a random pose at height z and angle phi, radius rho from the axis.
Vec3 aroundAxis(double z, double phi, double rho)
{
    return {rho * std::cos(phi), rho * std::sin(phi), z};
}

Vec3 randomDirection(fouraxistest::Seeded &random)
{
    for (;;) {
        const Vec3 d{random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(-1, 1)};
        const double l2 = dot(d, d);
        if (l2 > 1e-4 && l2 <= 1)
            return (1 / std::sqrt(l2)) * d;
    }
}

// A point a random small distance inside or outside the grown body's side at a random
// height, where a bound that cut a corner would pass a triangle the exact test finds
// touching.
Vec3 nearTheSide(const ToolSolid &solid, double c, fouraxistest::Seeded &random)
{
    const double z = random.uniform(-c - 1, solid.top + c + 1);
    const double gap = (random.uniform(0, 1) < 0.5 ? -1 : 1) * std::pow(10, random.uniform(-6, 0));
    const double rho =
        solid.profileRadius(std::clamp(z, 0.0, solid.top)) + solid.inflation(c) + gap;
    return aroundAxis(z, random.uniform(0, 6.283185307179586), std::max(0.0, rho));
}

// The quick test of a triangle, with the bounds that spare its exact test, answers as the
// exact test alone, at every kind of body and clearance, for triangles of every size and
// slivers round points just inside and just outside each part of the body, in random poses.
TEST(ClearanceTraversals, QuickTriangleTestAnswersAsTheExactOneNearTheBody)
{
    fouraxistest::Seeded random(61);
    for (const ToolBody &tool : bodiesOfEveryKind()) {
        const ToolSolid solid = makeToolSolid(tool);
        for (const double c : {0.0, 0.002, 0.3, 2.5}) {
            int touching = 0, clear = 0;
            for (int i = 0; i < 6000; ++i) {
                PlanningToolPose pose;
                const Vec3 axis = randomDirection(random);
                pose.axis[0] = axis.x;
                pose.axis[1] = axis.y;
                pose.axis[2] = axis.z;
                for (double &t : pose.tip)
                    t = random.uniform(-40, 40);
                const PoseFrame frame = makePoseFrame(pose);
                const Vec3 p = nearTheSide(solid, c, random);
                // Small triangles lying along the body's side as well as across it.
                const double size = std::pow(10, random.uniform(-3, 0.7));
                const Vec3 radial = normalized({p.x + 1e-12, p.y, 0});
                const bool along = random.uniform(0, 1) < 0.5;
                Vec3 local[3] = {p, p, p};
                for (int k = 1; k < 3; ++k) {
                    Vec3 d = randomDirection(random);
                    if (along)
                        d = d - dot(d, radial) * radial;
                    local[k] = p + size * d;
                }
                const double shape = random.uniform(0, 1);
                if (shape < 0.3)
                    local[0] = p + (0.5 * size) * randomDirection(random);
                else if (shape < 0.45) // a sliver, whose normal rounding leaves rough
                    local[2] = local[0] + random.uniform(0, 1) * (local[1] - local[0]) +
                               std::pow(10, random.uniform(-14, -8)) * randomDirection(random);
                Vec3 tri[3];
                for (int k = 0; k < 3; ++k)
                    tri[k] = frame.tip + local[k].x * frame.u + local[k].y * frame.v +
                             local[k].z * frame.w;
                const bool exact =
                    plainTriangleTouchesTool(solid, frame, tri, c, fouraxis::kContactTolerance);
                ASSERT_EQ(triangleTouchesTool(solid, frame, tri, c, fouraxis::kContactTolerance),
                          exact)
                    << "tool kind " << tool.shape.kind << " clearance " << c << " case " << i;
                (exact ? touching : clear) += 1;
            }
            EXPECT_GT(touching, 500) << tool.shape.kind << " " << c;
            EXPECT_GT(clear, 500) << tool.shape.kind << " " << c;
        }
    }
}

// Points whose common bounds keep them from every part of the body leave no triangle among
// them that touches it, as the translation check skips a swept triangle's faces on them.
TEST(ClearanceTraversals, PointsKeptOffByTheirBoundsHoldNoTouchingTriangle)
{
    fouraxistest::Seeded random(67);
    for (const ToolBody &tool : bodiesOfEveryKind()) {
        const ToolSolid solid = makeToolSolid(tool);
        for (const double c : {0.0, 0.3}) {
            int kept = 0, passed = 0;
            for (int i = 0; i < 3000; ++i) {
                const Vec3 p = nearTheSide(solid, c, random);
                const double size = std::pow(10, random.uniform(-2, 0.5));
                Vec3 points[6];
                for (Vec3 &q : points)
                    q = p + random.uniform(0, size) * randomDirection(random);
                if (localPointsMayTouchTool(solid, points, 6, c, fouraxis::kContactTolerance)) {
                    ++passed;
                    continue;
                }
                ++kept;
                for (int a = 0; a < 6; ++a)
                    for (int b = a + 1; b < 6; ++b)
                        for (int d = b + 1; d < 6; ++d) {
                            const Vec3 tri[3] = {points[a], points[b], points[d]};
                            ASSERT_FALSE(localTriangleTouchesTool(solid, tri, c,
                                                                  fouraxis::kContactTolerance))
                                << "tool kind " << tool.shape.kind << " case " << i;
                        }
            }
            EXPECT_GT(kept, 200) << tool.shape.kind << " " << c;
            EXPECT_GT(passed, 200) << tool.shape.kind << " " << c;
        }
    }
}

TEST(ClearanceTraversals, BandRadiusEqualsTheTrianglesOnRealParts)
{
    for (const char *file : kParts) {
        const auto mesh = fouraxistest::packagedStl(file);
        if (!mesh)
            GTEST_SKIP() << file << " is not installed (occt-misc)";
        const auto g = buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
        const auto &root = g.nodes.front();
        const auto lying = withLyingNodes(g);
        fouraxistest::Seeded random(5);
        int differs = 0;
        for (int i = 0; i < 300; ++i) {
            const double lo = random.uniform(root.boxMin[2] - 1, root.boxMax[2] + 1);
            const double hi = lo + random.uniform(0, 0.3 * (root.boxMax[2] - root.boxMin[2]));
            const double brute = bruteBandRadius(g, lo, hi);
            ASSERT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, lo, hi), brute) << file << " " << i;
            differs += fouraxis::maxRadiusInAxialRange(lying, lo, hi) != brute;
        }
        // The whole mesh is the root's own radius.
        EXPECT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, root.boxMin[2], root.boxMax[2]),
                         bruteBandRadius(g, -1e300, 1e300));
        EXPECT_NE(fouraxis::maxRadiusInAxialRange(lying, root.boxMin[2], root.boxMax[2]),
                  bruteBandRadius(g, -1e300, 1e300));
        EXPECT_GT(differs, 10) << file;
    }
}

TEST(ClearanceTraversals, ATriangleTouchingTheBandWithOneCornerCountsWhole)
{
    const fouraxis::MeshTriangle t{{{{1, 0, 0}, {10, 0, 5}, {3, 0, 10}}}};
    const auto g = buildMeshCollisionGeometry({t}, fouraxis::identityPlanningTransform());
    EXPECT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, 10, 20), 10);
    EXPECT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, 10.001, 20), 0);
}

TEST(ClearanceTraversals, PoseAndTranslationQueriesEqualTheTrianglesOnARealPart)
{
    const auto mesh = fouraxistest::packagedStl(kParts[0]);
    if (!mesh)
        GTEST_SKIP() << kParts[0] << " is not installed (occt-misc)";
    const auto g = buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
    const auto lying = withLyingNodes(g);
    const ToolBody tool = flatTool();
    auto poses = fouraxistest::posesNearSurface(g, 21, 120, 4);
    const auto around = fouraxistest::posesAround(g, 22, 60, 0, g.maxRadius + 5);
    poses.insert(poses.end(), around.begin(), around.end());
    fouraxistest::Seeded random(23);
    int hits = 0, misses = 0, poseDiffers = 0, blocked = 0, clear = 0, moveDiffers = 0;
    for (const MachinePose &m : poses) {
        const PlanningToolPose pose = fouraxis::planningToolPoseFromMachine(m);
        for (const double c : {0.0, 0.5}) {
            const bool brute = bruteCollides(g, tool, pose, c);
            ASSERT_EQ(fouraxis::toolPoseCollides(g, tool, pose, c), brute);
            poseDiffers += fouraxis::toolPoseCollides(lying, tool, pose, c) != brute;
            (brute ? hits : misses) += 1;
        }
        const Vec3 tip1{pose.tip[0] + random.uniform(-5, 5), pose.tip[1] + random.uniform(-5, 5),
                        pose.tip[2] + random.uniform(-5, 5)};
        const double end[3] = {tip1.x, tip1.y, tip1.z};
        const bool brute = bruteTranslationClear(g, tool, pose, tip1);
        ASSERT_EQ(fouraxis::checkTranslationSweep(g, tool, pose, end, 0), brute);
        moveDiffers += fouraxis::checkTranslationSweep(lying, tool, pose, end, 0) != brute;
        (brute ? clear : blocked) += 1;
        // No sample of a move found clear touches the part.
        if (brute) {
            for (int k = 0; k <= 20; ++k) {
                PlanningToolPose at = pose;
                for (int i = 0; i < 3; ++i)
                    at.tip[i] += (end[i] - pose.tip[i]) * k / 20;
                ASSERT_FALSE(bruteCollides(g, tool, at, 0));
            }
        }
    }
    EXPECT_GT(hits, 40);
    EXPECT_GT(misses, 40);
    EXPECT_GT(clear, 20);
    EXPECT_GT(blocked, 20);
    EXPECT_GT(poseDiffers, 0);
    EXPECT_GT(moveDiffers, 0);
}

// One walk answering two clearances must answer each as its own walk would: the bisection
// of a sweep reads the inner answer as a collision and the outer one as its proof.
TEST(ClearanceTraversals, APoseQueriedAtTwoClearancesAnswersAsTwoQueries)
{
    const auto mesh = fouraxistest::packagedStl(kParts[0]);
    if (!mesh)
        GTEST_SKIP() << kParts[0] << " is not installed (occt-misc)";
    const auto g = buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
    ToolBody ball = tridexel::CutterShape{tridexel::TaperedBallEnd, 1, 2, 6, 35, 20, 5};
    ball.holderDiameter = 16;
    ball.holderLength = 10;
    auto poses = fouraxistest::posesNearSurface(g, 31, 100, 4);
    const auto around = fouraxistest::posesAround(g, 32, 60, 0, g.maxRadius + 5);
    poses.insert(poses.end(), around.begin(), around.end());
    // Pairs as the bisection asks them, a wide and a narrow growth, and one the other way round.
    const std::pair<double, double> pairs[] = {{0, 0.05}, {0, 2.5}, {0.5, 0.5}, {0.3, 0}};
    int onlyOuter = 0, inner = 0, neither = 0;
    for (const ToolBody &tool : {flatTool(), ball}) {
        const ToolSolid solid = makeToolSolid(tool);
        for (const MachinePose &m : poses) {
            const PlanningToolPose pose = fouraxis::planningToolPoseFromMachine(m);
            for (const auto &[a, b] : pairs) {
                const bool bruteInner = bruteCollides(g, tool, pose, a);
                const bool bruteOuter = bruteCollides(g, tool, pose, b);
                const PoseCollisions hits = solidPoseCollidesTwice(
                    g, solid, pose, a, b, fouraxis::kContactTolerance);
                ASSERT_EQ(hits.inner, bruteInner) << a << " " << b;
                if (!bruteInner)
                    ASSERT_EQ(hits.outer, bruteOuter) << a << " " << b;
                onlyOuter += !bruteInner && bruteOuter;
                inner += bruteInner;
                neither += !bruteInner && !bruteOuter;
            }
        }
    }
    EXPECT_GT(onlyOuter, 20);
    EXPECT_GT(inner, 20);
    EXPECT_GT(neither, 20);
}

TEST(ClearanceTraversals, BisectionOfAStandingMoveAndOfNoBudget)
{
    const auto mesh = fouraxistest::deepSlotBlock();
    const auto g = buildMeshCollisionGeometry(mesh, fouraxis::identityPlanningTransform());
    const ToolBody tool = flatTool();
    PlanningToolPose standing;
    standing.tip[2] = 20;
    const MotionModel still = [&standing](double) { return standing; };
    // Equal ends: the bound is the growth alone, one clear midpoint proves it.
    CertifyState state;
    state.budget = 10;
    EXPECT_TRUE(certifySweepInterval(g, tool, still, 50, 0, 0, 0, state, 0, 1, 0));
    EXPECT_EQ(state.count, 1u);
    EXPECT_FALSE(state.undecided);
    // No budget: unfinished before any test, not a collision.
    CertifyState none;
    EXPECT_FALSE(certifySweepInterval(g, tool, still, 50, 0, 0, 0, none, 0, 1, 0));
    EXPECT_EQ(none.count, 0u);
    EXPECT_TRUE(none.undecided);
    // A midpoint in contact is a proved collision, flag clear.
    PlanningToolPose inside;
    inside.tip[0] = 15;
    inside.tip[2] = -5;
    const MotionModel buried = [&inside](double) { return inside; };
    CertifyState hit;
    hit.budget = 10;
    EXPECT_FALSE(certifySweepInterval(g, tool, buried, 50, 0, 0, 0, hit, 0, 1, 0));
    EXPECT_FALSE(hit.undecided);
}

// A move whose bound misses what lies between its midpoints: the tree of grown contacts fits
// (the middle alone touches, its halves are clear), so the answer rests on the midpoints'
// own tests, as the bisection's does.
TEST(ClearanceTraversals, MoveProofReadsTheMidpointsOfATreeThatFits)
{
    const auto mesh = fouraxistest::deepSlotBlock();
    const auto g = buildMeshCollisionGeometry(mesh, fouraxis::identityPlanningTransform());
    const ToolBody tool = flatTool();
    PlanningToolPose standing, inside;
    standing.tip[2] = 20;
    inside.tip[0] = 15;
    inside.tip[2] = -5;
    for (const double at : {0.5, 0.25, 0.625}) {
        const MotionModel blinking = [&, at](double s) { return s == at ? inside : standing; };
        for (const std::uint64_t budget : {3, 5, 64}) {
            CertifyState state;
            state.budget = budget;
            const bool expected =
                certifySweepInterval(g, tool, blinking, 50, 0, 0, 0, state, 0, 1, 0);
            // The middle itself touches: refused.
            EXPECT_TRUE(at != 0.5 || !expected);
            EXPECT_EQ(certifyMove(g, tool, blinking, 50, 0, 0, 0, budget), expected)
                << at << " " << budget;
        }
    }
}

// A query that tries an earlier contact's triangle first answers as the walk, on a true
// tree and on one whose nodes lie (where a triangle that touches may lie on a branch the
// walk never takes): whatever triangle it is handed, and chained as a bisection chains it.
TEST(ClearanceTraversals, AWitnessedQueryAnswersAsTheWalk)
{
    const auto mesh = fouraxistest::packagedStl(kParts[0]);
    if (!mesh)
        GTEST_SKIP() << kParts[0] << " is not installed (occt-misc)";
    const auto g = buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
    const auto lying = withLyingNodes(g);
    const ToolSolid solid = makeToolSolid(flatTool());
    const auto poses = fouraxistest::posesNearSurface(g, 51, 150, 3);
    fouraxistest::Seeded random(52);
    int hits = 0, misses = 0, hiddenHits = 0;
    for (const MeshCollisionGeometry *tree : {&g, &lying}) {
        std::uint64_t chained = std::numeric_limits<std::uint64_t>::max();
        for (const MachinePose &m : poses) {
            const PlanningToolPose pose = fouraxis::planningToolPoseFromMachine(m);
            for (const double c : {0.0, 0.3}) {
                const bool walk = solidPoseCollides(*tree, solid, pose, c,
                                                    fouraxis::kContactTolerance);
                (walk ? hits : misses) += 1;
                // A triangle that touches, found without the tree, and any other.
                const PoseFrame frame = makePoseFrame(pose);
                std::uint64_t touching = std::numeric_limits<std::uint64_t>::max();
                for (std::uint64_t t = 0; t < tree->triangles.size() && touching > t; ++t) {
                    const auto &v = tree->triangles[t].v;
                    const Vec3 tri[3] = {vec(v[0]), vec(v[1]), vec(v[2])};
                    if (triangleTouchesTool(solid, frame, tri, c, fouraxis::kContactTolerance))
                        touching = t;
                }
                hiddenHits += !walk && touching < tree->triangles.size();
                const std::uint64_t any =
                    std::uint64_t(random.uniform(0, double(tree->triangles.size()) - 1e-9));
                std::uint64_t handed[] = {std::numeric_limits<std::uint64_t>::max(), any,
                                          touching};
                for (std::uint64_t &witness : handed) {
                    const std::uint64_t was = witness;
                    ASSERT_EQ(solidPoseCollidesWitnessed(*tree, solid, pose, c,
                                                         fouraxis::kContactTolerance, witness),
                              walk)
                        << "witness " << was;
                }
                ASSERT_EQ(solidPoseCollidesWitnessed(*tree, solid, pose, c,
                                                     fouraxis::kContactTolerance, chained),
                          walk);
            }
        }
    }
    EXPECT_GT(hits, 20);
    EXPECT_GT(misses, 20);
    // Contacts the lying tree hides: a witness taken without its branch's tests would show
    // them.
    EXPECT_GT(hiddenHits, 5);
}

// The move's proof with its tree of grown contacts judged first answers as the bisection
// does at every budget, round the budgets where the bisection's tree just fits or just
// does not, and where the bisection stops at a contact or at its depth.
TEST(ClearanceTraversals, MoveProofAnswersAsTheBisectionAtEveryBudget)
{
    const auto mesh = fouraxistest::packagedStl(kParts[0]);
    if (!mesh)
        GTEST_SKIP() << kParts[0] << " is not installed (occt-misc)";
    const auto g = buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
    ToolBody ball = tridexel::CutterShape{tridexel::TaperedBallEnd, 1, 2, 6, 35, 20, 5};
    ball.holderDiameter = 16;
    ball.holderLength = 10;
    fouraxistest::Seeded random(41);
    int proven = 0, split = 0, refused = 0;
    for (const ToolBody &tool : {flatTool(), ball}) {
        const ToolSolid solid = makeToolSolid(tool);
        const fouraxis::MachinePoseContext context{g, tool};
        for (const MachinePose &p0 : fouraxistest::posesNearSurface(g, 43, 2000, 1)) {
            const double reach = random.uniform(0.01, 4);
            const MachinePose p1{p0.x + random.uniform(-reach, reach),
                                 p0.y + random.uniform(-reach, reach),
                                 p0.z + random.uniform(-reach, reach),
                                 p0.a + random.uniform(-10 * reach, 10 * reach)};
            if (fouraxis::machinePoseCollides(context, p0, 0) ||
                fouraxis::machinePoseCollides(context, p1, 0))
                continue;
            const MotionModel motion = [&p0, &p1](double s) {
                return fouraxis::interpolateMachineMove(p0, p1, s);
            };
            const double turn = (p1.a - p0.a) * 3.14159265358979323846 / 180.0;
            const double chord = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) +
                                           (p1.y - p0.y) * (p1.y - p0.y) +
                                           (p1.z - p0.z) * (p1.z - p0.z));
            const double c = random.uniform(0, 1) < 0.5 ? 0.0 : 0.05;
            const double reference =
                std::hypot(c + solid.top, solid.inflation(c) + solid.widest) +
                std::max(std::hypot(p0.y, p0.z), std::hypot(p1.y, p1.z));
            CertifyState whole;
            whole.budget = 1024;
            const bool provable =
                certifySweepInterval(g, tool, motion, reference, chord, turn, c, whole, 0, 1, 0);
            proven += provable;
            split += provable && whole.count > 2;
            refused += !provable && !whole.undecided;
            const std::uint64_t size = whole.count;
            for (const std::uint64_t budget :
                 {std::uint64_t(0), std::uint64_t(1), std::uint64_t(2), std::uint64_t(3),
                  size > 0 ? size - 1 : 0, size, size + 1, std::uint64_t(64)}) {
                CertifyState state;
                state.budget = budget;
                const bool expected = certifySweepInterval(g, tool, motion, reference, chord,
                                                           turn, c, state, 0, 1, 0);
                ASSERT_EQ(certifyMove(g, tool, motion, reference, chord, turn, c, budget),
                          expected)
                    << "budget " << budget << " of a tree of " << size;
            }
        }
    }
    EXPECT_GT(proven, 10);
    EXPECT_GT(split, 5);
    EXPECT_GT(refused, 5);
}

} // namespace
