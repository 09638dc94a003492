/*
 * Computes a reference for widening a rotary part grid by the tool's shape, by brute force.
 * setUpWidening gives a generator its cell size, stock diameter, row spacing and knife map;
 * widenByFullScan then reads these, so they must be set first. The scan reduces the knife map to a
 * profile of value against distance, finds each row's smallest part radius to bound the columns,
 * and keeps the highest tool position that the part cells in reach demand. Results go back into a
 * grid as depths from the stock radius.
 */
#include "RotaryWideningOracle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace rotarywideningoracle {

void setUpWidening(fbvh::FBVH &g, int rows, std::int32_t profile, float width, float angle,
                   float tipRadius, float taperHeight)
{
    g.cellSize = 0.5f;
    g.rotaryDiameter = 20.0;
    // Rows a cell apart along the axis.
    g.rows = rows;
    // The scan divides this length by rows to get its spacing, which gives the cell size back: 8
    // rows make 4.0, and 4.0 / 8 = 0.5.
    g.rotarySize.x = float(rows) * g.cellSize;
    g.buildKnifeMap(width, width, angle, 0.0f, profile, tipRadius, taperHeight);
}

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// The widening as the plain scan states it: every part cell of every row in reach against every
// cell, the whole circumference where the row comes nearer the axis than the tool reaches,
// else the columns the nearest radius lets the tool reach. Slow; the reference.
fbvh::HeightGrid widenByFullScan(const fbvh::FBVH &g, const fbvh::HeightGrid &part)
{
    const fbvh::KnifeHeightMap &map = *g.knife();
    std::vector<std::pair<float, float>> samples;
    float outside = std::numeric_limits<float>::infinity();
    for (int r = 0; r < map.height(); ++r)
        for (int c = 0; c < map.width(); ++c) {
            const int dc = c - map.width() / 2, dr = r - map.height() / 2;
            const float t = g.cellSize * std::sqrt(float(dc * dc + dr * dr));
            // A negative value marks a cell outside the tool; the nearest such cell limits the
            // reach.
            if (map.at(c, r) < 0.0f)
                outside = std::min(outside, t);
            else
                samples.emplace_back(t, map.at(c, r));
        }
    std::sort(samples.begin(), samples.end());
    std::vector<std::pair<float, float>> profile;
    // Sorting put equal distances side by side, so they merge into one entry with the largest
    // value.
    for (const auto &s : samples)
        if (!profile.empty() && profile.back().first == s.first)
            profile.back().second = std::max(profile.back().second, s.second);
        else
            profile.push_back(s);
    // Without an outside cell the reach ends one cell past the farthest sample; a one-cell map
    // reaches 0 + 0.5.
    const double reach =
        std::isfinite(outside) ? outside : double(profile.back().first + g.cellSize);
    const auto valueAt = [&](float d) {
        // The max() partner makes an exact distance match count as found. Between samples the
        // nearer one holds: with entries at 0 and 0.5, d = 0.3 takes the value at 0.
        auto it = std::upper_bound(profile.begin(), profile.end(),
                                   std::make_pair(d, std::numeric_limits<float>::max()));
        return it == profile.begin() ? profile.front().second : std::prev(it)->second;
    };
    const int width = part.width(), height = part.height();
    const double radius = 0.5 * g.rotaryDiameter;
    const double spacing = double(g.rotarySize.x) / double(g.rows);
    const double step = kTwoPi / double(width);
    // Stays infinite for a row without part, which the scan then skips. The absolute value covers
    // depths past the axis: radius 10 and depth 12 give 2.
    std::vector<double> nearest(std::size_t(height), std::numeric_limits<double>::infinity());
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (part.cellAt(c, r).z <= 10000.0f)
                nearest[std::size_t(r)] =
                    std::min(nearest[std::size_t(r)], std::abs(radius - part.cellAt(c, r).z));
    const int rowReach = int(std::ceil(reach / spacing));
    fbvh::HeightGrid out(width, height);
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
                // A smaller radius needs a wider angle for the same sideways reach, so the row's
                // nearest cell bounds its others. With lateral 1, nearest 5 and 48 columns,
                // asin(0.2) / step is about 1.54, so span is 2 + 1 = 3.
                int span = width;
                if (nearest[std::size_t(rr)] > lateral)
                    span = int(std::ceil(std::asin(lateral / nearest[std::size_t(rr)]) / step)) + 1;
                // A window as wide as the ring would visit columns twice, so each is then taken
                // once.
                const bool whole = 2 * span + 1 >= width;
                for (int k = whole ? 0 : -span; k <= (whole ? width - 1 : span); ++k) {
                    const int cc = ((c + k) % width + width) % width;
                    // Folding k the same way gives a column pair identical sines and cosines in a
                    // windowed or a whole scan.
                    const int turn = ((k % width) + width) % width;
                    const float depth = part.cellAt(cc, rr).z;
                    if (depth > 10000.0f)
                        continue;
                    const double rho = radius - double(depth);
                    const double across = rho * std::sin(step * turn);
                    const double distance2 = dx * dx + across * across;
                    if (distance2 >= reach * reach)
                        continue;
                    // rho * cos is the part cell's height along the ray of column c; the highest
                    // demand wins.
                    best = std::max(best, rho * std::cos(step * turn) +
                                              double(valueAt(float(std::sqrt(distance2)))) -
                                              double(g.knifeMaxHeight));
                }
            }
            // With nothing in reach the depth lies far above the 10000 limit, so it still reads as
            // no part.
            const float depth =
                std::isfinite(best) ? float(radius - best) : 1e30f + g.knifeMaxHeight;
            out.setCell(c, r, glm::vec3(part.cellAt(c, r).x, part.cellAt(c, r).y, depth));
        }
    return out;
}

} // namespace rotarywideningoracle
