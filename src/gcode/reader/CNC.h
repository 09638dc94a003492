#pragma once

#include "BoundingBox.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MachineVariableTable;

namespace gcode {

// How deep a burning laser marks a simulated stock below the height it runs at: the beam
// runs on the stock's top, where a cutter would remove nothing.
inline constexpr float kLaserMarkDepth = 0.2f;
// The tool number of the laser while M321 holds.
inline constexpr std::int32_t kLaserToolNumber = 321;

// The motion word of a read move.
enum class CncMotion : std::uint8_t
{
    G0,
    G1,
    G2,
    G3
};

// "G0".."G3".
const char *motionWord(CncMotion motion);
// The motion of "G0".."G3"; none for any other word.
std::optional<CncMotion> motionOfWord(std::string_view word);

// One straight segment of a read program, given by its end point; its start is the end of
// the move before it. Millimetres. A program holds millions of these: what changes rarely
// (tool, toolpath, modes) is kept in runs of lines (CncRun, CNC::runOf), the rotary angles,
// zero in most programs, beside the moves only where some are not (CNC::angles), and the point
// relative to the program origin is no field of its own (CNC::localPosition takes the
// placement off).
struct CncMove
{
    CncMove() : laserOn(false), startsCut(false) {}

    // End point turned by the rotary angles and placed on the stock.
    std::array<float, 3> position{};
    // 0..1 (the S word, clamped); 0 for "G0" moves.
    float power = 0;
    // 1-based line of the source that produced the move; the reader refuses a move on a line
    // beyond what 32 bits count. Never less than the line of the move before it.
    std::uint32_t sourceLine = 0;
    // The pieces of a split arc keep G2 or G3.
    CncMotion command = CncMotion::G0;
    bool laserOn : 1;
    // The move opens a run of cutting moves.
    bool startsCut : 1;
};
static_assert(sizeof(CncMove) <= 24, "a read program holds millions of moves");

// A move with its rotary angles (degrees): what the pieces of a move are made from and made
// as, and what CNC::pieceAt gives of a stored move.
struct CncPiece : CncMove
{
    CncPiece() = default;
    CncPiece(const CncMove &move, const std::array<float, 3> &angles)
        : CncMove(move), a(angles[0]), b(angles[1]), c(angles[2])
    {
    }

    std::array<float, 3> angles() const { return {a, b, c}; }

    float a = 0;
    float b = 0;
    float c = 0;
};

// What the moves of consecutive source lines share, from the line `line` on to the next
// run's: these change at a tool or toolpath change, not from move to move, and all moves of
// one line share them.
struct CncRun
{
    std::uint32_t line = 0;
    // 0 before any tool line, 321 while the laser is selected.
    std::int32_t toolNumber = 0;
    std::int32_t toolpathNumber = 0;
    bool laserMode = false;
    // The moves belong to a toolpath in which an A word occurs.
    bool rotaryToolpath = false;
    // The line carried G53.
    bool machineCoordinates = false;

    // The same values, whatever the line.
    bool sameValues(const CncRun &other) const
    {
        return toolNumber == other.toolNumber && toolpathNumber == other.toolpathNumber &&
               laserMode == other.laserMode && rotaryToolpath == other.rotaryToolpath &&
               machineCoordinates == other.machineCoordinates;
    }
};

// An arc that a viewer read keeps whole: its last piece stands in the moves, and its other
// pieces, which differ from it only in position, angles and start flag, are made again when
// the moves are walked (CncPieces); in a program that turns A, cut again as the rotary split
// cut them (CncArcSplit). Points in the program's frame, before any turn. The centre is kept
// as its line gives it, in floats, and made again as the read made it. A program may hold
// many: 40 bytes.
struct CncArc
{
    std::array<float, 3> from{};
    std::array<float, 3> to{};
    // Of offsets (I, J, K): those of the plane's first and second coordinate from `from`, mm.
    // Of a radius word: R, and the millimetres of the unit it was given in.
    float centreFirst = 0;
    float centreSecond = 0;
    // Index of its last piece in the moves (an arc beyond 32 bits of moves is not kept).
    std::uint32_t move = 0;
    // 0: XY, 1: XZ, 2: YZ.
    std::uint8_t plane = 0;
    // Counter-clockwise in the plane's own turn.
    bool positive = false;
    // The rotary angles change along the arc (CNC::arcAngles); else every piece has those of
    // the last.
    bool turns = false;
    // The centre follows from a radius word; else from offsets.
    bool byRadius = false;
};
static_assert(sizeof(CncArc) <= 40, "a program may keep many arcs whole");

// What an arc kept whole adds in a program that turns the A axis: the rotary split cuts the
// pairs of consecutive pieces, from the move before the arc on, into `pieces` pieces in all,
// the last of which is the move kept. Where `paired`, the split starts at the end of the move
// before the arc as it read it (CncPieces::readPoint); else the arc opens the program, its first
// piece is a move of its own before it, and the split starts at the pair of its first two
// pieces. Beside its arc in CNC::arcs: 4 bytes.
struct CncArcSplit
{
    CncArcSplit() : pieces(0), paired(false), skipsFirst(false) {}

    // Below kMaxSplitArcPieces: an arc's pieces and its first pair, each within the reader's
    // limit for one move.
    std::uint32_t pieces : 30;
    bool paired : 1;
    // The split's first piece of the first pair repeats the point before it.
    bool skipsFirst : 1;
};
static_assert(sizeof(CncArcSplit) <= 4, "a turning program may keep many arcs whole");
// An arc split into more pieces than this is not kept whole.
inline constexpr std::size_t kMaxSplitArcPieces = (std::size_t(1) << 30) - 1;

// The rotary angles at the start of a turning arc and as its line gives them at the end.
struct CncArcAngles
{
    std::uint32_t move = 0;
    std::array<float, 3> from{};
    std::array<float, 3> to{};
};

// A pair of moves turned about the A axis that a viewer read keeps whole, as it keeps arcs:
// its last piece stands in the moves, and its other pieces, which differ from it only in
// position, A angle and start flag, are made again when the moves are walked. The pair runs
// from the end of the move before it to its own end, both as the split read them
// (CncPieces::readPoint), and cuts `pieces` pieces. 8 bytes.
struct CncTurn
{
    CncTurn() : pieces(0), skipsFirst(false) {}

    // Index of its last piece in the moves.
    std::uint32_t move = 0;
    // Pieces of the pair after its start (at most the reader's limit for one move).
    std::uint32_t pieces : 31;
    // The start repeats the point before it and is no piece.
    bool skipsFirst : 1;
};
static_assert(sizeof(CncTurn) <= 8, "a turning program may keep many pairs whole");

// Where a pair or arc kept whole starts or ends on move `move`: the point (turned, not placed)
// and A angle the rotary split read there. Only where the move, its placement taken off, does
// not give them back bit for bit (CNC::readPoints).
struct CncReadPoint
{
    std::uint32_t move = 0;
    std::array<float, 3> position{};
    float a = 0;
};

// Where a read puts the program's points on the stock: a shift, with a mirror or an exchange
// of axes; fixed once all moves are read (it may need their extent).
struct Placement
{
    enum class Kind
    {
        // Add `at`.
        Shift,
        // Mirror x and z about `at`, shift y by it.
        Flip,
        // Take `at` off, then exchange y and z.
        YUp
    };
    Kind kind = Kind::Shift;
    std::array<float, 3> at{};

    std::array<float, 3> apply(const std::array<float, 3> &p) const
    {
        switch (kind) {
        case Kind::YUp:
            return {p[0] - at[0], p[2] - at[2], p[1] - at[1]};
        case Kind::Flip:
            return {at[0] - p[0], at[1] + p[1], at[2] - p[2]};
        case Kind::Shift:
            break;
        }
        return {p[0] + at[0], p[1] + at[1], p[2] + at[2]};
    }
    // The point `placed` came from: exact where `at` is 0 on an axis, else within a rounding
    // of the placed coordinate.
    std::array<float, 3> unapply(const std::array<float, 3> &placed) const
    {
        const std::array<float, 3> &q = placed;
        switch (kind) {
        case Kind::YUp:
            return {q[0] + at[0], q[2] + at[1], q[1] + at[2]};
        case Kind::Flip:
            return {at[0] - q[0], q[1] - at[1], at[2] - q[2]};
        case Kind::Shift:
            break;
        }
        return {q[0] - at[0], q[1] - at[1], q[2] - at[2]};
    }
};

// A tool of the program's tool table with its revolution profiles, sampled from the tip
// (height 0) upwards. Lengths mm, angles degrees.
struct CncTool
{
    std::int32_t number = 0;
    std::string id;
    std::string name;
    // Kind word, lower case: "flat end", "ball nose", "engraving", "v-bit",
    // "tapered ball nose"; any other word takes the flat-end shape.
    std::string type;
    float handleDiameter = 0;
    float stickLength = 0;
    float shoulderLength = 0;
    float fluteLength = 0;
    float diameter = 0;
    float tipDiameter = 0;
    float cornerRadius = 0;
    // From the header; the profile does not use it.
    float angle = 0;
    // Cone flank against the axis, of a V tool.
    float halfAngle = 0;
    // The cutting profile ends at the flute length; the outline differs from it only for the
    // tapered ball nose, whose outline shows the whole ball and taper.
    std::vector<float> cuttingRadii;
    std::vector<float> cuttingHeights;
    std::vector<float> outlineRadii;
    std::vector<float> outlineHeights;

    // Refills the four profile vectors from type and dimensions.
    void buildToolProfile();
};

// The kind word of a tool comment: the first known tool name in the lower-cased line;
// "flat end" when there is none. Never "v-bit": V tools of comments are "engraving".
std::string parseToolKind(std::string_view commentLine);

// One G-code program read into straight moves, with its tool table, extent, stock and
// origin from the ";@FNK|" header. Filled by one read on one thread, then only read (from
// any number of threads).
// A program line skipped for a word whose number does not convert: its line and the word.
struct CncSkippedLine
{
    std::int64_t line = 0;
    char letter = 0;
    // The number lay beyond a float; otherwise the letter had none.
    bool outOfRange = false;

    // "invalid stof argument (X)" or "stof argument out of range (X)".
    std::string why() const;
};

// A move made outside a read with its angles and the values of its run, as CNC::appendMoves
// takes them.
struct CncRunMove
{
    CncPiece move;
    CncRun run;
};

// The rotary angles of a list of moves, in step with it: A, and B with C, each beside the
// moves only from where the first of them that is not 0 (all bits clear) comes, those of the
// moves before it 0. A program without rotary words holds none, a four-axis one A alone.
class CncAngles
{
public:
    // Every move's are 0.
    bool empty() const { return m_a.empty() && m_bc.empty(); }
    // Of move `i` (< the moves' count).
    std::array<float, 3> of(std::size_t i) const
    {
        return {a(i), m_bc.empty() ? 0.0f : m_bc[i][0], m_bc.empty() ? 0.0f : m_bc[i][1]};
    }
    float a(std::size_t i) const { return m_a.empty() ? 0.0f : m_a[i]; }
    // Sets those of move `i` of `count` moves; a list made now takes room for `room` moves.
    void set(std::size_t count, std::size_t i, const std::array<float, 3> &value,
             std::size_t room = 0);
    // The lists held follow the moves to `count` moves.
    void resize(std::size_t count);
    void clear()
    {
        m_a.clear();
        m_bc.clear();
    }
    // As held, for a look at the memory.
    const std::vector<float> &aList() const { return m_a; }
    const std::vector<std::array<float, 2>> &bcList() const { return m_bc; }

private:
    std::vector<float> m_a;
    std::vector<std::array<float, 2>> m_bc;
};

// The run of `line` in runs ascending by line (CNC::runs); a default run before the first.
const CncRun &runOfLine(const std::vector<CncRun> &runs, std::uint32_t line);
// Appends a move made outside a read with the run values it has, to moves and runs as a CNC
// holds them: a move whose values differ from the last run's starts a run, on the line after
// the last move's where its own line is not later; a line before the last move's becomes that
// one.
void appendMove(std::vector<CncMove> &moves, std::vector<CncRun> &runs, CncMove move,
                const CncRun &values);

struct CNC
{
    // Options, set before a read.
    // Express the result with Y and Z exchanged.
    bool yUp = false;
    // Treat the stock as a cylinder whatever the STOCK record says.
    bool cylinderStock = false;
    // Result: a motion line carried an A, B or C word.
    bool hasRotaryWords = false;
    // Option and result: the program turns the A axis. A text read keeps the caller's value,
    // a file read starts from false; an A word sets it.
    bool rotary = false;
    // The program machines the stock from its bottom side.
    bool flipped = false;
    // Option: a viewer read (mode 1) keeps arcs and rotary pairs of many pieces whole.
    bool keepWhole = true;

    // Results.
    std::string sourceName;
    std::vector<CncTool> tools;
    // Tool number to index into tools; a number defined twice names the later record.
    std::map<std::int32_t, std::size_t> toolIndex;
    std::vector<CncMove> moves;
    // The rotary angles (A, B, C) of each move, in step with the moves; empty where every
    // move's are 0 (all bits clear), as in a program without rotary words.
    CncAngles angles;
    // Ascending by line, the first at or before the first move's line; a line before the
    // first run has the values of a default run.
    std::vector<CncRun> runs;
    // Arcs of several pieces kept whole, ascending by move. Only a viewer read (mode 1) keeps
    // any; every other read holds each piece in the moves.
    std::vector<CncArc> arcs;
    // The angles of the arcs that turn, ascending by move.
    std::vector<CncArcAngles> arcAngles;
    // Of a program that turns the A axis, one for each arc (the same index); else empty.
    std::vector<CncArcSplit> arcSplits;
    // Rotary pairs of several pieces kept whole, ascending by move: only a viewer read of a
    // program that turns the A axis keeps any.
    std::vector<CncTurn> turns;
    // The points the split read where kept pairs and arcs start and end, ascending by move,
    // where the placed moves do not give them back (CncPieces::readPoint): rounded off by the
    // placement, or cut again by the split.
    std::vector<CncReadPoint> readPoints;
    // How the moves' positions were placed; none (a zero shift) after a refused read.
    Placement placement;
    // Extent of the local positions of all moves (y and z exchanged under yUp).
    BoundingBox bounds;
    // Extent of the moves' end points as the program gives them, in the frame of the moves
    // and before any turn by the rotary axes: where the machine's linear axes go.
    BoundingBox axisExtent;
    // From the STOCK record: min (0, 0, 0); empty without one.
    BoundingBox stockBox;
    // Program origin relative to the stock centre (mm), from the ORIGIN record.
    std::array<float, 3> origin{};
    bool hasStock = false;
    bool isCylinder = false;
    bool hasOrigin = false;
    // Program lines skipped for a word whose number does not convert, and the first of them:
    // held as lines and words, not texts, which in a program of many such lines were several
    // times its moves.
    std::int64_t skippedLines = 0;
    std::vector<CncSkippedLine> skipped;
    // What the read takes in a way that may not be the machine's: the first line that sets
    // inverse-time feed (G93), and the first that gives a B or C word; 0 for none.
    std::int64_t inverseTimeLine = 0;
    std::int64_t otherRotaryLine = 0;

    // "line N: skipped: why" for each of `skipped`.
    std::vector<std::string> notes() const;

    // The end point of `move` turned but not placed: relative to the program origin.
    std::array<float, 3> localPosition(const CncMove &move) const
    {
        return placement.unapply(move.position);
    }

    // The angles of move `i` (< moves.size()).
    std::array<float, 3> anglesAt(std::size_t i) const { return angles.of(i); }
    float aAt(std::size_t i) const { return angles.a(i); }
    // Move `i` with its angles.
    CncPiece pieceAt(std::size_t i) const { return CncPiece(moves[i], anglesAt(i)); }
    // Sets move `i` (< moves.size()) to `piece`: its angles go beside it, the list of them
    // made where the first that is not 0 comes.
    void setPiece(std::size_t i, const CncPiece &piece)
    {
        moves[i] = piece;
        angles.set(moves.size(), i, piece.angles());
    }

    // The run of `move`'s line.
    const CncRun &runOf(const CncMove &move) const { return runOfLine(move.sourceLine); }
    const CncRun &runOfLine(std::uint32_t line) const { return gcode::runOfLine(runs, line); }
    // Of move `i` (< moves.size()).
    const CncRun &runAt(std::size_t i) const { return runOf(moves[i]); }
    std::int32_t toolNumberAt(std::size_t i) const { return runAt(i).toolNumber; }
    std::int32_t toolpathNumberAt(std::size_t i) const { return runAt(i).toolpathNumber; }
    bool laserModeAt(std::size_t i) const { return runAt(i).laserMode; }
    bool rotaryToolpathAt(std::size_t i) const { return runAt(i).rotaryToolpath; }
    bool machineCoordinatesAt(std::size_t i) const { return runAt(i).machineCoordinates; }
    // As gcode::appendMove, to moves and runs, its angles beside it.
    void appendMove(const CncPiece &move, const CncRun &values)
    {
        gcode::appendMove(moves, runs, move, values);
        angles.set(moves.size(), moves.size() - 1, move.angles());
    }
    void appendMoves(const std::vector<CncRunMove> &list)
    {
        for (const CncRunMove &m : list)
            appendMove(m.move, m.run);
    }

    // Appends the laser tool (number 321) unless the table already has that number.
    void ensureLaserTool();
    // Empties the record, clears rotary and reads the file at `path`. Throws GcodeError
    // "failed to open CNC file: <path>" when it cannot be opened, and as parseCncProgram.
    void openCncFile(const std::string &path);
    // Reads `text` under the source name `name`; rotary keeps the value the caller set.
    // Throws as parseCncProgram.
    void readCncText(const std::string &text, const std::string &name);

    // The process-wide machine values (program extents among them) that the monitor panel
    // and the job wizards read; lock-guarded, any thread.
    static MachineVariableTable &vars();
};

// The runs of the moves walked in order, either way: each step to a nearby line costs a step
// or two, not a search. Reads the record it was made on, which must outlive it.
class CncRunWalker
{
public:
    explicit CncRunWalker(const CNC &cnc) : m_runs(cnc.runs) {}
    // Runs as CNC::runs holds them.
    explicit CncRunWalker(const std::vector<CncRun> &runs) : m_runs(runs) {}

    const CncRun &of(const CncMove &move) { return ofLine(move.sourceLine); }
    const CncRun &ofLine(std::uint32_t line);

private:
    const std::vector<CncRun> &m_runs;
    std::size_t m_at = 0;
};

// Reads the program in `in` into `cnc` (emptied first, options kept). Mode 1 splits rotary
// moves in place and keeps arcs and rotary pairs whole (CNC::arcs, CNC::turns), for the
// G-code viewer; every other mode splits them into a second list.
// Lines are read as a controller reads them (units, case, blanks, comments, line numbers and
// checksums as the motion parser reads them); drilling cycles become their rapids and feeds,
// and moves lie in the frame without G92 shift and work offsets (G54..G59.3, G10 L2 / L20).
// A program line with a word whose decimal number does not convert ("X-", too many digits) is
// skipped with a note. Throws GcodeError, with the line, when an integer does not convert
// ("invalid stoi argument", "stoi argument out of range") or a coordinate lies beyond any
// machine; the record then holds what was read so far. A line
// longer than the reader's limit is skipped with a log note. Stops at the thumbnail block.
void parseCncProgram(CNC &cnc, std::istream &in, const std::string &name, int mode = 0);

} // namespace gcode
