/*
 * Turns a tool's outline into a solid of revolution and draws it at a placement. Building goes one
 * way: the outline is completed with a shank, revolved into an indexed mesh, unrolled into
 * separate triangles with face normals and copied into one vertex buffer. Drawing needs only the
 * vertex array and vertexCount left by that, so a build that stops early makes draw() do nothing.
 * The GL context noted during upload() is the one release() later hands its objects back to.
 */
#include "internal/GcodeToolMesh.h"

#include "internal/GcodeShaders.h"

#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"
#include "../internal/Log.h"

#include <gcode/reader/CNC.h>
#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/RevolutionMesh.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::glReady;
using fenrik::render::internal::releaseGlObject;

namespace {

// One interleaved vertex; position and normal feed attribute locations 0 and 1 of kToolVertex, so
// a change here needs the same change in upload() and in that shader.
struct ToolVertex
{
    glm::vec3 position;
    glm::vec3 normal;
};
static_assert(sizeof(ToolVertex) == 24, "the tool buffer layout expects 24 bytes");

// A 20 mm stub at full radius above the outline, so the tool reads as held by its shank.
constexpr float kStubLength = 20.0f;

} // namespace

GcodeToolMesh::GcodeToolMesh()
    : shaderProgram(
          ShaderProgram::createShared(GcodeShaders::kToolVertex, GcodeShaders::kToolFragment))
{
}

GcodeToolMesh::~GcodeToolMesh()
{
    release();
}

glm::vec3 GcodeToolMesh::toolColor(std::int32_t toolNumber)
{
    // Tool 1 gets 137.5 degrees, tool 2 gets 275, and tool 3 wraps from 412.5 to 52.5.
    const double hue = std::fmod(double(toolNumber) * 137.5, 360.0);
    // Three cosines 120 degrees apart, moved from -1..1 into 0..1. Hue 0 gives (1, 0.25, 0.25), a
    // light red.
    auto channel = [hue](double shift) {
        return float(0.5 + 0.5 * std::cos((hue + shift) * M_PI / 180.0));
    };
    return {channel(0), channel(120), channel(240)};
}

glm::mat4 GcodeToolMesh::placement(const glm::vec3 &position, float aDegrees)
{
    // glm multiplies each step on the right, so a vertex is rotated first and translated after.
    // The tool therefore turns about its own origin and not about the program's X axis.
    glm::mat4 model = glm::translate(glm::mat4(1.0f), position);
    if (aDegrees != 0.0f)
        model = glm::rotate(model, glm::radians(aDegrees), glm::vec3(1, 0, 0));
    return model;
}

void GcodeToolMesh::buildFromProfile(const gcode::CncTool &tool, std::int32_t radialSegments)
{
    // Done before the revolving, which can throw, so a failed rebuild leaves no mesh of the
    // previous tool behind.
    release();
    toolNumber = tool.number;
    std::vector<float> radii = tool.outlineRadii;
    std::vector<float> heights = tool.outlineHeights;
    // A tool without a usable diameter takes the widest radius of its outline as its shank.
    float radius = tool.diameter / 2.0f;
    if (radius < 1e-6f && !radii.empty())
        radius = *std::max_element(radii.begin(), radii.end());
    // Where the outline does not end at the shank radius, a second point at the same height adds a
    // flat ring up to it. With diameter 10 and a last point of radius 3 at height 15, the points
    // (5, 15) and then (5, 35) follow. Heights must not be empty when radii are given.
    if (!radii.empty() && std::abs(radii.back() - radius) > 1e-4f) {
        radii.push_back(radius);
        heights.push_back(heights.back());
    }
    const float top = heights.empty() ? 0.0f : heights.back();
    radii.push_back(radius);
    heights.push_back(top + kStubLength);
    upload(buildRevolutionMesh(radii, heights, radialSegments, glm::vec3(0, 0, 1)));
}

void GcodeToolMesh::upload(const MeshData &mesh)
{
    if (mesh.positions.empty() || mesh.indices.size() < 3) {
        qCWarning(lcRender) << "Tool mesh is empty";
        vertexCount = 0;
        return;
    }
    std::vector<ToolVertex> vertices;
    vertices.reserve(mesh.indices.size());
    // Corners are copied out of the index because a vertex shared by two faces could carry only
    // one normal, and the edges would shade smoothly.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 &p0 = mesh.positions[mesh.indices[i]];
        const glm::vec3 &p1 = mesh.positions[mesh.indices[i + 1]];
        const glm::vec3 &p2 = mesh.positions[mesh.indices[i + 2]];
        const glm::vec3 across = glm::cross(p1 - p0, p2 - p0);
        const float area = glm::length(across);
        // Written as a negation so that a NaN length, for which every comparison is false, is
        // skipped as well.
        if (!(area > 1e-12f))
            continue;
        const glm::vec3 normal = across / area;
        vertices.push_back({p0, normal});
        vertices.push_back({p1, normal});
        vertices.push_back({p2, normal});
    }
    if (vertices.empty()) {
        qCWarning(lcRender) << "Tool mesh is empty";
        vertexCount = 0;
        return;
    }
    // After release() the vertex array is still 0 here, so hasMesh() reports false without GL.
    if (!glReady())
        return;
    context = currentGlContext();
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ToolVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ToolVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ToolVertex),
                          reinterpret_cast<const void *>(offsetof(ToolVertex, normal)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    vertexCount = std::int32_t(vertices.size());
}

void GcodeToolMesh::release()
{
    releaseGlObject(context, GlObject::Buffer, vbo);
    releaseGlObject(context, GlObject::VertexArray, vao);
    // Zeroed so that the destructor, running after an explicit release, does not name objects
    // already given back.
    vbo = 0;
    vao = 0;
    vertexCount = 0;
}

void GcodeToolMesh::draw(const glm::mat4 &view, const glm::mat4 &projection,
                         const glm::vec3 &position, float aDegrees)
{
    if (!hasMesh() || !glReady() || !shaderProgram->isValid())
        return;
    ShaderProgram &program = *shaderProgram;
    program.use();
    program.setModel(placement(position, aDegrees));
    program.setMat4("view", view);
    program.setMat4("projection", projection);
    program.setVec3("toolColor", color);
    program.setVec3("lightDir", glm::vec3(0.577f, 0.577f, 0.577f));
    glBindVertexArray(vao);
    // The tool fragment shader writes alpha 0.8, which shows only with blending on. Blending is
    // turned off again below, while the depth test stays enabled for whatever is drawn next.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}
