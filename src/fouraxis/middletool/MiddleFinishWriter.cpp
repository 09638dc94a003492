/*
 * Converts a connected middle-tool path into a four-axis G-code program and writes it to a file.
 * All moves are rounded and checked first, then the header text is added, and then an Emitter
 * receives the targets one by one. Order matters there, because the Emitter interpolates from the
 * previous target and leaves out coordinates that have not changed since the last block. In
 * simultaneous mode points are rotated with the A axis and large turns are split into several
 * blocks; otherwise each target gives at most one block in planning coordinates.
 */
#include "internal/MiddleFinishWriter.h"

#include "Stage3Segment.h"

#include "../finish/internal/ClosedMdsFinishWriter.h"
#include "../internal/Numbers.h"

#include <gcode/text/GcodeNumbers.h>
#include <platform/FileUtil.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis::middletool {

using detail::kPi;

namespace {

constexpr const char *kBadFeed = "G-code进给必须为正数";
constexpr const char *kNotFinite = "阶段4连接刀路包含非有限数值，拒绝导出G-code";
constexpr const char *kShortNeedsSimultaneous = "短退刀横移需要 XYZ/A 联动导出";
constexpr const char *kNotContinuous = "阶段4连接刀路不连续，拒绝导出G-code";
constexpr const char *kEmpty = "阶段4连接刀路为空";
constexpr const char *kCannotWriteProgram = "无法写入G-code：";
constexpr double kChordTolerance = 0.009; // mm; the header promises 0.01
// Largest rotation per block, in radians; a turn of 5 degrees takes at least 3 blocks.
constexpr double kMostBlockTurn = 2 * kPi / 180;

// Where a move ends and how it gets there. The start is not stored, since the Emitter continues
// from its previous target.
struct Target
{
    Point3d end{};
    Point3d direction{1, 0, 0};
    bool rapid = false;
    bool shortTransfer = false;
};

// The emitter's state over the whole program.
class Emitter
{
public:
    Emitter(StageProgram &out, bool simultaneous, double feed)
        : m_out(out), m_simultaneous(simultaneous), m_feed(feed)
    {
    }

    void write(const Target &t)
    {
        const Point3d &q = t.end;
        double c = std::atan2(t.direction[1], t.direction[0]);
        if (m_simultaneous)
            c = kPi / 2 - c;
        double turn = 0;
        if (m_started) {
            // Takes the shorter way round: from 170 to -170 degrees the turn is +20, not -340.
            turn = std::remainder(c - m_c0, 2 * kPi);
        } else {
            // The first target has nothing to interpolate from, so the state is set to the target
            // itself and one block goes straight there.
            m_p = q;
            m_c0 = c;
            m_w = c;
        }
        long n = 1;
        // Short transfers stay a single block however far they turn.
        if (m_simultaneous && m_started && !t.shortTransfer) {
            const double r = std::max(std::hypot(q[0], q[1]), std::hypot(m_p[0], m_p[1]));
            const double s = std::hypot(q[0] - m_p[0], q[1] - m_p[1]);
            const double a = std::fabs(turn);
            // Takes the stricter of the turn limit and the chord limit. The chord error grows with
            // radius and with the square of the turn: at r = 100 mm, s = 0 and a turn of 9 degrees
            // (0.157 rad) the root is about 5.85, giving 6 blocks, while the turn limit alone asks
            // for 5.
            n = std::max(
                {1L, long(std::ceil(a / kMostBlockTurn)),
                 long(std::ceil(std::sqrt((r * a * a + 2 * s * a) / (8 * kChordTolerance))))});
        }
        for (long i = 1; i <= n; ++i) {
            const double f = double(i) / double(n);
            const Point3d p{m_p[0] * (1 - f) + q[0] * f, m_p[1] * (1 - f) + q[1] * f,
                            m_p[2] * (1 - f) + q[2] * f};
            double values[4];
            if (m_simultaneous) {
                // The point is interpolated in the planning frame and then rotated by the angle of
                // the same step, which keeps the tool centre on the straight workpiece line at
                // each block end. With tool direction +X the angle is 90 degrees, so planning
                // point (10, 0, 5) becomes X5 Y0 Z10.
                const double a = m_c0 + f * turn;
                values[0] = p[2];
                values[1] = p[0] * std::cos(a) - p[1] * std::sin(a);
                values[2] = p[0] * std::sin(a) + p[1] * std::cos(a);
            } else {
                values[0] = p[0];
                values[1] = p[1];
                values[2] = p[2];
            }
            // Uses the accumulated angle m_w, so A runs on past 180 degrees instead of jumping
            // back. It differs from m_c0 by whole turns only, so the rotation above still agrees
            // with it.
            values[3] = (m_w + f * turn) * 180 / kPi;
            std::int64_t keys[4];
            // Coordinates are compared as integers at five decimals: 1.000001 and 1.000004 both
            // become 100000 and count as unchanged.
            for (int k = 0; k < 4; ++k)
                keys[k] = std::llround(values[k] * 100000.0);
            if (m_written && std::equal(keys, keys + 4, m_keys)) {
                m_started = true;
                continue;
            }
            StageBlock block;
            // The first block is rapid whatever the target says.
            block.rapid = t.rapid || !m_started;
            for (std::size_t k = 0; k < 4; ++k) {
                // The first block names all four axes; later ones name only those whose key
                // changed.
                block.named[k] = !m_written || keys[k] != m_keys[k];
                block.values[k] = values[k];
            }
            // Feed is modal, so it is put on the first non-rapid block alone.
            if (!block.rapid && !m_feedWritten) {
                block.feed = m_feed;
                m_feedWritten = true;
            }
            m_out.addBlock(block);
            ++m_blocks;
            std::copy(keys, keys + 4, m_keys);
            m_written = true;
            m_started = true;
        }
        // Advanced only after the loop, whose steps all start from the old values. This also
        // happens when every step was skipped, so small moves are not lost but add up until a
        // coordinate changes.
        m_w += turn;
        m_c0 = c;
        m_p = q;
    }

    std::int64_t blocks() const { return m_blocks; }

private:
    StageProgram &m_out;
    bool m_simultaneous;
    double m_feed;
    bool m_started = false;
    Point3d m_p{};
    double m_c0 = 0;
    double m_w = 0;
    // Keys of the last block written, meaningful only once m_written is set.
    std::int64_t m_keys[4] = {0, 0, 0, 0};
    bool m_written = false;
    bool m_feedWritten = false;
    std::int64_t m_blocks = 0;
};

bool finite(const Point3d &p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

MiddleFinishProgram buildMiddleFinishProgram(const MiddleConnectionResult &connection,
                                             const tridexel::CutterShape &tool, double feed,
                                             bool simultaneous)
{
    tridexel::validateToolShape(tool);
    if (!std::isfinite(feed) || !(feed > 0))
        throw std::invalid_argument(kBadFeed);
    struct Prepared
    {
        Point3d start, end, direction;
        bool rapid, shortTransfer;
    };
    std::vector<Prepared> moves;
    moves.reserve(connection.moves.size());
    for (const MiddleConnectedMove &m : connection.moves) {
        Prepared p{m.start, m.end, m.direction, m.rapid, m.motion == motion::kShortTransfer};
        roundPoint(p.start);
        roundPoint(p.end);
        roundPoint(p.direction);
        // Must precede the continuity test, because a NaN distance compares false with the limit
        // and would pass.
        if (!finite(p.start) || !finite(p.end) || !finite(p.direction))
            throw std::runtime_error(kNotFinite);
        p.direction = normalizeXY(p.direction);
        if (p.shortTransfer && !simultaneous)
            throw std::invalid_argument(kShortNeedsSimultaneous);
        // The Emitter is given only the ends of moves after the first start, so a gap here would
        // otherwise be bridged silently by the next move.
        if (!moves.empty() && distance3(p.start, moves.back().end) > 1e-4)
            throw std::runtime_error(kNotContinuous);
        moves.push_back(p);
    }
    if (moves.empty())
        throw std::runtime_error(kEmpty);

    MiddleFinishProgram program;
    std::string out;
    if (simultaneous)
        out += "; Simultaneous four-axis toolpath (A about +X, tool shank +Z)\n"
               "; XYZ = Rx(A) * (planning Z, planning X, planning Y).\n"
               "; A = 90 degrees - planning tool direction angle.\n"
               "; Rotary center Y=Z=0; tool-center coordinates.\n"
               "; Workpiece-line tolerance 0.01 mm; maximum block turn 2 degrees.\n";
    else
        out += "; Non-simultaneous workpiece-coordinate toolpath\n"
               "; XYZ are planning/workpiece-frame tool-center coordinates.\n"
               "; A is the planning tool direction angle.\n";
    out += "; Generated from the complete stage-4 connected middle-tool path.\n"
           "; Calibrate axis signs, rotary zero and fixture offsets before machining.\n";
    const auto f3 = [](double v) { return gcode::fixedNumber(v, 3); };
    out += "; Tool length mm: " + f3(tool.overallLength) + "\n";
    out += "; Tool diameter mm: " + f3(tool.tipDiameter) + "\n";
    out += "; Feed rate mm/min: " + f3(feed) + "\n";
    const std::string length = f3(tool.overallLength), shank = f3(tool.shankDiameter);
    // Shoulder, flute and stick length are all given the overall length, and diameter carries the
    // shank diameter; the tip has its own field. The angle field is the full taper: a half angle
    // of 5 gives 10.
    out += ";@FNK|TOOL|number=1|id=four_axis_cylindrical|name=Middle_Milling|type=";
    out += toolShapeName(tool.kind);
    out += "|handlediameter=" + shank + "|sticklength=" + length + "|shoulderlength=" + length +
           "|flutelength=" + length + "|diameter=" + shank +
           "|tipdiameter=" + f3(tool.tipDiameter) + "|cornerradius=" + f3(shapeCornerRadius(tool)) +
           "|angle=" + f3(2 * tool.taperHalfAngle) + "|halfAngle=" + f3(tool.taperHalfAngle) + "\n";
    // Millimetres, absolute coordinates and feed per minute, which the values in the blocks rely
    // on.
    out += "G21\nG90\nG94\nT1 M6\n";
    out += "; Modal output: unchanged X/Y/Z/A coordinates and repeated feed are omitted\n";
    program.program.addText(out);

    Emitter emitter(program.program, simultaneous, feed);
    // Rapid approach to the start of the path, already turned to the first move's direction.
    emitter.write({moves.front().start, moves.front().direction, true, false});
    for (const Prepared &m : moves) {
        if (m.shortTransfer)
            program.program.addText("; T2 short transfer: target STL trial\n");
        emitter.write({m.end, m.direction, m.rapid, m.shortTransfer});
    }
    program.program.addText("M30\n");
    // Counts motion blocks only, not header, comment or M30 lines.
    program.blocks = emitter.blocks();
    return program;
}

std::int64_t writeMiddleFinishGcode(const MiddleConnectionResult &connection,
                                    const std::string &path, const tridexel::CutterShape &tool,
                                    double feed, bool simultaneous)
{
    const MiddleFinishProgram program =
        buildMiddleFinishProgram(connection, tool, feed, simultaneous);
    // Whole or not at all: a program cut short would still end cleanly at a line.
    if (!writeFileWhole(QString::fromStdString(path), QByteArray::fromStdString(program.text()),
                        nullptr, kOwnerOnly))
        throw std::runtime_error(std::string(kCannotWriteProgram) + path);
    return program.blocks;
}

} // namespace fouraxis::middletool
