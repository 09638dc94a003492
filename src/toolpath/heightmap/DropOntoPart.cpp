#include "FBVH.h"
#include "../ToolpathError.h"

#include <compute/bvh/Bvh.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace fbvh {

namespace {

// Queries per batch: keeps the query and result arrays of one batch small.
constexpr std::size_t kDropBatch = 100000;

} // namespace

bool FBVH::allPointsAbove(const std::vector<std::vector<glm::vec3>> &polylines, float level) const
{
    for (const auto &polyline : polylines)
        for (const glm::vec3 &p : polyline)
            if (p.z <= level) // a NaN height counts as above
                return false;
    return true;
}

std::vector<float> FBVH::dropHeights(const std::vector<simulation::BVHImp::RayInput> &queries) const
{
    return dropHeights(queries.size(),
                       [&queries](std::size_t first, std::size_t last,
                                  std::vector<simulation::BVHImp::RayInput> &batch) {
                           batch.assign(queries.begin() + std::ptrdiff_t(first),
                                        queries.begin() + std::ptrdiff_t(last));
                       });
}

std::vector<float> FBVH::dropHeights(std::size_t n, const DropBatchFill &fill) const
{
    std::vector<float> results;
    if (!bvh || n == 0)
        return results;
    // The exact contact of the tool's own shape rather than one ray per knife cell: rays a
    // cell apart miss a wall's top edge between them and let the tool sink past it.
    const ToolShape tool = dropToolShape();
    const std::size_t batches = (n + kDropBatch - 1) / kDropBatch;
    // Equal batches but the last, which takes the remainder.
    const std::size_t size = n / batches;
    results.reserve(n);
    std::vector<simulation::BVHImp::RayInput> batch;
    std::vector<float> out;
    for (std::size_t k = 0; k < batches; ++k) {
        if (checkStop)
            checkStop();
        const std::size_t first = k * size;
        const std::size_t last = k + 1 == batches ? n : first + size;
        batch.clear();
        fill(first, last, batch);
        dropToolOnto(*bvh, tool, batch, bottomZ, out);
        results.insert(results.end(), out.begin(), out.end());
    }
    return results;
}

std::vector<std::vector<glm::vec3>>
FBVH::dropOntoPart(std::vector<std::vector<glm::vec3>> polylines) const
{
    if (!knifeMap)
        throw ToolpathArgumentError("dropping onto the part needs the tool's knife map");
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("dropping onto the part needs a positive cell size");
    std::size_t pointCount = 0;
    for (const auto &polyline : polylines)
        pointCount += polyline.size();
    std::vector<float> results;
    if (bvh && pointCount > 0) {
        // The batches are made from the polylines as they are dropped, in point order.
        std::size_t line = 0;
        std::size_t at = 0;
        results = dropHeights(pointCount, [&](std::size_t first, std::size_t last,
                                              std::vector<simulation::BVHImp::RayInput> &batch) {
            for (std::size_t q = first; q < last; ++q) {
                while (at == polylines[line].size()) {
                    ++line;
                    at = 0;
                }
                const glm::vec3 &p = polylines[line][at++];
                batch.push_back({p.x, p.y, p.z, 0.0f, 0.0f, -1.0f});
            }
        });
    }
    std::vector<std::vector<glm::vec3>> dropped;
    dropped.reserve(polylines.size());
    std::size_t r = 0;
    for (auto &polyline : polylines) {
        for (std::size_t j = 0; j < polyline.size() && r + j < results.size(); ++j)
            polyline[j].z = results[r + j];
        r += polyline.size();
        if (!polyline.empty())
            dropped.push_back(std::move(polyline));
    }
    return dropped;
}

std::vector<glm::vec4> FBVH::thinStraightRuns(const std::vector<glm::vec4> &points,
                                              float tolerance) const
{
    const std::size_t m = points.size();
    if (m < 2)
        return points;
    // Hands each kept point to `keep`, in order. Run twice, first to count: a list of millions
    // of points doubling as it grows would hold up to three times what it keeps.
    const auto walk = [&points, m, tolerance](auto &&keep) {
        float lastZ = points[0].z;
        const auto take = [&](const glm::vec4 &p) {
            keep(p);
            lastZ = p.z;
        };
        take(points[0]);
        // The XY part of each unit step: equal keys mean the run goes on straight. Two equal
        // points give a NaN key, which never equals anything: a change of direction.
        glm::vec2 key(0.0f);
        for (std::size_t j = 1; j < m; ++j) {
            const glm::vec4 step = points[j] - points[j - 1];
            const float length =
                std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z + step.w * step.w);
            const glm::vec2 now(step.x / length, step.y / length);
            const bool final = j + 1 == m;
            if (j == 1) {
                key = now;
                if (!(tolerance >= std::abs(points[j].z - lastZ)) || final)
                    take(points[j]);
            } else if (now.x == key.x && now.y == key.y) {
                if (!(tolerance >= std::abs(points[j].z - lastZ))) {
                    take(points[j - 1]);
                    take(points[j]);
                } else if (final) {
                    take(points[j]);
                }
            } else {
                take(points[j - 1]);
                key = now;
                if (!(tolerance >= std::abs(points[j].z - lastZ)) || final)
                    take(points[j]);
            }
        }
    };
    std::size_t count = 0;
    walk([&count](const glm::vec4 &) { ++count; });
    std::vector<glm::vec4> kept;
    kept.reserve(count);
    walk([&kept](const glm::vec4 &p) { kept.push_back(p); });
    return kept;
}

std::vector<glm::vec4> FBVH::thinStraightRunsOverRidges(const std::vector<glm::vec4> &points) const
{
    const std::vector<glm::vec4> thinned = thinStraightRuns(points);
    if (thinned.size() == points.size())
        return thinned;
    // Height of the straight move from a to b over p (all on one line seen from above).
    const auto chordAt = [](const glm::vec4 &a, const glm::vec4 &b, const glm::vec4 &p) {
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0.0f))
            return std::max(a.z, b.z);
        const float t = std::hypot(p.x - a.x, p.y - a.y) / length;
        return a.z + (b.z - a.z) * std::min(1.0f, t);
    };
    std::vector<std::pair<std::size_t, std::size_t>> stack;
    // One-sided Douglas-Peucker over what was left out between two kept points: the points
    // to put back, in order.
    const auto restore = [&](std::size_t from, std::size_t to, std::vector<std::size_t> &restored) {
        restored.clear();
        stack.assign(1, {from, to});
        while (!stack.empty()) {
            const auto [i0, i1] = stack.back();
            stack.pop_back();
            std::size_t worst = 0;
            float most = kDropChordTolerance;
            for (std::size_t m = i0 + 1; m < i1; ++m) {
                const float above = points[m].z - chordAt(points[i0], points[i1], points[m]);
                if (above > most) {
                    most = above;
                    worst = m;
                }
            }
            if (worst == 0)
                continue;
            restored.push_back(worst);
            stack.push_back({i0, worst});
            stack.push_back({worst, i1});
        }
        std::sort(restored.begin(), restored.end());
    };
    // Where each kept point came from: the thinning keeps points in order, some twice. Two
    // walks, the first counting what is put back, so that the list is made at its size.
    std::vector<std::size_t> restored;
    std::vector<glm::vec4> out;
    for (int walk = 0; walk < 2; ++walk) {
        std::size_t count = 0;
        std::size_t at = 0;
        std::size_t previous = 0;
        for (std::size_t k = 0; k < thinned.size(); ++k) {
            std::size_t from = at;
            while (from < points.size() && points[from] != thinned[k])
                ++from;
            if (from == points.size())
                return thinned; // not a subsequence: nothing to put back against
            at = from;
            if (k > 0 && from > previous + 1) {
                restore(previous, from, restored);
                count += restored.size();
                if (walk == 1)
                    for (std::size_t m : restored)
                        out.push_back(points[m]);
            }
            if (walk == 1)
                out.push_back(thinned[k]);
            previous = from;
        }
        if (walk == 0)
            out.reserve(thinned.size() + count);
    }
    return out;
}

std::vector<std::vector<glm::vec3>>
FBVH::dropOntoPartThinned(std::vector<std::vector<glm::vec3>> polylines) const
{
    std::vector<std::vector<glm::vec3>> dropped =
        refineAcrossDrops(dropOntoPart(std::move(polylines)));
    // A polyline is held once at a time: as the points thinned, or as the thinned points.
    std::vector<glm::vec4> points;
    for (auto &polyline : dropped) {
        points.clear();
        points.reserve(polyline.size());
        for (const glm::vec3 &p : polyline)
            points.emplace_back(p, 0.0f);
        std::vector<glm::vec3>().swap(polyline);
        const std::vector<glm::vec4> thinned = thinStraightRunsOverRidges(points);
        polyline.reserve(thinned.size());
        for (const glm::vec4 &p : thinned)
            polyline.emplace_back(p);
    }
    return dropped;
}

} // namespace fbvh
