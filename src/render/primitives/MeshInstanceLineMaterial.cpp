/*
 * Draws line lists as wide, smooth-edged strokes with round caps. rebuildInstances() turns each
 * pair of points into a segment record, drawInstanced() uploads every record four times, and the
 * vertex shader moves the four copies to the corners of a quad in screen space. Buffers are
 * rewritten only when the digest of the records changes. strokeDigest() runs the same rebuild and
 * hashes the records with the other inputs of the draw, so it too overwrites the instances list.
 */
#include "MeshInstanceLineMaterial.h"

#include "Geometry.h"
#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../core/Texture.h"
#include "internal/Digest.h"
#include "internal/Gl.h"
#include "internal/ShaderChunks.h"

#include <geometry/FinitePoint.h>
#include <cmath>
#include <cstring>
#include <limits>

using namespace fenrik::render::internal;

namespace {

// The two low bits of gl_VertexID choose the corner, which works because each segment starts at a
// multiple of four: vertex 6 is segment 1, start point, positive side. Clip space spans two units
// across the screen, so dir is twice the pixel length; hence line_length is L * 0.5 and the offset
// is scaled by 2 / res. The quad is half a pixel wider on each side than the stroke, to leave room
// for the soft edge. Multiplying the position by w cancels the later perspective divide.
const char *const kMeshInstanceLineMaterialVertex = R"(layout(location = 1) in vec3 line_start;
layout(location = 2) in vec3 line_end;
layout(location = 3) in vec2 line_distance;
// Projection, view and model in one, multiplied once a draw on the CPU: a software
// rasterizer multiplied the three matrices again for every corner of every segment.
uniform mat4 u_modelViewProjection;
uniform float line_width;
uniform vec2 u_resolution;
out vec2 fg_uv;
noperspective out float dist;
noperspective out vec2 line_coord;
flat out float line_length;
float safeW(float w) { return abs(w) > 1e-6 ? w : (w < 0.0 ? -1e-6 : 1e-6); }
void main()
{
    // Each segment is four vertices in a row: the corner comes from the index.
    float t = float(gl_VertexID & 1);
    float side = float(gl_VertexID & 2) - 1.0;
    vec4 clip0 = u_modelViewProjection * vec4(line_start, 1.0);
    vec4 clip1 = u_modelViewProjection * vec4(line_end, 1.0);
    vec2 res = max(abs(u_resolution), vec2(1.0));
    float w0 = safeW(clip0.w);
    float w1 = safeW(clip1.w);
    vec2 ndc0 = clip0.xy / w0;
    vec2 ndc1 = clip1.xy / w1;
    vec2 dir = (ndc1 - ndc0) * res;
    float L = length(dir);
    vec2 tangent = L > 1e-6 ? dir / L : vec2(1.0, 0.0);
    vec2 normal = vec2(-tangent.y, tangent.x);
    float halfWidth = (line_width + 1.0) * 0.5;
    float cap = (2.0 * t - 1.0) * halfWidth;
    vec2 offset = (normal * side * halfWidth + tangent * cap) * 2.0 / res;
    float w = mix(clip0.w, clip1.w, t);
    float z = mix(clip0.z / w0, clip1.z / w1, t);
    vec2 xy = mix(ndc0, ndc1, t) + offset;
    gl_Position = vec4(xy * w, z * w, w);
    fg_uv = vec2(t, 0.0);
    line_length = L * 0.5;
    line_coord = vec2(t * line_length + cap, side * halfWidth);
    dist = mix(line_distance.x, line_distance.y, t) + cap;
}
)";

// The stroke's anti-aliased edge and round caps, and what the depth pass keeps.
const char *const kCoverage = R"(
    float k = max(max(-line_coord.x, line_coord.x - line_length), 0.0);
    float r = length(vec2(k, line_coord.y));
    float coverage = clamp(line_width * 0.5 + 0.5 - r, 0.0, 1.0);
    c.a *= coverage;
    if (c.a <= 0.001)
        discard;
    if (u_depthPass > 0 && c.a < 0.5)
        discard;
    color = c;
}
)";

std::string fragmentSource()
{
    // kCoverage closes main() and works on the local c, so it has to come last. For a line_width
    // of 2 the coverage is 1.5 - r, clamped: full up to half a pixel from the centre line and gone
    // at 1.5. The depth pass drops coverage below 0.5, which leaves r up to 1, the nominal half
    // width.
    return std::string(R"(in vec2 fg_uv;
noperspective in float dist;
noperspective in vec2 line_coord;
flat in float line_length;
uniform int u_depthPass;
uniform vec3 diffuse;
uniform int use_tex;
uniform sampler2D diffuse_map;
uniform float line_width;
uniform float u_dashSize;
uniform float u_gapSize;
uniform int u_dotted;
out vec4 color;
)") + kDashFunction +
           R"(
void main()
{
    vec4 c = vec4(diffuse, 1.0);
    if (use_tex > 0) {
        vec4 t = texture(diffuse_map, fg_uv);
        if (t.a < 0.0001)
            discard;
        c *= t;
    }
    if (u_dotted > 0)
        applyDash(dist, u_dashSize, u_gapSize);)" +
           kCoverage;
}

// A solid line without a texture, as a board's outlines are: the same stroke without the
// texture and dash branches, which a software rasterizer paid for at every pixel.
std::string solidFragmentSource()
{
    // Keeps the uniform names of the general shader, so drawInstanced() can set the common ones
    // without asking which program it holds. kCoverage also needs every name declared here.
    return std::string(R"(noperspective in vec2 line_coord;
flat in float line_length;
uniform int u_depthPass;
uniform vec3 diffuse;
uniform float line_width;
out vec4 color;
void main()
{
    vec4 c = vec4(diffuse, 1.0);)") +
           kCoverage;
}

// A digest of the segment records, word by word (a record is eight 32-bit values): keeping a
// copy of a board's records to compare with took as much memory as the records themselves.
std::uint64_t digestOf(const std::vector<InstanceSegment> &segments)
{
    static_assert(sizeof(InstanceSegment) % sizeof(std::uint64_t) == 0,
                  "a segment record is whole 64-bit words");
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    // A record of 32 bytes gives four words, so three segments are hashed as twelve.
    const std::size_t words = segments.size() * sizeof(InstanceSegment) / sizeof(std::uint64_t);
    const auto *bytes = reinterpret_cast<const unsigned char *>(segments.data());
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t w;
        // Copied out with memcpy because reading the float records through a 64-bit pointer would
        // break the aliasing rules.
        std::memcpy(&w, bytes + i * sizeof w, sizeof w);
        h = digestMix(h, w);
    }
    return h;
}

// Holds the GL state that drawInstanced() changes, so the draw leaves none of it behind. The
// element buffer is not among it, as that binding belongs to the vertex array and returns with it.
struct GlStateSnapshot
{
    GLint program = 0;
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
    GLboolean blend = GL_FALSE;
    GLboolean depthMask = GL_TRUE;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcAlpha = GL_ONE,
          blendDstAlpha = GL_ZERO;
    GLint activeTexture = GL_TEXTURE0;
    GLint texture0 = 0;

    void capture()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        blend = glIsEnabled(GL_BLEND);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // The 2D texture query answers for the active unit, so unit 0 is made active for the
        // reading and the former unit is put back afterwards.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture0);
        glActiveTexture(static_cast<GLenum>(activeTexture));
    }

    void restore() const
    {
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        // The array buffer binding is not part of a vertex array, so binding the old vertex array
        // does not bring it back.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glUseProgram(static_cast<GLuint>(program));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture0));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                            static_cast<GLenum>(blendSrcAlpha),
                            static_cast<GLenum>(blendDstAlpha));
        glDepthMask(depthMask);
        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    }
};

} // namespace

MeshInstanceLineMaterial::MeshInstanceLineMaterial(const glm::vec3 &c, const std::string &path)
    : MeshBasicLineMaterial(c, path, true)
{
    name = "MeshInstanceLineMaterial";
    buildProgram();
}

// Takes the records but no GL names and no upload bookkeeping. Shared names would be deleted by
// both destructors; the copy makes its own buffers at its first draw.
MeshInstanceLineMaterial::MeshInstanceLineMaterial(const MeshInstanceLineMaterial &other)
    : MeshBasicLineMaterial(other), instances(other.instances)
{
}

MeshInstanceLineMaterial::~MeshInstanceLineMaterial()
{
    releaseGl();
}

// Serves the destructor and the move to another context.
void MeshInstanceLineMaterial::releaseGl()
{
    releaseGlObject(ownerContext, GlObject::Buffer, indexBuffer);
    releaseGlObject(ownerContext, GlObject::Buffer, instanceBuffer);
    releaseGlObject(ownerContext, GlObject::VertexArray, vertexArray);
    indexBuffer = instanceBuffer = vertexArray = 0;
    uploadedBytes = 0;
    // The counts and the digest describe buffer contents that are now gone. Left standing, they
    // would make the next draw skip its uploads and read from new, empty buffers.
    m_indexedSegments = 0;
    m_uploadedCount = 0;
    m_uploadedDigest = 0;
}

void MeshInstanceLineMaterial::buildProgram()
{
    // A board brings thousands of outlines, each with its own material: one program serves
    // them all, or every one compiles its own while the window waits.
    createSharedProgram(kMeshInstanceLineMaterialVertex, fragmentSource());
    m_solidProgram.reset(
        ShaderProgram::createShared(glslVersionHeader(kMeshInstanceLineMaterialVertex),
                                    glslVersionHeader(solidFragmentSource())));
}

Material *MeshInstanceLineMaterial::clone() const
{
    auto *copy = new MeshInstanceLineMaterial(*this);
    copy->buildProgram();
    return copy;
}

// Refills instances from the geometry for this camera and model. It is left empty when there are
// no positions or the viewport size is not finite and positive.
void MeshInstanceLineMaterial::rebuildInstances(const Geometry &geometry, const Camera &camera,
                                                const glm::mat4 &model)
{
    instances.clear();
    const std::vector<glm::vec3> &positions = geometry.position.values;
    if (positions.empty())
        return;
    const glm::mat4 mvp = camera.projectionMatrix() * camera.viewMatrix() * model;
    const float w = camera.width;
    const float h = camera.height;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0f || h <= 0.0f)
        return;
    // Only a dashed line reads how far along it a point lies. A solid one then keeps the same
    // records however the view turns, and its buffer is drawn again as it is.
    const bool dashed = dotted;
    float distance = 0.0f;
    // Gives the position in pixels: in a viewport 800 wide, a divided x of 0 lands at 400 and 0.5
    // at 600. It fails for a point on or very near the plane where w is 0, as the division has no
    // usable result there.
    const auto project = [&](const glm::vec3 &p, glm::vec2 &screen) {
        const glm::vec4 clip = mvp * glm::vec4(p, 1.0f);
        if (!std::isfinite(clip.x) || !std::isfinite(clip.y) || !std::isfinite(clip.z) ||
            !std::isfinite(clip.w) || std::fabs(clip.w) <= 1e-6f)
            return false;
        screen = glm::vec2((clip.x / clip.w * 0.5f + 0.5f) * w,
                           (clip.y / clip.w * 0.5f + 0.5f) * h);
        return std::isfinite(screen.x) && std::isfinite(screen.y);
    };
    // Adds one segment, or nothing if an index is out of range or an endpoint is not finite or
    // cannot be projected. A skipped segment adds no distance.
    const auto append = [&](std::size_t a, std::size_t b) {
        if (a >= positions.size() || b >= positions.size())
            return;
        const glm::vec3 &pa = positions[a];
        const glm::vec3 &pb = positions[b];
        glm::vec2 sa, sb;
        if (!geometry::isFinitePoint(pa) || !geometry::isFinitePoint(pb) || !project(pa, sa) ||
            !project(pb, sb))
            return;
        const float length = dashed ? glm::length(sb - sa) : 0.0f;
        // Distance runs on from segment to segment, so the dashes do not restart at each joint:
        // lengths of 30 and 50 pixels give the ranges 0 to 30 and 30 to 80.
        const float start = distance;
        // A length that is not finite counts as zero, or it would spoil the distance of all
        // segments after it.
        const float end = std::isfinite(length) ? distance + length : distance;
        distance = end;
        instances.push_back({pa, pb, start, end});
    };
    const std::vector<std::uint32_t> &indices = geometry.indices.values;
    // Sized once for the whole list: grown by doubling, a board's records took half as much
    // again as they hold.
    const std::size_t segments = (indices.size() >= 2 ? indices.size() : positions.size()) / 2;
    // Reallocates when the storage is too small or far too large: for 100 segments any capacity
    // from 100 to 264 is kept. The old storage is freed with the swapped vector at the end of the
    // block.
    if (instances.capacity() < segments || instances.capacity() > 2 * segments + 64) {
        std::vector<InstanceSegment> sized;
        sized.reserve(segments);
        instances.swap(sized);
    }
    // With fewer than two indices the positions themselves are paired in order. In both loops an
    // odd last entry has no partner and is ignored.
    if (indices.size() >= 2) {
        for (std::size_t i = 1; i < indices.size(); i += 2)
            append(indices[i - 1], indices[i]);
    } else {
        for (std::size_t i = 0; i + 1 < positions.size(); i += 2)
            append(i, i + 1);
    }
}

// Returns a hash of what drawInstanced() would draw, or 0 when that cannot be told, as with a
// texture. A new setting that changes the stroke's pixels has to be added here too, or two
// different strokes would compare as equal.
std::uint64_t MeshInstanceLineMaterial::strokeDigest(const Geometry &geometry, const Camera &camera,
                                                     const glm::mat4 &model)
{
    if (ownTexture || geometry.drawMode != kDrawLines || !glReady() || !programReady())
        return 0;
    rebuildInstances(geometry, camera, model);
    std::uint64_t h = digestMix(digestOf(instances), instances.size());
    const glm::mat4 mvp = camera.projectionMatrix() * camera.viewMatrix() * model;
    h = digestMixFloats(h, &mvp[0][0], 16);
    const float stroke[] = {camera.width, camera.height, color.r,  color.g,
                            color.b,      lineWidth,     dashSize, gapSize};
    h = digestMixFloats(h, stroke, sizeof stroke / sizeof stroke[0]);
    // The masks and the depth function come from the caller's GL state and affect the result as
    // well; the depth mask, for one, decides whether drawInstanced() makes its second draw.
    GLboolean depthMask = GL_TRUE;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint depthFunc = GL_LESS;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    // Must follow the choice of program in drawInstanced(). The texture test made there is already
    // settled by the early return above.
    const bool solid = !dotted && m_solidProgram && m_solidProgram->isValid();
    const std::uint64_t flags[] = {useColor,
                                   dotted,
                                   solid,
                                   wireframe,
                                   cullFrontFaces,
                                   depthMask,
                                   colourMask[0],
                                   colourMask[1],
                                   colourMask[2],
                                   colourMask[3],
                                   glIsEnabled(GL_DEPTH_TEST),
                                   static_cast<std::uint64_t>(depthFunc)};
    for (const std::uint64_t f : flags)
        h = digestMix(h, f);
    // 0 says "unknown".
    return h == 0 ? 1 : h;
}

// Returns false, with nothing touched, when a draw is not possible. A list that yields no segments
// still returns true.
bool MeshInstanceLineMaterial::drawInstanced(Geometry *geometry, Camera *camera,
                                             const glm::mat4 &model)
{
    if (!geometry || !camera || geometry->drawMode != kDrawLines || !glReady() ||
        !programReady())
        return false;
    ensureTexture();
    GlStateSnapshot saved;
    saved.capture();
    // Vertex arrays are not shared between contexts, so a change of context drops the objects and
    // the next block makes new ones.
    if (vertexArray != 0 && ownerContext != currentGlContext())
        releaseGl();
    if (vertexArray == 0) {
        ownerContext = currentGlContext();
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &indexBuffer);
        glGenBuffers(1, &instanceBuffer);
    }
    rebuildInstances(*geometry, *camera, model);
    // Four vertices and six indices a segment must stay countable in GL's types.
    if (instances.size() > static_cast<std::size_t>(std::numeric_limits<GLsizei>::max() / 6))
        instances.clear();
    // Bound before the index upload further down, because the element buffer binding made there is
    // recorded in the current vertex array.
    glBindVertexArray(vertexArray);
    // Rewriting a buffer a queued draw reads makes the driver finish that draw first: with
    // thousands of outlines in a board, every frame waited for each of them in turn.
    const std::uint64_t digest = digestOf(instances);
    const bool same = instances.size() == m_uploadedCount && digest == m_uploadedDigest;
    // An empty list skips the upload and leaves the count and digest as they were, since they
    // still describe the buffer. If the former segments come back, they are drawn without a new
    // upload.
    if (!instances.empty() && !same) {
        // Every segment four times, once per corner of its quad: one plain draw then takes
        // the whole list. Drawn as instances of a four-vertex quad, a software rasterizer
        // ran its vertex stage once per segment, which made a board's frame take most of
        // a second.
        std::vector<InstanceSegment> corners;
        corners.reserve(instances.size() * 4);
        for (const InstanceSegment &segment : instances)
            corners.insert(corners.end(), 4, segment);
        // Four corners of 32 bytes make 128 bytes a segment, so three segments take 384.
        uploadedBytes = corners.size() * sizeof(InstanceSegment);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uploadedBytes), corners.data(),
                     GL_STREAM_DRAW);
        m_uploadedCount = instances.size();
        m_uploadedDigest = digest;
    }
    // The index pattern does not depend on the segments' contents, so the buffer only has to grow.
    // A shorter list draws its first part.
    if (instances.size() > m_indexedSegments) {
        // Two triangles a segment in the order of the strip it was before: 0 1 2, 2 1 3.
        std::vector<std::uint32_t> indices;
        indices.reserve(instances.size() * 6);
        for (std::size_t i = 0; i < instances.size(); ++i) {
            // Segment 1 starts at vertex 4 and gives 4 5 6 and 6 5 7.
            const auto base = static_cast<std::uint32_t>(i * 4);
            indices.insert(indices.end(),
                           {base, base + 1, base + 2, base + 2, base + 1, base + 3});
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        m_indexedSegments = instances.size();
    }
    if (!instances.empty()) {
        const auto count = static_cast<GLsizei>(instances.size() * 6);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The colour draw writes no depth, so the faint edge of one segment cannot hide a
        // neighbouring segment of the same list.
        glDepthMask(GL_FALSE);
        const bool solid = !ownTexture && !dotted && m_solidProgram && m_solidProgram->isValid();
        ShaderProgram &program = solid ? *m_solidProgram : *shaderProgram;
        program.use();
        // The program is shared between materials, so each uniform it uses is written again for
        // this draw; values left by another stroke would show otherwise.
        program.setInt("u_depthPass", 0);
        program.setMat4("u_modelViewProjection",
                        camera->projectionMatrix() * camera->viewMatrix() * model);
        program.setFloat("line_width", lineWidth);
        program.setVec2("u_resolution", glm::vec2(camera->width, camera->height));
        program.setVec3("diffuse", useColor ? color : glm::vec3(1.0f));
        if (!solid) {
            if (ownTexture) {
                program.setInt("use_tex", 1);
                program.setTexture("diffuse_map", ownTexture->textureId);
            } else {
                program.setInt("use_tex", 0);
            }
            program.setInt("u_dotted", dotted ? 1 : 0);
            if (dotted) {
                program.setFloat("u_dashSize", dashSize);
                program.setFloat("u_gapSize", gapSize);
            }
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // A record is two points of three floats and two distances, which puts the second point at
        // byte 12 and the distances at byte 24.
        const GLsizei stride = sizeof(InstanceSegment);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void *>(12));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void *>(24));
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        // The second draw runs only if the caller had depth writes on. Colour is masked off for
        // it, so it adds depth without blending the stroke a second time.
        if (saved.depthMask) {
            // Only the solid core of the stroke writes depth.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_TRUE);
            program.setInt("u_depthPass", 1);
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            program.setInt("u_depthPass", 0);
        }
    }
    // Also reached with an empty list, since the vertex array was bound by then.
    saved.restore();
    return true;
}
