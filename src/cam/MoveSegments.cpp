#include "MoveSegments.h"

#include "internal/FreshRoom.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <cstdint>
#include <utility>

namespace cam {

using toolpath::MoveKind;
using toolpath::PathMove;
using toolpath::Toolpath;

namespace {

// Lists of at least twice this many moves are walked in pieces of it on the shared workers.
constexpr std::size_t kMovesPerPiece = std::size_t(1) << 15;

// The kind a preview draws a move with: cuts apart from every other move.
MoveKind previewKindOf(const PathMove &move)
{
    return move.kind == gcode::kCutMoveKind ? MoveKind::Cut : MoveKind::Rapid;
}

// Whether moves[i] gives way to the next move: a travel to where it is once more. The move it
// gives way to is the one the walk keeps, so whether a move stays is known from it and its
// successor alone, wherever a piece of the list begins.
bool givesWay(const std::vector<PathMove> &moves, std::size_t i)
{
    if (i + 1 >= moves.size())
        return false;
    const PathMove &m = moves[i];
    const PathMove &next = moves[i + 1];
    return m.kind == gcode::kTravelMoveKind && next.kind == gcode::kTravelMoveKind &&
           m.x == next.x && m.y == next.y && m.z == next.z;
}

// A list of `size` values for the pieces to fill, its fresh room first touched side by side.
template <typename T> void freshList(std::vector<T> &list, std::size_t size)
{
    reserveFreshRoom(list, size);
    list.resize(size);
}

// Each piece's count into counts[piece + 1], then the counts summed so that counts[piece] is
// where the piece's output begins and counts.back() the whole.
template <typename OutputOf>
std::vector<std::size_t> pieceStarts(std::size_t count, std::size_t piece, const OutputOf &outputOf)
{
    std::vector<std::size_t> counts(geometry::piecesOf(count, piece) + 1, 0);
    geometry::eachPiece(
        geometry::ThreadPool::lasting(), count, piece,
        [&](std::size_t k, std::size_t first, std::size_t last) {
            std::size_t n = 0;
            for (std::size_t i = first; i < last; ++i)
                n += outputOf(i);
            counts[k + 1] = n;
        },
        geometry::noCheck, 0.0, 1.0);
    for (std::size_t k = 1; k < counts.size(); ++k)
        counts[k] += counts[k - 1];
    return counts;
}

// Where each piece's kept moves begin in the merged list, and its size last.
std::vector<std::size_t> keptStarts(const std::vector<PathMove> &moves, std::size_t piece)
{
    return pieceStarts(moves.size(), piece,
                       [&moves](std::size_t i) { return givesWay(moves, i) ? 0u : 1u; });
}

std::vector<PathMove> mergeInPieces(const std::vector<PathMove> &moves, std::size_t piece,
                                    const std::vector<std::size_t> &starts)
{
    std::vector<PathMove> merged;
    freshList(merged, starts.back());
    geometry::eachPiece(
        geometry::ThreadPool::lasting(), moves.size(), piece,
        [&](std::size_t k, std::size_t first, std::size_t last) {
            std::size_t at = starts[k];
            for (std::size_t i = first; i < last; ++i)
                if (!givesWay(moves, i))
                    merged[at++] = moves[i];
        },
        geometry::noCheck, 0.0, 1.0);
    return merged;
}

// Whether the segment that ends at `to` leaves the material from `from`: it is then drawn once
// more between two zero-length ones.
bool leavesMaterial(const PathMove &from, const PathMove &to)
{
    return from.kind == gcode::kCutMoveKind &&
           (to.kind == gcode::kTravelMoveKind || to.kind == gcode::kRampStartMoveKind);
}

// The vertices of the segment from `from` to `to` (2, or 6 where it leaves the material), the
// first segment's start flagged.
template <typename AddVertex>
void addSegment(const PathMove &from, const PathMove &to, bool firstSegment, AddVertex &addVertex)
{
    // The segment takes the kind (and colour) of the move that reaches its end.
    const MoveKind kind = previewKindOf(to);
    addVertex(from, kind, firstSegment ? 1 : 0);
    if (leavesMaterial(from, to)) {
        // Leaving the material: the segment once more between two zero-length ones, marked
        // before a ramp's start, and before a travel elsewhere that ends above the cut (the
        // next ring's entry on a tab): the writers feed straight to a rising travel, across
        // whatever lies between, unless it is marked to rise to the retract height first.
        const bool risesElsewhere = to.kind == gcode::kTravelMoveKind && to.z > from.z &&
                                    (to.x != from.x || to.y != from.y);
        const std::int32_t flag = to.kind == gcode::kRampStartMoveKind || risesElsewhere ? 1 : 0;
        addVertex(from, kind, flag);
        addVertex(from, kind, flag);
        addVertex(to, kind, flag);
        addVertex(to, kind, flag);
    }
    addVertex(to, kind, 0);
}

Toolpath segmentsInPieces(const std::vector<PathMove> &merged, std::size_t piece)
{
    // Segment i runs from merged[i] to merged[i + 1].
    const std::size_t segments = merged.size() - 1;
    const std::vector<std::size_t> starts = pieceStarts(segments, piece, [&merged](std::size_t i) {
        return leavesMaterial(merged[i], merged[i + 1]) ? 6u : 2u;
    });
    Toolpath path;
    freshList(path.positions, starts.back());
    freshList(path.kinds, starts.back());
    freshList(path.retractBefore, starts.back());
    geometry::eachPiece(
        geometry::ThreadPool::lasting(), segments, piece,
        [&](std::size_t k, std::size_t first, std::size_t last) {
            std::size_t at = starts[k];
            auto addVertex = [&path, &at](const PathMove &p, MoveKind kind, std::int32_t flag) {
                path.positions[at] = glm::vec3(static_cast<float>(p.x), static_cast<float>(p.y),
                                               static_cast<float>(p.z));
                path.kinds[at] = kind;
                path.retractBefore[at] = flag;
                ++at;
            };
            for (std::size_t i = first; i < last; ++i)
                addSegment(merged[i], merged[i + 1], i == 0, addVertex);
        },
        geometry::noCheck, 0.0, 1.0);
    return path;
}

} // namespace

std::vector<PathMove> mergeRepeatedTravels(const std::vector<PathMove> &moves)
{
    return mergeRepeatedTravels(moves, kMovesPerPiece);
}

Toolpath previewSegments(const std::vector<PathMove> &merged)
{
    return previewSegments(merged, kMovesPerPiece);
}

std::vector<PathMove> mergeRepeatedTravels(const std::vector<PathMove> &moves, std::size_t piece)
{
    if (piece > 0 && moves.size() >= 2 * piece)
        return mergeInPieces(moves, piece, keptStarts(moves, piece));
    std::vector<PathMove> merged;
    merged.reserve(moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (!givesWay(moves, i))
            merged.push_back(moves[i]);
    return merged;
}

std::vector<PathMove> mergeRepeatedTravels(std::vector<PathMove> &&moves)
{
    return mergeRepeatedTravels(std::move(moves), kMovesPerPiece);
}

std::vector<PathMove> mergeRepeatedTravels(std::vector<PathMove> &&moves, std::size_t piece)
{
    if (piece > 0 && moves.size() >= 2 * piece) {
        // Counted first: the copy of tens of megabytes, into fresh room, is the part saved.
        const std::vector<std::size_t> starts = keptStarts(moves, piece);
        if (starts.back() == moves.size())
            return std::move(moves);
        return mergeInPieces(moves, piece, starts);
    }
    // In place: whether a move stays reads it and the next, both still unwritten, as every
    // write goes to where a move already read was.
    std::size_t at = 0;
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (!givesWay(moves, i))
            moves[at++] = moves[i];
    moves.resize(at);
    return std::move(moves);
}

Toolpath previewSegments(const std::vector<PathMove> &merged, std::size_t piece)
{
    if (piece > 0 && merged.size() >= 2 * piece)
        return segmentsInPieces(merged, piece);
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
    for (std::size_t i = 0; i + 1 < merged.size(); ++i)
        addSegment(merged[i], merged[i + 1], i == 0, addVertex);
    return path;
}

} // namespace cam
