#include "MoveSegments.h"

#include <cstdint>

namespace cam {

using toolpath::MoveKind;
using toolpath::PathMove;
using toolpath::Toolpath;

namespace {

// The kind a preview draws a move with: cuts apart from every other move.
MoveKind previewKindOf(const PathMove &move)
{
    return move.kind == gcode::kCutMoveKind ? MoveKind::Cut : MoveKind::Rapid;
}

} // namespace

std::vector<PathMove> mergeRepeatedTravels(const std::vector<PathMove> &moves)
{
    std::vector<PathMove> merged;
    merged.reserve(moves.size());
    for (const PathMove &m : moves) {
        if (!merged.empty() && merged.back().kind == gcode::kTravelMoveKind &&
            m.kind == gcode::kTravelMoveKind && merged.back().x == m.x &&
            merged.back().y == m.y && merged.back().z == m.z)
            merged.back() = m;
        else
            merged.push_back(m);
    }
    return merged;
}

Toolpath previewSegments(const std::vector<PathMove> &merged)
{
    Toolpath path;
    if (merged.empty())
        return path;
    path.positions.reserve(2 * merged.size());
    path.kinds.reserve(2 * merged.size());
    path.retractBefore.reserve(2 * merged.size());
    auto addVertex = [&path](const PathMove &p, MoveKind kind, std::int32_t flag) {
        path.positions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y),
                                    static_cast<float>(p.z));
        path.kinds.push_back(kind);
        path.retractBefore.push_back(flag);
    };
    if (merged.size() == 1) {
        // A lone point (a drill of one level) is still a move to make: drawn and written as a
        // segment of no length.
        const MoveKind kind = previewKindOf(merged[0]);
        addVertex(merged[0], kind, 1);
        addVertex(merged[0], kind, 0);
        return path;
    }
    for (std::size_t i = 0; i + 1 < merged.size(); ++i) {
        const PathMove &from = merged[i];
        const PathMove &to = merged[i + 1];
        // The segment takes the kind (and colour) of the move that reaches its end.
        const MoveKind kind = previewKindOf(to);
        addVertex(from, kind, i == 0 ? 1 : 0);
        if (from.kind == gcode::kCutMoveKind &&
            (to.kind == gcode::kTravelMoveKind || to.kind == gcode::kRampStartMoveKind)) {
            // Leaving the material: the segment once more between two zero-length ones, marked
            // before a ramp's start, and before a travel elsewhere that ends above the cut (the
            // next ring's entry on a tab): the writers feed straight to a rising travel, across
            // whatever lies between, unless it is marked to rise to the retract height first.
            const bool risesElsewhere = to.kind == gcode::kTravelMoveKind && to.z > from.z &&
                                        (to.x != from.x || to.y != from.y);
            const std::int32_t flag =
                to.kind == gcode::kRampStartMoveKind || risesElsewhere ? 1 : 0;
            addVertex(from, kind, flag);
            addVertex(from, kind, flag);
            addVertex(to, kind, flag);
            addVertex(to, kind, flag);
        }
        addVertex(to, kind, 0);
    }
    return path;
}

} // namespace cam
