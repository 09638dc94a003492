#pragma once

#include "CannedCycle.h"
#include "CncPieces.h"
#include "CncSteps.h"
#include "LinePipeline.h"
#include "ListAhead.h"
#include "PendingMoves.h"
#include "ProgramLine.h"

#include "../CNC.h"
#include "../../header/GcodeHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string_view>
#include <vector>

namespace gcode {

// One read of a program into a CNC record: the line loop and header records in
// CncProgramReader.cpp, the moves a line makes in CncReaderMoves.cpp. One thread.
class CncReader
{
public:
    CncReader(CNC &cnc, int mode, LineFollower *follower)
        : m_cnc(cnc), m_mode(mode), m_follower(follower)
    {
    }

    void read(std::istream &in);

private:
    // What a read of the text makes, counted by a read that keeps nothing; of a text that
    // turns A, by a second read that keeps its moves until the split's lengths are counted.
    struct Counts
    {
        std::size_t moves = 0;
        std::size_t arcs = 0;
        bool split = false;
        RotarySplitLengths lengths;
    };

    // The thresholds of a read of `textBytes` (not positive when unknown).
    void prepare(std::int64_t textBytes);
    // The moves and kept arcs of the text from the stream's position on, with the rotary
    // split's lengths of a text that turns A, the stream set back there; none for a text that
    // is refused or whose stream fails.
    std::optional<Counts> countMoves(std::istream &in, std::int64_t textBytes);
    // A read of the text by a reader of the same options on `scratch`, `countOnly` or
    // counting the split's lengths; false when it is refused or the stream fails.
    bool readScratch(std::istream &in, std::int64_t textBytes, CNC &scratch, bool countOnly,
                     Counts &counts) const;
    // `textBytes`: the size of the text, not positive when unknown.
    void readLines(std::istream &in, std::int64_t textBytes);
    // False once the line ends the program (the thumbnail block's start).
    bool readLine(const GcodeText::LinePipeline::Line &line);
    void headerOrigin(std::string_view afterPrefix);
    void headerStock(std::string_view afterPrefix);
    void headerTool(std::string_view afterPrefix);
    void headerToolpathStart(std::string_view afterPrefix);
    bool toolComment(std::string_view raw);
    // The current line as a program line; programLineOrSkip skips it with a note when a word's
    // number does not convert.
    void programLineOrSkip();
    void programLine();
    void setCoordinateShift(const ProgramLine &words);
    void setWorkOffset(const ProgramLine &words);
    float framed(std::size_t axis, float value, bool machine) const;
    void makeMoves(const ProgramLine &words, int motion);
    void drillCycle(const ProgramLine &words);
    // `command`: 0..3 for G0..G3.
    void pushMove(int command, const Point &position, const Point &angles, bool machine,
                  float power);
    // What an arc line gives of its centre, the centre (the plane's first and second
    // coordinate) and its turn; false when the line gives no usable centre, and the move goes
    // straight.
    bool arcCentre(const ProgramLine &words, int motion, const Point &target,
                   ArcCentreWords &centre, double &c1, double &c2, bool &positive) const;
    void makePending();
    // Room for one arc more in CNC::arcs.
    void roomForArc();
    void finish();

    CNC &m_cnc;
    int m_mode;
    LineFollower *m_follower;
    // The size of the text; negative when unknown.
    std::int64_t m_textBytes = -1;
    // The current line as the pipeline split it.
    const GcodeText::LinePipeline::Line *m_piped = nullptr;
    std::int64_t m_line = 0;
    Point m_last{};
    Point m_angles{};
    int m_motion = kNoMotion;
    bool m_absolute = true;
    // Millimetres per program unit: G20 programs are in inches.
    float m_unit = 1;
    // Added to absolute coordinates since the last G92, and what G92.3 brings back.
    Point m_shift{};
    Point m_savedShift{};
    // Origins of G54..G59.3 and the one in force.
    std::array<Point, 9> m_workOffsets{};
    std::size_t m_workOffset = 0;
    // Drilling cycles: R and Z as last given (mm, program frame), Q, and G98 or G99.
    float m_cycleR = 0;
    float m_cycleZ = 0;
    float m_cycleQ = 0;
    bool m_returnToInitial = true;
    std::vector<CannedCycle::Step> m_cycleSteps;
    PendingMoves m_moves;
    // Room for the finished moves, touched while the text is read.
    std::optional<GcodeText::ListAhead<CncMove>> m_ahead;
    int m_plane = 0;
    std::int32_t m_tool = 0;
    std::int32_t m_savedTool = 0;
    bool m_laserMode = false;
    bool m_laserOn = false;
    std::int32_t m_toolpath = 0;
    // First state and first move of the current toolpath.
    std::size_t m_toolpathFirstState = 0;
    std::size_t m_toolpathFirstMove = 0;
    bool m_toolpathRotary = false;
    // A read that only counts its moves and kept arcs, for countMoves().
    bool m_countOnly = false;
    // A read that stops once the split's lengths are counted, for countMoves().
    bool m_lengthsOnly = false;
    Counts m_counts;
    // The moves had their room from a count: each is made as it comes.
    bool m_makeNow = false;
    // Arcs and rotary pairs of this many pieces or more are kept whole (mode 1).
    std::size_t m_wholeArcPieces = SIZE_MAX;
    std::size_t m_wholeTurnPieces = 0;
    GcodeHeaderRecord m_record;
    std::vector<GcodeWord> m_words;
    std::vector<int> m_codes;
};

} // namespace gcode
