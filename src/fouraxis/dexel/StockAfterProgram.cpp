/*
 * Simulates a four-axis program on a round bar and returns the material left as a dexel field. The
 * G0/G1 lines are read into modal end points, each move is split into closely spaced placements,
 * and these are sorted by machine X so that a level can pick out the cutter positions near it.
 * Levels are then cut in parallel, each reading the shared samples and ray directions and writing
 * its own row of rays. The field gets its intervals in one assignment once the levels are done.
 */
#include "internal/StockAfterProgram.h"

#include "internal/ToolSection.h"

#include "../internal/ParallelItems.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fouraxis {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Placement
{
    double x = 0, y = 0, z = 0, a = 0; // machine axes, A in degrees
};

// The end points of the G0/G1 lines in order, modal words carried over.
std::vector<Placement> programPoints(const std::string &program)
{
    std::vector<Placement> points;
    std::istringstream lines(program);
    Placement at;
    // Axis words seen before the first G0 or G1 update the position but record no point.
    int mode = -1;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comment = line.find_first_of(";(");
        // Cut off here, or the letters in a comment would be read as words.
        if (comment != std::string::npos)
            line.resize(comment);
        bool moves = false;
        for (std::size_t i = 0; i < line.size();) {
            const char letter = char(std::toupper(static_cast<unsigned char>(line[i])));
            if (!std::isalpha(static_cast<unsigned char>(line[i]))) {
                ++i;
                continue;
            }
            double value = 0;
            const char *begin = line.data() + i + 1, *end = line.data() + line.size();
            // std::from_chars does not accept a leading plus sign.
            if (begin < end && *begin == '+')
                ++begin;
            const auto read = std::from_chars(begin, end, value);
            i = std::size_t(read.ptr - line.data());
            if (read.ec != std::errc() || !std::isfinite(value)) {
                // A letter with no usable number is skipped; i ends up beyond the letter, so the
                // scan moves on.
                i = std::max(i, std::size_t(begin - line.data()));
                continue;
            }
            switch (letter) {
            case 'G':
                // Other G words, such as G21 or G90, leave the motion mode alone.
                if (value == 0 || value == 1)
                    mode = int(value);
                break;
            case 'X':
                at.x = value;
                moves = true;
                break;
            case 'Y':
                at.y = value;
                moves = true;
                break;
            case 'Z':
                at.z = value;
                moves = true;
                break;
            case 'A':
                at.a = value;
                moves = true;
                break;
            default:
                break;
            }
        }
        // Words carry over between lines: G1 X5 followed by Z3 gives the points X5 Z0 and X5 Z3. A
        // line with no axis word adds none.
        if (moves && mode >= 0)
            points.push_back(at);
    }
    return points;
}

} // namespace

CylindricalDexelField stockAfterProgram(const std::string &program,
                                        const tridexel::CutterShape &tool, float stockRadius,
                                        float zMin, float zMax, float zStep, float arcSpacing,
                                        JobContext *job)
{
    const double R = tool.tipDiameter / 2;
    // The negated comparisons also turn away NaN.
    if (!(std::isfinite(stockRadius) && stockRadius > 0) || !(R > 0) || !(tool.overallLength > 0))
        throw std::invalid_argument("Stock radius and cutter must be positive");
    CylindricalDexelField field =
        createCylindricalDexelField(zMin, zMax, zStep, stockRadius, arcSpacing);
    const bool ball = tool.kind == tridexel::BallEnd;

    // The placements that can reach the stock: beyond its radius the tip is the tool's
    // nearest point to the axis.
    const std::vector<Placement> points = programPoints(program);
    std::vector<Placement> samples;
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k == 0) {
            samples.push_back(points[0]);
            continue;
        }
        const Placement &p = points[k - 1], &q = points[k];
        const double chord = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                                       (q.z - p.z) * (q.z - p.z));
        // The farthest any tip of this move lies from the rotary axis, plus the cutter radius: the
        // lever on which a turn of A sweeps the cutter along.
        const double arm = std::max(std::hypot(p.y, p.z), std::hypot(q.y, q.z)) + R;
        const double turn = std::fabs(q.a - p.a);
        // The strictest limit sets the count. A chord of 10 asks for 200 steps, a turn of 90
        // degrees for 360, and the same turn on an arm of 13 for ceil(408.4) = 409, so 409 are
        // used.
        const double wanted = std::max({1.0, std::ceil(chord / 0.05), std::ceil(turn / 0.25),
                                        std::ceil(arm * turn * kPi / 180 / 0.05)});
        // A move that asks for more is broken input, not a program.
        if (!(wanted <= 1e7))
            throw std::invalid_argument("Program move too long to sample");
        const int n = int(wanted);
        // Starts at 1 because the move's start was handled as the end of the move before, or as
        // the first point.
        for (int i = 1; i <= n; ++i) {
            const double s = double(i) / n;
            const Placement at{p.x + s * (q.x - p.x), p.y + s * (q.y - p.y), p.z + s * (q.z - p.z),
                               p.a + s * (q.a - p.a)};
            if (at.z < stockRadius)
                samples.push_back(at);
        }
    }
    // Cutting only takes material away, so the program's order does not matter to the result, and
    // order by X allows the binary search in each level.
    std::sort(samples.begin(), samples.end(),
              [](const Placement &a, const Placement &b) { return a.x < b.x; });

    const std::int32_t rays = field.angleCount;
    std::vector<double> cosines(static_cast<std::size_t>(rays));
    std::vector<double> sines(cosines.size());
    // Computed once here, then shared by the levels as read-only tables.
    for (std::int32_t j = 0; j < rays; ++j) {
        cosines[std::size_t(j)] = std::cos(double(dexelAngleAt(field, j)));
        sines[std::size_t(j)] = std::sin(double(dexelAngleAt(field, j)));
    }
    // Each ray starts as solid material from the axis to the stock's surface.
    std::vector<DexelIntervals> cells(field.cells.size(),
                                      DexelIntervals{DexelInterval{0.0f, stockRadius}});
    detail::parallelItems(std::size_t(field.zCount), job, 1, [&](std::size_t level) {
        const double h = double(dexelZAt(field, std::int32_t(level)));
        // A cutter of radius R touches this level only if its axis lies within R of it along X;
        // the loop below stops at the other end of that window.
        const auto from = std::lower_bound(samples.begin(), samples.end(), h - R,
                                           [](const Placement &p, double v) { return p.x < v; });
        DexelIntervals *row = cells.data() + level * std::size_t(rays);
        for (auto it = from; it != samples.end() && it->x <= h + R; ++it) {
            const Placement &m = *it;
            const double dz = h - m.x;
            // Half the chord of the cutter's circle at this level: R = 5 and a distance of 3 give
            // w = 4. At a distance of R it shrinks to nothing and the placement is skipped.
            const double w = std::sqrt(std::max(0.0, R * R - dz * dz));
            if (w <= 0)
                continue;
            const double a = m.a * kPi / 180;
            const double dx = std::sin(a), dy = std::cos(a); // the tool's axis in the plane
            // Turns the tip by A into the plane. At A = 0 the result is (y, z), at A = 90 degrees
            // it is (z, -y).
            const double tx = m.y * dy + m.z * dx, ty = m.z * dy - m.y * dx;
            ToolSection section;
            section.x = tx;
            section.y = ty;
            section.dx = dx;
            section.dy = dy;
            section.w = w;
            section.radius = R;
            // Long enough to pass the stock's surface, but no longer than the tool. The tip's
            // position along the tool axis equals its machine Z, so radius 20, Z 15 and R 3 ask
            // for 20 - 15 + 3 + 1 = 9.
            section.reach = std::min(double(tool.overallLength),
                                     stockRadius - (tx * dx + ty * dy) + R + 1);
            section.ball = ball;
            cutToolSection(row, rays, double(field.angleStep), cosines.data(), sines.data(),
                           section);
        }
    });
    // Done after the parallel loop, as packing depends on the sizes of the rays before it.
    assignDexelRays(field, cells);
    return field;
}

} // namespace fouraxis
