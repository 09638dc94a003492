#include "CameraFit.h"

#include "../core/Camera.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

void viewAlongZ(Camera &camera, bool above)
{
    const float distance = glm::distance(camera.eye, camera.target);
    const float f = std::clamp(distance, 100.0f, 500.0f);
    camera.eye = camera.target + glm::vec3(0.0f, 0.0f, above ? f : -f);
    camera.up = glm::vec3(0.0f, 1.0f, 0.0f);
}

void alignCameraToAxisNode(Camera &camera, const glm::mat4 &nodeWorld)
{
    const glm::vec3 m0(nodeWorld[0]), m1(nodeWorld[1]), m2(nodeWorld[2]);
    const float d = std::clamp(glm::distance(camera.eye, camera.target), 100.0f, 500.0f);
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
    if (W > a * H) {
        width = W;
        height = W / a;
    } else {
        width = a * H;
        height = H;
    }
    camera.eye = camera.homeEye;
    camera.target = camera.homeTarget;
    camera.up = camera.homeUp;
    camera.left = camera.homeLeft = -width / 2.0f;
    camera.right = camera.homeRight = width / 2.0f;
    camera.top = camera.homeTop = height / 2.0f;
    camera.bottom = camera.homeBottom = -height / 2.0f;
    viewAlongZ(camera, above);
}
