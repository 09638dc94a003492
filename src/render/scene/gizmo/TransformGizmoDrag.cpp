// Starting, following and ending a drag: translation along axes, planes or
// the view, scaling and rotation about an axis.

#include "internal/GizmoFrame.h"

#include "../../internal/GizmoContext.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace TransformGizmo {

using fenrik::render::internal::gizmo;
using fenrik::render::internal::GizmoContext;

namespace {

using namespace detail;

// Meets the mouse ray with the plane through the target's position whose normal is f.forward. A
// ray almost parallel to that plane has no usable intersection, so the target's position is
// returned instead of dividing by a tiny number.
glm::vec3 dragPlanePoint(const GizmoFrame &f, const glm::vec2 &mouse)
{
    const Ray ray = screenRay(mouse, f.inverseViewProjection, f.orthographic, f.eye);
    const float den = glm::dot(ray.direction, f.forward);
    if (std::abs(den) > 1e-5f) {
        const float t = glm::dot(f.target->position - ray.origin, f.forward) / den;
        return ray.origin + ray.direction * t;
    }
    return f.target->position;
}

// Finds the unit direction from the rotation centre to the mouse within the plane of the ring. It
// works from the camera data and position saved when the drag began, so camera changes during the
// drag do not disturb the angle. When it returns false, v is untouched.
bool rotationVector(const glm::vec2 &mouse, glm::vec3 &v)
{
    const GizmoContext &g = gizmo();
    const auto &r = g.rotation;
    if (!std::isfinite(mouse.x) || !std::isfinite(mouse.y))
        return false;
    const glm::vec4 c = r.viewProjection * glm::vec4(g.start.position, 1.0f);
    if (std::abs(c.w) <= 1e-5f)
        return false;
    // Clip space to pixels, with y turned over because mouse coordinates start at the top: a
    // centre at (0, 0) in an 800 by 600 view gives (400, 300).
    const glm::vec2 centre((c.x / c.w + 1.0f) * 0.5f * static_cast<float>(g.width),
                           (1.0f - c.y / c.w) * 0.5f * static_cast<float>(g.height));
    const glm::vec2 e = mouse - centre;
    // Compares squared lengths, so 16 means 4 pixels: closer to the centre than that, a small
    // mouse move would swing the direction wildly.
    if (glm::dot(e, e) < 16.0f)
        return false;
    // A ring seen from its edge is nearly a line, and the ray would meet its plane far away or not
    // at all. The mouse's angle around the centre on screen is used instead, with y negated
    // because pixels count downwards, and the turn is reversed when viewDot is negative.
    if (r.edgeOn) {
        float theta = std::atan2(-e.y, e.x);
        if (r.viewDot < 0.0f)
            theta = -theta;
        // Angle 0 gives the perpendicular and a quarter turn gives its cross product with the
        // axis, so theta runs around the axis in the right-handed sense.
        v = r.perpendicular * std::cos(theta) +
            glm::cross(r.axis, r.perpendicular) * std::sin(theta);
        return true;
    }
    const Ray ray = screenRay(mouse, r.inverseViewProjection, r.orthographic, r.eye);
    const float den = glm::dot(ray.direction, r.axis);
    if (std::abs(den) < 1e-6f)
        return false;
    const float t = glm::dot(g.start.position - ray.origin, r.axis) / den;
    const glm::vec3 h = ray.origin + ray.direction * t - g.start.position;
    const float l = glm::length(h);
    if (!std::isfinite(l) || l < 1e-6f)
        return false;
    v = h / l;
    return true;
}

// Reads the start position through rotationVector, so g.start must be set before the call. If the
// mouse gives no usable direction yet, hasPrevious stays false and updateDrag takes the first
// usable one as the start.
void beginRotation(const GizmoFrame &f, int i, const glm::vec2 &mouse)
{
    auto &r = gizmo().rotation;
    r = {};
    r.viewProjection = f.viewProjection;
    r.inverseViewProjection = f.inverseViewProjection;
    r.eye = f.eye;
    r.orthographic = f.orthographic;
    r.axis = safeNormalize(f.axes[i]);
    r.perpendicular = safeNormalize(f.axes[(i + 1) % 3]);
    r.radius = f.scale;
    r.viewDot = -glm::dot(f.toTarget, r.axis);
    // 0.08 is the sine of about 4.6 degrees, the largest tilt of the ring's plane to the view
    // direction that counts as edge-on. It is decided once, so the method of measuring cannot
    // change in mid-drag.
    r.edgeOn = std::abs(r.viewDot) <= 0.08f;
    glm::vec3 v;
    if (rotationVector(mouse, v)) {
        r.hasPrevious = true;
        r.startVector = v;
        r.previousVector = v;
    }
}

} // namespace

namespace detail {

// Handles one call's worth of dragging: picks a handle, follows the mouse or ends the drag.
// mouseDown is the held state of the button, not a press event. Where handles overlap, scaling
// wins over translation and translation over rotation, because each later group is tested only
// while index is still negative.
void updateDrag(const GizmoFrame &f, bool mouseDown, const glm::vec2 &mouse)
{
    GizmoContext &g = gizmo();
    if (g.state == None) {
        if (!mouseDown)
            return;
        const Ray ray = screenRay(mouse, f.inverseViewProjection, f.orthographic, f.eye);
        // Index 0 to 2 is a single axis, 3 to 5 the plane normal to axis index - 3, and 6 the
        // centre handle.
        int state = None, index = -1;
        if (f.flags & Scale) {
            if (f.planeAxis == 0 && centreHit(f, ray)) {
                state = Scaling;
                index = 6;
            }
            const float h = (f.flags & Translate) ? 0.25f * f.scale : 0.5f * f.scale;
            for (int i = 0; i < 3 && index < 0; ++i) {
                if (f.planeAxis != i + 1 && axisBoxHit(f, ray, i, h)) {
                    state = Scaling;
                    index = i;
                }
            }
        }
        if (index < 0 && (f.flags & Translate)) {
            if (f.planeAxis == 0 && centreHit(f, ray)) {
                state = Translating;
                index = 6;
            }
            for (int i = 0; i < 3 && index < 0; ++i) {
                if (f.planeAxis != i + 1 && axisBoxHit(f, ray, i, 0.5f * f.scale)) {
                    state = Translating;
                    index = i;
                } else if ((f.planeAxis == 0 || f.planeAxis == i + 1) && planeHit(f, ray, i)) {
                    state = Translating;
                    index = 3 + i;
                }
            }
        }
        if (index < 0 && (f.flags & Rotate)) {
            for (int i = 0; i < 3 && index < 0; ++i) {
                if ((f.planeAxis == 0 || f.planeAxis == i + 1) && ringHit(f, mouse, i)) {
                    state = Rotating;
                    index = i;
                }
            }
        }
        if (index < 0)
            return;
        // Turns the index into axis bits, X = 1, Y = 2, Z = 4: index 3, the plane normal to X,
        // becomes 6 (Y and Z), and the centre becomes 7.
        static const int kMasks[7] = {1, 2, 4, 6, 5, 3, 7};
        g.state = state;
        g.mask = kMasks[index];
        g.dragged = f.target;
        g.start = *f.target;
        g.startPoint = dragPlanePoint(f, mouse);
        if (state == Rotating)
            beginRotation(f, index, mouse);
        return;
    }
    // The target keeps the values of the last call with the button held; the mouse position at
    // release is not applied. g.dragged keeps its pointer, so it means something only while the
    // state is not None.
    if (!mouseDown) {
        g.state = None;
        g.mask = 0;
        return;
    }
    Transform &t = *f.target;
    // The movement is measured from the start point and applied to the start values, so rounding
    // errors do not build up over a long drag.
    const glm::vec3 d = dragPlanePoint(f, mouse) - g.startPoint;
    if (g.state == Translating) {
        t.position = g.start.position;
        if (g.mask == 7) {
            // The centre handle moves the target in the view's own right and up directions;
            // dividing by the squared lengths keeps the result correct for vectors that are not of
            // unit length.
            t.position += f.right * glm::dot(d, f.right) / glm::dot(f.right, f.right) +
                          f.up * glm::dot(d, f.up) / glm::dot(f.up, f.up);
        } else {
            for (int k = 0; k < 3; ++k) {
                // Only the part of the movement along the masked axes counts: with mask 1, X axis
                // (1, 0, 0) and a movement of (3, 2, 0), the target moves by 3 along X.
                if (g.mask & (1 << k))
                    t.position +=
                        f.axes[k] * glm::dot(d, f.axes[k]) / glm::dot(f.axes[k], f.axes[k]);
            }
        }
    } else if (g.state == Scaling) {
        glm::vec3 s = g.start.scale;
        if (g.mask == 7) {
            s += glm::vec3(glm::dot(d, g.axis[0]) * 0.02f);
        } else if (g.uniformScale) {
            // One dragged axis steers all three components: 10 units along it add 10 * 0.02 = 0.2
            // to each.
            const int k = (g.mask & 2) ? 1 : ((g.mask & 4) ? 2 : 0);
            s += glm::vec3(glm::dot(d, g.axis[k]) * 0.02f);
        } else {
            for (int k = 0; k < 3; ++k) {
                if (g.mask & (1 << k))
                    s += g.axis[k] * (glm::dot(d, g.axis[k]) / glm::dot(g.axis[k], g.axis[k])) *
                         0.02f;
            }
        }
        for (int k = 0; k < 3; ++k)
            t.scale[k] = boundedScale(s[k], g.start.scale[k]);
    } else if (g.state == Rotating) {
        auto &r = g.rotation;
        glm::vec3 v;
        // The last rotation stays in place and previousVector is kept, so the next usable mouse
        // position makes up for the skipped turn.
        if (!rotationVector(mouse, v))
            return;
        // Adds the signed angle since the previous call, so the total can pass half a turn and
        // count whole ones: going from 170 to 190 degrees adds 20. atan2 covers half a turn either
        // way, so a larger jump within one call is read as the shorter way round.
        if (r.hasPrevious)
            r.angle += std::atan2(glm::dot(glm::cross(r.previousVector, v), r.axis),
                                  glm::dot(r.previousVector, v));
        else
            r.startVector = v;
        r.previousVector = v;
        r.hasPrevious = true;
        // The turn stands left of the start rotation, so it happens about the world-space axis
        // saved at the start. Normalising keeps the stored quaternion at unit length, with no
        // rotation as the fallback for a zero one.
        const glm::quat q = glm::angleAxis(r.angle, r.axis) * g.start.rotation;
        const float l = glm::length(q);
        t.rotation = l > 0.0f ? q / l : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
}

} // namespace detail

} // namespace TransformGizmo
