/*
 * Judges a console line against the limits and a tracked machine state, and keeps that state
 * current. check() parses the line, runs it from m_state once per possible reading of unknown
 * distance and units modes, and hands back the merged end state without changing the tracked one;
 * accept() then makes it the tracked one. onReport() and onModalReply() write the same m_state
 * from what the machine says. A state from check() builds on the m_state of that moment, so it
 * must reach accept() before anything else changes m_state.
 */
#include "MdiLineChecker.h"

#include "../internal/MdiLineParts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace mdiline {

void forgetState(State &s)
{
    s = State{};
}

template <typename T>
void mergeInto(std::optional<T> &into, const std::optional<T> &other)
{
    // An empty optional differs from a set one, so a value survives only when both sides hold the
    // same one. Once lost it stays lost, whatever is merged later, and the order of merging does
    // not matter.
    if (into != other)
        into.reset();
}

void mergeAxes(MdiLineChecker::MaybeAxes &into, const MdiLineChecker::MaybeAxes &other)
{
    for (std::size_t k = 0; k < 4; ++k)
        mergeInto(into[k], other[k]);
}

void merge(State &into, const State &other)
{
    MdiLineChecker::Modal &a = into.modal;
    const MdiLineChecker::Modal &b = other.modal;
    mergeInto(a.absolute, b.absolute);
    mergeInto(a.inch, b.inch);
    mergeInto(a.plane, b.plane);
    mergeInto(a.motion, b.motion);
    mergeInto(a.system, b.system);
    for (std::size_t n = 0; n < a.systems.size(); ++n)
        mergeAxes(a.systems[n], b.systems[n]);
    mergeAxes(a.g92, b.g92);
    mergeInto(a.toolLength, b.toolLength);
    mergeInto(a.g28, b.g28);
    mergeInto(a.g30, b.g30);
    // The position is compared as a whole, so one differing axis makes all four unknown, while
    // offsets are lost axis by axis. From X5 with no offset, "G1 X10" ends at 10 read as absolute
    // and at 15 read as relative, which leaves the position unknown.
    mergeInto(into.machine, other.machine);
    mergeAxes(into.offset, other.offset);
}

} // namespace mdiline


MdiLineChecker::Result MdiLineChecker::check(const std::string &line, State *next) const
{
    using namespace mdiline;
    Block block;
    Result parsed = parse(line, block);
    if (!parsed.accepted())
        return parsed;
    State after = m_state;
    switch (block.kind) {
    case Kind::Empty:
    case Kind::Query:
        break;
    case Kind::Home:
        if (!m_limits.motionAllowed)
            return fail(Verdict::EmergencyStop);
        // Homing ends at a place not worked out here. Modes and offsets are kept; the position
        // waits for settled reports.
        after.machine.reset();
        break;
    case Kind::Text:
        // parse() does not look into a text command, so any mode, offset or position may have
        // changed after it.
        forgetState(after);
        break;
    case Kind::Gcode:
    case Kind::Jog: {
        // Each modal item not known is read both ways; every reading must pass.
        std::vector<Reading> readings;
        const Modal &m = m_state.modal;
        // A known mode skips its other value, so the two loops leave one reading when both modes
        // are known, two when one is missing and four when both are. The order also decides which
        // failure is reported first: absolute before relative, millimetres before inches.
        for (const bool absolute : {true, false}) {
            if (m.absolute && *m.absolute != absolute)
                continue;
            for (const bool inch : {false, true}) {
                if (m.inch && *m.inch != inch)
                    continue;
                readings.push_back({absolute, inch});
            }
        }
        std::optional<State> merged;
        std::vector<std::pair<Reading, Result>> failures;
        std::vector<Reading> passed;
        for (const Reading &reading : readings) {
            BlockRun run(block, m_limits, m_state, reading);
            const Result r = run.run();
            if (!r.accepted()) {
                failures.push_back({reading, r});
                continue;
            }
            passed.push_back(reading);
            if (!merged)
                merged = run.out();
            else
                merge(*merged, run.out());
        }
        // One failing reading refuses the line, even if others pass, because the machine may be in
        // that mode. When all fail, the first failure goes back as it is, since no mode is to
        // blame.
        if (!failures.empty()) {
            Result r = failures.front().second;
            if (!passed.empty()) {
                // Name only the modes whose reading decides: a failing reading whose twin in
                // that mode alone passes.
                for (const auto &[f, result] : failures) {
                    // If absolute and relative both pass in millimetres and both fail in inches,
                    // each failure has a passing twin that differs in units alone. Only
                    // unitsUnknown is set then, with failsInInch true; distance mode is not named
                    // because changing it would not help.
                    for (const Reading &p : passed) {
                        if (p.absolute == f.absolute && p.inch != f.inch) {
                            if (!r.unitsUnknown)
                                r.failsInInch = f.inch;
                            r.unitsUnknown = true;
                        }
                        if (p.inch == f.inch && p.absolute != f.absolute) {
                            if (!r.distanceUnknown)
                                r.failsRelative = !f.absolute;
                            r.distanceUnknown = true;
                        }
                    }
                }
                if (!r.unitsUnknown && !r.distanceUnknown) {
                    r.unitsUnknown = !m.inch.has_value();
                    r.distanceUnknown = !m.absolute.has_value();
                }
                if (r.verdict == Verdict::OutsideTravel)
                    r.verdict = Verdict::OutsideTravelInSomeReading;
            }
            return r;
        }
        after = *merged;
        break;
    }
    }
    // Written on acceptance alone, so a refused line leaves the caller's state untouched.
    if (next)
        *next = after;
    return Result{};
}

// Restarting the idle streak keeps reports from before the move from overwriting the predicted
// position. Accepted queries and empty lines raise the generation too, so the number that belongs
// to a query is the one read after this call.
void MdiLineChecker::accept(const State &next)
{
    m_state = next;
    m_idleStreak = 0;
    ++m_generation;
}

MdiLineChecker::Result MdiLineChecker::take(const std::string &line)
{
    State next;
    const Result r = check(line, &next);
    if (r.accepted())
        accept(next);
    return r;
}

void MdiLineChecker::onReport(const Report &report)
{
    for (std::size_t k = 0; k < 4; ++k) {
        // NaN never equals itself and infinity minus infinity is NaN, so such a report could
        // neither settle nor give an offset.
        if (!std::isfinite(report.machine[k]) || !std::isfinite(report.work[k])) {
            m_idleStreak = 0;
            return;
        }
    }
    if (!report.idle) {
        m_idleStreak = 0;
        return;
    }
    // The streak test comes first because after a restart m_lastReport is stale or still the
    // default and must not count as a match.
    const bool same = m_idleStreak > 0 && report.machine == m_lastReport.machine
                      && report.work == m_lastReport.work;
    // Idle reports at X 10.0, 10.1, 10.1 give streaks 1, 1, 2, and the third is taken over. The
    // cap at 2 keeps the counter from growing while the machine stands still.
    m_idleStreak = same ? std::min(m_idleStreak + 1, 2) : 1;
    m_lastReport = report;
    if (m_idleStreak < 2)
        return;
    m_state.machine = report.machine;
    // Machine 100 and work 20 give offset 80. This is the total of all offsets in force; the
    // separate parts in the modal state are not touched.
    for (std::size_t k = 0; k < 4; ++k)
        m_state.offset[k] = report.machine[k] - report.work[k];
}

void MdiLineChecker::forget()
{
    mdiline::forgetState(m_state);
    m_idleStreak = 0;
    ++m_generation;
}

void MdiLineChecker::reset()
{
    mdiline::forgetState(m_state);
    m_idleStreak = 0;
    m_lastReport = Report{};
    // The count goes on rather than back to zero, so an answer from before the reset cannot match
    // a new generation. The limits stay as set.
    ++m_generation;
}

namespace mdiline {

// "x,y,z[,a]" as numbers; nothing when a field is no finite number or out of range.
std::optional<MdiLineChecker::MaybeAxes> replyAxes(const std::string &text)
{
    MdiLineChecker::MaybeAxes axes;
    std::size_t at = 0;
    // The bound includes text.size() so that a trailing comma is seen as an empty field and
    // refused. Two fields end too early and five run past the loop; both give nothing.
    for (std::size_t k = 0; k < 4 && at <= text.size(); ++k) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        double value = 0;
        const char *first = text.data() + at;
        // std::from_chars does not accept a leading plus.
        if (at < end && *first == '+')
            ++first;
        const auto parsed = std::from_chars(first, text.data() + end, value);
        if (at == end || parsed.ec != std::errc() || parsed.ptr != text.data() + end
            || !std::isfinite(value) || std::abs(value) > kMaxNumber)
            return std::nullopt;
        axes[k] = value;
        at = end + 1;
        if (end == text.size())
            return k >= 2 ? std::optional<MdiLineChecker::MaybeAxes>(axes) : std::nullopt;
    }
    return std::nullopt;
}

bool applyModes(MdiLineChecker::Modal &m, const std::string &words)
{
    bool any = false;
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t end = std::min(words.find(' ', at), words.size());
        const std::string word = words.substr(at, end - at);
        at = end + 1;
        if (word.size() < 2 || word[0] != 'G')
            continue;
        double value = 0;
        const auto parsed = std::from_chars(word.data() + 1, word.data() + word.size(), value);
        if (parsed.ec != std::errc() || parsed.ptr != word.data() + word.size())
            continue;
        const int g = codeOf(value);
        switch (groupOf(g)) {
        case GMotion: m.motion = g; break;
        case GPlane: m.plane = g; break;
        case GUnits: m.inch = g == 200; break;
        case GDistance: m.absolute = g == 900; break;
        case GSystem: m.system = (g - 540) / 10; break;
        case GToolLength:
            // The length itself comes with "$#".
            if (g == 490)
                m.toolLength = 0.0;
            break;
        // This continues the while loop, passing over "any = true": a reply made up of unfamiliar
        // words alone reports false.
        default: continue;
        }
        any = true;
    }
    return any;
}

// Work = machine - (system + G92 + tool length on Z), where every part is known.
void offsetsFromModal(State &s)
{
    const MdiLineChecker::Modal &m = s.modal;
    if (!m.system)
        return;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto &system = m.systems[std::size_t(*m.system)][k];
        // An axis with a missing part keeps the offset it has, which may come from the status
        // reports.
        if (!system || !m.g92[k] || (k == 2 && !m.toolLength))
            continue;
        // With G54 Z at -50, G92 Z at 2 and a tool length of 10 the offset is -38, so work Z0 lies
        // at machine Z-38.
        s.offset[k] = *system + *m.g92[k] + (k == 2 ? *m.toolLength : 0.0);
    }
}

} // namespace mdiline

bool MdiLineChecker::onModalReply(const std::string &raw, double scale)
{
    using namespace mdiline;
    if (!std::isfinite(scale) || !(scale > 0))
        return false;
    std::string text;
    for (const char c : raw) {
        if (c != '\r' && c != '\n')
            text.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    }
    if (text.size() < 4 || text.front() != '[' || text.back() != ']')
        return false;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string name = text.substr(1, colon - 1);
    const std::string body = text.substr(colon + 1, text.size() - colon - 2);
    Modal &m = m_state.modal;
    if (name == "GC") {
        if (!applyModes(m, body))
            return false;
    } else if (name == "TLO") {
        double value = 0;
        const auto parsed = std::from_chars(body.data(), body.data() + body.size(), value);
        if (parsed.ec != std::errc() || parsed.ptr != body.data() + body.size() || !std::isfinite(value)
            || std::abs(value) > kMaxNumber)
            return false;
        m.toolLength = value * scale;
    } else {
        std::optional<MaybeAxes> axes = replyAxes(body);
        if (!axes)
            return false;
        // The fourth axis is in degrees and must not be scaled: at 25.4, "1,0,0,90" becomes X 25.4
        // and A 90.
        for (std::size_t k = 0; k < 3; ++k) {
            if ((*axes)[k])
                *(*axes)[k] *= scale;
        }
        // A controller that keeps no A axis names three; the fourth stays as tracked.
        const auto take = [&](MaybeAxes &into) {
            for (std::size_t k = 0; k < 4; ++k) {
                if ((*axes)[k])
                    into[k] = (*axes)[k];
            }
        };
        // A stored point without its A value cannot be followed here: it stays unknown.
        const auto stored = [&](std::optional<Axes> &into) {
            if ((*axes)[3])
                into = Axes{*(*axes)[0], *(*axes)[1], *(*axes)[2], *(*axes)[3]};
        };
        if (name.size() == 3 && name[0] == 'G' && name[1] == '5' && name[2] >= '4' && name[2] <= '9')
            take(m.systems[std::size_t(name[2] - '4')]);
        else if (name == "G92")
            take(m.g92);
        else if (name == "G28")
            stored(m.g28);
        else if (name == "G30")
            stored(m.g30);
        else
            return false;
    }
    // Runs after each understood line because the parts arrive one by one, in any order; the
    // offset appears once the last of them is known.
    offsetsFromModal(m_state);
    return true;
}

bool MdiLineChecker::anyUnknown() const
{
    const Modal &m = m_state.modal;
    if (!m.absolute || !m.inch || !m.plane || !m.motion || !m.system || !m.toolLength || !m_state.machine)
        return true;
    // A is left out, since a controller without that axis never reports it and the answer would
    // stay true for good. Unselected work systems and the stored G28/G30 points do not count
    // either.
    for (std::size_t k = 0; k < 3; ++k) {
        if (!m_state.offset[k] || !m.g92[k])
            return true;
    }
    return false;
}
