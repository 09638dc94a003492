#include "FillLines.h"

#include "../ToolpathError.h"
#include "../core/Polyline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolpath {

namespace {

// Bounds the memory a tiny step over a large region can ask for.
constexpr double kMaxFillLines = 1e6;
constexpr double kDegree = cavc::kPi<double> / 180.0;

} // namespace

ScanLines parallelFillLines(const std::vector<polygon> &region, double angleDegrees, double step)
{
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(angleDegrees))
        throw ToolpathError("fill lines: the angle or step is not usable");
    // Rotate the region so the lines run along +x; v is the coordinate across them.
    const double c = std::cos(angleDegrees * kDegree);
    const double s = std::sin(angleDegrees * kDegree);
    auto across = [&](const glm::dvec2 &p) { return -s * p.x + c * p.y; };
    auto along = [&](const glm::dvec2 &p) { return c * p.x + s * p.y; };

    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const polygon &contour : region) {
        for (const glm::dvec2 &p : contour.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                throw ToolpathError("fill lines: a contour point is not finite");
            low = std::min(low, across(p));
            high = std::max(high, across(p));
        }
    }
    if (!(high > low))
        return {};
    const double count = std::ceil((high - low) / step);
    if (count > kMaxFillLines)
        throw ToolpathError("fill lines: more than a million lines");

    // Per line, the positions along it where contour edges cross; each edge adds itself to
    // the lines its span covers (half-open, so a vertex on a line counts once).
    std::vector<std::vector<double>> crossings(std::size_t(count) + 1);
    for (const polygon &contour : region) {
        const std::size_t n = contour.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const glm::dvec2 &a = contour.points[i];
            const glm::dvec2 &b = contour.points[(i + 1) % n];
            const double va = across(a);
            const double vb = across(b);
            if (va == vb)
                continue;
            const double lo = std::min(va, vb);
            const double hi = std::max(va, vb);
            const double firstK = std::max(1.0, std::ceil((lo - low) / step));
            for (double k = firstK; k <= count; ++k) {
                const double v = low + k * step;
                if (v >= hi)
                    break;
                if (v < lo)
                    continue;
                const double t = (v - va) / (vb - va);
                crossings[std::size_t(k)].push_back(along(a) + t * (along(b) - along(a)));
            }
        }
    }

    ScanLines lines;
    for (std::size_t k = 1; k < crossings.size(); ++k) {
        std::vector<double> &xs = crossings[k];
        if (xs.size() < 2)
            continue;
        std::sort(xs.begin(), xs.end());
        const double v = low + double(k) * step;
        ScanLine line;
        line.reserve(xs.size());
        for (double u : xs)
            line.emplace_back(c * u - s * v, s * u + c * v);
        lines.push_back(std::move(line));
    }
    return lines;
}

ScanLines parallelFillLinesWithEdges(const polygon &, double, double, ScanLineEdges &)
{
    throw ToolpathError("parallelFillLinesWithEdges: not available yet");
}

} // namespace toolpath
