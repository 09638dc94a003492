// The outline of a mesh seen along a direction: projected triangles grouped by a quadtree,
// each leaf merged on its own thread, the leaf outlines merged once more.

#include "GeometryHelper.h"

#include "internal/Silhouette.h"

#include "../Clipper.h"
#include "../GeometryError.h"
#include "../RegionOps.h"

#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace Silhouette {

namespace {

// Rings of the final union whose area is at most this (mm²) are clipper noise.
constexpr double kMinArea = 1e-6;
// Simplification tolerance in lattice units (0.01 mm).
constexpr double kSimplifyUnits = 100.0;

// Squared distance from p to the endless line through a and b, left squared so that callers
// compare it with a squared tolerance. With a (0,0), b (10,0) and p (4,3), c is -30 and the result
// 900 / 100 = 9. When a and b coincide there is no line and the result is 0, so the tip of a spike
// that returns to its start counts as removable.
double perpendicularDistanceSquared(const Clip::Point64 &p, const Clip::Point64 &a,
                                    const Clip::Point64 &b)
{
    const double ax = static_cast<double>(p.x - a.x);
    const double ay = static_cast<double>(p.y - a.y);
    const double bx = static_cast<double>(b.x - a.x);
    const double by = static_cast<double>(b.y - a.y);
    if (bx == 0.0 && by == 0.0)
        return 0.0;
    const double c = ax * by - ay * bx;
    return c * c / (bx * bx + by * by);
}

} // namespace

ProjectedTriangle::ProjectedTriangle(const glm::dvec2 &pa, const glm::dvec2 &pb,
                                     const glm::dvec2 &pc)
    : a(pa), b(pb), c(pc)
{
    box.minU = std::min({a.x, b.x, c.x});
    box.minV = std::min({a.y, b.y, c.y});
    box.maxU = std::max({a.x, b.x, c.x});
    box.maxV = std::max({a.y, b.y, c.y});
}

// The tested value is twice the projected area, so a triangle seen edge-on, which covers nothing
// in the outline, is reported as degenerate.
bool ProjectedTriangle::isDegenerate() const
{
    return std::fabs((c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x)) <= 1e-9;
}

bool SilhouetteQuadNode::isLeaf() const
{
    return std::none_of(children.begin(), children.end(), [](const auto &c) { return !!c; });
}

// Hands each triangle to exactly one quadrant, chosen by the centre of its box, even when it
// reaches into others. A node's box therefore guides the cuts but need not contain its triangles,
// and outlines of different leaves may overlap.
void SilhouetteQuadNode::subdivide(const std::vector<ProjectedTriangle> &projected, int depth)
{
    if (triangles.size() <= kLeafTriangles || depth >= kMaxDepth ||
        std::fabs(box.maxU - box.minU) <= 1e-9 || std::fabs(box.maxV - box.minV) <= 1e-9)
        return;
    const double cu = (box.minU + box.maxU) * 0.5;
    const double cv = (box.minV + box.maxV) * 0.5;
    std::array<std::vector<std::uint64_t>, 4> buckets;
    for (const std::uint64_t t : triangles) {
        const Box &b = projected[t].box;
        // Bit 0 is the upper half in u and bit 1 the upper half in v; a centre on the cut goes up.
        // With the cut at (5, 5), a box centred at (7, 2) goes to child 1.
        const int i = ((b.minU + b.maxU) * 0.5 >= cu ? 1 : 0) +
                      ((b.minV + b.maxV) * 0.5 >= cv ? 2 : 0);
        buckets[static_cast<std::size_t>(i)].push_back(t);
    }
    // If one quadrant would receive everything, the cut separates nothing and the node stays a
    // leaf with its list intact.
    for (const auto &bucket : buckets)
        if (bucket.size() == triangles.size())
            return;
    bool split = false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (buckets[i].empty())
            continue;
        auto child = std::make_unique<SilhouetteQuadNode>();
        child->box.minU = (i & 1u) ? cu : box.minU;
        child->box.maxU = (i & 1u) ? box.maxU : cu;
        child->box.minV = (i & 2u) ? cv : box.minV;
        child->box.maxV = (i & 2u) ? box.maxV : cv;
        child->triangles = std::move(buckets[i]);
        child->subdivide(projected, depth + 1);
        children[i] = std::move(child);
        split = true;
    }
    // An inner node gives up its list, so every triangle ends in one leaf only and is merged once
    // in the first round.
    if (split) {
        triangles.clear();
        triangles.shrink_to_fit();
    }
}

// Children are visited in index order, so the same tree gives the same leaf order, on which the
// result slots and the choice of the reported failure rest. The pointers refer into the tree,
// which must outlive them.
void SilhouetteQuadNode::collectLeaves(std::vector<const SilhouetteQuadNode *> &leaves) const
{
    if (isLeaf()) {
        leaves.push_back(this);
        return;
    }
    for (const auto &child : children)
        if (child)
            child->collectLeaves(leaves);
}

Clip::Paths64 toScaledPaths(const Clip::PathsD &paths)
{
    Clip::Paths64 out;
    out.reserve(paths.size());
    for (const Clip::PathD &path : paths)
        out.push_back(Utility::toPath64(path));
    return out;
}

Clip::PathsD unionLeafTriangles(const SilhouetteQuadNode &leaf,
                                const std::vector<ProjectedTriangle> &projected)
{
    if (leaf.triangles.empty())
        return {};
    Clip::Paths64 paths;
    paths.reserve(leaf.triangles.size());
    for (const std::uint64_t t : leaf.triangles) {
        const ProjectedTriangle &tri = projected[t];
        Clip::Path64 path{Utility::toPoint64(tri.a), Utility::toPoint64(tri.b),
                          Utility::toPoint64(tri.c)};
        // Triangles facing away from the view project with the opposite winding. Under the NonZero
        // rule a +1 and a -1 triangle lying over each other would sum to 0 and leave a hole; with
        // all of them turned the same way the overlap counts 2 and stays filled.
        if (Clip::Area(path) < 0.0)
            std::reverse(path.begin(), path.end());
        paths.push_back(std::move(path));
    }
    Clip::Clipper64 clipper;
    clipper.AddSubject(paths);
    Clip::Paths64 merged;
    clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, merged);
    return Utility::toPathsD(merged);
}

// Walks forward from the first vertex; of two neighbours both within epsilon the nearer goes
// first, and the distances around a removed vertex are measured again. The next candidate is
// found in an ordered set and the neighbours in a linked ring, so no walk repeats.
Clip::Path64 simplifyRing(const Clip::Path64 &ring, double epsilon)
{
    const std::size_t n = ring.size();
    // A triangle cannot lose a vertex and still enclose area, so it is returned unchanged.
    if (n < 4)
        return ring;
    const double limit = epsilon * epsilon;
    std::vector<std::size_t> prev(n), next(n);
    for (std::size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    std::vector<double> dist(n);
    std::vector<bool> removed(n, false);
    std::set<std::size_t> candidates;
    // Keeps dist and candidates in step: the set holds exactly the remaining vertices whose
    // distance is within the limit.
    const auto measure = [&](std::size_t i, std::size_t before, std::size_t after) {
        dist[i] = perpendicularDistanceSquared(ring[i], ring[before], ring[after]);
        if (dist[i] <= limit)
            candidates.insert(i);
        else
            candidates.erase(i);
    };
    for (std::size_t i = 0; i < n; ++i)
        measure(i, prev[i], next[i]);

    std::size_t curr = 0;
    for (;;) {
        if (dist[curr] > limit) {
            if (candidates.empty())
                break;
            // Takes the next candidate at or after curr, wrapping to the lowest index. With
            // candidates 2 and 7, curr 5 moves to 7 and curr 8 moves to 2.
            auto found = candidates.lower_bound(curr);
            curr = found != candidates.end() ? *found : *candidates.begin();
        }
        std::size_t prior = prev[curr];
        std::size_t after = next[curr];
        // Both neighbours are the same vertex, so only two are left and the walk ends. Such a ring
        // comes back with two points, and callers must be ready to discard it.
        if (after == prior)
            break;
        std::size_t prior2;
        // The following vertex lies nearer to its own line, so the window moves one step on and
        // that vertex is removed instead; curr becomes the neighbour before it. Since its distance
        // is below one already within the limit, it is a candidate too.
        if (dist[after] < dist[curr]) {
            prior2 = prior;
            prior = curr;
            curr = after;
            after = next[after];
        } else {
            prior2 = prev[prior];
        }
        removed[curr] = true;
        candidates.erase(curr);
        // The links must be joined before the new neighbours are read below, or the distances
        // would be measured against the removed vertex.
        next[prev[curr]] = next[curr];
        prev[next[curr]] = prev[curr];
        curr = after;
        after = next[after];
        // Only the two vertices beside the gap have a changed neighbour, so these two measurements
        // bring all distances up to date. Either may enter or leave the candidates.
        measure(curr, prior, after);
        measure(prior, prior2, curr);
    }
    Clip::Path64 out;
    for (std::size_t i = 0; i < n; ++i)
        if (!removed[i])
            out.push_back(ring[i]);
    return out;
}

// Appends to paths and depths in pairs, so entry i of one belongs to entry i of the other.
// Top-level outlines have depth 0, their holes 1, islands inside those holes 2. Children are
// pushed last to first because the stack returns them reversed.
void flattenSilhouetteTree(const Clip::PolyTree64 &node, Clip::PathsD &paths,
                           std::vector<std::int32_t> *depths)
{
    // Pre-order without recursion: holes and islands may nest deeply.
    std::vector<std::pair<const Clip::PolyTree64 *, std::int32_t>> open;
    for (std::size_t i = node.Count(); i-- > 0;)
        open.emplace_back(node.Child(i), 0);
    while (!open.empty()) {
        const auto [polygon, depth] = open.back();
        open.pop_back();
        const Clip::Path64 simple = simplifyRing(polygon->Polygon(), kSimplifyUnits);
        // Holes have negative area, hence the absolute value; dividing by the squared scale turns
        // lattice units into mm². The size test removes rings that simplification reduced to two
        // points.
        if (simple.size() >= 3 && std::fabs(Clip::Area(simple)) / (kScale * kScale) > kMinArea) {
            paths.push_back(Utility::toPathD(simple));
            if (depths)
                depths->push_back(depth);
        }
        // Runs for a discarded ring as well, so its children are still visited and their depth
        // still counts it.
        for (std::size_t i = polygon->Count(); i-- > 0;)
            open.emplace_back(polygon->Child(i), depth + 1);
    }
}

} // namespace Silhouette

// Builds perpendicular unit axes u and v across the viewing direction. Looking along (0,0,1) gives
// u = (1,0,0) and v = (0,1,0); looking along (1,0,0) gives u = (0,1,0) and v = (0,0,1).
ProjectionBasis GeometryHelper::projectionBasis(const glm::vec3 &direction)
{
    const glm::dvec3 dir(direction);
    const double length = glm::length(dir);
    // The negated test also refuses NaN.
    if (!(length > 1e-9))
        throw std::invalid_argument("projection_dir must be non-zero.");
    const glm::dvec3 d = dir / length;
    // The helper must not be nearly parallel to d, or the cross product would shrink towards zero;
    // within about 26 degrees of the z axis, y takes over.
    const glm::dvec3 helper = std::fabs(d.z) < 0.9 ? glm::dvec3(0.0, 0.0, 1.0)
                                                   : glm::dvec3(0.0, 1.0, 0.0);
    const glm::dvec3 w = glm::cross(helper, d);
    const double wLength = glm::length(w);
    // An infinite component passes the length test above but turns into NaN when divided by the
    // length, and is refused here.
    if (!(wLength > 1e-9))
        throw std::invalid_argument("projection_dir failed to build a projection basis.");
    ProjectionBasis basis;
    basis.u = w / wLength;
    const glm::dvec3 v = glm::cross(d, basis.u);
    basis.v = v / glm::length(v);
    basis.direction = d;
    return basis;
}

glm::dvec2 GeometryHelper::projectPoint(const ProjectionBasis &basis, const glm::vec3 &point)
{
    const glm::dvec3 p(point);
    return {glm::dot(p, basis.u), glm::dot(p, basis.v)};
}

Clip::PathsD GeometryHelper::projectSilhouette(const TriangleMesh &mesh,
                                               const glm::vec3 &direction,
                                               std::vector<std::int32_t> *depths,
                                               JobContext *job, int threads)
{
    // Cleared before any early return, so a reused vector never keeps depths from an earlier call.
    if (depths)
        depths->clear();
    if (mesh.vertices.empty() || mesh.triangles.empty())
        return {};
    const ProjectionBasis basis = projectionBasis(direction);

    std::vector<Silhouette::ProjectedTriangle> projected;
    projected.reserve(mesh.triangles.size());
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const TriangleMesh::Triangle &t = mesh.triangles[i];
        if (!isValidTriangle(mesh, t))
            continue;
        Silhouette::ProjectedTriangle tri(projectPoint(basis, mesh.vertices[t[0]]),
                              projectPoint(basis, mesh.vertices[t[1]]),
                              projectPoint(basis, mesh.vertices[t[2]]));
        // Comes before the range test, so an edge-on triangle far outside the lattice is skipped
        // and does not fail the call.
        if (tri.isDegenerate())
            continue;
        const Silhouette::Box &b = tri.box;
        // The negated test also refuses NaN.
        if (!(std::max({std::fabs(b.minU), std::fabs(b.maxU), std::fabs(b.minV),
                        std::fabs(b.maxV)}) * Silhouette::kScale <= Silhouette::kMaxScaled))
            throw GeometryError("projectSilhouette: triangle " + std::to_string(i) +
                                " lies outside the range of the 1e-4 mm lattice");
        projected.push_back(tri);
    }
    if (projected.empty())
        return {};

    Silhouette::SilhouetteQuadNode root;
    // Starts from a real triangle; starting from zeros would stretch the box to the origin and put
    // the first cut off centre.
    root.box = projected.front().box;
    for (const Silhouette::ProjectedTriangle &tri : projected) {
        root.box.minU = std::min(root.box.minU, tri.box.minU);
        root.box.minV = std::min(root.box.minV, tri.box.minV);
        root.box.maxU = std::max(root.box.maxU, tri.box.maxU);
        root.box.maxV = std::max(root.box.maxV, tri.box.maxV);
    }
    root.triangles.resize(projected.size());
    for (std::size_t i = 0; i < projected.size(); ++i)
        root.triangles[i] = i;
    root.subdivide(projected, 0);
    std::vector<const Silhouette::SilhouetteQuadNode *> leaves;
    root.collectLeaves(leaves);

    // Each leaf writes its own slot, so the result does not depend on the timing; the first
    // failure by leaf order is rethrown once every leaf has ended.
    std::vector<Clip::PathsD> merged(leaves.size());
    std::vector<std::exception_ptr> failures(leaves.size());
    std::size_t done = 0;
    std::mutex progressLock;
    const auto leafCount = static_cast<std::ptrdiff_t>(leaves.size());
    // No more threads than leaves and at least one: 8 requested threads with 3 leaves give 3. A
    // request of zero or less takes the OpenMP default.
    const int team = std::max(1, static_cast<int>(std::min<std::ptrdiff_t>(
                                     threads > 0 ? threads : omp_get_max_threads(), leafCount)));
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
    for (std::ptrdiff_t i = 0; i < leafCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // An exception may not leave the body of an OpenMP loop, so each one is kept in the slot
        // of its leaf.
        try {
            // An OpenMP loop cannot be left with break, so after a cancel the remaining leaves are
            // passed over one by one.
            if (job && job->cancelled())
                continue;
            merged[slot] = Silhouette::unionLeafTriangles(*leaves[slot], projected);
            // Counted under the lock that reports it, so the fractions come in order.
            const std::lock_guard<std::mutex> lock(progressLock);
            const std::size_t finished = ++done;
            if (job)
                job->progress(0.9 * static_cast<double>(finished) /
                              static_cast<double>(leafCount));
        } catch (...) {
            failures[slot] = std::current_exception();
        }
    }
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    // Leaves passed over by a cancel have empty slots and no failure; without this check a partial
    // outline would be merged and returned.
    if (job)
        job->throwIfCancelled();

    Clip::PathsD outlines;
    for (Clip::PathsD &leaf : merged)
        for (Clip::PathD &path : leaf)
            outlines.push_back(std::move(path));
    if (outlines.empty())
        return {};
    // Joins leaf outlines that touch or overlap. A hole in one leaf has winding 0 there, so
    // another leaf covering it fills it. The tree form keeps the nesting from which the depths are
    // taken.
    Clip::Clipper64 clipper;
    clipper.AddSubject(Silhouette::toScaledPaths(outlines));
    Clip::PolyTree64 tree;
    if (!clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, tree))
        return {};
    Clip::PathsD paths;
    Silhouette::flattenSilhouetteTree(tree, paths, depths);
    if (job)
        job->progress(1.0);
    return paths;
}
