#include "MeshOrdering.h"

#include <toolpath/fitting/PathGenParams.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace toolpath {

namespace {

float planarDistance(const glm::vec3 &p, const glm::vec2 &reference)
{
    return glm::length(glm::vec2(p.x, p.y) - reference);
}

bool orderedByDistance(float da, float db, bool farthestFirst)
{
    return farthestFirst ? da > db : da < db;
}

// A greedy nearest-neighbour walk over fixed points: a 2D tree whose subtrees count the
// points still waiting, so each step looks at about log n points instead of all the rest.
class NearestWalk
{
public:
    explicit NearestWalk(std::vector<glm::vec2> points)
        : m_points(std::move(points)), m_tree(m_points.size()), m_slot(m_points.size()),
          m_waiting(m_points.size()), m_taken(m_points.size(), false)
    {
        std::iota(m_tree.begin(), m_tree.end(), std::size_t{0});
        build(0, m_tree.size(), 0);
        for (std::size_t s = 0; s < m_tree.size(); ++s)
            m_slot[m_tree[s]] = s;
    }

    // The waiting point nearest to p in single precision (the lower index on a tie), taken
    // out of the walk. Call at most once per point.
    std::size_t take(const glm::vec2 &p)
    {
        std::size_t best = m_points.size();
        float bestDistance = std::numeric_limits<float>::infinity();
        search(0, m_tree.size(), 0, p, best, bestDistance);
        if (best == m_points.size()) {
            // Only points that are not finite are left: take them in their order.
            best = static_cast<std::size_t>(std::find(m_taken.begin(), m_taken.end(), false) -
                                            m_taken.begin());
        }
        remove(best);
        return best;
    }

private:
    void build(std::size_t lo, std::size_t hi, int axis)
    {
        if (lo >= hi)
            return;
        const std::size_t mid = lo + (hi - lo) / 2;
        std::nth_element(m_tree.begin() + static_cast<std::ptrdiff_t>(lo),
                         m_tree.begin() + static_cast<std::ptrdiff_t>(mid),
                         m_tree.begin() + static_cast<std::ptrdiff_t>(hi),
                         [&](std::size_t a, std::size_t b) {
                             const float ka = m_points[a][axis];
                             const float kb = m_points[b][axis];
                             return ka < kb || (!(kb < ka) && a < b);
                         });
        m_waiting[mid] = hi - lo;
        build(lo, mid, 1 - axis);
        build(mid + 1, hi, 1 - axis);
    }

    void search(std::size_t lo, std::size_t hi, int axis, const glm::vec2 &p, std::size_t &best,
                float &bestDistance) const
    {
        if (lo >= hi)
            return;
        const std::size_t mid = lo + (hi - lo) / 2;
        if (m_waiting[mid] == 0)
            return;
        const std::size_t index = m_tree[mid];
        const glm::vec2 &key = m_points[index];
        if (!m_taken[index]) {
            const float d = glm::length(key - p);
            if (d < bestDistance || (d == bestDistance && index < best)) {
                best = index;
                bestDistance = d;
            }
        }
        const float across = p[axis] - key[axis];
        const bool lowFirst = !(across > 0.0f);
        if (lowFirst)
            search(lo, mid, 1 - axis, p, best, bestDistance);
        else
            search(mid + 1, hi, 1 - axis, p, best, bestDistance);
        // Points beyond the split lie at least |across| away; equal distances still count
        // for the tie rule.
        if (!(std::abs(across) > bestDistance)) {
            if (lowFirst)
                search(mid + 1, hi, 1 - axis, p, best, bestDistance);
            else
                search(lo, mid, 1 - axis, p, best, bestDistance);
        }
    }

    void remove(std::size_t index)
    {
        m_taken[index] = true;
        const std::size_t slot = m_slot[index];
        std::size_t lo = 0;
        std::size_t hi = m_tree.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            --m_waiting[mid];
            if (slot == mid)
                return;
            if (slot < mid)
                hi = mid;
            else
                lo = mid + 1;
        }
    }

    std::vector<glm::vec2> m_points;
    std::vector<std::size_t> m_tree;    // point indices in tree order (node of a range: its middle)
    std::vector<std::size_t> m_slot;    // tree position of each point
    std::vector<std::size_t> m_waiting; // waiting points in the subtree of each tree position
    std::vector<bool> m_taken;
};

glm::vec2 orderingXY(const glm::vec3 &p)
{
    return {p.x, p.y};
}

// The new order of the elements of keys (start points) by pathOrder; chainPoints are the
// points the walk of order 0 goes on from. Empty for an order that keeps the elements.
std::vector<std::size_t> pathOrderPermutation(Scene &scene, const MeshStartFrame &frame,
                                              const std::vector<glm::vec2> &keys,
                                              const std::vector<glm::vec2> &chainPoints,
                                              const PathGenParams &params)
{
    std::vector<std::size_t> order;
    if (params.pathOrder == 0) {
        NearestWalk walk(keys);
        glm::vec2 from(params.startX, params.startY);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            order.push_back(walk.take(from));
            from = chainPoints[order.back()];
        }
    } else if (params.pathOrder == 2 || params.pathOrder == 3) {
        const glm::vec2 centre = orderingXY(frame.toFrame(scene.selectionBoundingBox().center()));
        std::vector<float> distance(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            distance[i] = planarDistance(glm::vec3(keys[i], 0.0f), centre);
        order.resize(keys.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        const bool farthestFirst = params.pathOrder == 3;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return orderedByDistance(distance[a], distance[b], farthestFirst);
        });
    }
    return order;
}

template <typename T>
void permuteByOrder(std::vector<T> &items, const std::vector<std::size_t> &order)
{
    if (order.empty())
        return;
    std::vector<T> reordered;
    reordered.reserve(items.size());
    for (std::size_t i : order)
        reordered.push_back(std::move(items[i]));
    items = std::move(reordered);
}

} // namespace

MeshStartFrame::MeshStartFrame(Scene &scene)
{
    if (const AxisNodeMesh *node = scene.currentAxisNode())
        m_toNode = glm::inverse(node->worldMatrix);
}

glm::vec3 MeshStartFrame::startPoint(const Mesh &mesh) const
{
    if (!mesh.geometry || mesh.geometry->position.values.empty())
        throw std::out_of_range("mesh start point: the mesh has no positions");
    const glm::vec4 p(mesh.geometry->position.values.front(), 1.0f);
    return glm::vec3(m_toNode * (mesh.worldMatrix * p));
}

glm::vec3 MeshStartFrame::startPoint(const MeshGroup &group) const
{
    if (group.empty() || !group.front())
        throw std::out_of_range("mesh start point: the group has no first mesh");
    return startPoint(*group.front());
}

glm::vec3 MeshStartFrame::endPoint(const Mesh &mesh) const
{
    if (!mesh.geometry || mesh.geometry->position.values.empty())
        throw std::out_of_range("mesh end point: the mesh has no positions");
    const glm::vec4 p(mesh.geometry->position.values.back(), 1.0f);
    return glm::vec3(m_toNode * (mesh.worldMatrix * p));
}

glm::vec3 MeshStartFrame::toFrame(const glm::vec3 &scenePoint) const
{
    return glm::vec3(m_toNode * glm::vec4(scenePoint, 1.0f));
}

MeshDistanceOrder::MeshDistanceOrder(Scene &scene, const glm::vec2 &reference, bool farthestFirst)
    : m_frame(scene), m_reference(reference), m_farthestFirst(farthestFirst)
{
}

bool MeshDistanceOrder::operator()(const Mesh *a, const Mesh *b) const
{
    if (!a || !b)
        throw std::out_of_range("mesh start point: null mesh");
    return orderedByDistance(planarDistance(m_frame.startPoint(*a), m_reference),
                             planarDistance(m_frame.startPoint(*b), m_reference), m_farthestFirst);
}

MeshGroupDistanceOrder::MeshGroupDistanceOrder(Scene &scene, const glm::vec2 &reference,
                                               bool farthestFirst)
    : m_frame(scene), m_reference(reference), m_farthestFirst(farthestFirst)
{
}

MeshGroupDistanceOrder::MeshGroupDistanceOrder(Scene &scene, const PathGenParams &params)
    : MeshGroupDistanceOrder(scene, glm::vec2(params.startX, params.startY), false)
{
}

bool MeshGroupDistanceOrder::operator()(const MeshGroup &a, const MeshGroup &b) const
{
    return orderedByDistance(planarDistance(m_frame.startPoint(a), m_reference),
                             planarDistance(m_frame.startPoint(b), m_reference), m_farthestFirst);
}

void orderMeshesByPathOrder(Scene &scene, std::vector<Mesh *> &meshes, const PathGenParams &params,
                            ChainFrom chainFrom)
{
    if (meshes.empty())
        return;
    const MeshStartFrame frame(scene);
    std::vector<glm::vec2> keys;
    std::vector<glm::vec2> chainPoints;
    for (const Mesh *mesh : meshes) {
        if (!mesh)
            throw std::out_of_range("mesh start point: null mesh");
        keys.push_back(orderingXY(frame.startPoint(*mesh)));
        chainPoints.push_back(chainFrom == ChainFrom::LastPoint ? orderingXY(frame.endPoint(*mesh))
                                                                : keys.back());
    }
    permuteByOrder(meshes, pathOrderPermutation(scene, frame, keys, chainPoints, params));
}

void orderMeshGroupsByPathOrder(Scene &scene, std::vector<MeshGroup> &groups,
                                const PathGenParams &params)
{
    if (groups.empty())
        return;
    const MeshStartFrame frame(scene);
    std::vector<glm::vec2> keys;
    for (const MeshGroup &group : groups)
        keys.push_back(orderingXY(frame.startPoint(group)));
    permuteByOrder(groups, pathOrderPermutation(scene, frame, keys, keys, params));
}

} // namespace toolpath
