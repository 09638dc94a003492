// The drill levels and marker of a selection run's holes and the developer's debug generation
// with its G-code dump.

#include "ToolpathBuilder.h"

#include "ToolpathMesh.h"

#include <cam/Drill2DGenerator.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <cmath>
#include <memory>

namespace preview {

namespace {

} // namespace

// Loads this one mesh as the contours. The helper is created and cleared only if a contour was
// found, because the second test is skipped otherwise.
bool ToolpathBuilder::meshHelperLevels(Mesh *mesh, const toolpath::PathGenParams &params,
                                       DepthLevels &levels)
{
    if (!mesh || !scene)
        return false;
    resetContours({mesh});
    return !lstContours.empty() && clearedHelperLevels(params, levels);
}

// Dereferences the helper without a test, so meshHelperLevels must have returned true first.
void ToolpathBuilder::drillLevels(const toolpath::PathGenParams &params, const DepthLevels &levels)
{
    cam::drillLevels(*pathHelper, lstContours, params, levels);
}

Mesh *ToolpathBuilder::placeDrillMarker(Mesh *mesh, float radius)
{
    mesh->updateBoundingBox();
    const Box3 box = mesh->worldBoundingBox();
    // A mesh with an empty box has no centre, so its marker goes to the origin. Mesh and scene
    // must not be null.
    return preview::placeDrillMarker(*scene, box.isEmpty() ? glm::vec3(0.0f) : box.center(),
                                     radius);
}

} // namespace preview
