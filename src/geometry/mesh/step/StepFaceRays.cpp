/*
 * Answers ray and proximity questions about the triangles of STEP face records: which face a ray
 * meets first, whether a face shows from above or below, whether walls surround it, and whether an
 * edge has support beneath it. StepFaceRays flattens the faces into one triangle list tagged with
 * face indices and, unless brute force is asked for, builds a tree over it. StepWallIndex is made
 * from a finished StepFaceRays and adds a plan-view lookup over chosen walls. The visibility,
 * enclosure and edge tests are built on these two.
 */
#include "StepFaceRays.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Serves as unlimited ray reach and as the starting value of the height searches.
constexpr float kFar = std::numeric_limits<float>::max();

// Finds where the ray meets the triangle's plane and checks the barycentric coordinates u and v.
// Both facings count, since only the size of det is tested. t is written only when the point lies
// inside, may be negative, and is measured in lengths of d, so callers set the lower bound
// themselves.
bool mollerTrumbore(const glm::vec3 &o, const glm::vec3 &d, const glm::vec3 &p0,
                    const glm::vec3 &p1, const glm::vec3 &p2, float &t)
{
    const glm::vec3 e1 = p1 - p0, e2 = p2 - p0;
    const glm::vec3 h = glm::cross(d, e2);
    const float det = glm::dot(e1, h);
    // det nears zero when the ray runs along the triangle's plane or the triangle has almost no
    // area; dividing by it would give useless coordinates.
    if (std::fabs(det) < 1e-7f)
        return false;
    const glm::vec3 s = o - p0;
    const float u = glm::dot(s, h) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) / det;
    // The bounds are inclusive, so a ray through an edge shared by two triangles can hit both.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    t = glm::dot(e2, q) / det;
    return true;
}

// Rounding lets the exact test accept a point a little outside the
// triangle's box; the padding keeps such triangles among the candidates.
// Object splits only: the spatial splits' clipping costs far more in the
// build than it saves in the few thousand rays a selection casts.
void buildObjectSplits(SplitBvh &bvh, const std::vector<BvhBox> &boxes)
{
    bvh.maxSplitDepth = 0;
    bvh.build(boxes.data(), static_cast<int>(boxes.size()));
}

BvhBox paddedBox(const glm::vec3 *p, int n)
{
    BvhBox box = BvhBox::makeEmpty();
    for (int k = 0; k < n; ++k)
        box.expandToPoint(p[k]);
    // The padding grows with the largest coordinate, as float rounding does: at 100 it is 1e-5 +
    // 1e-3 = 0.00101.
    const glm::vec3 reach = glm::max(glm::abs(box.min), glm::abs(box.max));
    const float pad = 1e-5f + 1e-5f * std::max({reach.x, reach.y, reach.z});
    box.min -= glm::vec3(pad);
    box.max += glm::vec3(pad);
    return box;
}

float planDistance2(const glm::vec2 &a, const glm::vec2 &b)
{
    const glm::vec2 d = a - b;
    return glm::dot(d, d);
}

// At most this many triangles of a face cast visibility rays, spread evenly
// over its triangle list, so that the tests stay linear in the model.
constexpr std::size_t kRaySamples = 64;

template <typename Each> void forSampledTriangles(const StepFaceRecord &f, Each each)
{
    const std::size_t n = f.triangleCount();
    // Rounding the stride up keeps the samples within the limit: 100 triangles give (100 + 63) /
    // 64 = 2 and so 50 samples, while 64 give a stride of 1.
    const std::size_t stride = n > kRaySamples ? (n + kRaySamples - 1) / kRaySamples : 1;
    for (std::size_t t = 0; t < n; t += stride) {
        // An invalid triangle at a sampled place is passed over without a substitute, so a face
        // may yield fewer samples or none.
        if (!f.triangleValid(t))
            continue;
        const glm::vec3 &a = f.positions[f.indices[3 * t]], &b = f.positions[f.indices[3 * t + 1]],
                        &c = f.positions[f.indices[3 * t + 2]];
        if (!each(a, b, c))
            return;
    }
}

} // namespace

bool rayTriangleIntersect(const glm::vec3 &origin, const glm::vec3 &direction, const glm::vec3 &p0,
                          const glm::vec3 &p1, const glm::vec3 &p2, float &t)
{
    return mollerTrumbore(origin, direction, p0, p1, p2, t) && t > 0.0f;
}

// The raised lower bound drops hits at the ray's own start, such as the surface it sets off from.
bool rayTriangleIntersectEps(const glm::vec3 &origin, const glm::vec3 &direction,
                             const glm::vec3 &p0, const glm::vec3 &p1, const glm::vec3 &p2,
                             float &t)
{
    return mollerTrumbore(origin, direction, p0, p1, p2, t) && t > 1e-5f;
}

// Averages the stored normals, falls back to the triangles' winding, and gives +z when neither
// yields a direction.
glm::vec3 faceNormal(const StepFaceRecord &record)
{
    glm::vec3 s(0.0f);
    for (const glm::vec3 &n : record.normals)
        s += n;
    // The sum is near zero when the record has no normals or when they cancel, as around a full
    // cylinder.
    if (glm::length(s) > 1e-9f)
        return glm::normalize(s);
    for (std::size_t t = 0; t < record.triangleCount(); ++t) {
        if (!record.triangleValid(t))
            continue;
        const glm::vec3 &p0 = record.positions[record.indices[3 * t]];
        // The cross products stay unnormalised, so each triangle weighs in by its area.
        s += glm::cross(record.positions[record.indices[3 * t + 1]] - p0,
                        record.positions[record.indices[3 * t + 2]] - p0);
    }
    const float l = glm::length(s);
    // A NaN length fails the first comparison and so ends at +z as well.
    return l >= 1e-9f && std::isfinite(l) ? s / l : glm::vec3(0.0f, 0.0f, 1.0f);
}

// An empty list gives -kFar, and facesMinZ gives kFar, so callers that may have no faces must
// expect these extremes.
float facesMaxZ(const std::vector<StepFaceRecord> &faces)
{
    float z = -kFar;
    for (const StepFaceRecord &f : faces)
        z = std::max(z, f.maxZ());
    return z;
}

float facesMinZ(const std::vector<StepFaceRecord> &faces)
{
    float z = kFar;
    for (const StepFaceRecord &f : faces)
        z = std::min(z, f.minZ());
    return z;
}

// The highest point of the faces whose average normal has a z below limit, leaving out faces with
// fixed normals or no indices.
float overhangTopZ(const std::vector<StepFaceRecord> &faces, float limit)
{
    float z = -kFar;
    for (const StepFaceRecord &f : faces)
        if (!f.normalsFixed && !f.indices.empty() && faceNormal(f).z < limit)
            z = std::max(z, f.maxZ());
    // A z still near -kFar means that no face qualified; the lowest level of all the faces then
    // stands in.
    return z < -1.7014117e38f ? facesMinZ(faces) : z;
}

StepFaceRays::StepFaceRays(const std::vector<StepFaceRecord> &faces,
                           const std::vector<std::int32_t> *subset, bool bruteForce)
    : m_faces(faces), m_bruteForce(bruteForce)
{
    // Normals and heights are kept for all the faces even when a subset limits the triangles, so a
    // face index looks them up directly.
    m_normals.reserve(faces.size());
    m_minZ.reserve(faces.size());
    m_maxZ.reserve(faces.size());
    for (const StepFaceRecord &f : faces) {
        m_normals.push_back(faceNormal(f));
        m_minZ.push_back(f.minZ());
        m_maxZ.push_back(f.maxZ());
    }
    auto take = [&](std::int32_t i) {
        const StepFaceRecord &f = faces[static_cast<std::size_t>(i)];
        for (std::size_t t = 0; t < f.triangleCount(); ++t) {
            if (!f.triangleValid(t))
                continue;
            Triangle tri{{f.positions[f.indices[3 * t]], f.positions[f.indices[3 * t + 1]],
                          f.positions[f.indices[3 * t + 2]]},
                         i};
            // A triangle with a NaN or infinite corner is dropped here, before its coordinates can
            // reach a box or a ray test.
            bool finite = true;
            for (const glm::vec3 &p : tri.p)
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
            if (finite)
                m_triangles.push_back(tri);
        }
    };
    // Subset entries outside the list are ignored. Triangles keep the face's index in the full
    // list, not its place in the subset.
    if (subset) {
        for (const std::int32_t i : *subset)
            if (i >= 0 && static_cast<std::size_t>(i) < faces.size())
                take(i);
    } else {
        for (std::size_t i = 0; i < faces.size(); ++i)
            take(static_cast<std::int32_t>(i));
    }
    // Box k is made from triangle k, so the indices the tree hands back address m_triangles
    // directly.
    if (!m_bruteForce && !m_triangles.empty()) {
        std::vector<BvhBox> boxes;
        boxes.reserve(m_triangles.size());
        for (const Triangle &tri : m_triangles)
            boxes.push_back(paddedBox(tri.p, 3));
        buildObjectSplits(m_bvh, boxes);
    }
}

// Passes on candidates, not hits: brute force hands over every triangle and ignores tMax, so each
// has to run its own intersection test.
void StepFaceRays::visit(const glm::vec3 &origin, const glm::vec3 &direction, float tMax,
                         const std::function<void(const Triangle &)> &each) const
{
    if (m_triangles.empty())
        return;
    if (m_bruteForce) {
        for (const Triangle &tri : m_triangles)
            each(tri);
        return;
    }
    // Ascending triangle order, as the plain walk, so equal t ties alike.
    for (const std::uint32_t k : m_bvh.trianglesOnRay(origin, direction, tMax))
        each(m_triangles[k]);
}

// The hit's face stays negative when nothing is met within tMax. The filter, if given, runs before
// the intersection test, so a refused triangle neither counts nor hides those behind it.
StepFaceRays::Hit StepFaceRays::nearest(const glm::vec3 &origin, const glm::vec3 &direction,
                                        float tMax, bool eps, const Filter &filter) const
{
    Hit best;
    std::size_t bestTriangle = 0;
    auto test = [&](std::size_t k) {
        const Triangle &tri = m_triangles[k];
        if (filter && !filter(tri.face, tri.p))
            return;
        float t = 0.0f;
        const bool hit =
            eps ? rayTriangleIntersectEps(origin, direction, tri.p[0], tri.p[1], tri.p[2], t)
                : rayTriangleIntersect(origin, direction, tri.p[0], tri.p[1], tri.p[2], t);
        // On equal t the earlier triangle, whatever order they come in.
        if (hit && t <= tMax &&
            (best.face < 0 || t < best.t || (t == best.t && k < bestTriangle))) {
            best.face = tri.face;
            best.t = t;
            bestTriangle = k;
        }
    };
    if (m_triangles.empty())
        return best;
    if (m_bruteForce) {
        for (std::size_t k = 0; k < m_triangles.size(); ++k)
            test(k);
        return best;
    }
    // Nearest first: nodes are opened in order of entry and dropped once
    // they start beyond the best hit, so a ray stops near where it lands.
    struct Pending
    {
        const SplitBvhNode *node;
        float entry;
    };
    std::vector<Pending> stack;
    const SplitBvhNode *root = m_bvh.root();
    // A negative entry marks a box the ray misses, which is why such nodes are never stacked.
    const float rootEntry = root ? rayBoxEntry(root->box, origin, direction, tMax) : -1.0f;
    if (rootEntry >= 0.0f)
        stack.push_back({root, rootEntry});
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        // The comparison is strict so that a node starting exactly at the best t is still opened;
        // it may hold an earlier triangle that wins the tie.
        if (best.face >= 0 && p.entry > best.t)
            continue;
        if (p.node->kind == 1) {
            for (std::uint32_t k = p.node->start; k < p.node->start + p.node->count; ++k)
                test(m_bvh.triangleIndices[k]);
            continue;
        }
        const SplitBvhNode *a = p.node->first, *b = p.node->second;
        float ta = a ? rayBoxEntry(a->box, origin, direction, tMax) : -1.0f;
        float tb = b ? rayBoxEntry(b->box, origin, direction, tMax) : -1.0f;
        // After the swap a is the farther child. It is pushed first, so the nearer one is popped
        // next and can set a best hit that rules the farther one out.
        if (ta >= 0.0f && tb >= 0.0f && ta < tb) {
            std::swap(a, b);
            std::swap(ta, tb);
        }
        if (ta >= 0.0f)
            stack.push_back({a, ta});
        if (tb >= 0.0f)
            stack.push_back({b, tb});
    }
    return best;
}

// Counts triangles, not surfaces: a ray through a shared edge can add two for one crossing.
int StepFaceRays::countHits(const glm::vec3 &origin, const glm::vec3 &direction) const
{
    int hits = 0;
    visit(origin, direction, kFar, [&](const Triangle &tri) {
        float t = 0.0f;
        if (rayTriangleIntersect(origin, direction, tri.p[0], tri.p[1], tri.p[2], t))
            ++hits;
    });
    return hits;
}

bool castRayAtFaces(const glm::vec3 &origin, const glm::vec3 &direction,
                    const std::vector<StepFaceRecord> &faces, std::int32_t &face)
{
    // Brute force skips building a tree that would serve a single ray.
    const StepFaceRays rays(faces, nullptr, true);
    face = rays.nearest(origin, direction, kFar, true).face;
    return face >= 0;
}

namespace {

// Casts a vertical ray through the centroid of each sampled triangle, starting at height z, and
// stops at the first one that meets this face before any other. An exactly vertical triangle is
// parallel to its ray, so it cannot show itself.
bool visibleAlong(std::int32_t face, const StepFaceRays &rays, float z, float dz)
{
    bool seen = false;
    forSampledTriangles(
        rays.faces()[static_cast<std::size_t>(face)],
        [&](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c) {
            const glm::vec3 m = (a + b + c) / 3.0f;
            const glm::vec3 origin(m.x, m.y, z);
            seen = rays.nearest(origin, glm::vec3(0.0f, 0.0f, dz), kFar, true).face == face;
            return !seen;
        });
    return seen;
}

} // namespace

bool isVisibleFromAbove(std::int32_t face, const StepFaceRays &rays, float topZ)
{
    // Starting 10 above topZ puts the origin clear of the model as long as topZ is no lower than
    // its top: for topZ 20 the ray leaves from 30 downwards.
    return visibleAlong(face, rays, topZ + 10.0f, -1.0f);
}

bool isVisibleFromBelow(std::int32_t face, const StepFaceRays &rays, float bottomZ)
{
    return visibleAlong(face, rays, bottomZ - 10.0f, 1.0f);
}

// Looks out from each sampled triangle in eight level directions and calls it enclosed when at
// least three meet another face that is steep enough to be a wall. The face as a whole is enclosed
// when such triangles make up more than half of the sampled area.
bool isEnclosedByWalls(std::int32_t face, const StepFaceRays &rays)
{
    static const glm::vec2 directions[8] = {{1.0f, 0.0f},      {-1.0f, 0.0f},     {0.0f, 1.0f},
                                            {0.0f, -1.0f},     {0.707f, 0.707f},  {-0.707f, 0.707f},
                                            {0.707f, -0.707f}, {-0.707f, -0.707f}};
    double enclosedArea = 0.0, area = 0.0;
    forSampledTriangles(rays.faces()[static_cast<std::size_t>(face)],
                        [&](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c) {
                            // This is twice the triangle's area; the factor cancels because both
                            // sums carry it.
                            const double w = glm::length(glm::cross(b - a, c - a));
                            const glm::vec3 m = (a + b + c) / 3.0f;
                            int walled = 0;
                            for (const glm::vec2 &d : directions) {
                                const glm::vec3 dir = glm::normalize(glm::vec3(d, 0.0f));
                                // The origin is moved slightly outwards and up, so that a level
                                // ray does not run within the triangle it starts from.
                                const glm::vec3 o(m.x + 0.01f * d.x, m.y + 0.01f * d.y,
                                                  m.z + 0.01f);
                                const std::int32_t f = rays.nearest(o, dir, kFar, true).face;
                                // Only the first face met counts, so a shallow face or the face
                                // itself in front of a wall hides that wall.
                                if (f >= 0 && f != face && std::fabs(rays.normal(f).z) < 0.7f)
                                    ++walled;
                            }
                            area += w;
                            if (walled >= 3)
                                enclosedArea += w;
                            return true;
                        });
    // Exactly half is not enough: weights of 6 enclosed out of 10 pass, 5 out of 10 do not. A face
    // without usable samples has area 0 and is not enclosed.
    return area > 0.0 && enclosedArea > 0.5 * area;
}

// The walls must be valid indices into the face list, as the loop uses them unchecked, and in
// ascending order, as wallsAlongSegment steps through them once. The wall rays see only these
// faces but report them by their index in the full list.
StepWallIndex::StepWallIndex(const StepFaceRays &faces, std::vector<std::int32_t> walls,
                             bool bruteForce)
    : m_all(faces), m_walls(std::move(walls)), m_wallRays(faces.faces(), &m_walls, bruteForce),
      m_bruteForce(bruteForce)
{
    for (const std::int32_t w : m_walls) {
        const StepFaceRecord &f = faces.faces()[static_cast<std::size_t>(w)];
        for (const glm::vec3 &p : f.positions)
            m_points.push_back({glm::vec2(p), w});
        for (std::size_t t = 0; t < f.triangleCount(); ++t) {
            if (!f.triangleValid(t))
                continue;
            const glm::vec3 m = (f.positions[f.indices[3 * t]] + f.positions[f.indices[3 * t + 1]] +
                                 f.positions[f.indices[3 * t + 2]]) /
                                3.0f;
            // A centroid stands for the inside of a triangle, where a large flat wall has no
            // vertices of its own.
            m_centroids.push_back({glm::vec2(m), w});
        }
    }
    if (m_bruteForce)
        return;
    auto build = [](SplitBvh &bvh, const std::vector<PlanPoint> &points) {
        if (points.empty())
            return;
        std::vector<BvhBox> boxes;
        boxes.reserve(points.size());
        for (const PlanPoint &q : points) {
            // Points are indexed at z = 0, so the tree works in plan and the height of a wall
            // plays no part.
            const glm::vec3 p(q.p, 0.0f);
            boxes.push_back(paddedBox(&p, 1));
        }
        buildObjectSplits(bvh, boxes);
    };
    build(m_pointBvh, m_points);
    build(m_centroidBvh, m_centroids);
}

// Collects wall marks in plan from vertices and then centroids, merges them per wall, and returns
// the walls near at least two of three samples on the segment, in the order of m_walls. From (0,
// 0) to (10, 0) the samples lie at x = 2.5, 5 and 7.5.
std::vector<std::int32_t> StepWallIndex::wallsAlongSegment(const glm::vec3 &a3, const glm::vec3 &b3,
                                                           float r) const
{
    const glm::vec2 a(a3), b(b3), ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float r2 = r * r;
    const glm::vec2 samples[3] = {a + 0.25f * ab, a + 0.5f * ab, a + 0.75f * ab};
    // Per wall: bit 3 a point near the segment, bits 0-2 the samples near.
    std::vector<std::pair<std::int32_t, unsigned>> marks;
    auto query = [&](const SplitBvh &bvh, const std::vector<PlanPoint> &points, float reach,
                     const std::function<void(const PlanPoint &)> &each) {
        if (points.empty())
            return;
        if (m_bruteForce) {
            for (const PlanPoint &q : points)
                each(q);
            return;
        }
        // The box spans z from -1 to 1 to take in the points at z = 0, and is widened by reach so
        // that it drops no point the exact tests below would accept.
        BvhBox box = BvhBox::fromPoints(glm::vec3(a, -1.0f), glm::vec3(b, 1.0f));
        box.min -= glm::vec3(reach, reach, 0.0f);
        box.max += glm::vec3(reach, reach, 0.0f);
        for (const std::uint32_t k : bvh.trianglesInBox(box))
            each(points[k]);
    };
    const float len = std::sqrt(len2);
    // The reach covers the 5 % overrun allowed past each end as well as r, with a little added for
    // rounding.
    query(m_pointBvh, m_points, 0.05f * len + r + 1e-4f, [&](const PlanPoint &q) {
        unsigned bits = 0;
        // An edge that is vertical in space shrinks to a point in plan; dividing by len2 would
        // then fail, so only the distance to a counts.
        if (len2 < 1e-12f) {
            if (planDistance2(q.p, a) <= r2)
                bits |= 8u;
        } else {
            const float t = glm::dot(q.p - a, ab) / len2;
            if (t >= -0.05f && t <= 1.05f && planDistance2(q.p, a + t * ab) <= r2)
                bits |= 8u;
        }
        for (int s = 0; s < 3; ++s)
            if (planDistance2(q.p, samples[s]) <= r2)
                bits |= 1u << s;
        if (bits)
            marks.emplace_back(q.wall, bits);
    });
    // Centroids only count for samples no point of the wall is near.
    std::vector<std::pair<std::int32_t, unsigned>> centroidMarks;
    // Centroids lie farther from an edge than vertices do, so they are given twice the radius,
    // hence 4 * r2 on the squared distance.
    query(m_centroidBvh, m_centroids, 2.0f * r + 1e-4f, [&](const PlanPoint &q) {
        unsigned bits = 0;
        for (int s = 0; s < 3; ++s)
            if (planDistance2(q.p, samples[s]) <= 4.0f * r2)
                bits |= 1u << s;
        if (bits)
            centroidMarks.emplace_back(q.wall, bits);
    });
    // Sorting brings the marks of one wall together, so that their bits can be joined in one pass
    // and the result searched by wall.
    auto byWall = [](std::vector<std::pair<std::int32_t, unsigned>> &list) {
        std::sort(list.begin(), list.end());
        std::vector<std::pair<std::int32_t, unsigned>> merged;
        for (const auto &m : list) {
            if (!merged.empty() && merged.back().first == m.first)
                merged.back().second |= m.second;
            else
                merged.push_back(m);
        }
        return merged;
    };
    const auto pointBits = byWall(marks);
    const auto centroidBits = byWall(centroidMarks);
    std::vector<std::int32_t> out;
    std::size_t ci = 0;
    for (const auto &w : m_walls) {
        unsigned bits = 0;
        // Stored bits are never 0, so searching for (w, 0) lands on the wall's own entry if it has
        // one.
        const auto p = std::lower_bound(pointBits.begin(), pointBits.end(), std::make_pair(w, 0u));
        // A vertex near the segment itself counts for all three samples: a flat wall may have
        // vertices only at the ends of the edge, far from every sample.
        if (p != pointBits.end() && p->first == w)
            bits = (p->second & 8u) ? 7u : p->second;
        // ci only moves forward, which is right only while the walls come in ascending order.
        while (ci < centroidBits.size() && centroidBits[ci].first < w)
            ++ci;
        if (ci < centroidBits.size() && centroidBits[ci].first == w)
            bits |= centroidBits[ci].second;
        const int near = int(bits & 1u) + int((bits >> 1) & 1u) + int((bits >> 2) & 1u);
        if (near >= 2)
            out.push_back(w);
    }
    return out;
}

// Tries the cheap answers first: an edge at the bottom level is supported, then a wall along it
// that spans the height, then its own steep face. Only when these fail are rays cast down from the
// edge, and two of three must land above the bottom.
bool isEdgeSupported(const glm::vec3 &p0, const glm::vec3 &p1, const StepWallIndex &walls,
                     std::int32_t owner, float bottomZ, float tol)
{
    const float top = std::max(p0.z, p1.z);
    if (top <= bottomZ + tol)
        return true;
    const StepFaceRays &rays = walls.faces();
    const float height = top - bottomZ;
    // The tolerances have floors and grow with the edge: for tol 0.05 and height 10, r is 0.1 and
    // h is max(0.5, 2) = 2.
    const float r = std::max(0.1f, 2.0f * tol);
    const float h = std::max(10.0f * tol, 0.2f * height);
    // A face spans when it begins near the bottom, ends near the edge's top and is about as tall
    // as the gap. The last condition turns away a much taller wall that merely passes by.
    auto spans = [&](std::int32_t f) {
        const float lo = rays.minZ(f), hi = rays.maxZ(f);
        return lo <= bottomZ + h && hi >= top - h && std::fabs((hi - lo) - height) <= h;
    };
    // Walls that span without lying along the edge are not asked about their
    // points, so the test runs over the few the index puts near the edge.
    for (const std::int32_t w : walls.wallsAlongSegment(p0, p1, r))
        if (spans(w))
            return true;
    // A negative owner means that the edge has no face of its own to ask about.
    if (owner >= 0 && static_cast<std::size_t>(owner) < rays.faces().size() &&
        std::fabs(rays.normal(owner).z) < 0.3f && spans(owner))
        return true;
    // Starting below the edge keeps the rays off surfaces that meet at it. An edge less than about
    // three tolerances above the bottom leaves no room for this and counts as unsupported.
    const float startZ = top - 2.0f * tol;
    if (!(bottomZ + tol < startZ))
        return false;
    int votes = 0;
    for (const float s : {0.25f, 0.5f, 0.75f}) {
        const glm::vec3 origin(p0.x + s * (p1.x - p0.x), p0.y + s * (p1.y - p0.y), startZ);
        const StepFaceRays::Hit hit = walls.wallRays().nearest(
            origin, glm::vec3(0.0f, 0.0f, -1.0f), kFar, true,
            [&](std::int32_t f, const glm::vec3 *p) {
                // Skips the owner and triangles lying wholly at the edge's level, so that the ray
                // goes on to what is beneath them.
                return f != owner && std::min({p[0].z, p[1].z, p[2].z}) < top - tol;
            });
        // The landing height is startZ - t: with bottomZ 0, top 10 and tol 0.05 the ray starts at
        // 9.9, so t = 4 lands at 5.9 and votes, while t = 9.9 reaches the bottom and does not.
        if (hit.face >= 0 && startZ - hit.t > bottomZ + tol)
            ++votes;
    }
    return votes >= 2;
}
