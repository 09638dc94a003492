/*
 * Turns the poses of one path kind into a G-code program and writes it to disk. The poses are
 * filtered, roughing ones are thinned of collinear middle points, and a header of statistics and
 * tool data comes before the motion blocks. In simultaneous mode each move is split into short
 * blocks and rotated about the rotary axis, while in the other mode each pose gives at most one
 * block in planning coordinates. Positions are compared and printed as integers of 1e-5 units, so
 * a word is left out exactly when its printed value would repeat. The whole text is built in
 * memory before the file is touched.
 */
#include "internal/FourAxisGcode.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fouraxis::radial {

namespace {

constexpr double kTwoPiD = 6.283185307179586;
// Two degrees in radians, the largest A turn one simultaneous block may make.
constexpr double kTwoDegrees = 0.03490658503988659;
constexpr double kDegrees = 57.29577951308232;

// Tells whether b can be dropped between a and c without changing the cut. A pose's motion
// describes the move that reaches it, so b and c must both be cuts, while a is only the starting
// point and its motion is not tested.
bool mergeable(const ToolPose &a, const ToolPose &b, const ToolPose &c)
{
    if (a.path_kind != PathKind::Roughing || b.path_kind != PathKind::Roughing ||
        c.path_kind != PathKind::Roughing || b.motion != MotionKind::Cut ||
        c.motion != MotionKind::Cut || b.closing_link != 0)
        return false;
    if (a.radial_layer != b.radial_layer || b.radial_layer != c.radial_layer)
        return false;
    // Unwrapped angles are compared, so poses a full turn apart count as different and are not
    // merged.
    if (std::fabs(double(a.angle_unwrapped) - b.angle_unwrapped) > 1e-6 ||
        std::fabs(double(b.angle_unwrapped) - c.angle_unwrapped) > 1e-6)
        return false;
    double d1[3], d2[3];
    for (int i = 0; i < 3; ++i) {
        d1[i] = double(b.cl[std::size_t(i)]) - a.cl[std::size_t(i)];
        d2[i] = double(c.cl[std::size_t(i)]) - b.cl[std::size_t(i)];
    }
    const double l1 = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
    const double l2 = std::sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
    // A step this short has no usable direction, so b is taken as a repeat of its neighbour and
    // dropped.
    if (l1 <= 1e-5 || l2 <= 1e-5)
        return true;
    const double dot = d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2];
    const double cx = d1[1] * d2[2] - d1[2] * d2[1], cy = d1[2] * d2[0] - d1[0] * d2[2],
                 cz = d1[0] * d2[1] - d1[1] * d2[0];
    // The cross product's length is l1 * l2 * sin, so this bounds the sine of the bend by 1e-5. A
    // reversal has a sine of zero too, and only the dot product catches it: steps (1,0,0) and
    // (-1,0,0) give cross 0 but dot -1, so b stays.
    return dot >= 0.0 && std::sqrt(cx * cx + cy * cy + cz * cz) <= l1 * l2 * 1e-5;
}

// A value in 1e-5 units, written with five decimals exactly as rounded.
std::string fixed5(std::int64_t units)
{
    const bool negative = units < 0;
    // Adding one before negating keeps the smallest int64 value from overflowing; the one is put
    // back in unsigned arithmetic.
    const std::uint64_t a = negative ? std::uint64_t(-(units + 1)) + 1 : std::uint64_t(units);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // The sign is printed apart because the whole part may be zero: -123 gives "-", 0, "." and
    // 00123, so -0.00123. Without the zero fill it would read -0.123.
    out << (negative ? "-" : "") << a / 100000 << '.' << std::setw(5) << std::setfill('0')
        << a % 100000;
    return out.str();
}

const char *toolTypeName(std::int32_t kind)
{
    switch (kind) {
    case 0:
        return "Flat End";
    case 1:
        return "Ball End";
    case 2:
        return "Tapered Ball End";
    case 3:
        return "Tapered Flat End";
    default:
        return "Unknown";
    }
}

} // namespace

// Writes the figures as comment lines in whatever number format the stream has; fourAxisGcodeText
// sets fixed notation with three decimals first.
void writePlannerStatistics(std::ostream &out, const PlannerResult &result,
                            const PlannerParams &params)
{
    out << "; Planning time seconds: " << result.planning_seconds << "\n"
        << "; Finishing processing seconds: " << result.finishing_processing_seconds << "\n"
        << "; Roughing generation seconds: " << result.roughing_generation_seconds << "\n"
        << "; Roughing assembly seconds: " << result.roughing_assembly_seconds << "\n"
        << "; Roughing surface seconds: " << result.roughing_surface_seconds << "\n"
        << "; Roughing grid seconds: " << result.roughing_grid_seconds << "\n"
        << "; Roughing path search seconds: " << result.roughing_path_search_seconds << "\n"
        << "; OpenMP workers: " << result.openmp_workers << "\n"
        << "; Tool length mm: " << params.tool_length_mm << "\n"
        << "; Finishing tool radius mm: " << params.tool_tip_radius_mm << "\n"
        << "; Roughing tool radius mm: " << params.roughing_tool_radius_mm << "\n"
        << "; Cylinder stock radius mm: " << result.cylinder_stock_radius_mm << "\n"
        << "; Cylinder stock cutter radius mm: " << result.cylinder_stock_cutter_radius_mm << "\n"
        << "; Roughing segment spacing mm: " << params.roughing_segment_spacing_mm << "\n"
        << "; Roughing safe clearance mm: " << params.roughing_safe_clearance_mm << "\n"
        << "; Roughing radial layers: " << result.roughing_radial_layer_count << "\n"
        << "; Roughing outer A samples per circle: " << result.roughing_angle_sample_count << "\n"
        << "; Roughing inner A samples per circle: " << result.roughing_minimum_angle_sample_count
        << "\n"
        << "; Roughing angular milling spacing mm: " << result.roughing_angular_milling_spacing_mm
        << "\n"
        << "; Roughing covered cells: " << result.roughing_covered_cell_count << "\n"
        << "; Roughing obstacle cells: " << result.roughing_obstacle_cell_count << "\n"
        << "; Roughing unreachable cells: " << result.roughing_unreachable_cell_count << "\n"
        << "; Roughing retract components: " << result.roughing_retract_component_count << "\n";
}

// Describes the tool in one metadata line. A kind other than roughing takes the finishing tool's
// shape, even where the name printed is "Unknown Tool".
void writeToolLine(std::ostream &out, const PlannerParams &params, PathKind kind)
{
    const bool roughing = kind == PathKind::Roughing;
    const bool finishing = kind == PathKind::Finishing;
    const tridexel::CutterShape &tool = roughing ? params.roughing_tool : params.finishing_tool;
    // The two ball shapes have a corner radius of half the tip diameter, so a tip of 6 gives 3;
    // the others print 0.
    const double corner = tool.kind == 1 || tool.kind == 2 ? tool.tipDiameter * 0.5 : 0.0;
    out << ";@FNK|TOOL|number=1|id=four_axis_cylindrical|name="
        << (roughing    ? "Roughing Tool"
            : finishing ? "Finishing Tool"
                        : "Unknown Tool")
        << "|type=" << toolTypeName(tool.kind) << "|handlediameter=" << tool.shankDiameter
        << "|sticklength=" << params.tool_length_mm << "|shoulderlength=" << params.tool_length_mm
        << "|flutelength=" << params.tool_length_mm << "|diameter=" << tool.shankDiameter
        << "|tipdiameter=" << tool.tipDiameter << "|cornerradius=" << corner
        << "|angle=" << 2.0 * tool.taperHalfAngle << "|halfAngle=" << tool.taperHalfAngle << "\n";
}

// Builds the whole program as text, and throws if no pose has the requested kind. The path is used
// only in error messages.
std::string fourAxisGcodeText(const PlannerResult &result, const PlannerParams &params,
                              const std::string &path, PathKind kind, bool simultaneous)
{
    std::vector<ToolPose> selected;
    std::uint64_t kept = 0;
    for (const ToolPose &p : result.poses) {
        if (p.path_kind != kind)
            continue;
        ++kept;
        selected.push_back(p);
        // Dropping a middle pose brings a new triple to the end, so the test repeats until it
        // fails. Poses at x = 0, 1, 2, 3 on one line shrink to 0 and 3, and merged becomes 2.
        if (kind == PathKind::Roughing)
            while (selected.size() >= 3 &&
                   mergeable(selected[selected.size() - 3], selected[selected.size() - 2],
                             selected.back()))
                selected.erase(selected.end() - 2);
    }
    const std::uint64_t merged = kept - selected.size();

    std::ostringstream out;
    // The classic locale keeps the decimal point a point and adds no digit grouping, whatever the
    // global locale is.
    out.imbue(std::locale::classic());
    if (simultaneous)
        out << "; Simultaneous four-axis toolpath (A about +X, tool shank +Z)\n"
               "; XYZ = Rx(A) * (planning Z, planning X, planning Y).\n"
               "; A = 90 degrees - planning tool direction angle.\n"
               "; Rotary center Y=Z=0; tool-center coordinates.\n"
               "; Workpiece-line tolerance 0.01 mm; maximum block turn 2 degrees.\n";
    else
        out << "; Non-simultaneous workpiece-coordinate toolpath\n"
               "; XYZ are planning/workpiece-frame tool-center coordinates.\n"
               "; A is the planning tool direction angle.\n";
    out << "; Calibrate axis signs, rotary zero and fixture offsets before machining.\n";
    out << std::fixed << std::setprecision(3);
    writePlannerStatistics(out, result, params);
    out << "; Collinear same-angle poses merged: " << merged << "\n"
        << "; Roughing strategy: "
        << (params.roughing_strategy != RoughingStrategy::Axial ? "rotary" : "axial") << "\n";

    writeToolLine(out, params, kind);
    const bool roughing = kind == PathKind::Roughing;
    out << "G21\nG90\nG94\nT1 M6\n";
    out << std::setprecision(5);
    out << "; Modal output: unchanged X/Y/Z/A coordinates and repeated feed are omitted\n";

    // The header text built so far is discarded by the throw, so an empty selection yields no
    // program at all.
    if (selected.empty())
        throw std::runtime_error("Requested toolpath kind has no poses: " + path);

    std::int32_t lastLayer = -1;
    bool feedWritten = false;
    bool written = false;
    // Holds the last printed X, Y, Z and A in 1e-5 units, and means nothing until written is true.
    std::int64_t lastValues[4] = {0, 0, 0, 0};
    // thetaPrev is the last pose's angle as computed, while sum is the same angle unwrapped, so
    // that A can run past a full turn.
    double thetaPrev = 0.0, sum = 0.0;
    Vec3f prev{};
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const ToolPose &p = selected[k];
        // The layer marker waits for the first cut in a new layer, so rapids and links raise none,
        // and a negative layer has no marker.
        if (roughing && p.motion == MotionKind::Cut && p.radial_layer >= 0 &&
            p.radial_layer != lastLayer) {
            out << ";@FNK|RADIAL_LAYER|index=" << p.radial_layer
                << "|radius=" << std::hypot(double(p.cl[0]), double(p.cl[1])) << "\n";
            lastLayer = p.radial_layer;
        }
        // In simultaneous mode A is the turn that brings the tool direction onto +Z: direction
        // (0,1) has angle 90 degrees and needs A = 0, direction (1,0) needs A = 90.
        double theta = std::atan2(double(p.dir[1]), double(p.dir[0]));
        if (simultaneous)
            theta = 3.141592653589793 / 2.0 - theta;
        double turn = 0.0;
        int n = 1;
        if (k == 0) {
            out << ";@FNK|PATH|kind=" << pathKindName(kind) << "\n";
            thetaPrev = theta;
            sum = theta;
            prev = p.cl;
        } else {
            // The remainder picks the shorter way round, within half a turn. From 179 to -179
            // degrees the turn is +2, so A goes on to 181 instead of unwinding.
            turn = std::remainder(theta - thetaPrev, kTwoPiD);
            if (simultaneous) {
                const double rho = std::hypot(double(p.cl[0]), double(p.cl[1]));
                const double rhoPrev = std::hypot(double(prev[0]), double(prev[1]));
                const double chord =
                    std::hypot(double(p.cl[0]) - prev[0], double(p.cl[1]) - prev[1]);
                const double turns = std::ceil(std::fabs(turn) / kTwoDegrees);
                // A straight block departs from the curve by at most K / (8 n * n), where K, the
                // sum in brackets, bounds the curve's second derivative. Dividing by 0.072 holds
                // that to 0.009, within the 0.01 mm named in the header. With radius 200, turn 0.1
                // and no chord, K is 2, which gives 5.27 and so 6 blocks, against 3 from the
                // two-degree limit.
                const double chords = std::ceil(std::sqrt(
                    (std::max(rho, rhoPrev) * turn * turn + chord * 2.0 * std::fabs(turn)) /
                    0.072));
                // A pose pair that asks for more than this is broken input, not a program.
                if (!(turns <= 1e7 && chords <= 1e7))
                    throw std::runtime_error("Failed writing G-code: " + path);
                // The check above also stops NaN, which fails both comparisons, and keeps these
                // conversions within the range of int.
                n = std::max({1, int(turns), int(chords)});
            }
        }
        // The first pose is reached by a rapid whatever its motion, as there is no earlier
        // position to cut from.
        const bool rapid = k == 0 || p.motion != MotionKind::Cut;
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / double(n);
            double q[3];
            for (int c = 0; c < 3; ++c)
                q[c] = (1.0 - t) * prev[std::size_t(c)] + t * p.cl[std::size_t(c)];
            // phi and a differ by whole turns only: phi feeds the rotation, a is the continuous
            // angle that gets printed.
            const double phi = thetaPrev + turn * t;
            const double a = (sum + turn * t) * kDegrees;
            double x, y, z;
            // Planning Z becomes X, and planning X and Y are rotated by phi into Y and Z. At 90
            // degrees the point (10, 0, 5) becomes X5 Y0 Z10.
            if (simultaneous) {
                x = q[2];
                y = std::cos(phi) * q[0] - std::sin(phi) * q[1];
                z = std::sin(phi) * q[0] + std::cos(phi) * q[1];
            } else {
                x = q[0];
                y = q[1];
                z = q[2];
            }
            const std::int64_t values[4] = {std::llround(x * 100000.0), std::llround(y * 100000.0),
                                            std::llround(z * 100000.0), std::llround(a * 100000.0)};
            // A block that rounds to the last printed position is skipped; the first is written
            // even if it is all zeros.
            if (written && values[0] == lastValues[0] && values[1] == lastValues[1] &&
                values[2] == lastValues[2] && values[3] == lastValues[3])
                continue;
            out << (rapid ? "G0" : "G1");
            static const char *const words[4] = {" X", " Y", " Z", " A"};
            for (int w = 0; w < 4; ++w)
                if (!written || values[w] != lastValues[w])
                    out << words[w] << fixed5(values[w]);
            // Feed is modal, so only the first G1 carries it.
            if (!rapid && !feedWritten) {
                out << " F" << params.feed_rate_mm_per_min;
                feedWritten = true;
            }
            out << "\n";
            for (int w = 0; w < 4; ++w)
                lastValues[w] = values[w];
            written = true;
        }
        sum += turn;
        thetaPrev = theta;
        prev = p.cl;
    }
    out << "M30\n";
    return out.str();
}

// Generates the text before opening anything, so an error there leaves an existing file as it was;
// a failed write throws as well.
void writeFourAxisGcode(const PlannerResult &result, const PlannerParams &params,
                        const std::string &path, PathKind kind, bool simultaneous)
{
    const std::string text = fourAxisGcodeText(result, params, path, kind, simultaneous);
    QString error;
    if (!writeFileWhole(QString::fromStdString(path),
                        QByteArray(text.data(), qsizetype(text.size())), &error, kOwnerOnly))
        throw std::runtime_error("Unable to write G-code file: " + path);
}

} // namespace fouraxis::radial
