// The arc pieces and rotary turns of the program reader, and the walk of a read's pieces.

#include "internal/CncPieces.h"

#include "internal/CncSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gcode {

namespace {

// Makes again the short straight pieces of arcs and A-axis turns that a read stored as one move,
// and walks a program as if each piece were in its list. A walk calls take for a move, which finds
// its record and piece count, then asks piece or position for indices below that count. Plain arcs
// are cut by angle and length; in a turning program their consecutive pieces are cut again pair by
// pair. Those pairs are interpolated with the A turn undone, then turned back. Cursors into the
// sorted record lists carry over from one take to the next.
constexpr float kDegToRad = float(kPi / 180.0);

// next to the first of the records (sorted by move) at or after move: looked up when the
// walk went back, else stepped to from where it stands.
template <typename Record>
void seekRecord(const std::vector<Record> &records, std::size_t move, bool lookUp,
                std::size_t &next)
{
    // Stepping can't move back, so a walk that returns to an earlier move needs the binary search.
    // After the search the loop below ends at once, since the record found is already at or after
    // the move.
    if (lookUp)
        next = std::size_t(
            std::lower_bound(records.begin(), records.end(), move,
                             [](const Record &r, std::size_t m) { return r.move < m; }) -
            records.begin());
    while (next < records.size() && records[next].move < move)
        ++next;
}

// The defaults are the values for angle 0. They match the zeroed bits of an unused slot in the
// cache below, so a lookup of +0.0 in a fresh cache gets the right answer without a fill.
struct SineCosine
{
    double sine = 0;
    double cosine = 1;
};

// The sine and cosine of an angle in radians, those of the last few angles kept: the rotary
// split turns each pair's ends and its first and last pieces again as it cuts the next pair,
// and the moves of a turning program at one angle all share it. Kept by the angle's bits, so
// that every value is the one std::sin and std::cos give.
SineCosine sineCosine(double radians)
{
    constexpr std::size_t kKept = 4;
    struct Kept
    {
        std::uint64_t bits[kKept] = {};
        SineCosine values[kKept];
        std::size_t next = 0;
    };
    // One cache per thread, so walks on different threads need no lock.
    thread_local Kept kept;
    // Comparing bits keeps -0.0 apart from +0.0, whose sines differ in sign, and lets a NaN match
    // itself, which == would not.
    std::uint64_t bits;
    std::memcpy(&bits, &radians, sizeof bits);
    for (std::size_t i = 0; i < kKept; ++i)
        if (kept.bits[i] == bits)
            return kept.values[i];
    const SineCosine value{std::sin(radians), std::cos(radians)};
    kept.bits[kept.next] = bits;
    kept.values[kept.next] = value;
    // The slots are refilled in turn: the fifth different angle replaces the first, even if that
    // one was just hit.
    kept.next = (kept.next + 1) % kKept;
    return value;
}

} // namespace

// Turns about A, then B on the result, then C. With a = 90 alone, (0, 0, 10) becomes (0, 10, 0) up
// to rounding. The order matters, as turns about different axes don't commute.
std::array<float, 3> turnedPoint(const std::array<float, 3> &p, float a, float b, float c)
{
    // Most programs never turn: skip the six trigonometric calls, which give the same point.
    if (a == 0 && b == 0 && c == 0)
        return p;
    const float ra = a * kDegToRad;
    const float rb = b * kDegToRad;
    const float rc = c * kDegToRad;
    const float y1 = p[1] * std::cos(ra) + p[2] * std::sin(ra);
    const float z1 = -p[1] * std::sin(ra) + p[2] * std::cos(ra);
    const float x2 = p[0] * std::cos(rb) + z1 * std::sin(rb);
    const float z2 = -p[0] * std::sin(rb) + z1 * std::cos(rb);
    const float x3 = x2 * std::cos(rc) - y1 * std::sin(rc);
    const float y3 = x2 * std::sin(rc) + y1 * std::cos(rc);
    return {x3, y3, z2};
}

// Straight interpolation per axis at i of n, in floats: from A 0 to A 90, i = 1 of n = 4 gives
// 22.5. n must not be 0. At i = n the result can miss `to` by a rounding.
std::array<float, 3> pieceAngles(const std::array<float, 3> &from, const std::array<float, 3> &to,
                                 std::size_t i, std::size_t n)
{
    const float t = float(i) / float(n);
    return {from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t,
            from[2] + (to[2] - from[2]) * t};
}

// Returns false, leaving the centre unset, when a radius word can't give one: the ends coincide in
// the plane, or they lie further apart than twice the radius. The offset form does no such check,
// so a full circle can be given by offsets but not by a radius.
bool arcCentre(const ArcCentreWords &words, const std::array<float, 3> &from,
               const std::array<float, 3> &to, int plane, bool positive, double &centre1,
               double &centre2)
{
    const std::size_t f = kPlaneFirst[plane];
    const std::size_t s = kPlaneSecond[plane];
    if (!words.byRadius) {
        centre1 = double(from[f]) + double(words.first);
        centre2 = double(from[s]) + double(words.second);
        return true;
    }
    // For a radius word, `first` is R and `second` the millimetres per unit: R2 with 25.4 gives
    // 50.8 mm. The sign is kept, as it picks the side of the centre below.
    const double radiusWord = double(words.first) * double(words.second);
    const double d1 = double(to[f]) - double(from[f]);
    const double d2 = double(to[s]) - double(from[s]);
    const double chord = std::hypot(d1, d2);
    const double half = chord / 2;
    const double rr = std::fabs(radiusWord);
    // The negated comparison also refuses a NaN chord. A radius up to 1e-4 short of half the chord
    // still passes as a half circle, which is why the root below clamps at 0.
    if (!(chord > 1e-5) || rr < half - 1e-4)
        return false;
    const double rise = std::sqrt(std::max(0.0, rr * rr - half * half));
    // The centre lies on the chord's perpendicular bisector, left of the direction of travel for a
    // counter-clockwise arc with positive R. From (0, 0) to (6, 0) with R5, half is 3 and rise 4,
    // so the centre is (3, 4) and the sweep about 74 degrees. With R-5 it is (3, -4), and the same
    // direction takes the long way, about 286 degrees.
    const bool left = positive == (radiusWord > 0);
    const double side = left ? 1.0 : -1.0;
    centre1 = double(from[f]) + d1 / 2 - side * rise * d2 / chord;
    centre2 = double(from[s]) + d2 / 2 + side * rise * d1 / chord;
    return true;
}

// If the centre can't be found, the cut keeps its default members; ArcPieces then raises its count
// to at least 1.
ArcCut::ArcCut(const CncArc &arc)
{
    double centre1 = 0;
    double centre2 = 0;
    if (arcCentre(ArcCentreWords{arc.centreFirst, arc.centreSecond, arc.byRadius}, arc.from, arc.to,
                  arc.plane, arc.positive, centre1, centre2))
        *this = ArcCut(arc.from, arc.to, centre1, centre2, arc.plane, arc.positive);
}

ArcCut::ArcCut(const std::array<float, 3> &from, const std::array<float, 3> &to, double centre1,
               double centre2, int plane, bool positive)
    : m_from(from), m_to(to), m_centre1(centre1), m_centre2(centre2), m_first(kPlaneFirst[plane]),
      m_second(kPlaneSecond[plane]), m_straight(kPlaneStraight[plane])
{
    const std::size_t f = m_first;
    const std::size_t s = m_second;
    m_radius = std::hypot(double(from[f]) - centre1, double(from[s]) - centre2);
    // Too small a radius, or a NaN one, leaves no usable start angle, so sweep and piece count
    // keep their defaults.
    if (!(m_radius > 1e-5))
        return;
    m_startAngle = std::atan2(double(from[s]) - centre2, double(from[f]) - centre1);
    const double endAngle = std::atan2(double(to[s]) - centre2, double(to[f]) - centre1);
    double sweep = endAngle - m_startAngle;
    // Closure is judged in the plane alone, so a helix that ends above its start still makes a
    // full turn.
    const bool closed =
        std::hypot(double(to[f]) - double(from[f]), double(to[s]) - double(from[s])) <= 1e-5;
    // The difference of two atan2 results can have the wrong sign for the direction.
    // Counter-clockwise from 170 to -170 degrees it is -340, and one added turn makes it 20.
    if (closed) {
        sweep = positive ? 2 * kPi : -2 * kPi;
    } else if (positive) {
        while (sweep <= 0)
            sweep += 2 * kPi;
    } else {
        while (sweep >= 0)
            sweep -= 2 * kPi;
    }
    m_sweep = sweep;
    // The finer of two limits wins: at most 0.08726647 radians per piece, and at most 1 mm along
    // the circle. A quarter turn at radius 10 needs 18 by angle and 16 by length, so 18; at radius
    // 20 length asks for 32. The cap is applied last and can make pieces coarser than both limits.
    const double pieces = std::max(
        {std::ceil(std::fabs(sweep) / 0.08726647), std::ceil(std::fabs(sweep) * m_radius), 1.0});
    m_pieces = std::size_t(std::min(pieces, kMaxPieces));
}

std::array<float, 3> ArcCut::point(std::size_t i) const
{
    // The end is returned as given, not computed, so the arc meets the next move exactly even when
    // the end lies slightly off the circle.
    if (i >= m_pieces)
        return m_to;
    const double n = double(m_pieces);
    const double angle = m_startAngle + m_sweep * double(i) / n;
    std::array<float, 3> p;
    p[m_first] = float(m_centre1 + m_radius * std::cos(angle));
    p[m_second] = float(m_centre2 + m_radius * std::sin(angle));
    // The axis across the plane advances evenly with i, which makes a helix of an arc whose ends
    // differ in height.
    p[m_straight] = float(double(m_from[m_straight]) +
                          (double(m_to[m_straight]) - double(m_from[m_straight])) * double(i) / n);
    return p;
}

// Decides whether the pair p to q is cut and into how many pieces. Both ends must share tool and
// toolpath, and the toolpath must be a rotary one; otherwise `split` is false and callers use q as
// it stands.
RotaryCut::RotaryCut(const CNC &cnc, const CncPiece &p, const CncPiece &q, std::size_t lineMoves)
{
    const CncRun &pr = cnc.runOf(p);
    // Moves of one line share a run, so the second lookup is saved.
    const CncRun &qr = p.sourceLine == q.sourceLine ? pr : cnc.runOf(q);
    split = pr.toolpathNumber == qr.toolpathNumber && pr.toolNumber == qr.toolNumber &&
            pr.rotaryToolpath && qr.rotaryToolpath;
    if (!split)
        return;
    const std::array<double, 3> pm = machinePoint(p);
    const std::array<double, 3> qm = machinePoint(q);
    const double deltaA = double(q.a) - double(p.a);
    const double d = std::hypot(qm[0] - pm[0], qm[1] - pm[1], qm[2] - pm[2]);
    // A pair that does not turn (the pieces of an arc at one angle, walked each time the moves
    // are) cuts by its length alone: the radius's term is 0 whatever the radius.
    const double r =
        deltaA == 0 ? 0.0 : std::max(std::hypot(pm[1], pm[2]), std::hypot(qm[1], qm[2]));
    // The largest of four demands: one piece, one per degree, 0.15 mm of travel around the axis at
    // the larger radius, and 1 mm of straight distance. Turning 90 degrees at radius 50 with no
    // other travel gives 90 by angle and 524 by travel, so 524.
    const double n =
        std::max({1.0, std::ceil(std::fabs(deltaA)),
                  std::ceil(r * std::fabs(deltaA) * kPi / 180.0 / 0.15), std::ceil(d)});
    // The moves of one line share the piece limit: with 4 of them, a pair gets at most a quarter
    // of it, but never less than one piece.
    const double cap =
        std::max(1.0, std::floor(kMaxPieces / double(std::max<std::size_t>(lineMoves, 1))));
    cut(pm, p.a, qm, q.a, std::size_t(std::min(n, cap)));
}

// Uses the stored count rather than working it out again, so the pieces fall where the record
// says. The count must be at least 1, as cut divides by it.
RotaryCut::RotaryCut(const CncTurn &turn, const CncReadPoint &from, const CncReadPoint &to)
    : split(true)
{
    cut(machinePoint(from.position, from.a), from.a, machinePoint(to.position, to.a), to.a,
        turn.pieces);
}

// Stores start and step per piece. Piece j is computed straight from the start, so rounding
// doesn't build up and a piece can be made without those before it.
void RotaryCut::cut(const std::array<double, 3> &pm, float pA, const std::array<double, 3> &qm,
                    float qA, std::size_t count)
{
    pieces = count;
    from = pm;
    fromA = double(pA);
    stepA = (double(qA) - double(pA)) / double(pieces);
    for (std::size_t i = 0; i < 3; ++i)
        step[i] = (qm[i] - pm[i]) / double(pieces);
}

// Fills in the count alone; the caller sets the move index and skipsFirst.
CncTurn RotaryCut::turn() const
{
    CncTurn kept;
    kept.pieces = std::uint32_t(pieces);
    return kept;
}

// Undoes the A turn that position applies: at a = 90, (0, 10, 0) becomes (0, 0, 10). In this frame
// the interpolation between two ends is a straight line.
std::array<double, 3> RotaryCut::machinePoint(const std::array<float, 3> &position, float a)
{
    const double ra = double(a) * kPi / 180.0;
    const double y = double(position[1]);
    const double z = double(position[2]);
    const SineCosine t = sineCosine(ra);
    return {double(position[0]), y * t.cosine - z * t.sine, y * t.sine + z * t.cosine};
}

// j runs from 0, the start of the pair, to `pieces`, its end, so a pair has one point more than it
// has pieces. Also hands back the interpolated angle through `a`.
std::array<float, 3> RotaryCut::position(std::size_t j, float &a) const
{
    const double angle = fromA + stepA * double(j);
    const double ra = angle * kPi / 180.0;
    const double x = from[0] + step[0] * double(j);
    const double y = from[1] + step[1] * double(j);
    const double z = from[2] + step[2] * double(j);
    a = float(angle);
    const SineCosine t = sineCosine(ra);
    return {float(x), float(y * t.cosine + z * t.sine), float(-y * t.sine + z * t.cosine)};
}

CncPiece RotaryCut::piece(const CncPiece &q, std::size_t j) const
{
    CncPiece move = q;
    move.position = position(j, move.a);
    move.startsCut = false;
    return move;
}

// True for a cutting move with a tool selected that follows a G0, or that follows a cutting move
// of another tool. The line comparison skips the tool lookup where both moves share a run.
bool opensCut(const CNC &cnc, const CncMove &previous, const CncMove &move)
{
    const auto cuts = [](const CncMove &m) { return m.command != CncMotion::G0; };
    if (!cuts(move))
        return false;
    const std::int32_t tool = cnc.runOf(move).toolNumber;
    return tool > 0 && (!cuts(previous) || (previous.sourceLine != move.sourceLine &&
                                            cnc.runOf(previous).toolNumber != tool));
}

// The end as the split computes it can differ in its last bits from q's own position, because it
// is turned out and back. firstRepeats compares exactly, so it must be given this point.
std::array<float, 3> pairEnd(const RotaryCut &cut, const CncPiece &q)
{
    return cut.split ? cut.piece(q, cut.pieces).position : q.position;
}

// Gives the index of the first piece to use: 1 drops a start point that equals the previous pair's
// end bit for bit, 0 keeps it.
std::size_t firstRepeats(const RotaryCut &cut, const CncPiece &q,
                         const std::array<float, 3> &previous)
{
    return cut.split && cut.piece(q, 0).position == previous ? 1 : 0;
}

ArcPieces::ArcPieces(const CncArc &arc, const CncArcAngles *angles, const CncPiece &last)
    : m_cut(arc), m_angles(arc.turns ? angles : nullptr), m_last(last),
      m_pieces(std::max<std::size_t>(m_cut.pieces(), 1))
{
}

// Piece k ends at point k + 1 of the arc, so its angles are taken there too. The same offset
// applies in position and piece.
std::array<float, 3> ArcPieces::angles(std::size_t k) const
{
    if (!m_angles)
        return {m_last.a, m_last.b, m_last.c};
    return pieceAngles(m_angles->from, m_angles->to, k + 1, m_pieces);
}

std::array<float, 3> ArcPieces::position(std::size_t k) const
{
    const std::array<float, 3> turn = angles(k);
    return turnedPoint(m_cut.point(k + 1), turn[0], turn[1], turn[2]);
}

CncPiece ArcPieces::piece(std::size_t k) const
{
    CncPiece move = m_last;
    const std::array<float, 3> turn = angles(k);
    move.a = turn[0];
    move.b = turn[1];
    move.c = turn[2];
    move.position = turnedPoint(m_cut.point(k + 1), turn[0], turn[1], turn[2]);
    move.startsCut = m_last.startsCut && k == 0;
    return move;
}

// With `before`, the first pair runs from that move to piece 0; without it, from piece 0 to piece
// 1. Whether the first start point is dropped comes from the record, while next works it out for
// later pairs.
ArcTurnPieces::ArcTurnPieces(const CNC &cnc, const ArcPieces &arc, const CncPiece *before,
                             bool skipsFirst, std::size_t run)
    : m_cnc(&cnc), m_arc(arc), m_run(run), m_pair(before ? 0 : 1)
{
    if (!valid())
        return;
    m_from = before ? *before : m_arc.piece(0);
    m_to = m_arc.piece(m_pair);
    cutPair();
    m_first = m_cut.split && skipsFirst ? 1 : 0;
}

void ArcTurnPieces::cutPair()
{
    m_cut = RotaryCut(*m_cnc, m_from, m_to, m_run);
}

void ArcTurnPieces::next()
{
    // Must be taken before m_to and m_cut are replaced, as it needs the old pair.
    const std::array<float, 3> previous = pairEnd(m_cut, m_to);
    if (++m_pair >= m_arc.count())
        return;
    m_from = m_to;
    m_to = m_arc.piece(m_pair);
    cutPair();
    m_first = firstRepeats(m_cut, m_to, previous);
}

CncPiece ArcTurnPieces::piece(std::size_t j) const
{
    CncPiece move = m_cut.split ? m_cut.piece(m_to, j + m_first) : m_to;
    move.startsCut = j == 0 && opensCut(*m_cnc, m_from, m_to);
    return move;
}

CncPieces::CncPieces(const CNC &cnc, bool placed) : m_cnc(cnc), m_placed(placed) {}

// Must be called before piece or position. Returns how many pieces move `index` stands for, 1 for
// a move with no record.
std::size_t CncPieces::take(std::size_t index)
{
    // A walk that goes back (or starts) looks its records up; one going on steps to them.
    const bool back = index <= m_index;
    seekRecord(m_cnc.arcs, index, back, m_nextArc);
    seekRecord(m_cnc.turns, index, back, m_nextTurn);
    // Kept points from the move before this one on.
    seekRecord(m_cnc.readPoints, index > 0 ? index - 1 : 0, back, m_nextPoint);
    m_index = index;
    m_arc = nullptr;
    m_turn = nullptr;
    m_split = nullptr;
    // The pair walk belongs to the previous arc; splitArcPiece builds a new one when first asked.
    m_arcTurns.reset();
    m_pieces = 1;
    const std::vector<CncTurn> &turns = m_cnc.turns;
    const std::vector<CncArc> &arcs = m_cnc.arcs;
    if (m_nextTurn < turns.size() && turns[m_nextTurn].move == index) {
        m_turn = &turns[m_nextTurn];
        // Chained or not, the pair starts where the move before it ends as the split read it.
        m_turnCut =
            RotaryCut(*m_turn, index > 0 ? readPoint(index - 1) : CncReadPoint(), readPoint(index));
        // The pair's start counts as a piece unless it repeats the point before: 5 pieces give 6
        // here, or 5 with skipsFirst.
        m_pieces = std::size_t(m_turn->pieces) + (m_turn->skipsFirst ? 0 : 1);
        ++m_nextTurn;
        return m_pieces;
    }
    if (m_nextArc < arcs.size() && arcs[m_nextArc].move == index) {
        m_arc = &arcs[m_nextArc];
        const CncArcAngles *angles = nullptr;
        if (m_arc->turns) {
            const std::vector<CncArcAngles> &all = m_cnc.arcAngles;
            const auto found = std::lower_bound(
                all.begin(), all.end(), m_arc->move,
                [](const CncArcAngles &a, std::uint32_t move) { return a.move < move; });
            if (found != all.end() && found->move == m_arc->move)
                angles = &*found;
        }
        m_arcPieces = ArcPieces(*m_arc, angles, m_cnc.pieceAt(index));
        m_pieces = m_arcPieces.count();
        // arcSplits runs parallel to arcs, so this must use m_nextArc before it is advanced. The
        // split's count replaces the arc's own.
        if (m_nextArc < m_cnc.arcSplits.size()) {
            m_split = &m_cnc.arcSplits[m_nextArc];
            m_pieces = std::max<std::size_t>(m_split->pieces, 1);
            if (m_split->paired && index > 0) {
                // What the split read there: only its end and angle differ from the move left.
                m_before = m_cnc.pieceAt(index - 1);
                const CncReadPoint start = readPoint(index - 1);
                m_before.position = start.position;
                m_before.a = start.a;
            }
        }
        ++m_nextArc;
    }
    return m_pieces;
}

// Searches from the cursor take has set, so it is meant for the current move and the one before
// it. Without a stored point, the move's position with its placement taken off serves.
CncReadPoint CncPieces::readPoint(std::size_t i) const
{
    const std::vector<CncReadPoint> &points = m_cnc.readPoints;
    for (std::size_t k = m_nextPoint; k < points.size() && points[k].move <= i; ++k)
        if (points[k].move == i)
            return points[k];
    return CncReadPoint{std::uint32_t(i), m_cnc.localPosition(m_cnc.moves[i]), m_cnc.aAt(i)};
}

std::array<float, 3> CncPieces::placedPoint(const std::array<float, 3> &p) const
{
    return m_placed ? m_cnc.placement.apply(p) : p;
}

// Walks the arc's pairs until the one holding k: with pairs of 3 and 4 pieces, k = 5 is piece 2 of
// the second. Rising k continues from the last pair, while a k before it starts the arc over. The
// call changes the walk's state although it is const, so one walk must not be shared between
// threads.
CncPiece CncPieces::splitArcPiece(std::size_t k) const
{
    if (!m_arcTurns || k < m_pairStart) {
        m_arcTurns.emplace(m_cnc, m_arcPieces, m_split->paired && m_index > 0 ? &m_before : nullptr,
                           m_split->skipsFirst, m_arcPieces.count());
        m_pairStart = 0;
    }
    while (m_arcTurns->valid() && k >= m_pairStart + m_arcTurns->count()) {
        m_pairStart += m_arcTurns->count();
        m_arcTurns->next();
    }
    if (!m_arcTurns->valid())
        return m_cnc.pieceAt(m_index);
    CncPiece move = m_arcTurns->piece(k - m_pairStart);
    move.position = placedPoint(move.position);
    return move;
}

CncPiece CncPieces::piece(std::size_t k) const
{
    CncPiece move = m_cnc.pieceAt(m_index);
    if (m_turn) {
        // The last piece is the move kept; only the first of a turn's pieces opens a cut.
        const bool opens = move.startsCut && k == 0;
        const std::size_t j = k + (m_turn->skipsFirst ? 1 : 0);
        if (j < std::size_t(m_turn->pieces))
            move.position = placedPoint(m_turnCut.position(j, move.a));
        move.startsCut = opens;
        return move;
    }
    if (!m_arc)
        return move;
    // The last piece is the move kept.
    if (m_split)
        return k + 1 >= m_pieces ? move : splitArcPiece(k);
    if (k + 1 >= m_pieces) {
        // Only the first of an arc's pieces opens a cut.
        move.startsCut = move.startsCut && m_pieces == 1;
        return move;
    }
    CncPiece made = m_arcPieces.piece(k);
    made.position = placedPoint(made.position);
    return made;
}

// Gives the point of piece(k) without building the whole piece where it can; a split arc still has
// to go through its pairs.
std::array<float, 3> CncPieces::position(std::size_t k) const
{
    if (m_turn) {
        const std::size_t j = k + (m_turn->skipsFirst ? 1 : 0);
        float a = 0;
        return j < std::size_t(m_turn->pieces) ? placedPoint(m_turnCut.position(j, a))
                                               : m_cnc.moves[m_index].position;
    }
    if (m_split)
        return piece(k).position;
    if (!m_arc || k + 1 >= m_pieces)
        return m_cnc.moves[m_index].position;
    return placedPoint(m_arcPieces.position(k));
}

std::vector<CncPiece> CncPieces::all(const CNC &cnc)
{
    std::vector<CncPiece> pieces;
    pieces.reserve(count(cnc));
    CncPieces walk(cnc);
    for (std::size_t i = 0; i < cnc.moves.size(); ++i) {
        const std::size_t n = walk.take(i);
        for (std::size_t k = 0; k < n; ++k)
            pieces.push_back(walk.piece(k));
    }
    return pieces;
}

// Must agree with the counts take returns, as all reserves by it. The moves already hold each
// record's last piece, so an arc of 18 adds 17 and a turn of 5 adds 5, or 4 with skipsFirst: 10
// moves with that arc and an unskipped turn make 32. Records pointing past the moves are left out.
std::size_t CncPieces::count(const CNC &cnc)
{
    std::size_t total = cnc.moves.size();
    for (std::size_t i = 0; i < cnc.arcs.size(); ++i) {
        const CncArc &arc = cnc.arcs[i];
        if (arc.move >= cnc.moves.size())
            continue;
        const std::size_t pieces =
            i < cnc.arcSplits.size() ? cnc.arcSplits[i].pieces : ArcCut(arc).pieces();
        total += std::max<std::size_t>(pieces, 1) - 1;
    }
    for (const CncTurn &turn : cnc.turns)
        if (turn.move < cnc.moves.size())
            total += std::size_t(turn.pieces) - (turn.skipsFirst ? 1 : 0);
    return total;
}

} // namespace gcode
