/*
 * Derives what can be read off a single face record: normals per point, its height range and
 * whether it runs along a segment in plan view. Code that follows triangle indices asks
 * triangleValid first, so stray indices are skipped rather than read. Queries keep no cached
 * results and walk the points or triangles on each call.
 */
#include "StepFaceRecord.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

bool StepFaceRecord::triangleValid(std::size_t t) const
{
    const std::size_t n = positions.size();
    // The first test also turns away a cut-off last triangle: with 5 indices, t = 1 would need
    // index 5.
    return 3 * t + 2 < indices.size() && indices[3 * t] < n && indices[3 * t + 1] < n &&
           indices[3 * t + 2] < n;
}

void StepFaceRecord::computeVertexNormals()
{
    if (normalsFixed)
        return;
    // Assigning zeros, not just resizing, lets a repeated call start its sums afresh.
    normals.assign(positions.size(), glm::vec3(0.0f));
    pairs.assign(positions.size(), glm::vec2(0.0f));
    faceIds.assign(positions.size(), static_cast<float>(faceId));
    for (std::size_t t = 0; t < triangleCount(); ++t) {
        if (!triangleValid(t))
            continue;
        const std::uint32_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        const glm::vec3 n =
            glm::cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
        const float l = glm::length(n);
        // A zero-area triangle has no facing to give; skipping it keeps NaN out.
        if (!(l > 0.0f) || !std::isfinite(l))
            continue;
        // Dividing by l gives each triangle equal weight whatever its area.
        normals[i0] += n / l;
        normals[i1] += n / l;
        normals[i2] += n / l;
    }
    for (glm::vec3 &n : normals) {
        const float l = glm::length(n);
        // The sum is also zero where opposite facings cancel or no valid triangle uses the point.
        n = l > 0.0f && std::isfinite(l) ? n / l : glm::vec3(0.0f, 0.0f, 1.0f);
    }
}

float StepFaceRecord::maxZ() const
{
    float z = -std::numeric_limits<float>::max();
    for (const glm::vec3 &p : positions)
        z = std::max(z, p.z);
    return z;
}

float StepFaceRecord::minZ() const
{
    float z = std::numeric_limits<float>::max();
    for (const glm::vec3 &p : positions)
        z = std::min(z, p.z);
    return z;
}

namespace {

float recordPlanDistance2(const glm::vec2 &a, const glm::vec2 &b)
{
    const glm::vec2 d = a - b;
    return glm::dot(d, d);
}

} // namespace

bool StepFaceRecord::liesAlongSegment(const glm::vec3 &a3, const glm::vec3 &b3, float r) const
{
    const glm::vec2 a(a3), b(b3), ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float r2 = r * r;
    // Whether some point lies near the segment does not depend on the sample.
    bool pointNearSegment = false;
    for (const glm::vec3 &q3 : positions) {
        const glm::vec2 q(q3);
        // A segment shorter than 1e-6 in plan, such as a vertical edge, would make the division by
        // len2 useless, so it is treated as the point a.
        if (len2 < 1e-12f) {
            pointNearSegment = recordPlanDistance2(q, a) <= r2;
        } else {
            const float t = glm::dot(q - a, ab) / len2;
            // The reach past each end is 5 % of the length: 0.5 for a segment of 10.
            pointNearSegment =
                t >= -0.05f && t <= 1.05f && recordPlanDistance2(q, a + t * ab) <= r2;
        }
        if (pointNearSegment)
            break;
    }
    int near = 0;
    for (const float s : {0.25f, 0.5f, 0.75f}) {
        const glm::vec2 c = a + s * ab;
        // A point near the segment settles all three samples at once; the scans below run only
        // without one.
        bool found = pointNearSegment;
        for (std::size_t k = 0; !found && k < positions.size(); ++k)
            found = recordPlanDistance2(glm::vec2(positions[k]), c) <= r2;
        for (std::size_t t = 0; !found && t < triangleCount(); ++t) {
            if (!triangleValid(t))
                continue;
            const glm::vec3 m = (positions[indices[3 * t]] + positions[indices[3 * t + 1]] +
                                 positions[indices[3 * t + 2]]) /
                                3.0f;
            // Squared distances are compared, so 4 * r2 means 2r: r = 0.1 accepts a centroid up to
            // 0.2 away.
            found = recordPlanDistance2(glm::vec2(m), c) <= 4.0f * r2;
        }
        if (found)
            ++near;
    }
    return near >= 2;
}

void StepFaceRecord::appendTriangle(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    // Taken before the insert, so a record with 6 points gets indices 6, 7 and 8.
    const auto base = static_cast<std::uint32_t>(positions.size());
    positions.insert(positions.end(), {a, b, c});
    glm::vec3 n = glm::cross(b - a, c - a);
    const float l = glm::length(n);
    n = l > 0.0f && std::isfinite(l) ? n / l : glm::vec3(0.0f, 0.0f, 1.0f);
    normals.insert(normals.end(), {n, n, n});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}
