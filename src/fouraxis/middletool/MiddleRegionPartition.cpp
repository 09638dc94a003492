/*
 * Turns stage-3 segments into rows that carry spatial region, exit branch, machining region and
 * pass ids. Consecutive segments that chain end to start become passes, passes of one slice layer
 * and polygon become groups, and groups of neighbouring layers are joined through DisjointSets
 * into spatial regions. assignMachiningRegions then works on the passes, and a last walk copies
 * their ids onto the rows. Groups refer to passes by position in one vector, so that vector must
 * keep its order. Between the stages the job can report progress and be cancelled.
 */
#include "internal/MiddleRegionPartition.h"

#include "internal/PassGeometry.h"
#include "../internal/Log.h"

#include <platform/Job.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace fouraxis::middletool {

namespace {

constexpr double kRegionPi = 3.141592653589793;
constexpr double kChained = 1e-4; // mm between one segment's end and the next one's start

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count()) / 1e9;
}

// NaN fails every ordered comparison, so without the isfinite tests a NaN angle would slip past
// the range checks. The local tolerance is checked first because it is the lower bound of the turn
// limit: 15 and 30 pass, while 20 and 15 fail at the second test.
void validate(const MiddleRegionSettings &s)
{
    if (!std::isfinite(s.localOrientationTolerance) || s.localOrientationTolerance < 1 ||
        s.localOrientationTolerance > 180)
        throw std::invalid_argument("阶段4局部朝向容差必须在 1 到 180 度之间");
    if (!std::isfinite(s.maxContinuousTurn) || s.maxContinuousTurn < s.localOrientationTolerance ||
        s.maxContinuousTurn > 180)
        throw std::invalid_argument("阶段4最大连续转向必须不小于优先容差且不超过 180 度");
    if (!std::isfinite(s.adjacencyDistance) || !(s.adjacencyDistance > 0))
        throw std::invalid_argument("阶段4区域邻接距离必须为正数");
}

PreparedSegment prepare(const Stage3Segment &s)
{
    PreparedSegment p;
    p.slice_layer = s.slice_layer;
    p.polygon_id = s.polygon_id;
    p.offset_level = s.offset_level;
    p.segment_id = s.segment_id;
    p.start = {s.x0, s.y0, s.z0};
    p.end = {s.x1, s.y1, s.z1};
    // Opposite end directions such as (0,1,0) and (0,-1,0) cancel to zero, and dividing by that
    // length would give NaN. A sum no longer than about 1e-9 therefore becomes the x axis, which
    // keeps the direction a unit vector.
    const Point3d sum{s.dir0[0] + s.dir1[0], s.dir0[1] + s.dir1[1], s.dir0[2] + s.dir1[2]};
    const double n2 = sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2];
    if (n2 <= 1e-18) {
        p.direction = {1, 0, 0};
    } else {
        const double n = std::sqrt(n2);
        p.direction = {sum[0] / n, sum[1] / n, sum[2] / n};
    }
    return p;
}

// Looks only at the last segment of the last pass, so a pass is a run in input order. That pass
// must already hold a segment, which the caller ensures by adding one right after creating it.
// With equal ids, a gap of 0.00005 continues the pass and 0.0002 starts a new one.
bool startsNewPass(const MiddleRegionPass &last, const PreparedSegment &s)
{
    if (last.slice_layer != s.slice_layer || last.polygon_id != s.polygon_id ||
        last.offset_level != s.offset_level)
        return true;
    const Point3d &e = last.segments.back().end;
    const double dx = e[0] - s.start[0], dy = e[1] - s.start[1], dz = e[2] - s.start[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) > kChained;
}

// A possible link between group a of one layer and group b of the next higher layer; both are
// indices into groups.
struct GroupCandidate
{
    std::size_t a = 0;
    std::size_t b = 0;
    double distance = 0;
    bool samePolygon = false;
};

} // namespace

MiddleRegionPlan planMiddleRegions(std::vector<Stage3Segment> segments,
                                   const MiddleRegionSettings &settings, JobContext *job)
{
    // Without a job this does nothing. Cancellation comes out as an exception, so a cancelled run
    // returns no partial plan.
    const auto phase = [job](double fraction) {
        if (!job)
            return;
        job->throwIfCancelled();
        job->progress(fraction);
    };
    try {
        validate(settings);
    } catch (...) {
        segments.clear();
        segments.shrink_to_fit();
        throw;
    }
    const double localTolerance = settings.localOrientationTolerance * kRegionPi / 180;
    const double maxTurn = settings.maxContinuousTurn * kRegionPi / 180;
    const double margin = settings.adjacencyDistance;
    const auto t0 = Clock::now();

    std::vector<PreparedSegment> prepared;
    prepared.reserve(segments.size());
    for (const Stage3Segment &s : segments)
        prepared.push_back(prepare(s));
    segments.clear();
    segments.shrink_to_fit();
    const auto t1 = Clock::now();
    phase(0.05);

    std::vector<MiddleRegionPass> passes;
    for (const PreparedSegment &s : prepared) {
        if (passes.empty() || startsNewPass(passes.back(), s)) {
            MiddleRegionPass pass;
            pass.pass_id = std::int32_t(passes.size());
            pass.slice_layer = s.slice_layer;
            pass.polygon_id = s.polygon_id;
            pass.offset_level = s.offset_level;
            passes.push_back(std::move(pass));
        }
        passes.back().segments.push_back(s);
    }
    for (MiddleRegionPass &pass : passes) {
        computePassGeometry(pass);
        buildPassSegmentTree(pass);
    }
    // Keyed by layer and polygon, so passes of one polygon share a group even when other passes
    // lie between them in the input. k only rises, which keeps the pass list of a group ascending.
    std::vector<MiddlePolygonGroup> groups;
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> groupOf;
    for (std::size_t k = 0; k < passes.size(); ++k) {
        const MiddleRegionPass &pass = passes[k];
        const auto key = std::make_pair(pass.slice_layer, pass.polygon_id);
        auto found = groupOf.find(key);
        if (found == groupOf.end()) {
            MiddlePolygonGroup g;
            g.index = std::int32_t(groups.size());
            g.slice_layer = pass.slice_layer;
            g.polygon_id = pass.polygon_id;
            found = groupOf.emplace(key, groups.size()).first;
            groups.push_back(g);
        }
        MiddlePolygonGroup &g = groups[found->second];
        g.passes.push_back(std::int32_t(k));
        // A new group's box is inverted, with its minimum at the largest double, so the first pass
        // replaces it without a special case.
        for (std::size_t c = 0; c < 3; ++c) {
            g.boxMin[c] = std::min(g.boxMin[c], pass.boxMin[c]);
            g.boxMax[c] = std::max(g.boxMax[c], pass.boxMax[c]);
        }
    }
    const auto t2 = Clock::now();
    phase(0.2);

    DisjointSets spatial(groups.size());
    if (settings.linkAdjacentLayers) {
        std::map<std::int32_t, std::vector<std::size_t>> byLayer;
        for (std::size_t g = 0; g < groups.size(); ++g)
            byLayer[groups[g].slice_layer].push_back(g);
        for (const auto &[layer, lower] : byLayer) {
            // layer + 1 would overflow a signed integer here, and no higher layer can exist.
            if (layer == std::numeric_limits<std::int32_t>::max())
                continue;
            // Only consecutive layer numbers are compared: layers 3 and 5 stay unlinked when layer
            // 4 has no group.
            const auto upperIt = byLayer.find(layer + 1);
            if (upperIt == byLayer.end())
                continue;
            std::vector<GroupCandidate> candidates;
            for (const std::size_t a : lower) {
                for (const std::size_t b : upperIt->second) {
                    const double d = groupDistance(groups[a], groups[b], passes, margin);
                    if (d <= margin)
                        candidates.push_back(
                            {a, b, d, groups[a].polygon_id == groups[b].polygon_id});
                }
            }
            std::sort(candidates.begin(), candidates.end(),
                      [](const GroupCandidate &x, const GroupCandidate &y) {
                          if (std::fabs(x.distance - y.distance) > 1e-9)
                              return x.distance < y.distance;
                          if (x.samePolygon != y.samePolygon)
                              return x.samePolygon;
                          if (x.a != y.a)
                              return x.a < y.a;
                          return x.b < y.b;
                      });
            std::vector<bool> matchedUp(groups.size(), false);
            std::vector<bool> matchedDown(groups.size(), false);
            // Greedy matching in sorted order: a group gets at most one partner in the layer above
            // and one in the layer below. With pairs 0-5 at 0.1, 1-5 at 0.3 and 1-6 at 0.4, 0-5 is
            // linked, 1-5 is skipped because 5 is taken, and 1-6 is linked.
            for (const GroupCandidate &c : candidates) {
                if (matchedUp[c.a] || matchedDown[c.b])
                    continue;
                spatial.unite(c.a, c.b);
                matchedUp[c.a] = matchedDown[c.b] = true;
            }
        }
    }
    // Roots are renumbered densely in the order their first group appears: roots 0, 0, 2 give ids
    // 0, 0, 1. Without layer linking every group is its own region. The id is copied to the passes
    // because the next step receives passes and not groups.
    std::vector<std::int32_t> idOfRoot(groups.size(), -1);
    std::int32_t spatialCount = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::size_t root = spatial.find(g);
        if (idOfRoot[root] < 0)
            idOfRoot[root] = spatialCount++;
        groups[g].spatial_region_id = idOfRoot[root];
        for (const std::int32_t p : groups[g].passes)
            passes[std::size_t(p)].spatial_region_id = idOfRoot[root];
    }
    MiddleRegionPlan plan;
    plan.spatialRegionCount = std::uint64_t(spatialCount);
    const auto t3 = Clock::now();
    phase(0.5);

    // Nothing else here sets exit_branch_id or machining_region_id, so this has to run before the
    // rows are collected.
    assignMachiningRegions(passes, localTolerance, maxTurn, margin, settings.linkAdjacentLayers,
                           plan);
    const auto t4 = Clock::now();
    phase(0.95);

    // Passes hold consecutive input segments, so walking them in order gives the rows in input
    // order.
    plan.rows.reserve(prepared.size());
    double cuttingLength = 0;
    std::int32_t maxOffsetLevel = 0;
    for (const MiddleRegionPass &pass : passes) {
        cuttingLength += pass.length;
        maxOffsetLevel = std::max(maxOffsetLevel, pass.offset_level);
        for (const PreparedSegment &s : pass.segments) {
            MiddleRegionSegment row;
            row.spatial_region_id = pass.spatial_region_id;
            row.exit_branch_id = pass.exit_branch_id;
            row.machining_region_id = pass.machining_region_id;
            row.pass_id = pass.pass_id;
            row.slice_layer = pass.slice_layer;
            row.polygon_id = pass.polygon_id;
            row.offset_level = pass.offset_level;
            row.x0_mm = s.start[0];
            row.y0_mm = s.start[1];
            row.z0_mm = s.start[2];
            row.x1_mm = s.end[0];
            row.y1_mm = s.end[1];
            row.z1_mm = s.end[2];
            row.dir_x = s.direction[0];
            row.dir_y = s.direction[1];
            row.dir_z = s.direction[2];
            row.source_segment = s.segment_id;
            plan.rows.push_back(row);
        }
    }
    plan.passCount = passes.size();
    // Compares counts only: a segment dropped or repeated on the way through the passes ends the
    // run instead of reaching the CSV.
    if (plan.rows.size() != prepared.size())
        throw std::runtime_error("阶段4区域划分丢失了阶段3线段");

    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << "Middle region timing: prepare=" << seconds(t0, t1) << "s, group=" << seconds(t1, t2)
         << "s, spatial_match=" << seconds(t2, t3) << "s, direction_match=" << seconds(t3, t4)
         << "s, collect=" << seconds(t4, Clock::now()) << "s; segments=" << prepared.size()
         << "; passes=" << passes.size() << "; max_offset_level=" << maxOffsetLevel
         << "; cutting_length_mm=" << cuttingLength;
    qCInfo(lcFourAxisMiddle, "%s", line.str().c_str());
    if (job)
        job->progress(1.0);
    return plan;
}

} // namespace fouraxis::middletool
