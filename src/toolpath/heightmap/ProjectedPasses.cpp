#include "FBVH.h"
#include "../ToolpathError.h"

#include <gcode/text/PathMove.h>
#include <compute/bvh/Bvh.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace fbvh {

namespace {

// Beyond this many samples or chain points a request cannot come from a real job; refusing it
// before anything is allocated keeps a wild cell size or step from exhausting memory.
constexpr double kProjectedPointLimit = double(1u << 28);
// Links within this factor of one cell are the pattern's own steps, already dropped.
constexpr float kLinkCellFactor = 1.01f;
// How far the part may rise above a link before the link counts as cutting into it.
constexpr float kLinkClearance = 1e-3f;

using Polylines = std::vector<std::vector<glm::vec3>>;

// The points left out of one level, looked up by the cell they lie in: one sorted list of
// them by cell, sixteen bytes a point, where a map of a list per cell took several times that
// for the millions of points a high level leaves out. Queries after seal().
class ProjectedSkipIndex
{
public:
    explicit ProjectedSkipIndex(float cell) : cellSize(cell) {}
    void add(const glm::vec3 &p) { entries.push_back({key(p.x, p.y), glm::vec2(p.x, p.y)}); }
    void seal()
    {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry &a, const Entry &b) { return a.cell < b.cell; });
    }
    bool empty() const { return entries.empty(); }
    // Whether the straight move from a to b passes over a left-out point (within most of a
    // cell, sampled every half cell). A point beside the move's ends rather than between
    // them is not passed over: the drops refined across a wall's edge leave points a hair
    // beyond the end of a move that only comes up to the edge.
    bool crosses(const glm::vec4 &a, const glm::vec4 &b) const
    {
        const glm::vec2 from(a.x, a.y), to(b.x, b.y);
        const glm::vec2 along = to - from;
        const float length = glm::length(along);
        const float squared = glm::dot(along, along);
        const int steps = std::max(1, int(std::ceil(length / (0.5f * cellSize))));
        const float reach = 0.75f * cellSize;
        const auto byCell = [](const Entry &e, std::int64_t cell) { return e.cell < cell; };
        for (int s = 1; s < steps; ++s) {
            const glm::vec2 q = from + along * (float(s) / float(steps));
            const std::int64_t cx = cellIndex(q.x), cy = cellIndex(q.y);
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dx = -1; dx <= 1; ++dx) {
                    const std::int64_t cell = pack(cx + dx, cy + dy);
                    for (auto it = std::lower_bound(entries.begin(), entries.end(), cell, byCell);
                         it != entries.end() && it->cell == cell; ++it) {
                        const glm::vec2 &p = it->point;
                        const float t = squared > 0.0f ? glm::dot(p - from, along) / squared : 0.5f;
                        if (t > 0.0f && t < 1.0f && glm::length(p - q) < reach)
                            return true;
                    }
                }
        }
        return false;
    }

private:
    struct Entry
    {
        std::int64_t cell;
        glm::vec2 point;
    };

    std::int64_t cellIndex(float v) const { return std::int64_t(std::floor(v / cellSize)); }
    static std::int64_t pack(std::int64_t x, std::int64_t y)
    {
        return (x & 0xffffffffLL) | (y << 32);
    }
    std::int64_t key(float x, float y) const { return pack(cellIndex(x), cellIndex(y)); }

    float cellSize;
    std::vector<Entry> entries;
};

// Keeps the first and last points and every point where the chain turns, changes slope or
// breaks (w of 0.1 or more around it), in the chain's own memory: a point kept never lands
// past one still to be read.
std::vector<glm::vec4> thinProjectedChain(std::vector<glm::vec4> h)
{
    if (h.size() < 3)
        return h;
    const auto direction = [](const glm::vec4 &from, const glm::vec4 &to) {
        return glm::normalize(glm::vec3(to) - glm::vec3(from));
    };
    const glm::vec4 last = h.back();
    std::size_t kept = 1;
    // The two points before j as they were read: the one kept may have taken a place of theirs.
    glm::vec4 before = h[0];
    glm::vec4 previous = h[1];
    for (std::size_t j = 2; j < h.size(); ++j) {
        const glm::vec4 current = h[j];
        const bool straight = direction(previous, current) == direction(before, previous);
        const bool plain = before.w < 0.1f && previous.w < 0.1f && current.w < 0.1f;
        if (!(straight && plain))
            h[kept++] = previous;
        before = previous;
        previous = current;
    }
    h[kept++] = last;
    h.resize(kept);
    return h;
}

} // namespace

std::vector<glm::vec3> FBVH::resampleSegment(const glm::vec3 &a, const glm::vec3 &b) const
{
    std::vector<glm::vec3> out;
    const glm::vec2 d(b.x - a.x, b.y - a.y);
    const float length = glm::length(d);
    if (double(length) < 0.0001)
        return out;
    const auto count = std::int64_t(length / cellSize);
    const glm::vec2 u = d / length;
    if (std::isnan(u.x) || std::isnan(u.y))
        return out;
    out.reserve(std::size_t(count) + 1);
    for (std::int64_t i = 0; i <= count; ++i) {
        const float along = float(i) * cellSize;
        out.emplace_back(a.x + along * u.x, a.y + along * u.y, a.z);
    }
    return out;
}

std::vector<std::vector<glm::vec3>>
FBVH::resampleContours(const std::vector<glm::dvec2> &contour,
                       const std::vector<std::vector<glm::dvec2>> &segmentLists,
                       bool segmentPairs) const
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("resampling needs a positive cell size");
    const auto point = [](const glm::dvec2 &p) { return glm::vec3(float(p.x), float(p.y), 0.0f); };
    // Count first: the sample count follows from the cell size, which comes from the user.
    double total = 0.0;
    const auto count = [&](const glm::dvec2 &a, const glm::dvec2 &b) {
        total += glm::length(glm::vec2(point(b) - point(a))) / double(cellSize) + 2.0;
    };
    for (std::size_t i = 1; i < contour.size(); ++i)
        count(contour[i - 1], contour[i]);
    for (const auto &list : segmentLists)
        for (std::size_t i = 1; i < list.size(); i += segmentPairs ? 2 : 1)
            count(list[i - 1], list[i]);
    if (!(total <= kProjectedPointLimit))
        throw ToolpathArgumentError("the cell size gives too many samples: " +
                                    std::to_string(total));

    // Each polyline ends at its own end point, so the tool reaches the end of the pattern
    // instead of stopping up to a cell short of it.
    const auto closeAt = [](std::vector<glm::vec3> &polyline, const glm::vec3 &end) {
        if (!polyline.empty() && (polyline.back().x != end.x || polyline.back().y != end.y))
            polyline.push_back(end);
    };
    std::vector<std::vector<glm::vec3>> out;
    std::vector<glm::vec3> first;
    for (std::size_t i = 1; i < contour.size(); ++i) {
        const std::vector<glm::vec3> part = resampleSegment(point(contour[i - 1]), point(contour[i]));
        first.insert(first.end(), part.begin(), part.end());
    }
    if (!contour.empty())
        closeAt(first, point(contour.back()));
    if (!first.empty())
        out.push_back(std::move(first));
    for (const auto &list : segmentLists)
        for (std::size_t i = 1; i < list.size(); i += segmentPairs ? 2 : 1) {
            std::vector<glm::vec3> polyline = resampleSegment(point(list[i - 1]), point(list[i]));
            closeAt(polyline, point(list[i]));
            if (!polyline.empty())
                out.push_back(std::move(polyline));
        }
    return out;
}

std::vector<std::vector<glm::vec3>>
FBVH::splitCutRuns(const std::vector<gcode::PathMove> &points) const
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("resampling needs a positive cell size");
    const auto position = [](const gcode::PathMove &p) {
        return glm::vec3(float(p.x), float(p.y), float(p.z));
    };
    double total = 0.0;
    for (std::size_t j = 1; j < points.size(); ++j)
        total += glm::length(glm::vec2(position(points[j]) - position(points[j - 1]))) /
                     double(cellSize) + 2.0;
    if (!(total <= kProjectedPointLimit))
        throw ToolpathArgumentError("the cell size gives too many samples: " +
                                    std::to_string(total));

    // A run is the travel point a cut starts from, the samples of its cutting moves and the
    // last cut point. Travel moves stay out of runs: a travel leg taken into a run would be
    // cut as one straight move between two dropped points, through whatever lies between.
    std::vector<std::vector<glm::vec3>> out;
    std::vector<glm::vec3> run;
    const auto close = [&]() {
        if (!run.empty())
            out.push_back(std::move(run));
        run.clear();
    };
    for (std::size_t j = 0; j + 1 < points.size(); ++j) {
        if (points[j + 1].kind != gcode::kCutMoveKind) {
            if (points[j].kind == gcode::kCutMoveKind && !run.empty()) {
                const glm::vec3 end = position(points[j]);
                if (run.back() != end)
                    run.push_back(end);
            }
            close();
            continue;
        }
        const glm::vec3 a = position(points[j]), b = position(points[j + 1]);
        const std::vector<glm::vec3> samples = resampleSegment(a, b);
        for (const glm::vec3 &s : samples)
            if (run.empty() || run.back() != s)
                run.push_back(s);
        if (run.empty())
            run.push_back(a);
    }
    // The last run is closed whatever the last point is: a trailing travel point must not
    // lose it.
    if (!points.empty() && points.back().kind == gcode::kCutMoveKind && !run.empty()) {
        const glm::vec3 end = position(points.back());
        if (run.back() != end)
            run.push_back(end);
    }
    close();
    return out;
}

std::vector<std::vector<glm::vec3>>
FBVH::refineAcrossDrops(std::vector<std::vector<glm::vec3>> dropped) const
{
    if (!bvh)
        return dropped; // nothing the tool could rest on between the points
    // Each gap is halved at most this often: a cell becomes a few thousandths.
    constexpr int kMostHalvings = 24;
    double total = 0.0;
    for (const auto &polyline : dropped)
        total += double(polyline.size());
    // Per polyline, per gap (point j to j + 1), whether it is still looked at.
    std::vector<std::vector<char>> open(dropped.size());
    for (std::size_t i = 0; i < dropped.size(); ++i)
        open[i].assign(dropped[i].empty() ? 0 : dropped[i].size() - 1, 1);

    for (int round = 0; round < kMostHalvings; ++round) {
        std::size_t gaps = 0;
        for (const std::vector<char> &flags : open)
            gaps += std::size_t(std::count(flags.begin(), flags.end(), char(1)));
        if (gaps == 0)
            break;
        const bool last = round + 1 == kMostHalvings;
        // The open gaps' midpoints, made a batch at a time in gap order.
        std::size_t at = 0;
        std::size_t gap = 0;
        const std::vector<float> heights = dropHeights(
            gaps, [&](std::size_t first, std::size_t end,
                      std::vector<simulation::BVHImp::RayInput> &batch) {
                for (std::size_t q = first; q < end; ++q, ++gap) {
                    while (gap >= open[at].size() || !open[at][gap]) {
                        if (gap >= open[at].size()) {
                            ++at;
                            gap = 0;
                        } else {
                            ++gap;
                        }
                    }
                    const glm::vec3 &a = dropped[at][gap], &b = dropped[at][gap + 1];
                    batch.push_back({0.5f * (a.x + b.x), 0.5f * (a.y + b.y), std::max(a.z, b.z),
                                     0.0f, 0.0f, -1.0f});
                }
            });
        std::size_t q = 0;
        for (std::size_t i = 0; i < dropped.size(); ++i) {
            const std::vector<glm::vec3> &line = dropped[i];
            if (line.size() < 2)
                continue;
            std::vector<glm::vec3> points{line.front()};
            std::vector<char> next;
            points.reserve(line.size());
            for (std::size_t j = 0; j + 1 < line.size(); ++j) {
                const glm::vec3 &a = line[j], &b = line[j + 1];
                const bool looked = open[i][j] && q < heights.size();
                const float h = looked ? heights[q++] : 0.0f;
                if (!looked || !(std::abs(h - 0.5f * (a.z + b.z)) > kDropChordTolerance)) {
                    points.push_back(b);
                    next.push_back(0);
                    continue;
                }
                if (std::hypot(b.x - a.x, b.y - a.y) > 2.0f * kShortestDropGap) {
                    points.emplace_back(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), h);
                    next.insert(next.end(), 2, char(!last));
                } else {
                    // A drop no halving resolves: along the gap at the higher height, then
                    // straight down (or up) where the tool rests lower.
                    points.push_back(a.z > b.z ? glm::vec3(b.x, b.y, a.z)
                                               : glm::vec3(a.x, a.y, b.z));
                    next.insert(next.end(), 2, 0);
                }
                points.push_back(b);
                total += 1.0;
            }
            dropped[i] = std::move(points);
            open[i] = std::move(next);
        }
        if (!(total <= kProjectedPointLimit))
            throw ToolpathError("refining the drops gives too many points");
    }
    return dropped;
}

void FBVH::requireProjectedSettings(bool layered) const
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("projected passes need a positive cell size");
    if (!(toolDiameter > 0.0f) || !std::isfinite(toolDiameter))
        throw ToolpathArgumentError("projected passes need a positive tool diameter");
    if (layered) {
        requireStepDown();
        if (!std::isfinite(topZ) || !std::isfinite(bottomZ))
            throw ToolpathArgumentError("projected layers need finite top and bottom levels");
    }
    if (rampEnabled && (!(rampLength > 0.0f) || !(rampAngle > 0.0f) || !(stepRampAngle > 0.0f)))
        throw ToolpathArgumentError("ramp entries need a positive length and angles");
}

void FBVH::breakLinksThroughPart(std::vector<glm::vec4> &chain)
{
    if (!bvh)
        return; // no part to run into
    // Samples of every longer link, one polyline per link, dropped in one go.
    std::vector<std::size_t> linkStarts;
    std::vector<std::vector<glm::vec3>> samples;
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
        if (chain[k].w >= 0.1f)
            continue;
        const glm::vec4 &a = chain[k], &b = chain[k + 1];
        const float length = glm::length(glm::vec2(b.x - a.x, b.y - a.y));
        if (!(length > kLinkCellFactor * cellSize))
            continue;
        const int steps = int(std::ceil(length / cellSize));
        std::vector<glm::vec3> link;
        link.reserve(std::size_t(steps));
        for (int s = 1; s < steps; ++s) {
            const float t = float(s) / float(steps);
            link.emplace_back(glm::mix(glm::vec3(a), glm::vec3(b), t));
        }
        linkStarts.push_back(k);
        samples.push_back(std::move(link));
    }
    if (samples.empty())
        return;
    const std::vector<std::vector<glm::vec3>> dropped = dropOntoPart(std::move(samples));
    // The drop keeps every polyline and point in order; empty links were never made. The
    // height each sample had is made again from its link, not kept in a copy of them all.
    for (std::size_t i = 0; i < linkStarts.size() && i < dropped.size(); ++i) {
        const glm::vec4 &a = chain[linkStarts[i]], &b = chain[linkStarts[i] + 1];
        const int steps = int(dropped[i].size()) + 1;
        for (std::size_t j = 0; j < dropped[i].size(); ++j) {
            const float t = float(j + 1) / float(steps);
            const float planned = glm::mix(glm::vec3(a), glm::vec3(b), t).z;
            if (dropped[i][j].z > planned + kLinkClearance) {
                chain[linkStarts[i]].w = 1.0f;
                break;
            }
        }
    }
}

std::vector<glm::vec4> FBVH::projectedChains(Polylines overPart, const Polylines *overStock,
                                             bool singlePass, bool segmentPairs, bool ramps)
{
    requireProjectedSettings(!singlePass);
    if (singlePass)
        return emitProjectedLayerPasses(std::move(overPart), true);

    std::vector<glm::vec4> out;
    const float layerCount = std::ceil((topZ - bottomZ) / stepDown);
    if (!(layerCount >= 1.0f))
        return out;
    double points = 0.0;
    for (const auto &polyline : overPart)
        points += double(polyline.size());
    if (!(double(layerCount) * points <= kProjectedPointLimit))
        throw ToolpathArgumentError("the step-down gives too many layer points");
    const auto layers = std::int64_t(layerCount);
    const bool withStock = overStock && !overStock->empty();

    float level = topZ - stepDown;
    for (std::int64_t k = 0; k < layers; ++k, level -= stepDown) {
        // The last level would lie up to a step below the bottom: it cuts at the bottom.
        const float cut = std::max(level, bottomZ);
        // Where a point goes on this level: nowhere, among the points the chain must not move
        // straight over (above the level's reach), or on the chain.
        enum Place { Nowhere, Skipped, OnChain };
        const auto placeOf = [&](std::size_t i, std::size_t j, const glm::vec3 &p) {
            if (overStock) {
                float stock = 0.0f;
                if (withStock) {
                    const auto &stockLine = i < overStock->size() ? (*overStock)[i]
                                                                   : std::vector<glm::vec3>();
                    stock = j < stockLine.size() ? stockLine[j].z : p.z;
                }
                // Nothing left to cut here: no link crosses the part. Not where the earlier
                // tool cut as deep as this point would either, surface or level.
                if (std::max(cut, p.z) > stock)
                    return Nowhere;
            }
            return p.z > cut + stepDown ? Skipped : OnChain;
        };
        // Counted first: the chain of a level holds nearly every point of the passes, and a
        // list of millions doubling as it grows holds up to three times that.
        std::size_t onChain = 0;
        for (std::size_t i = 0; i < overPart.size(); ++i)
            for (std::size_t j = 0; j < overPart[i].size(); ++j)
                onChain += placeOf(i, j, overPart[i][j]) == OnChain;
        std::vector<glm::vec4> h;
        h.reserve(onChain);
        ProjectedSkipIndex skipped(cellSize);
        for (std::size_t i = 0; i < overPart.size(); ++i) {
            const std::vector<glm::vec3> &polyline = overPart[i];
            for (std::size_t j = 0; j < polyline.size(); ++j) {
                const glm::vec3 &p = polyline[j];
                const Place place = placeOf(i, j, p);
                if (place == Skipped)
                    skipped.add(p);
                else if (place == OnChain)
                    h.emplace_back(p.x, p.y, p.z <= cut ? cut : p.z, 0.0f);
            }
        }
        if (h.empty())
            continue;
        markPathBreaks(h, segmentPairs);
        // The chain never moves straight over a point it left out, nor through the part.
        skipped.seal();
        if (!skipped.empty())
            for (std::size_t m = 0; m + 1 < h.size(); ++m)
                if (h[m].w < 0.1f && skipped.crosses(h[m], h[m + 1]))
                    h[m].w = 1.0f;
        breakLinksThroughPart(h);
        // One ramp, built after the chain has its final order and breaks, over the chain's
        // first stretch up to its first break.
        if (ramps && rampEnabled && k == 0) {
            const auto limit = std::max<std::size_t>(
                2, std::size_t(std::max(0.0f, std::trunc(20.0f * rampLength))));
            std::size_t take = 0;
            while (take < h.size() && take < limit) {
                ++take;
                if (h[take - 1].w >= 0.1f)
                    break;
            }
            std::vector<glm::vec4> ramp;
            buildRampEntry(ramp, std::vector<glm::vec4>(h.begin(), h.begin() + std::ptrdiff_t(take)),
                           rampLength, stepRampAngle, true, rampAngle, rampHeight, stepDown,
                           topZ - stepDown);
            for (glm::vec4 &r : ramp)
                r.w = 0.0f;
            h.insert(h.begin(), ramp.begin(), ramp.end());
        }
        h.front().w = 0.0f;
        h.back().w = 1.0f;
        const std::vector<glm::vec4> thinned = thinProjectedChain(std::move(h));
        out.insert(out.end(), thinned.begin(), thinned.end());
    }
    return out;
}

std::vector<glm::vec4> FBVH::emitProjectedPasses(std::vector<std::vector<glm::vec3>> polylines,
                                                 bool singlePass, bool segmentPairs)
{
    return projectedChains(std::move(polylines), nullptr, singlePass, segmentPairs, true);
}

std::vector<glm::vec4>
FBVH::emitRestProjectedPasses(std::vector<std::vector<glm::vec3>> overPart,
                              std::vector<std::vector<glm::vec3>> overStock, bool singlePass,
                              bool segmentPairs)
{
    return projectedChains(std::move(overPart), &overStock, singlePass, segmentPairs, false);
}

} // namespace fbvh
