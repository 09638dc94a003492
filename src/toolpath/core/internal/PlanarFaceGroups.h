#pragma once

// Planar patches of the faces of a half-edge mesh.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace toolpath {

// Groups faces into planar patches: each face not yet grouped, in list order, seeds a group
// that grows across shared edges to every neighbour whose normal is parallel (|dot| at least
// 0.999, so unit normals are expected) to the face it is reached from. A face offers its
// half-edges as the sequence `halfEdges` and its normal as `normal` (x, y, z); a half-edge
// offers `twin` (null on an open border) and `face`. Each group lists its faces in the order
// of the input list (not by address, so runs agree); the groups come in the order of their
// seeds. A neighbour that is not in the list is not grouped.
template <typename Face, typename HalfEdge = std::remove_pointer_t<typename std::decay_t<
                             decltype(std::declval<Face &>().halfEdges)>::value_type>>
std::vector<std::vector<Face *>> planarFaceGroups(const std::vector<Face *> &faces)
{
    std::unordered_map<const Face *, std::size_t> position;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (faces[i])
            position.emplace(faces[i], i);
    }
    std::unordered_set<const HalfEdge *> visited;
    std::unordered_set<const Face *> grouped;
    std::vector<std::vector<Face *>> groups;
    std::deque<HalfEdge *> queue;
    const auto parallel = [](const Face *a, const Face *b) {
        const double d = double(a->normal.x) * double(b->normal.x) +
                         double(a->normal.y) * double(b->normal.y) +
                         double(a->normal.z) * double(b->normal.z);
        return std::fabs(d) >= 0.999;
    };
    // Marks every half-edge of the face; queues all but the one it was entered by.
    const auto take = [&](Face *face, const HalfEdge *entry) {
        for (HalfEdge *edge : face->halfEdges) {
            if (edge && visited.insert(edge).second && edge != entry)
                queue.push_back(edge);
        }
    };
    for (Face *seed : faces) {
        if (!seed || grouped.count(seed))
            continue;
        std::vector<Face *> group{seed};
        grouped.insert(seed);
        take(seed, nullptr);
        while (!queue.empty()) {
            HalfEdge *edge = queue.front();
            queue.pop_front();
            HalfEdge *twin = edge->twin;
            Face *next = twin ? twin->face : nullptr;
            if (!next || grouped.count(next) || !position.count(next) ||
                !parallel(next, edge->face))
                continue;
            grouped.insert(next);
            group.push_back(next);
            take(next, twin);
        }
        std::sort(group.begin(), group.end(), [&position](const Face *a, const Face *b) {
            return position.at(a) < position.at(b);
        });
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace toolpath
