/*
 * Turns tool and holder profiles into flat-shaded triangle meshes, uploads them and draws them at
 * the pose of a program move. A profile of radii and heights becomes a revolution mesh, then a
 * plain list of position and normal floats, then a ToolMeshPart with its own buffer and vertex
 * array. The parts of one tool are kept as a set under its tool number, which the pose uses to
 * find them. GL objects are freed through explicit release calls, each object in the context
 * recorded for it.
 */
#include "ToolMeshes.h"

#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"
#include "internal/VertexLayout.h"

#include <gcode/reader/CNC.h>
#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/RevolutionMesh.h>
#include <stocksim/ToolSolids.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::glReady;
using fenrik::render::internal::releaseGlObject;

namespace {

// Above the cutter of a tool without a holder, so it reads as held by its shank.
constexpr float kHolderlessStub = 20.0f;
// Closer than this, two radii or heights of a profile are the same.
constexpr float kSameProfileLength = 1e-4f;

const char *const kLitToolVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 model;
uniform mat3 normal_matrix;
uniform mat4 uView;
uniform mat4 uProj;
out vec3 vNormal;
void main()
{
    vNormal = normalize(normal_matrix * aNormal);
    gl_Position = uProj * (uView * (model * vec4(aPosition, 1.0)));
}
)";

// A face turned away from the light keeps 0.35 of its base colour plus the ambient colour; one
// facing it gets the full base colour plus ambient.
const char *const kLitToolFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec3 uBaseColor;
uniform vec3 uAmbientColor;
out vec4 fragColor;
void main()
{
    vec3 l = normalize(vec3(0.45, 0.7, 0.35));
    float lit = max(dot(normalize(vNormal), l), 0.0);
    fragColor = vec4(uBaseColor * (0.35 + 0.65 * lit) + uAmbientColor, 1.0);
}
)";

// NaN and infinity fail as well as zero and negative values, so an unusable dimension falls
// through to the caller's next choice.
bool positive(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

// Without vertices or a ready context the part comes back with its colours and count but no
// buffer, and drawPart skips it. The count is floats over kToolMeshFloats: 36 floats make 6
// vertices.
ToolMeshPart uploadPart(const std::vector<float> &vertices, const glm::vec3 &base,
                        const glm::vec3 &ambient)
{
    ToolMeshPart part;
    part.baseColor = base;
    part.ambientColor = ambient;
    part.vertexCount = std::int32_t(vertices.size() / kToolMeshFloats);
    if (part.vertexCount == 0 || !glReady())
        return part;
    makeToolMeshBuffer(part, vertices.data(), std::int64_t(vertices.size()), false);
    return part;
}

// Array and buffer are released to separate contexts, because drawPart can remake the array in
// another context while the buffer stays with the one that made it. The colours are kept.
void releasePart(ToolMeshPart &part)
{
    releaseGlObject(part.arrayContext, GlObject::VertexArray, part.vertexArray);
    releaseGlObject(part.context, GlObject::Buffer, part.vertexBuffer);
    part.vertexArray = 0;
    part.vertexBuffer = 0;
    part.vertexCount = 0;
    part.context = 0;
    part.arrayContext = 0;
}

void drawPart(ToolMeshPart &part, ShaderProgram &program)
{
    if (part.vertexCount <= 0 || part.vertexBuffer == 0)
        return;
    program.setVec3("uBaseColor", part.baseColor);
    program.setVec3("uAmbientColor", part.ambientColor);
    const std::uint64_t context = currentGlContext();
    // Contexts can share buffers but not vertex arrays, so a part drawn in another context needs a
    // new array there. The glIsVertexArray test also catches a name that no longer exists in this
    // context.
    if (part.vertexArray == 0 || part.arrayContext != context ||
        !glIsVertexArray(part.vertexArray)) {
        // The old array belongs to another context; that context frees it.
        if (part.vertexArray != 0 && part.arrayContext != context)
            releaseGlObject(part.arrayContext, GlObject::VertexArray, part.vertexArray);
        glGenVertexArrays(1, &part.vertexArray);
        part.arrayContext = context;
    }
    glBindVertexArray(part.vertexArray);
    // A new array has no attribute setup, and the attribute pointers take whichever buffer is
    // bound at that moment, so the buffer is bound first.
    glBindBuffer(GL_ARRAY_BUFFER, part.vertexBuffer);
    dexel_vertex::bindTwoVec3Attributes();
    glDrawArrays(GL_TRIANGLES, 0, part.vertexCount);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace

glm::vec3 toolMeshAxis(bool bottomSide)
{
    return bottomSide ? glm::vec3(0, 0, -1) : glm::vec3(0, 0, 1);
}

// The lower start of the stop collar and spindle, read from the first point of each valid part: a
// collar from 45 and a spindle from 60 give 45. With neither it returns 0, which
// cuttingToolDisplayProfile takes as no holder.
float holderStartHeight(const stocksim::ToolAssemblyProfile *profile)
{
    if (!profile)
        return 0.0f;
    float start = std::numeric_limits<float>::infinity();
    for (const auto *part : {&profile->stopCollar, &profile->spindle})
        if (stocksim::isValidProfilePart(*part))
            start = std::min(start, part->front().axial);
    return std::isfinite(start) ? start : 0.0f;
}

// Fills radii and heights from the tip up. With a holder, the cutting profile is continued by a
// neck and a shank up to holderStart: a cutter ending at radius 3, height 12, with flute length
// 15, no shoulder length, handle diameter 8 and holderStart 40 gains (3, 15), (4, 15) and (4, 40).
// Without one, the outline is preferred and a stub is added.
void cuttingToolDisplayProfile(const gcode::CncTool &tool, float holderStart,
                               std::vector<float> &radii, std::vector<float> &heights)
{
    const bool holder = positive(holderStart);
    if (holder) {
        radii = tool.cuttingRadii;
        heights = tool.cuttingHeights;
    } else {
        radii = tool.outlineRadii.empty() ? tool.cuttingRadii : tool.outlineRadii;
        heights = tool.outlineHeights.empty() ? tool.cuttingHeights : tool.outlineHeights;
    }
    if (radii.empty() || heights.empty())
        return;
    const float rMax = std::max(0.0f, *std::max_element(radii.begin(), radii.end()));
    const float e = radii.back();
    float d = heights.back();
    auto append = [&](float r, float h) {
        radii.push_back(r);
        heights.push_back(h);
    };
    if (!holder) {
        // A profile that narrows at its top first steps out to its widest radius: ending at radius
        // 1, height 10, with a widest radius of 3, it gains (3, 10) and (3, 30).
        if (std::abs(e - rMax) > kSameProfileLength)
            append(rMax, d);
        append(rMax, d + kHolderlessStub);
        return;
    }
    float g = 0.0f;
    // The shoulder counts only when it is at least as long as the flutes. Without a usable flute
    // length the neck is left out, even if a shoulder length is given.
    if (positive(tool.fluteLength))
        g = std::isfinite(tool.shoulderLength) && tool.shoulderLength >= tool.fluteLength
                ? tool.shoulderLength
                : tool.fluteLength;
    // Shank radius by preference: half the handle diameter, half the cutter diameter, then the
    // radius at the top of the cutting profile. If none is above zero, the profile ends at the
    // cutter.
    float s = 0.0f;
    if (positive(tool.handleDiameter))
        s = tool.handleDiameter / 2.0f;
    else if (positive(tool.diameter))
        s = tool.diameter / 2.0f;
    else if (!tool.cuttingRadii.empty())
        s = std::max(0.0f, tool.cuttingRadii.back());
    if (!(s > 0.0f))
        return;
    if (g > d + kSameProfileLength) {
        append(e, g);
        d = g;
    }
    if (std::abs(e - s) > kSameProfileLength)
        append(s, d);
    // The maximum keeps the shank from running back down when the holder starts below the neck's
    // top: a start of 12 with the neck at 15 ends at 15.
    append(s, std::max(holderStart, d));
}

// Gives each triangle its own three vertices with the face normal, 18 floats in all, so no normal
// is smoothed across an edge. The normal's direction follows the index winding. An index outside
// the positions throws through at().
std::vector<float> flattenMeshForShading(const MeshData &mesh)
{
    std::vector<float> out;
    out.reserve(mesh.indices.size() / 3 * 18);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 &a = mesh.positions.at(mesh.indices[i]);
        const glm::vec3 &b = mesh.positions.at(mesh.indices[i + 1]);
        const glm::vec3 &c = mesh.positions.at(mesh.indices[i + 2]);
        glm::vec3 n = glm::cross(b - a, c - a);
        const float length2 = glm::dot(n, n);
        // The squared length is the square of twice the area. Triangles collapsed to a line or
        // point, as where a radius is 0, have no usable normal and would divide by nearly zero.
        if (length2 < 1e-10f)
            continue;
        n /= std::sqrt(length2);
        for (const glm::vec3 *p : {&a, &b, &c})
            out.insert(out.end(), {p->x, p->y, p->z, n.x, n.y, n.z});
    }
    return out;
}

std::vector<float> cuttingToolVertices(const gcode::CncTool &tool, bool bottomSide,
                                       float holderStart)
{
    std::vector<float> radii, heights;
    cuttingToolDisplayProfile(tool, holderStart, radii, heights);
    if (radii.empty() || heights.empty())
        return {};
    return flattenMeshForShading(
        buildRevolutionMesh(radii, heights, kToolMeshSegments, toolMeshAxis(bottomSide)));
}

std::vector<float> holderPartVertices(const std::vector<stocksim::ProfilePoint> &polyline,
                                      bool bottomSide)
{
    std::vector<float> radii, heights;
    stocksim::splitProfilePart(polyline, radii, heights);
    // One point spans no surface, so a part needs at least two; otherwise the empty result becomes
    // a part that draws nothing.
    if (radii.size() < 2 || radii.size() != heights.size())
        return {};
    return flattenMeshForShading(
        buildRevolutionMesh(radii, heights, kToolMeshSegments, toolMeshAxis(bottomSide)));
}

ToolMeshPart buildCuttingToolMesh(const gcode::CncTool &tool, bool bottomSide, float holderStart)
{
    return uploadPart(cuttingToolVertices(tool, bottomSide, holderStart),
                      tool_mesh_colors::kCuttingBase, tool_mesh_colors::kCuttingAmbient);
}

ToolMeshPart buildHolderPartMesh(const std::vector<stocksim::ProfilePoint> &polyline,
                                 bool bottomSide, const glm::vec3 &baseColor,
                                 const glm::vec3 &ambientColor)
{
    return uploadPart(holderPartVertices(polyline, bottomSide), baseColor, ambientColor);
}

ToolMeshSet buildToolMeshSet(const gcode::CncTool &tool,
                             const stocksim::ToolAssemblyProfile *profile, bool bottomSide)
{
    using namespace tool_mesh_colors;
    ToolMeshSet set;
    // The cutter's mesh includes the shank, so it needs the holder's start height to reach up to
    // the collar or spindle.
    set.cuttingTool = buildCuttingToolMesh(tool, bottomSide, holderStartHeight(profile));
    if (profile) {
        set.stopCollar = buildHolderPartMesh(profile->stopCollar, bottomSide, kStopCollarBase,
                                             kStopCollarAmbient);
        set.spindle =
            buildHolderPartMesh(profile->spindle, bottomSide, kSpindleBase, kSpindleAmbient);
    } else {
        set.stopCollar = uploadPart({}, kStopCollarBase, kStopCollarAmbient);
        set.spindle = uploadPart({}, kSpindleBase, kSpindleAmbient);
    }
    return set;
}

ToolMeshMap buildToolMeshSets(const gcode::CNC &cnc, bool bottomSide,
                              const ToolAssemblyProfileMap &profiles)
{
    ToolMeshMap meshes;
    try {
        for (const gcode::CncTool &tool : cnc.tools) {
            // A tool without a cutting profile gets no set, and the first tool of a number wins.
            // The number is tested before building, since emplace would drop a second set without
            // freeing its GL objects.
            if (tool.cuttingRadii.empty() || tool.cuttingHeights.empty() ||
                meshes.count(tool.number))
                continue;
            const auto found = profiles.find(tool.number);
            meshes.emplace(tool.number,
                           buildToolMeshSet(tool,
                                            found == profiles.end() ? nullptr : &found->second,
                                            bottomSide));
        }
    } catch (...) {
        // The sets built so far own GL objects nobody else would free.
        releaseToolMeshes(meshes);
        throw;
    }
    return meshes;
}

void releaseToolMeshes(ToolMeshMap &meshes)
{
    for (auto &entry : meshes) {
        releasePart(entry.second.cuttingTool);
        releasePart(entry.second.stopCollar);
        releasePart(entry.second.spindle);
    }
    meshes.clear();
}

// The index is clamped to the moves: with 5 moves, -3 reads move 0 and 9 reads move 4. An empty
// program or a tool number of 0 or less gives a default pose.
ToolPose toolPoseAt(const gcode::CNC &cnc, std::int64_t index, bool visible)
{
    const std::vector<gcode::CncMove> &moves = cnc.moves;
    if (moves.empty())
        return {};
    const std::int64_t last = std::int64_t(moves.size()) - 1;
    const std::size_t at = std::size_t(std::clamp<std::int64_t>(index, 0, last));
    const gcode::CncMove &move = moves[at];
    const std::int32_t tool = cnc.runOf(move).toolNumber;
    if (tool <= 0)
        return {};
    ToolPose pose;
    pose.visible = visible;
    pose.position = glm::vec3(move.position[0], move.position[1], move.position[2]);
    pose.aAngle = cnc.aAt(at);
    pose.toolNumber = tool;
    return pose;
}

ToolPose toolPoseForFrame(const gcode::CNC &cnc, std::int64_t frameStatus, bool visible,
                          const glm::vec3 &stockCenterOffset)
{
    // From 2 on, the status is one more than the move index: 0 and 1 both show move 0, 2 shows
    // move 1 and 5 shows move 4.
    ToolPose pose = toolPoseAt(cnc, frameStatus >= 2 ? frameStatus - 1 : 0, visible);
    pose.position += stockCenterOffset;
    return pose;
}

glm::mat4 toolPoseModel(const ToolPose &pose)
{
    // The rotation applies to the vertices first, so the tool turns about its own origin before it
    // is moved into place. The angle is in degrees and is negated about X.
    return glm::rotate(glm::translate(glm::mat4(1.0f), pose.position), glm::radians(-pose.aAngle),
                       glm::vec3(1, 0, 0));
}

ToolMeshPart uploadToolMeshPart(const std::vector<float> &vertices, const glm::vec3 &baseColor,
                                const glm::vec3 &ambientColor)
{
    return uploadPart(vertices, baseColor, ambientColor);
}

// Null vertices reserve the storage without filling it, as DrawnStockBuffer does before sending
// its pieces. Names already in the part are overwritten, not freed, so release the part first. The
// vertex count is left to the caller.
void makeToolMeshBuffer(ToolMeshPart &part, const float *vertices, std::int64_t floats,
                        bool dynamic)
{
    part.context = currentGlContext();
    part.arrayContext = part.context;
    glGenVertexArrays(1, &part.vertexArray);
    glGenBuffers(1, &part.vertexBuffer);
    glBindVertexArray(part.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, part.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floats * GLsizeiptr(sizeof(float))), vertices,
                 dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    dexel_vertex::bindTwoVec3Attributes();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void releaseToolMeshPart(ToolMeshPart &part)
{
    releasePart(part);
}

void drawToolMeshPart(ToolMeshPart &part, ShaderProgram &toolProgram, const glm::mat4 &model,
                      const glm::mat4 &view, const glm::mat4 &projection)
{
    if (!glReady() || !toolProgram.isValid())
        return;
    // Culling and blending are turned back on afterwards if they were on. The tool program stays
    // bound, and drawPart leaves no vertex array or array buffer bound when it has drawn.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    toolProgram.use();
    toolProgram.setModel(model);
    toolProgram.setMat4("uView", view);
    toolProgram.setMat4("uProj", projection);
    drawPart(part, toolProgram);
    if (culling)
        glEnable(GL_CULL_FACE);
    if (blending)
        glEnable(GL_BLEND);
}

ShaderProgram *createToolProgram()
{
    return ShaderProgram::createShared(kLitToolVertex, kLitToolFragment);
}

// All three parts take one model matrix, so the holder follows the cutter. A tool number without a
// set draws nothing.
void drawToolPose(ToolMeshMap &meshes, const ToolPose &pose, ShaderProgram &toolProgram,
                  const glm::mat4 &view, const glm::mat4 &projection)
{
    const auto found = meshes.find(pose.toolNumber);
    if (found == meshes.end() || !pose.visible)
        return;
    const glm::mat4 model = toolPoseModel(pose);
    ToolMeshSet &set = found->second;
    for (ToolMeshPart *part : {&set.cuttingTool, &set.stopCollar, &set.spindle})
        drawToolMeshPart(*part, toolProgram, model, view, projection);
}
