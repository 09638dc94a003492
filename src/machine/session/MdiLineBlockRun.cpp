// One block of a console line run against the modal state and the travel: every target,
// arc extent and jog in machine coordinates.
#include "../internal/MdiLineParts.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace mdiline {

// Slack for positions rounded on their way through units and offsets.
constexpr double kSlack = 1e-6;
constexpr double kPi = 3.14159265358979323846;
// The machine's arc radius tolerance between start and end.
constexpr double kArcRadiusSlack = 0.005;
// Relative counterpart of the slack above; an arc passes if it meets either one. At a radius of
// 100 the ratio allows 0.1, while at 2 it allows only 0.002 and the fixed 0.005 decides.
constexpr double kArcRadiusRatio = 0.001;

// Axis number by letter, counted from 'A': X, Y and Z are 0 to 2, A is 3, and -1 marks letters
// that are no axis.
constexpr int kAxisIndex[26] = {
    // A  B   C   D   E   F   G   H   I   J   K   L   M   N   O   P   Q   R   S   T   U   V   W
    3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    // X Y  Z
    0, 1, 2};

// Points a move passes through, per axis, in machine coordinates.
struct Sweep
{
    std::vector<std::pair<std::size_t, double>> values;
    void add(std::size_t axis, double value) { values.push_back({axis, value}); }
    void addPoint(const Axes &p)
    {
        for (std::size_t k = 0; k < 4; ++k)
            add(k, p[k]);
    }
};

// Reports the first value that breaks a limit, so the order in which points were added decides
// which axis is named.
Result checkSweep(const Sweep &sweep, const Axes &start, const MdiLineChecker::Limits &limits)
{
    for (const auto &[k, value] : sweep.values) {
        // An axis the line leaves alone keeps its value exactly.
        if (value == start[k])
            continue;
        // Without known limits no movement of that axis can be accepted, however small.
        if (!limits.travel[k])
            return fail(Verdict::NoTravel, std::string(), axisLetter(k));
        // The finite test is needed because both comparisons are false for NaN, which would
        // otherwise pass.
        if (!std::isfinite(value) || value < limits.travel[k]->min - kSlack
            || value > limits.travel[k]->max + kSlack)
            return fail(Verdict::OutsideTravel, std::string(), axisLetter(k));
    }
    return Result{};
}

// Brings an angle into one positive turn: -90 degrees becomes 270. The fmod result keeps the sign
// of its input, hence the correction.
double normalisedTurn(double angle)
{
    double a = std::fmod(angle, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

// Adds the arc's extent in its plane: the end and every axis extreme its sweep passes.
Result arcSweep(int motion, int plane, const Axes &start, const Axes &end,
                const std::optional<double> offsets[3], const std::optional<double> &radius,
                Sweep &sweep)
{
    // Plane axes as a right-handed pair, and the offset word of each.
    std::size_t a = 0, b = 1, oa = 0, ob = 1, normalOffset = 2;
    // Plane codes are ten times the G number. For G18 the pair is Z then X, not X then Z, so that
    // counterclockwise keeps its sense; the offsets follow as K and I, and J is the one along the
    // normal.
    if (plane == 180) {
        a = 2; b = 0; oa = 2; ob = 0; normalOffset = 1;
    } else if (plane == 190) {
        a = 1; b = 2; oa = 1; ob = 2; normalOffset = 0;
    }
    // An offset along the axis normal to the plane has no meaning for the arc and is refused
    // instead of ignored.
    if (offsets[normalOffset])
        return fail(Verdict::Malformed, std::string(1, "IJK"[normalOffset]));
    const bool ccw = motion == 30;
    const double sa = start[a], sb = start[b], ea = end[a], eb = end[b];
    double ca = 0, cb = 0;
    bool full = false;
    if (radius) {
        if (offsets[oa] || offsets[ob])
            return fail(Verdict::ModalConflict, "R");
        const double dx = ea - sa, dy = eb - sb;
        const double chord = std::hypot(dx, dy);
        const double r = std::abs(*radius);
        // With start and end together a radius fits endlessly many circles, so a full circle can
        // only be given by its centre.
        if (chord < 1e-9 || r < 1e-9)
            return fail(Verdict::ArcInvalid, "R");
        // Squared distance from the middle of the chord to the centre. It turns negative when the
        // radius is shorter than half the chord; a tiny shortfall is tolerated and clamped to 0
        // below, which puts the centre on the chord.
        const double h2 = r * r - chord * chord / 4;
        if (h2 < -kArcRadiusSlack * kArcRadiusSlack)
            return fail(Verdict::ArcInvalid, "R");
        const double h = std::sqrt(std::max(0.0, h2));
        // The centre of the shorter arc lies right of the chord for a clockwise arc; a
        // negative radius asks for the longer one.
        double side = ccw ? 1.0 : -1.0;
        if (*radius < 0)
            side = -side;
        // Unit normal to the left of the chord. From (0,0) to (10,0) with R13, h is sqrt(169 - 25)
        // = 12 and the normal is (0,1); clockwise takes side -1, so the centre is (5,-12).
        const double nx = -dy / chord, ny = dx / chord;
        ca = (sa + ea) / 2 + side * h * nx;
        cb = (sb + eb) / 2 + side * h * ny;
    } else {
        if (!offsets[oa] && !offsets[ob])
            return fail(Verdict::ArcInvalid, std::string());
        // Offsets count from the start point, also in absolute mode, and one left out is 0.
        ca = sa + offsets[oa].value_or(0.0);
        cb = sb + offsets[ob].value_or(0.0);
        // An end that coincides with the start means a whole turn here, not an empty move.
        full = std::hypot(ea - sa, eb - sb) < 1e-9;
    }
    const double r0 = std::hypot(sa - ca, sb - cb);
    const double r1 = std::hypot(ea - ca, eb - cb);
    if (!std::isfinite(r0) || !std::isfinite(r1) || r0 < 1e-9)
        return fail(Verdict::ArcInvalid, std::string());
    // Refused only when both limits are exceeded. The radius form is exempt because its centre was
    // computed from the two end points.
    if (!radius && std::abs(r1 - r0) > kArcRadiusSlack && std::abs(r1 - r0) > kArcRadiusRatio * r0)
        return fail(Verdict::ArcInvalid, std::string());
    // If the radii differ within tolerance the larger one is used, so the extent is not
    // underestimated.
    const double rmax = std::max(r0, r1);
    const double ts = std::atan2(sb - cb, sa - ca);
    const double te = std::atan2(eb - cb, ea - ca);
    // The angle covered in the direction of the arc, which is why clockwise swaps the operands.
    double turn = full ? 2 * kPi : normalisedTurn(ccw ? te - ts : ts - te);
    // Distinct points in the same direction from the centre leave no angle; the whole circle is
    // then checked.
    if (!full && turn == 0)
        turn = 2 * kPi;
    // The extremes of a circle lie at 0, 90, 180 and 270 degrees, and one counts only if the arc
    // reaches it before its end. Counterclockwise from 0 to 90 degrees, 180 is 180 degrees away,
    // beyond the turn of 90, and is skipped.
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double phi = quarter * kPi / 2;
        const double along = normalisedTurn(ccw ? phi - ts : ts - phi);
        if (along > turn + 1e-12)
            continue;
        sweep.add(a, ca + rmax * std::cos(phi));
        sweep.add(b, cb + rmax * std::sin(phi));
    }
    // Also covers the axes outside the plane. They run straight to their target, so their extreme
    // is the end point.
    sweep.addPoint(end);
    return Result{};
}

// Sorts the words of a line into slots without judging their values beyond the codes and N. A
// modal group may be used once per line, and so may each other word.
Result BlockRun::collect()
{
    // -1 means that the line names no code of the group; later steps rely on this to tell a
    // written mode from an inherited one.
    std::fill(std::begin(m_groups), std::end(m_groups), -1);
    std::fill(std::begin(m_mGroups), std::end(m_mGroups), -1);
    bool lineNumber = false;
    for (const Word &w : m_block.words) {
        std::optional<double> *slot = nullptr;
        switch (w.letter) {
        case 'G': {
            // Codes are handled as ten times their number, so G43.1 is 431 and G38.2 is 382.
            const int g = codeOf(w.value);
            const int group = g < 0 ? -1 : groupOf(g);
            if (group < 0)
                return fail(Verdict::UnknownWord, w.text);
            if (m_groups[group] >= 0)
                return fail(Verdict::ModalConflict, w.text);
            m_groups[group] = g;
            continue;
        }
        case 'M': {
            const int m = codeOf(w.value);
            if (m < 0)
                return fail(Verdict::UnknownWord, w.text);
            const int group = mGroupOf(m);
            // M codes outside the known groups are not refused here; run() decides what may stand
            // beside them.
            if (group < 0) {
                m_otherM.push_back(m);
                continue;
            }
            if (m_mGroups[group] >= 0)
                return fail(Verdict::ModalConflict, w.text);
            m_mGroups[group] = m;
            continue;
        }
        case 'N':
            if (lineNumber || w.value < 0 || w.value != std::floor(w.value))
                return fail(Verdict::Malformed, w.text);
            lineNumber = true;
            continue;
        case 'I': slot = &m_ijk[0]; break;
        case 'J': slot = &m_ijk[1]; break;
        case 'K': slot = &m_ijk[2]; break;
        case 'R': slot = &m_r; break;
        case 'F': slot = &m_f; break;
        case 'S': slot = &m_s; break;
        case 'T': slot = &m_t; break;
        case 'P': slot = &m_p; break;
        case 'L': slot = &m_l; break;
        default:
            slot = &m_axes[kAxisIndex[w.letter - 'A']];
            m_anyAxis = true;
            break;
        }
        if (*slot)
            return fail(Verdict::DuplicateWord, w.text);
        *slot = w.value;
    }
    return Result{};
}

// Checks F, S and T where present. The feed is compared after length(), so the units of the line
// must be settled before this is called.
Result BlockRun::checkNumbers()
{
    if (m_f) {
        const double feed = length(*m_f);
        // Written as a negation so that NaN is refused along with 0 and negative feeds.
        if (!(feed > 0) || feed > m_limits.maxFeed)
            return fail(Verdict::FeedOutOfRange, "F");
    }
    if (m_s && (*m_s < 0 || *m_s > m_limits.maxSpindle))
        return fail(Verdict::SpindleOutOfRange, "S");
    // T0 is allowed, fractions are not.
    if (m_t && (*m_t < 0 || *m_t != std::floor(*m_t) || *m_t > m_limits.maxTool))
        return fail(Verdict::ToolOutOfRange, "T");
    return Result{};
}

// Turns a programmed value into a machine coordinate; m_out.machine must be set. With the axis at
// -30 and an offset of -50, a value of 10 gives 10 in the machine frame, -20 incrementally and -40
// in absolute mode.
std::optional<double> BlockRun::workTarget(std::size_t k, double value, bool absolute,
                                           bool machineFrame, Result &error) const
{
    const Axes &start = *m_out.machine;
    // Tested first, so G53 takes the value as a machine coordinate even in incremental mode.
    if (machineFrame)
        return value;
    if (!absolute)
        return start[k] + value;
    // Only the absolute case needs the offset, so incremental moves stay possible while it is
    // unknown.
    if (!m_out.offset[k]) {
        error = fail(Verdict::OffsetUnknown, std::string(), axisLetter(k));
        return std::nullopt;
    }
    return value + *m_out.offset[k];
}

Result BlockRun::moveTo(const Axes &target, Sweep &sweep)
{
    // The sweep is compared with the old position, so the position may advance only afterwards. A
    // refused move leaves it where it was.
    const Result r = checkSweep(sweep, *m_out.machine, m_limits);
    if (!r.accepted())
        return r;
    m_out.machine = target;
    return Result{};
}

// Jogs have a narrower set of words than other lines: G20, G21, G53, G90, G91, the axes and F. The
// modal state in m_out is not touched.
Result BlockRun::jog()
{
    std::fill(std::begin(m_groups), std::end(m_groups), -1);
    for (const Word &w : m_block.words) {
        if (w.letter == 'G') {
            const int g = codeOf(w.value);
            const int group = g < 0 ? -1 : groupOf(g);
            if (g != 200 && g != 210 && g != 900 && g != 910 && g != 530)
                return fail(Verdict::UnknownWord, w.text);
            if (m_groups[group] >= 0)
                return fail(Verdict::ModalConflict, w.text);
            m_groups[group] = g;
            continue;
        }
        std::optional<double> *slot = nullptr;
        if (w.letter == 'F') {
            slot = &m_f;
        } else if (kAxisIndex[w.letter - 'A'] >= 0) {
            slot = &m_axes[kAxisIndex[w.letter - 'A']];
            m_anyAxis = true;
        } else {
            return fail(Verdict::UnknownWord, w.text);
        }
        if (*slot)
            return fail(Verdict::DuplicateWord, w.text);
        *slot = w.value;
    }
    // A jog's modes hold for the jog alone.
    m_inch = m_groups[GUnits] >= 0 ? m_groups[GUnits] == 200 : m_reading.inch;
    m_absolute = m_groups[GDistance] >= 0 ? m_groups[GDistance] == 900 : m_reading.absolute;
    // A jog needs its own feed; one from an earlier line does not count.
    if (!m_f)
        return fail(Verdict::FeedMissing, "F");
    if (!m_anyAxis)
        return fail(Verdict::Malformed, "$J");
    Result numbers = checkNumbers();
    if (!numbers.accepted())
        return numbers;
    if (!m_limits.motionAllowed)
        return fail(Verdict::EmergencyStop);
    if (!m_out.machine)
        return fail(Verdict::PositionUnknown);
    Axes target = *m_out.machine;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!m_axes[k])
            continue;
        Result error;
        const auto t = workTarget(k, axisValue(k, *m_axes[k]), m_absolute, m_groups[GNonModal] == 530, error);
        if (!t)
            return error;
        target[k] = *t;
    }
    Sweep sweep;
    // The end point is enough for a straight move, since each axis stays between its start and its
    // target.
    sweep.addPoint(target);
    return moveTo(target, sweep);
}

// Applies tool length, work system and G92 changes ahead of motion(), so a move on the same line
// already uses them. m_out.offset is the sum of these parts per axis, so that machine = work +
// offset. The sum and its parts can be unknown independently, so changes are applied as
// differences, and a missing operand makes the result unknown.
Result BlockRun::offsets()
{
    MdiLineChecker::Modal &m = m_out.modal;
    auto &offset = m_out.offset;
    const int tool = m_groups[GToolLength];
    if (tool >= 0) {
        double length = 0;
        // G43.1 takes its length from Z and permits no other axis. The remaining code of this
        // group leaves the length at 0.
        if (tool == 431) {
            for (std::size_t k = 0; k < 4; ++k) {
                if (m_axes[k] && k != 2)
                    return fail(Verdict::Malformed, std::string(1, axisLetter(k)));
            }
            if (!m_axes[2])
                return fail(Verdict::Malformed, "G43.1");
            length = this->length(*m_axes[2]);
        }
        // Swaps the old length for the new within the sum: an offset of -50 with length 0 becomes
        // -38 when the length is 12.
        if (m.toolLength && offset[2])
            offset[2] = *offset[2] + length - *m.toolLength;
        else
            offset[2].reset();
        m.toolLength = length;
    }
    const int system = m_groups[GSystem];
    if (system >= 0) {
        const int n = (system - 540) / 10;
        // Selecting the system already in force changes nothing, so an offset stays known even if
        // the stored values of that system are not.
        if (m.system != n) {
            for (std::size_t k = 0; k < 4; ++k) {
                const auto &from = m.system ? m.systems[*m.system][k] : std::nullopt;
                const auto &to = m.systems[n][k];
                // Moves the sum by the difference between the systems: from -100 to -80, a total
                // of -95 becomes -75.
                if (from && to && offset[k])
                    offset[k] = *offset[k] + *to - *from;
                else
                    offset[k].reset();
            }
            m.system = n;
        }
    }
    const int nonModal = m_groups[GNonModal];
    if (nonModal == 100) {
        // L2 gives the system's offset directly, while L20 chooses it so that the current position
        // reads as the given value.
        if (!m_l || (*m_l != 2 && *m_l != 20))
            return fail(Verdict::UnknownWord, m_l ? "L" : "G10");
        if (!m_p || *m_p < 0 || *m_p > 6 || *m_p != std::floor(*m_p))
            return fail(Verdict::Malformed, "P");
        if (!m_anyAxis)
            return fail(Verdict::Malformed, "G10");
        const int p = int(*m_p);
        // P0 means the system in force, and P1 to P6 are numbered from 0 in the table.
        const bool active = p == 0 || (m.system && *m.system == p - 1);
        // If the system in force is unknown, a numbered one might be it. The sum can then no
        // longer be relied on and is dropped below.
        const bool maybeActive = !active && !m.system;
        const std::optional<int> index = p > 0 ? std::optional<int>(p - 1) : m.system;
        if (*m_l == 20 && !m_out.machine)
            return fail(Verdict::PositionUnknown);
        for (std::size_t k = 0; k < 4; ++k) {
            if (!m_axes[k])
                continue;
            const double v = axisValue(k, *m_axes[k]);
            std::optional<double> stored;
            std::optional<double> total = offset[k];
            if (*m_l == 2) {
                stored = v;
                const auto old = index ? m.systems[*index][k] : std::nullopt;
                // The sum follows the change of the stored value, which takes both the old value
                // and the old sum.
                if (active)
                    total = (old && offset[k]) ? std::optional<double>(*offset[k] + v - *old) : std::nullopt;
            } else {
                // The sum that makes the current position read as v: at -30 with v = 5 it is -35,
                // since -30 - (-35) = 5. What is stored is this sum without the G92 shift and, on
                // Z, without the tool length.
                const double wanted = (*m_out.machine)[k] - v;
                const std::optional<double> length = k == 2 ? m.toolLength : std::optional<double>(0.0);
                if (m.g92[k] && length)
                    stored = wanted - *m.g92[k] - *length;
                if (active)
                    total = wanted;
            }
            if (maybeActive)
                total.reset();
            // For a system that is known not to be in force this writes back the unchanged sum.
            offset[k] = total;
            if (index)
                m.systems[*index][k] = stored;
        }
    } else if (nonModal == 920) {
        if (!m_anyAxis)
            return fail(Verdict::Malformed, "G92");
        if (!m_out.machine)
            return fail(Verdict::PositionUnknown);
        for (std::size_t k = 0; k < 4; ++k) {
            if (!m_axes[k])
                continue;
            const double wanted = (*m_out.machine)[k] - axisValue(k, *m_axes[k]);
            // The shift absorbs the whole change of the sum. At machine -30 with an old sum of -50
            // and no shift, G92 X0 wants -30, so the shift becomes 0 - 30 + 50 = 20.
            if (m.g92[k] && offset[k])
                m.g92[k] = *m.g92[k] + wanted - *offset[k];
            else
                m.g92[k].reset();
            // Known from here on even if the old offset was not, as it follows from the machine
            // position alone.
            offset[k] = wanted;
        }
    } else if (nonModal == 921) {
        if (m_anyAxis)
            return fail(Verdict::Malformed, "G92.1");
        for (std::size_t k = 0; k < 4; ++k) {
            if (m.g92[k] && offset[k])
                offset[k] = *offset[k] - *m.g92[k];
            else
                offset[k].reset();
            // The shift is certainly 0 now, even where the sum had to be given up because the old
            // shift was unknown.
            m.g92[k] = 0.0;
        }
    } else if (nonModal == 281 || nonModal == 301) {
        // An unknown machine position empties the stored one, and a later G28 or G30 is then
        // refused.
        if (m_anyAxis)
            return fail(Verdict::Malformed, nonModal == 281 ? "G28.1" : "G30.1");
        (nonModal == 281 ? m.g28 : m.g30) = m_out.machine;
    } else if (nonModal == 40) {
        if (!m_p || *m_p < 0)
            return fail(Verdict::Malformed, "P");
    }
    return Result{};
}

// Works out which move the line makes, if any, and checks its whole path. Expects offsets() to
// have run.
Result BlockRun::motion()
{
    MdiLineChecker::Modal &m = m_out.modal;
    const int nonModal = m_groups[GNonModal];
    // These codes take the axis words for themselves, so the words must not also drive the motion
    // mode still in force.
    const bool claimed = nonModal == 100 || nonModal == 920 || nonModal == 280 || nonModal == 300
                         || m_groups[GToolLength] == 431;
    if (m_groups[GMotion] >= 0 && claimed && m_anyAxis)
        return fail(Verdict::ModalConflict, "G");
    std::optional<int> mode = m_groups[GMotion] >= 0 ? std::optional<int>(m_groups[GMotion]) : m.motion;
    // The mode takes effect even on a line that does not move.
    if (m_groups[GMotion] >= 0)
        m.motion = m_groups[GMotion];
    const bool arcWords = m_ijk[0] || m_ijk[1] || m_ijk[2] || m_r;
    // G28 and G30 move even without axis words, and then all axes go.
    const bool moves = (m_anyAxis && !claimed) || nonModal == 280 || nonModal == 300;
    const bool machineFrame = nonModal == 530;
    // Words that only make sense with a move are refused here. An arc code without an axis word is
    // refused too, while one merely inherited from an earlier line is not.
    if (!moves) {
        if (arcWords)
            return fail(Verdict::Malformed, m_r ? "R" : "IJK");
        if (machineFrame)
            return fail(Verdict::Malformed, "G53");
        if (m_groups[GMotion] == 20 || m_groups[GMotion] == 30)
            return fail(Verdict::ArcInvalid, std::string());
        return Result{};
    }
    if (!m_limits.motionAllowed)
        return fail(Verdict::EmergencyStop);
    if (!m_out.machine)
        return fail(Verdict::PositionUnknown);
    const Axes start = *m_out.machine;
    Sweep sweep;
    if (nonModal == 280 || nonModal == 300) {
        if (arcWords)
            return fail(Verdict::Malformed, m_r ? "R" : "IJK");
        const std::optional<Axes> &stored = nonModal == 280 ? m.g28 : m.g30;
        if (!stored)
            return fail(Verdict::StoredPositionUnknown, nonModal == 280 ? "G28" : "G30");
        Axes via = start;
        Axes target = start;
        for (std::size_t k = 0; k < 4; ++k) {
            // With axis words only the named axes travel; without any, every axis goes to its
            // stored position and the intermediate point equals the start.
            if (m_anyAxis && !m_axes[k])
                continue;
            if (m_axes[k]) {
                Result error;
                const auto t = workTarget(k, axisValue(k, *m_axes[k]), m_absolute, false, error);
                if (!t)
                    return error;
                via[k] = *t;
            }
            target[k] = (*stored)[k];
        }
        // Both legs are straight, so checking the intermediate point and the end covers the path.
        sweep.addPoint(via);
        sweep.addPoint(target);
        return moveTo(target, sweep);
    }
    if (!mode)
        return fail(Verdict::MotionModeUnknown);
    // G80 cancels the motion mode, which leaves axis words without a meaning.
    if (*mode == 800)
        return fail(Verdict::Malformed, "G80");
    // Machine coordinates are accepted for G0 and G1 only, also when the mode was inherited.
    if (machineFrame && *mode != 0 && *mode != 10)
        return fail(Verdict::ModalConflict, "G53");
    const bool arc = *mode == 20 || *mode == 30;
    if (arcWords && !arc)
        return fail(Verdict::Malformed, m_r ? "R" : "IJK");
    Axes target = start;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!m_axes[k])
            continue;
        Result error;
        const auto t = workTarget(k, axisValue(k, *m_axes[k]), m_absolute, machineFrame, error);
        if (!t)
            return error;
        target[k] = *t;
    }
    if (arc) {
        if (!m.plane)
            return fail(Verdict::PlaneUnknown);
        std::optional<double> offsets[3];
        for (std::size_t k = 0; k < 3; ++k) {
            if (m_ijk[k])
                offsets[k] = length(*m_ijk[k]);
        }
        std::optional<double> radius;
        if (m_r)
            radius = length(*m_r);
        const Result r = arcSweep(*mode, *m.plane, start, target, offsets, radius, sweep);
        if (!r.accepted())
            return r;
    } else {
        sweep.addPoint(target);
    }
    // A probe is checked over its full travel, although contact may end it early.
    const Result r = moveTo(target, sweep);
    // A probe stops where it touches.
    if (r.accepted() && *mode >= 382 && *mode <= 385)
        m_out.machine.reset();
    return r;
}

// The order matters: modes first, since values are read through them, then number checks, offsets,
// motion and last the effects of M codes. A refusal can leave m_out partly updated, as the modes
// are written before the later checks.
Result BlockRun::run()
{
    if (m_block.kind == Kind::Jog)
        return jog();
    Result r = collect();
    if (!r.accepted())
        return r;
    MdiLineChecker::Modal &m = m_out.modal;
    if (m_groups[GUnits] >= 0)
        m.inch = m_groups[GUnits] == 200;
    else
        m.inch = m_reading.inch;
    if (m_groups[GDistance] >= 0)
        m.absolute = m_groups[GDistance] == 900;
    else
        m.absolute = m_reading.absolute;
    m_inch = *m.inch;
    m_absolute = *m.absolute;
    if (m_groups[GPlane] >= 0)
        m.plane = m_groups[GPlane];
    // P belongs to G4 and G10 alone, L to G10 alone; elsewhere they are refused rather than
    // ignored.
    if ((m_p && m_groups[GNonModal] != 40 && m_groups[GNonModal] != 100)
        || (m_l && m_groups[GNonModal] != 100))
        return fail(Verdict::Malformed, m_p ? "P" : "L");
    const bool otherCodes = !m_otherM.empty();
    if (otherCodes) {
        // The machine's own M codes run routines of its own: nothing else may share the line.
        for (int g : m_groups) {
            if (g >= 0)
                return fail(Verdict::ModalConflict, "M");
        }
        if (m_anyAxis || m_ijk[0] || m_ijk[1] || m_ijk[2] || m_r || m_f)
            return fail(Verdict::ModalConflict, "M");
    }
    r = checkNumbers();
    if (!r.accepted())
        return r;
    r = offsets();
    if (!r.accepted())
        return r;
    r = motion();
    if (!r.accepted())
        return r;
    const int stop = m_mGroups[MStop];
    // M2 and M30 keep the position, because ending a program does not move the axes. It is saved
    // before forgetState() and put back afterwards, whatever that call clears.
    if (stop == 20 || stop == 300 || otherCodes) {
        // A program end resets modes; the machine's own routines may move and measure.
        const std::optional<Axes> machine = stop == 20 || stop == 300 ? m_out.machine : std::nullopt;
        forgetState(m_out);
        m_out.machine = machine;
    } else if (m_mGroups[MToolChange] == 60) {
        // The tool changer moves the machine and measures the new tool.
        m_out.machine.reset();
        // Only Z depends on the tool length, so the offsets of the other axes remain known.
        m_out.offset[2].reset();
        m_out.modal.toolLength.reset();
    }
    return Result{};
}

} // namespace mdiline
