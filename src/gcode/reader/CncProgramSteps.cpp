// The steps after the line loop of the program reader: start flags, the rotary split and the
// placement on the stock.

#include "internal/CncSteps.h"

#include "internal/CncPieces.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

namespace gcode {

namespace {

using Point = std::array<float, 3>;

// For each move of a read, how many pieces its source line made (lines make contiguous runs;
// an arc kept whole counts its pieces), worked out as asked for rather than held: a list of
// them was as long as the moves and came on top of all the split keeps. The splits ask in
// order, a move and the one before it, so two lines at hand answer them; from the back, a
// line is first asked for at its last move, before the in-place fill writes any of its slots.
class LineRuns
{
public:
    // Of the first `count` moves of the record (all of them by default).
    explicit LineRuns(const CNC &cnc, std::size_t count = SIZE_MAX)
        : m_moves(cnc.moves.data()), m_size(std::min(count, cnc.moves.size())), m_arcs(cnc.arcs)
    {
    }

    std::uint32_t operator[](std::size_t i) const
    {
        for (const Line &line : m_lines)
            if (line.first <= i && i <= line.last)
                return line.pieces;
        m_lines[1] = m_lines[0];
        m_lines[0] = lineOf(i);
        return m_lines[0].pieces;
    }

private:
    struct Line
    {
        std::size_t first = 1;
        std::size_t last = 0;
        std::uint32_t pieces = 0;
    };

    std::size_t piecesOf(std::size_t i) const
    {
        const auto found = std::lower_bound(
            m_arcs.begin(), m_arcs.end(), i,
            [](const CncArc &arc, std::size_t move) { return arc.move < move; });
        if (found != m_arcs.end() && found->move == i)
            return std::max<std::size_t>(ArcCut(*found).pieces(), 1);
        return 1;
    }
    Line lineOf(std::size_t i) const
    {
        Line line;
        line.first = i;
        line.last = i;
        const std::uint32_t source = m_moves[i].sourceLine;
        while (line.first > 0 && m_moves[line.first - 1].sourceLine == source)
            --line.first;
        while (line.last + 1 < m_size && m_moves[line.last + 1].sourceLine == source)
            ++line.last;
        std::size_t pieces = 0;
        for (std::size_t j = line.first; j <= line.last; ++j)
            pieces += piecesOf(j);
        line.pieces = std::uint32_t(std::min<std::size_t>(pieces, UINT32_MAX));
        return line;
    }

    const CncMove *m_moves;
    std::size_t m_size;
    const std::vector<CncArc> &m_arcs;
    mutable Line m_lines[2];
};

// The moves of a read before the rotary split as the pieces they stand for: an arc kept
// whole gives its pieces, the last of which is its move.
class ReadPieces
{
public:
    explicit ReadPieces(const CNC &cnc) : m_cnc(cnc) {}

    // The index of the arc kept at move `i`; arcs.size() when there is none.
    std::size_t arcAt(std::size_t i) const
    {
        const std::vector<CncArc> &arcs = m_cnc.arcs;
        const auto found = std::lower_bound(
            arcs.begin(), arcs.end(), i,
            [](const CncArc &arc, std::size_t move) { return arc.move < move; });
        return found != arcs.end() && found->move == i ? std::size_t(found - arcs.begin())
                                                        : arcs.size();
    }
    ArcPieces arcPieces(std::size_t arc) const
    {
        const CncArc &kept = m_cnc.arcs[arc];
        const std::vector<CncArcAngles> &all = m_cnc.arcAngles;
        const auto found = std::lower_bound(
            all.begin(), all.end(), kept.move,
            [](const CncArcAngles &a, std::uint32_t move) { return a.move < move; });
        const CncArcAngles *angles =
            found != all.end() && found->move == kept.move ? &*found : nullptr;
        return ArcPieces(kept, angles, m_cnc.pieceAt(kept.move));
    }
    // The piece before the last one of move `i`; false for the first piece of the read.
    bool beforeLast(std::size_t i, CncPiece &piece) const
    {
        const std::size_t arc = arcAt(i);
        if (arc < m_cnc.arcs.size()) {
            const ArcPieces pieces = arcPieces(arc);
            if (pieces.count() >= 2) {
                piece = pieces.piece(pieces.count() - 2);
                return true;
            }
        }
        if (i == 0)
            return false;
        piece = m_cnc.pieceAt(i - 1);
        return true;
    }

private:
    const CNC &m_cnc;
};

// What the rotary split makes of one move of the read: the pair of the piece before it and
// its first piece (the move itself, or its arc's first), then the pairs of its arc's pieces.
struct MoveSplit
{
    // False for the read's first piece, which stays as it is.
    bool paired = false;
    CncPiece p;
    CncPiece q;
    RotaryCut pair{CncTurn(), CncReadPoint(), CncReadPoint()};
    std::size_t first = 0;
    bool pairWhole = false;
    // An arc kept whole by the read.
    std::size_t arc = SIZE_MAX;
    ArcPieces pieces;
    bool arcSkipsFirst = false;
    std::size_t arcPieces = 0;
    bool arcWhole = false;
    // The arc's last piece as the split makes it.
    CncPiece arcLast;

    std::size_t pairCount() const
    {
        if (!paired || !pair.split || pairWhole)
            return 1;
        return pair.pieces + 1 - first;
    }
    std::size_t count() const
    {
        if (arc == SIZE_MAX)
            return pairCount();
        // Kept whole after a move, the arc takes its first pair too.
        if (arcWhole)
            return paired ? 1 : 2;
        return pairCount() + arcPieces;
    }
    // The last piece the split makes of the move: the slot a start on it lies on.
    CncPiece lastPiece() const
    {
        if (arc != SIZE_MAX && (arcWhole || arcPieces > 0))
            return arcLast;
        if (!paired || !pair.split)
            return q;
        return pair.piece(q, pair.pieces);
    }
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(const Point &a, const Point &b)
{
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// `keep`: a pair or an arc of this many pieces or more may be kept whole; 0 keeps none.
MoveSplit splitOf(const CNC &cnc, const ReadPieces &read, const LineRuns &runs,
                  std::size_t i, std::size_t keep)
{
    MoveSplit split;
    split.arc = read.arcAt(i);
    if (split.arc == cnc.arcs.size())
        split.arc = SIZE_MAX;
    split.q = cnc.pieceAt(i);
    if (split.arc != SIZE_MAX) {
        split.pieces = read.arcPieces(split.arc);
        split.q = split.pieces.piece(0);
    }
    split.paired = i > 0;
    Point previous{};
    if (split.paired) {
        split.p = cnc.pieceAt(i - 1);
        split.pair = RotaryCut(cnc, split.p, split.q, runs[i]);
        previous = split.p.position;
        CncPiece before;
        if (read.beforeLast(i - 1, before)) {
            const RotaryCut cut(cnc, before, split.p, runs[i - 1]);
            previous = pairEnd(cut, split.p);
        }
        split.first = firstRepeats(split.pair, split.q, previous);
        split.pairWhole = keep > 0 && split.pair.split && split.pair.pieces + 1 - split.first >= keep;
    }
    if (split.arc == SIZE_MAX)
        return split;
    // The pieces after the first, pair by pair.
    previous = split.paired ? pairEnd(split.pair, split.q) : split.q.position;
    if (split.pieces.count() >= 2) {
        const CncPiece second = split.pieces.piece(1);
        split.arcSkipsFirst =
            firstRepeats(RotaryCut(cnc, split.q, second, runs[i]), second, previous) == 1;
    }
    for (ArcTurnPieces turns(cnc, split.pieces, nullptr, split.arcSkipsFirst, runs[i]); turns.valid();
         turns.next()) {
        split.arcPieces += turns.count();
        split.arcLast = turns.piece(turns.count() - 1);
    }
    std::size_t whole = split.arcPieces;
    if (split.paired && split.pieces.count() >= 2) {
        // Kept whole, the arc holds its first pair as well: the pair cut above, its first piece
        // left out where it repeats the point before it, and the pairs after it as counted.
        whole += split.pair.split ? split.pair.pieces + 1 - split.first : 1;
    }
    // An arc's pieces and its first pair stay within the reader's limit for one move each, so
    // the split's count of them never needs the bound below.
    static_assert(2 * kMaxPieces + 1 <= double(kMaxSplitArcPieces),
                  "an arc split's count holds the pieces of a line");
    // Kept whole, the arc's pieces are made again from its last piece as the split leaves it:
    // the line's run must be the arc's alone, and the angles the arc's own.
    const CncArc &arc = cnc.arcs[split.arc];
    split.arcWhole = keep > 0 && whole >= keep && whole <= kMaxSplitArcPieces &&
                     runs[i] == split.pieces.count() &&
                     (arc.turns || sameBits(split.arcLast.a, cnc.aAt(i)));
    if (split.arcWhole && split.paired)
        split.arcPieces = whole;
    return split;
}

} // namespace

// A pair of moves turned about the rotary axis: the machine points of both ends (the A turn
// undone) and the number of pieces that follow the rotation closely enough.
void splitRotarySequential(CNC &cnc)
{
    const std::vector<CncMove> &moves = cnc.moves;
    if (moves.empty())
        return;
    const LineRuns runs(cnc);
    CNC result;
    result.moves.reserve(moves.size());
    const auto add = [&result, &moves](const CncPiece &piece) {
        result.moves.push_back(piece);
        result.angles.set(result.moves.size(), result.moves.size() - 1, piece.angles(),
                          moves.size());
    };
    add(cnc.pieceAt(0));
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const CncPiece p = cnc.pieceAt(i - 1);
        const CncPiece q = cnc.pieceAt(i);
        const RotaryCut pair(cnc, p, q, runs[i]);
        if (!pair.split) {
            add(q);
            result.moves.back().startsCut = opensCut(cnc, p, q);
            continue;
        }
        for (std::size_t j = 0; j <= pair.pieces; ++j) {
            add(pair.piece(q, j));
            if (j == 0)
                result.moves.back().startsCut = opensCut(cnc, p, q);
        }
    }
    cnc.moves.swap(result.moves);
    std::swap(cnc.angles, result.angles);
}

namespace {

// The split leaves the record as it is.
bool splitsNothing(const CNC &cnc)
{
    return cnc.moves.empty() || (cnc.moves.size() == 1 && cnc.arcs.empty());
}

// A pair or arc kept whole takes one move; the others fewer than wholeTurnPieces each (two
// runs of them for an arc), so the moves kept stay within 32 bits.
std::size_t keptFrom(const CNC &cnc, std::size_t wholeTurnPieces)
{
    return wholeTurnPieces > 0 && cnc.moves.size() < UINT32_MAX / (2 * wholeTurnPieces)
               ? wholeTurnPieces
               : 0;
}

RotarySplitLengths countSplit(const CNC &cnc, const ReadPieces &read, const LineRuns &runs,
                              std::size_t keep)
{
    RotarySplitLengths lengths;
    // The read points as the fill keeps them: a start waits for the last piece of the move
    // before; one point per slot, slot 2i + 1 the last piece of move i, 2i the turn before
    // the pieces of its arc.
    std::optional<CncPiece> due;
    std::size_t lastKept = SIZE_MAX;
    const auto keepPoint = [&](std::size_t slot, const CncPiece &read, const CncPiece &filled) {
        if (sameBits(filled.position, read.position) && sameBits(filled.a, read.a))
            return;
        if (slot != lastKept)
            ++lengths.readPoints;
        lastKept = slot;
    };
    for (std::size_t i = cnc.moves.size(); i-- > 0;) {
        const MoveSplit split = splitOf(cnc, read, runs, i, keep);
        // Made once where a start and a straight turn's end both lie on it.
        std::optional<CncPiece> last;
        const auto lastPiece = [&]() -> const CncPiece & {
            if (!last)
                last = split.lastPiece();
            return *last;
        };
        if (due)
            keepPoint(2 * i + 1, *due, lastPiece());
        due.reset();
        lengths.moves += split.count();
        const bool arcWhole = split.arc != SIZE_MAX && split.arcWhole;
        lengths.arcs += arcWhole;
        lengths.angles += arcWhole && cnc.arcs[split.arc].turns;
        const bool turn = !(arcWhole && split.paired) && split.paired && split.pair.split &&
                          split.pairWhole;
        lengths.turns += turn;
        if (turn)
            keepPoint(split.arc == SIZE_MAX ? 2 * i + 1 : 2 * i, split.q,
                      split.arc == SIZE_MAX ? lastPiece()
                                            : split.pair.piece(split.q, split.pair.pieces));
        if (turn || (arcWhole && split.paired))
            due = split.p;
    }
    return lengths;
}

// The points the split reads where the pairs and arcs it keeps start and end, kept where the
// move filled there does not give them back. The fill goes from the back: a start lies on the
// last piece of the move before, which waits until that move is filled. Kept descending.
class ReadPointsKept
{
public:
    ReadPointsKept(const CNC &cnc, std::size_t count) : m_cnc(cnc) { m_kept.reserve(count); }

    // The end of the move filled last, on its slot `move`.
    void noteEnd(std::size_t move, const CncPiece &read)
    {
        settle();
        keep(CncReadPoint{std::uint32_t(move), read.position, read.a});
    }
    // A start on slot `move`, which the move before fills next.
    void noteStart(std::size_t move, const CncPiece &read)
    {
        settle();
        m_due = CncReadPoint{std::uint32_t(move), read.position, read.a};
    }
    // Every move filled: the list, ascending.
    std::vector<CncReadPoint> finish()
    {
        settle();
        std::reverse(m_kept.begin(), m_kept.end());
        // Counted as the fill keeps them; should the two differ, no room is kept past the list.
        if (m_kept.capacity() > m_kept.size())
            m_kept.shrink_to_fit();
        return std::move(m_kept);
    }

private:
    void settle()
    {
        if (m_due)
            keep(*m_due);
        m_due.reset();
    }
    void keep(const CncReadPoint &point)
    {
        const std::size_t i = point.move;
        if (sameBits(m_cnc.moves[i].position, point.position) && sameBits(m_cnc.aAt(i), point.a))
            return;
        // A turn's end is the start of the turn chained after it: one point.
        if (!m_kept.empty() && m_kept.back().move == point.move)
            return;
        m_kept.push_back(point);
    }

    const CNC &m_cnc;
    std::optional<CncReadPoint> m_due;
    std::vector<CncReadPoint> m_kept;
};

} // namespace

RotarySplitLengths rotarySplitLengths(const CNC &cnc, std::size_t wholeTurnPieces)
{
    if (splitsNothing(cnc)) {
        RotarySplitLengths lengths;
        lengths.moves = cnc.moves.size();
        return lengths;
    }
    return countSplit(cnc, ReadPieces(cnc), LineRuns(cnc),
                      keptFrom(cnc, wholeTurnPieces));
}

void splitRotaryInPlace(CNC &cnc, std::size_t wholeTurnPieces)
{
    if (splitsNothing(cnc)) {
        cnc.turns.clear();
        cnc.arcSplits.clear();
        cnc.readPoints.clear();
        return;
    }
    splitRotaryInPlace(cnc, wholeTurnPieces, rotarySplitLengths(cnc, wholeTurnPieces));
}

void splitRotaryInPlace(CNC &cnc, std::size_t wholeTurnPieces, const RotarySplitLengths &lengths)
{
    std::vector<CncMove> &moves = cnc.moves;
    cnc.turns.clear();
    cnc.arcSplits.clear();
    cnc.readPoints.clear();
    const std::size_t count = moves.size();
    if (splitsNothing(cnc))
        return;
    // Each move makes at least one piece, so the pieces of a move land on its own slot and
    // those after it, which the moves before it do not read: the fill from the back reads
    // moves i - 2 .. i, and copies of what it takes from move i.
    const std::size_t keep = keptFrom(cnc, wholeTurnPieces);
    // The lists kept with the program are sized by the counting pass: grown as filled and
    // shrunk after, the growth and the shrink's copy made a short program's peak. The moves
    // grow before the walk's own lists are made, so that the old and new room of the moves
    // are not held beside them.
    const std::size_t total = lengths.moves;
    moves.reserve(total);
    moves.resize(total);
    cnc.angles.resize(total);
    // Indexed by the moves' places before the split.
    const LineRuns runs(cnc, count);
    const ReadPieces read(cnc);
    cnc.turns.reserve(lengths.turns);
    cnc.arcSplits.reserve(lengths.arcs);
    // The arcs kept stay in the read's list, which the walk reads as it goes: the move each
    // stands on from now, none for those made into their pieces.
    std::vector<std::uint32_t> arcMoves(cnc.arcs.size(), UINT32_MAX);
    std::vector<CncArcAngles> arcAngles;
    arcAngles.reserve(lengths.angles);
    std::size_t next = total;
    ReadPointsKept points(cnc, lengths.readPoints);
    for (std::size_t i = count; i-- > 0;) {
        const MoveSplit split = splitOf(cnc, read, runs, i, keep);
        if (split.arc != SIZE_MAX) {
            if (split.arcWhole) {
                cnc.setPiece(--next, split.arcLast);
                const CncArc &arc = cnc.arcs[split.arc];
                if (arc.turns) {
                    const auto found = std::lower_bound(
                        cnc.arcAngles.begin(), cnc.arcAngles.end(), arc.move,
                        [](const CncArcAngles &a, std::uint32_t move) { return a.move < move; });
                    CncArcAngles angles = *found;
                    angles.move = std::uint32_t(next);
                    arcAngles.push_back(angles);
                }
                arcMoves[split.arc] = std::uint32_t(next);
                CncArcSplit kept;
                kept.pieces = std::uint32_t(split.arcPieces);
                kept.paired = split.paired;
                if (split.paired) {
                    points.noteStart(next - 1, split.p);
                    kept.skipsFirst = split.first == 1;
                    cnc.arcSplits.push_back(kept);
                    continue;
                }
                kept.skipsFirst = split.arcSkipsFirst;
                cnc.arcSplits.push_back(kept);
            } else {
                next -= split.arcPieces;
                std::size_t at = next;
                for (ArcTurnPieces turns(cnc, split.pieces, nullptr, split.arcSkipsFirst, runs[i]);
                     turns.valid(); turns.next())
                    for (std::size_t j = 0; j < turns.count(); ++j)
                        cnc.setPiece(at++, turns.piece(j));
            }
        }
        const CncPiece &q = split.q;
        if (!split.paired) {
            cnc.setPiece(--next, q);
            continue;
        }
        const RotaryCut &pair = split.pair;
        if (!pair.split) {
            cnc.setPiece(--next, q);
            moves[next].startsCut = opensCut(cnc, split.p, q);
            continue;
        }
        if (split.pairWhole) {
            cnc.setPiece(--next, pair.piece(q, pair.pieces));
            moves[next].startsCut = opensCut(cnc, split.p, q);
            CncTurn turn = pair.turn();
            turn.move = std::uint32_t(next);
            turn.skipsFirst = split.first == 1;
            cnc.turns.push_back(turn);
            points.noteEnd(next, q);
            points.noteStart(next - 1, split.p);
            continue;
        }
        for (std::size_t j = pair.pieces + 1; j-- > split.first;)
            cnc.setPiece(--next, pair.piece(q, j));
        moves[next].startsCut = opensCut(cnc, split.p, q);
    }
    cnc.readPoints = points.finish();
    std::reverse(cnc.turns.begin(), cnc.turns.end());
    std::reverse(arcAngles.begin(), arcAngles.end());
    std::reverse(cnc.arcSplits.begin(), cnc.arcSplits.end());
    std::size_t keptArcs = 0;
    for (std::size_t j = 0; j < arcMoves.size(); ++j) {
        if (arcMoves[j] == UINT32_MAX)
            continue;
        cnc.arcs[keptArcs] = cnc.arcs[j];
        cnc.arcs[keptArcs++].move = arcMoves[j];
    }
    cnc.arcs.resize(keptArcs);
    if (cnc.arcs.capacity() > keptArcs)
        cnc.arcs.shrink_to_fit();
    cnc.arcAngles.swap(arcAngles);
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
    cnc.angles.resize(total);
    // From the back: a move's pieces land on its own slot and those after it, which the moves
    // before it do not read. The walker reads the kept move as it stands, so it is copied out
    // before its slot is written.
    CncPieces walk(cnc, false);
    std::vector<CncPiece> pieces;
    std::size_t next = total;
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t n = walk.take(i);
        if (n == 1) {
            cnc.setPiece(--next, cnc.pieceAt(i));
            continue;
        }
        pieces.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            pieces[k] = walk.piece(k);
        for (std::size_t k = n; k-- > 0;)
            cnc.setPiece(--next, pieces[k]);
    }
    std::vector<CncArc>().swap(cnc.arcs);
    std::vector<CncArcAngles>().swap(cnc.arcAngles);
    std::vector<CncArcSplit>().swap(cnc.arcSplits);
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

namespace {

// The points where kept pairs and arcs start and end that the placement rounds off, added to
// those the split kept: the placed moves no longer give them back. Reads the moves before
// `placement` is taken. In a program placed off its origin most of them are rounded: the
// list is counted first and made at its length, so that it never holds room twice its size.
void keepRoundedReadPoints(CNC &cnc, const Placement &placement)
{
    if (cnc.turns.empty() && cnc.arcSplits.empty())
        return;
    const std::size_t kept = cnc.readPoints.size();
    // Each slot a start or end lies on, ascending and once, to `visit`.
    const auto eachSlot = [&cnc](auto &&visit) {
        const std::vector<CncTurn> &turns = cnc.turns;
        std::size_t t = 0;
        std::size_t a = 0;
        std::size_t last = SIZE_MAX;
        const auto take = [&](std::size_t slot) {
            if (slot != last && slot < cnc.moves.size())
                visit(slot);
            last = slot;
        };
        const auto nextArcStart = [&]() -> std::size_t {
            while (a < cnc.arcSplits.size() && a < cnc.arcs.size() &&
                   !(cnc.arcSplits[a].paired && cnc.arcs[a].move > 0))
                ++a;
            return a < cnc.arcSplits.size() && a < cnc.arcs.size() ? cnc.arcs[a].move - 1
                                                                    : SIZE_MAX;
        };
        while (true) {
            const std::size_t arcSlot = nextArcStart();
            const std::size_t turnSlot =
                t < turns.size() && turns[t].move > 0 ? turns[t].move - 1 : SIZE_MAX;
            if (t < turns.size() && turns[t].move == 0) {
                ++t;
                continue;
            }
            if (arcSlot == SIZE_MAX && turnSlot == SIZE_MAX)
                break;
            if (arcSlot <= turnSlot) {
                take(arcSlot);
                ++a;
                continue;
            }
            take(turnSlot);
            take(turns[t].move);
            ++t;
        }
    };
    const auto rounded = [&](std::size_t slot) {
        const bool listed = std::binary_search(
            cnc.readPoints.begin(), cnc.readPoints.begin() + std::ptrdiff_t(kept),
            CncReadPoint{std::uint32_t(slot), {}, 0},
            [](const CncReadPoint &x, const CncReadPoint &y) { return x.move < y.move; });
        return !listed && !sameBits(placement.unapply(placement.apply(cnc.moves[slot].position)),
                                    cnc.moves[slot].position);
    };
    std::size_t added = 0;
    eachSlot([&](std::size_t slot) { added += rounded(slot); });
    if (added == 0)
        return;
    std::vector<CncReadPoint> points;
    points.reserve(kept + added);
    points.assign(cnc.readPoints.begin(), cnc.readPoints.end());
    std::vector<CncReadPoint>().swap(cnc.readPoints);
    cnc.readPoints.swap(points);
    eachSlot([&](std::size_t slot) {
        if (rounded(slot))
            cnc.readPoints.push_back(
                CncReadPoint{std::uint32_t(slot), cnc.moves[slot].position, cnc.aAt(slot)});
    });
    // The added ones come in order; they go among those the split kept, if any.
    if (kept > 0)
        std::sort(cnc.readPoints.begin(), cnc.readPoints.end(),
                  [](const CncReadPoint &x, const CncReadPoint &y) { return x.move < y.move; });
}

} // namespace

void placeOnStock(CNC &cnc)
{
    const Placement placed = placementOf(cnc);
    keepRoundedReadPoints(cnc, placed);
    cnc.placement = placed;
    const Placement &placement = cnc.placement;
    for (CncMove &move : cnc.moves)
        move.position = placement.apply(move.position);
    placeBounds(cnc);
}

} // namespace gcode
