#include "internal/StockAfterProgram.h"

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
    int mode = -1;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comment = line.find_first_of(";(");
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
            if (begin < end && *begin == '+')
                ++begin;
            const auto read = std::from_chars(begin, end, value);
            i = std::size_t(read.ptr - line.data());
            if (read.ec != std::errc() || !std::isfinite(value)) {
                i = std::max(i, std::size_t(begin - line.data()));
                continue;
            }
            switch (letter) {
            case 'G':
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
        if (moves && mode >= 0)
            points.push_back(at);
    }
    return points;
}

// Takes [from, to] out of the ray.
void cutRay(DexelIntervals &ray, float from, float to)
{
    if (!(to > from))
        return;
    DexelIntervals out;
    out.reserve(ray.size() + 1);
    for (const DexelInterval &i : ray) {
        if (i.end <= from || i.start >= to) {
            out.push_back(i);
            continue;
        }
        if (i.start < from)
            out.push_back({i.start, from});
        if (i.end > to)
            out.push_back({to, i.end});
    }
    ray.swap(out);
}

// Narrows [t0, t1] to where lo <= k t + c <= hi; false when nothing is left.
bool within(double k, double c, double lo, double hi, double &t0, double &t1)
{
    if (std::fabs(k) < 1e-15)
        return c >= lo && c <= hi && t1 > t0;
    double a = (lo - c) / k, b = (hi - c) / k;
    if (a > b)
        std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t1 > t0;
}

} // namespace

CylindricalDexelField stockAfterProgram(const std::string &program,
                                        const tridexel::CutterShape &tool, float stockRadius,
                                        float zMin, float zMax, float zStep, float arcSpacing,
                                        JobContext *job)
{
    const double R = tool.tipDiameter / 2;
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
        const double arm = std::max(std::hypot(p.y, p.z), std::hypot(q.y, q.z)) + R;
        const double turn = std::fabs(q.a - p.a);
        const double wanted = std::max({1.0, std::ceil(chord / 0.05), std::ceil(turn / 0.25),
                                        std::ceil(arm * turn * kPi / 180 / 0.05)});
        // A move that asks for more is broken input, not a program.
        if (!(wanted <= 1e7))
            throw std::invalid_argument("Program move too long to sample");
        const int n = int(wanted);
        for (int i = 1; i <= n; ++i) {
            const double s = double(i) / n;
            const Placement at{p.x + s * (q.x - p.x), p.y + s * (q.y - p.y), p.z + s * (q.z - p.z),
                               p.a + s * (q.a - p.a)};
            if (at.z < stockRadius)
                samples.push_back(at);
        }
    }
    std::sort(samples.begin(), samples.end(),
              [](const Placement &a, const Placement &b) { return a.x < b.x; });

    const std::int32_t rays = field.angleCount;
    std::vector<double> cosines(static_cast<std::size_t>(rays));
    std::vector<double> sines(cosines.size());
    for (std::int32_t j = 0; j < rays; ++j) {
        cosines[std::size_t(j)] = std::cos(double(dexelAngleAt(field, j)));
        sines[std::size_t(j)] = std::sin(double(dexelAngleAt(field, j)));
    }
    std::vector<DexelIntervals> cells(field.cells.size(),
                                      DexelIntervals{DexelInterval{0.0f, stockRadius}});
    detail::parallelItems(std::size_t(field.zCount), job, 1, [&](std::size_t level) {
        const double h = double(dexelZAt(field, std::int32_t(level)));
        const auto from = std::lower_bound(samples.begin(), samples.end(), h - R,
                                           [](const Placement &p, double v) { return p.x < v; });
        DexelIntervals *row = cells.data() + level * std::size_t(rays);
        for (auto it = from; it != samples.end() && it->x <= h + R; ++it) {
            const Placement &m = *it;
            const double dz = h - m.x;
            const double w = std::sqrt(std::max(0.0, R * R - dz * dz));
            if (w <= 0)
                continue;
            const double a = m.a * kPi / 180;
            const double dx = std::sin(a), dy = std::cos(a); // the tool's axis in the plane
            const double ex = -dy, ey = dx;                  // and its side
            const double tx = m.y * dy + m.z * dx, ty = m.z * dy - m.y * dx;
            const double along = tx * dx + ty * dy, side = tx * ex + ty * ey;
            const double reach = std::min(double(tool.overallLength), stockRadius - along + R + 1);
            // The rays the section's bounding corners span.
            std::int64_t first = 0, last = rays - 1;
            if (!(along <= 0 && along + reach >= 0 && std::fabs(side) <= w)) {
                const double corners[4][2] = {{tx + w * ex, ty + w * ey},
                                              {tx - w * ex, ty - w * ey},
                                              {tx + reach * dx + w * ex, ty + reach * dy + w * ey},
                                              {tx + reach * dx - w * ex, ty + reach * dy - w * ey}};
                const double base = std::atan2(corners[0][1], corners[0][0]);
                double lo = 0, hi = 0;
                for (const auto &c : corners) {
                    const double d = std::remainder(std::atan2(c[1], c[0]) - base, 2 * kPi);
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
                first = std::int64_t(std::floor((base + lo) / double(field.angleStep))) - 1;
                last = std::int64_t(std::ceil((base + hi) / double(field.angleStep))) + 1;
            }
            for (std::int64_t k = first; k <= last; ++k) {
                const std::size_t j = std::size_t(wrapDexelAngleIndex(field, k));
                const double ux = cosines[j], uy = sines[j];
                const double ua = ux * dx + uy * dy, us = ux * ex + uy * ey;
                double t0 = 0, t1 = std::numeric_limits<double>::infinity();
                bool hit = within(ua, -along, ball ? R : 0.0, reach, t0, t1) &&
                           within(us, -side, -w, w, t0, t1);
                if (ball) {
                    // The ball's section: a disc of radius w about its centre.
                    const double cx = tx + R * dx, cy = ty + R * dy;
                    const double b = ux * cx + uy * cy;
                    const double d = b * b - (cx * cx + cy * cy - w * w);
                    if (d > 0) {
                        const double b0 = std::max(0.0, b - std::sqrt(d)), b1 = b + std::sqrt(d);
                        t0 = hit ? std::min(t0, b0) : b0;
                        t1 = hit ? std::max(t1, b1) : b1;
                        hit = t1 > t0;
                    }
                }
                if (hit)
                    cutRay(row[j], float(t0), float(t1));
            }
        }
    });
    assignDexelRays(field, cells);
    return field;
}

} // namespace fouraxis
