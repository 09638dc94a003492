// Loading a program into the viewer: reading, totals and bounds, collections, line geometry.

#include "GcodeViewer.h"

#include "CNC.h"
#include "internal/CncPieces.h"
#include "../text/GcodeError.h"
#include "GcodeMotionParser.h"
#include "MachineVariableTable.h"
#include "../internal/GcodeKeys.h"
#include "internal/GcodeText.h"
#include "internal/Log.h"
#include "internal/ProgressFileBuf.h"
#include "internal/ScanPass.h"

#include <platform/LargePages.h>

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The moves that count and draw: same positive tool and toolpath as the move before.
bool continuesPath(const gcode::CncRun &previous, const gcode::CncRun &move)
{
    return previous.toolNumber >= 1 && move.toolNumber == previous.toolNumber &&
           move.toolpathNumber == previous.toolpathNumber;
}

// Visibility of one number in a map of them; moves come in long runs of the same tool and
// toolpath, so the last answer is kept.
class Shown
{
public:
    explicit Shown(const std::map<std::int32_t, bool> &visibility) : m_visibility(visibility) {}

    bool operator()(std::int32_t number)
    {
        if (m_visibility.empty())
            return true;
        if (!m_known || number != m_number) {
            const auto found = m_visibility.find(number);
            m_shown = found != m_visibility.end() && found->second;
            m_number = number;
            m_known = true;
        }
        return m_shown;
    }

private:
    const std::map<std::int32_t, bool> &m_visibility;
    std::int32_t m_number = 0;
    bool m_known = false;
    bool m_shown = false;
};

// Adds a drawn piece of move `i`, from `from` to `to`, to the ranges of drawn moves, the drawn
// box and the largest drawn line.
void noteDrawn(std::vector<std::pair<std::size_t, std::size_t>> &ranges, std::size_t i,
               const std::array<float, 3> &from, const std::array<float, 3> &to,
               const gcode::CncMove &move, BoundingBox &box, std::int32_t &maxLine)
{
    box.extend(from);
    box.extend(to);
    maxLine = std::max(maxLine, std::int32_t(std::min<std::uint32_t>(move.sourceLine, INT_MAX)));
    // The pieces of an arc note their move once.
    if (!ranges.empty() && ranges.back().second == i + 1)
        return;
    if (!ranges.empty() && ranges.back().second == i)
        ranges.back().second = i + 1;
    else
        ranges.emplace_back(i, i + 1);
}

// Piece `k` of a move is drawn where it continues the path: the first where the move before
// it does, the others (which follow a piece of the same tool and toolpath) with any tool.
bool pieceContinues(std::size_t k, const gcode::CncRun &previous, const gcode::CncRun &move)
{
    return k > 0 ? move.toolNumber >= 1 : continuesPath(previous, move);
}

// Hands `draw` each drawn piece of move `i` as the points it goes from and to, with the move
// and its run: a piece differs from its move only in position, angles and start flag, none of
// which a drawing reads, and a turning program's moves make thousands of pieces each. The
// first move has no piece before its own: an arc kept whole there draws from its second piece
// on.
template <typename Draw>
void drawnPieces(gcode::CncPieces &pieces, gcode::CncRunWalker &runs,
                 const std::vector<gcode::CncMove> &moves, std::size_t i, const Draw &draw)
{
    const gcode::CncMove *previous = i > 0 ? &moves[i - 1] : nullptr;
    const gcode::CncMove &move = moves[i];
    // Copied: the walker's next step may point elsewhere.
    const gcode::CncRun previousRun = previous ? runs.of(*previous) : gcode::CncRun();
    const gcode::CncRun &run = runs.of(move);
    const std::size_t count = pieces.take(i);
    if (count == 1) {
        if (previous && continuesPath(previousRun, run))
            draw(previous->position, move.position, move, run);
        return;
    }
    std::array<float, 3> from = previous ? previous->position : std::array<float, 3>{};
    for (std::size_t k = 0; k < count; ++k) {
        const std::array<float, 3> to = pieces.position(k);
        if ((previous || k > 0) && pieceContinues(k, previous ? previousRun : run, run))
            draw(from, to, move, run);
        from = to;
    }
}

constexpr char kNoToolNotice[] = QT_TRANSLATE_NOOP(
    "GcodeViewer", "The program selects no tool (no T word), so none of its moves is drawn.");
constexpr char kInverseTimeNotice[] = QT_TRANSLATE_NOOP(
    "GcodeViewer", "Line %1: inverse-time feed (G93) is not read; the running time is "
                   "estimated as if F were a feed in mm/min.");
constexpr char kOtherRotaryNotice[] = QT_TRANSLATE_NOOP(
    "GcodeViewer", "Line %1: B and C axis words only turn the drawn path; the machine's "
                   "five-axis modes are not read and the tool is shown turned by A alone.");

std::string noticeText(const char *text, std::int64_t line = 0)
{
    QString notice = QCoreApplication::translate("GcodeViewer", text);
    if (line > 0)
        notice = notice.arg(line);
    return notice.toStdString();
}

// The fewest vertices a piece of the upload takes (16 kB), unless asked for fewer; a piece
// of that size stands on the stack. Smaller, the piece of a program of a hundred kilobytes
// was a sixteenth of its moves on the heap, above all it holds once read.
constexpr std::size_t kSmallestPiece = (std::size_t(16) << 10) / sizeof(GcodeVertex);

GcodeVertex vertexAt(const std::array<float, 3> &p, const gcode::CncMove &move,
                     const gcode::CncRun &run)
{
    GcodeVertex v;
    v.x = p[0];
    v.y = p[1];
    v.z = p[2];
    v.power = move.power;
    v.line = float(move.sourceLine);
    v.tool = float(run.toolNumber);
    return v;
}

} // namespace

GcodeViewer::GcodeViewer()
{
    m_program = std::make_unique<gcode::CNC>();
}

GcodeViewer::~GcodeViewer() = default;

bool GcodeViewer::load(const std::string &path)
{
    clear();
    try {
        openFile(path);
    } catch (const std::exception &e) {
        qCWarning(lcGcodeReader).noquote() << "GcodeViewer::load failed:" << e.what();
        clear();
        loading = false;
        return false;
    }
    finishLoad();
    return true;
}

void GcodeViewer::openFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw GcodeError(std::string(GcodeKeys::kOpenGcodeFileFailed) + path);
    readSource(in, path);
}

void GcodeViewer::openFile(const std::string &path, const ReadProgress &progress)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), error);
    ProgressFileBuf buffer(progress, error ? 0 : std::int64_t(size));
    if (!buffer.open(path, std::ios::in | std::ios::binary))
        throw GcodeError(std::string(GcodeKeys::kOpenGcodeFileFailed) + path);
    std::istream in(&buffer);
    readSource(in, path);
}

void GcodeViewer::loadText(const std::string &text)
{
    clear();
    std::istringstream in(text);
    readSource(in, std::string(GcodeKeys::kContentSourceName));
    finishLoad();
}

void GcodeViewer::readSource(std::istream &in, const std::string &sourceName)
{
    loading = true;
    m_movesWithoutTool = false;
    m_toolNumbers.clear();
    m_toolpaths.clear();
    m_readToolpaths.clear();

    // The geometry makes its vertices from the program it was built from.
    m_lineGeometry = GcodeLineGeometry();
    m_program = std::make_unique<gcode::CNC>();
    m_toolNumbersRead = false;
    // The scan follows the program reader's pass: the text is read once. Its errors come
    // after the reader's, as if it ran second.
    ScanPass pass(m_motionSegments, m_scanSkippedLines, m_headerMaxFeed);
    pass.deferErrors();
    pass.expectBytes(GcodeText::remainingBytes(in));
    gcode::parseCncProgram(*m_program, in, sourceName, 1, pass);
    if (in.bad() || (in.fail() && !in.eof()))
        throw GcodeError(std::string(GcodeKeys::kReadSourceFailed) + sourceName);
    pass.finish();
    thumbnailText = readThumbnailText(in, pass.thumbnailStart(), pass.thumbnailEnd());
    estimatedSeconds = estimateSeconds();
    // One pass over the moves for everything the collections, totals, bounds and the line
    // geometry need: the move list is by far the largest thing read, and each pass over it
    // costs a read of all of it. A load shows every tool and toolpath, so a move that
    // continues its path is drawn unless it lies outside the toolpaths of a program that has
    // some: the pass draws those too and is redone as the visibility decides when one occurs.
    const std::vector<gcode::CncMove> &moves = m_program->moves;
    std::set<std::int32_t> tools;
    std::set<std::int32_t> toolpaths;
    for (const gcode::CncTool &tool : m_program->tools)
        if (tool.number > 0)
            tools.insert(tool.number);
    // The tool of each toolpath's first move with a tool.
    std::map<std::int32_t, std::int32_t> firstTools;
    std::int32_t settled = 0;
    std::int32_t lastTool = 0;
    std::int32_t lastToolpath = 0;
    bool moveHasTool = false;
    m_bounds = BoundingBox();
    m_workBounds = BoundingBox();
    m_extent = BoundingBox();
    double distance = 0;
    m_drawnRanges.clear();
    GcodeLineGeometry geometry;
    BoundingBox drawnBox;
    std::size_t drawnSegmentCount = 0;
    bool drewOutsideToolpaths = false;
    // The work coordinates of the piece before, carried: the placement is taken off once a
    // piece.
    std::array<float, 3> previousLocal{};
    // The position of the piece before and the move it belongs to. A piece differs from its
    // move only in position, angles and start flag, which the pass does not read otherwise.
    std::array<float, 3> previous{};
    std::size_t previousMove = 0;
    std::array<float, 3> made{};
    gcode::CncPieces pieces(*m_program);
    gcode::CncRunWalker runs(*m_program);
    gcode::CncRun previousRun;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const gcode::CncMove &move = moves[i];
        const gcode::CncRun record = runs.of(move);
        // Moves come in long runs of one tool and toolpath: a run costs one insertion.
        if (record.toolNumber > 0 && record.toolNumber != lastTool) {
            tools.insert(record.toolNumber);
            moveHasTool = true;
        }
        lastTool = record.toolNumber;
        if (record.toolpathNumber > 0 && record.toolpathNumber != lastToolpath)
            toolpaths.insert(record.toolpathNumber);
        lastToolpath = record.toolpathNumber;
        if (record.toolNumber > 0 && record.toolpathNumber != settled) {
            firstTools.emplace(record.toolpathNumber, record.toolNumber);
            settled = record.toolpathNumber;
        }
        const std::size_t count = pieces.take(i);
        for (std::size_t k = 0; k < count; ++k) {
            // A straight move is read where it stands (not copied: a copy read back at once
            // costs most programs' loads a twentieth).
            const std::array<float, 3> *at = &move.position;
            if (count > 1) {
                made = pieces.position(k);
                at = &made;
            }
            const std::array<float, 3> &position = *at;
            const std::array<float, 3> local = m_program->placement.unapply(position);
            if (i == 0 && k == 0) {
                // A program of one move goes there too.
                m_extent.extend(local);
                previousLocal = local;
                previous = position;
                continue;
            }
            m_extent.extend(previousLocal);
            m_extent.extend(local);
            // Every cut makes the program's extent, with a tool change before it or not: the
            // machine probes and checks where the program cuts. Rapid moves travel above the
            // work.
            if (move.command != gcode::CncMotion::G0) {
                m_bounds.extend(previous);
                m_bounds.extend(position);
                m_workBounds.extend(previousLocal);
                m_workBounds.extend(local);
            }
            previousLocal = local;
            if (pieceContinues(k, i == previousMove ? record : previousRun, record)) {
                distance += std::hypot(double(position[0]) - double(previous[0]),
                                       double(position[1]) - double(previous[1]),
                                       double(position[2]) - double(previous[2]));
                drewOutsideToolpaths = drewOutsideToolpaths || record.toolpathNumber <= 0;
                noteDrawn(m_drawnRanges, i, previous, position, move, drawnBox,
                          geometry.maxLine);
                drawnSegmentCount += previous != position;
            }
            previous = position;
        }
        previousMove = i;
        previousRun = record;
    }
    if (drawnBox.valid) {
        geometry.boxMin = drawnBox.min;
        geometry.boxMax = drawnBox.max;
    }
    m_totalDistance = float(distance);
    // A program that names no tool moves with tool 0 throughout, which is never drawn.
    m_movesWithoutTool = !moves.empty() && !moveHasTool;
    m_loadedToolNumbers.assign(tools.begin(), tools.end());
    m_toolNumbersRead = true;
    std::vector<std::int32_t> toolpathNumbers(toolpaths.begin(), toolpaths.end());
    m_toolVisibility.clear();
    for (const std::int32_t tool : m_loadedToolNumbers)
        m_toolVisibility[tool] = true;
    m_toolpathVisibility.clear();
    for (const std::int32_t toolpath : toolpathNumbers)
        m_toolpathVisibility[toolpath] = true;

    m_totalLines =
        moves.empty() ? 0 : std::int32_t(std::min<std::uint32_t>(moves.back().sourceLine, INT_MAX));
    usesRotaryAxis = m_program->rotary;

    m_readToolpaths.clear();
    for (const std::int32_t number : toolpathNumbers) {
        GcodeToolpathInfo info;
        info.number = number;
        const auto found = firstTools.find(number);
        if (found != firstTools.end())
            info.toolNumber = found->second;
        info.name = "toolpath" + std::to_string(number);
        m_readToolpaths.push_back(std::move(info));
    }
    // The collections are made: their nodes go before the geometry takes its ranges, where a
    // short program's load holds everything it keeps.
    const bool redraw = drewOutsideToolpaths && !toolpaths.empty();
    tools.clear();
    toolpaths.clear();
    firstTools.clear();
    std::vector<std::int32_t>().swap(toolpathNumbers);

    // Only a read that got this far publishes: a failed one leaves the last good bounds.
    gcode::CNC::vars().publishProgramBounds(m_bounds);
    if (redraw) {
        geometry = GcodeLineGeometry();
        drawnSegmentCount = drawnSegments(geometry);
    }
    geometry.program = m_program.get();
    geometry.ranges = m_drawnRanges;
    geometry.madeVertices = 2 * drawnSegmentCount;
    m_lineGeometry = std::move(geometry);
}

void GcodeViewer::clear()
{
    m_lineGeometry = GcodeLineGeometry();
    m_program.reset();
    m_loadedToolNumbers.clear();
    m_toolNumbersRead = false;
    m_readToolpaths.clear();
    m_toolNumbers.clear();
    m_toolpaths.clear();
    std::vector<std::pair<std::size_t, std::size_t>>().swap(m_drawnRanges);
    m_motionSegments.clear();
    m_movesWithoutTool = false;
    std::vector<std::int32_t>().swap(m_timeline);
    thumbnailText.clear();
    m_totalLines = 0;
    m_totalDistance = 0;
    m_bounds = BoundingBox();
    m_workBounds = BoundingBox();
    m_extent = BoundingBox();
    m_headerMaxFeed = 0;
    estimatedSeconds = 0;
    usesRotaryAxis = false;
}

const BoundingBox &GcodeViewer::programAxisExtent() const
{
    static const BoundingBox none;
    return m_program && !loading ? m_program->axisExtent : none;
}

std::vector<std::string> GcodeViewer::notices() const
{
    std::vector<std::string> texts;
    if (loading || !m_program)
        return texts;
    if (m_movesWithoutTool)
        texts.push_back(noticeText(kNoToolNotice));
    if (m_program->inverseTimeLine > 0)
        texts.push_back(noticeText(kInverseTimeNotice, m_program->inverseTimeLine));
    if (m_program->otherRotaryLine > 0)
        texts.push_back(noticeText(kOtherRotaryNotice, m_program->otherRotaryLine));
    return texts;
}

void GcodeViewer::finishLoad()
{
    if (m_program)
        m_toolNumbers = m_toolNumbersRead ? m_loadedToolNumbers : toolNumberCollection();
    m_toolpaths = m_readToolpaths;
    loading = false;
}

GcodeLineGeometry GcodeViewer::takeLineGeometry()
{
    GcodeLineGeometry geometry = std::move(m_lineGeometry);
    m_lineGeometry = GcodeLineGeometry();
    return geometry;
}

void GcodeViewer::setVisibleTools(const std::vector<std::int32_t> &tools)
{
    setVisible(m_toolVisibility, tools);
}

void GcodeViewer::setVisibleToolpaths(const std::vector<std::int32_t> &toolpaths)
{
    setVisible(m_toolpathVisibility, toolpaths);
}

void GcodeViewer::setVisible(std::map<std::int32_t, bool> &visibility,
                             const std::vector<std::int32_t> &numbers)
{
    if (loading || !m_program)
        return;
    for (auto &entry : visibility)
        entry.second = std::find(numbers.begin(), numbers.end(), entry.first) != numbers.end();
    m_lineGeometry = madeLineGeometry();
}

std::vector<GcodeToolpathInfo> GcodeViewer::toolpaths() const
{
    if (loading)
        return {};
    return m_toolpaths;
}

std::vector<std::int32_t> GcodeViewer::toolNumbers() const
{
    if (loading)
        return {};
    return m_toolNumbers;
}

std::vector<std::int32_t> GcodeViewer::toolNumberCollection() const
{
    if (!m_program)
        return {};
    std::set<std::int32_t> tools;
    for (const gcode::CncTool &tool : m_program->tools)
        if (tool.number > 0)
            tools.insert(tool.number);
    // Moves come in long runs of one tool: a run costs one insertion.
    for (const gcode::CncRun &run : m_program->runs)
        if (run.toolNumber > 0)
            tools.insert(run.toolNumber);
    return {tools.begin(), tools.end()};
}

GcodeLineGeometry GcodeViewer::madeLineGeometry()
{
    GcodeLineGeometry geometry;
    const std::size_t segments = drawnSegments(geometry);
    if (!m_program)
        return geometry;
    geometry.program = m_program.get();
    geometry.ranges = m_drawnRanges;
    geometry.madeVertices = 2 * segments;
    return geometry;
}

GcodeLineGeometry GcodeViewer::buildLineGeometry()
{
    const GcodeLineGeometry made = madeLineGeometry();
    GcodeLineGeometry geometry;
    geometry.boxMin = made.boxMin;
    geometry.boxMax = made.boxMax;
    geometry.maxLine = made.maxLine;
    geometry.vertices = made.allVertices();
    return geometry;
}

std::size_t GcodeViewer::drawnSegments(GcodeLineGeometry &geometry)
{
    m_drawnRanges.clear();
    if (!m_program)
        return 0;
    const std::vector<gcode::CncMove> &moves = m_program->moves;
    BoundingBox box;
    std::size_t segments = 0;
    Shown toolShown(m_toolVisibility);
    Shown toolpathShown(m_toolpathVisibility);
    gcode::CncPieces pieces(*m_program);
    gcode::CncRunWalker runs(*m_program);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const gcode::CncRun &run = runs.of(moves[i]);
        if (run.toolNumber < 1 || !toolShown(run.toolNumber) || !toolpathShown(run.toolpathNumber))
            continue;
        drawnPieces(pieces, runs, moves, i,
                    [&](const std::array<float, 3> &from, const std::array<float, 3> &to,
                        const gcode::CncMove &move, const gcode::CncRun &) {
                        noteDrawn(m_drawnRanges, i, from, to, move, box, geometry.maxLine);
                        segments += from != to;
                    });
    }
    if (box.valid) {
        geometry.boxMin = box.min;
        geometry.boxMax = box.max;
    }
    return segments;
}

void GcodeLineGeometry::writeVertices(const Writer &write, std::size_t piece) const
{
    if (program && madeVertices > 0) {
        // A small program's pieces take a sixteenth of what its moves take, down to the
        // smallest piece: kept whole, a few moves make thousands of vertices, and a piece of
        // the full size would be most of what a load holds; a quarter still made the upload
        // the peak of a load of a few kilobytes. A few hundred more writes of a small program
        // cost nothing one sees.
        const std::size_t held = program->moves.size() * sizeof(gcode::CncMove) +
                                 program->arcs.size() * sizeof(gcode::CncArc) +
                                 program->arcSplits.size() * sizeof(gcode::CncArcSplit) +
                                 program->turns.size() * sizeof(gcode::CncTurn) +
                                 program->readPoints.size() * sizeof(gcode::CncReadPoint);
        piece = std::min(piece, std::max(kSmallestPiece, held / 16 / sizeof(GcodeVertex)));
        // A move gives its two vertices in one piece.
        piece = std::max<std::size_t>(piece, 2);
        // A piece of a small program stands on the stack, not beside the program on the heap,
        // where it was the peak of a small load.
        const std::size_t room = std::max<std::size_t>(std::min(piece, madeVertices), 2);
        std::array<GcodeVertex, kSmallestPiece> local;
        std::vector<GcodeVertex> large;
        if (room > local.size())
            large.resize(room);
        GcodeVertex *const made = room > local.size() ? large.data() : local.data();
        std::size_t madeCount = 0;
        const std::vector<gcode::CncMove> &moves = program->moves;
        gcode::CncPieces pieces(*program);
        gcode::CncRunWalker runs(*program);
        const auto add = [&](const std::array<float, 3> &from, const std::array<float, 3> &to,
                             const gcode::CncMove &move, const gcode::CncRun &run) {
            if (from == to)
                return;
            if (madeCount + 2 > room) {
                write(made, madeCount);
                madeCount = 0;
            }
            made[madeCount++] = vertexAt(from, move, run);
            made[madeCount++] = vertexAt(to, move, run);
        };
        for (const auto &range : ranges) {
            for (std::size_t i = range.first; i < range.second; ++i)
                drawnPieces(pieces, runs, moves, i, add);
        }
        if (madeCount > 0)
            write(made, madeCount);
    }
    if (!vertices.empty())
        write(vertices.data(), vertices.size());
}

std::vector<GcodeVertex> GcodeLineGeometry::allVertices() const
{
    std::vector<GcodeVertex> all;
    LargePages::reserve(all, vertexCount());
    writeVertices([&all](const GcodeVertex *piece, std::size_t count) {
        all.insert(all.end(), piece, piece + count);
    });
    return all;
}
