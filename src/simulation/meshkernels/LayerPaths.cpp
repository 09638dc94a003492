/*
 * Turns closed slice polygons into layer paths, grows outlines and shrinks cavities by a distance,
 * and samples contours into points with smoothed normals. Paths carry no closing end point; the
 * later steps join last to first themselves. When offsetting, the sign of the area, not the stored
 * flags, tells outline from cavity, and new flags are set on the way out. compensateLayerPaths
 * replaces its argument, while the other functions return new vectors.
 */
#include "meshkernels/internal/LayerPaths.h"

#include <geometry/Clipper.h>
#include <geometry/mesh/SlicePolygon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace simulation {

namespace {

// Decimal digits Clipper keeps, so offset coordinates fall on a grid of 0.01.
constexpr int kPrecision = 2;
constexpr double kSimplifyEpsilon = 0.05;
constexpr double kSmallestArea = 0.1;

Clip::PathD pathOf(const LayerPath &path)
{
    Clip::PathD out;
    out.reserve(path.points.size());
    for (const glm::vec3 &p : path.points)
        out.push_back({p.x, p.y});
    return out;
}

Clip::PathsD grown(const Clip::PathD &path, double r)
{
    return Clip::InflatePaths({path}, r, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0,
                              kPrecision, 0.0);
}

LayerPath emitted(const Clip::PathD &path, bool outer, bool clockwise, float z)
{
    LayerPath out;
    out.outer = outer;
    out.clockwise = clockwise;
    out.points.reserve(path.size());
    for (const Clip::PointD &p : path)
        out.points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), z);
    return out;
}

} // namespace

std::vector<LayerPath> layerPathsOf(const std::vector<SlicePolygon> &polygons)
{
    std::vector<LayerPath> paths;
    for (const SlicePolygon &polygon : polygons) {
        if (!polygon.isClosed())
            continue;
        LayerPath path;
        path.outer = polygon.outer;
        path.clockwise = polygon.clockwise;
        // The last point is left off because later code joins last to first itself. A closed
        // polygon must hold a point, or end() - 1 would step before the start.
        path.points.assign(polygon.points.begin(), polygon.points.end() - 1);
        paths.push_back(std::move(path));
    }
    return paths;
}

// Grows outlines and shrinks cavities by r. With r = 2 a cavity 20 wide becomes 16 wide, and an
// island 4 wide inside it grows to 8 and is cut out of the cavity. All results take the z of the
// first point, and an empty first path clears the whole list.
void compensateLayerPaths(std::vector<LayerPath> &paths, float r)
{
    if (paths.empty() || paths.front().points.empty()) {
        paths.clear();
        return;
    }
    const float z = paths.front().points.front().z;
    const std::size_t count = paths.size();
    std::vector<Clip::PathD> shapes(count);
    std::vector<double> areas(count);
    std::vector<std::size_t> outlines;
    std::vector<std::size_t> cavities;
    for (std::size_t i = 0; i < count; ++i) {
        shapes[i] = pathOf(paths[i]);
        // A positive area makes an outline; zero or negative goes with the cavities.
        areas[i] = Clip::Area(shapes[i]);
        (areas[i] > 0.0 ? outlines : cavities).push_back(i);
    }
    const auto smallestFirst = [&areas](std::size_t a, std::size_t b) {
        return std::fabs(areas[a]) < std::fabs(areas[b]);
    };
    // Smallest first, so that with nested cavities the innermost claims an island before the ones
    // around it; ties keep their input order.
    std::stable_sort(outlines.begin(), outlines.end(), smallestFirst);
    std::stable_sort(cavities.begin(), cavities.end(), smallestFirst);

    // Each island goes to the smallest cavity holding its first point strictly inside.
    std::vector<char> used(count, 0);
    std::vector<std::vector<std::size_t>> islands(count);
    for (std::size_t cavity : cavities) {
        for (std::size_t outline : outlines) {
            if (used[outline] || shapes[outline].empty())
                continue;
            if (Clip::PointInPolygon(shapes[outline].front(), shapes[cavity]) ==
                Clip::PointInPolygonResult::IsInside) {
                islands[cavity].push_back(outline);
                used[outline] = 1;
            }
        }
    }

    std::vector<LayerPath> result;
    for (std::size_t i = 0; i < count; ++i) {
        if (areas[i] > 0.0)
            continue;
        Clip::PathsD united;
        for (std::size_t island : islands[i])
            united =
                Clip::Union(united, grown(shapes[island], r), Clip::FillRule::NonZero, kPrecision);
        Clip::PathsD shrunk = Clip::SimplifyPaths(grown(shapes[i], -r), kSimplifyEpsilon, true);
        std::reverse(shrunk.begin(), shrunk.end());
        const Clip::PathsD walls =
            Clip::Difference(shrunk, united, Clip::FillRule::NonZero, kPrecision);
        for (Clip::PathD wall : walls) {
            // Difference returns outer boundaries with positive area and holes with negative.
            // Turning each path round makes the cavity wall clockwise and the rim of an island an
            // outer path, which the flags below read from the sign.
            std::reverse(wall.begin(), wall.end());
            const double area = Clip::Area(wall);
            if (std::fabs(area) < kSmallestArea)
                continue;
            result.push_back(emitted(wall, area >= 0.0, area < 0.0, z));
        }
        used[i] = 1;
    }

    Clip::PathsD free;
    for (std::size_t outline : outlines) {
        if (used[outline])
            continue;
        const Clip::PathsD g =
            Clip::SimplifyPaths(grown(shapes[outline], r), kSimplifyEpsilon, true);
        // Grown outlines that overlap merge: two that lie 3 apart join once r is 2, since each
        // gains 2.
        free = Clip::Union(free, g, Clip::FillRule::NonZero, kPrecision);
    }
    for (const Clip::PathD &path : free) {
        if (std::fabs(Clip::Area(path)) < kSmallestArea)
            continue;
        result.push_back(emitted(path, true, false, z));
    }
    paths = std::move(result);
}

std::vector<ContourSample> resampleContour(const FlaggedContour &contour, double step,
                                           double halfWidth)
{
    std::vector<ContourSample> samples;
    const std::vector<glm::dvec2> &points = contour.points;
    const std::size_t n = points.size();
    if (n == 0 || !(step > 0.0))
        return samples;
    // The modulo closes the contour. Repeated points give d = 0 and are skipped, so a lone point
    // yields no samples.
    for (std::size_t i = 0; i < n; ++i) {
        const glm::dvec2 &p = points[i];
        const glm::dvec2 &q = points[(i + 1) % n];
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (!(d > 0.0))
            continue;
        const double e = 1.0 / d;
        // The normal is the edge turned to its right, outward on a counter-clockwise contour:
        // (0,0) to (4,0) gives (0,-1).
        const auto nx = static_cast<float>(e * dy);
        const auto ny = static_cast<float>(-e * dx);
        if (step >= d) {
            samples.push_back({static_cast<float>(p.x), static_cast<float>(p.y), nx, ny});
            continue;
        }
        // The edge's end is left to the next edge: length 2.5 and step 1 give samples at 0, 1 and
        // 2.
        for (double t = 0.0; t < d; t += step)
            samples.push_back({static_cast<float>(p.x + dx * e * t),
                               static_cast<float>(p.y + dy * e * t), nx, ny});
    }
    const std::size_t m = samples.size();
    if (m == 0)
        return samples;
    const auto k = static_cast<long long>(std::trunc(halfWidth / step));
    const auto mm = static_cast<long long>(m);
    // A running window sum keeps this linear in the samples whatever the width.
    const long long first = -(k + 1);
    // Sample j averages j - k - 1 to j + k. A halfWidth of 2.5 and step 1 give k = 2 and six
    // samples, from -3 to 2 for j = 0; wrap turns -3 into 7 among ten samples. A window longer
    // than the contour counts samples more than once.
    const long long width = 2 * k + 2;
    const auto wrap = [mm](long long i) { return static_cast<std::size_t>(((i % mm) + mm) % mm); };
    double sumX = 0.0;
    double sumY = 0.0;
    for (long long l = 0; l < width; ++l) {
        const ContourSample &s = samples[wrap(first + l)];
        sumX += s.nx;
        sumY += s.ny;
    }
    // A copy, since the window must keep reading the unsmoothed normals in samples.
    std::vector<ContourSample> out = samples;
    for (long long j = 0; j < mm; ++j) {
        if (j > 0) {
            const ContourSample &leaving = samples[wrap(j - 1 + first)];
            const ContourSample &entering = samples[wrap(j + k)];
            sumX += entering.nx - leaving.nx;
            sumY += entering.ny - leaving.ny;
        }
        const double length = std::sqrt(sumX * sumX + sumY * sumY);
        // Opposite normals that cancel (a hairpin, a slot narrower than the window) leave no
        // direction to average: the sample keeps its own.
        if (length > 1e-9) {
            out[j].nx = static_cast<float>(sumX / length);
            out[j].ny = static_cast<float>(sumY / length);
        }
    }
    return out;
}

std::vector<ContourSample> resampleLayerPath(const LayerPath &path, double step, double halfWidth)
{
    std::vector<glm::dvec2> xy;
    xy.reserve(path.points.size());
    for (const glm::vec3 &p : path.points)
        xy.emplace_back(p.x, p.y);
    return resampleContour(FlaggedContour(xy), step, halfWidth);
}

} // namespace simulation
