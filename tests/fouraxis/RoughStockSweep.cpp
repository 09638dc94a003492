/*
 * Simulates a milling program cutting a turning stock, and offers small polygon helpers to compare
 * the result with. The stock is a set of planes across the x axis, each holding rays from the axis
 * whose remaining material is a sorted list of disjoint intervals. Program text becomes absolute
 * positions, each move is sampled into closely spaced tool placements, and each placement
 * subtracts the tool's section from the rays it crosses. The stock carries state from one program
 * to the next, so programs must be cut in machining order.
 */
#include "RoughStockSweep.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>

namespace fouraxistest {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSliver = 0.001;

} // namespace

// Positions are modal: at keeps its values from line to line, so "G1 X5 Z20" followed by "Y3"
// yields a second point with X5 Y3 Z20. Axis words before the first G0 or G1 update the position
// but yield no point.
std::vector<MachineMove> readMachineMoves(const std::string &program)
{
    std::vector<MachineMove> points;
    std::istringstream lines(program);
    MachineMove at;
    int mode = -1;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comment = line.find_first_of(";(");
        if (comment != std::string::npos)
            line.resize(comment);
        bool moves = false;
        std::size_t i = 0;
        while (i < line.size()) {
            const char letter = line[i];
            if (!std::isalpha(static_cast<unsigned char>(letter))) {
                ++i;
                continue;
            }
            // The number ends at the first character that is not a digit, point or sign, so
            // "X10Y-5" splits without spaces. A letter with no number directly behind it reads as
            // 0.
            std::size_t end = i + 1;
            while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) ||
                                         line[end] == '.' || line[end] == '-' || line[end] == '+'))
                ++end;
            std::istringstream number(line.substr(i + 1, end - i - 1));
            // The classic locale keeps the point as decimal separator whatever global locale the
            // process has set.
            number.imbue(std::locale::classic());
            double value = 0;
            number >> value;
            switch (std::toupper(static_cast<unsigned char>(letter))) {
            case 'G':
                // Other G values, such as 90, leave the motion mode in force.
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
            i = end;
        }
        // The point is stored after the whole line is read, so a G word applies even when it
        // stands behind the axis words.
        if (moves && mode >= 0) {
            at.rapid = mode == 0;
            points.push_back(at);
        }
    }
    return points;
}

namespace {

// The first interval of the sorted ray that ends past from.
RayMaterial::iterator firstPast(RayMaterial &ray, double from)
{
    // An interval that ends exactly at from is passed over. The search relies on the intervals
    // being sorted and disjoint, which makes their ends ascend too.
    return std::lower_bound(ray.begin(), ray.end(), from,
                            [](const std::pair<double, double> &p, double v) { return p.second <= v; });
}

// Removes [from, to] from the ray.
void cut(RayMaterial &ray, double from, double to)
{
    // Written as a negation so that a NaN bound is rejected along with an empty range.
    if (!(to > from))
        return;
    const auto first = firstPast(ray, from);
    if (first == ray.end() || first->first >= to)
        return;
    // After the loop [first, last) holds the intervals the cut overlaps. It has at least one
    // member, because first starts before to, so std::prev(last) is valid below.
    auto last = first;
    while (last != ray.end() && last->first < to)
        ++last;
    // Slivers the sampled placements leave between them would pile up into thousands of
    // intervals on a ray; a micrometre of material is none.
    std::pair<double, double> kept[2];
    // At most two remnants survive, one on each side of the cut: {0, 20} cut by [5, 8] leaves {0,
    // 5} and {8, 20}.
    std::size_t count = 0;
    if (first->first < from - kSliver)
        kept[count++] = {first->first, from};
    if (std::prev(last)->second > to + kSliver)
        kept[count++] = {to, std::prev(last)->second};
    // In place: the ray is cut millions of times.
    const auto run = std::size_t(last - first);
    // Remnants overwrite the old intervals, then the surplus is erased. One more remnant than
    // intervals occurs only when a single interval is split, so kept[run] is then the outer part
    // and belongs right behind the inner one.
    std::copy(kept, kept + std::min(count, run), first);
    if (count < run)
        ray.erase(first + std::ptrdiff_t(count), last);
    else if (count > run)
        ray.insert(last, kept[run]);
}

// The range of t >= 0 with lo <= k t + c <= hi, intersected with [t0, t1].
bool clampLinear(double k, double c, double lo, double hi, double &t0, double &t1)
{
    // With k near zero the value stays at c along the whole ray, so the bounds accept or reject
    // the range as a whole, and dividing by k is avoided.
    if (std::fabs(k) < 1e-15)
        return c >= lo && c <= hi;
    double a = (lo - c) / k, b = (hi - c) / k;
    if (a > b)
        std::swap(a, b);
    // The limits are narrowed even when the result is false, so they mean nothing to a caller
    // after a miss.
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t1 > t0;
}

// Where the ray rho*u meets the disc of radius r about c.
bool discSpan(double ux, double uy, double cx, double cy, double r, double &t0, double &t1)
{
    // For a unit direction, b is the distance along the ray to the point nearest the centre, and
    // disc is r squared less the squared distance from there to the centre. A tangent ray counts
    // as a miss.
    const double b = ux * cx + uy * cy;
    const double disc = b * b - (cx * cx + cy * cy - r * r);
    if (disc <= 0)
        return false;
    const double s = std::sqrt(disc);
    t0 = std::max(0.0, b - s);
    t1 = b + s;
    return t1 > t0;
}

} // namespace

SweptStock sweepRoughProgram(const std::string &program, const SweepTool &tool, double stockRadius,
                             const std::vector<double> &heights, double angleStep)
{
    SweptStock stock;
    stock.radius = stockRadius;
    // The step is adjusted so that a whole number of rays fills the turn: 0.1 asks for 62.8 rays,
    // gets 63, and the stock records about 0.0997.
    const int rayCount = int(std::lround(2 * kPi / angleStep));
    stock.angleStep = 2 * kPi / rayCount;
    stock.planes.resize(heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i) {
        stock.planes[i].height = heights[i];
        stock.planes[i].rays.assign(std::size_t(rayCount), RayMaterial{{0.0, stockRadius}});
    }
    cutProgramFromStock(stock, program, tool);
    return stock;
}

namespace {

// How much of [from, to] the ray still holds.
double materialWithin(RayMaterial &ray, double from, double to)
{
    double held = 0;
    for (auto it = firstPast(ray, from); it != ray.end() && it->first < to; ++it)
        held += std::max(0.0, std::min(it->second, to) - std::max(it->first, from));
    return held;
}

} // namespace

// Cuts the stock in place, so a further call continues on what is left. Contacts are recorded per
// sampled placement, not per move, so one rapid can contribute several with the same index into
// the parsed points.
std::vector<RapidContact> cutProgramFromStock(SweptStock &stock, const std::string &program,
                                              const SweepTool &tool, double tolerance)
{
    std::vector<RapidContact> contacts;
    const double stockRadius = stock.radius;
    // Recovers the count from the stored step; it must equal the number of rays in each plane,
    // since it is used to index them.
    const int rayCount = int(std::lround(2 * kPi / stock.angleStep));
    std::vector<double> cosines(static_cast<std::size_t>(rayCount));
    std::vector<double> sines(cosines.size());
    for (int j = 0; j < rayCount; ++j) {
        cosines[std::size_t(j)] = std::cos(j * stock.angleStep);
        sines[std::size_t(j)] = std::sin(j * stock.angleStep);
    }
    // Sorting indices instead of planes allows a binary search by height while the caller's plane
    // order stays untouched; sorted[i] is the height of plane order[i].
    std::vector<std::size_t> order(stock.planes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&stock](std::size_t a, std::size_t b) {
        return stock.planes[a].height < stock.planes[b].height;
    });
    std::vector<double> sorted;
    for (std::size_t i : order)
        sorted.push_back(stock.planes[i].height);
    const double R = tool.radius;
    std::size_t moveIndex = 0;

    const auto place = [&](const MachineMove &m) {
        // Beyond the stock every point of the tool lies farther out than its tip.
        if (m.z >= stockRadius)
            return;
        // The stock is held still and the tool is turned round it. At A0 the tool points outward
        // along (0, 1) with its tip at (y, z); at A90 with y = 0 and z = 10 it points along (1, 0)
        // with its tip at (10, 0).
        const double a = m.a * kPi / 180;
        const double dx = std::sin(a), dy = std::cos(a);
        const double tx = m.y * std::cos(a) + m.z * std::sin(a);
        const double ty = m.z * std::cos(a) - m.y * std::sin(a);
        // The tool's in-plane side direction.
        const double ex = -dy, ey = dx;
        const double tipAlong = tx * dx + ty * dy; // = m.z
        const double tipSide = tx * ex + ty * ey;
        // Nothing of the tool past the stock's radius matters.
        const double reach = std::min(tool.length, stockRadius - tipAlong + R + 1.0);
        auto from = std::lower_bound(sorted.begin(), sorted.end(), m.x - R);
        bool touched = false;
        double deepest = 0;
        for (auto it = from; it != sorted.end() && *it <= m.x + R; ++it) {
            const double dz = *it - m.x;
            // Half the width of the tool's section in this plane: radius 5 at an offset of 3 gives
            // 4. For a ball this is also the radius of the sphere's section.
            const double w = std::sqrt(std::max(0.0, R * R - dz * dz));
            if (w <= 0)
                continue;
            PlaneStock &plane = stock.planes[order[std::size_t(it - sorted.begin())]];
            // The section's corners bound the rays it can cross.
            const double corners[4][2] = {{tx + w * ex, ty + w * ey},
                                          {tx - w * ex, ty - w * ey},
                                          {tx + reach * dx + w * ex, ty + reach * dy + w * ey},
                                          {tx + reach * dx - w * ex, ty + reach * dy - w * ey}};
            int first = 0, last = rayCount - 1;
            const bool aroundAxis =
                tipAlong <= 0 && tipAlong + reach >= 0 && std::fabs(tipSide) <= w;
            // When the section covers the axis it can meet rays in any direction, and the corner
            // angles bound nothing, so the full circle is kept.
            if (!aroundAxis) {
                const double base = std::atan2(corners[0][1], corners[0][0]);
                double lo = 0, hi = 0;
                for (const auto &c : corners) {
                    // Angles are taken relative to the first corner so that a section across the
                    // half-turn seam stays in one piece: from 179 degrees to -179 is +2, not -358.
                    const double d = std::remainder(std::atan2(c[1], c[0]) - base, 2 * kPi);
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
                // One spare ray on each side absorbs rounding. The indices may be negative or pass
                // rayCount, so j is wrapped separately from k.
                first = int(std::floor((base + lo) / stock.angleStep)) - 1;
                last = int(std::ceil((base + hi) / stock.angleStep)) + 1;
            }
            int j = first % rayCount;
            if (j < 0)
                j += rayCount;
            for (int k = first; k <= last; ++k, j = j + 1 == rayCount ? 0 : j + 1) {
                const double ux = cosines[std::size_t(j)], uy = sines[std::size_t(j)];
                // A point at distance t on the ray lies along * t - tipAlong up the tool from its
                // tip and side * t - tipSide beside its centre line, which turns the section into
                // two linear ranges of t.
                const double along = ux * dx + uy * dy, side = ux * ex + uy * ey;
                double t0 = 0, t1 = std::numeric_limits<double>::infinity();
                bool hit;
                if (!tool.ball) {
                    hit = clampLinear(along, -tipAlong, 0, reach, t0, t1) &&
                          clampLinear(side, -tipSide, -w, w, t0, t1);
                } else {
                    // The stadium about the axis from the ball's centre up.
                    hit = clampLinear(along, -tipAlong, R, reach, t0, t1) &&
                          clampLinear(side, -tipSide, -w, w, t0, t1);
                    double b0 = 0, b1 = 0;
                    if (discSpan(ux, uy, tx + R * dx, ty + R * dy, w, b0, b1)) {
                        // Where the ray meets both the straight part and the ball's disc, the two
                        // spans join into one, so the outer limits are their union. After a miss
                        // t0 and t1 may be half narrowed and are replaced outright.
                        if (hit) {
                            t0 = std::min(t0, b0);
                            t1 = std::max(t1, b1);
                        } else {
                            t0 = b0;
                            t1 = b1;
                            hit = true;
                        }
                    }
                }
                if (hit) {
                    // Measured before the cut below, which would leave nothing to find. Rapids
                    // remove material too, so later samples count only what is still there.
                    if (m.rapid)
                        deepest = std::max(deepest,
                                           materialWithin(plane.rays[std::size_t(j)], t0, t1));
                    cut(plane.rays[std::size_t(j)], t0, t1);
                    touched = true;
                }
            }
        }
        // Counts placements whose section crossed a ray, even if the material there was already
        // gone.
        stock.samples += touched ? 1 : 0;
        if (deepest > tolerance)
            contacts.push_back({moveIndex, m, deepest});
    };

    const std::vector<MachineMove> points = readMachineMoves(program);
    for (std::size_t k = 0; k < points.size(); ++k) {
        moveIndex = k;
        // The first point has no known start, so the tool is placed there without sweeping a move.
        if (k == 0) {
            place(points[0]);
            continue;
        }
        const MachineMove &p = points[k - 1], &q = points[k];
        const double chord = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                                       (q.z - p.z) * (q.z - p.z));
        const double arm = std::max(std::hypot(p.y, p.z), std::hypot(q.y, q.z)) + R;
        const double turn = std::fabs(q.a - p.a);
        // The finest of three limits wins: 0.05 of travel, 0.25 degrees of turn, and 0.05 of arc
        // at the outermost arm. A travel of 1 with a turn of 10 degrees at arm 20 asks for 20, 40
        // and 70 steps, so 70 are used.
        const int n = std::max({1, int(std::ceil(chord / 0.05)), int(std::ceil(turn / 0.25)),
                                int(std::ceil(arm * turn * kPi / 180 / 0.05))});
        // Starts at 1 because the previous move already placed its end point. The angle runs
        // straight between the programmed values, so 350 to 10 turns back through 340 degrees.
        for (int i = 1; i <= n; ++i) {
            const double s = double(i) / n;
            place({p.x + s * (q.x - p.x), p.y + s * (q.y - p.y), p.z + s * (q.z - p.z),
                   p.a + s * (q.a - p.a), q.rapid});
        }
    }
    return contacts;
}

std::vector<std::array<double, 4>>
planeSectionSegments(const std::vector<fouraxis::CollisionTriangle> &triangles, double height)
{
    std::vector<std::array<double, 4>> out;
    for (const fouraxis::CollisionTriangle &t : triangles) {
        std::vector<std::array<double, 2>> crossing;
        for (int e = 0; e < 3; ++e) {
            const auto &a = t.v[std::size_t(e)];
            const auto &b = t.v[std::size_t((e + 1) % 3)];
            const double da = double(a[2]) - height, db = double(b[2]) - height;
            // A vertex exactly on the plane counts as above it, so a triangle gives either no
            // crossing or two, and one lying in the plane gives none. The differing signs also
            // keep da - db from being zero.
            if ((da < 0) == (db < 0))
                continue;
            // Ends at heights 2 and 6 with the plane at 3 give da = -1, db = 3 and s = 0.25.
            const double s = da / (da - db);
            crossing.push_back({a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1])});
        }
        if (crossing.size() == 2)
            out.push_back({crossing[0][0], crossing[0][1], crossing[1][0], crossing[1][1]});
    }
    return out;
}

namespace {

double pointSegment(double x, double y, double ax, double ay, double bx, double by)
{
    const double ex = bx - ax, ey = by - ay;
    const double l2 = ex * ex + ey * ey;
    // The nearest point's parameter on the segment, clamped below to its ends; a segment of zero
    // length falls back to its start point.
    double t = l2 > 0 ? ((x - ax) * ex + (y - ay) * ey) / l2 : 0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(x - ax - t * ex, y - ay - t * ey);
}

} // namespace

// Even-odd over the edges of all polygons together, so a hole is recognised by nesting and the
// winding direction does not matter. Each polygon is closed implicitly from its last point to its
// first.
bool insidePolygons(const std::vector<std::vector<std::array<double, 2>>> &polygons, double x,
                    double y)
{
    bool inside = false;
    for (const auto &p : polygons)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto &a = p[i];
            const auto &b = p[(i + 1) % p.size()];
            // The half-open comparison counts a vertex shared by two edges once when the boundary
            // passes through that height, and it skips horizontal edges before the division by
            // their zero height.
            if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
                inside = !inside;
        }
    return inside;
}

// Unsigned distance to the nearest edge, the same inside and outside; with no edges at all the
// result is infinity.
double distanceToPolygons(const std::vector<std::vector<std::array<double, 2>>> &polygons, double x,
                          double y)
{
    double best = std::numeric_limits<double>::infinity();
    for (const auto &p : polygons)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto &a = p[i];
            const auto &b = p[(i + 1) % p.size()];
            best = std::min(best, pointSegment(x, y, a[0], a[1], b[0], b[1]));
        }
    return best;
}

} // namespace fouraxistest
