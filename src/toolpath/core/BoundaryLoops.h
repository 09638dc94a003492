#pragma once

// Border loops of face groups of a half-edge mesh.

#include "../ToolpathError.h"

#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace toolpath {

// The border loops of each group of faces, all groups' loops in one list in the order found.
// A face offers its half-edges as the sequence `halfEdges`; a half-edge offers `next` (the
// following half-edge of its face) and `twin` (the opposite half-edge, null on an open border).
// A half-edge lies on the border of a group when it has no twin or its twin belongs to a face
// outside the group. A loop starts at the first border half-edge not yet taken, in the order
// of the group's faces and of each face's half-edges (not in address order, so runs agree),
// and follows the border by turning around each shared vertex. Throws ToolpathError when the
// twins circle a vertex without reaching a border: such a mesh has no consistent border.
template <typename Face, typename HalfEdge = std::remove_pointer_t<typename std::decay_t<
                             decltype(std::declval<Face &>().halfEdges)>::value_type>>
std::vector<std::vector<HalfEdge *>> boundaryLoops(const std::vector<std::vector<Face *>> &groups)
{
    std::vector<std::vector<HalfEdge *>> loops;
    for (const std::vector<Face *> &group : groups) {
        std::vector<HalfEdge *> order;
        std::unordered_map<const HalfEdge *, std::size_t> index;
        for (Face *face : group) {
            if (!face)
                continue;
            for (HalfEdge *edge : face->halfEdges) {
                if (edge && index.emplace(edge, order.size()).second)
                    order.push_back(edge);
            }
        }
        constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
        const auto find = [&index](const HalfEdge *edge) {
            const auto it = edge ? index.find(edge) : index.end();
            return it == index.end() ? kAbsent : it->second;
        };
        std::vector<char> taken(order.size(), 0);
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (taken[k])
                continue;
            taken[k] = 1;
            HalfEdge *const first = order[k];
            const std::size_t firstTwin = find(first->twin);
            if (firstTwin != kAbsent) {
                taken[firstTwin] = 1;
                continue;
            }
            std::vector<HalfEdge *> loop{first};
            for (HalfEdge *m = first;;) {
                HalfEdge *w = m->next;
                std::size_t at = find(w);
                // Turn around the shared vertex to the next border half-edge; a fan visits
                // each half-edge at most once.
                for (std::size_t turns = 0; at != kAbsent; ++turns) {
                    const std::size_t twin = find(w->twin);
                    if (twin == kAbsent)
                        break;
                    if (turns > order.size())
                        throw ToolpathError("boundaryLoops: the half-edges around a vertex "
                                            "form a cycle without a border");
                    taken[at] = 1;
                    taken[twin] = 1;
                    w = w->twin->next;
                    at = find(w);
                }
                if (at == kAbsent || w == first || taken[at])
                    break;
                taken[at] = 1;
                loop.push_back(w);
                m = w;
            }
            loops.push_back(std::move(loop));
        }
    }
    return loops;
}

} // namespace toolpath
