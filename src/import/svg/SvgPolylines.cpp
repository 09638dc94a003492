/*
 * Flattens the cubic Bézier paths of a parsed drawing into polylines and turns these into segment
 * ends in millimetres. svgPolylines runs each cubic through flattenCubicBezier, and svgSegmentsMm
 * takes one of the resulting lines at a time, with the drawing's height for turning y round.
 */
#include "svg/SvgPolylines.h"

#include <geometry/ArcChords.h>

#include <glm/geometric.hpp>

#include <algorithm>

namespace {

// In drawing pixels (points of 1/72 inch): the chord tolerance the drawings' readers share,
// halved, as only the curve's middle is measured and a cubic strays a little further beside it.
constexpr float kSvgFlattenTolerance = static_cast<float>(0.5 * kArcChordTolerance * 72.0 / 25.4);

} // namespace

void flattenCubicBezier(std::vector<glm::vec2> &out, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2,
                        glm::vec2 p3, float tolerance, int depth)
{
    // Left halves recurse, right halves loop: the depth bound keeps both short.
    for (;;) {
        // Depths 0 to 12 are tested, so one cubic started at depth 0 adds at most 4096 points.
        if (depth > 12)
            return;
        // Halving at the middle: for (0,0), (0,4), (4,4), (4,0), p012 is (1,3), p123 is (3,3) and
        // the curve's middle m is (2,3), 3 away from the chord.
        const glm::vec2 p01 = (p0 + p1) * 0.5f;
        const glm::vec2 p12 = (p1 + p2) * 0.5f;
        const glm::vec2 p23 = (p2 + p3) * 0.5f;
        const glm::vec2 p012 = (p01 + p12) * 0.5f;
        const glm::vec2 p123 = (p12 + p23) * 0.5f;
        const glm::vec2 m = (p012 + p123) * 0.5f;
        const glm::vec2 chord = p3 - p0;
        const float length2 = glm::dot(chord, chord);
        // When the ends meet, the chord has no direction; s stays 0 and the distance is taken from
        // p0.
        float s = 0.0f;
        if (length2 > 0.0f)
            s = glm::dot(m - p0, chord) / length2;
        // Clamping measures to the chord as a segment, so a middle that lies in line with it but
        // beyond an end still counts as off it.
        s = std::clamp(s, 0.0f, 1.0f);
        const glm::vec2 off = m - (p0 + s * chord);
        if (glm::dot(off, off) <= tolerance * tolerance) {
            out.push_back(p3);
            return;
        }
        flattenCubicBezier(out, p0, p01, p012, m, tolerance, depth + 1);
        p0 = m;
        p1 = p123;
        p2 = p23;
        ++depth;
    }
}

std::vector<std::vector<glm::vec2>> svgPolylines(const SvgImage &image, std::size_t maxPoints)
{
    std::vector<std::vector<glm::vec2>> polylines;
    std::size_t total = 0;
    for (const SvgShape &shape : image.shapes) {
        for (const SvgPath &path : shape.paths) {
            const std::vector<glm::vec2> &p = path.points;
            if (p.empty())
                continue;
            // The flattening adds only end points, so the start goes in here.
            std::vector<glm::vec2> line{p[0]};
            // Neighbouring cubics share a point: 7 points give k = 0 and 1.
            for (std::size_t k = 0; 3 * k + 3 < p.size(); ++k) {
                flattenCubicBezier(line, p[3 * k], p[3 * k + 1], p[3 * k + 2], p[3 * k + 3],
                                   kSvgFlattenTolerance, 0);
                if (total + line.size() > maxPoints)
                    throw SvgReadError(SvgReadError::Kind::TooLarge,
                                       "drawing flattens to too many points");
            }
            if (path.closed)
                line.push_back(p[0]);
            total += line.size();
            polylines.push_back(std::move(line));
        }
    }
    return polylines;
}

std::vector<glm::vec3> svgSegmentsMm(const std::vector<glm::vec2> &polyline, float height)
{
    // Single precision, each product formed before the division, as stored
    // drawings were converted.
    const auto mm = [height](const glm::vec2 &p) {
        // At height 144 the point (72, 36) becomes x = 25.4 and y = 50.8 - 12.7 = 38.1.
        return glm::vec3(p.x * 25.4f / 72.0f, height * 25.4f / 72.0f - p.y * 25.4f / 72.0f, 0.0f);
    };
    std::vector<glm::vec3> segments;
    if (polyline.size() < 2)
        return segments;
    // Inner points are written twice: 3 points give 4 ends. The test above keeps size() - 1 from
    // wrapping on an empty line.
    segments.reserve(2 * (polyline.size() - 1));
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        segments.push_back(mm(polyline[i - 1]));
        segments.push_back(mm(polyline[i]));
    }
    return segments;
}
