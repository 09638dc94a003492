/*
 * Gathers the wall faces of each hole group from the user records and condenses them into one
 * measured hole. Heights are merged over all walls, while radius, axis and axis point come from
 * the group's first record. The neighbour lists then decide whether something closes the lower
 * end, which needs the diameter and the sorted wall ids worked out earlier. The set-based query
 * measures a model's holes this way and keeps those sharing a face with the selection.
 */
#include "HoleFeatures.h"

#include "UcsFaceRecords.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace features {

namespace {

// A face next to the hole's lower end that lies within its circle closes the hole (a drill
// point, a flat floor); a through hole ends on a face reaching beyond it.
bool closesHole(const FaceRecord &f, const HoleFeature &hole, double lowest)
{
    // A face rising above the hole's lower end is a side face or the surface around the opening,
    // not an end. Faces without a valid box cannot be judged and never close a hole.
    if (!f.boxValid || f.zMax > lowest + 0.05)
        return false;
    // For a diameter of 6 the reach is 6.05, so a 6 by 6 floor closes the hole and a 40 by 40
    // underside leaves it open.
    const double reach = hole.diameter + 0.05;
    return f.boxMax.x - f.boxMin.x <= reach && f.boxMax.y - f.boxMin.y <= reach;
}

} // namespace

std::vector<HoleFeature> holeFeaturesOf(const ModelFaces &model)
{
    std::vector<HoleFeature> holes;
    const std::vector<FaceRecord> &records = model.ucs();
    const std::vector<std::vector<std::int32_t>> &adjacency = model.neighbours();
    // The ordered map makes the holes come out by ascending group number.
    std::map<std::int32_t, std::vector<const FaceRecord *>> groups;
    for (const FaceRecord &r : records)
        if (r.isHoleFace && r.holeGroup > 0 && r.faceId > 0)
            groups[r.holeGroup].push_back(&r);
    for (const auto &[group, faces] : groups) {
        const FaceRecord &first = *faces.front();
        HoleFeature hole;
        hole.meshId = model.id;
        hole.holeGroup = group;
        double lowest = INFINITY, highest = -INFINITY;
        for (const FaceRecord *f : faces) {
            hole.faceIds.push_back(f->faceId);
            lowest = std::min(lowest, f->axialMin);
            highest = std::max(highest, f->axialMax);
            hole.hasFlatBottom = hole.hasFlatBottom || f->hasFlatBottom;
            hole.topShaded = hole.topShaded || f->topShaded;
        }
        std::sort(hole.faceIds.begin(), hole.faceIds.end());
        const double radius = first.holeRadius > 0.01 ? first.holeRadius : first.radius;
        // The diameter is projected through the user matrix, so it starts from the model's own
        // record, not the already converted one. A group whose projection fails yields no hole.
        const FaceRecord *own = findFaceRecord(model.records(), first.faceId);
        if (!own || !projectedHoleDiameter(model.ucsMatrix, *own, radius, hole.diameter))
            continue;
        hole.depth = first.holeDepth > 0.01 ? first.holeDepth : highest - lowest;
        glm::dvec3 axis(first.axis);
        const double len = glm::length(axis);
        if (!std::isfinite(len) || len < 1e-9 || !std::isfinite(hole.depth) ||
            !std::isfinite(highest))
            continue;
        axis /= len;
        // Flipping a downward axis makes it point out of the hole, as the opening is taken at the
        // highest wall height.
        if (axis.z < 0)
            axis = -axis;
        hole.axis = axis;
        const glm::dvec3 p(first.axisPoint);
        // Dividing by axis.z turns a height difference into a distance along the axis: with p.z =
        // 2, highest = 10 and axis.z = 0.8 the step is 10, which climbs exactly 8.
        hole.top = p + axis * ((highest - p.z) / axis.z);
        bool closed = hole.hasFlatBottom;
        for (const FaceRecord *f : faces) {
            // Wall ids are positive, so only the upper end of the lists needs checking. Without
            // neighbour lists the flat bottom flag alone decides.
            if (closed || static_cast<std::size_t>(f->faceId) > adjacency.size())
                continue;
            for (std::int32_t n : adjacency[static_cast<std::size_t>(f->faceId) - 1]) {
                if (std::binary_search(hole.faceIds.begin(), hole.faceIds.end(), n))
                    continue;
                const FaceRecord *g = findFaceRecord(records, n);
                if (g && closesHole(*g, hole, lowest)) {
                    closed = true;
                    break;
                }
            }
        }
        hole.isThrough = !closed;
        holes.push_back(std::move(hole));
    }
    return holes;
}

std::vector<HoleFeature> holeFeatures(const FaceIdSet &set, const ModelLookup &lookup)
{
    std::vector<HoleFeature> holes;
    for (const auto &[key, ids] : set) {
        ModelFaces model;
        if (key.empty() || !lookup(key, model))
            continue;
        const std::set<std::int32_t> chosen(ids.begin(), ids.end());
        // Holes are tested whole, so several chosen faces of one hole still give a single entry.
        for (HoleFeature &h : holeFeaturesOf(model))
            if (std::any_of(h.faceIds.begin(), h.faceIds.end(),
                            [&](std::int32_t f) { return chosen.count(f) > 0; }))
                holes.push_back(std::move(h));
    }
    return holes;
}

} // namespace features
