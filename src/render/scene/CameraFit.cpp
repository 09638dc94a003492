#include "CameraFit.h"

#include "../core/Camera.h"

#include <glm/geometric.hpp>

#include <algorithm>

void viewAlongZ(Camera &camera, bool above)
{
    const float distance = glm::distance(camera.eye, camera.target);
    const float f = std::clamp(distance, 100.0f, 500.0f);
    camera.eye = camera.target + glm::vec3(0.0f, 0.0f, above ? f : -f);
    camera.up = glm::vec3(0.0f, 1.0f, 0.0f);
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
