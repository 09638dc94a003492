#pragma once

// The holding tabs of a contour as a generator reads them: the meshes the tabs name (each
// tab's marker, whose parent is the shape the tab holds, and the shape it is placed on) with
// their parents and placement, taken from the scene on the GUI thread. The tabs themselves are
// the request's supportTabList.

#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace toolpath {
struct PathHelper;
}

namespace cam {

struct TabMesh
{
    std::string id;
    // The mesh it hangs under ("" for none).
    std::string parentId;
    glm::mat4 worldMatrix{1.0f};
};

// The request's tabs whose marker hangs under one of shapeIds as support solids in helper,
// placed through workFrame and the placement of the mesh each tab sits on (the world into the frame
// the passes are cut in). sideOffset is the passes' signed offset from the contours. None for a
// chamfer, which follows the edge itself: a tab would leave a bump in it. Returns the number added.
std::int32_t addTabSupports(toolpath::PathHelper &helper, const toolpath::PathGenParams &params,
                            const std::vector<TabMesh> &meshes, const glm::mat4 &workFrame,
                            const std::vector<std::string> &shapeIds, double sideOffset);

} // namespace cam
