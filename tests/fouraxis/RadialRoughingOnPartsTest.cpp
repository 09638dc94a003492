#include "CombinedProgramChecks.h"
#include "FourAxisFixtures.h"
#include "RoughStockSweep.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/internal/SweepChecks.h>
#include <fouraxis/collision/internal/ToolPoseQuery.h>
#include <fouraxis/combine/FourAxisProgramCombination.h>
#include <fouraxis/job/RoughStage.h>
#include <fouraxis/radial/internal/FourAxisGcode.h>
#include <fouraxis/radial/internal/PlanningFrame.h>
#include <fouraxis/radial/internal/RadialRoughing.h>
#include <fouraxis/radial/internal/SliceLayers.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace radialroughingonparts_cases {

using fouraxis::MeshTriangle;
using fouraxis::PlannerMesh;
using namespace fouraxis::radial;

constexpr double kPi = 3.14159265358979323846;

struct RealPart
{
    const char *file;
};

std::ostream &operator<<(std::ostream &out, const RealPart &part)
{
    return out << part.file;
}

PlannerMesh plannerMeshOf(const std::vector<MeshTriangle> &triangles)
{
    PlannerMesh mesh;
    mesh.triangles = triangles;
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    return mesh;
}

// The rough stage's record with a 6 mm flat rough tool, turned about the part's X axis.
PlannerParams roughStageParams()
{
    PlannerParams p;
    p.finishing_tool = tridexel::CutterShape{tridexel::BallEnd, 1, 0.4, 0.4, 20, 20, 0};
    p.roughing_tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 6, 6, 40, 20, 0};
    p.layer_height_mm = 1.0f;
    p.atomic_spacing_mm = 0.2f;
    p.tool_tip_radius_mm = 0.2f;
    p.tool_shank_radius_mm = 0.2f;
    p.roughing_tool_radius_mm = 3.0f;
    p.minimum_tool_length_mm = 0.001f;
    p.tool_length_mm = 20.0f;
    p.retract_distance_mm = 35.0f;
    p.geometry_tolerance_mm = 0.0001f;
    p.feed_rate_mm_per_min = 1200.0f;
    p.roughing_strategy = RoughingStrategy::Axial;
    p.cylinder_stock_radius_mm = 0.0f;
    p.roughing_finish_allowance_mm = 0.5f;
    p.roughing_stepover_mm = 2.0f;
    p.roughing_segment_spacing_mm = 1.0f;
    p.RoughingEndTurnExtension = 1.0f;
    p.roughing_safe_clearance_mm = 1.0f;
    p.SliceDirection = {1.0f, 0.0f, 0.0f};
    return validateSliceDirection(p);
}

fouraxis::PlanningTransform transformOf(const PlannerResult &result)
{
    fouraxis::PlanningTransform t{};
    for (std::size_t i = 0; i < 9; ++i)
        t[i] = result.planning_rotation[i];
    for (std::size_t i = 0; i < 3; ++i)
        t[9 + i] = result.planning_translation[i];
    return t;
}

// Independent of the clearance tree: the flat tool's solid as a cylinder from the tip out along
// its axis to the overall length, grown by the clearance, against every triangle. A triangle
// clipped to the cylinder's slab is a convex polygon; it meets the solid when the axis line
// pierces it or one of its edges comes within the radius of the line.
struct Cylinder
{
    double tip[3];
    double axis[3];
    double length;
    double radius;
};

double dot3(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double segmentLineDistance(const double *p, const double *q, const Cylinder &c)
{
    // Perpendicular distance to the axis line is convex along the segment: ternary search.
    auto at = [&](double t) {
        double v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = p[i] + t * (q[i] - p[i]) - c.tip[i];
        const double s = dot3(v, c.axis);
        return std::sqrt(std::max(0.0, dot3(v, v) - s * s));
    };
    double lo = 0, hi = 1;
    for (int k = 0; k < 60; ++k) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (at(m1) < at(m2))
            hi = m2;
        else
            lo = m1;
    }
    return std::min({at(0), at(1), at((lo + hi) / 2)});
}

bool triangleMeetsCylinder(const double tri[3][3], const Cylinder &c)
{
    // Clip against 0 <= s <= length along the axis.
    std::vector<std::array<double, 3>> poly;
    for (int i = 0; i < 3; ++i)
        poly.push_back({tri[i][0], tri[i][1], tri[i][2]});
    auto clip = [&](double sign, double limit) {
        std::vector<std::array<double, 3>> out;
        auto value = [&](const std::array<double, 3> &v) {
            const double d[3] = {v[0] - c.tip[0], v[1] - c.tip[1], v[2] - c.tip[2]};
            return sign * (dot3(d, c.axis) - limit);
        };
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const auto &a = poly[i];
            const auto &b = poly[(i + 1) % poly.size()];
            const double va = value(a), vb = value(b);
            if (va <= 0)
                out.push_back(a);
            if ((va < 0 && vb > 0) || (va > 0 && vb < 0)) {
                const double t = va / (va - vb);
                out.push_back(
                    {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
            }
        }
        poly = out;
    };
    clip(-1.0, 0.0);
    if (poly.empty())
        return false;
    clip(1.0, c.length);
    if (poly.empty())
        return false;
    for (std::size_t i = 0; i < poly.size(); ++i)
        if (segmentLineDistance(poly[i].data(), poly[(i + 1) % poly.size()].data(), c) < c.radius)
            return true;
    // Does the axis line pierce the polygon's plane inside it?
    const double e1[3] = {tri[1][0] - tri[0][0], tri[1][1] - tri[0][1], tri[1][2] - tri[0][2]};
    const double e2[3] = {tri[2][0] - tri[0][0], tri[2][1] - tri[0][1], tri[2][2] - tri[0][2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    const double den = dot3(n, c.axis);
    if (std::fabs(den) < 1e-12)
        return false;
    const double w[3] = {tri[0][0] - c.tip[0], tri[0][1] - c.tip[1], tri[0][2] - c.tip[2]};
    const double s = dot3(n, w) / den;
    if (s < 0 || s > c.length)
        return false;
    const double x[3] = {c.tip[0] + s * c.axis[0], c.tip[1] + s * c.axis[1],
                         c.tip[2] + s * c.axis[2]};
    int sign = 0;
    for (int i = 0; i < 3; ++i) {
        const double *a = tri[i];
        const double *b = tri[(i + 1) % 3];
        const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double ax[3] = {x[0] - a[0], x[1] - a[1], x[2] - a[2]};
        const double cr[3] = {ab[1] * ax[2] - ab[2] * ax[1], ab[2] * ax[0] - ab[0] * ax[2],
                              ab[0] * ax[1] - ab[1] * ax[0]};
        const int si = dot3(cr, n) >= 0 ? 1 : -1;
        if (sign == 0)
            sign = si;
        else if (si != sign)
            return false;
    }
    return true;
}

struct Planned
{
    PlannerParams params;
    PlannerResult result;
    fouraxis::MeshCollisionGeometry geometry;
    std::string program;
};

const Planned *planned(const std::string &file)
{
    static std::map<std::string, Planned> cache;
    auto found = cache.find(file);
    if (found != cache.end())
        return &found->second;
    const auto triangles = fouraxistest::packagedPart(file);
    if (!triangles)
        return nullptr;
    Planned p;
    p.params = roughStageParams();
    p.result = planRadialRoughing(p.params, plannerMeshOf(*triangles));
    p.geometry = fouraxis::buildMeshCollisionGeometry(*triangles, transformOf(p.result));
    p.program = fourAxisGcodeText(p.result, p.params, "rough.nc", PathKind::Roughing, true);
    return &cache.emplace(file, std::move(p)).first->second;
}

class RadialRoughingOnParts : public ::testing::TestWithParam<RealPart>
{
protected:
    const Planned *part()
    {
        const Planned *p = planned(GetParam().file);
        if (!p)
            ADD_FAILURE() << "missing packaged part " << GetParam().file;
        return p;
    }
};

fouraxis::PlanningToolPose toolPoseOf(const ToolPose &pose)
{
    fouraxis::PlanningToolPose t;
    for (std::size_t i = 0; i < 3; ++i) {
        t.tip[i] = pose.cl[i];
        t.axis[i] = pose.dir[i];
    }
    return t;
}

TEST_P(RadialRoughingOnParts, EveryPoseClearsThePartPlusAllowance)
{
    const Planned *p = part();
    if (!p)
        return;
    const double allowance = p->params.roughing_finish_allowance_mm;
    const fouraxis::ToolBody tool(p->params.roughing_tool);
    std::size_t cuts = 0;
    for (const ToolPose &pose : p->result.poses) {
        cuts += pose.motion == MotionKind::Cut ? 1 : 0;
        ASSERT_FALSE(
            fouraxis::toolPoseCollides(p->geometry, tool, toolPoseOf(pose), allowance - 0.05))
            << "cut pose at " << pose.cl[0] << ", " << pose.cl[1] << ", " << pose.cl[2];
    }
    EXPECT_GT(cuts, 100u);
}

TEST_P(RadialRoughingOnParts, BruteForceOverTrianglesAgrees)
{
    const Planned *p = part();
    if (!p)
        return;
    const double allowance = p->params.roughing_finish_allowance_mm;
    std::vector<const ToolPose *> cuts;
    for (const ToolPose &pose : p->result.poses)
        if (pose.motion == MotionKind::Cut)
            cuts.push_back(&pose);
    // A spread sample keeps the CPU time small; every pose goes through the tree test above.
    const std::size_t stride = std::max<std::size_t>(1, cuts.size() / 400);
    std::size_t tested = 0;
    for (std::size_t k = 0; k < cuts.size(); k += stride) {
        const ToolPose &pose = *cuts[k];
        Cylinder c{{pose.cl[0], pose.cl[1], pose.cl[2]},
                   {pose.dir[0], pose.dir[1], pose.dir[2]},
                   p->params.roughing_tool.overallLength,
                   p->params.roughing_tool.tipDiameter / 2 + allowance - 0.05};
        const double l = std::sqrt(dot3(c.axis, c.axis));
        for (double &a : c.axis)
            a /= l;
        for (const auto &t : p->geometry.triangles)
            ASSERT_FALSE(triangleMeetsCylinder(t.v, c))
                << "cut pose at " << pose.cl[0] << ", " << pose.cl[1] << ", " << pose.cl[2];
        ++tested;
    }
    EXPECT_GT(tested, 50u);
}

TEST_P(RadialRoughingOnParts, RadiusLayersStepDownByTheStepover)
{
    const Planned *p = part();
    if (!p)
        return;
    const float stock = p->result.cylinder_stock_radius_mm;
    const float step = p->params.roughing_stepover_mm;
    std::int32_t deepest = -1;
    std::set<std::int32_t> radii;
    for (const ToolPose &pose : p->result.poses) {
        if (pose.motion != MotionKind::Cut)
            continue;
        ASSERT_GE(pose.radial_layer, 0);
        // Each layer's radius is the stock's less a whole number of stepovers; the plunge from
        // the layer above passes between.
        const float r = std::hypot(pose.cl[0], pose.cl[1]);
        const float layer = stock - float(pose.radial_layer) * step;
        ASSERT_GE(r, layer - 2e-3f);
        ASSERT_LE(r, layer + step + 2e-3f);
        if (r < layer + 2e-3f)
            radii.insert(pose.radial_layer);
        deepest = std::max(deepest, pose.radial_layer);
    }
    EXPECT_EQ(std::uint64_t(deepest + 1), p->result.roughing_radial_layer_count);
    // Every layer from the stock surface down is cut at its own radius.
    EXPECT_EQ(radii.size(), std::size_t(deepest + 1));
    EXPECT_GE(p->result.roughing_radial_layer_count, 3u);
}

// Wherever the part leaves room one stepover below the depth the cuts reached at a spot, the
// roughing has not reached the stock there. The planner reads the part as the largest radius
// under the tool's angular footprint (a wedge that widens outwards), so room means: a tool that
// deep is clear at every angle across that wedge, widened by half a column (the next layer's
// columns lie elsewhere), with the allowance and a guard.
TEST_P(RadialRoughingOnParts, TheWholeStockIsReached)
{
    const Planned *p = part();
    if (!p)
        return;
    EXPECT_EQ(p->result.roughing_unreachable_cell_count, 0u);
    const auto &slices = p->result.slices;
    const double z0 = slices.front().height, z1 = slices.back().height;
    const double k = p->params.roughing_tool_radius_mm;
    const int zBins = 24, aBins = 90;
    auto zAt = [&](int zi) { return z0 + (zi + 0.5) * (z1 - z0) / zBins; };
    auto aAt = [&](int ai) { return (ai + 0.5) * 2 * kPi / aBins; };
    // The depth the flat bottoms of the cuts reached at each spot.
    std::vector<double> reach(std::size_t(zBins * aBins), INFINITY);
    auto cutAt = [&](double z, double angle, double r) {
        for (int zi = 0; zi < zBins; ++zi) {
            const double dz = zAt(zi) - z;
            if (std::fabs(dz) > k)
                continue;
            for (int ai = 0; ai < aBins; ++ai) {
                const double d = std::remainder(aAt(ai) - angle, 2 * kPi);
                if (std::fabs(d) >= kPi / 2)
                    continue;
                const double lateral = r * std::tan(d);
                if (lateral * lateral + dz * dz > k * k)
                    continue;
                double &best = reach[std::size_t(zi * aBins + ai)];
                best = std::min(best, r / std::cos(d));
            }
        }
    };
    const auto &poses = p->result.poses;
    for (std::size_t i = 1; i < poses.size(); ++i) {
        const ToolPose &a = poses[i - 1], &b = poses[i];
        if (b.motion != MotionKind::Cut || a.motion != MotionKind::Cut)
            continue;
        const double ra = std::hypot(a.cl[0], a.cl[1]), rb = std::hypot(b.cl[0], b.cl[1]);
        const double turn = double(b.angle_unwrapped) - a.angle_unwrapped;
        const int n = std::max(1, int(std::ceil(std::max(std::fabs(double(b.cl[2]) - a.cl[2]),
                                                         std::fabs(turn) * std::max(ra, rb)) /
                                                0.5)));
        for (int s = 0; s <= n; ++s) {
            const double f = double(s) / n;
            cutAt(a.cl[2] + f * (double(b.cl[2]) - a.cl[2]), a.angle_unwrapped + f * turn,
                  ra + f * (rb - ra));
        }
    }
    const fouraxis::ToolBody tool(p->params.roughing_tool);
    const double allowance = p->params.roughing_finish_allowance_mm;
    int probed = 0;
    for (int zi = 0; zi < zBins; ++zi)
        for (int ai = 0; ai < aBins; ++ai) {
            const double r = reach[std::size_t(zi * aBins + ai)];
            const double depth = std::isfinite(r) ? r - p->params.roughing_stepover_mm - 0.2
                                                  : p->result.cylinder_stock_radius_mm;
            if (depth <= k)
                continue;
            const double wedge = std::min(kPi / 2, (k + allowance + k / 2 + 0.5) / depth);
            bool touches = false;
            for (int w = -8; w <= 8 && !touches; ++w) {
                const double a = aAt(ai) + wedge * w / 8;
                fouraxis::PlanningToolPose t;
                t.tip[0] = depth * std::cos(a);
                t.tip[1] = depth * std::sin(a);
                t.tip[2] = zAt(zi);
                t.axis[0] = std::cos(a);
                t.axis[1] = std::sin(a);
                t.axis[2] = 0;
                touches = fouraxis::toolPoseCollides(p->geometry, tool, t, allowance + 0.3);
            }
            ++probed;
            EXPECT_TRUE(touches) << "stock left at z " << zAt(zi) << ", A " << aAt(ai) * 180 / kPi
                                 << ", cut down to " << r;
        }
    EXPECT_GT(probed, zBins * aBins / 2);
}

struct Move
{
    bool rapid;
    double x, y, z, a;
};

std::vector<Move> movesOf(const std::string &program, std::string *first = nullptr)
{
    std::vector<Move> moves;
    std::istringstream in(program);
    std::string line;
    Move m{};
    while (std::getline(in, line)) {
        if (line.rfind("G0", 0) != 0 && line.rfind("G1", 0) != 0)
            continue;
        if (first && first->empty())
            *first = line;
        m.rapid = line[1] == '0';
        std::istringstream words(line.substr(2));
        std::string w;
        while (words >> w) {
            const double v = std::stod(w.substr(1));
            switch (w[0]) {
            case 'X':
                m.x = v;
                break;
            case 'Y':
                m.y = v;
                break;
            case 'Z':
                m.z = v;
                break;
            case 'A':
                m.a = v;
                break;
            default:
                break;
            }
        }
        moves.push_back(m);
    }
    return moves;
}

// The program's own moves, read back as machine XYZA, never touch the part plus most of the
// allowance: each is proven clear or left undecided by the certified sweep, never in contact.
TEST_P(RadialRoughingOnParts, WrittenMovesStayClear)
{
    const Planned *p = part();
    if (!p)
        return;
    const std::vector<Move> moves = movesOf(p->program);
    const fouraxis::ToolBody tool(p->params.roughing_tool);
    const std::size_t stride = std::max<std::size_t>(1, moves.size() / 300);
    std::size_t proven = 0, checked = 0;
    for (std::size_t i = 1; i < moves.size(); i += stride) {
        const fouraxis::MachinePose a{moves[i - 1].x, moves[i - 1].y, moves[i - 1].z,
                                      moves[i - 1].a};
        const fouraxis::MachinePose b{moves[i].x, moves[i].y, moves[i].z, moves[i].a};
        const auto r = fouraxis::checkSweepClearance(p->geometry, tool, a, b, 256,
                                                     p->params.roughing_finish_allowance_mm * 0.5);
        ASSERT_NE(r.status, fouraxis::SweepCollision) << "move " << i;
        proven += r.status == fouraxis::SweepClear ? 1 : 0;
        ++checked;
    }
    EXPECT_GT(proven, checked / 2);
}

TEST_P(RadialRoughingOnParts, ProgramIsTheRoughStagesForm)
{
    const Planned *p = part();
    if (!p)
        return;
    std::string first;
    const std::vector<Move> moves = movesOf(p->program, &first);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(first.rfind("G0 X", 0), 0u);
    for (const char *word : {" X", " Y", " Z", " A"})
        EXPECT_NE(first.find(word), std::string::npos) << first;
    EXPECT_EQ(p->program.substr(p->program.size() - 4), "M30\n");
    std::size_t feeds = 0;
    std::istringstream lines(p->program);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("G", 0) == 0 && line.find(" F") != std::string::npos)
            ++feeds;
    EXPECT_EQ(feeds, 1u);
    for (std::size_t i = 1; i < moves.size(); ++i)
        ASSERT_LE(std::fabs(moves[i].a - moves[i - 1].a), 2.0 + 1e-4) << "line " << i;
}

// A rapid never ends inside stock the layer above has not cut: every run of G0 lines ends at
// least one stepover above where the following G1 cuts (the stock surface for the first layer).
TEST_P(RadialRoughingOnParts, NoRapidEndsBelowTheLayerAbove)
{
    const Planned *p = part();
    if (!p)
        return;
    const std::vector<Move> moves = movesOf(p->program);
    const double stock = p->result.cylinder_stock_radius_mm;
    const double step = p->params.roughing_stepover_mm;
    std::vector<double> pending;
    std::size_t checked = 0;
    for (const Move &m : moves) {
        const double r = std::hypot(m.y, m.z);
        if (m.rapid) {
            pending.push_back(r);
            continue;
        }
        for (const double g : pending) {
            ASSERT_GE(g, std::min(r + step, stock) - 2e-3)
                << "rapid down to " << g << " before a cut at " << r;
            ++checked;
        }
        pending.clear();
    }
    EXPECT_GT(checked, 0u);
}

// Cut in order from the whole stock by the test's own sweep (planes 0.5 mm apart, rays a degree
// apart), no rapid of the program meets material its earlier cuts left: a way down ends where
// the stock really was cleared, not where a layer above would have cleared it.
TEST_P(RadialRoughingOnParts, NoRapidMeetsStockTheEarlierCutsLeft)
{
    const Planned *p = part();
    if (!p)
        return;
    double lo = 1e9, hi = -1e9;
    for (const auto &t : p->geometry.triangles)
        for (const auto &v : t.v) {
            lo = std::min(lo, v[2]);
            hi = std::max(hi, v[2]);
        }
    const double reach = p->params.roughing_tool.tipDiameter / 2;
    std::vector<double> heights;
    for (double z = lo - reach; z <= hi + reach; z += 0.5)
        heights.push_back(z);
    const fouraxistest::SweepTool tool{reach, p->params.roughing_tool.overallLength, false};
    fouraxistest::SweptStock stock = fouraxistest::sweepRoughProgram(
        "", tool, p->result.cylinder_stock_radius_mm, heights, kPi / 180);
    const auto contacts = fouraxistest::cutProgramFromStock(stock, p->program, tool);
    std::ostringstream text;
    for (std::size_t i = 0; i < contacts.size() && i < 5; ++i)
        text << "move " << contacts[i].move << " at X" << contacts[i].at.x << " Y"
             << contacts[i].at.y << " Z" << contacts[i].at.z << " A" << contacts[i].at.a
             << " meets " << contacts[i].depth << " mm\n";
    EXPECT_EQ(contacts.size(), 0u) << text.str();
    EXPECT_GT(stock.samples, 1000u);
}

// The flat tool grown by `left` all round, as an FCL stack inside the grown solid (its rounded
// bottom edge as thin cylinders), measured from a tip `left` below the tool's own.
fouraxistest::FclReference::ToolStack grownFlat(double radius, double length, double left)
{
    fouraxistest::FclReference::ToolStack stack;
    stack.cylinders.push_back({left, left + length, radius + left});
    constexpr int kSlices = 8;
    for (int i = 0; i < kSlices; ++i) {
        const double t0 = left * i / kSlices, t1 = left * (i + 1) / kSlices;
        stack.cylinders.push_back(
            {left - t1, left - t0, radius + std::sqrt(std::max(0.0, left * left - t1 * t1))});
    }
    stack.boundRadius = radius + left;
    stack.boundLength = length + left;
    return stack;
}

// Placements of the program's feed moves (every 0.1 mm of the tip and 0.5 degrees) at which
// FCL finds the part within `left` of the flat tool.
std::size_t feedPlacementsNearerThan(const std::string &program,
                                     const fouraxistest::FclReference &fcl, double radius,
                                     double length, double left)
{
    const auto stack = grownFlat(radius, length, left);
    const auto moves = fouraxistest::readMachineMoves(program);
    std::size_t near = 0;
    for (std::size_t k = 1; k < moves.size(); ++k) {
        const auto &p = moves[k - 1], &q = moves[k];
        if (q.rapid)
            continue;
        const double chord = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                                       (q.z - p.z) * (q.z - p.z));
        const int n = std::max({1, int(std::ceil(chord / 0.1)),
                                int(std::ceil(std::fabs(q.a - p.a) / 0.5))});
        for (int i = 1; i <= n; ++i) {
            const double s = double(i) / n;
            auto pose = fouraxistest::planningPoseOfMachine(
                p.x + s * (q.x - p.x), p.y + s * (q.y - p.y), p.z + s * (q.z - p.z),
                p.a + s * (q.a - p.a));
            for (int c = 0; c < 3; ++c)
                pose.tip[std::size_t(c)] -= left * pose.axis[std::size_t(c)];
            near += fcl.collidesStack(stack, pose) ? 1 : 0;
        }
    }
    return near;
}

// The roughing leaves its allowance on the part: FCL finds the part nowhere within the
// allowance (less 0.01 mm) of the tool along the program's feed moves. The same check finds
// the part within the whole allowance and a little more, so it can fail.
TEST_P(RadialRoughingOnParts, FeedMovesLeaveTheAllowanceByFcl)
{
    const Planned *p = part();
    if (!p)
        return;
    const fouraxistest::FclReference fcl(p->geometry);
    const double radius = p->params.roughing_tool.tipDiameter / 2;
    const double length = p->params.roughing_tool.overallLength;
    const double allowance = p->params.roughing_finish_allowance_mm;
    EXPECT_EQ(feedPlacementsNearerThan(p->program, fcl, radius, length, allowance - 0.01), 0u);
    EXPECT_GT(feedPlacementsNearerThan(p->program, fcl, radius, length, allowance + 0.2), 0u);
}

// The rough stage as the job runs it with its own defaults (a 3.175 mm flat, layers and steps
// 0.5 mm, 0.2 mm allowance) on the sculpted head scaled to 39 mm across, whose ridges leave
// stock no layer above reached: no rapid of its program meets material, by the test's sweep
// from the whole stock, and FCL finds the part nowhere within the allowance of its feed moves.
TEST(RoughStageOnTheHead, RapidsRunThroughCutStockAndFeedsLeaveTheAllowance)
{
    auto triangles = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/head.stl");
    if (!triangles)
        GTEST_SKIP() << "head.stl is not installed (occt-misc)";
    for (MeshTriangle &t : *triangles)
        for (auto &c : t.corners)
            for (float &v : c)
                v *= 0.1f;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    fouraxis::RestParams rest;
    rest.roughTool = fouraxis::makeToolShape(tridexel::FlatEnd, 3.175, 3.175, 200, 0);
    rest.middleTool = rest.roughTool;
    const auto finish = fouraxis::makeToolShape(tridexel::TaperedBallEnd, 0.2, 3.175, 200, 30);
    const auto roughed = fouraxis::runFourAxisRoughStage(
        plannerMeshOf(*triangles), {1.0f, 0.0f, 0.0f}, 0.5f, rest, finish,
        folder.path().toStdString() + "/rough");
    std::ifstream in(roughed.programPath);
    const std::string program((std::istreambuf_iterator<char>(in)), {});
    const auto geometry = fouraxis::buildMeshCollisionGeometry(*triangles, roughed.frame);
    double lo = 1e9, hi = -1e9;
    for (const auto &t : geometry.triangles)
        for (const auto &v : t.v) {
            lo = std::min(lo, v[2]);
            hi = std::max(hi, v[2]);
        }
    const double radius = rest.roughTool.tipDiameter / 2;
    std::vector<double> heights;
    for (double z = lo - radius; z <= hi + radius; z += 0.5)
        heights.push_back(z);
    const fouraxistest::SweepTool tool{radius, rest.roughTool.overallLength, false};
    fouraxistest::SweptStock stock =
        fouraxistest::sweepRoughProgram("", tool, roughed.stockRadius, heights, kPi / 180);
    const auto contacts = fouraxistest::cutProgramFromStock(stock, program, tool);
    std::set<std::size_t> rapids;
    for (const auto &c : contacts)
        rapids.insert(c.move);
    EXPECT_EQ(rapids.size(), 0u) << (contacts.empty() ? std::string()
                                                       : "first at move " +
                                                             std::to_string(contacts[0].move));
    EXPECT_GT(stock.samples, 1000u);

    const fouraxistest::FclReference fcl(geometry);
    EXPECT_EQ(feedPlacementsNearerThan(program, fcl, radius, rest.roughTool.overallLength,
                                       rest.allowance - 0.01),
              0u);
}

std::string withoutRunLines(const std::string &program)
{
    std::istringstream in(program);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line))
        if (line.find("seconds") == std::string::npos && line.find("OpenMP") == std::string::npos)
            out << line << "\n";
    return out.str();
}

TEST(RadialRoughingThreads, OneAndManyThreadsWriteTheSameProgram)
{
    const auto triangles =
        fouraxistest::packagedPart("/usr/share/opencascade/data/step/screw.step");
    if (!triangles) {
        ADD_FAILURE() << "missing screw.step";
        return;
    }
    const PlannerParams params = roughStageParams();
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    const PlannerResult one = planRadialRoughing(params, plannerMeshOf(*triangles));
    omp_set_num_threads(4);
    const PlannerResult four = planRadialRoughing(params, plannerMeshOf(*triangles));
    omp_set_num_threads(before);
    EXPECT_EQ(one.openmp_workers, 1u);
    const std::string a = fourAxisGcodeText(one, params, "a.nc", PathKind::Roughing, true);
    const std::string b = fourAxisGcodeText(four, params, "b.nc", PathKind::Roughing, true);
    EXPECT_EQ(withoutRunLines(a), withoutRunLines(b));
}

// The searched axis of a shaft is its own: sh1 is round about the X axis.
TEST(RadialRoughingAxis, TheSearchFindsTheShaftsAxis)
{
    const auto triangles = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/sh1.stl");
    if (!triangles) {
        ADD_FAILURE() << "missing sh1.stl";
        return;
    }
    const PlannerMesh mesh = plannerMeshOf(*triangles);
    const Vec3f axis = chooseRotationAxis(mesh, 2000);
    EXPECT_GT(std::fabs(axis[0]), 0.99f) << axis[0] << ", " << axis[1] << ", " << axis[2];
    // And the frame it gives puts that axis on planning Z.
    const Rotation3f r = rotationToAxis(axis, {0, 0, 1});
    const Vec3f z = rotate(r, axis);
    EXPECT_NEAR(z[2], 1.0f, 1e-5f);
}

// The real rough program, with the spindle lines a job puts in front of it, combines as two
// blocks of a job under the job's kind of handoff check: each block turns A by whole turns
// only, by both readings of the program, and cuts only with its spindle on.
TEST_P(RadialRoughingOnParts, CombinesIntoAJobProgram)
{
    const Planned *p = part();
    if (!p)
        return;
    const fouraxis::ToolBody tool(p->params.roughing_tool);
    const double safeRadius = p->geometry.maxRadius + tool.shape.shankDiameter / 2 + 1;
    int checked = 0;
    const fouraxis::HandoffContext context{
        safeRadius, [&](std::int32_t number, const fouraxis::MachinePose &from,
                        const fouraxis::MachinePose &to) {
            ++checked;
            if (std::min(from.z, to.z) >= safeRadius)
                return true;
            return (number == 1 || number == 3) &&
                   fouraxis::isSweepClear(p->geometry, tool, from, to, 1024);
        }};
    const std::string stage = "S12000 M3\nM9\n" + p->program;
    const std::vector<fouraxis::FourAxisProgramEntry> entries = {{"ROUGHING", stage, 1},
                                                                 {"FINISHING", stage, 3}};
    const std::string program = fouraxis::combineFourAxisPrograms(entries, context);
    // At least the forced first handoff move and the two stage-end retracts.
    EXPECT_GE(checked, 3);
    EXPECT_NE(program.find("\nT1 M6\n"), std::string::npos);
    EXPECT_NE(program.find("\nT3 M6\n"), std::string::npos);
    EXPECT_NE(program.find(";@FNK|TOOL|number=3|"), std::string::npos);
    const std::vector<fouraxistest::RotaryTrace> sources(2, fouraxistest::traceRotaryWords(stage));
    const std::vector<fouraxistest::RotaryTrace> read(2,
                                                      fouraxistest::traceWithProgramReader(stage));
    EXPECT_EQ(fouraxistest::rotaryProblems(fouraxistest::traceRotaryWords(program), sources),
              std::vector<std::string>{});
    EXPECT_EQ(fouraxistest::rotaryProblems(fouraxistest::traceWithProgramReader(program), read),
              std::vector<std::string>{});
    EXPECT_EQ(fouraxistest::spindleProblems(program), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(PackagedParts, RadialRoughingOnParts,
                         ::testing::Values(RealPart{"/usr/share/opencascade/data/stl/sh1.stl"},
                                           RealPart{"/usr/share/opencascade/data/stl/sh2.stl"},
                                           RealPart{
                                               "/usr/share/opencascade/data/step/screw.step"}));

} // namespace radialroughingonparts_cases
