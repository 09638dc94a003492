#pragma once

// The pieces of the transform gizmo its drawing, hit tests and dragging
// share: the frame one Manipulate or IsOver call builds from the camera and
// the target, and the geometry of the handles in it. Sizes are in world
// units scaled by GizmoFrame::scale; screen positions in pixels, origin top
// left.

#include "../TransformGizmo.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace TransformGizmo::detail {

constexpr float kPi = 3.14159265358979f;

// What a Manipulate or IsOver call builds from the camera and the target.
struct GizmoFrame
{
    glm::mat4 viewProjection{1.0f};
    glm::mat4 inverseViewProjection{1.0f};
    Transform *target = nullptr;
    glm::vec3 axes[3];
    float scale = 1.0f;
    glm::vec3 eye{0.0f};
    glm::vec3 right{1, 0, 0};
    glm::vec3 up{0, 1, 0};
    glm::vec3 toTarget{0, 0, -1};
    glm::vec3 forward{0, 0, -1};
    bool orthographic = false;
    int flags = 0;
    int planeAxis = 0;
};

struct Ray
{
    glm::vec3 origin;
    glm::vec3 direction;
};

glm::vec3 safeNormalize(const glm::vec3 &v);
GizmoFrame buildFrame(const glm::mat4 &view, const glm::mat4 &projection, Transform &target,
                      int flags, int planeAxis, bool distanceScaled);
// False when the point lies in the camera plane.
bool projectToScreen(const GizmoFrame &f, const glm::vec3 &p, glm::vec2 &pixel, float *depth);
glm::vec3 unprojectScreenPoint(float x, float y, float depth, const glm::mat4 &inverseVp);
Ray screenRay(const glm::vec2 &mouse, const glm::mat4 &inverseVp, bool orthographic,
              const glm::vec3 &eye);
// Axis i and the two after it, in turn.
void axisFrame(const GizmoFrame &f, int i, glm::vec3 &a, glm::vec3 &a1, glm::vec3 &a2);
// The corners of the plane handle across axis i.
void planeSquare(const GizmoFrame &f, int i, glm::vec3 q[4]);
// The point of the rotation ring about axis i at `degrees`.
glm::vec3 ringPoint(const GizmoFrame &f, int i, float degrees);
// Keeps a scale component away from zero on the side it came from.
float boundedScale(float value, float before);

// Hit tests of the handles.
bool axisBoxHit(const GizmoFrame &f, const Ray &ray, int i, float h);
bool planeHit(const GizmoFrame &f, const Ray &ray, int i);
bool ringHit(const GizmoFrame &f, const glm::vec2 &mouse, int i);
bool centreHit(const GizmoFrame &f, const Ray &ray);

// Drawing into the context's vertex batches.
void drawTranslateArrow(const GizmoFrame &f, int i);
void drawScaleHandle(const GizmoFrame &f, int i);
void drawPlaneHandle(const GizmoFrame &f, int i);
void drawRotationRing(const GizmoFrame &f, int i);
void drawCentreCircle(const GizmoFrame &f);
void drawAxisLetters(const GizmoFrame &f);
// The swept arc and the angle label of a rotation drag.
void drawRotationArc(const GizmoFrame &f);

// Starts, follows or ends the drag of the frame's target.
void updateDrag(const GizmoFrame &f, bool mouseDown, const glm::vec2 &mouse);

} // namespace TransformGizmo::detail
