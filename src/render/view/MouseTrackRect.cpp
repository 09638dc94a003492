/*
 * Keeps a rectangle between two mouse positions and draws it as four lines while a drag is on.
 * begin, move and finish change the corners and upload the vertices at once, so they need the GL
 * context current just as draw does. The active flag, set by begin and cleared by finish, decides
 * whether draw does anything. pickRegion turns the corners into pixels and can still be asked
 * after finish, since the corners stay.
 */
#include "MouseTrackRect.h"

#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"

#include <algorithm>
#include <cstdio>

namespace {
const char *kScreenVertex = R"(
in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";
const char *kScreenFragment = R"(
uniform vec3 diffuse;
out vec4 color;
void main() { color = vec4(diffuse, 1.0); }
)";
} // namespace

MaterialScreen::MaterialScreen()
{
    name = "MaterialScreen";
}

MaterialScreen::MaterialScreen(const MaterialScreen &other) = default;

MaterialScreen::~MaterialScreen() = default;

void MaterialScreen::buildProgram()
{
    // The shader sources carry no version line of their own; glslVersionHeader is applied to both
    // before they are compiled.
    shaderProgram.reset(ShaderProgram::create(glslVersionHeader(kScreenVertex),
                                             glslVersionHeader(kScreenFragment)));
}

void MaterialScreen::bind(Camera *)
{
    if (!shaderProgram) {
        std::fputs("warning: program is empty. need generate?\n", stdout);
        return;
    }
    shaderProgram->use();
    shaderProgram->setVec3("diffuse", color);
}

Material *MaterialScreen::clone() const
{
    auto *copy = new MaterialScreen(*this);
    copy->buildProgram();
    return copy;
}

glm::vec3 MouseTrack::toScreen(const glm::vec3 &p, std::int32_t width, std::int32_t height) const
{
    // Maps -1..1 to 0..width and 0..height: x = 0.5 in a view 800 wide gives (0.25 + 0.5) * 800 =
    // 600.
    return glm::vec3((p.x * 0.5f + 0.5f) * static_cast<float>(width),
                     (p.y * 0.5f + 0.5f) * static_cast<float>(height), 0.0f);
}

MouseTrackRect::MouseTrackRect()
{
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // At this point there are two vertices while the indices reach up to 7. Nothing is drawn from
    // them: draw returns until begin has uploaded eight and set active.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(glm::vec3)),
                 vertices.data(), GL_DYNAMIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_DYNAMIC_DRAW);
    material = new MaterialScreen();
    material->buildProgram();
}

MouseTrackRect::~MouseTrackRect()
{
    delete material;
}

void MouseTrackRect::updateVertices()
{
    const glm::vec3 &s = start;
    const glm::vec3 &e = end;
    // Two vertices per side, in the order the GL_LINES indices pair them: the side at s.x, the one
    // at e.y, the one at e.x, the one at s.y.
    vertices = {{s.x, s.y, 0}, {s.x, e.y, 0}, {s.x, e.y, 0}, {e.x, e.y, 0},
                {e.x, e.y, 0}, {e.x, s.y, 0}, {e.x, s.y, 0}, {s.x, s.y, 0}};
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(glm::vec3)),
                 vertices.data(), GL_DYNAMIC_DRAW);
}

void MouseTrackRect::begin(const glm::vec3 &p)
{
    start = end = p;
    updateVertices();
    active = true;
}

void MouseTrackRect::move(const glm::vec3 &p)
{
    end = p;
    updateVertices();
}

void MouseTrackRect::finish(const glm::vec3 &p)
{
    end = p;
    // Only y is put in order, by swapping whole corners: a drag from y = 0.5 to y = -0.2 sets
    // draggedDown and ends with start.y = -0.2. x may still run either way, which is why
    // pickRegion takes the minimum and maximum.
    draggedDown = start.y > p.y;
    if (draggedDown)
        std::swap(start, end);
    updateVertices();
    active = false;
}

void MouseTrackRect::draw(Camera *camera)
{
    if (!active)
        return;
    glBindVertexArray(vertexArray);
    material->bind(camera);
    // glVertexAttribPointer records the array buffer bound at the time of the call, so this
    // binding has to come before it.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (material->shaderProgram && material->shaderProgram->isValid()) {
        const GLint loc = glGetAttribLocation(material->shaderProgram->program, "position");
        if (loc >= 0) {
            glEnableVertexAttribArray(static_cast<GLuint>(loc));
            glVertexAttribDivisor(static_cast<GLuint>(loc), 0);
            glVertexAttribPointer(static_cast<GLuint>(loc), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glDrawElements(GL_LINES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
}

bool MouseTrackRect::pickRegion(int width, int height, glm::vec3 &origin, glm::vec3 &size) const
{
    const glm::vec3 a = toScreen(start, width, height);
    const glm::vec3 b = toScreen(end, width, height);
    origin = glm::min(a, b);
    size = glm::max(a, b) - origin;
    if (size.x >= 7.0f && size.y >= 7.0f)
        return false;
    size.x = std::max(size.x, 7.0f);
    size.y = std::max(size.y, 7.0f);
    size.z = std::max(size.z, 0.0f);
    // Centres the region on a plain click: one at (100, 50) has size 0 x 0, becomes 7 x 7 and
    // starts at (96.5, 46.5).
    origin -= size * 0.5f;
    return true;
}
