/*
 * Turns the optional pointers of a model view into references, so callers can size or loop over
 * any part without testing for null. Accessors without a pointer share the empty constants below.
 * Two helpers read face ids stored as floats and pick out the record of a grouped hole face.
 */
#include "ModelFaces.h"

#include <cmath>

namespace features {

namespace {

// Kept at namespace scope because the accessors return references, which would dangle if they
// named a local.
const std::vector<FaceRecord> kNoRecords;
const std::vector<std::vector<std::int32_t>> kNoNeighbours;
const std::vector<glm::vec3> kNoPositions;
const std::vector<std::uint32_t> kNoIndices;
const std::vector<float> kNoFaceIds;

} // namespace

const std::vector<FaceRecord> &ModelFaces::records() const
{
    return modelRecords ? *modelRecords : kNoRecords;
}

const std::vector<FaceRecord> &ModelFaces::ucs() const
{
    return ucsRecords ? *ucsRecords : kNoRecords;
}

const std::vector<std::vector<std::int32_t>> &ModelFaces::neighbours() const
{
    return adjacency ? *adjacency : kNoNeighbours;
}

const std::vector<glm::vec3> &ModelFaces::vertices() const
{
    return positions ? *positions : kNoPositions;
}

const std::vector<std::uint32_t> &ModelFaces::triangleIndices() const
{
    return indices ? *indices : kNoIndices;
}

const std::vector<float> &ModelFaces::vertexFaceIds() const
{
    return faceIds ? *faceIds : kNoFaceIds;
}

std::int32_t storedFaceId(float value)
{
    // 7.0 gives 7, while 7.5, 0 and NaN give 0. The upper bound keeps the cast below within the
    // 32-bit range.
    if (!std::isfinite(value) || value < 1.0f || value != std::floor(value) || value > 2.0e9f)
        return 0;
    return static_cast<std::int32_t>(value);
}

const FaceRecord *groupedHoleFace(const std::vector<FaceRecord> &ucsRecords, std::int32_t id)
{
    const FaceRecord *r = id > 0 ? findFaceRecord(ucsRecords, id) : nullptr;
    return r && r->isHoleFace && r->holeGroup > 0 ? r : nullptr;
}

} // namespace features
