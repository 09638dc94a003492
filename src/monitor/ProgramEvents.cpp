#include "ProgramEvents.h"

#include "internal/ProgramWords.h"

#include <machine/CNCStatus.h>

#include <QByteArray>
#include <QIODevice>

#include <vector>

namespace monitor {

namespace {

// Lines longer than this are read in pieces; no word is that long.
constexpr qint64 kMaxLine = 64 * 1024;

} // namespace

bool isMotionLine(const QByteArray &line)
{
    std::vector<programwords::Word> words;
    programwords::readWords(line, words);
    for (const programwords::Word &word : words) {
        if (word.letter == 'G' && word.hasNumber)
            return !word.fraction && word.whole <= 3;
    }
    return false;
}

ProgramEvents scanProgramEvents(QIODevice &program)
{
    ProgramEvents events;
    std::int64_t lineNumber = 0;
    int lastT = -1;
    std::vector<programwords::Word> words;
    while (!program.atEnd()) {
        const QByteArray line = program.readLine(kMaxLine);
        if (line.isEmpty())
            break;
        ++lineNumber;
        int lineT = -1;
        bool m6 = false;
        bool spindle = false;
        bool laser = false;
        programwords::readWords(line, words);
        for (const programwords::Word &w : words) {
            if (!w.hasNumber)
                continue;
            if (w.letter == 'T' && !w.fraction && w.whole <= 1000000)
                lineT = int(w.whole);
            if (w.letter == 'M' && !w.fraction) {
                m6 = m6 || w.whole == 6;
                spindle = spindle || w.whole == 3 || w.whole == 4;
                laser = laser || w.whole == 321;
            }
        }
        if (lineT >= 0)
            lastT = lineT;
        if (m6 && events.toolChangeLine == ProgramEvents::kNever) {
            events.toolChangeLine = lineNumber;
            events.toolChangeTool = lastT;
        }
        if (spindle && events.spindleStartLine == ProgramEvents::kNever)
            events.spindleStartLine = lineNumber;
        if (laser && events.laserStartLine == ProgramEvents::kNever)
            events.laserStartLine = lineNumber;
        if (events.toolChangeLine != ProgramEvents::kNever
            && events.spindleStartLine != ProgramEvents::kNever
            && events.laserStartLine != ProgramEvents::kNever)
            break;
    }
    return events;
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
