#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class QIODevice;

class JobContext;

namespace monitor {

// What a program asks of the machine beyond its extent, read from its text for the check
// before a run: its highest feed, spindle speed and tool number, and the first line whose
// moves the extent cannot place. Line numbers are 1-based; kNever when there is none.
struct ProgramRunScan
{
    static constexpr std::int64_t kNever = -1;

    // Millimetres per minute, in the program's own units converted.
    double maxFeed = 0;
    std::int64_t maxFeedLine = kNever;
    double maxSpindle = 0;
    std::int64_t maxSpindleLine = kNever;
    double maxTool = 0;
    std::int64_t maxToolLine = kNever;
    // A T word that is no whole number from 0; an F word not above 0; an S word below 0.
    std::int64_t badToolLine = kNever;
    std::int64_t badFeedLine = kNever;
    std::int64_t badSpindleLine = kNever;

    enum class Unprovable {
        None,
        // G53, G10, G28, G30, tool-length offsets, G92.1..G92.3, other coordinate systems
        // than the first one named: moves in a frame the extent does not follow.
        Frame,
        // G93 or G95: a feed that is no mm/min.
        FeedMode,
        // Parameters, expressions, subprograms or a word the check does not know.
        Programming,
    };
    Unprovable unprovable = Unprovable::None;
    std::int64_t unprovableLine = kNever;
    // The word as written, upper case.
    QString unprovableWord;

    // The first line with a length (axis, arc or feed word) before any G20/G21, and with an
    // axis word (A too) before any G90/G91: the machine's own modes decide how it reads.
    std::int64_t unitsOpenLine = kNever;
    std::int64_t distanceOpenLine = kNever;
    // Per axis X, Y, Z: the first line that moves it relative to where the machine stands
    // (G91, or G92 naming it) before the program gives it a position, and the first later
    // position in the work frame (one no G92 on that axis came before). The extent starts
    // from work zero.
    std::array<std::int64_t, 3> relativeStartLine{kNever, kNever, kNever};
    std::array<std::int64_t, 3> absoluteAfterRelativeLine{kNever, kNever, kNever};
    // A place lower (or higher) than every one before it, with where the scan stood at the
    // start of its line, so the lines from there can be read again.
    struct Mark
    {
        double place = 0;
        std::int64_t line = kNever;
        // Bytes before the line.
        std::int64_t offset = 0;
        bool absolute = true;
        bool aFromStart = true;
        double a = 0;
        bool frameFromStart = false;
        double frame = 0;
    };
    // Of all such places in line order, those whose count is a multiple of stride: a long run
    // of them keeps every second one each time kMaxMarks are kept.
    struct Marks
    {
        std::vector<Mark> kept;
        std::int64_t count = 0;
        std::int64_t stride = 1;
    };
    static constexpr std::size_t kMaxMarks = 1024;
    // The lowest and highest place the A words take the rotary axis, degrees, each with its
    // first line; kNever lines when they take it nowhere. The first line past an end of a
    // travel is the first place in lower or higher past it.
    struct Reach
    {
        double min = 0;
        double max = 0;
        std::int64_t minLine = kNever;
        std::int64_t maxLine = kNever;
        Marks lower;
        Marks higher;
    };
    // In the work frame (A's work offset added gives the machine's place), and counted from
    // where A stands when the program starts: relative moves before any position, and
    // positions after a G92 made there.
    Reach aWork;
    Reach aFromStart;
    // The first line with an A word, a G92 one too.
    std::int64_t aFirstLine = kNever;
    // The first coordinate system the program names (0..5 for G54..G59), -1 without one.
    int firstSystem = -1;
    std::int64_t firstSystemLine = kNever;
};

// Reads words as the machine does: case-insensitive, comments in parentheses or after ';'
// skipped; a line holding only '%' marks the program's start or end. Ends at the end of the
// text or at the first unprovable line, or early (what it found then is not the program's)
// once job is cancelled.
ProgramRunScan scanProgramRun(QIODevice &program, const JobContext *job = nullptr);

// The first line whose A words take A, in the frame of scan.*reach with offset added, below
// low or above high; kNever for none. Where marks were dropped the lines between two kept
// ones are read again from program, the text scanned (left at any position); without it, or
// when its lines no longer give what the scan found, the line named leaves but may come
// after the first.
std::int64_t firstLineLeaving(const ProgramRunScan &scan,
                              ProgramRunScan::Reach ProgramRunScan::*reach, double offset,
                              double low, double high, QIODevice *program);

} // namespace monitor
