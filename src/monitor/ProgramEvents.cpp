#include "ProgramEvents.h"

#include <machine/CNCStatus.h>

#include <QByteArray>
#include <QIODevice>

#include <cctype>
#include <optional>

namespace monitor {

namespace {

// Lines longer than this are read in pieces; no word is that long.
constexpr qint64 kMaxLine = 64 * 1024;

struct Word
{
    char letter = 0;
    // Integer part and whether a fraction followed (M331.1 is not M331).
    long long value = 0;
    bool fraction = false;
    bool hasNumber = false;
};

// Words of one line, comments removed.
template <typename Visit>
void forEachWord(const QByteArray &line, Visit visit)
{
    int i = 0;
    const int n = line.size();
    while (i < n) {
        const char c = line[i];
        if (c == ';')
            return;
        if (c == '(') {
            while (i < n && line[i] != ')')
                ++i;
            ++i;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Word word;
        word.letter = char(std::toupper(static_cast<unsigned char>(c)));
        ++i;
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i < n && (line[i] == '+' || line[i] == '-'))
            ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(line[i]))) {
            if (word.value < 1000000000LL)
                word.value = word.value * 10 + (line[i] - '0');
            word.hasNumber = true;
            ++i;
        }
        if (i < n && line[i] == '.') {
            ++i;
            while (i < n && std::isdigit(static_cast<unsigned char>(line[i]))) {
                if (line[i] != '0')
                    word.fraction = true;
                word.hasNumber = true;
                ++i;
            }
        }
        visit(word);
    }
}

} // namespace

bool isMotionLine(const QByteArray &line)
{
    std::optional<bool> motion;
    forEachWord(line, [&](const Word &word) {
        if (!motion && word.letter == 'G' && word.hasNumber)
            motion = !word.fraction && word.value >= 0 && word.value <= 3;
    });
    return motion.value_or(false);
}

ProgramEvents scanProgramEvents(QIODevice &program)
{
    ProgramEvents events;
    std::int64_t lineNumber = 0;
    int lastT = -1;
    while (!program.atEnd()) {
        const QByteArray line = program.readLine(kMaxLine);
        if (line.isEmpty())
            break;
        ++lineNumber;
        int lineT = -1;
        bool m6 = false;
        bool spindle = false;
        bool laser = false;
        forEachWord(line, [&](const Word &w) {
            if (!w.hasNumber)
                return;
            if (w.letter == 'T' && !w.fraction && w.value <= 1000000)
                lineT = int(w.value);
            if (w.letter == 'M' && !w.fraction) {
                m6 = m6 || w.value == 6;
                spindle = spindle || w.value == 3 || w.value == 4;
                laser = laser || w.value == 321;
            }
        });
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
