#pragma once

#include "../CNC.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace gcode {

// How a read cuts arcs into pieces and turns points by the rotary axes: one home for the
// reader and for the pieces made again from an arc kept whole, so that both give the same
// floats.

// The two arc coordinates and the straight axis of each plane (XY, XZ, YZ).
inline constexpr std::size_t kPlaneFirst[3] = {0, 0, 1};
inline constexpr std::size_t kPlaneSecond[3] = {1, 2, 2};
inline constexpr std::size_t kPlaneStraight[3] = {2, 1, 0};

// Turns a program point into the stock's frame: about X by -A, about Y by B, about Z by C.
std::array<float, 3> turnedPoint(const std::array<float, 3> &p, float a, float b, float c);

// The angles of piece `i` of `n` of a move from angles `from` to `to`.
std::array<float, 3> pieceAngles(const std::array<float, 3> &from, const std::array<float, 3> &to,
                                 std::size_t i, std::size_t n);

// What an arc's line gives of its centre: offsets of the plane's first and second coordinate
// from the start (mm), or a radius word and the millimetres of its unit.
struct ArcCentreWords
{
    float first = 0;
    float second = 0;
    bool byRadius = false;
};

// The centre (the plane's first and second coordinate) of an arc from `from` to `to` in
// `plane`: from the start by offsets; by a radius, on the chord's bisector, left of the chord
// for a positive turn, right for a negative one, a negative radius asking for the longer arc.
// False for a radius no arc between the ends has. The read and the cut of an arc kept whole
// both take it from here, so that both give the same doubles.
bool arcCentre(const ArcCentreWords &words, const std::array<float, 3> &from,
               const std::array<float, 3> &to, int plane, bool positive, double &centre1,
               double &centre2);

// The pieces of an arc from `from` to `to` about a centre (the plane's first and second
// coordinate), in steps of at most 5 degrees and 1 mm of arc.
class ArcCut
{
public:
    // No arc: no pieces.
    ArcCut() = default;
    ArcCut(const std::array<float, 3> &from, const std::array<float, 3> &to, double centre1,
           double centre2, int plane, bool positive);
    // The cut of an arc kept whole, its centre made again from its words.
    explicit ArcCut(const CncArc &arc);

    // False for a radius too small to cut: the move goes straight.
    bool valid() const { return m_pieces > 0; }
    std::size_t pieces() const { return m_pieces; }
    // Piece `i` (1..pieces()); the last one is `to` itself.
    std::array<float, 3> point(std::size_t i) const;

private:
    std::array<float, 3> m_from{};
    std::array<float, 3> m_to{};
    double m_centre1 = 0;
    double m_centre2 = 0;
    double m_radius = 0;
    double m_startAngle = 0;
    double m_sweep = 0;
    std::size_t m_first = 0;
    std::size_t m_second = 1;
    std::size_t m_straight = 2;
    std::size_t m_pieces = 0;
};

// The pieces of a pair of moves (p, q) turned about the A axis: of at most 1 degree, 0.15 mm
// of travel at the radius and 1 mm, between the machine points of both ends (the A turn
// undone).
struct RotaryCut
{
    // The pair is cut: the same tool and toolpath, one that turns.
    bool split = false;
    std::array<double, 3> from{};
    std::array<double, 3> step{};
    double fromA = 0;
    double stepA = 0;
    std::size_t pieces = 0;

    // `lineMoves`: how many moves q's source line made before the split. One line's pieces
    // together stay within kMaxPieces per move of the line, so an arc that also turns A
    // cannot multiply the two limits.
    // The runs of both are those of `cnc`.
    RotaryCut(const CNC &cnc, const CncPiece &p, const CncPiece &q, std::size_t lineMoves);
    // The cut of a pair kept whole between the points the split read at its ends.
    RotaryCut(const CncTurn &turn, const CncReadPoint &from, const CncReadPoint &to);
    // The pair kept whole, its ends apart (CncPieces::readPoint).
    CncTurn turn() const;

    static std::array<double, 3> machinePoint(const std::array<float, 3> &position, float a);
    static std::array<double, 3> machinePoint(const CncPiece &m)
    {
        return machinePoint(m.position, m.a);
    }
    // Piece j (0..pieces) as a copy of `q`, no cut opened.
    CncPiece piece(const CncPiece &q, std::size_t j) const;
    // Piece j's A angle and position alone: a walk of a turning program's pieces makes
    // thousands of them per move kept.
    std::array<float, 3> position(std::size_t j, float &a) const;

private:
    // Cuts the pair between the machine points of p and q, at angles A, into `count` pieces.
    void cut(const std::array<double, 3> &pm, float pA, const std::array<double, 3> &qm, float qA,
             std::size_t count);
};

// Move `move` after `previous` opens a run of cutting moves: a cut of a tool after a rapid or
// another tool.
// Their tools are those of their runs in `cnc`.
bool opensCut(const CNC &cnc, const CncMove &previous, const CncMove &move);

// The point the pieces of the pair ending in `q` end on: the cut's last, or q's own.
std::array<float, 3> pairEnd(const RotaryCut &cut, const CncPiece &q);
// 1 when the cut's first piece repeats `previous`, the point the pieces before it end on, and
// is left out; else 0.
std::size_t firstRepeats(const RotaryCut &cut, const CncPiece &q, const std::array<float, 3> &previous);

// The pieces of an arc kept whole as the read made them, before any placement: each a copy
// of `last`, the arc's last piece as read (or any move of the same line, tool and flags that
// keeps its angles), with its own angles, position and start flag.
class ArcPieces
{
public:
    ArcPieces() = default;
    ArcPieces(const CncArc &arc, const CncArcAngles *angles, const CncPiece &last);

    std::size_t count() const { return m_pieces; }
    // Piece `k` (< count()); only the first opens a cut, where the last piece does.
    CncPiece piece(std::size_t k) const;
    std::array<float, 3> angles(std::size_t k) const;
    std::array<float, 3> position(std::size_t k) const;

private:
    ArcCut m_cut;
    const CncArcAngles *m_angles = nullptr;
    CncPiece m_last;
    std::size_t m_pieces = 1;
};

// The pieces the rotary split makes of an arc's pieces: each pair of consecutive pieces cut
// in turn, one after another, as the split cuts the pairs of a read that holds every piece.
// Starts at the pair of `before` (the move before the arc, as the split reads it) and the
// first piece; without one, at the pair of the first two pieces.
class ArcTurnPieces
{
public:
    // `skipsFirst`: the split's first piece of the first pair repeats the point before it.
    // `run`: how many moves the arc's line made (its pieces).
    // The runs of the pieces are those of `cnc`, which must outlive it.
    ArcTurnPieces(const CNC &cnc, const ArcPieces &arc, const CncPiece *before, bool skipsFirst,
                  std::size_t run);

    // False past the last pair.
    bool valid() const { return m_pair < m_arc.count(); }
    // Pieces of the pair at hand, and piece `j` (< count()) of them as the split makes it.
    std::size_t count() const { return m_cut.split ? m_cut.pieces + 1 - m_first : 1; }
    CncPiece piece(std::size_t j) const;
    // On to the next pair.
    void next();

private:
    void cutPair();

    const CNC *m_cnc;
    ArcPieces m_arc;
    std::size_t m_run;
    std::size_t m_pair = 1;
    CncPiece m_from;
    CncPiece m_to;
    RotaryCut m_cut{CncTurn(), CncReadPoint(), CncReadPoint()};
    std::size_t m_first = 0;
};

// The moves of a read as the pieces they stand for: a move of CNC::arcs or CNC::turns gives
// the pieces of its arc or turn, itself last; any other move gives itself. The pieces are those of
// a read that keeps no arc whole, bit for bit. Reads the record it was made on, which must outlive
// it; one thread per walker.
class CncPieces
{
public:
    // `placed`: the moves are placed on the stock (a finished read), and the pieces made
    // again are placed as they are; else their positions stay as turned.
    explicit CncPieces(const CNC &cnc, bool placed = true);

    // Takes move `index` (< moves.size()) and returns how many pieces it gives (at least one).
    // Ascending indices find their arcs in constant time, any others by a search.
    std::size_t take(std::size_t index);
    // Piece `k` (< take's count) of the move taken.
    CncPiece piece(std::size_t k) const;
    // Its position alone.
    std::array<float, 3> position(std::size_t k) const;

    // Every piece of the record in order.
    static std::vector<CncPiece> all(const CNC &cnc);
    // How many pieces the record's moves give.
    static std::size_t count(const CNC &cnc);

private:
    std::array<float, 3> placedPoint(const std::array<float, 3> &p) const;
    // Where the split read move `i` (the move taken or the one before it): its kept point, from
    // the walk's place in them, else the placed move with the placement taken off.
    CncReadPoint readPoint(std::size_t i) const;
    // Piece `k` of a split arc, placed as the walk places.
    CncPiece splitArcPiece(std::size_t k) const;

    const CNC &m_cnc;
    bool m_placed;
    // The first arc at or after the move taken last.
    std::size_t m_nextArc = 0;
    // The move taken last; none yet.
    std::size_t m_index = SIZE_MAX;
    const CncArc *m_arc = nullptr;
    ArcPieces m_arcPieces;
    // Of a program that turns A: the split of m_arc, and the pair at hand with the index of
    // its first piece, which piece() steps on (back to the first pair for an earlier piece).
    const CncArcSplit *m_split = nullptr;
    // The move before it as the split read it, where the split starts there.
    CncPiece m_before;
    mutable std::optional<ArcTurnPieces> m_arcTurns;
    mutable std::size_t m_pairStart = 0;
    // The first turn at or after the move taken last, and the one taken.
    std::size_t m_nextTurn = 0;
    // The first kept read point at or after the move before the one taken.
    std::size_t m_nextPoint = 0;
    const CncTurn *m_turn = nullptr;
    RotaryCut m_turnCut{CncTurn(), CncReadPoint(), CncReadPoint()};
    std::size_t m_pieces = 1;
};

} // namespace gcode
