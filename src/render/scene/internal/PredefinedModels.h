#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Mesh;
class Scene;

// The work-origin axis model from the installation's "axis.obj" and ten
// copies of it at the corners and the top and bottom centres of the work box.
// The axis model lives in the scene's "nosave" layer; the corner markers
// belong to this object. GL thread.
class PredefinedModels
{
public:
    // Loads a model file (UTF-8 path) as a parent with one child per mesh;
    // null when it cannot. The render application passes its model loader.
    using TreeLoader = std::function<Mesh *(const std::string &path)>;

    PredefinedModels(Scene *scene, TreeLoader loader);
    ~PredefinedModels();
    PredefinedModels(const PredefinedModels &) = delete;
    PredefinedModels &operator=(const PredefinedModels &) = delete;

    void init(const glm::vec3 &half);
    std::vector<Mesh *> cornerMarkers() const;
    // Moves the scene's axis icon and the origin marker to the point.
    void setOrigin(const glm::vec3 &p);
    void moveAxisHelper(const glm::vec3 &p) { setOrigin(p); }
    void orientAxes(const glm::vec3 &p, const glm::vec3 &a1, const glm::vec3 &a2,
                    const glm::vec3 &a3);
    void orientAxesByAngle(const glm::vec3 &p, const glm::vec3 &direction, float degrees);
    // Scales the marker with the view (orthographic width).
    void updateMarker(const Camera &camera);
    void update(const Camera &camera) { updateMarker(camera); }
    // Rebuilds the scene's "ruler" mesh over range (xmin, xmax, zmin, zmax)
    // at y = -offset; nothing without one.
    void updateRuler(const glm::vec4 &range, float offset);

    std::vector<std::unique_ptr<Mesh>> cornerAxes;
    Mesh *axisModel = nullptr;
    Mesh *marker = nullptr;
    glm::vec3 halfSize{200.0f, 200.0f, 5.0f};

private:
    Mesh *loadAxis();

    Scene *scene;
    TreeLoader loadTree;
    bool axisModelAdded = false;
};
