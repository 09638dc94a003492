#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class DesignAreaController;
class Mesh;

// Solid models chosen by shape in the work area's scene: those round in plan view grouped by
// radius (and height), those lying at one height grouped by height, and what lies between two
// such level meshes, all measured in the current user frame. GUI thread.
class SolidModelGroups
{
public:
    // The controller outlives this; its scene is read at each call.
    explicit SolidModelGroups(DesignAreaController &controller);

    // The visible solid models (kind 1024) of the layer "Coordinate", in walk order.
    std::vector<Mesh *> visibleSolidModels() const;
    // Solid models round in plan view with a height extent, grouped by radius (0.01 mm steps)
    // and, with extentMode 1, by height extent as well; in creation order.
    std::vector<std::vector<Mesh *>> collectCircularSolidGroups(std::int32_t extentMode) const;
    // Level solid models grouped by height; in creation order.
    std::vector<std::vector<Mesh *>> collectLevelSolidGroups() const;
    // The meshes of the layer "Coordinate" lying between the first two level meshes given;
    // empty with fewer than two.
    std::vector<Mesh *> meshesBetweenLevelMeshes(std::vector<Mesh *> meshes) const;
    // More than 95 % of the mesh's points within 0.001 of their mean user z: that mean.
    std::optional<double> levelHeight(Mesh *mesh) const;
    // The mesh's points in the current user frame; its box's lower and upper user z.
    std::vector<glm::vec3> userPointsOf(Mesh *mesh) const;
    std::pair<double, double> userBoxHeights(Mesh *mesh) const;
    glm::mat4 userFrameOf(Mesh *mesh) const;

private:
    DesignAreaController &m_controller;
};
