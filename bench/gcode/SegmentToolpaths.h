#pragma once

// Toolpaths the writer benchmarks build a segment at a time: each segment its two points, as
// the operations hand them to the writers.

#include <toolpath/Toolpath.h>

#include <glm/vec3.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace benchpaths {

constexpr double kPi = 3.14159265358979323846;
constexpr toolpath::MoveKind kCut = toolpath::MoveKind::Cut;
constexpr toolpath::MoveKind kTravel = toolpath::MoveKind::Rapid;

struct SegmentToolpath : toolpath::Toolpath
{
    std::size_t moves = 0;

    void segment(glm::vec3 a, glm::vec3 b, toolpath::MoveKind kind)
    {
        append(a, kind);
        append(b, kind);
        retractBefore.insert(retractBefore.end(), {0, 0});
        knifeAngles.insert(knifeAngles.end(), {0.0, 0.0});
        ++moves;
    }
};

// Concentric circular rings of 50 sizes in layers of ten depths, joined by lifts, until about
// `moves` segments: many chains, as a pocket's program has them.
inline void appendRingLayers(SegmentToolpath &in, std::size_t moves)
{
    glm::vec3 at(0.0f, 0.0f, 5.0f);
    for (int layer = 1; in.moves < moves; ++layer) {
        const float z = -0.5f * static_cast<float>(layer % 10 + 1);
        for (int ring = 1; ring <= 50 && in.moves < moves; ++ring) {
            const float r = 1.0f * static_cast<float>(ring);
            const glm::vec3 start(100.0f + r, 100.0f, z);
            in.segment(at, {start.x, start.y, 2.0f}, kTravel);
            in.segment({start.x, start.y, 2.0f}, start, kCut);
            glm::vec3 prev = start;
            const int steps = 36 + 4 * ring;
            for (int k = 1; k <= steps; ++k) {
                const double a = 2.0 * kPi * k / steps;
                const glm::vec3 p(100.0f + r * static_cast<float>(std::cos(a)),
                                  100.0f + r * static_cast<float>(std::sin(a)), z);
                in.segment(prev, p, kCut);
                prev = p;
            }
            in.segment(prev, {prev.x, prev.y, 2.0f}, kTravel);
            at = {prev.x, prev.y, 2.0f};
        }
    }
}

// `points` points winding along X about the rotary axis, `advance` mm a point, the radius
// varying with the angle: one long four-axis toolpath.
inline void appendRotaryWinding(SegmentToolpath &in, int points, float advance)
{
    for (int k = 0; k < points; ++k) {
        const double angle = 3.6 * k;
        const double rad = angle * kPi / 180.0;
        const float r = 20.0f + 2.0f * static_cast<float>(std::sin(rad * 3.0));
        in.append({advance * static_cast<float>(k), r * static_cast<float>(std::cos(rad)),
                   r * static_cast<float>(std::sin(rad))},
                  kCut);
        in.aAngles.push_back(static_cast<std::int32_t>(std::fmod(angle, 360000.0) * 1000.0));
        ++in.moves;
    }
}

} // namespace benchpaths
