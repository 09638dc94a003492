/*
 * Finds where a program first changes tool, starts the spindle and starts the laser, and from the
 * order of those lines decides what a job start has to ask. scanProgramEvents() feeds the text
 * line by line to a ProgramEventsReader, which remembers the last T word and ends the reading once
 * all three places are known. checkTool() works on that finished result and the mounted tool
 * alone. isMotionLine() stands apart and judges a single line.
 */
#include "ProgramEvents.h"

#include "internal/ProgramReaders.h"

#include <machine/CNCStatus.h>

#include <QByteArray>
#include <QIODevice>

#include <vector>

namespace monitor {

bool isMotionLine(const QByteArray &line)
{
    std::vector<programwords::Word> words;
    programwords::readWords(line, words);
    for (const programwords::Word &word : words) {
        // The first G word with a number settles it: "G21 G1 X5" is no motion line. A G without a
        // number is passed over.
        if (word.letter == 'G' && word.hasNumber)
            return !word.fraction && word.whole <= 3;
    }
    return false;
}

bool ProgramEventsReader::read(const QByteArray &line)
{
    if (m_done)
        return false;
    ++m_lineNumber;
    int lineT = -1;
    bool m6 = false;
    bool spindle = false;
    bool laser = false;
    programwords::readWords(line, m_words);
    for (const programwords::Word &w : m_words) {
        if (!w.hasNumber)
            continue;
        // The bound keeps the cast to int in range; a larger T counts as not given. The last T
        // word of a line wins.
        if (w.letter == 'T' && !w.fraction && w.whole <= 1000000)
            lineT = int(w.whole);
        if (w.letter == 'M' && !w.fraction) {
            m6 = m6 || w.whole == 6;
            spindle = spindle || w.whole == 3 || w.whole == 4;
            laser = laser || w.whole == 321;
        }
    }
    // Done after the whole line is read, so "M6 T3" and "T3 M6" both give tool 3, and a T3 on an
    // earlier line still serves a bare M6.
    if (lineT >= 0)
        m_lastT = lineT;
    if (m6 && m_events.toolChangeLine == ProgramEvents::kNever) {
        m_events.toolChangeLine = m_lineNumber;
        m_events.toolChangeTool = m_lastT;
    }
    if (spindle && m_events.spindleStartLine == ProgramEvents::kNever)
        m_events.spindleStartLine = m_lineNumber;
    if (laser && m_events.laserStartLine == ProgramEvents::kNever)
        m_events.laserStartLine = m_lineNumber;
    m_done = m_events.toolChangeLine != ProgramEvents::kNever
             && m_events.spindleStartLine != ProgramEvents::kNever
             && m_events.laserStartLine != ProgramEvents::kNever;
    // The line that completes the set is used too, though it is answered with false.
    return !m_done;
}

ProgramEvents scanProgramEvents(QIODevice &program)
{
    ProgramEventsReader reader;
    QByteArray buffer(int(kMaxProgramLine), Qt::Uninitialized);
    while (!program.atEnd()) {
        // readLine() stores at most kMaxProgramLine - 1 bytes and a closing zero, so a longer line
        // comes in pieces, each counted as a line.
        const qint64 n = program.readLine(buffer.data(), kMaxProgramLine);
        if (n <= 0 || !reader.read(QByteArray::fromRawData(buffer.constData(), int(n))))
            break;
    }
    return reader.events();
}

ToolCheck checkTool(const ProgramEvents &events, int currentTool)
{
    const auto before = [](std::int64_t a, std::int64_t b) {
        return a != ProgramEvents::kNever && (b == ProgramEvents::kNever || a < b);
    };
    const bool spindleTool = currentTool != SpecialTool::Empty && currentTool != SpecialTool::Probe
                             && currentTool != SpecialTool::LaserModule
                             && currentTool != SpecialTool::WiredProbe;
    // A tool change first: the program fetches its own tool.
    if (before(events.toolChangeLine, events.spindleStartLine)
        && before(events.toolChangeLine, events.laserStartLine)) {
        if (events.toolChangeTool >= 0 && events.toolChangeTool == currentTool)
            return ToolCheck::ConfirmSameTool;
        return ToolCheck::Pass;
    }
    if (before(events.laserStartLine, events.spindleStartLine)
        && before(events.laserStartLine, events.toolChangeLine))
        return currentTool == SpecialTool::LaserModule ? ToolCheck::ConfirmLaser : ToolCheck::Refused;
    // The spindle starts first, or the program only moves: it cuts with what is mounted.
    return spindleTool ? ToolCheck::ConfirmMountedTool : ToolCheck::Refused;
}

} // namespace monitor
