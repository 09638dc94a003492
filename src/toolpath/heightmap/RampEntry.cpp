#include "FBVH.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace fbvh {

namespace {

// Most legs one entry may walk; settings that need more (a slope near zero, a ramp stretch of
// nearly no length) walk none, so the entry stays finite.
constexpr double kMaxRampLegs = 100000.0;

enum class Measure
{
    Horizontal,
    FourComponent,
    Spatial,
};

// Where the walk went down: the route point and the surface it may not go below.
struct TraceEntry
{
    glm::dvec3 at{0.0};
    double surfaceZ = 0.0;
    float w = 0.0f;
};

class RampWalk
{
public:
    RampWalk(std::vector<glm::vec4> &result, const std::vector<glm::vec4> &entered, double top,
             double rampSlope, double floor)
        : out(result), pass(entered), startZ(top), slope(rampSlope), floorZ(floor)
    {
    }

    void start()
    {
        const glm::vec4 &p = pass[0];
        out.emplace_back(p.x, p.y, float(startZ), p.w);
        trace.push_back({glm::dvec3(p.x, p.y, startZ), p.z, p.w});
    }

    double length(const glm::vec4 &from, const glm::vec4 &to, Measure measure) const
    {
        const glm::vec4 d = to - from; // single-precision differences
        if (measure == Measure::Horizontal)
            return std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
        if (measure == Measure::Spatial)
            return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        return double(glm::length(d));
    }

    double traceLength(const TraceEntry &from, const TraceEntry &to, Measure measure) const
    {
        const glm::dvec3 d = to.at - from.at;
        if (measure == Measure::Horizontal)
            return std::sqrt(d.x * d.x + d.y * d.y);
        return glm::length(d);
    }

    double rampZ(double surfaceZ) const
    {
        const double z = startZ - slope * walked;
        return z > surfaceZ ? z : surfaceZ;
    }

    void ramp(double x, double y, double surfaceZ, float w, bool extendTrace)
    {
        const double z = rampZ(surfaceZ);
        out.emplace_back(float(x), float(y), float(z), w);
        if (extendTrace)
            trace.push_back({glm::dvec3(x, y, z), surfaceZ, w});
    }

    // The point at the limit on the segment just walked (of length step, ending at to).
    void crossing(const glm::dvec2 &from, double fromSurface, const glm::dvec2 &to,
                  double toSurface, double step, double limit, bool atLength, double lengthLimit,
                  float w, bool extendTrace)
    {
        const double t = walked - limit;
        // Within the segment: a limit passed before the segment began sits at its start.
        const double f = step > 0.0 ? std::clamp(t / step, 0.0, 1.0) : 0.0;
        const glm::dvec2 x = to - (to - from) * f;
        const double h = toSurface - (toSurface - fromSurface) * f;
        double z = 0.0;
        if (atLength) {
            z = std::max(startZ - slope * lengthLimit, h);
            walked = lengthLimit;
        } else {
            z = std::max(h, floorZ);
        }
        out.emplace_back(float(x.x), float(x.y), float(z), w);
        if (extendTrace)
            trace.push_back({glm::dvec3(x, z), h, w});
    }

    void floorPoint(const TraceEntry &e, float w)
    {
        out.emplace_back(float(e.at.x), float(e.at.y), float(std::max(e.surfaceZ, floorZ)), w);
    }

    // Back along the route at floor depth to where the entry began.
    void returnToStart()
    {
        for (std::size_t i = trace.size() - 1; i-- > 0;)
            floorPoint(trace[i], 0.0f);
    }

    // Forward over the pass from point 1 until the limit; false when the pass ended first. The
    // crossing takes the w of the pass point that ends its segment, or 0.
    bool walkPassTo(double limit, Measure measure, bool atLength, bool crossingTakesW)
    {
        for (std::size_t i = 1; i < pass.size(); ++i) {
            const double step = length(pass[i - 1], pass[i], measure);
            walked += step;
            if (walked < limit) {
                ramp(pass[i].x, pass[i].y, pass[i].z, pass[i].w, true);
                continue;
            }
            crossing(glm::dvec2(pass[i - 1]), pass[i - 1].z, glm::dvec2(pass[i]), pass[i].z,
                     step, limit, atLength, limit, crossingTakesW ? pass[i].w : 0.0f, true);
            return true;
        }
        return false;
    }

    // Forward over the whole pass.
    void walkWholePass(Measure measure)
    {
        for (std::size_t i = 1; i < pass.size(); ++i) {
            walked += length(pass[i - 1], pass[i], measure);
            ramp(pass[i].x, pass[i].y, pass[i].z, pass[i].w, true);
        }
    }

    // Legs back and forth over the pass, extending the trace; the first point at or past the
    // limit gets the crossing and ends the walk. True when the limit was reached.
    bool legsOverPass(double legs, double limit, Measure measure, bool atLength)
    {
        const std::size_t n = pass.size();
        for (double k = 0; k < legs; ++k) {
            const bool backward = std::fmod(k, 2.0) == 0.0;
            std::size_t prev = backward ? n - 1 : 0;
            for (std::size_t step = 1; step < n; ++step) {
                const std::size_t i = backward ? n - 1 - step : step;
                const double d = length(pass[prev], pass[i], measure);
                walked += d;
                if (walked < limit) {
                    ramp(pass[i].x, pass[i].y, pass[i].z, pass[i].w, true);
                } else {
                    crossing(glm::dvec2(pass[prev]), pass[prev].z, glm::dvec2(pass[i]),
                             pass[i].z, d, limit, atLength, limit, 0.0f, true);
                    return true;
                }
                prev = i;
            }
        }
        return false;
    }

    // Legs back and forth over the trace; the crossing at R once per leg, floor points after.
    void legsOverTrace(double legs, double needed, Measure measure, bool rampW,
                       bool floorWAfterForwardCrossing, bool traceWZero)
    {
        const std::vector<TraceEntry> route = trace;
        const std::size_t m = route.size();
        if (m < 2)
            return;
        for (double k = 0; k < legs; ++k) {
            const bool backward = std::fmod(k, 2.0) == 0.0;
            bool crossed = false;
            std::size_t prev = backward ? m - 1 : 0;
            for (std::size_t step = 1; step < m; ++step) {
                const std::size_t j = backward ? m - 1 - step : step;
                const TraceEntry &from = route[prev];
                const TraceEntry &to = route[j];
                if (walked >= needed && crossed) {
                    floorPoint(to, 0.0f);
                    prev = j;
                    continue;
                }
                const double d = traceLength(from, to, measure);
                walked += d;
                if (walked < needed) {
                    float w = 0.0f;
                    if (!traceWZero && (rampW || !backward))
                        w = to.w;
                    ramp(to.at.x, to.at.y, to.surfaceZ, w, false);
                } else {
                    crossing(glm::dvec2(from.at), from.surfaceZ, glm::dvec2(to.at), to.surfaceZ,
                             d, needed, false, 0.0, 0.0f, false);
                    crossed = true;
                    floorPoint(to, floorWAfterForwardCrossing && !backward ? to.w : 0.0f);
                }
                prev = j;
            }
        }
    }

    std::vector<TraceEntry> trace;
    double walked = 0.0;

private:
    std::vector<glm::vec4> &out;
    const std::vector<glm::vec4> &pass;
    double startZ;
    double slope;
    double floorZ;
};

double legCount(double numerator, double denominator)
{
    const double legs = std::ceil(numerator / denominator);
    if (!std::isfinite(legs) || legs < 0.0 || legs > kMaxRampLegs)
        return 0.0;
    return legs;
}

} // namespace

std::vector<glm::vec4> &FBVH::buildRampEntry(std::vector<glm::vec4> &out,
                                             std::vector<glm::vec4> pass, float rampStretch,
                                             float stepSlopeAngle, bool fromRampHeight,
                                             float heightSlopeAngle, float extraHeight,
                                             float layerStep, float floorZ) const
{
    out.clear();
    if (pass.size() < 2)
        return out;
    const double g = std::abs(double(layerStep));
    double c = floorZ;
    // A pass that starts above the floor is entered at its own first point: the descent, from
    // the ramp height or one step, counts from there, so it neither starts below the pass nor
    // ends a step above it.
    if (pass[0].z > c)
        c = pass[0].z;
    const double fromHeight = double(extraHeight) + c + g;
    double sumXY = 0.0;
    for (std::size_t i = 1; i < pass.size(); ++i) {
        const glm::vec4 d = pass[i] - pass[i - 1];
        sumXY += std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    }
    const double startZ = fromRampHeight ? fromHeight : c + g;
    const double drop = fromRampHeight ? double(extraHeight) + g : g;
    const double slope = std::sin(double(fromRampHeight ? heightSlopeAngle : stepSlopeAngle));
    const double needed = double(float(drop / slope));
    const double stretch = rampStretch;
    if (std::isnan(sumXY) || std::isnan(stretch) || std::isnan(needed))
        return out;

    RampWalk walk(out, pass, startZ, slope, c);
    walk.start();
    const auto even = [](double legs) { return std::fmod(legs, 2.0) == 0.0; };
    if (sumXY >= stretch && needed <= stretch) {
        walk.walkPassTo(needed, Measure::Horizontal, false, true);
        walk.returnToStart();
    } else if (sumXY >= stretch) {
        walk.walkPassTo(stretch, Measure::Horizontal, true, true);
        const double legs = legCount(needed - stretch, stretch);
        walk.legsOverTrace(legs, needed, Measure::Horizontal, fromRampHeight, !fromRampHeight,
                           false);
        if (even(legs))
            walk.returnToStart();
    } else if (needed >= stretch) {
        walk.walkWholePass(Measure::FourComponent);
        const double walkedOnce = walk.walked;
        walk.legsOverPass(legCount(stretch - walkedOnce, walkedOnce), stretch,
                          Measure::FourComponent, true);
        const double legs = legCount(needed - stretch, stretch);
        walk.legsOverTrace(legs, needed, Measure::Spatial, false, false, true);
        if (even(legs))
            walk.returnToStart();
    } else if (needed <= sumXY) {
        walk.walkPassTo(needed, Measure::FourComponent, false, false);
        walk.returnToStart();
    } else {
        walk.walkWholePass(Measure::FourComponent);
        const double walkedOnce = walk.walked;
        walk.legsOverPass(legCount(needed - walkedOnce, walkedOnce), needed,
                          Measure::FourComponent, false);
        walk.returnToStart();
    }
    return out;
}

} // namespace fbvh
