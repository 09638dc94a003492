// The design items' user coordinate systems switched or removed.
#include "DesignAreaController.h"

#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

void DesignAreaController::activateUserCoordinate(const std::string &uuid, const glm::vec3 &point)
{
    m_scene->setAxisNodeOrigin(uuid, point);
}

void DesignAreaController::removeUserCoordinate(const std::string &uuid)
{
    m_scene->removeAxisNode(uuid);
}
