// The moves of a program line: straight moves, arcs and drilling cycles, placed in the frame
// of the moves and turned by the rotary axes.

#include "internal/CncReader.h"

#include "internal/CncPieces.h"

#include "internal/GcodeText.h"
#include "../internal/GcodeKeys.h"
#include "../text/GcodeError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gcode {

namespace {

// Full blocks of moves that may wait for the room's touching (an eighth of a megabyte each).
constexpr std::size_t kMostWaitingBlocks = 16;

} // namespace

// G92 X.. makes the current point read as the given value from now on; G92.1 drops the shift
// and forgets it, G92.2 drops it, G92.3 brings back the last one set.
void CncReader::setCoordinateShift(const ProgramLine &words)
{
    if (words.hasCode(921) || words.hasCode(922)) {
        m_shift = {0, 0, 0};
        if (words.hasCode(921))
            m_savedShift = m_shift;
        return;
    }
    if (words.hasCode(923)) {
        m_shift = m_savedShift;
        return;
    }
    static constexpr char kAxes[3] = {'X', 'Y', 'Z'};
    for (std::size_t i = 0; i < 3; ++i) {
        float v = 0;
        if (words.coordinate(kAxes[i], v))
            m_shift[i] = m_last[i] - m_workOffsets[m_workOffset][i] - v * m_unit;
    }
    m_savedShift = m_shift;
}

// G10 L2 Pn sets the origin of work offset n (1..9: G54..G59.3, 0: the one in force); L20
// sets it so that the tool reads as the given values there.
void CncReader::setWorkOffset(const ProgramLine &words)
{
    float l = 0;
    float p = 0;
    if (!words.value('L', l) || (l != 2 && l != 20) || !words.value('P', p))
        return;
    const int number = int(std::lround(p));
    if (number < 0 || number > int(m_workOffsets.size()))
        return;
    Point &offset = m_workOffsets[number == 0 ? m_workOffset : std::size_t(number - 1)];
    static constexpr char kAxes[3] = {'X', 'Y', 'Z'};
    for (std::size_t i = 0; i < 3; ++i) {
        float v = 0;
        if (words.coordinate(kAxes[i], v))
            offset[i] = l == 2 ? v * m_unit : m_last[i] - m_shift[i] - v * m_unit;
    }
}

// An absolute program coordinate in the frame of the moves.
float CncReader::framed(std::size_t axis, float value, bool machine) const
{
    return machine ? value : value + m_workOffsets[m_workOffset][axis] + m_shift[axis];
}

void CncReader::pushMove(int command, const Point &position, const Point &angles, bool machine,
                         float power)
{
    PendingMoves::State state;
    state.command = std::uint8_t(command);
    state.angles = angles;
    state.tool = m_tool;
    state.toolpath = m_toolpath;
    state.flags = std::uint8_t((m_laserMode ? PendingMoves::LaserMode : 0) |
                               (m_laserOn ? PendingMoves::LaserOn : 0) |
                               (m_toolpathRotary ? PendingMoves::RotaryToolpath : 0) |
                               (machine ? PendingMoves::Machine : 0));
    state.power = power;
    const std::uint32_t line = GcodeText::moveLine(m_line);
    if (m_countOnly) {
        ++m_counts.moves;
        return;
    }
    const Point turnedPosition = turnedPoint(position, angles[0], angles[1], angles[2]);
    m_cnc.bounds.extend(turnedPosition);
    m_cnc.axisExtent.extend(position);
    // Where the moves have their room and none waits, the move is made at once: it takes no
    // memory beside its own.
    if (m_makeNow && !m_moves.waiting() && m_cnc.moves.size() < m_cnc.moves.capacity()) {
        m_moves.makeNow(m_cnc, state, turnedPosition, line);
        return;
    }
    if (m_moves.push(state, turnedPosition, line))
        makePending();
}

// The pending moves the room claimed for the moves can take now.
void CncReader::makePending()
{
    // Moves waiting for room that is claimed but not yet touched hold memory beside it: past a
    // few blocks the touching thread, which a loaded machine starves, is left behind.
    if (m_moves.waitingBlocks() > kMostWaitingBlocks &&
        m_ahead->writable() < m_cnc.moves.size() + m_moves.size() - m_moves.made())
        m_ahead->stopTouching();
    const std::size_t room = m_ahead->writable();
    if (room > m_cnc.moves.size())
        m_moves.makeFull(m_cnc, room);
}

void CncReader::makeMoves(const ProgramLine &words, int motion)
{
    const bool machine = words.hasG(53);
    Point target = m_last;
    Point angles = m_angles;
    static constexpr char kAxes[3] = {'X', 'Y', 'Z'};
    static constexpr char kRotary[3] = {'A', 'B', 'C'};
    bool rotaryWord = false;
    for (std::size_t i = 0; i < 3; ++i) {
        float v = 0;
        if (words.coordinate(kAxes[i], v)) {
            v *= m_unit;
            target[i] = !m_absolute ? target[i] + v : framed(i, v, machine);
        }
        if (words.coordinate(kRotary[i], v)) {
            angles[i] = m_absolute ? v : angles[i] + v;
            rotaryWord = true;
        }
    }
    // Incremental programs add up: keep the sums inside the same limit as single words.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::fabs(target[i]) > GcodeText::kMaxCoordinate ||
            std::fabs(angles[i]) > GcodeText::kMaxCoordinate)
            throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange), m_line);
    if (rotaryWord)
        m_cnc.hasRotaryWords = true;
    if (words.has('A'))
        m_cnc.rotary = true;

    const int kind = m_laserMode && !m_laserOn && motion == 1 ? 0 : motion;
    float power = 1;
    float s = 0;
    if (words.value('S', s))
        power = std::clamp(s, 0.0f, 1.0f);
    if (kind == 0)
        power = 0;

    ArcCut cut;
    bool positive = false;
    ArcCentreWords centre;
    double centre1 = 0;
    double centre2 = 0;
    if ((kind == 2 || kind == 3) &&
        arcCentre(words, kind, target, centre, centre1, centre2, positive))
        cut = ArcCut(m_last, target, centre1, centre2, m_plane, positive);
    const std::size_t n = cut.valid() ? cut.pieces() : 1;
    // The viewer keeps an arc of enough pieces whole: its pieces before the last only widen
    // the bounds here.
    const bool keepWhole = m_mode == 1 && n >= m_wholeArcPieces && m_moves.size() < UINT32_MAX;
    for (std::size_t i = 1; i <= n; ++i) {
        const Point point = cut.valid() ? cut.point(i) : target;
        const Point turnedBy = pieceAngles(m_angles, angles, i, n);
        if (keepWhole && i < n) {
            m_cnc.bounds.extend(turnedPoint(point, turnedBy[0], turnedBy[1], turnedBy[2]));
            m_cnc.axisExtent.extend(point);
            continue;
        }
        const std::size_t at = m_moves.size();
        pushMove(kind, point, turnedBy, machine, power);
        if (!keepWhole)
            continue;
        if (m_countOnly) {
            ++m_counts.arcs;
            continue;
        }
        CncArc arc;
        arc.from = m_last;
        arc.to = target;
        arc.centreFirst = centre.first;
        arc.centreSecond = centre.second;
        arc.byRadius = centre.byRadius;
        arc.move = std::uint32_t(at);
        arc.plane = std::uint8_t(m_plane);
        arc.positive = positive;
        // Equal angles give every piece the angles of the last, -0 and all.
        arc.turns = std::memcmp(&m_angles, &angles, sizeof(Point)) != 0;
        if (arc.turns)
            m_cnc.arcAngles.push_back(CncArcAngles{arc.move, m_angles, angles});
        if (m_cnc.arcs.size() == m_cnc.arcs.capacity())
            roomForArc();
        m_cnc.arcs.push_back(arc);
    }
    m_last = target;
    m_angles = angles;
}

// The arcs are kept with the moves. Grown by doubling they held up to twice what they hold
// beside the moves' room as the read ends, a short program's peak: their room follows the
// share of the text read, with a margin of a sixteenth (within the eighth the trim leaves).
// It grows by an eighth at the least and doubles at the most, so that a text whose arcs come
// early is not given room for many more.
void CncReader::roomForArc()
{
    std::vector<CncArc> &arcs = m_cnc.arcs;
    const double size = double(arcs.size());
    const std::int64_t read = m_piped ? m_piped->start : 0;
    double room = 2 * size + 16;
    if (m_textBytes > 0 && read > 0)
        room = std::clamp((size + 1) * double(m_textBytes) / double(read) * 1.0625 + 2,
                          1.125 * size + 1, room);
    arcs.reserve(std::size_t(room));
}

// A drilling cycle line: rapid over the hole, rapid to R, feed to the bottom (in pecks for
// G73 and G83), out to R or the starting level (G99, G98); G91 repeats the hole L times.
void CncReader::drillCycle(const ProgramLine &words)
{
    float v = 0;
    bool drills = false;
    if (words.coordinate('R', v)) {
        m_cycleR = v * m_unit;
        drills = true;
    }
    if (words.coordinate('Z', v)) {
        m_cycleZ = v * m_unit;
        drills = true;
    }
    if (words.coordinate('Q', v))
        m_cycleQ = std::fabs(v) * m_unit;
    float x = 0;
    float y = 0;
    const bool hasX = words.coordinate('X', x);
    const bool hasY = words.coordinate('Y', y);
    // Only a line that gives a hole or a level drills; a lone F or S does not.
    if (!(drills || hasX || hasY))
        return;
    const bool machine = words.hasG(53);
    x *= m_unit;
    y *= m_unit;
    float repeats = 1;
    words.value('L', repeats);
    int holes = 1;
    std::size_t pecks = 1;
    CannedCycle::lineBudget(
        m_absolute ? 1 : int(std::clamp(repeats, 0.0f, float(CannedCycle::kMaxRepeats))), holes,
        pecks);
    const double startZ = m_last[2];
    CannedCycle::Hole hole;
    hole.mode = m_motion;
    hole.peck = m_cycleQ;
    if (m_absolute) {
        hole.r = framed(2, m_cycleR, machine);
        hole.bottom = framed(2, m_cycleZ, machine);
    } else {
        hole.r = startZ + double(m_cycleR);
        hole.bottom = hole.r + double(m_cycleZ);
    }
    hole.clear = CannedCycle::clearLevel(m_returnToInitial, startZ, hole.r);
    if (std::fabs(hole.r) > GcodeText::kMaxCoordinate ||
        std::fabs(hole.bottom) > GcodeText::kMaxCoordinate)
        throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange), m_line);

    double holeX = m_last[0];
    double holeY = m_last[1];
    double stepX = 0;
    double stepY = 0;
    if (m_absolute) {
        if (hasX)
            holeX = framed(0, x, machine);
        if (hasY)
            holeY = framed(1, y, machine);
    } else {
        stepX = x;
        stepY = y;
    }
    m_cycleSteps.clear();
    double z = startZ;
    // Below the R plane the tool first rises to it, then travels.
    if (z < hole.r) {
        m_cycleSteps.push_back(CannedCycle::Step{m_last[0], m_last[1], hole.r, false});
        z = hole.r;
    }
    for (int k = 1; k <= holes; ++k) {
        if (!m_absolute) {
            holeX = double(m_last[0]) + k * stepX;
            holeY = double(m_last[1]) + k * stepY;
        }
        if (std::fabs(holeX) > GcodeText::kMaxCoordinate ||
            std::fabs(holeY) > GcodeText::kMaxCoordinate)
            throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange), m_line);
        m_cycleSteps.push_back(CannedCycle::Step{holeX, holeY, z, false});
        CannedCycle::appendHole(hole, holeX, holeY, z, pecks, m_cycleSteps);
        z = hole.clear;
    }
    float s = 0;
    const float power = words.value('S', s) ? std::clamp(s, 0.0f, 1.0f) : 1.0f;
    Point at = m_last;
    for (const CannedCycle::Step &step : m_cycleSteps) {
        const Point p{float(step.x), float(step.y), float(step.z)};
        if (p == at)
            continue;
        pushMove(step.feed ? 1 : 0, p, m_angles, machine, step.feed ? power : 0.0f);
        at = p;
    }
    m_last = at;
}

bool CncReader::arcCentre(const ProgramLine &words, int motion, const Point &target,
                          ArcCentreWords &centre, double &c1, double &c2, bool &positive) const
{
    // The offset letters of each plane's two arc coordinates.
    static constexpr char kFirstOffset[3] = {'I', 'I', 'J'};
    static constexpr char kSecondOffset[3] = {'J', 'K', 'K'};
    const int plane = m_plane;
    positive = (motion == 2 && plane == 1) || (motion == 3 && plane != 1);
    float o1 = 0;
    float o2 = 0;
    const bool has1 = words.coordinate(kFirstOffset[plane], o1);
    const bool has2 = words.coordinate(kSecondOffset[plane], o2);
    float r = 0;
    if (has1 || has2)
        centre = ArcCentreWords{o1 * m_unit, o2 * m_unit, false};
    else if (words.coordinate('R', r))
        centre = ArcCentreWords{r, m_unit, true};
    else
        return false;
    return gcode::arcCentre(centre, m_last, target, plane, positive, c1, c2);
}

} // namespace gcode
