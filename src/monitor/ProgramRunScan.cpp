/*
 * Follows a program's modal state line by line to find its highest feed, spindle speed and tool
 * number, the reach of the A axis, and the first line that cannot be followed. ProgramRunScanner
 * holds that state between lines; scanProgramRun() drives it over a whole device. Each new lowest
 * or highest A place leaves a mark with the state at the start of its line, thinned out when there
 * are many. firstLineLeaving() later searches those marks against a travel, and restarts a scanner
 * from one of them to read again only the lines between two kept marks.
 */
#include "ProgramRunScan.h"

#include "internal/ProgramReaders.h"

#include <platform/Job.h>

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace monitor {

// A named namespace: unity builds join this file with the other program scans.
namespace runscan {

// Feeds are kept in mm/min: F10 under G20 is recorded as 254.
constexpr double kInch = 25.4;
// Letters a program line may carry that the check knows what to make of.
constexpr char kKnownLetters[] = "GMXYZABCIJKRFSTPLNQHDE";

// A G or M code in tenths; -1 for what is none.
int codeOf(double value)
{
    // Tenths let codes with a decimal be compared as integers: 54.1 gives 541. The tolerance
    // absorbs binary rounding; 54.15 gives 541.5, is half a unit off and yields -1.
    const double tens = std::round(value * 10);
    return value < 0 || std::abs(value * 10 - tens) > 1e-6 ? -1 : int(tens);
}

// M codes that move nothing the scan does not follow: stops and ends, spindle, coolant, the
// tool change and the laser mode. Any other may be a routine of the machine's own that moves.
bool knownMCode(int code)
{
    // Codes are in tenths, so 60 is M6, 300 is M30 and 3210 is M321. The -1 of codeOf() falls to
    // the default and is unknown.
    switch (code) {
    case 0: case 10: case 20: case 300:
    case 30: case 40: case 50:
    case 60:
    case 70: case 80: case 90:
    case 3210: case 3220:
        return true;
    default:
        return false;
    }
}

bool isProgramMark(const QByteArray &line)
{
    // As trimmed() == "%", without a copy of every line.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    int i = 0;
    while (i < line.size() && blank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != '%')
        return false;
    for (++i; i < line.size(); ++i) {
        if (!blank(line[i]))
            return false;
    }
    return true;
}

} // namespace runscan

// Ends the scan at this line. Callers must return false at once. As m_done blocks further reading,
// the first reason found stays, and what the line's earlier steps recorded stays too.
void ProgramRunScanner::refuse(ProgramRunScan::Unprovable why, const std::string &word)
{
    m_scan.unprovable = why;
    m_scan.unprovableLine = m_lineNumber;
    m_scan.unprovableWord = QString::fromStdString(word);
    m_done = true;
}

// Restarts a scan at the line of a mark, for the A axis only. Units, the X, Y, Z states and the
// other results are not restored, so only the chosen end of the chosen reach and the line count
// may be used.
ProgramRunScanner::ProgramRunScanner(const ProgramRunScan::Mark &mark,
                                     ProgramRunScan::Reach ProgramRunScan::*reach, bool lower)
{
    // read() counts up before it uses the number, so the first line read again gets mark.line.
    m_lineNumber = mark.line - 1;
    m_offset = mark.offset;
    m_absolute = mark.absolute;
    m_a = {mark.aFromStart, mark.a};
    m_aFrame = {mark.frameFromStart, mark.frame};
    // Seeding the extreme with the marked place means that reading the marked line again adds no
    // mark for that place; only places beyond it count.
    ProgramRunScan::Reach &from = m_scan.*reach;
    (lower ? from.min : from.max) = mark.place;
    (lower ? from.minLine : from.maxLine) = mark.line;
}

// Call it for each new extreme, in order, and after m_lineStart is set. kept[i] has the count i *
// stride, on which firstLineLeaving() relies to work out how many marks were dropped.
void ProgramRunScanner::mark(ProgramRunScan::Marks &marks, double place)
{
    if (marks.count++ % marks.stride != 0)
        return;
    ProgramRunScan::Mark mark = m_lineStart;
    mark.place = place;
    marks.kept.push_back(mark);
    if (marks.kept.size() < ProgramRunScan::kMaxMarks)
        return;
    // The kept ones stand at counts 0, stride, 2 stride...: keep those at even positions.
    std::size_t to = 0;
    // With stride 1 the list fills at counts 0..1023; counts 0, 2, ... 1022 remain and stride
    // becomes 2. The next count, 1024, is a multiple of 2 and is kept, so the spacing stays even
    // across the cut.
    for (std::size_t from = 0; from < marks.kept.size(); from += 2)
        marks.kept[to++] = marks.kept[from];
    marks.kept.resize(to);
    marks.stride *= 2;
}

// Goes over the words three times: modes, then axis places, then refusals and the F, S and T
// limits. The line must be passed with its line end, as its size moves the offset that a later
// seek uses.
bool ProgramRunScanner::read(const QByteArray &line)
{
    if (m_done)
        return false;
    ++m_lineNumber;
    // Taken before the offset and modes change, since reading again has to begin with the state in
    // force ahead of this line. The values follow the field order of Mark.
    m_lineStart = {0,         m_lineNumber,       m_offset,      m_absolute, m_a.fromStart,
                   m_a.value, m_aFrame.fromStart, m_aFrame.value};
    m_offset += line.size();
    // A '%' line is not parsed as words, but it has already been counted in the line number and
    // the offset.
    if (runscan::isProgramMark(line))
        return true;
    std::string bad;
    if (!programwords::readStrictWords(line, runscan::kKnownLetters, m_words, bad)) {
        refuse(ProgramRunScan::Unprovable::Programming, bad);
        return false;
    }
    // Modes first, whatever their place on the line, as the machine takes them.
    bool length = false;
    bool axis = false;
    bool setsPosition = false;
    bool dwell = false;
    for (const programwords::Word &w : m_words) {
        if (w.letter == 'G') {
            const int g = runscan::codeOf(w.value);
            // Codes are in tenths here as well: 200 is G20 and 910 is G91. Of two modes from one
            // group on a line, the later wins.
            if (g == 200 || g == 210) {
                m_unitsSet = true;
                m_inch = g == 200;
            } else if (g == 900 || g == 910) {
                m_distanceSet = true;
                m_absolute = g == 900;
            } else if (g == 920) {
                setsPosition = true;
            } else if (g == 40) {
                dwell = true;
            }
            continue;
        }
        length = length || std::string_view("XYZIJKRF").find(w.letter) != std::string_view::npos;
        axis = axis || std::string_view("XYZA").find(w.letter) != std::string_view::npos;
    }
    if (length && !m_unitsSet && m_scan.unitsOpenLine == ProgramRunScan::kNever)
        m_scan.unitsOpenLine = m_lineNumber;
    if (axis && !m_distanceSet && m_scan.distanceOpenLine == ProgramRunScan::kNever)
        m_scan.distanceOpenLine = m_lineNumber;
    for (const programwords::Word &w : m_words) {
        // A dwell's X is its time.
        if (dwell)
            break;
        if (w.letter == 'A') {
            if (m_scan.aFirstLine == ProgramRunScan::kNever)
                m_scan.aFirstLine = m_lineNumber;
            // Degrees whatever the units.
            if (setsPosition) {
                // G92 moves nothing; it shifts the frame so that the present place reads as the
                // given value. With A at 90, "G92 A0" makes the frame 90, and a later "G90 A10"
                // leads to 100.
                m_aFrame = {m_a.fromStart, m_a.value - w.value};
                continue;
            }
            // An absolute word takes its origin from the frame, a relative one keeps that of the
            // present place. So "G91 A-30" at the start counts from the start position, and "G90
            // A45" after it is a place in the work frame.
            m_a = m_absolute ? Rotary{m_aFrame.fromStart, m_aFrame.value + w.value}
                             : Rotary{m_a.fromStart, m_a.value + w.value};
            ProgramRunScan::Reach &reach = m_a.fromStart ? m_scan.aFromStart : m_scan.aWork;
            // The unset line makes the first place count as both lowest and highest, even when it
            // lies above the initial 0. The strict comparison keeps the first line to reach a
            // place and makes the marks run strictly outwards, which the search needs.
            if (reach.minLine == ProgramRunScan::kNever || m_a.value < reach.min) {
                reach.min = m_a.value;
                reach.minLine = m_lineNumber;
                mark(reach.lower, m_a.value);
            }
            if (reach.maxLine == ProgramRunScan::kNever || m_a.value > reach.max) {
                reach.max = m_a.value;
                reach.maxLine = m_lineNumber;
                mark(reach.higher, m_a.value);
            }
            continue;
        }
        if (w.letter < 'X' || w.letter > 'Z')
            continue;
        const std::size_t k = std::size_t(w.letter - 'X');
        const bool relative = setsPosition || !m_absolute;
        // Tested before m_start changes below, and only the first such line is kept for each axis.
        if (relative && m_start[k] != Start::Placed && m_scan.relativeStartLine[k] == ProgramRunScan::kNever)
            m_scan.relativeStartLine[k] = m_lineNumber;
        if (setsPosition) {
            // From here on its positions count from where the machine stood.
            if (m_start[k] != Start::Placed)
                m_start[k] = Start::Framed;
        } else if (!m_absolute) {
            if (m_start[k] == Start::Unplaced)
                m_start[k] = Start::Relative;
        } else if (m_start[k] == Start::Unplaced) {
            m_start[k] = Start::Placed;
        } else if (m_start[k] == Start::Relative
                   && m_scan.absoluteAfterRelativeLine[k] == ProgramRunScan::kNever) {
            m_scan.absoluteAfterRelativeLine[k] = m_lineNumber;
        }
    }
    for (const programwords::Word &w : m_words) {
        if (w.letter == 'G') {
            const int g = runscan::codeOf(w.value);
            // In tenths again: 281 is G28.1, 430..439 cover G43 with its decimals, and the last
            // test catches those between the plain systems, such as 541 for G54.1.
            const bool frame = g == 530 || g == 100 || g == 280 || g == 281 || g == 300 || g == 301
                               || (g >= 430 && g <= 439) || g == 490 || g == 921 || g == 922
                               || g == 923 || (g > 540 && g < 600 && g % 10 != 0);
            if (frame) {
                refuse(ProgramRunScan::Unprovable::Frame, w.text);
                return false;
            }
            if (g == 930 || g == 950) {
                refuse(ProgramRunScan::Unprovable::FeedMode, w.text);
                return false;
            }
            if (g >= 540 && g <= 590 && g % 10 == 0) {
                // G54 gives 0 and G59 gives 5. Naming the same system again is fine; a different
                // one ends the scan.
                const int system = (g - 540) / 10;
                if (m_scan.firstSystem < 0) {
                    m_scan.firstSystem = system;
                    m_scan.firstSystemLine = m_lineNumber;
                } else if (system != m_scan.firstSystem) {
                    refuse(ProgramRunScan::Unprovable::Frame, w.text);
                    return false;
                }
            }
        } else if (w.letter == 'M' && !runscan::knownMCode(runscan::codeOf(w.value))) {
            // Subprogram calls and the machine's own routines run moves the scan never sees.
            refuse(ProgramRunScan::Unprovable::Programming, w.text);
            return false;
        } else if (w.letter == 'F') {
            // m_inch already reflects the whole line, so "F10 G20" is converted as well.
            const double feed = w.value * (m_inch ? runscan::kInch : 1.0);
            // Written as a negation so that a NaN counts as bad too. A bad feed still takes part
            // in the maximum below.
            if (!(feed > 0) && m_scan.badFeedLine == ProgramRunScan::kNever)
                m_scan.badFeedLine = m_lineNumber;
            if (m_scan.maxFeedLine == ProgramRunScan::kNever || feed > m_scan.maxFeed) {
                m_scan.maxFeed = feed;
                m_scan.maxFeedLine = m_lineNumber;
            }
        } else if (w.letter == 'S') {
            if (!(w.value >= 0) && m_scan.badSpindleLine == ProgramRunScan::kNever)
                m_scan.badSpindleLine = m_lineNumber;
            // The first S word is taken whatever its value, because maxSpindle starts at 0 without
            // standing for a real word. Equal values later keep the first line.
            if (m_scan.maxSpindleLine == ProgramRunScan::kNever || w.value > m_scan.maxSpindle) {
                m_scan.maxSpindle = w.value;
                m_scan.maxSpindleLine = m_lineNumber;
            }
        } else if (w.letter == 'T') {
            // T3.5 and T-1 are both bad; the value is compared as a double, so no cast can hide a
            // fraction.
            if ((w.value < 0 || w.value != std::floor(w.value)) && m_scan.badToolLine == ProgramRunScan::kNever)
                m_scan.badToolLine = m_lineNumber;
            if (m_scan.maxToolLine == ProgramRunScan::kNever || w.value > m_scan.maxTool) {
                m_scan.maxTool = w.value;
                m_scan.maxToolLine = m_lineNumber;
            }
        }
    }
    return true;
}

ProgramRunScan scanProgramRun(QIODevice &program, const JobContext *job)
{
    ProgramRunScanner scanner;
    QByteArray buffer(int(kMaxProgramLine), Qt::Uninitialized);
    while (!program.atEnd()) {
        const qint64 n = program.readLine(buffer.data(), kMaxProgramLine);
        if (n <= 0)
            break;
        // False means a refused line; the scan then returned says why and where.
        if (!scanner.read(QByteArray::fromRawData(buffer.constData(), int(n))))
            break;
        // What was found up to here is not the program's.
        if (job && scanner.lines() % 8192 == 0 && job->cancelled())
            return ProgramRunScan{};
    }
    return scanner.scan();
}

namespace runscan {

// One end of a travel, in the frame of one reach.
struct End
{
    ProgramRunScan::Reach ProgramRunScan::*reach;
    bool lower;
    double offset;
    double bound;

    bool leaves(double place) const
    {
        // A place exactly on the bound stays inside. With offset 5 and a lower bound of -10, place
        // -20 stands at -15 and leaves. The negation makes a NaN leave rather than pass.
        return lower ? !(place + offset >= bound) : !(place + offset <= bound);
    }
};

const ProgramRunScan::Marks &marksOf(const ProgramRunScan::Reach &reach, bool lower)
{
    return lower ? reach.lower : reach.higher;
}

// Finds the line for one end of a travel. The extreme answers most simply whether any place
// leaves; if one does, the marks narrow down where, and the text is read again only when marks
// were dropped in between.
std::int64_t firstLineLeaving(const ProgramRunScan &scan, const End &end, QIODevice *program)
{
    const ProgramRunScan::Reach &reach = scan.*end.reach;
    const ProgramRunScan::Marks &marks = marksOf(reach, end.lower);
    const std::int64_t extremeLine = end.lower ? reach.minLine : reach.maxLine;
    if (extremeLine == ProgramRunScan::kNever || !end.leaves(end.lower ? reach.min : reach.max))
        return ProgramRunScan::kNever;
    const auto past =
        std::find_if(marks.kept.begin(), marks.kept.end(),
                     [&](const ProgramRunScan::Mark &m) { return end.leaves(m.place); });
    // Exact without reading: either the very first place leaves, or no mark was ever dropped. Past
    // this point there is a kept mark before past, so past - 1 is valid.
    if (past == marks.kept.begin() || (past != marks.kept.end() && marks.stride == 1))
        return past->line;
    // Every place up to the kept mark in front stays inside; the first that leaves is one of
    // those dropped after it, or else the next one kept (the extreme when none is).
    const std::int64_t later = past != marks.kept.end() ? past->line : extremeLine;
    const ProgramRunScan::Mark &from = *(past - 1);
    const std::int64_t fromCount = std::int64_t(past - 1 - marks.kept.begin()) * marks.stride;
    // With stride 4, kept counts 8 and 12 have three dropped between them. When no kept mark
    // leaves, the later one is the extreme, the last counted: for a count of 15 that is 14, so
    // after a kept 12 only 13 was dropped.
    const std::int64_t laterCount =
        past != marks.kept.end() ? fromCount + marks.stride : marks.count - 1;
    const std::int64_t dropped = laterCount - fromCount - 1;
    // The mark's offset counts from where the scan began, so the seek fits a program that was
    // scanned from the start of its device.
    if (dropped <= 0 || !program || !program->seek(from.offset))
        return later;
    // Read only as far as the first that leaves, or the last dropped one.
    ProgramRunScanner again(from, end.reach, end.lower);
    QByteArray buffer(int(kMaxProgramLine), Qt::Uninitialized);
    while (again.lines() < later && !program->atEnd()) {
        const qint64 n = program->readLine(buffer.data(), kMaxProgramLine);
        if (n <= 0 || !again.read(QByteArray::fromRawData(buffer.constData(), int(n))))
            break;
        const ProgramRunScan::Reach &seen = again.scan().*end.reach;
        // Tested after each line, so the first line to cross the bound is returned, before the
        // count below can end the loop.
        if (end.leaves(end.lower ? seen.min : seen.max))
            return again.lines();
        // All dropped places have been met again and stayed inside, so the next one, on line
        // later, is the first to leave.
        if (marksOf(seen, end.lower).count >= dropped)
            break;
    }
    // Also where the text changed since its scan.
    return later;
}

} // namespace runscan

std::int64_t firstLineLeaving(const ProgramRunScan &scan,
                              ProgramRunScan::Reach ProgramRunScan::*reach, double offset,
                              double low, double high, QIODevice *program)
{
    // The two ends are searched on their own, each seeking for itself, so the position the first
    // leaves behind does not matter to the second. The earlier line is the answer, and kNever must
    // be sorted out first because as -1 it would win the minimum.
    const std::int64_t below = runscan::firstLineLeaving(scan, {reach, true, offset, low}, program);
    const std::int64_t above =
        runscan::firstLineLeaving(scan, {reach, false, offset, high}, program);
    if (below == ProgramRunScan::kNever)
        return above;
    return above == ProgramRunScan::kNever ? below : std::min(below, above);
}

} // namespace monitor
