#include "ProgramRunScan.h"

#include "internal/ProgramWords.h"

#include <platform/Job.h>

#include <QByteArray>
#include <QIODevice>

#include <cmath>
#include <vector>

namespace monitor {

// A named namespace: unity builds join this file with the other program scans.
namespace runscan {

// Lines longer than this are read in pieces; no word is that long.
constexpr qint64 kMaxScanLine = 64 * 1024;
constexpr double kInch = 25.4;
// Letters a program line may carry that the check knows what to make of.
constexpr char kKnownLetters[] = "GMXYZABCIJKRFSTPLNQHDE";

// A G or M code in tenths; -1 for what is none.
int codeOf(double value)
{
    const double tens = std::round(value * 10);
    return value < 0 || std::abs(value * 10 - tens) > 1e-6 ? -1 : int(tens);
}

bool isProgramMark(const QByteArray &line)
{
    return line.trimmed() == "%";
}

} // namespace runscan

ProgramRunScan scanProgramRun(QIODevice &program, const JobContext *job)
{
    ProgramRunScan scan;
    std::int64_t lineNumber = 0;
    bool unitsSet = false;
    bool distanceSet = false;
    bool inch = false;
    // Until the program says otherwise, as the check requires of the machine.
    bool absolute = true;
    // Per axis: given a position in the work frame, moved relative to where it stood, or
    // given a frame of its own there by G92.
    enum class Start { Unplaced, Placed, Relative, Framed };
    std::array<Start, 3> start{Start::Unplaced, Start::Unplaced, Start::Unplaced};
    std::vector<programwords::Word> words;
    const auto refuse = [&](ProgramRunScan::Unprovable why, const std::string &word) {
        scan.unprovable = why;
        scan.unprovableLine = lineNumber;
        scan.unprovableWord = QString::fromStdString(word);
    };
    while (!program.atEnd()) {
        const QByteArray line = program.readLine(runscan::kMaxScanLine);
        if (line.isEmpty())
            break;
        ++lineNumber;
        if (job && lineNumber % 8192 == 0 && job->cancelled())
            return scan;
        if (runscan::isProgramMark(line))
            continue;
        std::string bad;
        if (!programwords::readStrictWords(line, runscan::kKnownLetters, words, bad)) {
            refuse(ProgramRunScan::Unprovable::Programming, bad);
            return scan;
        }
        // Modes first, whatever their place on the line, as the machine takes them.
        bool length = false;
        bool axis = false;
        bool setsPosition = false;
        bool dwell = false;
        for (const programwords::Word &w : words) {
            if (w.letter == 'G') {
                const int g = runscan::codeOf(w.value);
                if (g == 200 || g == 210) {
                    unitsSet = true;
                    inch = g == 200;
                } else if (g == 900 || g == 910) {
                    distanceSet = true;
                    absolute = g == 900;
                } else if (g == 920) {
                    setsPosition = true;
                } else if (g == 40) {
                    dwell = true;
                }
                continue;
            }
            length = length || std::string("XYZIJKRF").find(w.letter) != std::string::npos;
            axis = axis || std::string("XYZ").find(w.letter) != std::string::npos;
        }
        if (length && !unitsSet && scan.unitsOpenLine == ProgramRunScan::kNever)
            scan.unitsOpenLine = lineNumber;
        if (axis && !distanceSet && scan.distanceOpenLine == ProgramRunScan::kNever)
            scan.distanceOpenLine = lineNumber;
        for (const programwords::Word &w : words) {
            // A dwell's X is its time.
            if (dwell || w.letter < 'X' || w.letter > 'Z')
                continue;
            const std::size_t k = std::size_t(w.letter - 'X');
            const bool relative = setsPosition || !absolute;
            if (relative && start[k] != Start::Placed && scan.relativeStartLine[k] == ProgramRunScan::kNever)
                scan.relativeStartLine[k] = lineNumber;
            if (setsPosition) {
                // From here on its positions count from where the machine stood.
                if (start[k] != Start::Placed)
                    start[k] = Start::Framed;
            } else if (!absolute) {
                if (start[k] == Start::Unplaced)
                    start[k] = Start::Relative;
            } else if (start[k] == Start::Unplaced) {
                start[k] = Start::Placed;
            } else if (start[k] == Start::Relative
                       && scan.absoluteAfterRelativeLine[k] == ProgramRunScan::kNever) {
                scan.absoluteAfterRelativeLine[k] = lineNumber;
            }
        }
        for (const programwords::Word &w : words) {
            if (w.letter == 'G') {
                const int g = runscan::codeOf(w.value);
                const bool frame = g == 530 || g == 100 || g == 280 || g == 281 || g == 300 || g == 301
                                   || (g >= 430 && g <= 439) || g == 490 || g == 921 || g == 922
                                   || g == 923 || (g > 540 && g < 600 && g % 10 != 0);
                if (frame) {
                    refuse(ProgramRunScan::Unprovable::Frame, w.text);
                    return scan;
                }
                if (g == 930 || g == 950) {
                    refuse(ProgramRunScan::Unprovable::FeedMode, w.text);
                    return scan;
                }
                if (g >= 540 && g <= 590 && g % 10 == 0) {
                    const int system = (g - 540) / 10;
                    if (scan.firstSystem < 0) {
                        scan.firstSystem = system;
                        scan.firstSystemLine = lineNumber;
                    } else if (system != scan.firstSystem) {
                        refuse(ProgramRunScan::Unprovable::Frame, w.text);
                        return scan;
                    }
                }
            } else if (w.letter == 'M' && (runscan::codeOf(w.value) == 980 || runscan::codeOf(w.value) == 990)) {
                // Subprogram calls run lines the scan never sees.
                refuse(ProgramRunScan::Unprovable::Programming, w.text);
                return scan;
            } else if (w.letter == 'F') {
                const double feed = w.value * (inch ? runscan::kInch : 1.0);
                if (!(feed > 0) && scan.badFeedLine == ProgramRunScan::kNever)
                    scan.badFeedLine = lineNumber;
                if (scan.maxFeedLine == ProgramRunScan::kNever || feed > scan.maxFeed) {
                    scan.maxFeed = feed;
                    scan.maxFeedLine = lineNumber;
                }
            } else if (w.letter == 'S') {
                if (!(w.value >= 0) && scan.badSpindleLine == ProgramRunScan::kNever)
                    scan.badSpindleLine = lineNumber;
                if (scan.maxSpindleLine == ProgramRunScan::kNever || w.value > scan.maxSpindle) {
                    scan.maxSpindle = w.value;
                    scan.maxSpindleLine = lineNumber;
                }
            } else if (w.letter == 'T') {
                if ((w.value < 0 || w.value != std::floor(w.value)) && scan.badToolLine == ProgramRunScan::kNever)
                    scan.badToolLine = lineNumber;
                if (scan.maxToolLine == ProgramRunScan::kNever || w.value > scan.maxTool) {
                    scan.maxTool = w.value;
                    scan.maxToolLine = lineNumber;
                }
            }
        }
    }
    return scan;
}

} // namespace monitor
