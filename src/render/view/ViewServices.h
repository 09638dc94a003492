#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class Camera;
class Scene;

// What the 3D view asks of the subsystems that draw into its frame or work on
// its scene. Each base is also the stand-in used until the real subsystem is
// plugged into the application: it draws nothing and reports itself idle, so
// the frame runs the same passes either way. The real subsystems (the
// simulation preview, the G-code viewer, the height-map and voxel previews)
// implement these layers under their own names; a layer never takes the name
// of the class behind it, so no two libraries define one class. GUI thread,
// context current.
class SimulationLayer
{
public:
    virtual ~SimulationLayer() = default;
    virtual void setSimulationPreviewMode(int mode) { previewMode = mode; }
    virtual void renderSimulationFrame(Camera *) {}
    virtual void updateSimulationPreview() {}
    virtual bool isActive() const { return false; }
    virtual bool isRunning() const { return false; }
    int previewMode = 0;
};

class GcodeLayer
{
public:
    virtual ~GcodeLayer() = default;
    virtual void draw(const glm::mat4 &view, const glm::mat4 &projection) {}
    // Whether a playback runs: the view then keeps drawing frames.
    virtual bool isPlaying() const { return false; }
};

class HeightMapLayer
{
public:
    virtual ~HeightMapLayer() = default;
    virtual void setOffset(const glm::vec3 &o) { offset = o; }
    virtual void draw(Camera *) {}
    virtual void playbackStep(float) {}
    // Whether a playback runs: the view then keeps drawing frames.
    virtual bool isPlaying() const { return false; }
    glm::vec3 offset{0.0f};
};

class VoxelLayer
{
public:
    virtual ~VoxelLayer() = default;
    virtual void initVoxelPreview() {}
    virtual void resizeVoxelPreview(int, int) {}
};

// Toolpath builders, generators, contour ordering, engraving G-code and
// preview builders: objects bound to the scene that the work area drives.
class SceneService
{
public:
    explicit SceneService(Scene *s) : scene(s) {}
    virtual ~SceneService() = default;
    SceneService(const SceneService &) = delete;
    SceneService &operator=(const SceneService &) = delete;
    Scene *scene;
};
