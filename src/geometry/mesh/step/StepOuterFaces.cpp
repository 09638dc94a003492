#include "StepOuterFaces.h"

#include "StepFaceRays.h"

#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace {

using BoundaryEdge = std::pair<std::uint32_t, std::uint32_t>;

BoundaryEdge boundaryEdgeOf(std::uint32_t a, std::uint32_t b)
{
    return a < b ? BoundaryEdge(a, b) : BoundaryEdge(b, a);
}

struct ModelLevels
{
    float bottomZ, topZ, underZ, margin;
};

std::vector<bool> selectFaces(const std::vector<StepFaceRecord> &faces, const StepFaceRays &rays,
                              const ModelLevels &l, JobContext *context)
{
    std::vector<bool> selected(faces.size(), false);
    for (std::size_t k = 0; k < faces.size(); ++k) {
        if (context) {
            context->throwIfCancelled();
            context->progress(0.8 * static_cast<double>(k) / static_cast<double>(faces.size()));
        }
        const StepFaceRecord &f = faces[k];
        if (f.normalsFixed || f.positions.empty() || f.indices.empty())
            continue;
        const auto i = static_cast<std::int32_t>(k);
        const float nz = rays.normal(i).z;
        const float hi = rays.maxZ(i), lo = rays.minZ(i);
        if (nz < -0.3f)
            continue;
        if (nz <= 0.3f) {
            selected[k] = hi > l.underZ + 0.001f ||
                          (!isVisibleFromBelow(i, rays, l.bottomZ) && lo >= l.underZ - 0.001f);
        } else if (hi >= l.topZ - l.margin) {
            selected[k] = isVisibleFromAbove(i, rays, l.topZ) && !isEnclosedByWalls(i, rays);
        } else {
            selected[k] = hi >= l.underZ + 0.35f * (l.topZ - l.underZ) &&
                          !isEnclosedByWalls(i, rays) && isVisibleFromAbove(i, rays, l.topZ);
        }
    }
    return selected;
}

// Closed loops of boundary edges; open walks are dropped.
std::vector<std::vector<std::uint32_t>> traceLoops(const std::vector<BoundaryEdge> &boundary,
                                                   std::size_t pointCount)
{
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> next;
    for (const BoundaryEdge &e : boundary) {
        next[e.first].push_back(e.second);
        next[e.second].push_back(e.first);
    }
    std::set<BoundaryEdge> used;
    std::vector<std::vector<std::uint32_t>> loops;
    for (const BoundaryEdge &start : boundary) {
        if (used.count(start))
            continue;
        std::vector<std::uint32_t> loop{start.first};
        used.insert(start);
        std::int64_t previous = -1;
        std::uint32_t current = start.second;
        for (;;) {
            loop.push_back(current);
            if (current == start.first)
                break;
            std::int64_t r = -1;
            for (const std::uint32_t c : next[current]) {
                if (c != previous && !used.count(boundaryEdgeOf(current, c))) {
                    r = c;
                    break;
                }
            }
            if (r < 0)
                break;
            used.insert(boundaryEdgeOf(current, static_cast<std::uint32_t>(r)));
            previous = current;
            current = static_cast<std::uint32_t>(r);
            if (loop.size() > pointCount + 2)
                break;
        }
        if (loop.size() >= 3 && loop.back() == start.first) {
            loop.pop_back();
            loops.push_back(std::move(loop));
        }
    }
    return loops;
}

} // namespace

std::uint32_t PointIndex::idOf(const glm::vec3 &p)
{
    const std::array<long long, 3> key{std::llround(static_cast<double>(p.x) * 1e5),
                                       std::llround(static_cast<double>(p.y) * 1e5),
                                       std::llround(static_cast<double>(p.z) * 1e5)};
    const auto found = m_ids.emplace(key, static_cast<std::uint32_t>(m_points.size()));
    if (found.second)
        m_points.push_back(p);
    return found.first->second;
}

double loopArea(const std::vector<std::uint32_t> &loop, const std::vector<glm::vec3> &points)
{
    if (loop.size() < 3)
        return 0.0;
    double sum = 0.0;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const glm::vec3 &a = points[loop[k]], &b = points[loop[(k + 1) % loop.size()]];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    }
    return 0.5 * sum;
}

std::vector<StepFaceRecord> selectOuterShellFaces(const std::vector<StepFaceRecord> &faces,
                                                  JobContext *context, bool bruteForce)
{
    std::vector<StepFaceRecord> out;
    if (faces.empty())
        return out;
    ModelLevels l{};
    l.bottomZ = facesMinZ(faces);
    l.topZ = facesMaxZ(faces);
    l.underZ = overhangTopZ(faces, -0.3f);
    l.margin = std::max(0.1f, 0.05f * (l.topZ - l.underZ));

    const StepFaceRays rays(faces, nullptr, bruteForce);
    const std::vector<bool> selected = selectFaces(faces, rays, l, context);

    std::vector<std::int32_t> walls;
    for (std::size_t k = 0; k < faces.size(); ++k)
        if (selected[k] && std::fabs(rays.normal(static_cast<std::int32_t>(k)).z) < 0.3f)
            walls.push_back(static_cast<std::int32_t>(k));

    PointIndex points;
    std::map<BoundaryEdge, int> useCount;
    std::map<BoundaryEdge, std::int32_t> owner;
    for (std::size_t k = 0; k < faces.size(); ++k) {
        if (!selected[k])
            continue;
        const StepFaceRecord &f = faces[k];
        for (std::size_t t = 0; t < f.triangleCount(); ++t) {
            if (!f.triangleValid(t))
                continue;
            const std::uint32_t ia = points.idOf(f.positions[f.indices[3 * t]]);
            const std::uint32_t ib = points.idOf(f.positions[f.indices[3 * t + 1]]);
            const std::uint32_t ic = points.idOf(f.positions[f.indices[3 * t + 2]]);
            for (const BoundaryEdge &e : {boundaryEdgeOf(ia, ib), boundaryEdgeOf(ib, ic), boundaryEdgeOf(ic, ia)}) {
                if (++useCount[e] == 1)
                    owner[e] = static_cast<std::int32_t>(k);
            }
        }
    }
    if (context)
        context->throwIfCancelled();
    std::vector<BoundaryEdge> boundary;
    for (const auto &e : useCount)
        if (e.second == 1)
            boundary.push_back(e.first);

    const auto loops = traceLoops(boundary, points.points().size());
    std::set<BoundaryEdge> outerEdges;
    if (!loops.empty()) {
        std::size_t best = 0;
        double bestArea = std::fabs(loopArea(loops[0], points.points()));
        for (std::size_t k = 1; k < loops.size(); ++k) {
            const double a = std::fabs(loopArea(loops[k], points.points()));
            if (a > bestArea) {
                bestArea = a;
                best = k;
            }
        }
        const auto &loop = loops[best];
        for (std::size_t k = 0; k < loop.size(); ++k)
            outerEdges.insert(boundaryEdgeOf(loop[k], loop[(k + 1) % loop.size()]));
    }

    StepFaceRecord skirt;
    const StepWallIndex wallIndex(rays, walls, bruteForce);
    const float limit = l.bottomZ + 0.001f;
    for (const BoundaryEdge &e : boundary) {
        if (!outerEdges.count(e))
            continue;
        if (context)
            context->throwIfCancelled();
        glm::vec3 p0 = points.points()[e.first], p1 = points.points()[e.second];
        if (std::max(p0.z, p1.z) <= limit)
            continue;
        if (p0.z < limit)
            p0.z = l.bottomZ;
        if (p1.z < limit)
            p1.z = l.bottomZ;
        if (isEdgeSupported(p0, p1, wallIndex, owner[e], l.bottomZ, 0.05f))
            continue;
        const glm::vec3 p0b(p0.x, p0.y, l.bottomZ), p1b(p1.x, p1.y, l.bottomZ);
        skirt.appendTriangle(p0, p1, p1b);
        skirt.appendTriangle(p0, p1b, p0b);
    }

    out.reserve(faces.size() + 1);
    for (std::size_t k = 0; k < faces.size(); ++k)
        if (selected[k])
            out.push_back(faces[k]);
    if (!skirt.positions.empty()) {
        glm::vec3 sum(0.0f);
        for (const glm::vec3 &p : skirt.positions)
            sum += p;
        skirt.centroid = sum / static_cast<float>(skirt.positions.size());
        out.push_back(std::move(skirt));
    }
    if (context)
        context->progress(1.0);
    return out;
}
