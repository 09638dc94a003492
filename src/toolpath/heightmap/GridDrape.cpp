/*
 * Fits points and polylines to the height of the part, and cuts shapes into layers by a fixed
 * step. Heights come from drop queries, from a height grid sampled directly, or from the tool map
 * laid over the part grid. Both grid variants share one draping routine and differ only in the
 * height function they hand it. They divide coordinates by cellSize to get grid positions, so it
 * must be set beforehand. The layering functions use no object state and mark the last point of
 * each layer with w = 1.
 */
#include "FBVH.h"
#include "../ToolpathError.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace fbvh {

namespace {

// Most points one layer operation may emit; more would not fit any memory budget.
constexpr double kMostLayerPoints = 1.0e8;

// Start value for a maximum, far below real heights, so the first touching cell replaces it.
constexpr float kNoToolContact = -1e30f;

// The number of whole steps in span, refused when the step cannot end or the output would be
// too large for `pointsPerLevel` points a level.
int levelCount(float span, float step, std::size_t pointsPerLevel)
{
    // The negated form refuses NaN along with zero and negative steps.
    if (!(step > 0.0f) || !std::isfinite(step))
        throw ToolpathArgumentError("layers need a positive step");
    const double levels = std::floor(double(span) / double(step));
    if (!(levels > 0.0))
        return 0; // NaN too
    // Counting at least one point per level keeps the limit active for empty input. It also holds
    // the level count to 1e8, which fits an int, and refuses an infinite span.
    if (levels * double(std::max<std::size_t>(pointsPerLevel, 1)) > kMostLayerPoints)
        throw ToolpathError("too many layer points for the span and step");
    return int(levels);
}

void markLayerEnd(std::vector<glm::vec4> &out, std::size_t layerStart)
{
    // The size test keeps an empty layer from touching the previous layer's last point, or calling
    // back() on an empty vector.
    if (out.size() > layerStart)
        out.back().w = 1.0f;
}

} // namespace

std::vector<glm::vec4> &FBVH::dropPointsOntoPart(std::vector<glm::vec4> &out,
                                                 std::vector<glm::vec4> points) const
{
    // The points move into out before the checks, so without a bvh they come back unchanged, and
    // after an exception out holds them undropped.
    out = std::move(points);
    if (!bvh || out.empty())
        return out;
    if (!knifeMap)
        throw ToolpathArgumentError("dropping onto the part needs the tool's knife map");
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("dropping onto the part needs a positive cell size");
    std::vector<simulation::BVHImp::RayInput> queries;
    queries.reserve(out.size());
    for (const glm::vec4 &p : out)
        queries.push_back({p.x, p.y, 0.0f, 0.0f, 0.0f, -1.0f});
    // Heights are matched to points by index, so the queries must stay in the order of out. Should
    // fewer heights come back, the remaining points keep their z.
    const std::vector<float> heights = dropHeights(queries);
    // Raised onto the part, never lowered.
    for (std::size_t k = 0; k < out.size() && k < heights.size(); ++k)
        out[k].z = std::max(out[k].z, heights[k]);
    return out;
}

// Takes a position in cells, which may be fractional, and scans the whole tool map around it. For
// column 10.5 and a tool 4 cells wide, the samples lie at 8.5, 9.5, 10.5 and 11.5. The cost for
// each call grows with the area of the tool map.
glm::vec3 FBVH::toolContactHeightAt(float column, float row, int width, int height) const
{
    if (!partGrid || !knifeMap)
        throw ToolpathArgumentError("the tool's contact height needs a part grid and a knife map");
    const KnifeHeightMap &tool = *knifeMap;
    float h = kNoToolContact;
    const float left = column - float(tool.width() / 2), bottom = row - float(tool.height() / 2);
    for (int ky = 0; ky < tool.height(); ++ky)
        for (int kx = 0; kx < tool.width(); ++kx) {
            const float v = tool.at(kx, ky);
            // Negative cells lie outside the tool; the negated test skips NaN as well.
            if (!(v >= 0.0f))
                continue;
            const float gx = left + float(kx), gy = bottom + float(ky);
            if (!(gx >= 0.0f && gx < float(width) && gy >= 0.0f && gy < float(height)))
                continue;
            h = std::max(h, v + partGrid->sampleBilinear(gx, gy).z);
        }
    glm::vec3 at = partGrid->sampleBilinear(column, row);
    // Lowers the contact sum by the tool's maximum, as the footprint filter does. x and y stay as
    // sampled from the part, and without any contact z is near -1e30.
    at.z = h - knifeMaxHeight;
    return at;
}

std::vector<std::vector<glm::vec3>> &
FBVH::drapePolylines(std::vector<std::vector<glm::vec3>> &out,
                     std::vector<std::vector<glm::vec3>> polylines,
                     const std::function<float(const glm::vec3 &)> &heightAt) const
{
    // The input is taken by value, so clearing out does no harm even when the caller passes the
    // same vector for both.
    out.clear();
    std::vector<glm::vec4> points;
    for (const auto &polyline : polylines) {
        // Empty polylines are dropped, so positions in out need not match positions in the input.
        if (polyline.empty())
            continue;
        points.clear();
        for (const glm::vec3 &p : polyline)
            points.emplace_back(p.x, p.y, heightAt(p), 0.0f);
        std::vector<glm::vec3> thinned;
        // Only a change of height keeps a point of a straight run.
        for (const glm::vec4 &p : thinStraightRuns(points, 0.0f))
            thinned.emplace_back(p);
        out.push_back(std::move(thinned));
    }
    return out;
}

std::vector<std::vector<glm::vec3>> &
FBVH::drapePolylinesOnGrid(std::vector<std::vector<glm::vec3>> &out, const HeightGrid &grid,
                           std::vector<std::vector<glm::vec3>> polylines) const
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("draping needs a positive cell size");
    return drapePolylines(out, std::move(polylines), [&](const glm::vec3 &p) {
        // With a cell size of 0.5, x = 12.5 samples column 25. Grid column 0 therefore corresponds
        // to x = 0.
        return grid.sampleBilinear(p.x / cellSize, p.y / cellSize).z;
    });
}

std::vector<std::vector<glm::vec3>> &
FBVH::drapePolylinesWithTool(std::vector<std::vector<glm::vec3>> &out,
                             std::vector<std::vector<glm::vec3>> polylines) const
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("draping needs a positive cell size");
    // toolContactHeightAt makes the same check, but testing here refuses the call before out is
    // cleared.
    if (!partGrid || !knifeMap)
        throw ToolpathArgumentError("draping with the tool needs a part grid and a knife map");
    const int width = partGrid->width(), height = partGrid->height();
    return drapePolylines(out, std::move(polylines), [&](const glm::vec3 &p) {
        return toolContactHeightAt(p.x / cellSize, p.y / cellSize, width, height).z;
    });
}

std::vector<glm::vec4> &layerPolylineByStep(std::vector<glm::vec4> &out,
                                            const std::vector<glm::vec3> &polyline, float step)
{
    out.clear();
    if (polyline.size() < 2)
        return out;
    float low = polyline.front().z, high = polyline.front().z;
    for (const glm::vec3 &p : polyline) {
        low = std::min(low, p.z);
        high = std::max(high, p.z);
    }
    // The factor 2 covers the most a segment can add, its start and one crossing. A flat polyline
    // has span 0 and yields no layers, though a bad step is still refused.
    const int levels = levelCount(high - low, step, 2 * polyline.size());
    for (int k = 1; k <= levels; ++k) {
        // Each level is computed from the top instead of from the previous level, so rounding
        // errors do not add up. Heights from 0 to 10 with step 3 give levels 7, 4 and 1.
        const float level = high - float(k) * step;
        const std::size_t start = out.size();
        for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
            const glm::vec3 &p = polyline[i], &q = polyline[i + 1];
            glm::vec4 first(p, 0.0f);
            if (p.z < level && q.z != level)
                first.z = level;
            out.push_back(first);
            // The ends must lie strictly on opposite sides, so the division below never has a zero
            // divisor. Going from z 10 to 4 at level 7 gives t = 0.5, the middle of the segment.
            if ((p.z > level && q.z < level) || (p.z < level && q.z > level)) {
                const float t = (level - p.z) / (q.z - p.z);
                const glm::vec3 crossing = p + (q - p) * t;
                // Stores the level itself rather than the interpolated z, which could be off by
                // rounding.
                out.emplace_back(crossing.x, crossing.y, level, 0.0f);
            }
        }
        markLayerEnd(out, start);
    }
    return out;
}

std::vector<glm::vec4> &zigzagFacingLayers(std::vector<glm::vec4> &out,
                                           const std::vector<float> &positions,
                                           const Box3 &bounds, const Box3 &stock, float step)
{
    out.clear();
    // Only whole steps between the stock top and the top of bounds count. A stock top of 12, a
    // bounds top of 10 and step 0.75 give levels 11.25 and 10.5, so up to a step can remain above
    // bounds. Stock no higher than bounds gives no layers.
    const int levels = levelCount(stock.max.z - bounds.max.z, step, 2 * positions.size());
    for (int k = 1; k <= levels; ++k) {
        const float level = stock.max.z - float(k) * step;
        const std::size_t start = out.size();
        // Reset for each layer, so every layer starts at the low x side whatever the number of
        // rows.
        bool forward = true;
        for (const float y : positions) {
            const float from = forward ? bounds.min.x : bounds.max.x;
            const float to = forward ? bounds.max.x : bounds.min.x;
            out.emplace_back(from, y, level, 0.0f);
            out.emplace_back(to, y, level, 0.0f);
            // Flipping the direction lets the next row start at the x where this one ended, so the
            // link between rows runs along y only.
            forward = !forward;
        }
        markLayerEnd(out, start);
    }
    return out;
}

} // namespace fbvh
