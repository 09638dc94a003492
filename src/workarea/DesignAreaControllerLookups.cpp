// Small lookups of the work area: the contours that get automatic tabs in a scheme's 3D
// contour steps, the mesh a rotary carving works on, and the gizmo's pivot anchor.
#include "DesignAreaController.h"

#include <preview/ToolpathBuilder.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>

std::vector<Mesh *> DesignAreaController::meshesInMachiningOrder(std::vector<std::string> uuids,
                                                                 bool ordered) const
{
    std::vector<Mesh *> meshes = uniqueMeshesByUuid(uuids);
    if (meshes.empty() || !ordered)
        return meshes;
    // Only the outer outline of each region: its holes are cut with it.
    std::vector<Mesh *> outers;
    for (const std::vector<Mesh *> &region : preview::groupContoursByNestingWorld(meshes))
        if (!region.empty())
            outers.push_back(region.front());
    return outers;
}

int DesignAreaController::gizmoAnchorCode() const
{
    const GizmoController *tool = gizmo();
    return tool ? tool->pivotMode : 0;
}
