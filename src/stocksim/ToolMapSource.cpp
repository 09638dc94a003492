/*
 * Builds the requested maps one at a time on the calling thread: each angle turns the profile,
 * meshes it and rasterises the mesh, and the cancel flag is read before each of them.
 */
#include "ToolMapSource.h"

#include "ToolSolids.h"

namespace stocksim {

ToolMapSource::~ToolMapSource() = default;

bool CpuToolMapSource::buildMaps(const ToolMapRequest &request, std::vector<ToolDexelMap> &out,
                                 const std::atomic<bool> *cancel)
{
    out.clear();
    out.reserve(request.angles.size());
    for (const float angle : request.angles) {
        if (cancel && cancel->load()) {
            out.clear();
            return false;
        }
        ToolDexelMap map =
            meshToDexelMap(buildRevolutionMesh(request.xs, request.ys, request.radialSegments,
                                               toolAxisDirection(angle, false)),
                           request.cellSize);
        // Fills lowZ and highZ, which toolMapOverlapsStock reads.
        map.heightRange();
        out.push_back(std::move(map));
    }
    return true;
}

} // namespace stocksim
