/*
 * Places the camera for a few fixed views: straight along z, along a node's axes, over a work area
 * or around a box. The functions write the eye, target, up vector and, when framing, the
 * orthographic extents directly into the camera. The extents are always widened to the viewport's
 * aspect ratio, so nothing is stretched or cut off.
 */
#include "CameraFit.h"

#include "../core/Camera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

void viewAlongZ(Camera &camera, bool above)
{
    const float distance = glm::distance(camera.eye, camera.target);
    // The present distance is kept within limits: 40 becomes 100, 300 stays.
    const float f = std::clamp(distance, 100.0f, 500.0f);
    camera.eye = camera.target + glm::vec3(0.0f, 0.0f, above ? f : -f);
    // Looking along z, an up vector of +z would be parallel to the view, so y is used.
    camera.up = glm::vec3(0.0f, 1.0f, 0.0f);
}

void alignCameraToAxisNode(Camera &camera, const glm::mat4 &nodeWorld)
{
    const glm::vec3 m0(nodeWorld[0]), m1(nodeWorld[1]), m2(nodeWorld[2]);
    const float d = std::clamp(glm::distance(camera.eye, camera.target), 100.0f, 500.0f);
    // Takes the z components of the node's three axes, which for a pure rotation is the world z
    // direction in the node's own coordinates. An unrotated node gives (0, 0, 1) and up (0, 1, 0),
    // the plain view from above.
    const glm::vec3 w = glm::normalize(glm::vec3(m0.z, m1.z, m2.z));
    if (std::abs(m1.z) > 0.5f) {
        camera.eye = camera.target - d * w;
        camera.up = glm::normalize(glm::vec3(m0.y, m1.y, -m2.y));
    } else {
        camera.eye = camera.target + d * w;
        camera.up = glm::normalize(glm::vec3(m0.y, m1.y, m2.y));
    }
}

void fitCameraToWorkArea(Camera &camera, int sx, int sy, bool above)
{
    camera.contentExtent = glm::vec2(static_cast<float>(sx), static_cast<float>(sy));
    const float a =
        camera.height > 0.0f && camera.width > 0.0f ? camera.width / camera.height : 1.0f;
    const float W = static_cast<float>(sx) + 300.0f;
    const float H = static_cast<float>(sy) + 300.0f;
    float width = 0.0f, height = 0.0f;
    // The side that is short for the viewport is widened. An area of 400 x 200 gives 700 x 500
    // with the margin; at aspect 1.5 the height needs 750, so the view becomes 750 x 500.
    if (W > a * H) {
        width = W;
        height = W / a;
    } else {
        width = a * H;
        height = H;
    }
    // The pose goes back to home first, because viewAlongZ below takes its target and distance
    // from it.
    camera.eye = camera.homeEye;
    camera.target = camera.homeTarget;
    camera.up = camera.homeUp;
    camera.left = camera.homeLeft = -width / 2.0f;
    camera.right = camera.homeRight = width / 2.0f;
    camera.top = camera.homeTop = height / 2.0f;
    camera.bottom = camera.homeBottom = -height / 2.0f;
    camera.homeAbove = above;
    viewAlongZ(camera, above);
}

namespace {

// Eye distance of an orthographic frame: the depth range reaches 2000 either side of the eye.
constexpr float kOrthoDistance = 500.0f;
constexpr float kOrthoDepthReach = 1900.0f;

// A nearly vertical view needs y as up, since lookAt cannot build its axes from an up vector
// parallel to the view.
glm::vec3 upFor(const glm::vec3 &direction)
{
    return std::fabs(direction.z) > 0.9999f ? glm::vec3(0.0f, 1.0f, 0.0f)
                                            : glm::vec3(0.0f, 0.0f, 1.0f);
}

} // namespace

void frameBox(Camera &camera, const Box3 &box, const glm::vec3 &direction)
{
    if (box.isEmpty())
        return;
    // A resize keeps the zoom relative to the home extents: bring them up to date for this size
    // first, or the next resize would scale the frame by their change.
    camera.resize(static_cast<int>(camera.width), static_cast<int>(camera.height), false);
    const glm::vec3 d = glm::normalize(direction);
    const glm::vec3 centre = box.center();
    const glm::vec3 up = upFor(d);
    // Half the box's diagonal, with a floor so that a box shrunk to a point still has a size.
    const float radius = std::max(0.5f * glm::length(box.size()), 0.05f);
    const float aspect =
        camera.width > 0.0f && camera.height > 0.0f ? camera.width / camera.height : 1.0f;
    // The box's corners in the view's axes, around its centre; the eye's distance does not
    // turn them.
    const glm::mat4 turn = glm::lookAt(centre + d, centre, up);
    std::vector<glm::vec3> corners;
    // The helper eye stands 1 from the centre, which puts the centre at z = -1 in view space;
    // adding 1 moves it to the origin.
    for (const glm::vec3 &corner : box.corners())
        corners.push_back(glm::vec3(turn * glm::vec4(corner, 1.0f)) + glm::vec3(0, 0, 1));
    float distance = 0.0f;
    if (camera.perspective) {
        // Each corner inside the field of view: |x| <= (D - z) tan(half angle) with the fill.
        const float tanV = std::tan(Camera::kHalfFieldOfView) * kFrameFill;
        const float tanH = tanV * aspect;
        // The inequality solved for the distance, with the largest demand winning. A corner at x =
        // 3, z = 2 with tanH 0.5 and zNear 0.1 asks for 2 + 6 + 0.1 = 8.1. The last term keeps
        // tiny boxes well beyond the near plane.
        for (const glm::vec3 &p : corners)
            distance =
                std::max({distance, p.z + std::fabs(p.x) / tanH + camera.zNear,
                          p.z + std::fabs(p.y) / tanV + camera.zNear, p.z + 10.0f * camera.zNear});
    } else {
        // Distance does not change the size here, only what falls into the depth range. Radius 400
        // gives 600; radius 1000 asks for 1500 but is held to 1000.
        distance = std::max(kOrthoDistance, radius * 1.5f);
        distance = std::min(distance, std::max(kOrthoDepthReach - radius, radius));
    }
    camera.target = centre;
    camera.eye = centre + d * distance;
    camera.up = up;
    camera.homeTarget = camera.target;
    camera.homeEye = camera.eye;
    camera.homeUp = camera.up;
    camera.pivot = centre;
    camera.animating = false;

    float halfW = 0.0f, halfH = 0.0f;
    for (const glm::vec3 &p : corners) {
        halfW = std::max(halfW, std::fabs(p.x));
        halfH = std::max(halfH, std::fabs(p.y));
    }
    // Dividing by the fill share leaves the margin, and the floor avoids a zero extent for a flat
    // box.
    halfW = std::max(halfW, 0.05f) / kFrameFill;
    halfH = std::max(halfH, 0.05f) / kFrameFill;
    // Only the shorter side grows: 2 x 2 at aspect 1.5 becomes 3 x 2.
    if (halfW / halfH < aspect)
        halfW = halfH * aspect;
    else
        halfH = halfW / aspect;
    camera.left = -halfW;
    camera.right = halfW;
    camera.bottom = -halfH;
    camera.top = halfH;
}

glm::vec3 frameDirectionFromAbove(const Camera &camera)
{
    const glm::vec3 d = camera.eye - camera.target;
    const float length = glm::length(d);
    // The negated test also catches a NaN length. Views less than about 3 degrees above the
    // horizon count as not from above: (0, -10, 0.4) gives about 0.04 and so the home direction.
    if (!(length > 0.0f) || d.z / length < 0.05f)
        return kHomeViewDirection;
    return d / length;
}
