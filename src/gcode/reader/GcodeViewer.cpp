// Loading a program into the viewer: reading, totals and bounds, collections, line geometry.

#include "GcodeViewer.h"

#include "CNC.h"
#include "../text/GcodeError.h"
#include "GcodeMotionParser.h"
#include "MachineVariableTable.h"
#include "../internal/GcodeKeys.h"
#include "internal/GcodeText.h"
#include "internal/Log.h"
#include "internal/ProgressFileBuf.h"
#include "internal/ScanPass.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The moves that count and draw: same positive tool and toolpath as the move before.
bool continuesPath(const gcode::CncMove &previous, const gcode::CncMove &move)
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

// Adds drawn move `i` to the ranges of drawn moves, the drawn box and the largest drawn line.
void noteDrawn(std::vector<std::pair<std::size_t, std::size_t>> &ranges, std::size_t i,
               const gcode::CncMove &previous, const gcode::CncMove &move, BoundingBox &box,
               std::int32_t &maxLine)
{
    box.extend(previous.position);
    box.extend(move.position);
    maxLine = std::max(maxLine, std::int32_t(std::min<std::uint32_t>(move.sourceLine, INT_MAX)));
    if (!ranges.empty() && ranges.back().second == i)
        ranges.back().second = i + 1;
    else
        ranges.emplace_back(i, i + 1);
}

GcodeVertex vertexAt(const std::array<float, 3> &p, const gcode::CncMove &move)
{
    GcodeVertex v;
    v.x = p[0];
    v.y = p[1];
    v.z = p[2];
    v.power = move.power;
    v.line = float(move.sourceLine);
    v.tool = float(move.toolNumber);
    return v;
}

} // namespace

GcodeViewer::GcodeViewer() : m_parser(std::make_unique<GcodeMotionParser>())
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
    m_toolNumbers.clear();
    m_toolpaths.clear();
    m_parser->reset();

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
    m_bounds = BoundingBox();
    m_workBounds = BoundingBox();
    m_extent = BoundingBox();
    double distance = 0;
    m_drawnRanges.clear();
    GcodeLineGeometry geometry;
    BoundingBox drawnBox;
    std::size_t drawnSegmentCount = 0;
    bool drewOutsideToolpaths = false;
    // The work coordinates of the move before, carried: the placement is taken off once a move.
    std::array<float, 3> previousLocal{};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const gcode::CncMove &move = moves[i];
        const std::array<float, 3> local = m_program->localPosition(move);
        // Moves come in long runs of one tool and toolpath: a run costs one insertion.
        if (move.toolNumber > 0 && move.toolNumber != lastTool)
            tools.insert(move.toolNumber);
        lastTool = move.toolNumber;
        if (move.toolpathNumber > 0 && move.toolpathNumber != lastToolpath)
            toolpaths.insert(move.toolpathNumber);
        lastToolpath = move.toolpathNumber;
        if (move.toolNumber > 0 && move.toolpathNumber != settled) {
            firstTools.emplace(move.toolpathNumber, move.toolNumber);
            settled = move.toolpathNumber;
        }
        if (i == 0) {
            previousLocal = local;
            continue;
        }
        const gcode::CncMove &previous = moves[i - 1];
        m_extent.extend(previousLocal);
        m_extent.extend(local);
        // Every cut makes the program's extent, with a tool change before it or not: the
        // machine probes and checks where the program cuts. Rapid moves travel above the work.
        if (move.command != gcode::CncMotion::G0) {
            m_bounds.extend(previous.position);
            m_bounds.extend(move.position);
            m_workBounds.extend(previousLocal);
            m_workBounds.extend(local);
        }
        previousLocal = local;
        if (!continuesPath(previous, move))
            continue;
        distance += std::hypot(double(move.position[0]) - double(previous.position[0]),
                               double(move.position[1]) - double(previous.position[1]),
                               double(move.position[2]) - double(previous.position[2]));
        drewOutsideToolpaths = drewOutsideToolpaths || move.toolpathNumber <= 0;
        noteDrawn(m_drawnRanges, i, previous, move, drawnBox, geometry.maxLine);
        drawnSegmentCount += previous.position != move.position;
    }
    if (drawnBox.valid) {
        geometry.boxMin = drawnBox.min;
        geometry.boxMax = drawnBox.max;
    }
    m_totalDistance = float(distance);
    m_loadedToolNumbers.assign(tools.begin(), tools.end());
    m_toolNumbersRead = true;
    const std::vector<std::int32_t> toolpathNumbers(toolpaths.begin(), toolpaths.end());
    m_toolVisibility.clear();
    for (const std::int32_t tool : m_loadedToolNumbers)
        m_toolVisibility[tool] = true;
    m_toolpathVisibility.clear();
    for (const std::int32_t toolpath : toolpathNumbers)
        m_toolpathVisibility[toolpath] = true;

    m_totalLines =
        moves.empty() ? 0 : std::int32_t(std::min<std::uint32_t>(moves.back().sourceLine, INT_MAX));
    usesRotaryAxis = m_program->rotary;

    m_parser->toolpaths.clear();
    for (const std::int32_t number : toolpathNumbers) {
        GcodeToolpathInfo info;
        info.number = number;
        const auto found = firstTools.find(number);
        if (found != firstTools.end())
            info.toolNumber = found->second;
        info.name = "toolpath" + std::to_string(number);
        m_parser->toolpaths.push_back(std::move(info));
    }
    m_parser->toolShapes.clear();

    // Only a read that got this far publishes: a failed one leaves the last good bounds.
    gcode::CNC::vars().publishProgramBounds(m_bounds);
    if (drewOutsideToolpaths && !toolpaths.empty()) {
        geometry = GcodeLineGeometry();
        drawnSegmentCount = drawnSegments(geometry);
    }
    geometry.moves = &moves;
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
    m_parser->toolpaths.clear();
    m_toolNumbers.clear();
    m_toolpaths.clear();
    std::vector<std::pair<std::size_t, std::size_t>>().swap(m_drawnRanges);
    m_motionSegments.clear();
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

void GcodeViewer::finishLoad()
{
    if (m_program)
        m_toolNumbers = m_toolNumbersRead ? m_loadedToolNumbers : toolNumberCollection();
    m_toolpaths = m_parser->toolpaths;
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
    std::int32_t lastTool = 0;
    for (const gcode::CncMove &move : m_program->moves) {
        if (move.toolNumber > 0 && move.toolNumber != lastTool)
            tools.insert(move.toolNumber);
        lastTool = move.toolNumber;
    }
    return {tools.begin(), tools.end()};
}

GcodeLineGeometry GcodeViewer::madeLineGeometry()
{
    GcodeLineGeometry geometry;
    const std::size_t segments = drawnSegments(geometry);
    if (!m_program)
        return geometry;
    geometry.moves = &m_program->moves;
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
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const gcode::CncMove &move = moves[i];
        if (!continuesPath(moves[i - 1], move) || !toolShown(move.toolNumber) ||
            !toolpathShown(move.toolpathNumber))
            continue;
        noteDrawn(m_drawnRanges, i, moves[i - 1], move, box, geometry.maxLine);
        segments += moves[i - 1].position != move.position;
    }
    if (box.valid) {
        geometry.boxMin = box.min;
        geometry.boxMax = box.max;
    }
    return segments;
}

void GcodeLineGeometry::writeVertices(const Writer &write, std::size_t piece) const
{
    if (moves && madeVertices > 0) {
        // A move gives its two vertices in one piece.
        piece = std::max<std::size_t>(piece, 2);
        std::vector<GcodeVertex> made;
        made.reserve(std::min(piece, madeVertices));
        for (const auto &range : ranges) {
            for (std::size_t i = range.first; i < range.second; ++i) {
                const gcode::CncMove &move = (*moves)[i];
                const std::array<float, 3> &from = (*moves)[i - 1].position;
                if (from == move.position)
                    continue;
                if (made.size() + 2 > piece) {
                    write(made.data(), made.size());
                    made.clear();
                }
                made.push_back(vertexAt(from, move));
                made.push_back(vertexAt(move.position, move));
            }
        }
        if (!made.empty())
            write(made.data(), made.size());
    }
    if (!vertices.empty())
        write(vertices.data(), vertices.size());
}

std::vector<GcodeVertex> GcodeLineGeometry::allVertices() const
{
    std::vector<GcodeVertex> all;
    GcodeText::reserveOnLargePages(all, vertexCount());
    writeVertices([&all](const GcodeVertex *piece, std::size_t count) {
        all.insert(all.end(), piece, piece + count);
    });
    return all;
}
