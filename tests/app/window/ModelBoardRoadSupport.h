#pragma once

// What the model, board and part roads need beside the road helpers: scene points on the
// screen, and finding a hole wall under the mouse.

#include "RoadTestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/CameraFit.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>

namespace fenrik::test {

// The pixel of the view a point of the scene is drawn at, from the view's camera.
inline QPoint screenPoint(MainWidget *view, const glm::vec3 &at)
{
    const Camera &camera = *view->app()->camera;
    const glm::vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(at, 1.0f);
    return QPoint(int((clip.x / clip.w + 1.0f) * 0.5f * float(view->width())),
                  int((1.0f - clip.y / clip.w) * 0.5f * float(view->height())));
}

// Moves the mouse over the view, as the user looks for it, until a hole wall of the part is
// under it; that face, with its pixel, or -1. Needs the part's user face records.
inline std::int32_t hoverHoleWall(MainWidget *view, Mesh *part, QPoint &pixel)
{
    Application *app = view->app();
    // Straight from above a hole shows no wall: the user turns the view to the home side
    // first, the part in the middle of it.
    frameBox(*app->camera, part->worldBoundingBox(), kHomeViewDirection);
    view->grabFramebuffer();
    const glm::mat4 toClip = app->camera->projectionMatrix() * app->camera->viewMatrix();
    const std::vector<glm::vec3> &at = part->geometry->position.values;
    const std::vector<float> &ids = part->geometry->face_id.values;
    std::vector<std::uint32_t> corners = part->geometry->indices.values;
    if (corners.empty())
        for (std::uint32_t k = 0; k < at.size(); ++k)
            corners.push_back(k);
    if (at.size() != ids.size())
        return -1;
    // Seen from above at a slant, a hole shows the inside of its far wall: the wall
    // triangles facing away from the camera first.
    const glm::vec3 camera =
        glm::vec3(glm::inverse(part->worldMatrix) * glm::inverse(app->camera->viewMatrix())[3]);
    struct Spot
    {
        QPoint pixel;
        float farSide;
    };
    std::vector<Spot> spots;
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
        const auto id = std::int32_t(ids[corners[t]]);
        const FaceRecord *r = findFaceRecord(part->faceRecords, id);
        const FaceRecord *u = findFaceRecord(part->ucsFaceRecords, id);
        if (!r || !u || !u->isHoleFace)
            continue;
        // The middle of a wall triangle: its corners lie on the rims, beside other faces.
        const glm::vec3 middle =
            (at[corners[t]] + at[corners[t + 1]] + at[corners[t + 2]]) / 3.0f;
        const glm::vec4 clip = toClip * part->worldMatrix * glm::vec4(middle, 1.0f);
        const QPoint p(int((clip.x / clip.w + 1.0f) * 0.5f * float(view->width())),
                       int((1.0f - clip.y / clip.w) * 0.5f * float(view->height())));
        const glm::vec2 out = glm::vec2(middle - r->axisPoint);
        const glm::vec2 toCamera = glm::vec2(camera - r->axisPoint);
        if (view->rect().contains(p))
            spots.push_back({p, glm::dot(out, glm::normalize(toCamera))});
    }
    std::sort(spots.begin(), spots.end(),
              [](const Spot &a, const Spot &b) { return a.farSide < b.farSide; });
    for (std::size_t k = 0; k < spots.size() && k < 100; ++k) {
        QTest::mouseMove(view, spots[k].pixel);
        view->grabFramebuffer();
        view->grabFramebuffer();
        const FaceRecord *under = findFaceRecord(part->ucsFaceRecords, part->hoveredFace);
        if (under && under->isHoleFace) {
            pixel = spots[k].pixel;
            return part->hoveredFace;
        }
    }
    return -1;
}

} // namespace fenrik::test
