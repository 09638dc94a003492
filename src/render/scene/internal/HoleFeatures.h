#pragma once

// The recognised holes of model meshes, one entry per hole group, measured in the current
// user coordinate system (+Z the tool axis): what drilling, threading and tool choice read.
// GUI thread.

#include <geometry/features/FaceChoice.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

class Mesh;
class Scene;

struct SceneHoleFeature
{
    std::string meshId; // Mesh::id, the key of face-id sets
    std::int32_t holeGroup = -1;
    std::vector<std::int32_t> faceIds; // the hole's wall faces, ascending
    double diameter = 0.0;
    double depth = 0.0;             // along the axis, over the hole's walls
    glm::dvec3 axis{0.0, 0.0, 1.0}; // unit, user coordinates, pointing out of the hole
    glm::dvec3 top{0.0};            // the axis point at the hole's opening
    bool isThrough = false;         // open at both ends
    bool hasFlatBottom = false;
    bool topShaded = false; // some wall face is covered from above
};

// The holes of the model mesh, by hole group; empty when its user records cannot be made
// current. Top shading is not brought up to date here.
std::vector<SceneHoleFeature> holeFeaturesOf(Mesh *mesh, Scene *scene);

// The holes the set touches, each once, meshes in key order.
std::vector<SceneHoleFeature> holeFeatures(Scene *scene, const features::FaceIdSet &set);
