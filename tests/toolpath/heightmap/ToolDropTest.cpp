// The exact drop's tool shapes: each knife map profile's shape against the map's own cells,
// the cone and tapered ball (which the oracle has no form for) against a dense sampling of the
// part and against the knife map's rays, and the stand-in for a map of no known tool.

#include "DropCutterOracle.h"
#include "ReliefMeshes.h"

#include <toolpath/heightmap/FBVH.h>
#include <toolpath/heightmap/ToolDrop.h>

#include <compute/bvh/Bvh.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using fbvh::FBVH;
using Polylines = std::vector<std::vector<glm::vec3>>;

// The knife map profiles with the height of their cutting surface above the tip, written
// from the tools' geometry: a cone of half angle theta from the axis, and a ball whose
// equator carries a taper out to the full radius taperHeight higher.
struct ProfileCase
{
    const char *name;
    std::int32_t profile;
    float radius;
    float angleDegrees;
    float tipRadius;
    float taperHeight;
    float allowance;
    std::function<double(double r)> height;
};

std::vector<ProfileCase> profileCases()
{
    return {
        {"flat", fbvh::FlatEnd, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, [](double) { return 0.0; }},
        {"ball with allowance", fbvh::BallEnd, 1.5f, 0.0f, 0.0f, 0.0f, 0.25f,
         [](double r) { return 1.5 - std::sqrt(std::max(0.0, 2.25 - r * r)); }},
        {"V 45", fbvh::ConeWithFlatTip, 2.0f, 45.0f, 0.0f, 0.0f, 0.0f,
         [](double r) { return r / std::tan(45.0 * 3.1415926 / 180.0); }},
        {"cone 30 with a flat tip", fbvh::ConeWithFlatTip, 1.5f, 30.0f, 0.3f, 0.0f, 0.0f,
         [](double r) { return std::max(0.0, r - 0.3) / std::tan(30.0 * 3.1415926 / 180.0); }},
        {"tapered ball", fbvh::TaperedBallEnd, 1.5f, 0.0f, 0.4f, 2.0f, 0.1f,
         [](double r) {
             if (r < 0.4)
                 return 0.4 - std::sqrt(std::max(0.0, 0.16 - r * r));
             return 0.4 + 2.0 * (r - 0.4) / (1.5 - 0.4);
         }},
    };
}

void buildProfile(FBVH &generator, const ProfileCase &c)
{
    generator.buildKnifeMap(2.0f * c.radius, 2.0f * c.radius, c.angleDegrees, c.allowance,
                            c.profile, c.tipRadius, c.taperHeight);
}

// The shape a profile drops with is the tool the map's cells sample: at every cell inside
// the tool the map's depth below the reference is the shape's height there, and both are
// the tool's geometry.
TEST(ToolDrop, EachProfilesShapeIsTheToolItsKnifeMapSamples)
{
    for (const ProfileCase &c : profileCases()) {
        SCOPED_TRACE(c.name);
        FBVH generator;
        generator.cellSize = 0.05f;
        buildProfile(generator, c);
        const fbvh::ToolShape shape = generator.dropToolShape();
        ASSERT_TRUE(shape.exact);
        EXPECT_NEAR(shape.reach(), c.radius, 1e-6);
        EXPECT_NEAR(shape.allowance, c.allowance, 1e-7);
        const fbvh::KnifeHeightMap &map = *generator.knife();
        int inside = 0;
        for (int i = 0; i < map.height(); ++i)
            for (int j = 0; j < map.width(); ++j) {
                const double x = c.radius - j * 0.05, y = c.radius - i * 0.05;
                const double r = std::hypot(x, y);
                if (map.at(j, i) < 0.0f)
                    continue;
                ++inside;
                const double depth = generator.knifeMaxHeight - (map.at(j, i) - c.allowance);
                // The map's cells are single precision: near a ball's equator, where its side
                // stands upright, a micrometre of distance moves the height visibly.
                const auto within = [&](const std::function<double(double)> &h, double value) {
                    const double lo = std::min(h(r - 1e-6), h(r + 1e-6)) - 2e-5;
                    const double hi = std::max(h(r - 1e-6), h(r + 1e-6)) + 2e-5;
                    return value >= lo && value <= hi;
                };
                const auto shapeHeight = [&](double d) {
                    return shape.lowestHeight(std::min(d, shape.reach()));
                };
                EXPECT_TRUE(within(shapeHeight, depth)) << x << ", " << y << ": " << depth;
                EXPECT_TRUE(within(c.height, shape.lowestHeight(r))) << x << ", " << y;
            }
        EXPECT_GT(inside, 100);
    }
}

// A map narrower than its tool, or a profile the map does not know, has no exact shape: the
// drop takes the stand-in read off the cells.
TEST(ToolDrop, MapsOfNoWholeToolHaveNoExactShape)
{
    FBVH generator;
    generator.cellSize = 0.05f;
    generator.buildKnifeMap(2.0f, 1.0f, 0.0f, 0.0f, fbvh::BallEnd, 0.0f, 0.0f);
    EXPECT_FALSE(generator.dropToolShape().exact);
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, fbvh::ConeWithFlatTip, 0.0f, 0.0f);
    EXPECT_FALSE(generator.dropToolShape().exact) << "a cone of no angle";
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, fbvh::BallEnd, 0.0f, 0.0f);
    EXPECT_TRUE(generator.dropToolShape().exact);
    generator.knifeMap->set(3, 20, 0.5f); // changed from outside: no longer the ball
    EXPECT_FALSE(generator.dropToolShape().exact);
}

// The rolling relief with a block standing through it: walls, top edges and corners.
std::vector<float> reliefAndBlock()
{
    std::vector<float> v = droporacle::rollingRelief();
    reliefmeshes::appendBlock(v, -2.0, -1.0, 0.0, 1.5, 2.5, 3.8);
    return v;
}

// A roof whose ridge climbs 0.3 per mm along y between flanks falling 3 per mm: a cone rests
// on the ridge edge itself, up the ridge from the foot of its axis.
std::vector<float> climbingRidge()
{
    const float a[3] = {0, -5, 0}, b[3] = {0, 5, 3};
    const float l0[3] = {-2, -5, -6}, l1[3] = {-2, 5, -3}, r0[3] = {2, -5, -6}, r1[3] = {2, 5, -3};
    std::vector<float> v;
    for (const float *p : {a, b, l1, a, l1, l0, a, r0, r1, a, r1, b})
        v.insert(v.end(), p, p + 3);
    return v;
}

// The same surface in triangles no longer than maxEdge, each split at its longest edge's
// middle, so that a dense sampling need only visit those in reach.
std::vector<float> refined(const std::vector<float> &part, double maxEdge)
{
    std::vector<float> out;
    std::vector<std::array<glm::dvec3, 3>> pending;
    for (std::size_t i = 0; i + 9 <= part.size(); i += 9)
        pending.push_back({glm::dvec3(part[i], part[i + 1], part[i + 2]),
                           glm::dvec3(part[i + 3], part[i + 4], part[i + 5]),
                           glm::dvec3(part[i + 6], part[i + 7], part[i + 8])});
    while (!pending.empty()) {
        const std::array<glm::dvec3, 3> t = pending.back();
        pending.pop_back();
        int longest = 0;
        double length = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double l = glm::length(t[(k + 1) % 3] - t[k]);
            if (l > length) {
                length = l;
                longest = k;
            }
        }
        if (length <= maxEdge) {
            for (const glm::dvec3 &p : t)
                out.insert(out.end(), {float(p.x), float(p.y), float(p.z)});
            continue;
        }
        const glm::dvec3 &a = t[longest], &b = t[(longest + 1) % 3], &c = t[(longest + 2) % 3];
        const glm::dvec3 m = 0.5 * (a + b);
        pending.push_back({a, m, c});
        pending.push_back({m, b, c});
    }
    return out;
}

// The highest tip over (x, y) at which the tool touches any of a dense set of points on the
// triangles (every vertex, points along every edge and over every face about `spacing`
// apart): every such point is a real contact, so the exact drop can be no lower.
double sampledDrop(const std::vector<float> &part, const std::function<double(double)> &height,
                   double reach, double x, double y, double spacing, double noContact)
{
    // The tool's heights tabulated finely enough that a lookup between entries is off by far
    // less than the spacing: each point takes the entry at or outside its distance, never
    // below the tool there, so every sampled contact is one the tool can make.
    const int entries = 20000;
    std::vector<double> table(entries + 1);
    for (int k = 0; k <= entries; ++k)
        table[std::size_t(k)] = height(reach * k / entries);
    double best = -1e300;
    const auto touch = [&](const glm::dvec3 &p) {
        const double r2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
        if (r2 <= reach * reach)
            best = std::max(best, p.z - table[std::min(std::size_t(entries), std::size_t(std::ceil(std::sqrt(r2) / reach * entries)))]);
    };
    for (std::size_t i = 0; i + 9 <= part.size(); i += 9) {
        const glm::dvec3 a(part[i], part[i + 1], part[i + 2]);
        const glm::dvec3 b(part[i + 3], part[i + 4], part[i + 5]);
        const glm::dvec3 c(part[i + 6], part[i + 7], part[i + 8]);
        const double lo = std::min({a.x, b.x, c.x}) - x, hi = std::max({a.x, b.x, c.x}) - x;
        const double loY = std::min({a.y, b.y, c.y}) - y, hiY = std::max({a.y, b.y, c.y}) - y;
        if (lo > reach || hi < -reach || loY > reach || hiY < -reach)
            continue;
        const double size = std::max({glm::length(b - a), glm::length(c - a), glm::length(c - b)});
        const int n = std::max(1, int(std::ceil(size / spacing)));
        for (int u = 0; u <= n; ++u)
            for (int v = 0; u + v <= n; ++v)
                touch(a + (b - a) * (double(u) / n) + (c - a) * (double(v) / n));
    }
    return best == -1e300 ? noContact : best;
}

// The cone, the V-bit and the tapered ball come down onto slopes, walls, top edges and
// corners: never lower than any sampled point of the part lets them (no cut), and no higher
// than the sampling's own spacing can hide.
TEST(ToolDrop, ConesAndTaperedBallsRestOnTheSampledPartAndNeverCutIn)
{
    const double spacing = 0.01;
    struct Part
    {
        const char *name;
        std::vector<float> triangles;
        float extent;
    };
    const Part parts[] = {{"relief and block", refined(reliefAndBlock(), 0.5), 4.0f},
                          {"climbing ridge", refined(climbingRidge(), 0.5), 1.5f}};
    for (const Part &part : parts)
        for (const ProfileCase &c : profileCases()) {
            if (c.profile != fbvh::ConeWithFlatTip && c.profile != fbvh::TaperedBallEnd)
                continue;
            SCOPED_TRACE(std::string(part.name) + ", " + c.name);
            FBVH generator;
            generator.cellSize = 0.05f;
            generator.bottomZ = -20.0f;
            generator.setPartBvh(fbvh::makeDropHierarchy(part.triangles));
            buildProfile(generator, c);
            std::mt19937 random(5);
            std::uniform_real_distribution<float> u(-part.extent, part.extent),
                along(-3.0f, 3.0f);
            Polylines input(1);
            for (int k = 0; k < 24; ++k)
                input[0].emplace_back(u(random), part.extent < 2.0f ? along(random) : u(random),
                                      0.0f);
            // Right beside the block's walls and corners, where the rays used to miss.
            input[0].insert(input[0].end(), {{-2.0f - 0.5f * c.radius, 0.0f, 0.0f},
                                             {1.5f + 0.9f * c.radius, 2.5f + 0.1f, 0.0f},
                                             {-2.3f, -1.3f, 0.0f},
                                             {0.0f, 2.5f + 0.99f * c.radius, 0.0f}});
            const Polylines dropped = generator.dropOntoPart(input);
            // A point of the part the sampling misses lies within a spacing of a sampled one,
            // and the tool's height there differs by at most its steepest slope times that,
            // the part's by at most the spacing.
            double steepest = 0.0;
            for (double r = 0.0; r < c.radius - 0.01; r += 0.01)
                steepest = std::max(steepest, (c.height(r + 0.01) - c.height(r)) / 0.01);
            const double hidden = (1.0 + steepest) * spacing;
            for (const glm::vec3 &p : dropped[0]) {
                const double sampled =
                    sampledDrop(part.triangles, c.height, c.radius, p.x, p.y, spacing,
                                generator.bottomZ - c.allowance) +
                    c.allowance;
                EXPECT_GE(double(p.z), sampled - 1e-4) << p.x << ", " << p.y;
                EXPECT_LE(double(p.z), sampled + hidden) << p.x << ", " << p.y;
            }
        }
}

// Every profile rests at or above where its own knife map's rays put it (the rays only ever
// sample the tool), and on the gentle relief no higher than the rays miss between them.
TEST(ToolDrop, EveryProfileRestsAtOrAboveItsKnifeMapsRays)
{
    const std::vector<float> part = droporacle::rollingRelief();
    simulation::BVHImp::BVH hierarchy(part);
    for (const ProfileCase &c : profileCases()) {
        SCOPED_TRACE(c.name);
        FBVH generator;
        generator.cellSize = 0.02f;
        generator.bottomZ = -20.0f;
        generator.setPartBvh(fbvh::makeDropHierarchy(part));
        buildProfile(generator, c);
        simulation::BVHImp::ToolMap tool;
        const fbvh::KnifeHeightMap &map = *generator.knife();
        tool.heights.assign(map.data(), map.data() + std::size_t(map.width()) * map.height());
        tool.width = map.width();
        tool.height = map.height();
        tool.pixelStep = generator.cellSize;
        tool.startHeight = 50.0f;
        tool.noContact = generator.bottomZ;
        tool.toolCentreOffset = generator.knifeMaxHeight;
        Polylines input(1);
        std::vector<simulation::BVHImp::RayInput> rays;
        for (float y = -6.0f; y <= 6.0f; y += 1.07f)
            for (float x = -6.0f; x <= 6.0f; x += 0.83f) {
                input[0].emplace_back(x, y, 0.0f);
                rays.push_back({x, y, 0.0f, 0.0f, 0.0f, -1.0f});
            }
        std::vector<float> rayDrop;
        hierarchy.queryBvhArrayAllCpu(rays, tool, rayDrop);
        const Polylines dropped = generator.dropOntoPart(input);
        // Slope 0.96 under a contact up to a cell diagonal from the nearest ray, and a cone's
        // flank as steep as 1 / tan(30 degrees) over the same.
        const double missed = (0.96 + 1.0 / std::tan(30.0 * 3.1415926 / 180.0)) *
                              std::sqrt(2.0) * generator.cellSize;
        for (std::size_t i = 0; i < rays.size(); ++i) {
            EXPECT_GE(dropped[0][i].z, rayDrop[i] - 1e-4f) << rays[i].Ox << ", " << rays[i].Oy;
            EXPECT_LE(dropped[0][i].z, rayDrop[i] + missed) << rays[i].Ox << ", " << rays[i].Oy;
        }
    }
}

// A knife map written cell by cell, of no tool the generator knows, drops with the stand-in:
// never lower than the exact contact of the tool the cells sample (a ball here), beside walls
// too, and over the gentle relief higher than it by no more than the steps between the map's
// cells allow.
TEST(ToolDrop, AMapOfNoKnownToolNeverDropsTooLow)
{
    const float radius = 1.0f, cell = 0.05f;
    const int size = int(2.0f * radius / cell + 1.5f);
    std::vector<double> depths;
    const auto writeBall = [&](FBVH &generator) {
        generator.knifeMap = std::make_unique<fbvh::KnifeHeightMap>(size, size);
        depths.clear();
        for (int i = 0; i < size; ++i)
            for (int j = 0; j < size; ++j) {
                const float x = radius - float(j) * cell, y = radius - float(i) * cell;
                const float r = std::sqrt(x * x + y * y);
                const float value = r < radius ? std::sqrt(radius * radius - r * r) : -1.0f;
                generator.knifeMap->set(j, i, value);
                if (value >= 0.0f)
                    depths.push_back(radius - value);
            }
        generator.knifeMaxHeight = radius;
    };
    struct Case
    {
        const char *name;
        std::vector<float> part;
        bool gentle;
    };
    const Case cases[] = {{"relief", droporacle::rollingRelief(), true},
                          {"relief and block", reliefAndBlock(), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const droporacle::DropCutter oracle(c.part);
        FBVH generator;
        generator.cellSize = cell;
        generator.bottomZ = -20.0f;
        generator.setPartBvh(fbvh::makeDropHierarchy(c.part));
        writeBall(generator);
        const fbvh::ToolShape shape = generator.dropToolShape();
        ASSERT_FALSE(shape.exact);
        ASSERT_FALSE(shape.empty());
        // The largest rise of the sampled profile from one cell distance to the next, and out
        // to the rim, where the ball stands upright.
        std::sort(depths.begin(), depths.end());
        double step = double(radius) - depths.back();
        for (std::size_t k = 1; k < depths.size(); ++k)
            step = std::max(step, depths[k] - depths[k - 1]);

        std::mt19937 random(3);
        std::uniform_real_distribution<float> u(-4.0f, 4.0f);
        Polylines input(1);
        for (int k = 0; k < 200; ++k)
            input[0].emplace_back(u(random), u(random), 0.0f);
        const Polylines dropped = generator.dropOntoPart(input);
        const droporacle::Tool ball = droporacle::ballTool(radius);
        for (const glm::vec3 &p : dropped[0]) {
            const double exact = oracle.drop(ball, p.x, p.y).value_or(generator.bottomZ);
            EXPECT_GE(double(p.z), exact - 1e-4) << p.x << ", " << p.y;
            // The stand-in reaches out to the nearest cell outside the tool, up to a cell
            // beyond the ball, where the relief rises at most 0.96 per mm.
            if (c.gentle) {
                EXPECT_LE(double(p.z), exact + step + 0.96 * cell) << p.x << ", " << p.y;
            }
        }
    }
}

// Nothing within the tool's reach gives the no-contact height; an empty hierarchy too.
TEST(ToolDrop, NoPartInReachGivesTheNoContactHeight)
{
    const std::vector<float> part = droporacle::rollingRelief(); // over [-10, 10]^2
    simulation::BVHImp::BVH hierarchy(part);
    const fbvh::ToolShape ball = fbvh::bullNoseShape(1.0f, 1.0f, 0.0f);
    std::vector<float> out;
    fbvh::dropToolOnto(hierarchy, ball, {{11.01f, 0.0f, 0, 0, 0, -1}, {10.9f, 0.0f, 0, 0, 0, -1}},
                       -7.0f, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], -7.0f);
    const droporacle::DropCutter oracle(part);
    EXPECT_NEAR(out[1], *oracle.drop(droporacle::ballTool(1.0), 10.9, 0.0), 1e-4);
    fbvh::dropToolOnto(hierarchy, fbvh::ToolShape{}, {{0, 0, 0, 0, 0, -1}}, -7.0f, out);
    EXPECT_EQ(out, std::vector<float>{-7.0f});
}

} // namespace
