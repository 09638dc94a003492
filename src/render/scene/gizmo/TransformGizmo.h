#pragma once

#include "../../primitives/Mesh.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class Camera;

// The 3D view's own transform gizmo, immediate mode: every frame the caller
// hands it the camera matrices, the mouse (pixels, origin top left) and one
// target transform; it draws its handles into two vertex batches, runs its
// drag and writes the edited values back into the target. One process-wide
// context, one drag at a time. GUI thread of the view only.
namespace TransformGizmo {

using Transform = TransformRecord;

enum GizmoFlags
{
    Translate = 1,
    Rotate = 2,
    Scale = 4,
    LocalAxes = 8,
    ViewAxes = 16,
    WorldScale = 32,
};

enum DragState
{
    None = 0,
    Translating = 1,
    Scaling = 2,
    Rotating = 3
};

// Smallest magnitude a scale component may take in a drag: a scale through
// zero would give a singular matrix that nothing can be expressed in.
constexpr float kMinScale = 0.001f;

void SetViewportSize(int width, int height);
void SetGizmoSize(float size);
void SetLineWidth(float width);
void SetUniformScale(bool on);
void SetAxisSignX(bool positive);
void SetAxisSignZ(bool positive);

// The GL side: InitRenderer needs a current context; Flush draws and empties
// both batches on top of the view, restoring every GL state it changes.
void InitRenderer();
void Flush(const Camera &camera);
void ShutdownRenderer();

// True while a drag of this target is active.
bool Manipulate(const glm::mat4 &view, const glm::mat4 &projection, bool mouseDown,
                const glm::vec2 &mouse, int flags, Transform &target, int planeAxis,
                bool distanceScaled);
bool IsOver(const glm::mat4 &view, const glm::mat4 &projection, bool mouseDown,
            const glm::vec2 &mouse, int flags, Transform &target, int planeAxis,
            bool distanceScaled);
bool IsUsing();

// What the context holds, for the view's status and for tests.
struct Status
{
    int viewportWidth = 0;
    int viewportHeight = 0;
    float size = 1.5f;
    float lineWidth = 2.5f;
    glm::vec3 axisX{1, 0, 0}, axisY{0, 1, 0}, axisZ{0, 0, 1};
    unsigned int lineVertices = 0;
    unsigned int triangleVertices = 0;
    int dragState = None;
    int axisMask = 0;
    float rotationAngle = 0.0f;
};
Status GetStatus();
// The context back to its start values (settings, batches, drag).
void ResetContext();

// t expressed in the frame of another transform, and back; a scale component
// of the frame below kMinScale in magnitude counts as kMinScale.
Transform relativeTransform(const Transform &t, const Transform &frame);
Transform composeTransforms(const Transform &parent, const Transform &child);

} // namespace TransformGizmo
