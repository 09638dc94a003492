#include "ModelFaces.h"

namespace features {

namespace {

const std::vector<FaceRecord> kNoRecords;
const std::vector<std::vector<std::int32_t>> kNoNeighbours;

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

const FaceRecord *groupedHoleFace(const std::vector<FaceRecord> &ucsRecords, std::int32_t id)
{
    const FaceRecord *r = id > 0 ? findFaceRecord(ucsRecords, id) : nullptr;
    return r && r->isHoleFace && r->holeGroup > 0 ? r : nullptr;
}

} // namespace features
