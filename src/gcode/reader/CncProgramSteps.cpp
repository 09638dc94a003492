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

struct RotaryPair
{
    bool split = false;
    std::array<double, 3> from{};
    std::array<double, 3> step{};
    double fromA = 0;
    double stepA = 0;
    std::size_t pieces = 0;

    // `lineMoves`: how many moves q's source line made before the split. One line's pieces
    // together stay within kMaxPieces per move of the line, so an arc that also turns A
    // cannot multiply the two limits.
    RotaryPair(const CncMove &p, const CncMove &q, std::size_t lineMoves)
    {
        split = p.toolpathNumber == q.toolpathNumber && p.toolNumber == q.toolNumber &&
                p.rotaryToolpath && q.rotaryToolpath;
        if (!split)
            return;
        const std::array<double, 3> pm = machinePoint(p);
        const std::array<double, 3> qm = machinePoint(q);
        const double deltaA = double(q.a) - double(p.a);
        const double d = std::hypot(qm[0] - pm[0], qm[1] - pm[1], qm[2] - pm[2]);
        const double r = std::max(std::hypot(pm[1], pm[2]), std::hypot(qm[1], qm[2]));
        const double n =
            std::max({1.0, std::ceil(std::fabs(deltaA)),
                      std::ceil(r * std::fabs(deltaA) * kPi / 180.0 / 0.15), std::ceil(d)});
        const double cap =
            std::max(1.0, std::floor(kMaxPieces / double(std::max<std::size_t>(lineMoves, 1))));
        pieces = std::size_t(std::min(n, cap));
        from = pm;
        fromA = double(p.a);
        stepA = deltaA / double(pieces);
        for (std::size_t i = 0; i < 3; ++i)
            step[i] = (qm[i] - pm[i]) / double(pieces);
    }

    static std::array<double, 3> machinePoint(const CncMove &m)
    {
        const double ra = double(m.a) * kPi / 180.0;
        const double y = double(m.position[1]);
        const double z = double(m.position[2]);
        return {double(m.position[0]), y * std::cos(ra) - z * std::sin(ra),
                y * std::sin(ra) + z * std::cos(ra)};
    }

    // Piece j (0..pieces) as a copy of `q`.
    CncMove piece(const CncMove &q, std::size_t j) const
    {
        CncMove move = q;
        const double a = fromA + stepA * double(j);
        const double ra = a * kPi / 180.0;
        const double x = from[0] + step[0] * double(j);
        const double y = from[1] + step[1] * double(j);
        const double z = from[2] + step[2] * double(j);
        move.a = float(a);
        move.position = {float(x), float(y * std::cos(ra) + z * std::sin(ra)),
                         float(-y * std::sin(ra) + z * std::cos(ra))};
        move.startsCut = false;
        return move;
    }
};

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
        const RotaryPair pair(moves[i - 1], moves[i], runs[i]);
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

void splitRotaryInPlace(CNC &cnc)
{
    std::vector<CncMove> &moves = cnc.moves;
    const std::size_t count = moves.size();
    if (count <= 1)
        return;
    // Whether the j = 0 piece of pair i (moves i - 1, i) repeats the last point produced for
    // move i - 1: its stored point, or the end piece of the pair before when that was split.
    // It reads only moves i - 2 .. i, which the back-to-front fill has not yet overwritten.
    // Indexed by the moves' places before the split.
    const std::vector<std::uint32_t> runs = lineRuns(moves);
    const auto skipsFirst = [&moves, &runs](std::size_t i, const RotaryPair &pair) {
        const CncMove first = pair.piece(moves[i], 0);
        Point previous = moves[i - 1].position;
        if (i >= 2) {
            const RotaryPair before(moves[i - 2], moves[i - 1], runs[i - 1]);
            if (before.split)
                previous = before.piece(moves[i - 1], before.pieces).position;
        }
        return first.position == previous;
    };

    std::size_t total = 1;
    for (std::size_t i = count - 1; i >= 1; --i) {
        const RotaryPair pair(moves[i - 1], moves[i], runs[i]);
        total += pair.split ? pair.pieces + 1 - (skipsFirst(i, pair) ? 1 : 0) : 1;
    }
    moves.resize(total);
    std::size_t next = total;
    for (std::size_t i = count - 1; i >= 1; --i) {
        // Copies: the pieces of this pair may land on the slots of its own moves.
        const CncMove p = moves[i - 1];
        const CncMove q = moves[i];
        const RotaryPair pair(p, q, runs[i]);
        if (!pair.split) {
            moves[--next] = q;
            moves[next].startsCut = opensCut(p, q);
            continue;
        }
        const std::size_t firstPiece = skipsFirst(i, pair) ? 1 : 0;
        for (std::size_t j = pair.pieces + 1; j-- > firstPiece;)
            moves[--next] = pair.piece(q, j);
        moves[next].startsCut = opensCut(p, q);
    }
}

void expandArcs(CNC &cnc)
{
    if (cnc.arcs.empty())
        return;
    std::vector<CncMove> &moves = cnc.moves;
    const std::size_t count = moves.size();
    const std::size_t total = CncPieces::count(cnc);
    moves.resize(total);
    // From the back: a move's pieces land on its own slot and those after it, which the moves
    // before it do not read. The walker reads the kept move as it stands, so it is copied out
    // before its slot is written.
    CncPieces walk(cnc, false);
    std::size_t next = total;
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t n = walk.take(i);
        if (n == 1) {
            moves[--next] = moves[i];
            continue;
        }
        std::vector<CncMove> pieces(n);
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
