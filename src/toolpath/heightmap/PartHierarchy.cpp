#include "FBVH.h"

#include <simulation/bvh/Bvh.h>

#include <utility>

namespace fbvh {

FBVH::~FBVH()
{
    releaseBvh();
}

void FBVH::setPartTriangles(const std::vector<float> &triangleVertices)
{
    if (triangleVertices.size() < 9) {
        releaseBvh();
        return;
    }
    setPartBvh(std::make_shared<simulation::BVHImp::BVH>(triangleVertices));
}

void FBVH::setPartBvh(std::shared_ptr<simulation::BVHImp::BVH> hierarchy)
{
    if (hierarchy != bvh)
        releaseBvh();
    bvh = std::move(hierarchy);
    // A device that cannot be set up leaves the queries to the host twin, which logs why.
    if (bvh)
        bvh->initBvhOpenCl();
}

void FBVH::releaseBvh()
{
    if (!bvh)
        return;
    bvh->releaseBvhOpenCl();
    bvh.reset();
}

} // namespace fbvh
