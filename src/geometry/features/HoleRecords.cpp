/*
 * Measures a model's hole groups and finds its upright faces along a contour, reading the model
 * without changing it. A hole starts at the first record of its group, takes its height range from
 * the group's other records as well, and looks up its floor faces last because they depend on the
 * measured bottom. The wall search picks candidates from the records but takes its geometry from
 * the triangle mesh, joining the two by face id.
 */
#include "HoleRecords.h"

#include "FaceSets.h"
#include "ShadingRules.h"

#include <glm/common.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace features {

// A group is marked as seen before it is measured, so one that fails a test is not tried again at
// its next face. The opening face also supplies the centre.
std::vector<SelectableHoleRecord> selectableHoleRecords(const ModelFaces &model, double tolerance,
                                                        const FaceMatchSettings &settings)
{
    std::vector<SelectableHoleRecord> holes;
    const std::vector<FaceRecord> &records = model.ucs();
    std::set<std::int32_t> seen;
    for (const FaceRecord &opener : records) {
        const std::int32_t g = opener.holeGroup;
        if (!opener.isHoleFace || g <= 0 || !seen.insert(g).second)
            continue;
        SelectableHoleRecord h;
        if (!collectHoleGroupFaces(model, g, h.faceIds, &h.diameter, &h.hasFlatBottom, tolerance,
                                   true))
            continue;
        // The infinite starts make a group without any finite axial range fail the test below.
        // Ranges 0 to 5 and 5 to 12 give bottom 0, top 12 and depth 12.
        double bottom = INFINITY, top = -INFINITY;
        for (const FaceRecord &r : records)
            if (r.isHoleFace && r.holeGroup == g && std::isfinite(r.axialMin) &&
                std::isfinite(r.axialMax)) {
                bottom = std::min(bottom, r.axialMin);
                top = std::max(top, r.axialMax);
            }
        if (!std::isfinite(bottom) || !std::isfinite(top) || top < bottom)
            continue;
        h.meshName = model.id;
        h.holeGroup = g;
        h.top = top;
        h.bottom = bottom;
        h.depth = top - bottom;
        h.centerX = opener.axisPoint.x;
        h.centerY = opener.axisPoint.y;
        // A hole with an unusable centre is still listed, so check this flag before using the
        // coordinates.
        h.centerValid = std::isfinite(h.centerX) && std::isfinite(h.centerY);
        if (h.hasFlatBottom)
            h.bottomFaceIds =
                holeFloorFaces(records, model.neighbours(), h.faceIds, bottom, settings);
        holes.push_back(std::move(h));
    }
    return holes;
}

double squaredDistanceToContour(const glm::dvec2 &p, const std::vector<glm::dvec2> &contour)
{
    double best = std::numeric_limits<double>::max();
    for (std::size_t k = 0; k < contour.size(); ++k) {
        const glm::dvec2 a = contour[k];
        const glm::dvec2 b = contour[(k + 1) % contour.size()];
        const glm::dvec2 ab = b - a;
        const double len2 = ab.x * ab.x + ab.y * ab.y;
        double t = 0.0;
        // Coinciding neighbours, or a contour of one point, leave t at 0 and measure to the point
        // itself, avoiding a division by zero. Clamping keeps the foot on the segment: p (3, 4)
        // against (0, 0) to (2, 0) gives 6 / 4 = 1.5, clamped to 1, hence 1 + 16 = 17.
        if (len2 > 1e-18)
            t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0);
        const glm::dvec2 q = a + ab * t;
        best = std::min(best, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
    }
    return best;
}

std::vector<std::int32_t> contourWalls(const ModelFaces &model, const glm::mat4 &m,
                                       double distance, const std::vector<glm::dvec2> &contour,
                                       double distanceSquared, const FaceMatchSettings &settings)
{
    // Faces by id: whether each is a wall, its box and whether an edge lies on the contour.
    struct Wall
    {
        bool wall = false;
        bool marked = false;
        // The box starts inside out, so the first corner sets both ends.
        glm::dvec3 lo{INFINITY}, hi{-INFINITY};
    };
    std::vector<Wall> faces;
    bool anyWall = false;
    for (const FaceRecord &r : model.ucs())
        if (r.faceId > 0 && Face::isInclinedBy(r, settings.verticalAngle) == Face::VERT) {
            // The table is indexed by face id directly and grows to the largest wall id seen; slot
            // 0 stays unused.
            if (static_cast<std::size_t>(r.faceId) >= faces.size())
                faces.resize(static_cast<std::size_t>(r.faceId) + 1);
            faces[static_cast<std::size_t>(r.faceId)].wall = true;
            anyWall = true;
        }
    const auto &indices = model.triangleIndices();
    const auto &positions = model.vertices();
    const auto &stored = model.vertexFaceIds();
    if (!anyWall || positions.empty() || stored.empty())
        return {};
    const double shortEdge = distance * 0.25;
    // A mesh without an index list takes its vertices in threes.
    const std::size_t corners = indices.empty() ? positions.size() : indices.size();
    auto corner = [&](std::size_t k) {
        return indices.empty() ? k : static_cast<std::size_t>(indices[k]);
    };
    const std::size_t count = std::min(positions.size(), stored.size());
    for (std::size_t k = 0; k + 2 < corners; k += 3) {
        glm::dvec3 p[3];
        // Zero marks a corner that belongs to no wall; its p is left unset and must not be read.
        std::int32_t f[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            const std::size_t index = corner(k + static_cast<std::size_t>(c));
            if (index >= count)
                continue;
            const std::int32_t id = storedFaceId(stored[index]);
            if (id <= 0 || static_cast<std::size_t>(id) >= faces.size() ||
                !faces[static_cast<std::size_t>(id)].wall)
                continue;
            p[c] = glm::dvec3(m * glm::vec4(positions[index], 1.0f));
            f[c] = id;
            Wall &w = faces[static_cast<std::size_t>(id)];
            w.lo = glm::min(w.lo, p[c]);
            w.hi = glm::max(w.hi, p[c]);
        }
        for (int c = 0; c < 3; ++c) {
            const int e = (c + 1) % 3;
            // An edge counts when both ends lie on the same wall, and a wall already marked needs
            // no further distance tests.
            if (f[c] == 0 || f[c] != f[e] || faces[static_cast<std::size_t>(f[c])].marked)
                continue;
            // Plan length rules out upright edges, which would touch the contour at a single spot.
            // With distance 2 an edge must be longer than 0.5. The two ends are measured, not the
            // stretch between them.
            if (std::hypot(p[c].x - p[e].x, p[c].y - p[e].y) > shortEdge &&
                squaredDistanceToContour({p[c].x, p[c].y}, contour) <= distanceSquared &&
                squaredDistanceToContour({p[e].x, p[e].y}, contour) <= distanceSquared)
                faces[static_cast<std::size_t>(f[c])].marked = true;
        }
    }
    std::vector<std::int32_t> ids;
    for (std::size_t id = 1; id < faces.size(); ++id) {
        const Wall &w = faces[id];
        // The box covers the wall's corners from the whole mesh, so slivers with almost no height
        // or plan extent drop out here.
        if (w.marked && w.hi.z - w.lo.z > 0.01 &&
            std::max(w.hi.x - w.lo.x, w.hi.y - w.lo.y) > shortEdge)
            ids.push_back(static_cast<std::int32_t>(id));
    }
    return ids;
}

} // namespace features
