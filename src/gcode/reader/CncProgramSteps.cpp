// The steps after the line loop of the program reader: start flags, the rotary split and the
// placement on the stock.

#include "internal/CncSteps.h"

#include "internal/CncPieces.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace gcode {

namespace {

using Point = std::array<float, 3>;

bool isMotion(CncMotion command)
{
    return command != CncMotion::G0;
}

bool opensCut(const CncMove &previous, const CncMove &move)
{
    return isMotion(move.command) && move.toolNumber > 0 &&
           (previous.toolNumber != move.toolNumber || !isMotion(previous.command));
}

// For each move, how many moves its source line made (lines make contiguous runs).
std::vector<std::uint32_t> lineRuns(const std::vector<CncMove> &moves)
{
    std::vector<std::uint32_t> runs(moves.size());
    std::size_t first = 0;
    for (std::size_t i = 1; i <= moves.size(); ++i) {
        if (i < moves.size() && moves[i].sourceLine == moves[first].sourceLine)
            continue;
        for (std::size_t j = first; j < i; ++j)
            runs[j] = std::uint32_t(std::min<std::size_t>(i - first, UINT32_MAX));
        first = i;
    }
    return runs;
}

} // namespace

// A pair of moves turned about the rotary axis: the machine points of both ends (the A turn
// undone) and the number of pieces that follow the rotation closely enough.
void splitRotarySequential(CNC &cnc)
{
    std::vector<CncMove> &moves = cnc.moves;
    if (moves.empty())
        return;
    const std::vector<std::uint32_t> runs = lineRuns(moves);
    std::vector<CncMove> result;
    result.reserve(moves.size());
    result.push_back(moves[0]);
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const RotaryCut pair(moves[i - 1], moves[i], runs[i]);
        if (!pair.split) {
            result.push_back(moves[i]);
            result.back().startsCut = opensCut(moves[i - 1], moves[i]);
            continue;
        }
        for (std::size_t j = 0; j <= pair.pieces; ++j) {
            result.push_back(pair.piece(moves[i], j));
            if (j == 0)
                result.back().startsCut = opensCut(moves[i - 1], moves[i]);
        }
    }
    moves.swap(result);
}

void splitRotaryInPlace(CNC &cnc, std::size_t wholeTurnPieces)
{
    std::vector<CncMove> &moves = cnc.moves;
    cnc.turns.clear();
    const std::size_t count = moves.size();
    if (count <= 1)
        return;
    // Whether the j = 0 piece of pair i (moves i - 1, i) repeats the last point produced for
    // move i - 1: its stored point, or the end piece of the pair before when that was split.
    // It reads only moves i - 2 .. i, which the back-to-front fill has not yet overwritten.
    // Indexed by the moves' places before the split.
    const std::vector<std::uint32_t> runs = lineRuns(moves);
    const auto skipsFirst = [&moves, &runs](std::size_t i, const RotaryCut &pair) {
        const CncMove first = pair.piece(moves[i], 0);
        Point previous = moves[i - 1].position;
        if (i >= 2) {
            const RotaryCut before(moves[i - 2], moves[i - 1], runs[i - 1]);
            if (before.split)
                previous = before.piece(moves[i - 1], before.pieces).position;
        }
        return first.position == previous;
    };
    // A pair kept whole takes one move; the others at most wholeTurnPieces - 1 each, so the
    // moves kept stay within 32 bits.
    const bool mayKeep = wholeTurnPieces > 0 && count < UINT32_MAX / wholeTurnPieces;
    const auto keptWhole = [mayKeep, wholeTurnPieces](const RotaryCut &pair, std::size_t first) {
        return mayKeep && pair.pieces + 1 - first >= wholeTurnPieces;
    };

    std::size_t total = 1;
    for (std::size_t i = count - 1; i >= 1; --i) {
        const RotaryCut pair(moves[i - 1], moves[i], runs[i]);
        if (!pair.split) {
            ++total;
            continue;
        }
        const std::size_t first = skipsFirst(i, pair) ? 1 : 0;
        total += keptWhole(pair, first) ? 1 : pair.pieces + 1 - first;
    }
    // Room for what the split makes, and no more: the list is kept with the program.
    moves.reserve(total);
    moves.resize(total);
    std::size_t next = total;
    for (std::size_t i = count - 1; i >= 1; --i) {
        // Copies: the pieces of this pair may land on the slots of its own moves.
        const CncMove p = moves[i - 1];
        const CncMove q = moves[i];
        const RotaryCut pair(p, q, runs[i]);
        if (!pair.split) {
            moves[--next] = q;
            moves[next].startsCut = opensCut(p, q);
            continue;
        }
        const std::size_t firstPiece = skipsFirst(i, pair) ? 1 : 0;
        if (keptWhole(pair, firstPiece)) {
            moves[--next] = pair.piece(q, pair.pieces);
            moves[next].startsCut = opensCut(p, q);
            CncTurn turn;
            turn.from = pair.from;
            turn.step = pair.step;
            turn.fromA = pair.fromA;
            turn.stepA = pair.stepA;
            turn.pieces = std::uint32_t(pair.pieces);
            turn.move = std::uint32_t(next);
            turn.skipsFirst = firstPiece == 1;
            cnc.turns.push_back(turn);
            continue;
        }
        for (std::size_t j = pair.pieces + 1; j-- > firstPiece;)
            moves[--next] = pair.piece(q, j);
        moves[next].startsCut = opensCut(p, q);
    }
    std::reverse(cnc.turns.begin(), cnc.turns.end());
    cnc.turns.shrink_to_fit();
}

void expandArcs(CNC &cnc)
{
    if (cnc.arcs.empty())
        return;
    std::vector<CncMove> &moves = cnc.moves;
    const std::size_t count = moves.size();
    const std::size_t total = CncPieces::count(cnc);
    moves.reserve(total);
    moves.resize(total);
    // From the back: a move's pieces land on its own slot and those after it, which the moves
    // before it do not read. The walker reads the kept move as it stands, so it is copied out
    // before its slot is written.
    CncPieces walk(cnc, false);
    std::vector<CncMove> pieces;
    std::size_t next = total;
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t n = walk.take(i);
        if (n == 1) {
            moves[--next] = moves[i];
            continue;
        }
        pieces.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            pieces[k] = walk.piece(k);
        for (std::size_t k = n; k-- > 0;)
            moves[--next] = pieces[k];
    }
    std::vector<CncArc>().swap(cnc.arcs);
    std::vector<CncArcAngles>().swap(cnc.arcAngles);
}

Placement placementOf(const CNC &cnc)
{
    Placement placement;
    const BoundingBox &bounds = cnc.bounds;
    if (cnc.yUp) {
        placement.kind = Placement::Kind::YUp;
        placement.at = bounds.valid ? bounds.min : Point{0, 0, 0};
        return placement;
    }
    // Without a STOCK record the stock box is empty: its extents count as 0.
    const float length = cnc.hasStock ? cnc.stockBox.max[0] - cnc.stockBox.min[0] : 0.0f;
    const float width = cnc.hasStock ? cnc.stockBox.max[1] - cnc.stockBox.min[1] : 0.0f;
    const float height = cnc.hasStock ? cnc.stockBox.max[2] - cnc.stockBox.min[2] : 0.0f;
    if (cnc.flipped && !cnc.rotary) {
        placement.kind = Placement::Kind::Flip;
        placement.at = Point{length, 0, 0};
        if (cnc.hasOrigin)
            placement.at = {length / 2 + cnc.origin[0], width / 2 + cnc.origin[1],
                            height / 2 + cnc.origin[2]};
        return placement;
    }
    Point &shift = placement.at;
    if (cnc.hasStock) {
        if (cnc.hasOrigin)
            shift = {length / 2 + cnc.origin[0], width / 2 + cnc.origin[1],
                     height / 2 + cnc.origin[2]};
        else if (cnc.rotary)
            shift = {0, width / 2, height / 2};
        else
            shift = {0, 0, height};
    } else if (bounds.valid) {
        shift = {-bounds.min[0], -bounds.min[1], -bounds.min[2]};
    }
    return placement;
}

void placeBounds(CNC &cnc)
{
    if (!cnc.yUp)
        return;
    std::swap(cnc.bounds.min[1], cnc.bounds.min[2]);
    std::swap(cnc.bounds.max[1], cnc.bounds.max[2]);
}

void placeOnStock(CNC &cnc)
{
    cnc.placement = placementOf(cnc);
    const Placement &placement = cnc.placement;
    for (CncMove &move : cnc.moves)
        move.position = placement.apply(move.position);
    placeBounds(cnc);
}

} // namespace gcode
