/*
 * Draws a clickable orientation cube with a home button in a corner viewport and turns clicks on
 * it into camera moves. Mouse events just record the cursor and a pending click; the next draw
 * does the hit test, applies the click and then renders, so picking and drawing work from the same
 * camera fields. The cube's surface is cut into 26 parts whose boxes serve for building vertices,
 * for picking and for the view direction a click selects. GL objects are made on the first draw,
 * and the caller's GL state is saved before that and restored on leaving.
 */
#include "ViewCube.h"

#include "../core/Camera.h"
#include "../core/internal/DataPaths.h"
#include "../internal/Gl.h"
#include "../internal/Log.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

struct CubePart
{
    // Corners in cube space, where the cube spans -0.5 to 0.5 on each axis. A face part is flat,
    // with min equal to max on one axis; hitTest pads the boxes so that rays can still hit these.
    glm::vec3 min, max;
};

// Hit boxes of the 26 parts in draw order.
const std::array<CubePart, 26> kParts = {{
    {{-0.25f, 0.25f, 0.25f}, {0.25f, 0.5f, 0.5f}},
    {{-0.25f, -0.25f, 0.5f}, {0.25f, 0.25f, 0.5f}},
    {{-0.25f, 0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}},
    {{-0.25f, 0.25f, -0.5f}, {0.25f, 0.5f, -0.25f}},
    {{-0.25f, -0.25f, -0.5f}, {0.25f, 0.25f, -0.5f}},
    {{-0.5f, -0.25f, -0.25f}, {-0.5f, 0.25f, 0.25f}},
    {{-0.25f, -0.5f, -0.25f}, {0.25f, -0.5f, 0.25f}},
    {{0.5f, -0.25f, -0.25f}, {0.5f, 0.25f, 0.25f}},
    {{0.25f, 0.25f, -0.25f}, {0.5f, 0.5f, 0.25f}},
    {{-0.5f, 0.25f, -0.25f}, {-0.25f, 0.5f, 0.25f}},
    {{-0.5f, -0.25f, 0.25f}, {-0.25f, 0.25f, 0.5f}},
    {{0.25f, -0.25f, 0.25f}, {0.5f, 0.25f, 0.5f}},
    {{0.25f, -0.25f, -0.5f}, {0.5f, 0.25f, -0.25f}},
    {{-0.5f, -0.25f, -0.5f}, {-0.25f, 0.25f, -0.25f}},
    {{-0.5f, 0.25f, 0.25f}, {-0.25f, 0.5f, 0.5f}},
    {{0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}},
    {{0.25f, 0.25f, -0.5f}, {0.5f, 0.5f, -0.25f}},
    {{-0.5f, 0.25f, -0.5f}, {-0.25f, 0.5f, -0.25f}},
    {{-0.5f, -0.5f, -0.5f}, {-0.25f, -0.25f, -0.25f}},
    {{-0.5f, -0.5f, -0.25f}, {-0.25f, -0.25f, 0.25f}},
    {{-0.5f, -0.5f, 0.25f}, {-0.25f, -0.25f, 0.5f}},
    {{-0.25f, -0.5f, 0.25f}, {0.25f, -0.25f, 0.5f}},
    {{0.25f, -0.5f, 0.25f}, {0.5f, -0.25f, 0.5f}},
    {{0.25f, -0.5f, -0.25f}, {0.5f, -0.25f, 0.25f}},
    {{0.25f, -0.5f, -0.5f}, {0.5f, -0.25f, -0.25f}},
    {{-0.25f, -0.5f, -0.5f}, {0.25f, -0.25f, -0.25f}},
}};

using CubeVertex = CustomCubeGizmo::Vertex;

// Every part as the 0.25 squares of the cube's surface inside its box. The
// atlas holds one block of 4 x 4 cells per face (+X, -X, +Y, -Y, +Z, -Z), four
// blocks to a row, each label drawn upright and unmirrored; ups gives, per face,
// the direction along which the label reads upwards.
std::vector<CubeVertex> buildCubeVertices(const std::array<glm::vec3, 6> &ups,
                                          std::array<int, 26> &first, std::array<int, 26> &count)
{
    std::vector<CubeVertex> out;
    // The box corners in kParts lie on these grid lines, so a cell is either wholly inside a box
    // or outside it and never has to be cut.
    const float grid[5] = {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f};
    for (std::size_t part = 0; part < kParts.size(); ++part) {
        // Parts are stored back to back, so a start and a length are enough to draw one alone. A
        // face part gives 4 squares (24 vertices), an edge part 2 on each of two faces (24), a
        // corner part 1 on each of three (18).
        first[part] = static_cast<int>(out.size());
        const CubePart &box = kParts[part];
        for (int face = 0; face < 6; ++face) {
            // Faces come in pairs per axis, the even one on the positive side: face 3 is axis 1 at
            // -0.5, which is -Y.
            const int a = face / 2;
            const float s = (face % 2) ? -0.5f : 0.5f;
            // Skips faces whose plane doesn't touch the box. The first part spans y and z from
            // 0.25 to 0.5, so it passes for +Y and +Z and fails for the other four. The small
            // tolerance absorbs float rounding.
            if (s < box.min[a] - 1e-6f || s > box.max[a] + 1e-6f)
                continue;
            const glm::vec3 normal = CustomCubeGizmo::faceNormal(face);
            const glm::vec3 labelUp = ups[static_cast<std::size_t>(face)];
            // Seen from outside, the reading direction is to the right of up.
            const glm::vec3 labelRight = glm::cross(-normal, labelUp);
            const int bx = face % 4, by = face / 4;
            // The two in-plane axes in cyclic order, so that b cross c points along +a. The
            // triangles below therefore wind counter-clockwise from outside on positive faces and
            // clockwise on negative ones, which is why draw turns culling off.
            const int b = (a + 1) % 3, c = (a + 2) % 3;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    const float b0 = grid[i], b1 = grid[i + 1], c0 = grid[j], c1 = grid[j + 1];
                    if (b0 < box.min[b] - 1e-6f || b1 > box.max[b] + 1e-6f ||
                        c0 < box.min[c] - 1e-6f || c1 > box.max[c] + 1e-6f)
                        continue;
                    auto vertex = [&](float vb, float vc) {
                        CubeVertex cv{};
                        cv.p[a] = s;
                        cv.p[b] = vb;
                        cv.p[c] = vc;
                        cv.n[a] = s > 0 ? 1.0f : -1.0f;
                        const glm::vec3 p(cv.p[0], cv.p[1], cv.p[2]);
                        // Projecting on the label's axes moves -0.5..0.5 to 0..1. Turning a label
                        // thus changes the texture coordinates alone; positions and vertex order
                        // stay the same.
                        const float u = glm::dot(p, labelRight) + 0.5f;
                        const float v = glm::dot(p, labelUp) + 0.5f;
                        // The atlas is 16 cells wide and high in texture space. The middle of +Z
                        // (face 4, so bx 0 and by 1) has u and v of 0.5 and lands at (0 + 2) / 16
                        // = 0.125 and (4 + 2) / 16 = 0.375.
                        cv.uv[0] = (static_cast<float>(bx * 4) + u * 4.0f) / 16.0f;
                        cv.uv[1] = (static_cast<float>(by * 4) + v * 4.0f) / 16.0f;
                        out.push_back(cv);
                    };
                    vertex(b0, c0);
                    vertex(b1, c0);
                    vertex(b1, c1);
                    vertex(b0, c0);
                    vertex(b1, c1);
                    vertex(b0, c1);
                }
        }
        count[part] = static_cast<int>(out.size()) - first[part];
    }
    return out;
}

std::vector<CubeVertex> buttonVertices()
{
    // Positions are fractions of the cube viewport. The first six vertices form the square that
    // homeButtonAt tests, the next three a roof and the last six the body below it; draw relies on
    // this order.
    const float xy[15][2] = {{0.01f, 0.01f},   {0.21f, 0.01f},   {0.21f, 0.21f},   {0.01f, 0.01f},
                             {0.21f, 0.21f},   {0.01f, 0.21f},   {0.035f, 0.105f}, {0.11f, 0.185f},
                             {0.185f, 0.105f}, {0.055f, 0.04f},  {0.165f, 0.04f},  {0.165f, 0.115f},
                             {0.055f, 0.04f},  {0.165f, 0.115f}, {0.055f, 0.115f}};
    std::vector<CubeVertex> out;
    for (const auto &p : xy)
        out.push_back(CubeVertex{{p[0], p[1], 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f}});
    return out;
}

// Vertex ranges of the parts, filled by setUp. They depend on kParts and not on the label
// directions, so they stay valid when draw rewrites the vertices.
std::array<int, 26> gFirst{}, gCount{};

// With screen_space set, the matrices are bypassed and 0..1 positions are stretched to -1..1, so
// the button stays fixed in the viewport while the cube turns.
const char *kCubeVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 modelview;
uniform mat4 projection;
uniform bool screen_space;
out vec2 fragment_uv;
out vec3 fragment_normal;
void main()
{
    fragment_uv = uv;
    fragment_normal = normal;
    if (screen_space)
        gl_Position = vec4(position.x * 2.0 - 1.0, position.y * 2.0 - 1.0, 0.0, 1.0);
    else
        gl_Position = projection * modelview * vec4(position, 1.0);
}
)";

// The shading uses the cube's own normals, not view-space ones: top and bottom keep full
// brightness and the sides get 0.82, whatever the camera does. A highlight blends 62 percent of
// orange over that.
const char *kCubeFragment = R"(#version 330 core
uniform sampler2D diffuse_texture;
uniform bool use_texture;
uniform bool highlighted;
uniform vec4 solid_color;
in vec2 fragment_uv;
in vec3 fragment_normal;
out vec4 fragment_color;
void main()
{
    vec4 c = use_texture ? texture(diffuse_texture, fragment_uv) : solid_color;
    if (!use_texture && c.a <= 0.001)
        discard;
    if (use_texture)
        c.rgb *= 0.82 + 0.18 * abs(normalize(fragment_normal).z);
    if (highlighted)
        c.rgb = mix(c.rgb, vec3(1.0, 0.42, 0.12), 0.62);
    fragment_color = c;
}
)";

// Returns 0 on failure, with nothing left to delete. The log is zeroed first, so an empty one
// prints nothing, while warnings are printed even when the compile succeeds.
GLuint compileStage(GLenum kind, const char *source)
{
    const GLuint shader = glCreateShader(kind);
    if (!shader) {
        std::fputs("Failed to create shader.\n", stdout);
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    char log[1024] = {0};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    if (log[0])
        std::fputs(log, stdout);
    if (!ok) {
        std::fputs("Failed to compile shader.\n", stdout);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Leaves the new vertex array and buffer bound, because pointAttributes, called straight after,
// records its layout into whatever is bound.
void uploadVertices(GLuint &vao, GLuint &vbo, const std::vector<CubeVertex> &data)
{
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(CubeVertex)),
                 data.data(), GL_STATIC_DRAW);
}

// Describes eight packed floats: position at byte 0, normal at 12, texture coordinates at 24,
// stride 32. It has to match the Vertex layout and the shader's locations 0 to 2, and it needs the
// right vertex array and buffer bound beforehand.
void pointAttributes()
{
    for (GLuint i = 0; i < 3; ++i)
        glEnableVertexAttribArray(i);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void *>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void *>(24));
}

// Everything the draw changes, put back whatever path it takes.
class GlStateSnapshot
{
public:
    GlStateSnapshot()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
        // The active unit is read before switching to unit 0, since the 2D texture query answers
        // for the active unit and unit 0 is the one draw binds to.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture0);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[3]);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation[0]);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equation[1]);
        glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        // Two slots, because some GL contexts write separate front and back modes here. The first
        // is later restored for both sides.
        GLint modes[2] = {GL_FILL, GL_FILL};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        polygonMode = modes[0];
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        glGetFloatv(GL_DEPTH_RANGE, depthRange);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        for (std::size_t i = 0; i < caps.size(); ++i)
            enabled[i] = glIsEnabled(caps[i]);
    }
    ~GlStateSnapshot()
    {
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vao));
        // The array buffer binding isn't part of the vertex array state, so it needs restoring by
        // itself.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
        // Unit 0 gets its texture back first, and then the caller's unit becomes active again; the
        // other order would bind the texture to the wrong unit.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture0));
        glActiveTexture(static_cast<GLenum>(activeUnit));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        glDepthFunc(static_cast<GLenum>(depthFunc));
        glBlendFuncSeparate(static_cast<GLenum>(blend[0]), static_cast<GLenum>(blend[1]),
                            static_cast<GLenum>(blend[2]), static_cast<GLenum>(blend[3]));
        glBlendEquationSeparate(static_cast<GLenum>(equation[0]), static_cast<GLenum>(equation[1]));
        glCullFace(static_cast<GLenum>(cullMode));
        glFrontFace(static_cast<GLenum>(frontFace));
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode));
        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        glDepthRange(depthRange[0], depthRange[1]);
        glClearDepth(clearDepth);
        glDepthMask(depthMask);
        for (std::size_t i = 0; i < caps.size(); ++i)
            enabled[i] ? glEnable(caps[i]) : glDisable(caps[i]);
    }
    // A copy would restore the state a second time, at a later and wrong moment.
    GlStateSnapshot(const GlStateSnapshot &) = delete;
    GlStateSnapshot &operator=(const GlStateSnapshot &) = delete;

private:
    GLint program = 0, vao = 0, buffer = 0, activeUnit = GL_TEXTURE0, texture0 = 0;
    GLint viewport[4] = {0, 0, 0, 0}, scissor[4] = {0, 0, 0, 0};
    GLint depthFunc = GL_LESS, blend[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLint equation[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
    GLint cullMode = GL_BACK, frontFace = GL_CCW, polygonMode = GL_FILL;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat depthRange[2] = {0.0f, 1.0f};
    GLfloat clearDepth = 1.0f;
    GLboolean depthMask = GL_TRUE;
    // The constructor and destructor walk this list by index together with enabled, so both arrays
    // need the same length. A capability that draw starts to toggle must be added here.
    const std::array<GLenum, 7> caps = {
        GL_DEPTH_TEST,          GL_SCISSOR_TEST,       GL_BLEND, GL_CULL_FACE, GL_STENCIL_TEST,
        GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE};
    std::array<GLboolean, 7> enabled{};
};

} // namespace

// Keeps just the direction of the camera: the eye is moved to cubeDistance from the origin, so
// panning and zooming leave the cube's place and size alone. The camera's eye and target must
// differ, or there is no direction to normalize.
glm::mat4 CustomCubeGizmo::cubeViewMatrix(const Camera &camera)
{
    const glm::vec3 from = glm::normalize(camera.eye - camera.target) * camera.cubeDistance;
    return glm::lookAt(from, glm::vec3(0.0f), camera.up);
}

glm::mat4 CustomCubeGizmo::cubeProjectionMatrix(const Camera &camera)
{
    // A vertical angle of 45 degrees. The height is held at 1 or more so that an empty viewport
    // doesn't divide by zero.
    return glm::perspective(glm::pi<float>() / 4.0f,
                            camera.cubeViewport.z / std::max(1.0f, camera.cubeViewport.w),
                            camera.zNear, camera.zFar);
}

// Turns a viewport position in -1..1 into a world direction by undoing the projection and then the
// view. The position (0, 0) gives the ray from the cube's eye to its centre.
glm::vec3 CustomCubeGizmo::cubeRay(const Camera &camera, float ndcX, float ndcY)
{
    glm::vec4 eyeDir = glm::inverse(cubeProjectionMatrix(camera)) * glm::vec4(ndcX, ndcY, -1, 1);
    // Z of -1 points into the view, and w of 0 makes this a direction, so that the inverse view
    // rotates it without adding the eye's position.
    eyeDir.z = -1.0f;
    eyeDir.w = 0.0f;
    return glm::normalize(glm::vec3(glm::inverse(cubeViewMatrix(camera)) * eyeDir));
}

// Looks at the home target from direction d, which must have unit length since it is scaled by the
// distance. The distance comes from the home view and not the present one, so any zoom or pan is
// dropped; a home distance of 100 becomes 16 in perspective.
void CustomCubeGizmo::setViewDirection(Camera &camera, const glm::vec3 &d)
{
    camera.target = camera.homeTarget;
    float dist = glm::length(camera.homeEye - camera.homeTarget);
    if (camera.perspective)
        dist *= 0.16f;
    camera.eye = camera.target + d * dist;
    // Looking along Z, an up vector of Z would be parallel to the view and leave lookAt without a
    // sideways axis, so Y takes over for the top and bottom views.
    camera.up = std::fabs(d.z) > 0.9999f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
}

// Window y runs downwards and the viewport upwards, hence the flip. With height 600 and viewport
// (700, 500, 100, 100), the cursor (710, 89) gives u = 0.1 and v = (600 - 89 - 1 - 500) / 100 =
// 0.1, which is on the button.
bool CustomCubeGizmo::homeButtonAt(const Camera &camera, int x, int y)
{
    const glm::vec4 &c = camera.cubeViewport;
    const float u = (static_cast<float>(x) - c.x) / c.z;
    const float v = (camera.height - static_cast<float>(y) - 1.0f - c.y) / c.w;
    return u >= 0.01f && u <= 0.21f && v >= 0.01f && v <= 0.21f;
}

glm::vec3 CustomCubeGizmo::faceNormal(int face)
{
    glm::vec3 n(0.0f);
    n[face / 2] = (face % 2) ? -1.0f : 1.0f;
    return n;
}

// Picks, from the four axis directions lying in the face, the one nearest to the screen's up. On
// +Z with screenUp (0.6, 0, 0.8) the X directions score 0.6 and -0.6 and the Y ones 0, so the
// label reads up along +X.
glm::vec3 CustomCubeGizmo::labelUp(int face, const glm::vec3 &screenUp)
{
    const int a = face / 2;
    // Side faces prefer +Z: on a tie (looking straight down on an edge) they stay upright.
    glm::vec3 best(0.0f);
    // Below the lowest possible dot product, so the first candidate is taken in any case and the
    // result is never the zero vector.
    float bestDot = -2.0f;
    // For side faces Z shows up twice in this list. The repeat changes nothing, as it can't beat
    // its own earlier score by the margin.
    for (int axis : {2, (a + 1) % 3, (a + 2) % 3}) {
        if (axis == a)
            continue;
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 d(0.0f);
            d[axis] = sign;
            const float dot = glm::dot(d, screenUp);
            // The margin lets the earlier candidate win near ties, so rounding noise doesn't flip
            // a label back and forth.
            if (dot > bestDot + 1e-4f) {
                bestDot = dot;
                best = d;
            }
        }
    }
    return best;
}

glm::vec3 CustomCubeGizmo::screenUp(const Camera &camera)
{
    const glm::mat4 view = cubeViewMatrix(camera);
    // The second row of the view rotation, which is the screen's up direction in world axes. GLM
    // indexes by column first, so the row is gathered across three columns.
    return glm::vec3(view[0][1], view[1][1], view[2][1]);
}

std::array<glm::vec3, 6> CustomCubeGizmo::labelUps(const Camera &camera)
{
    std::array<glm::vec3, 6> ups;
    const glm::vec3 up = screenUp(camera);
    for (int face = 0; face < 6; ++face)
        ups[static_cast<std::size_t>(face)] = labelUp(face, up);
    return ups;
}

// Either range pointer may be null; draw leaves both out when it merely refreshes the texture
// coordinates.
std::vector<CustomCubeGizmo::Vertex>
CustomCubeGizmo::cubeVertices(const std::array<glm::vec3, 6> &ups, std::array<int, 26> *first,
                              std::array<int, 26> *count)
{
    std::array<int, 26> firstOf{}, countOf{};
    std::vector<Vertex> out = buildCubeVertices(ups, firstOf, countOf);
    if (first)
        *first = firstOf;
    if (count)
        *count = countOf;
    return out;
}

// Doubles as the view direction for a click on the part: a face gives one axis, an edge such as
// (0, 0.375, 0.375) a diagonal, a corner all three. The index isn't checked and must be 0 to 25.
glm::vec3 CustomCubeGizmo::partCentre(int part)
{
    const CubePart &p = kParts[static_cast<std::size_t>(part)];
    return (p.min + p.max) * 0.5f;
}

CustomCubeGizmo::~CustomCubeGizmo()
{
    // Without setUp there is nothing to delete, and without a ready GL no GL call may be made.
    if (!initialized || !fenrik::render::internal::glReady())
        return;
    glDeleteBuffers(1, &cubeVbo);
    glDeleteBuffers(1, &buttonVbo);
    glDeleteVertexArrays(1, &cubeVao);
    glDeleteVertexArrays(1, &buttonVao);
    if (program)
        glDeleteProgram(program);
    if (ownsTexture)
        glDeleteTextures(1, &texture);
}

bool CustomCubeGizmo::inside(const Camera &camera, int x, int y) const
{
    const glm::vec4 &c = camera.cubeViewport;
    // Flips y to count from the bottom, as the viewport does. The borders on all four sides count
    // as inside.
    const float fy = static_cast<float>(static_cast<int>(camera.height) - y - 1);
    const float fx = static_cast<float>(x);
    return c.x <= fx && fx <= c.x + c.z && c.y <= fy && fy <= c.y + c.w;
}

// Returns true when the cube claims the event. Button 0 with action 1 starts a press, and action 0
// ends it.
bool CustomCubeGizmo::onMouse(Camera *camera, int x, int y, int button, int action)
{
    // Stored before the camera check, because draw and hitTest read the cursor from here.
    cursorX = x;
    cursorY = y;
    if (!camera)
        return false;
    const bool in = inside(*camera, x, y);
    if (button == 0) {
        if (action == 1) {
            pressedInside = in;
            pressX = x;
            pressY = y;
        } else if (action == 0 && pressedInside) {
            const int dx = x - pressX, dy = y - pressY;
            // A release counts as a click if it moved less than 3 pixels from the press: offsets
            // of 2 and 2 give 8 and pass, 3 and 0 give 9 and fail. The click waits for the next
            // draw.
            clickPending = in && dx * dx + dy * dy < 9;
            pressedInside = false;
            return true;
        }
    }
    // Outside the cube this comes down to pressedInside, so a drag that began on the cube stays
    // claimed after the cursor leaves it.
    return in || in != pressedInside;
}

// Intersects the cursor's ray with the 26 boxes and returns the index of the nearest one, or -1
// for a miss, a null camera or a cursor outside the viewport.
int CustomCubeGizmo::hitTest(Camera *camera) const
{
    if (!camera || !inside(*camera, cursorX, cursorY))
        return -1;
    const glm::vec4 &c = camera->cubeViewport;
    const float ndcX = (static_cast<float>(cursorX) - c.x) / c.z * 2.0f - 1.0f;
    const float ndcY =
        ((camera->height - 1.0f - static_cast<float>(cursorY)) - c.y) / c.w * 2.0f - 1.0f;
    const glm::vec3 dir = cubeRay(*camera, ndcX, ndcY);
    // Must equal the eye used in cubeViewMatrix, or the picked part would differ from the one seen
    // under the cursor.
    const glm::vec3 origin = glm::normalize(camera->eye - camera->target) * camera->cubeDistance;
    int best = -1;
    float bestEntry = std::numeric_limits<float>::max();
    for (std::size_t part = 0; part < kParts.size(); ++part) {
        // The padding gives flat face parts a thickness of 0.002. From z = 3 looking along -Z, the
        // top face is entered at 2.499 and the bottom one at 3.499, so the top wins.
        const glm::vec3 lo = kParts[part].min - 0.001f, hi = kParts[part].max + 0.001f;
        float entry = 0.0f, exit = std::numeric_limits<float>::max();
        bool missed = false;
        for (int a = 0; a < 3 && !missed; ++a) {
            // A ray nearly parallel to this pair of planes can't be divided by its direction; it
            // misses unless it already starts between them.
            if (std::fabs(dir[a]) < 1e-7f) {
                missed = origin[a] < lo[a] || origin[a] > hi[a];
                continue;
            }
            float t0 = (lo[a] - origin[a]) / dir[a], t1 = (hi[a] - origin[a]) / dir[a];
            if (t0 > t1)
                std::swap(t0, t1);
            // The ray is in the box from the latest entry to the earliest exit over the three
            // axes; once entry passes exit there is no common stretch.
            entry = std::max(entry, t0);
            exit = std::min(exit, t1);
            missed = entry > exit;
        }
        // The strict comparison gives equal distances to the part listed first in kParts.
        if (!missed && exit >= 0.0f && entry >= 0.0f && entry < bestEntry) {
            bestEntry = entry;
            best = static_cast<int>(part);
        }
    }
    return best;
}

void CustomCubeGizmo::setUp()
{
    // Set before anything can fail, so a shader that doesn't build isn't retried on each frame;
    // draw just returns while program is 0.
    initialized = true;
    const GLuint vs = compileStage(GL_VERTEX_SHADER, kCubeVertex);
    const GLuint fs = vs ? compileStage(GL_FRAGMENT_SHADER, kCubeFragment) : 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {0};
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            qCWarning(lcRender) << "CustomCubeGizmo shader link failed:" << log;
            glDeleteProgram(program);
            program = 0;
        }
    }
    // The linked program keeps the shaders alive as long as it needs them, so these handles can go
    // whether or not linking worked.
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    // A starting orientation with Z up. It is remembered in bufferLabelUps, which must match the
    // buffer's contents for draw to notice when the labels have to turn.
    for (int face = 0; face < 6; ++face)
        bufferLabelUps[static_cast<std::size_t>(face)] = labelUp(face, glm::vec3(0.0f, 0.0f, 1.0f));
    uploadVertices(cubeVao, cubeVbo, cubeVertices(bufferLabelUps, &gFirst, &gCount));
    pointAttributes();
    uploadVertices(buttonVao, buttonVbo, buttonVertices());
    pointAttributes();
    const std::string path = predefinedDataPath("texture.png");
    QImage picture = labelledAtlas(QImage(QString::fromStdString(path)));
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // No mipmaps are uploaded, and GL's default minifying filter would need them to sample the
    // texture at all.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (!picture.isNull()) {
        // QImage stores the top row first while GL expects the bottom one, hence the flip. Four
        // bytes per pixel also keep the rows free of padding.
        picture = picture.convertToFormat(QImage::Format_RGBA8888).mirrored();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width(), picture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, picture.constBits());
    } else {
        qCWarning(lcRender) << "CustomCubeGizmo texture unavailable:"
                            << QString::fromStdString(path);
        // A single grey pixel serves any texture coordinate, so the cube stays usable without
        // labels.
        const unsigned char grey[4] = {200, 205, 212, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    }
    // The cube owns its texture either way: there is no texture cache entry.
    ownsTexture = true;
    if (program) {
        locModelview = glGetUniformLocation(program, "modelview");
        locProjection = glGetUniformLocation(program, "projection");
        locScreenSpace = glGetUniformLocation(program, "screen_space");
        locUseTexture = glGetUniformLocation(program, "use_texture");
        locHighlighted = glGetUniformLocation(program, "highlighted");
        locSolidColor = glGetUniformLocation(program, "solid_color");
        locDiffuseTexture = glGetUniformLocation(program, "diffuse_texture");
    }
}

// The order follows faceNormal, from +X to -Z, so face 3 (-Y) is FRONT. Translation happens at the
// call, so the atlas keeps the language in force when setUp ran.
QString CustomCubeGizmo::faceLabel(int face)
{
    static const char *const kLabels[6] = {QT_TRANSLATE_NOOP("CustomCubeGizmo", "RIGHT"),
                                           QT_TRANSLATE_NOOP("CustomCubeGizmo", "LEFT"),
                                           QT_TRANSLATE_NOOP("CustomCubeGizmo", "BACK"),
                                           QT_TRANSLATE_NOOP("CustomCubeGizmo", "FRONT"),
                                           QT_TRANSLATE_NOOP("CustomCubeGizmo", "TOP"),
                                           QT_TRANSLATE_NOOP("CustomCubeGizmo", "BOTTOM")};
    if (face < 0 || face >= 6)
        return QString();
    return QCoreApplication::translate("CustomCubeGizmo", kLabels[face]);
}

QImage CustomCubeGizmo::labelledAtlas(QImage atlas)
{
    if (atlas.isNull())
        return atlas;
    atlas = atlas.convertToFormat(QImage::Format_ARGB32);
    // The picture is four blocks wide and high, and faces fill the lower two rows. At 1024 pixels
    // a block is 256 with an inset of 8, and face 4 starts at y = 1024 - 2 * 256 = 512.
    const int blockWidth = atlas.width() / 4;
    const int blockHeight = atlas.height() / 4;
    // The frame of each block stays; its inside is the label's.
    const int inset = std::max(3, blockWidth / 32);
    QPainter painter(&atlas);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int face = 0; face < 6; ++face) {
        // Texture rows run from the bottom: block row face / 4 counts from the picture's foot.
        const QRect block((face % 4) * blockWidth, atlas.height() - (face / 4 + 1) * blockHeight,
                          blockWidth, blockHeight);
        const QRect inside = block.adjusted(inset, inset, -inset, -inset);
        // Paints over the block's old inside with a colour sampled from that same block, so the
        // picture keeps its own background.
        painter.fillRect(inside, atlas.pixelColor(inside.topLeft() + QPoint(inset, inset)));
        const QString label = faceLabel(face);
        QFont font = painter.font();
        font.setBold(true);
        // As large as the block takes it: one Chinese character is as readable as a word.
        int pixels = blockHeight * 2 / 5;
        font.setPixelSize(pixels);
        // Shrinks from two fifths of the block height until the text fits with 16 pixels to spare,
        // and stops at 6 so a narrow block can't drive the size to zero.
        while (pixels > 6 && QFontMetrics(font).horizontalAdvance(label) > inside.width() - 16) {
            font.setPixelSize(--pixels);
        }
        painter.setFont(font);
        painter.setPen(QColor(70, 74, 88));
        painter.drawText(inside, Qt::AlignCenter, label);
    }
    painter.end();
    return atlas;
}

void CustomCubeGizmo::draw(Camera *camera)
{
    if (!camera)
        return;
    // Comes before setUp, which itself binds buffers and a texture, and its destructor also covers
    // the early return below.
    GlStateSnapshot saved;
    if (!initialized)
        setUp();
    if (!program)
        return;
    const glm::vec4 &c = camera->cubeViewport;
    // The viewport is in the cursor's units and GL wants device pixels: an x of 700 at ratio 2
    // becomes 1400.
    const float s = std::max(1.0f, camera->pixelRatio);
    const GLint vx = static_cast<GLint>(std::lround(c.x * s));
    const GLint vy = static_cast<GLint>(std::lround(c.y * s));
    const GLsizei vw = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(c.z * s)));
    const GLsizei vh = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(c.w * s)));

    // The button takes precedence over any part behind it. In lastHovered, -2 means the button, -1
    // nothing, and 0 or more a part.
    const bool homeHovered = homeButtonAt(*camera, cursorX, cursorY);
    const int hovered = homeHovered ? -1 : hitTest(camera);
    lastHovered = homeHovered ? -2 : hovered;
    if (clickPending) {
        if (homeHovered) {
            if (homeRequested)
                homeRequested();
            else
                camera->resetView();
        } else if (hovered >= 0) {
            // The camera moves here, before the matrices are computed below, so the new view
            // already shows in this frame.
            const glm::vec3 centre = partCentre(hovered);
            if (glm::dot(centre, centre) > 1e-8f)
                setViewDirection(*camera, glm::normalize(centre));
        }
        // Cleared even when nothing was hit, or the click would fire later once the cursor reached
        // a part.
        clickPending = false;
        camera->clicked = false;
    }

    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor, so this keeps the depth clear inside the
    // cube's rectangle. The depth mask must be on as well, or the clear would do nothing. Colour
    // isn't cleared, so the scene stays visible around the cube.
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0.0, 1.0);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // Labels follow the camera: turned upright, never mirrored.
    const std::array<glm::vec3, 6> ups = labelUps(*camera);
    // Exact comparison works because these vectors hold just 0, 1 and -1. The vertex count is the
    // same for any orientation, so the new data fits the existing buffer.
    if (ups != bufferLabelUps) {
        bufferLabelUps = ups;
        const std::vector<CubeVertex> data = cubeVertices(bufferLabelUps);
        glBindBuffer(GL_ARRAY_BUFFER, cubeVbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(data.size() * sizeof(CubeVertex)), data.data());
    }

    glUseProgram(program);
    const glm::mat4 view = cubeViewMatrix(*camera);
    const glm::mat4 projection = cubeProjectionMatrix(*camera);
    glUniformMatrix4fv(locModelview, 1, GL_FALSE, &view[0][0]);
    glUniformMatrix4fv(locProjection, 1, GL_FALSE, &projection[0][0]);
    glUniform1i(locScreenSpace, 0);
    glUniform1i(locUseTexture, 1);
    glUniform1i(locDiffuseTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // One draw call per part, so that the highlight can be switched on for the hovered one alone.
    for (int part = 0; part < 26; ++part) {
        glBindVertexArray(cubeVao);
        glBindBuffer(GL_ARRAY_BUFFER, cubeVbo);
        pointAttributes();
        glUniform1i(locHighlighted, part == hovered ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, gFirst[static_cast<std::size_t>(part)],
                     gCount[static_cast<std::size_t>(part)]);
    }
    // Without the depth test the button is drawn over the cube wherever they overlap.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1i(locScreenSpace, 1);
    glUniform1i(locUseTexture, 0);
    glUniform1i(locHighlighted, 0);
    glBindVertexArray(buttonVao);
    glBindBuffer(GL_ARRAY_BUFFER, buttonVbo);
    pointAttributes();
    const float g = homeHovered ? 0.88f : 0.72f;
    glUniform4f(locSolidColor, g, g, g, 1.0f);
    // Starts at vertex 6 to leave out the square, and draws the nine vertices of roof and body.
    glDrawArrays(GL_TRIANGLES, 6, 9);
}
