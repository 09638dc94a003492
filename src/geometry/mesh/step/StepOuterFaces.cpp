#include "StepOuterFaces.h"

#include "../../BvhBox.h"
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

// What the selection makes of a face. An up-facing face seen from above but
// walled in or low is left out of the shell yet still closes its boundary:
// a slot floor left out must not cut the outline in two, nor a pocket floor
// leave a loop inside it.
enum class FaceRole : char
{
    Dropped,
    Selected,
    ClosesBoundary,
};

std::vector<FaceRole> selectFaces(const std::vector<StepFaceRecord> &faces,
                                  const StepFaceRays &rays, const ModelLevels &l,
                                  JobContext *context)
{
    std::vector<FaceRole> role(faces.size(), FaceRole::Dropped);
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
            if (hi > l.underZ + 0.001f ||
                (!isVisibleFromBelow(i, rays, l.bottomZ) && lo >= l.underZ - 0.001f))
                role[k] = FaceRole::Selected;
            continue;
        }
        const bool high = hi >= l.topZ - l.margin || hi >= l.underZ + 0.35f * (l.topZ - l.underZ);
        if (!isVisibleFromAbove(i, rays, l.topZ))
            continue;
        role[k] =
            high && !isEnclosedByWalls(i, rays) ? FaceRole::Selected : FaceRole::ClosesBoundary;
    }
    return role;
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

// Even-odd in plan view.
bool insideLoop(const glm::vec2 &p, const std::vector<std::uint32_t> &loop,
                const std::vector<glm::vec3> &points)
{
    bool inside = false;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const glm::vec3 &a = points[loop[k]], &b = points[loop[(k + 1) % loop.size()]];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// The loops that bound the footprint from outside: those inside an even
// number of larger loops (an outline, an island in a hole), not only the
// largest, so that every part of a model split by a slot or standing apart
// gets its skirt.
std::vector<std::size_t> outerLoops(const std::vector<std::vector<std::uint32_t>> &loops,
                                    const std::vector<glm::vec3> &points)
{
    std::vector<std::size_t> order(loops.size());
    std::vector<double> area(loops.size());
    std::vector<BvhBox> box(loops.size());
    for (std::size_t k = 0; k < loops.size(); ++k) {
        order[k] = k;
        area[k] = std::fabs(loopArea(loops[k], points));
        for (const std::uint32_t id : loops[k])
            box[k].expandToPoint(glm::vec3(points[id].x, points[id].y, 0.0f));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return area[a] > area[b]; });
    std::vector<std::size_t> out;
    for (std::size_t n = 0; n < order.size(); ++n) {
        const auto &loop = loops[order[n]];
        // The middle of an edge: a loop touching a larger one at a corner
        // would make the corner itself a doubtful test point.
        const glm::vec3 &a = points[loop[0]], &b = points[loop[1]];
        const glm::vec2 p(0.5f * (a.x + b.x), 0.5f * (a.y + b.y));
        int depth = 0;
        for (std::size_t m = 0; m < n; ++m) {
            const BvhBox &c = box[order[m]];
            if (p.x < c.min.x || p.x > c.max.x || p.y < c.min.y || p.y > c.max.y)
                continue;
            if (insideLoop(p, loops[order[m]], points))
                ++depth;
        }
        if (depth % 2 == 0)
            out.push_back(order[n]);
    }
    std::sort(out.begin(), out.end());
    return out;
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
    const std::vector<FaceRole> role = selectFaces(faces, rays, l, context);
    auto selected = [&](std::size_t k) { return role[k] == FaceRole::Selected; };

    std::vector<std::int32_t> walls;
    for (std::size_t k = 0; k < faces.size(); ++k)
        if (selected(k) && std::fabs(rays.normal(static_cast<std::int32_t>(k)).z) < 0.3f)
            walls.push_back(static_cast<std::int32_t>(k));

    PointIndex points;
    std::map<BoundaryEdge, int> useCount;
    std::map<BoundaryEdge, std::int32_t> owner;
    for (std::size_t k = 0; k < faces.size(); ++k) {
        if (role[k] == FaceRole::Dropped)
            continue;
        const StepFaceRecord &f = faces[k];
        for (std::size_t t = 0; t < f.triangleCount(); ++t) {
            if (!f.triangleValid(t))
                continue;
            const std::uint32_t ia = points.idOf(f.positions[f.indices[3 * t]]);
            const std::uint32_t ib = points.idOf(f.positions[f.indices[3 * t + 1]]);
            const std::uint32_t ic = points.idOf(f.positions[f.indices[3 * t + 2]]);
            for (const BoundaryEdge &e :
                 {boundaryEdgeOf(ia, ib), boundaryEdgeOf(ib, ic), boundaryEdgeOf(ic, ia)}) {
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
    for (const std::size_t k : outerLoops(loops, points.points()))
        for (std::size_t j = 0; j < loops[k].size(); ++j)
            outerEdges.insert(boundaryEdgeOf(loops[k][j], loops[k][(j + 1) % loops[k].size()]));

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
        if (selected(k))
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
