#include "RotaryTestParts.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rotaryroughing {

using namespace fbvh;

constexpr double kTwoPi = 6.283185307179586;
constexpr float kNoPart = 100000.0f;

// A rotary grid filled by hand: columns around the axis (angle = column * 360 / width), rows
// along X cellSize apart, depths inward from a cylinder of the stock's radius. The pivot sits
// off the frame origin in y and z and the first ring off x = 0, as after a real grid build.
struct RotaryFixture
{
    int width = 48;
    int height = 24;
    float cell = 0.5f;
    double stockRadius = 10.0;
    glm::vec3 origin{0.0f, 3.0f, -2.0f}; // -pivot
    glm::vec3 start{-4.0f, 0.0f, 0.0f};
    // The part's radius from the axis per cell; <= 0 means no part.
    std::function<double(int, int)> partRadius = [](int, int) { return 0.0; };

    std::unique_ptr<FBVH> make() const
    {
        auto gen = std::make_unique<FBVH>();
        gen->cellSize = cell;
        gen->rotaryDiameter = 2.0 * stockRadius;
        gen->rotaryOrigin = origin;
        gen->rotaryStart = start;
        gen->stepDown = 2.5f;
        gen->stepOver = cell;
        gen->safeHeight = 15.0f;
        gen->restrictToStock = false;
        gen->partGrid = std::make_unique<HeightGrid>(width, height);
        gen->samplePoints.clear();
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                const double a = kTwoPi / width * c;
                gen->samplePoints.emplace_back(float(r * cell), float(std::sin(a) * stockRadius),
                                               float(std::cos(a) * stockRadius),
                                               float(c * 360.0 / width));
                const double pr = partRadius(c, r);
                gen->partGrid->setCell(c, r, {0.0f, 0.0f,
                                              pr > 0.0 ? float(stockRadius - pr) : kNoPart});
            }
        }
        // A one-cell tool: the widened grid is the part grid itself.
        gen->knifeMap = std::make_unique<KnifeHeightMap>(1, 1);
        gen->knifeMaxHeight = 0.0f;
        const glm::vec3 lo(start.x, -float(stockRadius), -float(stockRadius));
        gen->workAreaRelative = Box3::fromPoints(lo, lo + glm::vec3(float(height * cell), 2.0f * float(stockRadius),
                                                          2.0f * float(stockRadius)));
        return gen;
    }

    // Positions are relative to the pivot, where the A axis is the x axis: radius about it,
    // the nearest column by angle, the nearest row by x.
    double radiusOf(const glm::vec4 &p) const
    {
        return std::hypot(double(p.y), double(p.z));
    }
    int columnOf(const glm::vec4 &p) const
    {
        const double a = std::atan2(double(p.y), double(p.z));
        const int c = int(std::lround(a / kTwoPi * width));
        return ((c % width) + width) % width;
    }
    int rowOf(const glm::vec4 &p) const { return int(std::lround((p.x - start.x) / cell)); }
};

// A part of changing radius over the middle rows, poking out of the stock at a few cells.
RotaryFixture bumpyPart()
{
    RotaryFixture f;
    f.partRadius = [](int c, int r) {
        if (r < 6 || r > 17)
            return 0.0;
        if (c == 5 || c == 6)
            return 11.0; // outside the stock
        return 4.0 + 3.0 * std::cos(kTwoPi * c / 48.0) + 0.2 * (r % 3);
    };
    return f;
}

// The angle of every point off the axis agrees with its code, and no point lies inside the
// part at its cell.
void expectNoGougeAndMatchingCodes(const RotaryFixture &f, const FBVH &gen, const std::string &what)
{
    const std::vector<glm::vec4> points = gen.passList();
    const std::vector<std::int32_t> codes = gen.passCodes();
    ASSERT_EQ(points.size(), codes.size()) << what;
    ASSERT_EQ(points.size(), gen.passFlags().size()) << what;
    ASSERT_EQ(points.size(), gen.passCellPoints().size()) << what;
    ASSERT_EQ(points.size(), gen.passFeeds().size()) << what;
    ASSERT_FALSE(points.empty()) << what;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec4 &p = points[i];
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << what << i;
        const double rho = f.radiusOf(p);
        const int row = std::clamp(f.rowOf(p), 0, f.height - 1);
        if (rho < 1e-3) {
            for (int c = 0; c < f.width; ++c)
                EXPECT_LE(f.partRadius(c, row), 0.0) << what << " point " << i << " on the axis";
            continue;
        }
        const int column = f.columnOf(p);
        EXPECT_GE(rho, f.partRadius(column, row) - 1e-3)
            << what << " point " << i << " column " << column << " row " << row;
        const double codeAngle = std::fmod(double(codes[i]) / 1000.0, 360.0);
        const double angle = std::fmod(column * 360.0 / f.width + 360.0, 360.0);
        const double diff = std::fmod(std::abs(codeAngle - angle) + 180.0, 360.0) - 180.0;
        EXPECT_LT(std::abs(diff), 360.0 / f.width * 0.51) << what << " point " << i;
        // Inside the stock the part never spins round under the tool between two points.
        const bool inside = rho < f.stockRadius - 1e-3 ||
                            f.radiusOf(points[i - (i > 0 ? 1 : 0)]) < f.stockRadius - 1e-3;
        if (i > 0 && inside) {
            EXPECT_LT(std::abs(codes[i] - codes[i - 1]), 180000) << what << " point " << i;
        }
    }
}

struct DriverCase
{
    const char *name;
    int alongAxis;
    bool ramps;
};

TEST(RotaryRoughing, LayersNeverCutIntoThePartAndCodesFollowTheAngle)
{
    const DriverCase cases[] = {{"rings", 0, false},
                                {"lines", 1, false},
                                {"rings with ramps", 0, true},
                                {"lines with ramps", 1, true}};
    const RotaryFixture f = bumpyPart();
    for (const DriverCase &k : cases) {
        auto gen = f.make();
        gen->rampEnabled = k.ramps;
        gen->rampLength = 3.0f;
        gen->stepRampAngle = 0.2f;
        gen->rotaryCarvingPasses(k.alongAxis, 0, f.height - 1);
        expectNoGougeAndMatchingCodes(f, *gen, k.name);
    }
}

TEST(RotaryRoughing, RetractsTraverseAtTheSafeRadiusAboutTheOffsetAxis)
{
    const RotaryFixture f = bumpyPart();
    for (int alongAxis : {0, 1}) {
        auto gen = f.make();
        gen->rotaryCarvingPasses(alongAxis, 0, f.height - 1);
        const std::vector<glm::vec4> points = gen->passList();
        int traversePoints = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            // The first point of a run of w 0.8 is where the tool leaves the cut.
            if (points[i].w == 0.8f && points[i - 1].w == 0.8f) {
                ++traversePoints;
                EXPECT_NEAR(f.radiusOf(points[i]), gen->safeHeight, 1e-3)
                    << "alongAxis " << alongAxis << " point " << i;
            }
        }
        EXPECT_GT(traversePoints, 0) << alongAxis;
    }
}

TEST(RotaryRoughing, WithoutPartRingsShrinkLayerByLayerToTheAxis)
{
    RotaryFixture f;
    f.width = 36;
    f.height = 6;
    auto gen = f.make();
    gen->stepDown = 3.0f; // radius 10: four layers
    gen->rotaryCarvingPasses(0, 0, f.height - 1);
    std::vector<int> layers;
    for (const PassPointTag &t : gen->pathTags)
        layers.push_back(t.layer);
    ASSERT_FALSE(layers.empty());
    EXPECT_EQ(*std::max_element(layers.begin(), layers.end()), 4); // the keep-0 layer 5 is gone
    // Every contact point lies on one of the layer radii 7.5, 5, 2.5 and 0.
    for (const glm::vec4 &p : gen->passList()) {
        if (p.w != 0.1f)
            continue;
        const double rho = f.radiusOf(p);
        const double layer = (10.0 - rho) / 2.5;
        EXPECT_NEAR(layer, std::round(layer), 1e-3) << rho;
        EXPECT_GE(std::round(layer), 0.0);
    }
}

TEST(RotaryRoughing, EachLayerIsEnteredAlongARampNotAPlunge)
{
    RotaryFixture f;
    f.width = 36;
    f.height = 8;
    const float angle = 0.15f;
    for (int alongAxis : {0, 1}) {
        auto gen = f.make();
        gen->rampEnabled = true;
        gen->rampLength = 2.0f;
        gen->stepRampAngle = angle;
        gen->rotaryCarvingPasses(alongAxis, 0, f.height - 1);
        const std::vector<glm::vec4> points = gen->passList();
        const int layers = 4; // radius 10, step-down 2.5
        // A ring on the axis has no arc to ramp along.
        const int rampedLayers = alongAxis == 1 ? layers : layers - 1;
        for (int l = 1; l <= rampedLayers; ++l) {
            const double rho = 10.0 * (1.0 - double(l) / layers);
            std::size_t first = 0;
            while (first < points.size() && std::abs(f.radiusOf(points[first]) - rho) > 1e-3)
                ++first;
            ASSERT_LT(first, points.size()) << "layer " << l << " alongAxis " << alongAxis;
            if (l == 1) {
                // The entry ramp starts a layer above the first layer.
                EXPECT_GE(f.radiusOf(points[0]), rho + 2.5 - 1e-3) << alongAxis;
            }
            // The move that reaches the layer descends at the ramp's slope.
            std::size_t before = first;
            while (before > 0 && glm::length(glm::vec3(points[before - 1]) -
                                             glm::vec3(points[first])) < 1e-5f)
                --before;
            ASSERT_GT(before, 0u) << "layer " << l << " alongAxis " << alongAxis;
            const glm::vec4 &a = points[before - 1];
            const glm::vec4 &b = points[first];
            const double drop = f.radiusOf(a) - f.radiusOf(b);
            const double travel = glm::length(glm::vec3(b) - glm::vec3(a));
            EXPECT_LE(drop, std::sin(angle) * travel * 1.01 + 1e-4)
                << "layer " << l << " alongAxis " << alongAxis << " drop " << drop;
        }
    }
}

TEST(RotaryRoughing, TwoLayersOfOneCellLinkThroughARetract)
{
    RotaryFixture f;
    for (int alongAxis : {0, 1}) {
        auto gen = f.make();
        HeightGrid depth(f.width, f.height);
        for (int r = 0; r < f.height; ++r)
            for (int c = 0; c < f.width; ++c)
                depth.setCell(c, r, {0.0f, 0.0f, kNoPart});
        gen->clearPassData();
        for (int layer : {1, 2}) {
            const glm::vec3 at = gen->passPointPosition(alongAxis, depth,
                                                        PassPointTag(3, 4, 0, layer, 1, 1));
            gen->appendPassPoint(at, 22500, 0, at, 1.0, PassPointTag(3, 4, 0, layer, 1, 1));
        }
        gen->orderAndLinkPassPoints(alongAxis, depth);
        const std::vector<glm::vec4> points = gen->passList();
        ASSERT_GE(points.size(), 4u) << alongAxis;
        int atSafe = 0;
        for (const glm::vec4 &p : points) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            if (std::abs(f.radiusOf(p) - 15.0) < 1e-3)
                ++atSafe;
        }
        // Up from the first point and down towards the second.
        EXPECT_GE(atSafe, 2) << alongAxis;
        // The part does not turn: every link point keeps the cell's angle.
        for (std::int32_t code : gen->passCodes())
            EXPECT_EQ(code, 22500);
    }
}

TEST(RotaryRoughing, LinkingDropsUnkeptAndForeignLayerPoints)
{
    RotaryFixture f;
    auto gen = f.make();
    HeightGrid depth(f.width, f.height);
    gen->clearPassData();
    const glm::vec3 at(0.0f);
    gen->appendPassPoint(at, 0, 0, at, 1.0, PassPointTag(1, 1, 0, 1, 1, 0)); // not kept
    gen->appendPassPoint(at, 0, 0, at, 1.0, PassPointTag(2, 1, 0, 0, 1, 1)); // layer 0
    gen->appendPassPoint(at, 0, 0, at, 1.0, PassPointTag(3, 1, 0, 9, 1, 1)); // above 2L = 8
    gen->orderAndLinkPassPoints(0, depth);
    EXPECT_TRUE(gen->passList().empty());
    EXPECT_TRUE(gen->passCodes().empty());
    EXPECT_TRUE(gen->pathTags.empty());
}

TEST(RotaryRoughing, SameLayerGapsAreDirectWithinDepth)
{
    RotaryFixture f;
    for (int alongAxis : {0, 1}) {
        auto gen = f.make();
        HeightGrid depth(f.width, f.height);
        for (int r = 0; r < f.height; ++r)
            for (int c = 0; c < f.width; ++c)
                depth.setCell(c, r, {0.0f, 0.0f, kNoPart});
        gen->clearPassData();
        // One pass line, then the neighbouring line a step over (two cells) further on.
        const PassPointTag a = alongAxis == 1 ? PassPointTag(2, 5, 0, 1, 2, 1)
                                              : PassPointTag(5, 2, 0, 1, 2, 1);
        const PassPointTag b = alongAxis == 1 ? PassPointTag(4, 5, 0, 1, 2, 1)
                                              : PassPointTag(5, 4, 0, 1, 2, 1);
        for (const PassPointTag &t : {a, b}) {
            const glm::vec3 p = gen->passPointPosition(alongAxis, depth, t);
            gen->appendPassPoint(p, 0, 0, p, 1.0, t);
        }
        gen->orderAndLinkPassPoints(alongAxis, depth);
        for (const glm::vec4 &p : gen->passList()) {
            EXPECT_EQ(p.w, 0.1f) << alongAxis; // no retract
            EXPECT_NEAR(f.radiusOf(p), 7.5, 1e-3) << alongAxis;
        }
    }
}

TEST(RotaryRoughing, DirectLinksAlongTheAxisStayOutOfThePart)
{
    // Two points of one line two rows apart with a part cell between them that stands a
    // little (less than the link's slack) above their layer: the link goes straight over it
    // but does not cut into it.
    RotaryFixture f;
    auto gen = f.make();
    HeightGrid depth(f.width, f.height);
    for (int r = 0; r < f.height; ++r)
        for (int c = 0; c < f.width; ++c)
            depth.setCell(c, r, {0.0f, 0.0f, kNoPart});
    depth.setCell(3, 6, {0.0f, 0.0f, 2.45f}); // layer 1 lies 2.5 deep
    gen->clearPassData();
    for (const PassPointTag &t : {PassPointTag(3, 5, 0, 1, 2, 1), PassPointTag(3, 7, 0, 1, 2, 1)}) {
        const glm::vec3 p = gen->passPointPosition(1, depth, t);
        gen->appendPassPoint(p, 22500, 0, p, 1.0, t);
    }
    gen->orderAndLinkPassPoints(1, depth);
    const std::vector<glm::vec4> points = gen->passList();
    ASSERT_GT(points.size(), 2u);
    bool overTheCell = false;
    for (const glm::vec4 &p : points) {
        EXPECT_EQ(p.w, 0.1f);
        if (f.rowOf(p) == 6) {
            overTheCell = true;
            EXPECT_GE(f.radiusOf(p), 10.0 - 2.45 - 1e-4);
        }
    }
    EXPECT_TRUE(overTheCell);
}

struct RefusalCase
{
    const char *name;
    std::function<void(FBVH &)> spoil;
    int alongAxis;
};

TEST(RotaryRoughing, RefusesSettingsThatCannotEnd)
{
    const RefusalCase cases[] = {
        {"step-down 0", [](FBVH &g) { g.stepDown = 0.0f; }, 0},
        {"step-down NaN", [](FBVH &g) { g.stepDown = NAN; }, 1},
        {"step-over 0", [](FBVH &g) { g.stepOver = 0.0f; }, 1},
        {"cell size 0", [](FBVH &g) { g.cellSize = 0.0f; }, 0},
        {"diameter 0", [](FBVH &g) { g.rotaryDiameter = 0.0; }, 0},
        {"no grid", [](FBVH &g) { g.partGrid.reset(); }, 0},
        {"samples missing", [](FBVH &g) { g.samplePoints.pop_back(); }, 1},
        {"no knife", [](FBVH &g) { g.knifeMap.reset(); }, 0},
        {"ramp length 0", [](FBVH &g) { g.rampEnabled = true; g.rampLength = 0.0f; }, 0},
        {"ramp angle 0", [](FBVH &g) { g.rampEnabled = true; g.stepRampAngle = 0.0f; }, 1},
        {"endless layers", [](FBVH &g) { g.stepDown = 1e-9f; }, 0},
    };
    const RotaryFixture f = bumpyPart();
    for (const RefusalCase &k : cases) {
        auto gen = f.make();
        k.spoil(*gen);
        EXPECT_THROW(gen->rotaryCarvingPasses(k.alongAxis, 0, f.height - 1), ToolpathArgumentError)
            << k.name;
    }
}

TEST(RotaryRoughing, NarrowGridsAndDeepStepsStillEndAlongTheAxis)
{
    // Under 36 columns the angular step would round to 0 columns; a step-down past the
    // radius would make it 0 before the division by it.
    struct Case
    {
        int width;
        float stepDown;
    };
    for (const Case k : {Case{20, 2.5f}, Case{48, 30.0f}, Case{7, 0.7f}}) {
        RotaryFixture f = bumpyPart();
        f.width = k.width;
        auto gen = f.make();
        gen->stepDown = k.stepDown;
        gen->rotaryCarvingPasses(1, 0, f.height - 1);
        EXPECT_FALSE(gen->passList().empty()) << k.width;
        expectNoGougeAndMatchingCodes(f, *gen, "width " + std::to_string(k.width));
    }
}

TEST(RotaryRoughing, StraightRunsKeepOnlyTheirEnds)
{
    RotaryFixture f;
    f.width = 36;
    auto gen = f.make();
    gen->rotaryCarvingPasses(1, 0, f.height - 1);
    const std::vector<glm::vec4> points = gen->passList();
    const std::vector<std::int32_t> codes = gen->passCodes();
    ASSERT_GE(points.size(), 3u);
    for (std::size_t i = 0; i + 2 < points.size(); ++i) {
        const glm::vec3 a(points[i]), b(points[i + 1]), c(points[i + 2]);
        if (glm::length(b - a) < 1e-6f || glm::length(c - b) < 1e-6f)
            continue;
        if (codes[i] != codes[i + 1] || codes[i + 1] != codes[i + 2])
            continue;
        const glm::vec3 u0 = glm::normalize(b - a), u1 = glm::normalize(c - b);
        EXPECT_FALSE(u0 == u1) << i;
    }
}

// A grooved shaft with pointed ends (a wall in the plane of a ring of rays is a grid's blind
// spot, not the passes') about an axis through an offset pivot, sampled by the real grid
// build and roughed with a ball: every point of either pass form keeps the ball clear of the
// mesh.
TEST(RotaryRoughing, BallRoughingOfAGroovedShaftNeverCutsTheMesh)
{
    const glm::vec3 pivot(2.0f, 3.0f, -1.0f);
    const std::vector<BvhTriangle> shaft = rotarytest::solidOfRevolution(
        {{0.0, 0.01}, {5.0, 5.0}, {6.0, 5.0}, {8.0, 3.0}, {10.0, 3.0}, {12.0, 5.0}, {13.0, 5.0}, {18.0, 0.01}},
        720,
        rotarytest::Facet(), glm::dvec3(pivot));
    const rotarytest::BruteDistance distance(shaft);
    const double ball = 1.5;
    // The grid knows the part at its samples only: between two of them, on flanks of at most
    // 45 degrees, a ball resting on both may sink by the sagitta of the chord cell * sqrt 2.
    const double sampling = 2.0 * 0.25 * 0.25 / (8.0 * ball);
    for (int alongAxis : {0, 1}) {
        FBVH gen;
        gen.loadTriangles(shaft);
        gen.cellSize = 0.25f;
        gen.restrictToStock = true;
        FBVH::RotaryScene scene;
        scene.pivot = pivot;
        scene.workArea = Box3::fromPoints(pivot + glm::vec3(-2, -6, -6), pivot + glm::vec3(20, 6, 6));
        scene.meshBoxes = {Box3::fromPoints(pivot + glm::vec3(0, -5, -5), pivot + glm::vec3(18, 5, 5))};
        gen.buildRotaryPartGrid(scene);
        gen.buildKnifeMap(float(2.0 * ball), float(2.0 * ball), 0.0f, 0.0f, BallEnd, 0.0f, 0.0f);
        gen.stepDown = 2.0f;
        gen.stepOver = 1.0f;
        gen.safeHeight = 12.0f;
        gen.rotaryCarvingPasses(alongAxis);
        const std::vector<glm::vec4> points = gen.passList();
        ASSERT_GT(points.size(), 10u) << alongAxis;
        int nearPart = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const glm::dvec3 tip(points[i]);
            const double rho = std::hypot(tip.y, tip.z);
            // The tool points at the axis: its ball's centre lies one radius further out.
            const glm::dvec3 out = rho > 1e-9 ? glm::dvec3(0.0, tip.y / rho, tip.z / rho)
                                              : glm::dvec3(0.0, 0.0, 1.0);
            const double d = distance(tip + out * ball + glm::dvec3(pivot));
            EXPECT_GE(d, ball - sampling) << "alongAxis " << alongAxis << " point " << i;
            if (d < ball + 0.5)
                ++nearPart;
        }
        EXPECT_GT(nearPart, 0) << alongAxis; // the roughing reaches down to the part
    }
}

} // namespace rotaryroughing
