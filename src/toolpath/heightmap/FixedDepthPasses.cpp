/*
 * Turns a pattern of travel and cut moves into passes at constant depth. The moves are first split
 * into polylines lying at bottomZ. These are then cut once, or repeated level by level from topZ
 * downward by stepDown, normally with a closing pass at bottomZ. The settings and the amount of
 * output are checked before the levels are made. Passes are added through appendPass, which puts
 * the optional ramp in front and sets w to 1 on the last point, so w marks where a pass ends.
 */
#include "FBVH.h"
#include "../ToolpathError.h"

#include <gcode/text/PathMove.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace fbvh {

namespace {

// Pass points all layers of one request may hold (16 bytes each): a step-down that makes more
// is refused before anything is allocated.
constexpr double kFixedDepthMaxPoints = double(1u << 26);
// Points this far above topZ are above the stock.
constexpr double kFixedDepthAboveTop = 0.001;

bool fixedDepthIsTravel(const gcode::PathMove &p)
{
    return p.kind == gcode::kTravelMoveKind;
}

// Exact match with no tolerance: the stored float is widened to double, so 0.5 matches its stored
// copy while 0.1, which rounds when stored as float, does not.
bool fixedDepthSameXY(const glm::vec3 &a, const gcode::PathMove &p)
{
    return double(a.x) == p.x && double(a.y) == p.y;
}

} // namespace

int FBVH::layerCount(const std::vector<std::vector<glm::vec3>> &polylines) const
{
    // Written as a negated comparison so that a NaN step is refused too.
    if (!(stepDown > 0.0f) || !std::isfinite(stepDown))
        throw ToolpathArgumentError("layered passes need a positive step-down");
    if (!std::isfinite(topZ) || !std::isfinite(bottomZ))
        throw ToolpathArgumentError("layered passes need finite top and bottom levels");
    // Counts whole steps only: topZ 0, bottomZ -10 and stepDown 3 give 3 layers, at -3, -6 and -9.
    // A bottom at or above the top gives 0.
    const float layers = std::trunc((topZ - bottomZ) / stepDown);
    if (layers <= 0.0f)
        return 0;
    // Starting at 1 keeps the limit working for an empty pattern. The layer count itself then
    // stays within the limit, so the conversion to int below cannot overflow, and an infinite
    // quotient is refused as well.
    std::size_t pointCount = 1;
    for (const auto &polyline : polylines)
        pointCount += polyline.size();
    if (double(layers) * double(pointCount) > kFixedDepthMaxPoints)
        throw ToolpathArgumentError("the step-down makes too many layers for the pattern");
    return int(layers);
}

void FBVH::appendPass(std::vector<glm::vec4> &out, std::vector<glm::vec4> pass, bool fromRampHeight,
                      float depth, float floorZ) const
{
    // The ramp is built from the complete pass and inserted first, so its points lead into the cut
    // and share the pass's single end mark.
    if (rampEnabled) {
        std::vector<glm::vec4> ramp;
        buildRampEntry(ramp, pass, rampLength, stepRampAngle, fromRampHeight, rampAngle, rampHeight,
                       depth, floorZ);
        out.insert(out.end(), ramp.begin(), ramp.end());
    }
    out.insert(out.end(), pass.begin(), pass.end());
    if (!out.empty())
        out.back().w = 1.0f;
}

std::vector<glm::vec4> FBVH::emitFixedDepthPasses(const std::vector<gcode::PathMove> &points,
                                                  bool singlePass) const
{
    // Repeated travel points collapse into one.
    std::vector<gcode::PathMove> work;
    work.reserve(points.size());
    for (const gcode::PathMove &p : points) {
        if (!work.empty() && fixedDepthIsTravel(p) && fixedDepthIsTravel(work.back()) &&
            p == work.back())
            work.back() = p;
        else
            work.push_back(p);
    }

    // Cut runs, from the travel point that starts each, all at bottomZ.
    std::vector<std::vector<glm::vec3>> polylines;
    std::vector<glm::vec3> current;
    const auto at = [this](const gcode::PathMove &p) {
        return glm::vec3(float(p.x), float(p.y), bottomZ);
    };
    const std::size_t n = work.size();
    // Each step looks at the move from point i to i + 1. With T for travel and C for cut, T0 C1 C2
    // T3 C4 gives the polylines T0 C1 C2 and T3 C4. Writing the bound as i + 1 < n also keeps an
    // empty list from wrapping around.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!fixedDepthIsTravel(work[i + 1])) {
            if (fixedDepthIsTravel(work[i]) && !current.empty()) {
                polylines.push_back(std::move(current));
                // A moved-from vector has unspecified contents, so it is cleared before the next
                // run is collected.
                current.clear();
            }
            current.push_back(at(work[i]));
            if (i + 2 == n) {
                if (!fixedDepthSameXY(current.back(), work[n - 1]))
                    current.push_back(at(work[n - 1]));
                polylines.push_back(std::move(current));
                current.clear();
            }
        } else if (current.empty() || !fixedDepthSameXY(current.back(), work[i])) {
            current.push_back(at(work[i]));
        }
    }
    // A pattern that ends in travel points still cuts its last run.
    if (!current.empty())
        polylines.push_back(std::move(current));

    std::vector<glm::vec4> out;
    const auto passAt = [this](const std::vector<glm::vec3> &polyline, float z, bool filtered) {
        std::vector<glm::vec4> pass;
        pass.reserve(polyline.size());
        for (const glm::vec3 &p : polyline)
            if (!filtered || double(p.z) - double(topZ) <= kFixedDepthAboveTop)
                pass.emplace_back(p.x, p.y, std::max(z, p.z), 0.0f);
        return pass;
    };
    // This branch returns before layerCount, so stepDown is not checked for a single pass.
    if (singlePass) {
        for (const auto &polyline : polylines) {
            std::vector<glm::vec4> pass = passAt(polyline, bottomZ, false);
            // front() needs a point: polylines are stored only with at least one, and the
            // unfiltered pass keeps them all.
            const float first = pass.front().z;
            appendPass(out, std::move(pass), true, -bottomZ, first);
        }
        return out;
    }

    const int layers = layerCount(polylines);
    float level = topZ - stepDown;
    // Stays true when there are no whole layers, so the closing pass then counts as the first one
    // for the ramp.
    bool firstLayer = true;
    for (int k = 0; k < layers; ++k) {
        // Leaving here also skips the closing pass at bottomZ.
        if (allPointsAbove(polylines, level))
            return out; // below the bottom: nothing left to cut
        for (const auto &polyline : polylines) {
            std::vector<glm::vec4> pass = passAt(polyline, level, true);
            if (!pass.empty())
                appendPass(out, std::move(pass), firstLayer, stepDown, level);
        }
        level -= stepDown;
        firstLayer = false;
    }
    const float lastDepth = std::min(bottomZ - level, stepDown);
    for (const auto &polyline : polylines) {
        std::vector<glm::vec4> pass = passAt(polyline, bottomZ, true);
        if (!pass.empty())
            appendPass(out, std::move(pass), firstLayer, lastDepth, bottomZ);
    }
    return out;
}

} // namespace fbvh
