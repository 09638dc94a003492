/*
 * Judges whether a tool from above is kept from a face, and collects the faces and diameter of a
 * hole group. isTopShadingBlocked takes the shading face from the table made by buildFaceIndexById
 * and asks isShadingFaceIgnorable whether it counts, which for plane walls depends on adjacency.
 * Orientations are judged with the vertical angle of the settings, so faces are compared by one
 * measure.
 */
#include "ShadingRules.h"

#include "FaceSets.h"
#include "UcsFaceRecords.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace features {

bool areFacesAdjacent(const ModelFaces &model, std::int32_t id, std::int32_t otherId)
{
    const std::vector<std::vector<std::int32_t>> &adjacency = model.neighbours();
    // Only id is used as an index and needs the upper bound; otherId is merely searched for. The
    // relation is read from the list of id alone.
    if (id <= 0 || otherId <= 0 || static_cast<std::size_t>(id) > adjacency.size())
        return false;
    const std::vector<std::int32_t> &list = adjacency[id - 1];
    return std::find(list.begin(), list.end(), otherId) != list.end();
}

std::vector<const FaceRecord *> buildFaceIndexById(const ModelFaces &model,
                                                   const std::vector<FaceRecord> &records,
                                                   std::int32_t minimumId)
{
    std::int32_t n = std::max(minimumId, model.faceCount);
    for (const std::vector<std::int32_t> &list : model.neighbours())
        for (std::int32_t id : list)
            n = std::max(n, id);
    for (const FaceRecord &r : records)
        n = std::max(n, r.faceId);
    std::vector<const FaceRecord *> table;
    if (n <= 0)
        return table;
    // One entry more than the largest id, so ids index directly: a largest id of 12 gives 13
    // entries. The entries point into records, so the table is valid only while that vector lives
    // and is not resized.
    table.assign(static_cast<std::size_t>(n) + 1, nullptr);
    for (const FaceRecord &r : records)
        if (r.faceId >= 1 && r.faceId <= n)
            table[r.faceId] = &r;
    return table;
}

bool isShadingFaceIgnorable(const ModelFaces &model, const FaceRecord *face,
                            const FaceRecord *shading, const FaceMatchSettings &settings)
{
    if (!face || !shading)
        return false;
    const double x = settings.verticalAngle;
    if (featureOrientation(*face, x) != Face::VERT)
        return false;
    const std::int32_t s = featureOrientation(*shading, x);
    if (s == Face::VERT)
        return true;
    // From here the shading face is not vertical. Only a plane wall touching an oblique face can
    // still be excused, as with a rounding or chamfer along its upper edge.
    if (face->surfaceKind != SurfaceKind::Plane ||
        !areFacesAdjacent(model, face->faceId, shading->faceId) || s != Face::OBLIQ)
        return false;
    // An oblique cylinder or plane is missing from the kinds, so it is excused only through its
    // blend mark.
    return shading->blendMark == 2 || shading->surfaceKind == SurfaceKind::Sphere ||
           shading->surfaceKind == SurfaceKind::Cone ||
           shading->surfaceKind == SurfaceKind::Freeform ||
           shading->surfaceKind == SurfaceKind::Torus;
}

bool isTopShadingBlocked(const ModelFaces &model, const FaceRecord *face,
                         const std::vector<const FaceRecord *> &table,
                         const FaceMatchSettings &settings, bool enabled)
{
    if (!face || !enabled)
        return false;
    const double x = settings.verticalAngle;
    const std::int32_t c = featureOrientation(*face, x);
    if (c == Face::HORIZ) {
        // The axis is normalised before its z is compared: (0, 0, -2) gives -1, which is blocked
        // for a cosine of 0.9. A face with an axis near zero length has no usable direction and
        // falls back to its shaded flag.
        const float length = glm::length(face->axis);
        if (length > 1e-6f && face->axis.z / length < -settings.downwardCosine)
            return true;
        return face->topShaded;
    }
    if (c != Face::VERT)
        return face->topShaded;
    if (!face->topShaded)
        return false;
    const std::int32_t by = face->shadingFaceId;
    // When the shading face is unknown or has no record, nothing can excuse it, so the wall stays
    // blocked.
    if (by <= 0 || static_cast<std::size_t>(by) >= table.size() || !table[by])
        return true;
    const FaceRecord *s = table[by];
    if (featureOrientation(*s, x) == Face::VERT)
        return false;
    return !isShadingFaceIgnorable(model, face, s, settings);
}

bool isUpwardFlatFace(const FaceRecord &face, const FaceMatchSettings &settings)
{
    if (face.faceId < 1 || face.surfaceKind != SurfaceKind::Plane ||
        Face::isInclinedBy(face, settings.verticalAngle) != Face::HORIZ)
        return false;
    const float length = glm::length(face.axis);
    return std::isfinite(length) && length > 1e-6f && face.axis.z > 0.0f;
}

// ids is cleared at once and filled only near the end. diameter and flatBottom may be null and are
// written only on success.
bool collectHoleGroupFaces(const ModelFaces &model, std::int32_t group,
                           std::vector<std::int32_t> &ids, double *diameter, bool *flatBottom,
                           double minimumDiameter, bool requireUnshaded)
{
    ids.clear();
    if (group <= 0)
        return false;
    const std::vector<FaceRecord> &ucs = model.ucs();
    // The first hole face of the group stands for all of it: its radius, id and flat-bottom flag
    // are used below.
    const auto q = std::find_if(ucs.begin(), ucs.end(), [group](const FaceRecord &r) {
        return r.isHoleFace && r.holeGroup == group;
    });
    if (q == ucs.end())
        return false;
    if (requireUnshaded) {
        // Every face of the group counts, hole face or not.
        int count = 0;
        for (const FaceRecord &r : ucs)
            if (r.holeGroup == group) {
                ++count;
                if (r.topShaded)
                    return false;
            }
        if (count == 0)
            return false;
    }
    const double radius = q->holeRadius > 0.01 ? q->holeRadius : q->radius;
    // The diameter must come from the projection. Unlike isSmallHoleBottom, there is no fallback
    // to twice the radius, so a missing model record fails the call.
    const FaceRecord *own = findFaceRecord(model.records(), q->faceId);
    double d = 0.0;
    if (!own || !projectedHoleDiameter(model.ucsMatrix, *own, radius, d))
        return false;
    // A negative minimum acts as 0, which lets all widths through; NaN or infinity acts as 0.1.
    const double limit = std::isfinite(minimumDiameter) ? std::max(0.0, minimumDiameter) : 0.1;
    if (d < limit)
        return false;
    for (const FaceRecord &r : ucs)
        if (r.isHoleFace && r.holeGroup == group && r.faceId > 0)
            ids.push_back(r.faceId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty())
        return false;
    if (diameter)
        *diameter = d;
    if (flatBottom)
        *flatBottom = q->hasFlatBottom;
    return true;
}

} // namespace features
