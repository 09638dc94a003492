/*
 * Cuts outlines and segments into short pieces, finds which way a polygon runs, and places samples
 * along segments or vertex normals. Both cutting functions get their piece count from pieceCount,
 * which also refuses lengths that would yield too many points. polygonVertexNormals relies on
 * polygonOrientation to choose a side, and its result has the form sampleAlongNormals expects: one
 * normal per point, in the same order.
 */
#include "ContourSampling.h"

#include "../internal/Log.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstddef>

namespace {

constexpr float kUnsetHeight = -999.0f;

// Pieces of at most maxPiece over length, or -1 when there would be too many.
long long pieceCount(double length, double maxPiece)
{
    // Lengths that are not finite are refused before the cast below, as converting a double
    // outside the integer's range is undefined. For the same reason the limit is compared while
    // the count is still a double.
    if (!std::isfinite(length) || length < 0.0)
        return -1;
    // Rounding down makes the pieces at least maxPiece long: 0.25 over 0.1 gives 2 pieces of
    // 0.125. A length below maxPiece gives 0.
    const double count = std::trunc(length / maxPiece);
    return count > static_cast<double>(maxContourSamples) ? -1 : static_cast<long long>(count);
}

} // namespace

FlaggedContour meshOutlineContour(const MeshData *mesh)
{
    if (mesh == nullptr)
        return FlaggedContour();
    std::vector<glm::dvec2> raw;
    raw.reserve(mesh->positions.size());
    for (const glm::vec3 &p : mesh->positions)
        raw.emplace_back(p.x, p.y);
    const FlaggedContour contour(raw);
    const double maxPiece = static_cast<double>(0.1f);
    std::vector<glm::dvec2> dense;
    for (std::size_t i = 0; i + 1 < contour.points.size(); ++i) {
        const glm::vec2 a(contour.points[i]);
        const glm::vec2 b(contour.points[i + 1]);
        dense.emplace_back(a);
        const long long count = pieceCount(glm::length(glm::dvec2(b) - glm::dvec2(a)), maxPiece);
        // The limit applies to the running total as well as to the single segment, and is tested
        // before the segment's inner points are stored.
        if (count < 0 || dense.size() + static_cast<std::size_t>(count) > maxContourSamples)
            return FlaggedContour();
        // The test on count keeps short segments out of the division by count. A segment cut in 2
        // adds a, a, the middle, b, b, because its ends are also stored outside this loop.
        for (long long j = 0; j <= count && count > 0; ++j)
            dense.push_back(glm::dvec2(a) + static_cast<double>(j) *
                                                (glm::dvec2(b) - glm::dvec2(a)) /
                                                static_cast<double>(count));
        dense.emplace_back(b);
    }
    return FlaggedContour(dense);
}

int polygonOrientation(const std::vector<glm::dvec2> &points, bool counterClockwiseIsOne)
{
    const std::size_t n = points.size();
    if (n < 3)
        return 2;
    // The shoelace sum, twice the signed area: the square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 +
    // 1 + 0 = 2, positive for counter-clockwise.
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a(points[i]);
        const glm::vec2 b(points[(i + 1) % n]);
        sum += static_cast<double>(a.x * b.y) - static_cast<double>(b.x * a.y);
    }
    // The negated comparison sends a NaN sum to the undecided answer as well.
    if (!(std::abs(sum) >= 1e-9))
        return 2;
    const bool ccw = sum > 0.0;
    return ccw == counterClockwiseIsOne ? 1 : 0;
}

std::vector<glm::dvec2> polygonVertexNormals(const std::vector<glm::dvec2> &points, bool outward)
{
    const std::size_t n = points.size();
    if (n < 3) {
        qCWarning(lcGeometry) << "vertex normals: a polygon needs at least 3 points, got" << n;
        return {};
    }
    // An undecided orientation (2) is treated like counter-clockwise here.
    const bool clockwise = polygonOrientation(points, true) == 0;
    // Counter-clockwise, outward is the right-hand turn of the direction.
    const bool rightTurn = outward != clockwise;
    std::vector<glm::dvec2> normals;
    normals.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // n is added before 1 is taken off because the index is unsigned and would wrap at i = 0.
        const glm::dvec2 &prev = points[(i + n - 1) % n];
        const glm::dvec2 &here = points[i];
        const glm::dvec2 &next = points[(i + 1) % n];
        const double e = glm::length(here - prev);
        const double g = glm::length(next - here);
        if (!(e > 1e-10) || !(g > 1e-10)) {
            normals.emplace_back(0.0, 1.0);
            continue;
        }
        // The sum of the two unit edge directions is the mean direction through the corner,
        // whatever the edge lengths. Edges that double back nearly cancel, so the sum is divided
        // by its length only above a threshold.
        glm::dvec2 s = (next - here) / g + (here - prev) / e;
        const double length = glm::length(s);
        if (length > 1e-10)
            s /= length;
        // A quarter turn: direction (1, 0) becomes (0, -1) to the right, which is outward on the
        // bottom edge of a counter-clockwise polygon.
        normals.push_back(rightTurn ? glm::dvec2(s.y, -s.x) : glm::dvec2(-s.y, s.x));
    }
    return normals;
}

std::vector<std::vector<glm::vec4>> sampleSegments(const std::vector<glm::dvec2> &segments)
{
    const double maxPiece = static_cast<double>(0.05f);
    std::vector<std::vector<glm::vec4>> out;
    out.reserve(segments.size() / 2);
    for (std::size_t i = 0; i + 1 < segments.size(); i += 2) {
        const glm::dvec2 a = segments[i];
        const glm::dvec2 b = segments[i + 1];
        std::vector<glm::vec4> samples;
        const long long count = pieceCount(glm::length(b - a), maxPiece);
        if (count > 0) {
            samples.reserve(static_cast<std::size_t>(count) + 2);
            for (long long j = 0; j <= count; ++j) {
                const glm::dvec2 p =
                    a + static_cast<double>(j) * (b - a) / static_cast<double>(count);
                samples.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), kUnsetHeight,
                                     0.0f);
            }
            samples.emplace_back(static_cast<float>(b.x), static_cast<float>(b.y), kUnsetHeight,
                                 0.0f);
        }
        // Pushed even when empty, so that list i still belongs to the pair at 2i and 2i + 1.
        out.push_back(std::move(samples));
    }
    return out;
}

std::vector<std::vector<glm::vec4>> sampleAlongNormals(const std::vector<glm::dvec2> &points,
                                                       const std::vector<glm::dvec2> &normals,
                                                       double length, double step,
                                                       const glm::mat4 &axisInverse)
{
    std::vector<std::vector<glm::vec4>> out(points.size());
    // The added half makes the later cast round to nearest: length 1 at step 0.3 gives 3.83, so k
    // runs to 3.
    const double f = length / step + 0.5;
    // A zero step has made f infinite or NaN by now, and both are caught before the cast. The
    // result still holds one empty list per point.
    if (!(step > 0.0) || !std::isfinite(f) || f < 0.0 ||
        f * static_cast<double>(points.size()) > static_cast<double>(maxContourSamples))
        return out;
    const auto last = static_cast<long long>(f);
    for (std::size_t i = 0; i < points.size() && i < normals.size(); ++i) {
        out[i].reserve(static_cast<std::size_t>(last) + 1);
        for (long long k = 0; k <= last; ++k) {
            const glm::vec2 q(points[i] + (static_cast<double>(k) * step) * normals[i]);
            // The w of 1 lets the matrix's translation take effect.
            const glm::vec4 mapped = axisInverse * glm::vec4(q.x, q.y, 0.0f, 1.0f);
            out[i].emplace_back(mapped.x, mapped.y, kUnsetHeight, 0.0f);
        }
    }
    return out;
}
