// The contour jobs' requests and the 3D contour: one tool at the 2D contours of solid models.
// The 2D profile runs as an operation job (DesignAreaControllerShapeJobs.cpp).
#include "DesignAreaController.h"
#include "internal/FaceSelectionScope.h"

#include "internal/JobFields.h"

#include <project/Tool.h>
#include <project/PathType.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/ProjectManager.h>
#include <project/operation/SupportTabInfo.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <cmath>

using toolpath::PathGenParams;
using workarea::mapSwitch;

using cam::applyEntryAndRetract;
using cam::supportTabItem;

// False for a null mesh, a missing axis node, an empty grid or an empty mesh box, so true means
// that two real boxes were compared.
bool DesignAreaController::isMeshInsideGrid(Mesh *mesh) const
{
    AxisNodeMesh *node = m_scene->currentAxisNode();
    const Box3 grid = gridBoxInOrigin();
    if (!mesh || !node || grid.isEmpty())
        return false;
    // The box is refreshed before the world box is read, so that the test sees the mesh as it is
    // now.
    mesh->updateBoundingBox();
    const Box3 world = mesh->worldBoundingBox();
    if (world.isEmpty())
        return false;
    // The world corners are taken into the current node's frame, where they are compared with the
    // grid.
    const glm::mat4 toNode = glm::inverse(node->worldMatrix);
    const Box3 box = Box3::fromPoints(glm::vec3(toNode * glm::vec4(world.min, 1.0f)),
                                      glm::vec3(toNode * glm::vec4(world.max, 1.0f)));
    // Touching the edge counts as inside: on a grid from 0 to 100, a box from 0 to 100 passes and
    // one from -0.1 to 50 fails.
    for (int axis = 0; axis < 3; ++axis)
        if (box.min[axis] < grid.min[axis] || box.max[axis] > grid.max[axis])
            return false;
    return true;
}
