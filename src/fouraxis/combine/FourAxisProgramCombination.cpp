/*
 * Builds the combined program in one pass over the entries, carrying the machine position from
 * each block to the next. Within a block each source line is dropped, copied with small rewrites,
 * or followed as a motion. The first motion is replaced by an approach or a handoff, which also
 * fixes the whole-turn shift for the rest of the block. Later motions are checked against the
 * current position, rewritten, and then become the current position. Entry order therefore
 * matters, and any failure throws before text is returned.
 */
#include "FourAxisProgramCombination.h"

#include "internal/CombinationLines.h"

#include <gcode/text/GcodeNumbers.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace fouraxis {

using namespace detail;

namespace {

// The largest A turn a block may make in one move; the slack covers the five-decimal rounding
// of the written angles.
constexpr double kMaxBlockTurn = 180.00001;

std::string_view trimmed(std::string_view line)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t b = 0;
    std::size_t e = line.size();
    while (b < e && blank(line[b]))
        ++b;
    while (e > b && blank(line[e - 1]))
        --e;
    return line.substr(b, e - b);
}

// Exact comparison on purpose: a move is left out only if no axis would change at all.
bool samePosition(const MachinePose &a, const MachinePose &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.a == b.a;
}

class Combination
{
public:
    // The safe radius is rounded up to the five decimals that are written, so 25.123451 becomes
    // 25.12346 and the printed Z is not below the radius asked for. The context is held by
    // reference and must outlive this object.
    Combination(const HandoffContext &context)
        : m_context(context), m_safe(std::ceil(context.safeRadius * 100000.0) / 100000.0)
    {
    }

    // Writes the modes once at the head and M30 once at the end, which is why block() drops them
    // from each source. The buffer is moved out on return, so an instance serves one run.
    std::string run(const std::vector<FourAxisProgramEntry> &entries)
    {
        std::size_t size = 256;
        for (const FourAxisProgramEntry &entry : entries)
            size += entry.program.size() + 512;
        m_out.reserve(size);
        m_out = "; Combined rough / rest / finish four-axis program\nG21\nG90\nG94\n";
        for (std::size_t i = 0; i < entries.size(); ++i)
            block(i + 1, entries[i]);
        m_out += "M30\n";
        return std::move(m_out);
    }

private:
    void writeLine(std::string_view line)
    {
        m_out += line;
        m_out += '\n';
    }

    void writeHandoffMove(std::int32_t tool, const MachinePose &target, bool forced)
    {
        if (!forced && samePosition(target, m_current))
            return;
        // The check runs before anything is written or m_current changes, and it gets the exact
        // start and end of the straight move.
        if (!m_context.handoffCheck(tool, m_current, target))
            throw std::runtime_error(std::string(kCombineHandoffFailed));
        std::string line = "G0";
        const double from[4] = {m_current.x, m_current.y, m_current.z, m_current.a};
        const double to[4] = {target.x, target.y, target.z, target.a};
        static constexpr char letters[4] = {'X', 'Y', 'Z', 'A'};
        for (int k = 0; k < 4; ++k) {
            // A forced move names all four axes, restating the full position; otherwise only the
            // changed ones are named, so a pure turn from A0 to A360 becomes "G0 A360".
            if (forced || to[k] != from[k]) {
                line += ' ';
                line += letters[k];
                line += gcode::fixedNumber(to[k], 5);
            }
        }
        writeLine(normaliseGcodeNumbers(line));
        m_current = target;
    }

    // A rapid word by word, unchecked: the first approach starts from where the machine is.
    void writeApproachMove(const MachinePose &target, bool withZ, bool withXya)
    {
        std::string line = "G0";
        if (withXya)
            line += " X" + gcode::fixedNumber(target.x, 5) + " Y" + gcode::fixedNumber(target.y, 5);
        if (withZ)
            line += " Z" + gcode::fixedNumber(target.z, 5);
        if (withXya)
            line += " A" + gcode::fixedNumber(target.a, 5);
        writeLine(normaliseGcodeNumbers(line));
        // The whole target is recorded even if only Z was written. approach() calls this twice
        // with the same target, so the record is true before the first checked move starts from
        // it.
        m_current = target;
    }

    // The block's first position reached from the last block's end over the safe radius.
    void handoff(std::int32_t tool, const MachinePose &source, double shift)
    {
        m_out += "; Safe tool handoff; A shift degrees: " + gcode::fixedNumber(shift, 0) + "\n";
        // The highest of the three levels, so the first move can only rise and the last only
        // descend. With a safe radius of 30, a current Z of 12 and a start at Z 5, the turn and
        // the traverse both run at Z 30.
        const double zs = std::max({m_safe, m_current.z, source.z});
        const double a = source.a + shift;
        writeHandoffMove(tool, {m_current.x, m_current.y, zs, m_current.a}, true);
        writeHandoffMove(tool, {m_current.x, m_current.y, zs, a}, false);
        writeHandoffMove(tool, {source.x, source.y, zs, a}, false);
        writeHandoffMove(tool, {source.x, source.y, source.z, a}, false);
    }

    // Where the machine stands before the program is unknown, so the first block is not
    // entered by a simultaneous XYZA rapid from there: the tool rises to the safe radius,
    // where every tool clears the part at any X, Y and A, moves over its start and plunges by
    // a checked rapid.
    void approach(std::int32_t tool, const MachinePose &source)
    {
        m_out += "; Safe approach over the safe radius\n";
        // If the start already lies above the safe radius, the tool goes straight to its height
        // and the closing plunge is skipped as a move to the same position.
        const double zs = std::max(m_safe, source.z);
        MachinePose over = source;
        over.z = zs;
        writeApproachMove(over, true, false);
        writeApproachMove(over, false, true);
        writeHandoffMove(tool, source, false);
    }

    void block(std::size_t number, const FourAxisProgramEntry &entry)
    {
        const std::int32_t tool = entry.toolNumber;
        const std::string toolText = std::to_string(tool);
        m_out += "\n;@FNK|TOOLPATH|number=" + std::to_string(number) + "|tool_number=" + toolText +
                 "|name=" + entry.name + "\n";
        m_out += "; ===== BEGIN " + entry.name + " =====\n";
        m_out += ";@FNK|TOOLPATH_START|toolpath_number=" + std::to_string(number) + "\n";
        m_out += "T" + toolText + " M6\n";

        double shift = 0;
        bool firstMotion = true;
        // The tool change stops the spindle; the previous block ended with M5.
        bool spindleOn = false;
        // Holds the source's own coordinates, without the A shift; m_current holds the shifted
        // ones the machine is sent to.
        LinearTarget target;
        // The stage's own feed, and the one last written: a block that turns A gets the feed
        // that keeps the tool's speed over the part at the stage's.
        double nominalFeed = 0;
        double writtenFeed = -1;
        const std::string_view program = entry.program;
        std::size_t start = 0;
        while (start < program.size()) {
            std::size_t stop = program.find('\n', start);
            // A last line without a newline is still handled; start then passes the end and the
            // loop stops.
            if (stop == std::string_view::npos)
                stop = program.size();
            std::string_view line = program.substr(start, stop - start);
            start = stop + 1;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const std::string_view code = trimmed(line);
            // Only lines that are nothing but one of these are dropped. The tool change was
            // already written above with the entry's own number.
            if (code == "G21" || code == "G90" || code == "G94" || code == "M30" ||
                isToolChangeLine(code))
                continue;

            LinearTarget next = target;
            AxesSet set;
            const bool linear = parseLinearMove(code, next, set);
            // Handoff checks, turn limits and feeds all rest on m_current, so a motion that cannot
            // be followed must stop the run.
            if (hasUntrackedMotion(code, linear))
                throw std::runtime_error(std::string(kCombineUntrackedMotion) + std::string(code));
            if (!linear) {
                if (const int change = spindleChange(code))
                    spindleOn = change > 0;
                if (double feed = 0; feedWord(code, feed))
                    nominalFeed = writtenFeed = feed;
                writeLine(normaliseGcodeNumbers(renumberToolRecord(line, tool)));
                continue;
            }
            target = next;
            const MachinePose source{target.value[0], target.value[1], target.value[2],
                                     target.value[3]};
            if (firstMotion) {
                // Before the first motion, axes left out would have no known value, so all four
                // must be named. It must be a rapid because approach or handoff rapids take its
                // place.
                if (!set.all() || code.substr(0, 3) != "G0 ")
                    throw std::runtime_error(std::string(kCombineFirstMotion));
                firstMotion = false;
                if (m_known) {
                    // The whole turns that bring the start angle nearest to the current one. At
                    // A725 with a start at A10, 715 / 360 rounds to 2 and the shift is 720: the
                    // handoff turns 5 degrees to A730 instead of unwinding 715.
                    shift = std::round((m_current.a - source.a) / 360.0) * 360.0;
                    handoff(tool, source, shift);
                } else {
                    approach(tool, source);
                    m_known = true;
                }
                // The source line itself is not copied, since the moves just written already end
                // at its position.
                continue;
            }
            // Both angles include the shift here, so the difference is the turn the machine really
            // makes.
            const double a = source.a + shift;
            if (m_known && std::fabs(a - m_current.a) > kMaxBlockTurn)
                throw std::runtime_error(std::string(kCombineRotaryStep));
            const bool feedMove = code.substr(0, 3) == "G1 ";
            if (feedMove && !spindleOn)
                throw std::runtime_error(std::string(kCombineSpindleOff) + entry.name);
            std::string written = renumberToolRecord(shiftRotaryWord(line, shift), tool);
            if (feedMove) {
                double feed = 0;
                const bool ownFeed = feedWord(code, feed);
                if (ownFeed)
                    nominalFeed = feed;
                // Zero means the block has set no feed yet; the line is then written without an F
                // word.
                if (nominalFeed > 0) {
                    const double from[4] = {m_current.x, m_current.y, m_current.z, m_current.a};
                    const double to[4] = {source.x, source.y, source.z, a};
                    const double blockFeed = rotaryBlockFeed(from, to, nominalFeed);
                    // F is modal, so it is written only when the source names it or the value
                    // changes. If a turning block lowers 300 to 120, the next straight block finds
                    // 300 unequal to 120 and writes F300 again; straight blocks after it need
                    // none.
                    if (ownFeed || blockFeed != writtenFeed) {
                        written = withFeedWord(written, blockFeed);
                        writtenFeed = blockFeed;
                    }
                }
            } else if (double feed = 0; feedWord(code, feed)) {
                // An F on a rapid also stays in force, so it counts as both the stage's feed and
                // the last one written.
                nominalFeed = writtenFeed = feed;
            }
            writeLine(normaliseGcodeNumbers(written));
            // Updated only after the turn check and the feed calculation, which need the block's
            // start position.
            m_current = {source.x, source.y, source.z, a};
            m_known = true;
        }

        // Without any motion so far there is no position to retract from. Otherwise the lift is a
        // checked move in Z alone, and it is skipped when the tool is already at or above the safe
        // radius.
        if (m_known) {
            m_out += "; Stage-end safety retract before tool change/end\n";
            writeHandoffMove(tool,
                             {m_current.x, m_current.y, std::max(m_current.z, m_safe), m_current.a},
                             false);
        }
        m_out += "M5\nM9\n";
        m_out += "; ===== END " + entry.name + " =====\n";
    }

    const HandoffContext &m_context;
    const double m_safe;
    std::string m_out;
    // Where the last written move ends, with A shifted; it means nothing until m_known is set.
    // Both outlive a block, which is how later blocks get a handoff instead of an approach.
    MachinePose m_current;
    bool m_known = false;
};

} // namespace

std::string combineFourAxisPrograms(const std::vector<FourAxisProgramEntry> &entries,
                                    const HandoffContext &context)
{
    // The finite test also rejects NaN, which the comparison with zero would let through, and an
    // empty check function is refused before it could be called.
    if (!std::isfinite(context.safeRadius) || context.safeRadius <= 0 || !context.handoffCheck)
        throw std::invalid_argument(std::string(kCombineNeedsContext));
    if (entries.empty())
        throw std::invalid_argument(std::string(kCombineNoEntries));
    for (const FourAxisProgramEntry &entry : entries)
        if (entry.toolNumber < 1)
            throw std::invalid_argument(std::string(kCombineToolNumber));
    return Combination(context).run(entries);
}

} // namespace fouraxis
