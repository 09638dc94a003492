#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace rotarywideningtest {

using namespace fbvh;

constexpr double kTwoPi = 6.283185307179586;
constexpr float kNoPart = 100000.0f;

// The widening as the plain scan states it: every part cell of every row in reach against every
// cell, the whole circumference where the row comes nearer the axis than the tool reaches,
// else the columns the nearest radius lets the tool reach. Slow; the reference.
HeightGrid widenByFullScan(const FBVH &g, const HeightGrid &part)
{
    const KnifeHeightMap &map = *g.knife();
    std::vector<std::pair<float, float>> samples;
    float outside = std::numeric_limits<float>::infinity();
    for (int r = 0; r < map.height(); ++r)
        for (int c = 0; c < map.width(); ++c) {
            const int dc = c - map.width() / 2, dr = r - map.height() / 2;
            const float t = g.cellSize * std::sqrt(float(dc * dc + dr * dr));
            if (map.at(c, r) < 0.0f)
                outside = std::min(outside, t);
            else
                samples.emplace_back(t, map.at(c, r));
        }
    std::sort(samples.begin(), samples.end());
    std::vector<std::pair<float, float>> profile;
    for (const auto &s : samples)
        if (!profile.empty() && profile.back().first == s.first)
            profile.back().second = std::max(profile.back().second, s.second);
        else
            profile.push_back(s);
    const double reach =
        std::isfinite(outside) ? outside : double(profile.back().first + g.cellSize);
    const auto valueAt = [&](float d) {
        auto it = std::upper_bound(profile.begin(), profile.end(),
                                   std::make_pair(d, std::numeric_limits<float>::max()));
        return it == profile.begin() ? profile.front().second : std::prev(it)->second;
    };
    const int width = part.width(), height = part.height();
    const double radius = 0.5 * g.rotaryDiameter;
    const double spacing = double(g.rotarySize.x) / double(g.rows);
    const double step = kTwoPi / double(width);
    std::vector<double> nearest(std::size_t(height), std::numeric_limits<double>::infinity());
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (part.cellAt(c, r).z <= 10000.0f)
                nearest[std::size_t(r)] =
                    std::min(nearest[std::size_t(r)], std::abs(radius - part.cellAt(c, r).z));
    const int rowReach = int(std::ceil(reach / spacing));
    HeightGrid out(width, height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            double best = -std::numeric_limits<double>::infinity();
            for (int rr = std::max(0, r - rowReach); rr <= std::min(height - 1, r + rowReach);
                 ++rr) {
                const double dx = double(rr - r) * spacing;
                const double lateral2 = reach * reach - dx * dx;
                if (lateral2 <= 0.0 || !std::isfinite(nearest[std::size_t(rr)]))
                    continue;
                const double lateral = std::sqrt(lateral2);
                int span = width;
                if (nearest[std::size_t(rr)] > lateral)
                    span = int(std::ceil(std::asin(lateral / nearest[std::size_t(rr)]) / step)) + 1;
                const bool whole = 2 * span + 1 >= width;
                for (int k = whole ? 0 : -span; k <= (whole ? width - 1 : span); ++k) {
                    const int cc = ((c + k) % width + width) % width;
                    const int turn = ((k % width) + width) % width;
                    const float depth = part.cellAt(cc, rr).z;
                    if (depth > 10000.0f)
                        continue;
                    const double rho = radius - double(depth);
                    const double across = rho * std::sin(step * turn);
                    const double distance2 = dx * dx + across * across;
                    if (distance2 >= reach * reach)
                        continue;
                    best = std::max(best, rho * std::cos(step * turn) +
                                              double(valueAt(float(std::sqrt(distance2)))) -
                                              double(g.knifeMaxHeight));
                }
            }
            const float depth =
                std::isfinite(best) ? float(radius - best) : 1e30f + g.knifeMaxHeight;
            out.setCell(c, r, glm::vec3(part.cellAt(c, r).x, part.cellAt(c, r).y, depth));
        }
    return out;
}

struct Tool
{
    const char *name;
    std::int32_t profile;
    float width;
    float angle;
    float tipRadius;
    float taperHeight;
};

struct Part
{
    const char *name;
    int width;
    int height;
    // The part's radius about the axis at a cell; <= 0 leaves the cell without part.
    double (*radiusAt)(int c, int r, int width);
};

// Deterministic scatter in 0..1.
double scatter(int c, int r)
{
    std::uint32_t h = std::uint32_t(c) * 2654435761u ^ std::uint32_t(r + 17) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h % 10007u) / 10006.0;
}

class RotaryWidening : public ::testing::TestWithParam<std::pair<Tool, Part>>
{
};

// Every cell as the full scan gives it, bit for bit: the skipped runs never held the answer.
TEST_P(RotaryWidening, MatchesTheFullScan)
{
    const Tool &tool = GetParam().first;
    const Part &shape = GetParam().second;
    FBVH g;
    g.cellSize = 0.5f;
    g.rotaryDiameter = 20.0;
    // Rows a cell apart along the axis.
    g.rows = shape.height;
    g.rotarySize.x = float(shape.height) * g.cellSize;
    g.buildKnifeMap(tool.width, tool.width, tool.angle, 0.0f, tool.profile, tool.tipRadius,
                    tool.taperHeight);
    HeightGrid part(shape.width, shape.height);
    for (int r = 0; r < shape.height; ++r)
        for (int c = 0; c < shape.width; ++c) {
            const double rho = shape.radiusAt(c, r, shape.width);
            part.setCell(c, r, {float(r), float(c), rho > 0.0 ? float(10.0 - rho) : kNoPart});
        }
    const HeightGrid expected = widenByFullScan(g, part);
    HeightGrid widened(shape.width, shape.height);
    g.widenRotaryGrid(part, widened);
    int differing = 0;
    for (int r = 0; r < shape.height; ++r)
        for (int c = 0; c < shape.width; ++c) {
            const glm::vec3 a = widened.cellAt(c, r), b = expected.cellAt(c, r);
            if (a != b && ++differing <= 5)
                ADD_FAILURE() << "cell " << c << "," << r << ": " << a.z << " against " << b.z;
        }
    EXPECT_EQ(differing, 0);
}

const Tool kTools[] = {
    {"flat6", FlatEnd, 6.0f, 0.0f, 0.0f, 10.0f},
    {"vbit60", ConeWithFlatTip, 6.0f, 60.0f, 0.1f, 10.0f},
    {"ball4", BallEnd, 4.0f, 0.0f, 0.0f, 10.0f},
    {"taperedball", TaperedBallEnd, 5.0f, 20.0f, 0.75f, 4.0f},
};

const Part kParts[] = {
    // A rough bar whose middle rows neck down to under the tool's reach from the axis.
    {"neck", 61, 24,
     [](int c, int r, int) {
         const double neck = std::abs(r - 12) < 4 ? 1.2 + 0.8 * scatter(c, r) : 0.0;
         return neck > 0.0 ? neck : 6.0 + 3.0 * scatter(c, r);
     }},
    // A relief on one side only, rows with a thin spike near the axis, empty rows between.
    {"oneSided", 96, 20,
     [](int c, int r, int width) {
         if (r % 7 == 3)
             return 0.0;
         if (c == width / 3 && r % 5 == 1)
             return 0.6;
         return c < width / 2 ? 4.0 + 5.0 * scatter(c, r) : 0.0;
     }},
    // Part cells past the axis (radius read through it) and scattered holes.
    {"throughAxis", 40, 16,
     [](int c, int r, int) {
         const double s = scatter(c, r);
         return s < 0.15 ? 0.0 : s < 0.3 ? 10.0 - 12.0 * s : 2.0 + 8.0 * s;
     }},
};

std::vector<std::pair<Tool, Part>> allCases()
{
    std::vector<std::pair<Tool, Part>> cases;
    for (const Tool &t : kTools)
        for (const Part &p : kParts)
            cases.emplace_back(t, p);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ToolsAndParts, RotaryWidening, ::testing::ValuesIn(allCases()),
                         [](const auto &info) {
                             return std::string(info.param.first.name) + "_" +
                                    info.param.second.name;
                         });

} // namespace rotarywideningtest
