#pragma once

#include "../ProgramEvents.h"
#include "../ProgramFile.h"
#include "../ProgramRunScan.h"
#include "ProgramWords.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// The readers behind the program scans, fed one line at a time so one pass over a file
// feeds them all. Each read() takes the next line (or the next piece of a longer one) and
// answers whether it wants more; lines after that change nothing.
namespace monitor {

// Lines longer than this are read in pieces; no word is that long.
constexpr qint64 kMaxProgramLine = 64 * 1024;

class ProgramHeaderReader
{
public:
    bool read(QByteArray line);
    const ProgramHeader &header() const { return m_header; }

private:
    ProgramHeader m_header;
    int m_lines = 0;
    bool m_haveMaterial = false;
    bool m_done = false;
};

class ProgramEventsReader
{
public:
    bool read(const QByteArray &line);
    const ProgramEvents &events() const { return m_events; }

private:
    ProgramEvents m_events;
    std::int64_t m_lineNumber = 0;
    int m_lastT = -1;
    bool m_done = false;
    std::vector<programwords::Word> m_words;
};

class ProgramRunScanner
{
public:
    ProgramRunScanner() = default;
    // Reads on from the start of mark's line as the scan that kept it in the lower or higher
    // marks of reach did: there A has gone as far as the mark, and nothing else is found yet.
    ProgramRunScanner(const ProgramRunScan::Mark &mark,
                      ProgramRunScan::Reach ProgramRunScan::*reach, bool lower);
    bool read(const QByteArray &line);
    const ProgramRunScan &scan() const { return m_scan; }
    std::int64_t lines() const { return m_lineNumber; }

private:
    // Per axis: given a position in the work frame, moved relative to where it stood, or
    // given a frame of its own there by G92.
    enum class Start { Unplaced, Placed, Relative, Framed };

    void refuse(ProgramRunScan::Unprovable why, const std::string &word);
    void mark(ProgramRunScan::Marks &marks, double place);

    ProgramRunScan m_scan;
    std::int64_t m_lineNumber = 0;
    bool m_unitsSet = false;
    bool m_distanceSet = false;
    bool m_inch = false;
    // Until the program says otherwise, as the check requires of the machine.
    bool m_absolute = true;
    std::array<Start, 3> m_start{Start::Unplaced, Start::Unplaced, Start::Unplaced};
    // A's place and the frame its positions count in: a value in the work frame, or counted
    // from where A stood at the start.
    struct Rotary
    {
        bool fromStart = false;
        double value = 0;
    };
    Rotary m_a{true, 0};
    Rotary m_aFrame{false, 0};
    // Bytes read before the line being read, and the state before it.
    std::int64_t m_offset = 0;
    ProgramRunScan::Mark m_lineStart;
    bool m_done = false;
    std::vector<programwords::Word> m_words;
};

} // namespace monitor
