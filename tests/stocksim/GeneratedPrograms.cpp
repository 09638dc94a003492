/*
 * Toolpaths drawn by hand become G-code through the program's own exporter, so tests can replay
 * programs whose exact geometry they know. A path is chained point by point, wrapped with one tool
 * into an export operation, and one or several operations go into a project for the 40 x 40 x 10
 * mm stock, whose exported text is returned. Z 0 is the stock's top, so cutting depths are
 * negative. The text can be parsed back into moves, and from those a slow reference computes the
 * height left in the columns of a grid. Another helper compares two simulated volumes.
 */
#include "GeneratedPrograms.h"

#include <gcode/export/ExportSnapshot.h>
#include <gcode/export/GcodeExport.h>
#include <project/PathType.h>
#include <toolpath/Toolpath.h>

#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace stocksimtest {

namespace {

using toolpath::MoveKind;
using toolpath::Toolpath;

// Height above the stock's top where the paths start, travel and retract; the operations use it as
// their start height and 5 mm more as their safe height.
constexpr float kSafe = 5.0f;

// Segment pairs, the kind of the move that reaches each segment's end, as the generators
// hand their paths to the writers.
class Segments
{
public:
    explicit Segments(glm::vec3 start) : m_at(start) {}
    // Stores both ends of the segment, so a point shared by two moves appears twice and n calls
    // give 2n points. Both ends carry the kind of this move. retractBefore must grow by two
    // entries as well to stay in step with the points; only the segment's end takes the retract
    // value.
    Segments &to(glm::vec3 p, MoveKind kind, std::int32_t retract = 0)
    {
        m_path.append(m_at, kind);
        m_path.append(p, kind);
        m_path.retractBefore.push_back(0);
        m_path.retractBefore.push_back(retract);
        m_at = p;
        return *this;
    }
    glm::vec3 at() const { return m_at; }
    Toolpath path() const { return m_path; }

private:
    glm::vec3 m_at;
    Toolpath m_path;
};

// The flat tools below pass type 1 and the ball noses type 0. Speeds and feeds are the same for
// all of them, so the programs differ only in geometry and tool shape.
gcode::ExportTool tool(int number, int type, double diameter)
{
    gcode::ExportTool t;
    t.number = number;
    t.id = "T" + std::to_string(number);
    t.name = std::to_string(diameter) + " tool " + std::to_string(number);
    t.type = type;
    t.diameter = diameter;
    t.handleDiameter = diameter;
    t.fluteLength = 20.0; // longer than the stock is high: the flutes reach through it
    t.shoulderLength = 20.0;
    t.stickoutLength = 30.0;
    t.spindleSpeed = 12000;
    t.feedRate = 800;
    t.plungeFeedRate = 300;
    return t;
}

// Wraps one path and one tool into an operation. The path is copied into shared ownership because
// callers pass a temporary that is gone once this returns.
gcode::ExportOperation operation(int type, const std::string &name, gcode::ExportTool t,
                                 const Toolpath &path)
{
    gcode::ExportOperation op;
    op.type = type;
    op.name = name;
    op.tools = {t};
    op.safeZ = kSafe + 5.0f;
    op.startZ = kSafe;
    gcode::ExportToolpath mesh;
    mesh.path = std::make_shared<const Toolpath>(path);
    op.toolpaths[0] = {mesh};
    return op;
}

// Each layer rapids back over the corner (8, 8) at the retract height before plunging, because the
// layer before it ended at the innermost ring.
gcode::ExportOperation pocketOperation()
{
    Segments s({8, 8, kSafe});
    for (const float z : {-1.5f, -3.0f}) {
        s.to({8, 8, kSafe}, MoveKind::Rapid).to({8, 8, z}, MoveKind::Plunge);
        // Insets 0, 2, 4 and 6 shrink the ring from 16 x 12 mm. At 6 both y0 and y1 are 14, so the
        // last ring collapses to a line from x 14 to x 18, cut there and back. The steps are exact
        // in float, so the last inset is not lost to rounding.
        for (float inset = 0; inset <= 6.0f; inset += 2.0f) {
            const float x0 = 8 + inset, y0 = 8 + inset, x1 = 24 - inset, y1 = 20 - inset;
            s.to({x0, y0, z}, MoveKind::Cut)
                .to({x1, y0, z}, MoveKind::Cut)
                .to({x1, y1, z}, MoveKind::Cut)
                .to({x0, y1, z}, MoveKind::Cut)
                .to({x0, y0, z}, MoveKind::Cut);
        }
        s.to({s.at().x, s.at().y, kSafe}, MoveKind::Retract);
    }
    return operation(PathType::kPocket2D, "Pocket", tool(1, 1, 4.0), s.path());
}

// The circle is 72 chords of 5 degrees, which leave the true arc by about 0.011 mm at most. Both
// passes begin and end at (32, 20), so the second plunge needs no rapid before it.
gcode::ExportOperation contourOperation()
{
    const float cx = 20, cy = 20, r = 12;
    Segments s({cx + r, cy, kSafe});
    for (const float z : {-2.0f, -3.0f}) {
        s.to({cx + r, cy, z}, MoveKind::Plunge);
        for (int k = 1; k <= 72; ++k) {
            const float a = float(k) * 2.0f * 3.14159265f / 72.0f;
            s.to({cx + r * std::cos(a), cy + r * std::sin(a), z}, MoveKind::Cut);
        }
        s.to({cx + r, cy, kSafe}, MoveKind::Retract);
    }
    return operation(PathType::kContour2D, "Contour", tool(2, 0, 3.0), s.path());
}

// Four holes of different depths; the last one has fractional coordinates and a fractional depth,
// so not everything sits on whole millimetres.
gcode::ExportOperation drillingOperation()
{
    Segments s({30, 30, kSafe});
    const float holes[][3] = {{30, 30, -2}, {34, 30, -4}, {30, 35, -6}, {35.5f, 35.5f, -3.3f}};
    for (const auto &h : holes) {
        s.to({h[0], h[1], kSafe}, MoveKind::Rapid)
            .to({h[0], h[1], h[2]}, MoveKind::Plunge)
            .to({h[0], h[1], kSafe}, MoveKind::Retract);
    }
    return operation(PathType::kDrill2D, "Drilling", tool(3, 1, 2.0), s.path());
}

gcode::ExportOperation finishingOperation()
{
    // A height field in rows along X, 0.5 mm apart, moves of 0.25 mm, back and forth.
    auto depth = [](float x, float y) {
        // Sine times cosine stays within -1 and 1, so the surface lies between Z -3.5 and Z -0.5,
        // below the stock's top everywhere.
        return -2.0f - 1.5f * std::sin(x / 4.0f) * std::cos(y / 5.0f);
    };
    Segments s({6, 6, kSafe});
    s.to({6, 6, depth(6, 6)}, MoveKind::Plunge);
    for (int row = 0; row <= 56; ++row) {
        const float y = 6.0f + 0.5f * float(row);
        for (int k = 0; k <= 112; ++k) {
            // Odd rows run from x 34 down to 6, even rows from 6 up to 34. Row 0 ends at x 34
            // where row 1 starts, so the change of row is a 0.5 mm cut along Y and needs no
            // retract.
            const float x = row % 2 ? 34.0f - 0.25f * float(k) : 6.0f + 0.25f * float(k);
            s.to({x, y, depth(x, y)}, MoveKind::Cut);
        }
    }
    s.to({s.at().x, s.at().y, kSafe}, MoveKind::Retract);
    return operation(PathType::kRelief3D, "Finishing", tool(4, 0, 3.0), s.path());
}

std::string exportOperations(const std::vector<gcode::ExportOperation> &operations)
{
    gcode::ExportProject project;
    project.machineId = "M1";
    project.machineName = "Desk mill";
    project.stockLength = kStockLength;
    project.stockWidth = kStockWidth;
    project.stockHeight = kStockHeight;
    project.originId = 0; // the top front-left corner
    project.maxFeedRate = 3000.0;
    const gcode::ExportResult result = gcode::exportProgram(project, operations, {});
    // Throwing stops the test here, instead of letting an unfinished program look like a
    // simulation error later.
    if (result.status != gcode::ExportStatus::Done)
        throw std::runtime_error("export failed");
    return result.text;
}

} // namespace

std::string pocketProgram()
{
    return exportOperations({pocketOperation()});
}
std::string contourProgram()
{
    return exportOperations({contourOperation()});
}
std::string drillingProgram()
{
    return exportOperations({drillingOperation()});
}
std::string finishingProgram()
{
    return exportOperations({finishingOperation()});
}
// The three operations use tool numbers 1, 2 and 3, so the program has to change tools between
// them.
std::string combinedProgram()
{
    return exportOperations({pocketOperation(), contourOperation(), drillingOperation()});
}

gcode::CNC readProgram(const std::string &text)
{
    gcode::CNC cnc;
    cnc.readCncText(text, "generated.nc");
    return cnc;
}

// The sizes are compared first because memcmp reads as many columns from b as a has. It looks at
// every byte of a column, not just the segments in use, so it is stricter than comparing heights.
bool sameColumns(const stocksim::CompressVolume &a, const stocksim::CompressVolume &b)
{
    return a.countX == b.countX && a.countY == b.countY && a.columns.size() == b.columns.size() &&
           std::memcmp(a.columns.data(), b.columns.data(),
                       a.columns.size() * sizeof(stocksim::DexelColumn)) == 0;
}

// Move positions are used as they stand: the grid's corner must be their X 0, Y 0, and stockTop
// must be measured from the same zero as their Z. Moves other than rapids are taken as straight
// lines from the position before.
std::vector<double> offsetToolTops(const gcode::CNC &cnc, std::uint64_t countX,
                                   std::uint64_t countY, double cell, double stockTop, double by)
{
    const long nx = long(countX), ny = long(countY);
    std::vector<double> top(std::size_t(nx * ny), stockTop);
    const double s = cell;
    // Starts at the second move, since a move needs its predecessor's position as its starting
    // point.
    for (std::size_t i = 1; i < cnc.moves.size(); ++i) {
        const gcode::CncMove &m = cnc.moves[i];
        const gcode::CncMove &prev = cnc.moves[i - 1];
        // Rapids and moves without a tool do not cut. The first move after a change of tool or
        // toolpath is left out too, because the line from the old path's end is not a cut of the
        // new one.
        if (m.command == gcode::CncMotion::G0 || cnc.runOf(m).toolNumber <= 0 ||
            cnc.runOf(m).toolNumber != cnc.runOf(prev).toolNumber || cnc.runOf(m).toolpathNumber != cnc.runOf(prev).toolpathNumber)
            continue;
        const gcode::CncTool &tool = cnc.tools.at(cnc.toolIndex.at(cnc.runOf(m).toolNumber));
        const bool ball = tool.type == "ball nose";
        // Example with by = 0.1: a 3 mm ball gets r = 1.6 around a centre still 1.5 above the tip,
        // so it reaches 0.1 below the tip. A flat end reaches the same depth through its rise of
        // -0.1.
        const double r = tool.diameter / 2.0 + by;
        // Ball: the centre one radius of the real tool above the tip.
        const double rise = ball ? tool.diameter / 2.0 : -by;
        const double d[3] = {double(m.position[0]) - prev.position[0],
                             double(m.position[1]) - prev.position[1],
                             double(m.position[2]) - prev.position[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // With 0.5 mm cells the step is 0.0625 mm, so a 1 mm move has 16 steps and 17 points. At
        // least one step is taken, which keeps a move of no length from dividing by zero.
        const long n = std::max(1L, long(std::ceil(length / (s / 8))));
        for (long k = 0; k <= n; ++k) {
            const double t = double(k) / double(n);
            const double px = prev.position[0] + t * d[0];
            const double py = prev.position[1] + t * d[1];
            const double pz = prev.position[2] + t * d[2] + rise;
            // Only columns under the tool's bounding square are visited, clamped to the grid. A
            // tool wholly outside gives a first index above the last, and the loops do nothing.
            const long x0 = std::max(0L, long(std::floor((px - r) / s)));
            const long x1 = std::min(nx - 1, long(std::floor((px + r) / s)));
            const long y0 = std::max(0L, long(std::floor((py - r) / s)));
            const long y1 = std::min(ny - 1, long(std::floor((py + r) / s)));
            for (long y = y0; y <= y1; ++y) {
                const double ey = (y + 0.5) * s - py;
                for (long x = x0; x <= x1; ++x) {
                    const double ex = (x + 0.5) * s - px;
                    const double q = r * r - ex * ex - ey * ey;
                    // Negative when the column's centre is farther from the axis than r; a centre
                    // exactly on the edge still counts as cut.
                    if (q < 0)
                        continue;
                    // For a 3 mm ball with by = 0, a column 0.9 mm from the axis has q = 2.25 -
                    // 0.81 = 1.44, so its surface is 1.5 - 1.2 = 0.3 mm above the tip.
                    const double h = ball ? pz - std::sqrt(q) : pz;
                    // Columns are stored row by row along X. Taking the minimum makes the result
                    // independent of the order of the moves.
                    double &column = top[std::size_t(y * nx + x)];
                    column = std::min(column, std::max(h, 0.0));
                }
            }
        }
    }
    return top;
}

} // namespace stocksimtest
