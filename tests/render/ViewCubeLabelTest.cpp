// The view cube's labels, as its buffer maps the label atlas onto the faces: every face the
// camera sees shows its text unmirrored and as upright as the face allows.

#include <render/core/Camera.h>
#include <render/view/ViewCube.h>

#include <glm/geometric.hpp>
#include <glm/mat2x2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

glm::vec2 onScreen(const glm::mat4 &clipOf, const float p[3])
{
    const glm::vec4 clip = clipOf * glm::vec4(p[0], p[1], p[2], 1.0f);
    return glm::vec2(clip) / clip.w;
}

struct Pose
{
    const char *name;
    glm::vec3 from, up;
    bool level; // up is +Z: the side faces' labels can stand straight
};

TEST(ViewCubeLabels, ReadUnmirroredAndUprightFromEverySide)
{
    const Pose poses[] = {
        {"front right above", {1, -1, 1}, {0, 0, 1}, true},
        {"back left above", {-1, 1, 1}, {0, 0, 1}, true},
        {"back right above", {1, 1, 1}, {0, 0, 1}, true},
        {"front left below", {-1, -1, -1}, {0, 0, 1}, true},
        {"front", {0, -1, 0.2f}, {0, 0, 1}, true},
        {"back", {0, 1, 0.2f}, {0, 0, 1}, true},
        {"left", {-1, 0, 0.2f}, {0, 0, 1}, true},
        {"right", {1, 0, 0.2f}, {0, 0, 1}, true},
        {"top, back up", {0, 0.01f, 1}, {0, 1, 0}, false},
        {"top, front up", {0, 0.01f, 1}, {0, -1, 0}, false},
        {"top, right up", {0.01f, 0, 1}, {1, 0, 0}, false},
        {"bottom", {0, 0.01f, -1}, {0, 1, 0}, false},
        {"rolled on its side", {1, -1, 0.5f}, {1, 1, 0}, false},
        {"upside down", {1, -2, 1}, {0, 0, -1}, false},
    };
    for (const Pose &pose : poses) {
        SCOPED_TRACE(pose.name);
        Camera camera(128, 128, false, glm::normalize(pose.from) * 10.0f, glm::vec3(0.0f), pose.up);
        // A pose's up need not be square to its direction: as the orbit leaves it.
        const glm::vec3 f = glm::normalize(-pose.from);
        camera.up = glm::normalize(glm::cross(glm::cross(f, pose.up), f));
        const glm::mat4 clipOf =
            CustomCubeGizmo::cubeProjectionMatrix(camera) * CustomCubeGizmo::cubeViewMatrix(camera);
        const glm::vec3 towardsEye = glm::normalize(pose.from);
        const auto vertices = CustomCubeGizmo::cubeVertices(CustomCubeGizmo::labelUps(camera));
        int seen = 0;
        for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
            const auto &a = vertices[i], &b = vertices[i + 1], &c = vertices[i + 2];
            const glm::vec3 n(a.n[0], a.n[1], a.n[2]);
            // Faces seen at a grazing angle are hardly read.
            if (glm::dot(n, towardsEye) < 0.3f)
                continue;
            ++seen;
            const glm::vec2 sa = onScreen(clipOf, a.p), sb = onScreen(clipOf, b.p),
                            sc = onScreen(clipOf, c.p);
            const glm::vec2 ua(a.uv[0], a.uv[1]), ub(b.uv[0], b.uv[1]), uc(c.uv[0], c.uv[1]);
            // The screen directions of the atlas's u (along the text) and v (up the text).
            const glm::mat2 screen(sb - sa, sc - sa);
            const glm::mat2 atlas(ub - ua, uc - ua);
            const glm::mat2 j = screen * glm::inverse(atlas);
            const glm::vec2 along = j[0], upText = j[1];
            const std::string face = "face normal " + std::to_string(n.x) + "," +
                                     std::to_string(n.y) + "," + std::to_string(n.z);
            EXPECT_GT(along.x * upText.y - along.y * upText.x, 0.0f) << face << ": mirrored";
            const float upright = upText.y / glm::length(upText);
            // Never upside down or on its side. Seen across a corner, the axes of the top
            // face run diagonally on the screen: its label leans as far as that.
            EXPECT_GT(upright, 0.25f) << face << ": not upright";
            if (pose.level && n.z == 0.0f) {
                EXPECT_GT(upright, 0.98f) << face << ": a side label leans";
            }
        }
        EXPECT_GT(seen, 0);
    }
}

} // namespace
