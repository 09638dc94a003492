// The program reader: G-code text into the straight moves of a CNC record.

#include "CNC.h"

#include "../text/GcodeError.h"
#include "../header/GcodeHeader.h"
#include "../header/internal/HeaderFields.h"
#include "internal/CannedCycle.h"
#include "internal/CncSteps.h"
#include "../internal/GcodeKeys.h"
#include "internal/GcodeText.h"
#include "internal/GcodeWords.h"
#include "internal/LinePipeline.h"
#include "internal/ListAhead.h"
#include "internal/Log.h"

#include <platform/LargePages.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace gcode {

namespace {

constexpr float kDegToRad = float(kPi / 180.0);

using Point = std::array<float, 3>;

constexpr std::size_t kMaxSkipNotes = 100;

// Move lists smaller than this grow as they are read; larger ones take room projected from
// the share of the text read, so that the moves waiting to be made and the finished list are
// not held side by side at the end.
constexpr std::size_t kSmallestRoom = std::size_t(1) << 20;
// Full blocks of moves that may wait for the room's touching (an eighth of a megabyte each).
constexpr std::size_t kMostWaitingBlocks = 16;

// A word whose number does not convert: the line is skipped, the program read on.
struct BadWord
{
    std::string why;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Motions of the reader: G0..G3 and the drilling cycles by their numbers.
constexpr int kNoMotion = -1;

// Integer of a run of digits; "stoi argument out of range" beyond int.
int digitsValue(std::string_view digits, std::int64_t line)
{
    return digits.empty() ? 0 : GcodeText::intOrThrow(digits, line);
}

// Header integers: missing or empty is 0, anything else must start with a number.
int headerInt(const GcodeHeaderRecord &record, std::string_view key, std::int64_t line)
{
    const std::string *value = record.field(key);
    if (!value || value->empty())
        return 0;
    return GcodeText::intOrThrow(*value, line);
}

// Header floats never fail: what does not give a usable number gives the default.
float headerFloat(const GcodeHeaderRecord &record, std::string_view key, float fallback)
{
    const std::string *value = record.field(key);
    float result = 0;
    if (!value || GcodeText::toFloat(*value, result) != GcodeText::Conversion::Ok ||
        !std::isfinite(result) || std::fabs(result) > GcodeText::kMaxCoordinate)
        return fallback;
    return result;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The words of one program line.
class ProgramLine
{
public:
    // `codes` is storage the reader keeps between lines, so a line costs no allocation.
    // Throws BadWord for a number beyond float, GcodeError for a G, M or T beyond int.
    ProgramLine(const std::vector<GcodeWord> &words, std::int64_t line, std::vector<int> &codes)
        : m_words(words), m_line(line), m_codes(codes)
    {
        m_codes.clear();
        m_whole.reset();
        for (const GcodeWord &word : m_words) {
            const bool code = word.letter == 'G' || word.letter == 'M' || word.letter == 'T';
            if (code && std::fabs(word.value) > double(INT_MAX))
                throw GcodeError(std::string(GcodeKeys::kIntOutOfRange), m_line);
            if (!code && std::fabs(word.value) > double(std::numeric_limits<float>::max()))
                throw BadWord{GcodeText::floatRangeText(word.letter)};
            if (word.letter != 'G')
                continue;
            const int tenths = GcodeText::codeTenths(word.value);
            m_codes.push_back(tenths);
            if (tenths >= 0 && tenths % 10 == 0 && std::size_t(tenths / 10) < m_whole.size())
                m_whole.set(std::size_t(tenths / 10));
        }
    }

    // G<number> exactly (G92 is not G92.1).
    bool hasG(int number) const { return hasCode(number * 10); }
    // A G code in tenths: 921 for G92.1.
    bool hasCode(int tenths) const
    {
        if (tenths >= 0 && tenths % 10 == 0 && std::size_t(tenths / 10) < m_whole.size())
            return m_whole.test(std::size_t(tenths / 10));
        return std::find(m_codes.begin(), m_codes.end(), tenths) != m_codes.end();
    }
    // G codes in tenths, -1 for what is none.
    const std::vector<int> &codes() const { return m_codes; }
    bool hasM(int number) const
    {
        for (const GcodeWord &word : m_words)
            if (word.letter == 'M' && word.value == number)
                return true;
        return false;
    }

    // The value of the first word with `letter`; false when it has none.
    bool value(char letter, float &result) const
    {
        for (const GcodeWord &word : m_words) {
            if (word.letter == letter) {
                result = float(word.value);
                return true;
            }
        }
        return false;
    }
    bool has(char letter) const
    {
        for (const GcodeWord &word : m_words)
            if (word.letter == letter)
                return true;
        return false;
    }
    // A coordinate: as value(), refusing what lies beyond every machine.
    bool coordinate(char letter, float &result) const
    {
        if (!value(letter, result))
            return false;
        if (std::fabs(result) > GcodeText::kMaxCoordinate)
            throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange) + " (" + letter + ")",
                             m_line);
        return true;
    }
    bool anyAxis() const
    {
        return has('X') || has('Y') || has('Z') || has('A') || has('B') || has('C');
    }

private:
    const std::vector<GcodeWord> &m_words;
    std::int64_t m_line;
    std::vector<int> &m_codes;
    // The whole G codes of the line below 128, the ones a line is asked about most.
    std::bitset<128> m_whole;
};

// Turns a program point into the stock's frame: about X by -A, about Y by B, about Z by C.
Point turned(const Point &p, float a, float b, float c)
{
    // Most programs never turn: skip the six trigonometric calls, which give the same point.
    if (a == 0 && b == 0 && c == 0)
        return p;
    const float ra = a * kDegToRad;
    const float rb = b * kDegToRad;
    const float rc = c * kDegToRad;
    const float y1 = p[1] * std::cos(ra) + p[2] * std::sin(ra);
    const float z1 = -p[1] * std::sin(ra) + p[2] * std::cos(ra);
    const float x2 = p[0] * std::cos(rb) + z1 * std::sin(rb);
    const float z2 = -p[0] * std::sin(rb) + z1 * std::cos(rb);
    const float x3 = x2 * std::cos(rc) - y1 * std::sin(rc);
    const float y3 = x2 * std::sin(rc) + y1 * std::cos(rc);
    return {x3, y3, z2};
}

// The moves of a read as they come, made into the CNC's moves in blocks, as far as the room
// claimed for them allows, and at the end: the list never copies itself as it grows. A move
// keeps its end point and line; what runs of moves share (angles, tool, toolpath, power,
// motion, flags) is kept once per run, so the list holds a fraction of the finished moves'
// memory until then. Moves made during the read are placed on the stock as it was then known;
// the end places them again where that changed, or takes the placement back for the rotary
// split.
class PendingMoves
{
public:
    struct State
    {
        Point angles{};
        // Line of the first move of the state; a move stores its line as an offset from it.
        std::uint64_t firstLine = 0;
        std::int32_t tool = 0;
        std::int32_t toolpath = 0;
        float power = 0;
        // A CncMotion.
        std::uint8_t command = 0;
        std::uint8_t flags = 0;

        bool sharedWith(const State &other) const
        {
            return angles == other.angles && tool == other.tool &&
                   toolpath == other.toolpath && power == other.power &&
                   command == other.command && flags == other.flags;
        }
    };
    enum Flag : std::uint8_t
    {
        LaserMode = 1,
        LaserOn = 2,
        RotaryToolpath = 4,
        Machine = 8
    };

    // Moves made so far, the last ones of the list.
    std::size_t made() const { return m_made; }
    // Moves pushed, made ones included.
    std::size_t size() const { return m_size; }
    // Blocks of moves not made yet, the one filling included.
    std::size_t waitingBlocks() const { return m_blocks.size(); }

    // Index of the next state: states from it on belong to moves pushed from now on.
    std::size_t startRun()
    {
        m_reusable = m_states.size();
        return m_reusable;
    }
    // Sets the rotary toolpath flag on the states from index `firstState` on and on the made
    // moves of `moves` from move `firstMove` (counted as size() counts) on.
    void flagRotaryFrom(std::size_t firstState, std::size_t firstMove, std::vector<CncMove> &moves)
    {
        for (std::size_t i = firstState; i < m_states.size(); ++i)
            m_states[i].flags |= RotaryToolpath;
        const std::size_t base = moves.size() - m_made;
        for (std::size_t i = base + std::min(firstMove, m_made); i < moves.size(); ++i)
            moves[i].rotaryToolpath = true;
    }
    // True when the move filled a large block: makeFull() may take it now.
    bool push(const State &state, const Point &position, std::uint64_t line)
    {
        const std::uint32_t index = stateFor(state, line);
        if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
            startBlock();
            // Every state a move of this block takes is one of the last few there are now,
            // or one made later in the block.
            m_blockBases.push_back(m_states.size() > kRecentStates
                                       ? std::uint32_t(m_states.size() - kRecentStates - 1)
                                       : 0);
        }
        std::vector<Record> &block = m_blocks.back();
        block.push_back(Record{position, std::uint16_t(index - m_blockBases.back()),
                               std::uint16_t(line - m_states[index].firstLine)});
        ++m_size;
        return block.size() == kBlock && block.capacity() == kBlock;
    }

    // Makes the full blocks into moves at the end of `moves`, oldest first, while `moves`
    // stays within `room` elements; placed by `placement`.
    void makeFull(std::vector<CncMove> &moves, std::size_t room, const Placement &placement)
    {
        std::size_t full = 0;
        std::size_t length = moves.size();
        for (; full < m_blocks.size(); ++full) {
            const std::vector<Record> &block = m_blocks[full];
            if (block.size() < block.capacity() || length + block.size() > room)
                break;
            length += block.size();
        }
        if (full == 0)
            return;
        if (m_made > 0 && !samePlacement(placement, m_placement))
            m_placementChanged = true;
        m_placement = placement;
        for (std::size_t i = 0; i < full; ++i) {
            make(m_blocks[i], m_blockBases[i], moves, &placement);
            m_made += m_blocks[i].size();
        }
        // A block made keeps its touched memory for the next moves; the one touched ahead is
        // not needed while blocks are made as they fill.
        if (m_blocks[full - 1].capacity() == kBlock) {
            m_spare.swap(m_blocks[full - 1]);
            m_spare.clear();
        }
        m_blocks.erase(m_blocks.begin(), m_blocks.begin() + std::ptrdiff_t(full));
        m_blockBases.erase(m_blockBases.begin(), m_blockBases.begin() + std::ptrdiff_t(full));
        dropNextBlock();
    }

    // Appends every move to `moves` and empties the list, a block at a time. With
    // `placement` the moves come out finished: placed on the stock, with their local
    // positions and start flags (what a program without rotary split needs); without it,
    // positions are as read and the rest is left to the caller.
    void moveInto(std::vector<CncMove> &moves, const Placement *placement)
    {
        const std::size_t base = moves.size() - m_made;
        if (!placement) {
            for (std::size_t i = base; i < moves.size(); ++i) {
                CncMove &move = moves[i];
                move.position = move.localPosition;
                move.localPosition = {};
                move.startsCut = false;
            }
        } else if (m_placementChanged || !samePlacement(*placement, m_placement)) {
            for (std::size_t i = base; i < moves.size(); ++i)
                moves[i].position = placement->apply(moves[i].localPosition);
        }
        // Blocks not holding moves go before the room for the rest is taken.
        dropNextBlock();
        std::vector<Record>().swap(m_spare);
        GcodeText::reserveOnLargePages(moves, moves.size() + m_size - m_made);
        for (std::size_t i = 0; i < m_blocks.size(); ++i) {
            make(m_blocks[i], m_blockBases[i], moves, placement);
            std::vector<Record>().swap(m_blocks[i]);
        }
        m_blocks.clear();
        m_blockBases.clear();
        m_states.clear();
        m_reusable = 0;
        m_size = 0;
        m_made = 0;
        m_placementChanged = false;
        m_previousCuts = false;
        m_previousTool = 0;
    }

private:
    // Sixteen bytes: a program read whole waits in these beside the finished moves at the
    // end. The state is counted from its block's base, the line from the state's first.
    struct Record
    {
        Point position{};
        std::uint16_t state = 0;
        std::uint16_t lineOffset = 0;
    };

    // Bit for bit: a shift by -0 leaves -0 where one by +0 gives +0.
    static bool samePlacement(const Placement &a, const Placement &b)
    {
        return a.kind == b.kind && std::memcmp(a.at.data(), b.at.data(), sizeof a.at) == 0;
    }

    void make(const std::vector<Record> &block, std::uint32_t stateBase,
              std::vector<CncMove> &moves, const Placement *placement)
    {
        for (const Record &r : block) {
            const State &state = m_states[stateBase + r.state];
            CncMove &move = moves.emplace_back();
            move.command = static_cast<CncMotion>(state.command);
            move.a = state.angles[0];
            move.b = state.angles[1];
            move.c = state.angles[2];
            move.toolNumber = state.tool;
            move.sourceLine = state.firstLine + r.lineOffset;
            move.toolpathNumber = state.toolpath;
            move.laserMode = (state.flags & LaserMode) != 0;
            move.laserOn = (state.flags & LaserOn) != 0;
            move.rotaryToolpath = (state.flags & RotaryToolpath) != 0;
            move.machineCoordinates = (state.flags & Machine) != 0;
            move.power = state.power;
            if (!placement) {
                move.position = r.position;
                continue;
            }
            move.localPosition = r.position;
            move.position = placement->apply(r.position);
            // A cut opens where a cutting motion follows another tool or no cutting motion.
            const bool cuts = state.command != 0;
            move.startsCut = cuts && state.tool > 0 &&
                             (moves.size() == 1 || m_previousTool != state.tool || !m_previousCuts);
            m_previousCuts = cuts;
            m_previousTool = state.tool;
        }
    }

    // Small programs take small blocks; large ones blocks of a fixed size, the next of which
    // is touched on a thread of its own while this one fills: the first touch of fresh memory
    // costs more than the records written to it on some systems.
    void startBlock()
    {
        if (m_spare.capacity() == kBlock) {
            m_blocks.push_back(std::move(m_spare));
            m_spare = std::vector<Record>();
            return;
        }
        if (m_nextTouch) {
            m_nextTouch->stop();
            m_nextTouch.reset();
            m_blocks.push_back(std::move(m_nextBlock));
            m_nextBlock = std::vector<Record>();
        } else {
            GcodeText::reserveOnLargePages(
                m_blocks.emplace_back(), std::clamp<std::size_t>(m_size, kFirstBlock, kBlock),
                false);
        }
        if (m_blocks.back().capacity() < kBlock)
            return;
        GcodeText::reserveOnLargePages(m_nextBlock, kBlock, false);
        m_nextTouch.emplace(m_nextBlock.data(), kBlock * sizeof(Record));
    }
    void dropNextBlock()
    {
        m_nextTouch.reset();
        std::vector<Record>().swap(m_nextBlock);
    }

    // The index of a state equal to `state` among the last few that can take a move of
    // `line`; a new state when there is none.
    std::uint32_t stateFor(const State &state, std::uint64_t line)
    {
        const std::size_t count = m_states.size();
        for (std::size_t i = count; i > m_reusable && i + kRecentStates > count; --i) {
            const State &recent = m_states[i - 1];
            if (recent.sharedWith(state) && line - recent.firstLine <= kMaxLineOffset)
                return std::uint32_t(i - 1);
        }
        // More states than 32 bits count need more moves than any memory holds; refuse
        // rather than wrap.
        if (count > UINT32_MAX)
            throw GcodeError(std::string(GcodeKeys::kTooManyMoves), std::int64_t(line));
        GcodeText::growOnLargePages(m_states);
        m_states.push_back(state);
        m_states.back().firstLine = line;
        return std::uint32_t(count);
    }

    static constexpr std::size_t kFirstBlock = 256;
    // An eighth of a megabyte of records: with room claimed, the filling block, its spare and
    // the one touched ahead are what the moves cost beyond the finished list.
    static constexpr std::size_t kBlock = (std::size_t(1) << 17) / sizeof(Record);
    // Arcs and straight moves take turns: a few recent states are looked at, not only the
    // last.
    static constexpr std::size_t kRecentStates = 4;
    // A state serves the moves of this many lines after its first; a later one takes a new
    // state (one per 65536 lines at most).
    static constexpr std::uint64_t kMaxLineOffset = UINT16_MAX;
    static_assert(kBlock + kRecentStates + 1 <= UINT16_MAX + 1,
                  "a block's states are counted in sixteen bits");
    std::vector<std::vector<Record>> m_blocks;
    // The state index each block's records count from.
    std::vector<std::uint32_t> m_blockBases;
    // The block after the last one, being touched; empty while the blocks are small.
    std::vector<Record> m_nextBlock;
    std::optional<LargePages::BackgroundTouch> m_nextTouch;
    // A made block's memory, for the next block.
    std::vector<Record> m_spare;
    std::vector<State> m_states;
    // States before this index belong to an earlier run and are not reused.
    std::size_t m_reusable = 0;
    std::size_t m_size = 0;
    // Moves made before moveInto(), the last ones of the list, and how they were placed.
    std::size_t m_made = 0;
    Placement m_placement;
    bool m_placementChanged = false;
    // The move made last, for the start flags.
    bool m_previousCuts = false;
    std::int32_t m_previousTool = 0;
};

class Reader
{
public:
    Reader(CNC &cnc, int mode, LineFollower *follower)
        : m_cnc(cnc), m_mode(mode), m_follower(follower)
    {
    }

    void read(std::istream &in);

private:
    void readLines(std::istream &in);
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
    bool arcPoints(const ProgramLine &words, int motion, const Point &target,
                   std::vector<Point> &points) const;
    void makePending();
    void finish();

    CNC &m_cnc;
    int m_mode;
    LineFollower *m_follower;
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
    GcodeHeaderRecord m_record;
    std::vector<Point> m_points;
    std::vector<GcodeWord> m_words;
    std::vector<int> m_codes;
};

// "NAME|key=value|..." of a header line whose record prefix is `prefixLength` long; a trailing
// "\r" of a CR-LF file is no part of the last value.
std::string_view recordText(std::string_view line, std::size_t prefixLength)
{
    std::string_view rest = line.substr(prefixLength);
    if (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    return rest;
}

void Reader::read(std::istream &in)
{
    m_ahead.emplace(m_cnc.moves, GcodeText::remainingBytes(in), kSmallestRoom);
    try {
        readLines(in);
    } catch (...) {
        // A refused program keeps what was read before the line that refused it.
        m_ahead->settle(m_moves.size());
        m_moves.moveInto(m_cnc.moves, nullptr);
        throw;
    }
    m_ahead->settle(m_moves.size());
    finish();
}

void Reader::readLines(std::istream &in)
{
    GcodeText::LinePipeline lines(in, m_follower);
    GcodeText::LinePipeline::Line line;
    while (lines.next(line)) {
        ++m_line;
        m_ahead->progress(line.start, m_moves.size());
        m_piped = &line;
        if (readLine(line))
            continue;
        // The follower reads on to the end of the text.
        if (m_follower)
            while (lines.next(line))
                ;
        break;
    }
}

bool Reader::readLine(const GcodeText::LinePipeline::Line &piped)
{
    const std::string_view line = piped.text;
    if (line.empty())
        return true;
    if (piped.truncated) {
        qCWarning(lcGcodeReader).nospace()
            << "line " << m_line << " of " << m_cnc.sourceName.c_str()
            << " is longer than the reader takes; skipped";
        return true;
    }
    // Records, the thumbnail and tool comments start with one of these (comments after
    // blanks); any other line is a program line.
    const char first = line.front();
    if (first != ';' && first != '@' && first != '(' && first != ' ' && first != '\t' &&
        first != '\r' && first != '\n') {
        programLineOrSkip();
        return true;
    }
    if (GcodeText::startsWith(line, GcodeKeys::kThumbnailBegin))
        return false;
    const std::size_t semicolonPrefix = GcodeKeys::kRecordPrefix.size();
    if (GcodeText::startsWith(line, GcodeKeys::kOriginLine))
        headerOrigin(recordText(line, semicolonPrefix));
    else if (GcodeText::startsWith(line, GcodeKeys::kOriginLine.substr(1)))
        headerOrigin(recordText(line, semicolonPrefix - 1));
    else if (GcodeText::startsWith(line, GcodeKeys::kStockLine))
        headerStock(recordText(line, semicolonPrefix));
    else if (GcodeText::startsWith(line, GcodeKeys::kStockLine.substr(1)))
        headerStock(recordText(line, semicolonPrefix - 1));
    else if (GcodeText::startsWith(line, GcodeKeys::kToolLine))
        headerTool(recordText(line, semicolonPrefix));
    else if (toolComment(line))
        return true;
    else if (GcodeText::startsWith(line, GcodeKeys::kToolpathStartLine))
        headerToolpathStart(recordText(line, semicolonPrefix));
    else
        programLineOrSkip();
    return true;
}

void Reader::headerOrigin(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    m_cnc.origin = {headerFloat(m_record, GcodeKeys::kFieldX, 0), headerFloat(m_record, GcodeKeys::kFieldY, 0),
                    headerFloat(m_record, GcodeKeys::kFieldZ, 0)};
    m_cnc.hasOrigin = true;
}

void Reader::headerStock(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    const float length = headerFloat(m_record, GcodeKeys::kFieldLength, 0);
    float width = headerFloat(m_record, GcodeKeys::kFieldWidth, 0);
    float height = headerFloat(m_record, GcodeKeys::kFieldHeight, 0);
    const float diameter = headerFloat(m_record, GcodeKeys::kFieldDiameter, 0);
    const std::string *id = m_record.field(GcodeKeys::kFieldId);
    const bool cylinder = m_cnc.cylinderStock || (id && lowered(*id) == GcodeKeys::kStockCylinder);
    m_cnc.isCylinder = cylinder;
    if (cylinder && diameter > 0) {
        width = diameter;
        height = diameter;
    }
    m_cnc.stockBox.valid = true;
    m_cnc.stockBox.min = {0, 0, 0};
    m_cnc.stockBox.max = m_cnc.yUp ? Point{length, height, width} : Point{length, width, height};
    m_cnc.hasStock = true;
}

void Reader::headerTool(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    CncTool tool;
    tool.number = headerInt(m_record, GcodeKeys::kFieldNumber, m_line);
    if (const std::string *id = m_record.field(GcodeKeys::kFieldId))
        tool.id = *id;
    if (const std::string *name = m_record.field(GcodeKeys::kFieldName))
        tool.name = *name;
    if (const std::string *type = m_record.field(GcodeKeys::kFieldType))
        tool.type = lowered(*type);
    tool.handleDiameter = headerFloat(m_record, GcodeKeys::kFieldHandleDiameter, 0);
    tool.stickLength = headerFloat(m_record, GcodeKeys::kFieldStickLength, 0);
    tool.shoulderLength = headerFloat(m_record, GcodeKeys::kFieldShoulderLength, 0);
    tool.fluteLength = headerFloat(m_record, GcodeKeys::kFieldFluteLength, 0);
    tool.diameter = headerFloat(m_record, GcodeKeys::kFieldDiameter, 0);
    tool.tipDiameter = headerFloat(m_record, GcodeKeys::kFieldTipDiameter, tool.diameter);
    tool.cornerRadius = headerFloat(m_record, GcodeKeys::kFieldCornerRadius, 0);
    tool.angle = headerFloat(m_record, GcodeKeys::kFieldAngle, 0);
    tool.halfAngle = headerFloat(m_record, GcodeKeys::kFieldHalfAngle, 0);
    tool.buildToolProfile();
    m_cnc.toolIndex[tool.number] = m_cnc.tools.size();
    m_cnc.tools.push_back(std::move(tool));
}

void Reader::headerToolpathStart(std::string_view fields)
{
    HeaderFields::splitRecord(fields, m_record);
    m_toolpath = headerInt(m_record, GcodeKeys::kFieldToolpathNumber, m_line);
    m_toolpathFirstState = m_moves.startRun();
    m_toolpathFirstMove = m_moves.size();
    m_toolpathRotary = false;
}

// The value after the first " KEY=" that has one; false when none has.
bool commentValue(std::string_view text, std::string_view key, std::int64_t line, float &value)
{
    const std::string pattern = " " + std::string(key) + "=";
    for (std::size_t at = text.find(pattern); at != std::string_view::npos;
         at = text.find(pattern, at + 1)) {
        const std::string_view run = GcodeText::numberRun(text, at + pattern.size());
        if (run.empty())
            continue;
        value = GcodeText::floatOrThrow(run, line);
        return true;
    }
    return false;
}

bool Reader::toolComment(std::string_view raw)
{
    const std::string_view text = GcodeText::trimBlanks(raw);
    if (text.size() <= 3 || text[0] != '(')
        return false;
    std::size_t at = 1;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at + 1 >= text.size() || text[at] != 'T' || !isDigit(text[at + 1]))
        return false;
    std::size_t end = at + 1;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    float diameter = 0;
    if (!commentValue(text, "D", m_line, diameter) || !(diameter > 0))
        return false;
    const int number = digitsValue(text.substr(at + 1, end - at - 1), m_line);

    CncTool tool;
    tool.number = number;
    tool.id = "T" + std::to_string(number);
    const std::size_t close = text.rfind(')');
    tool.name = std::string(GcodeText::trimBlanks(text.substr(
        1, close == std::string_view::npos || close == 0 ? std::string_view::npos : close - 1)));
    tool.diameter = diameter;
    commentValue(text, "SD", m_line, tool.handleDiameter);
    // TD0 is a sharp bit, not a missing tip.
    if (!commentValue(text, "TD", m_line, tool.tipDiameter) || !(tool.tipDiameter >= 0))
        tool.tipDiameter = diameter;
    commentValue(text, "FL", m_line, tool.fluteLength);
    commentValue(text, "SL", m_line, tool.shoulderLength);
    commentValue(text, "BL", m_line, tool.stickLength);
    if (!(tool.stickLength > 0))
        tool.stickLength = tool.shoulderLength > 0 ? tool.shoulderLength : tool.fluteLength;
    tool.type = parseToolKind(text);
    tool.buildToolProfile();
    if (!m_cnc.toolIndex.count(number)) {
        m_cnc.toolIndex[number] = m_cnc.tools.size();
        m_cnc.tools.push_back(std::move(tool));
    }
    return true;
}

void Reader::programLineOrSkip()
{
    try {
        programLine();
    } catch (const BadWord &bad) {
        ++m_cnc.skippedLines;
        if (m_cnc.notes.size() < kMaxSkipNotes)
            m_cnc.notes.push_back("line " + std::to_string(m_line) + ": skipped: " + bad.why);
        qCWarning(lcGcodeReader).nospace() << "line " << m_line << " of "
                                           << m_cnc.sourceName.c_str() << ": " << bad.why.c_str()
                                           << "; skipped";
    }
}

void Reader::programLine()
{
    if (!m_piped->split)
        throw BadWord{GcodeText::faultText(m_piped->fault)};
    m_words.assign(m_piped->words, m_piped->words + m_piped->wordCount);
    if (m_words.empty())
        return;
    const ProgramLine words(m_words, m_line, m_codes);

    for (const GcodeWord &word : m_words) {
        if (word.letter == 'T') {
            m_tool = int(word.value);
            m_laserMode = false;
            m_laserOn = false;
            break;
        }
    }
    if (words.hasM(321)) {
        if (!m_laserMode)
            m_savedTool = m_tool;
        m_cnc.ensureLaserTool();
        m_tool = GcodeKeys::kLaserToolNumber;
        m_laserMode = true;
        m_laserOn = false;
    }
    if (m_laserMode) {
        if (words.hasM(3))
            m_laserOn = true;
        if (words.hasM(5))
            m_laserOn = false;
    }
    if (words.hasM(322)) {
        if (m_tool == GcodeKeys::kLaserToolNumber)
            m_tool = m_savedTool;
        m_laserMode = false;
        m_laserOn = false;
    }
    m_unit = float(GcodeText::unitScaleAfter(m_words, double(m_unit)));
    for (const int code : words.codes()) {
        if (code == 900)
            m_absolute = true;
        else if (code == 910)
            m_absolute = false;
        else if (code == 980 || code == 990)
            m_returnToInitial = code == 980;
        const int offset = GcodeText::workOffsetIndex(code);
        if (offset >= 0)
            m_workOffset = std::size_t(offset);
    }
    if (words.hasG(17))
        m_plane = 0;
    else if (words.hasG(18))
        m_plane = 1;
    else if (words.hasG(19))
        m_plane = 2;

    if (words.has('A')) {
        m_cnc.rotary = true;
        if (!m_toolpathRotary) {
            m_toolpathRotary = true;
            m_moves.flagRotaryFrom(m_toolpathFirstState, m_toolpathFirstMove, m_cnc.moves);
        }
    }

    // Words that take axis words without being a motion: G92 shifts the coordinates, G10
    // sets offsets, G4 dwells. G28 and G30 run to their point at rapid and leave the motion
    // mode as it was; the home leg after it is unknown here.
    if (words.hasG(92) || words.hasCode(921) || words.hasCode(922) || words.hasCode(923)) {
        setCoordinateShift(words);
        return;
    }
    if (words.hasG(10)) {
        setWorkOffset(words);
        return;
    }
    if (words.hasG(4))
        return;
    if (words.hasG(28) || words.hasG(30)) {
        if (words.has('X') || words.has('Y') || words.has('Z'))
            makeMoves(words, 0);
        return;
    }

    static constexpr int kMotions[] = {0, 1, 2, 3, 73, 81, 82, 83, 84, 85, 86, 87, 88, 89};
    bool given = false;
    // G80 ends a cycle; a motion on its line starts anew.
    if (words.hasG(80))
        m_motion = kNoMotion;
    for (const int motion : kMotions) {
        if (words.hasG(motion)) {
            m_motion = motion;
            given = true;
            break;
        }
    }
    if (m_motion == kNoMotion)
        return;
    if (CannedCycle::isCycleMode(m_motion)) {
        drillCycle(words);
        return;
    }
    if (given || words.anyAxis())
        makeMoves(words, m_motion);
}

// G92 X.. makes the current point read as the given value from now on; G92.1 drops the shift
// and forgets it, G92.2 drops it, G92.3 brings back the last one set.
void Reader::setCoordinateShift(const ProgramLine &words)
{
    if (words.hasCode(921) || words.hasCode(922)) {
        m_shift = {0, 0, 0};
        if (words.hasCode(921))
            m_savedShift = m_shift;
        return;
    }
    if (words.hasCode(923)) {
        m_shift = m_savedShift;
        return;
    }
    static constexpr char kAxes[3] = {'X', 'Y', 'Z'};
    for (std::size_t i = 0; i < 3; ++i) {
        float v = 0;
        if (words.coordinate(kAxes[i], v))
            m_shift[i] = m_last[i] - m_workOffsets[m_workOffset][i] - v * m_unit;
    }
    m_savedShift = m_shift;
}

// G10 L2 Pn sets the origin of work offset n (1..9: G54..G59.3, 0: the one in force); L20
// sets it so that the tool reads as the given values there.
void Reader::setWorkOffset(const ProgramLine &words)
{
    float l = 0;
    float p = 0;
    if (!words.value('L', l) || (l != 2 && l != 20) || !words.value('P', p))
        return;
    const int number = int(std::lround(p));
    if (number < 0 || number > int(m_workOffsets.size()))
        return;
    Point &offset = m_workOffsets[number == 0 ? m_workOffset : std::size_t(number - 1)];
    static constexpr char kAxes[3] = {'X', 'Y', 'Z'};
    for (std::size_t i = 0; i < 3; ++i) {
        float v = 0;
        if (words.coordinate(kAxes[i], v))
            offset[i] = l == 2 ? v * m_unit : m_last[i] - m_shift[i] - v * m_unit;
    }
}

// An absolute program coordinate in the frame of the moves.
float Reader::framed(std::size_t axis, float value, bool machine) const
{
    return machine ? value : value + m_workOffsets[m_workOffset][axis] + m_shift[axis];
}

void Reader::pushMove(int command, const Point &position, const Point &angles, bool machine,
                      float power)
{
    PendingMoves::State state;
    state.command = std::uint8_t(command);
    state.angles = angles;
    state.tool = m_tool;
    state.toolpath = m_toolpath;
    state.flags = std::uint8_t((m_laserMode ? PendingMoves::LaserMode : 0) |
                               (m_laserOn ? PendingMoves::LaserOn : 0) |
                               (m_toolpathRotary ? PendingMoves::RotaryToolpath : 0) |
                               (machine ? PendingMoves::Machine : 0));
    state.power = power;
    const Point turnedPosition = turned(position, angles[0], angles[1], angles[2]);
    m_cnc.bounds.extend(turnedPosition);
    if (m_moves.push(state, turnedPosition, std::uint64_t(m_line)))
        makePending();
}

// The pending moves the room claimed for the moves can take now.
void Reader::makePending()
{
    // Moves waiting for room that is claimed but not yet touched hold memory beside it: past a
    // few blocks the touching thread, which a loaded machine starves, is left behind.
    if (m_moves.waitingBlocks() > kMostWaitingBlocks &&
        m_ahead->writable() < m_cnc.moves.size() + m_moves.size() - m_moves.made())
        m_ahead->stopTouching();
    const std::size_t room = m_ahead->writable();
    if (room > m_cnc.moves.size())
        m_moves.makeFull(m_cnc.moves, room, placementOf(m_cnc));
}

void Reader::makeMoves(const ProgramLine &words, int motion)
{
    const bool machine = words.hasG(53);
    Point target = m_last;
    Point angles = m_angles;
    static constexpr char kAxes[3] = {'X', 'Y', 'Z'};
    static constexpr char kRotary[3] = {'A', 'B', 'C'};
    bool rotaryWord = false;
    for (std::size_t i = 0; i < 3; ++i) {
        float v = 0;
        if (words.coordinate(kAxes[i], v)) {
            v *= m_unit;
            target[i] = !m_absolute ? target[i] + v : framed(i, v, machine);
        }
        if (words.coordinate(kRotary[i], v)) {
            angles[i] = m_absolute ? v : angles[i] + v;
            rotaryWord = true;
        }
    }
    // Incremental programs add up: keep the sums inside the same limit as single words.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::fabs(target[i]) > GcodeText::kMaxCoordinate ||
            std::fabs(angles[i]) > GcodeText::kMaxCoordinate)
            throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange), m_line);
    if (rotaryWord)
        m_cnc.hasRotaryWords = true;
    if (words.has('A'))
        m_cnc.rotary = true;

    const int kind = m_laserMode && !m_laserOn && motion == 1 ? 0 : motion;
    float power = 1;
    float s = 0;
    if (words.value('S', s))
        power = std::clamp(s, 0.0f, 1.0f);
    if (kind == 0)
        power = 0;

    m_points.clear();
    if (!(kind == 2 || kind == 3) || !arcPoints(words, kind, target, m_points))
        m_points.assign(1, target);

    const std::size_t n = m_points.size();
    for (std::size_t i = 1; i <= n; ++i) {
        const float t = float(i) / float(n);
        const Point turnedBy{m_angles[0] + (angles[0] - m_angles[0]) * t,
                             m_angles[1] + (angles[1] - m_angles[1]) * t,
                             m_angles[2] + (angles[2] - m_angles[2]) * t};
        pushMove(kind, m_points[i - 1], turnedBy, machine, power);
    }
    m_last = target;
    m_angles = angles;
}

// A drilling cycle line: rapid over the hole, rapid to R, feed to the bottom (in pecks for
// G73 and G83), out to R or the starting level (G99, G98); G91 repeats the hole L times.
void Reader::drillCycle(const ProgramLine &words)
{
    float v = 0;
    bool drills = false;
    if (words.coordinate('R', v)) {
        m_cycleR = v * m_unit;
        drills = true;
    }
    if (words.coordinate('Z', v)) {
        m_cycleZ = v * m_unit;
        drills = true;
    }
    if (words.coordinate('Q', v))
        m_cycleQ = std::fabs(v) * m_unit;
    float x = 0;
    float y = 0;
    const bool hasX = words.coordinate('X', x);
    const bool hasY = words.coordinate('Y', y);
    // Only a line that gives a hole or a level drills; a lone F or S does not.
    if (!(drills || hasX || hasY))
        return;
    const bool machine = words.hasG(53);
    x *= m_unit;
    y *= m_unit;
    float repeats = 1;
    words.value('L', repeats);
    int holes = 1;
    std::size_t pecks = 1;
    CannedCycle::lineBudget(
        m_absolute ? 1 : int(std::clamp(repeats, 0.0f, float(CannedCycle::kMaxRepeats))), holes,
        pecks);
    const double startZ = m_last[2];
    CannedCycle::Hole hole;
    hole.mode = m_motion;
    hole.peck = m_cycleQ;
    if (m_absolute) {
        hole.r = framed(2, m_cycleR, machine);
        hole.bottom = framed(2, m_cycleZ, machine);
    } else {
        hole.r = startZ + double(m_cycleR);
        hole.bottom = hole.r + double(m_cycleZ);
    }
    hole.clear = CannedCycle::clearLevel(m_returnToInitial, startZ, hole.r);
    if (std::fabs(hole.r) > GcodeText::kMaxCoordinate ||
        std::fabs(hole.bottom) > GcodeText::kMaxCoordinate)
        throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange), m_line);

    double holeX = m_last[0];
    double holeY = m_last[1];
    double stepX = 0;
    double stepY = 0;
    if (m_absolute) {
        if (hasX)
            holeX = framed(0, x, machine);
        if (hasY)
            holeY = framed(1, y, machine);
    } else {
        stepX = x;
        stepY = y;
    }
    m_cycleSteps.clear();
    double z = startZ;
    // Below the R plane the tool first rises to it, then travels.
    if (z < hole.r) {
        m_cycleSteps.push_back(CannedCycle::Step{m_last[0], m_last[1], hole.r, false});
        z = hole.r;
    }
    for (int k = 1; k <= holes; ++k) {
        if (!m_absolute) {
            holeX = double(m_last[0]) + k * stepX;
            holeY = double(m_last[1]) + k * stepY;
        }
        if (std::fabs(holeX) > GcodeText::kMaxCoordinate ||
            std::fabs(holeY) > GcodeText::kMaxCoordinate)
            throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange), m_line);
        m_cycleSteps.push_back(CannedCycle::Step{holeX, holeY, z, false});
        CannedCycle::appendHole(hole, holeX, holeY, z, pecks, m_cycleSteps);
        z = hole.clear;
    }
    float s = 0;
    const float power = words.value('S', s) ? std::clamp(s, 0.0f, 1.0f) : 1.0f;
    Point at = m_last;
    for (const CannedCycle::Step &step : m_cycleSteps) {
        const Point p{float(step.x), float(step.y), float(step.z)};
        if (p == at)
            continue;
        pushMove(step.feed ? 1 : 0, p, m_angles, machine, step.feed ? power : 0.0f);
        at = p;
    }
    m_last = at;
}

bool Reader::arcPoints(const ProgramLine &words, int motion, const Point &target,
                       std::vector<Point> &points) const
{
    // The two arc coordinates, their offset letters and the straight axis of each plane.
    static constexpr std::size_t kFirst[3] = {0, 0, 1};
    static constexpr std::size_t kSecond[3] = {1, 2, 2};
    static constexpr std::size_t kStraight[3] = {2, 1, 0};
    static constexpr char kFirstOffset[3] = {'I', 'I', 'J'};
    static constexpr char kSecondOffset[3] = {'J', 'K', 'K'};
    const int plane = m_plane;
    const std::size_t f = kFirst[plane];
    const std::size_t s = kSecond[plane];
    const std::size_t k = kStraight[plane];
    const bool positive = (motion == 2 && plane == 1) || (motion == 3 && plane != 1);
    float o1 = 0;
    float o2 = 0;
    const bool has1 = words.coordinate(kFirstOffset[plane], o1);
    const bool has2 = words.coordinate(kSecondOffset[plane], o2);
    double c1 = 0;
    double c2 = 0;
    float r = 0;
    if (has1 || has2) {
        c1 = double(m_last[f]) + double(o1 * m_unit);
        c2 = double(m_last[s]) + double(o2 * m_unit);
    } else if (words.coordinate('R', r)) {
        // The centre lies on the chord's bisector: left of the chord for a positive turn,
        // right for a negative one; a negative radius asks for the longer arc.
        const double radiusWord = double(r) * double(m_unit);
        const double d1 = double(target[f]) - double(m_last[f]);
        const double d2 = double(target[s]) - double(m_last[s]);
        const double chord = std::hypot(d1, d2);
        const double half = chord / 2;
        const double rr = std::fabs(radiusWord);
        if (!(chord > 1e-5) || rr < half - 1e-4)
            return false;
        const double rise = std::sqrt(std::max(0.0, rr * rr - half * half));
        const bool left = positive == (radiusWord > 0);
        const double side = left ? 1.0 : -1.0;
        c1 = double(m_last[f]) + d1 / 2 - side * rise * d2 / chord;
        c2 = double(m_last[s]) + d2 / 2 + side * rise * d1 / chord;
    } else {
        return false;
    }
    const double radius = std::hypot(double(m_last[f]) - c1, double(m_last[s]) - c2);
    if (!(radius > 1e-5))
        return false;
    const double startAngle = std::atan2(double(m_last[s]) - c2, double(m_last[f]) - c1);
    const double endAngle = std::atan2(double(target[s]) - c2, double(target[f]) - c1);
    double sweep = endAngle - startAngle;
    const bool closed = std::hypot(double(target[f]) - double(m_last[f]),
                                   double(target[s]) - double(m_last[s])) <= 1e-5;
    if (closed) {
        sweep = positive ? 2 * kPi : -2 * kPi;
    } else if (positive) {
        while (sweep <= 0)
            sweep += 2 * kPi;
    } else {
        while (sweep >= 0)
            sweep -= 2 * kPi;
    }
    const double pieces = std::max(
        {std::ceil(std::fabs(sweep) / 0.08726647), std::ceil(std::fabs(sweep) * radius), 1.0});
    const std::size_t n = std::size_t(std::min(pieces, kMaxPieces));
    points.resize(n);
    for (std::size_t i = 1; i <= n; ++i) {
        const double angle = startAngle + sweep * double(i) / double(n);
        Point &p = points[i - 1];
        p[f] = float(c1 + radius * std::cos(angle));
        p[s] = float(c2 + radius * std::sin(angle));
        p[k] = float(double(m_last[k]) +
                     (double(target[k]) - double(m_last[k])) * double(i) / double(n));
    }
    points.back() = target;
    return true;
}

void Reader::finish()
{
    if (!m_cnc.rotary) {
        // Nothing moves after the read: the moves are finished as they are made.
        const Placement placement = placementOf(m_cnc);
        m_moves.moveInto(m_cnc.moves, &placement);
        placeBounds(m_cnc);
        return;
    }
    m_moves.moveInto(m_cnc.moves, nullptr);
    if (m_mode == 1)
        splitRotaryInPlace(m_cnc);
    else
        splitRotarySequential(m_cnc);
    m_cnc.bounds = BoundingBox();
    for (const CncMove &move : m_cnc.moves)
        m_cnc.bounds.extend(move.position);
    for (CncMove &move : m_cnc.moves)
        move.localPosition = move.position;
    placeOnStock(m_cnc);
}

// Empties the record for a read, options kept.
void resetForRead(CNC &cnc, const std::string &name)
{
    cnc.sourceName = name;
    cnc.tools.clear();
    cnc.toolIndex.clear();
    cnc.moves.clear();
    cnc.bounds = BoundingBox();
    cnc.stockBox = BoundingBox();
    cnc.hasStock = false;
    cnc.hasOrigin = false;
    cnc.hasRotaryWords = false;
    cnc.skippedLines = 0;
    cnc.notes.clear();
    cnc.isCylinder = cnc.cylinderStock;
    cnc.origin = {0, 0, 0};
}

} // namespace

void parseCncProgram(CNC &cnc, std::istream &in, const std::string &name, int mode)
{
    resetForRead(cnc, name);
    Reader(cnc, mode, nullptr).read(in);
}

void parseCncProgram(CNC &cnc, std::istream &in, const std::string &name, int mode,
                     LineFollower &follower)
{
    resetForRead(cnc, name);
    Reader(cnc, mode, &follower).read(in);
}

} // namespace gcode
