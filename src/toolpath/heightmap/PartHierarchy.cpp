#include "FBVH.h"

#include "../ToolpathError.h"

#include <compute/bvh/Bvh.h>

#include <stdexcept>
#include <utility>

namespace fbvh {

namespace {

// The hierarchy refuses what it cannot number with std::invalid_argument; here that is a value
// of the run.
template <typename Build> std::shared_ptr<simulation::BVHImp::BVH> refusedAsArgument(Build build)
{
    try {
        return build();
    } catch (const std::invalid_argument &e) {
        throw ToolpathArgumentError(e.what());
    }
}

} // namespace

std::shared_ptr<simulation::BVHImp::BVH>
makeDropHierarchy(const std::vector<float> &vertices, const std::vector<std::uint32_t> &indices)
{
    return refusedAsArgument([&] { return simulation::BVHImp::BVH::create(vertices, indices); });
}

std::shared_ptr<simulation::BVHImp::BVH>
makeDropHierarchy(const std::vector<float> &triangleVertices)
{
    return refusedAsArgument(
        [&] { return std::make_shared<simulation::BVHImp::BVH>(triangleVertices); });
}

FBVH::~FBVH()
{
    releaseBvh();
}

void FBVH::setPartBvh(std::shared_ptr<simulation::BVHImp::BVH> hierarchy)
{
    // Models without faces give a hierarchy of no triangles: that is no part, not a part
    // every drop misses down to the floor.
    if (hierarchy && hierarchy->triangleCount() == 0)
        hierarchy.reset();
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
