// The voxel preview's frame: the level-of-detail patches lifted onto the
// height texture, the back plane under them and the tool marker.

#include "VoxelPreviewRenderer.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"
#include "../primitives/MeshDataGeometry.h"
#include "../primitives/Mesh.h"
#include "../primitives/PBRMaterial.h"
#include "../scene/Scene.h"

#include <toolpath/heightmap/PrimitiveMeshes.h>

#include <deque>

namespace {

const char *const kMarkerName = "simulation_knifetool";

// Lifts a flat patch onto the height texture. As a vertex's distance nears the node's range, odd
// grid vertices slide onto their even neighbours, giving the patch a coarser shape: at x = 5/32,
// fract(2.5) is 0.5 and the shift is 1/32, back to 4/32. Three-axis heights are read again after
// the shift because the vertex then stands over another spot. In four-axis mode the angle about X
// picks the texture row, the texel is the distance from the axis, and points outside the square
// cross-section are scaled back onto its side.
const char *const kVertexSource = R"(
layout(location = 0) in vec3 position;
uniform float modelHeight;
uniform bool flipZAxis;
uniform mat4 view;
uniform mat4 projection;
uniform vec3 cameraPos;
uniform int is4Axis;
uniform float displayScale;
uniform sampler2D myTextureSampler;
uniform vec3 displayOrigin;
uniform vec3 translation;
uniform float scale;
uniform float range;
uniform int plane_dir;
uniform vec3 gridDim;
out vec3 gridPos;
out vec3 worldPos;
out vec3 eyePos;
out float viewDist;
out vec2 clipXY;

float heightAt(vec2 xy, vec2 img)
{
    return texture(myTextureSampler, clamp(xy / img, 0.0, 1.0)).r;
}

float morphOf(vec3 p)
{
    float dist = distance(cameraPos, p);
    viewDist = dist;
    float t = (range - dist) / scale * gridDim.x / 32.0;
    return 1.0 - smoothstep(0.0, 0.25, t);
}

void main()
{
    vec2 img = vec2(textureSize(myTextureSampler, 0));
    vec3 p = scale * position + translation;
    vec3 world;
    if (is4Axis < 1) {
        p.xy = min(p.xy, img + 1.0 / img);
        p.z = heightAt(p.xy, img);
        float morph = morphOf(p);
        p.xy = p.xy - fract(position.xy * gridDim.xy * 0.5) * 2.0 / gridDim.xy * scale * morph;
        p.z = heightAt(p.xy, img);
        vec3 origin = displayOrigin;
        if (flipZAxis)
            origin.z -= modelHeight * displayScale / 1000.0;
        world = p * displayScale + origin;
        if (flipZAxis)
            world.z = -world.z;
    } else {
        float morph = morphOf(p);
        p.xy = p.xy - fract(position.xy * gridDim.xy * 0.5) * 2.0 / gridDim.xy * scale * morph;
        p.z = translation.z;
        if (plane_dir == 1 || plane_dir == 4)
            p.yz = p.zy;
        float angle = atan(p.y, p.z);
        if (angle < 0.0)
            angle += 6.2831853;
        float radius = texture(myTextureSampler, vec2(p.x / img.x, angle / 6.2831853)).r;
        vec2 dir = length(p.yz) > 0.0 ? normalize(p.yz) : vec2(0.0);
        p.yz = dir * radius;
        world = p * displayScale;
        world.x += displayOrigin.x;
        float limit = modelHeight / 2.0 / 10.0;
        float r = max(abs(world.y), abs(world.z)) / limit;
        if (r > 1.0)
            world.yz /= r;
    }
    gridPos = p;
    worldPos = world;
    vec4 eye = view * vec4(world, 1.0);
    eyePos = eye.xyz;
    gl_Position = projection * eye;
    clipXY = gl_Position.xy;
}
)";

// The normal comes from screen-space derivatives of the world position, so the patches carry none,
// and it is turned towards the light so both sides are lit. With the values set in draw, a height
// change below 0.0075 counts as none and above 0.0125 as full (0.01 plus or minus half of 0.005).
// Unchanged upward surfaces fade to grey, changed ones keep the picture's colour. The highlight is
// weighted by a twice: at a full edge a is 0.5, giving half override, a quarter original and a
// quarter highlight colour.
const char *const kFragmentSource = R"(
in vec3 gridPos;
in vec3 worldPos;
in vec3 eyePos;
in float viewDist;
in vec2 clipXY;
out vec4 fragColor;
uniform vec3 cameraPos;
uniform sampler2D myTextureSampler;
uniform sampler2D packedSampler;
uniform sampler2D baselineSampler;
uniform float changeThreshold;
uniform float changeFeather;
uniform float edgeThreshold;
uniform float edgeFeather;
uniform float edgeThickness;
uniform float edgeIntensity;
uniform vec3 highlightColorUp;
uniform vec3 highlightColorDown;
uniform vec3 highlightUpVector;
uniform float highlightMinDot;
uniform float highlightDotFeather;
uniform int isBackPlane;

float change(vec2 uv)
{
    return texture(myTextureSampler, uv).r - texture(baselineSampler, uv).r;
}

void main()
{
    vec2 img = vec2(textureSize(myTextureSampler, 0));
    vec2 uv = clamp(gridPos.xy / img, 0.0, 1.0);
    vec3 n = cross(dFdx(worldPos), dFdy(worldPos));
    vec3 N = length(n) < 1e-6 ? vec3(0.0, 0.0, 1.0) : normalize(n);
    vec3 V = normalize(cameraPos - worldPos);
    vec3 L = normalize(vec3(0.0, 1.0, 0.5));
    vec3 Nf = N;
    vec3 upVec = highlightUpVector;
    if (dot(N, L) < 0.0) {
        Nf = -N;
        upVec = -highlightUpVector;
    }
    float diff = max(dot(Nf, L), 0.0);
    vec3 base = pow(clamp(texture(packedSampler, uv).rgb, 0.0, 1.0), vec3(2.2));
    float delta = change(uv);
    float half_ = max(1e-6, changeFeather * 0.5);
    float region = smoothstep(changeThreshold - half_, changeThreshold + half_, abs(delta));
    float faceUp = smoothstep(highlightMinDot, highlightMinDot + highlightDotFeather,
                              dot(N, normalize(upVec)));
    vec3 upBase = mix(mix(base, vec3(0.2), faceUp), base, region);
    vec3 diffuseOriginal = (0.12 + diff) * base;
    vec3 diffuseOverride = (0.12 + diff) * upBase;
    float specular = diff > 0.0 ? 0.5 * pow(max(dot(Nf, normalize(L + V)), 0.0), 64.0) : 0.0;
    vec2 step = 1.0 / img;
    float gx = (change(uv + vec2(step.x, 0.0)) - change(uv - vec2(step.x, 0.0))) * 0.5;
    float gy = (change(uv + vec2(0.0, step.y)) - change(uv - vec2(0.0, step.y))) * 0.5;
    float grad = length(vec2(gx, gy)) * edgeThickness;
    float edge = smoothstep(edgeThreshold - edgeFeather, edgeThreshold + edgeFeather, grad) * region;
    vec3 highlight = pow(clamp(delta >= 0.0 ? highlightColorUp : highlightColorDown, 0.0, 1.0),
                         vec3(2.2));
    float a = clamp(edge * edgeIntensity, 0.0, 1.0);
    if (isBackPlane == 1)
        a = 0.0;
    vec3 result = mix(diffuseOverride + vec3(specular),
                      mix(diffuseOriginal, highlight, a) + vec3(specular), a);
    fragColor = vec4(clamp(pow(clamp(result, 0.0, 1.0), vec3(1.0 / 2.2)), 0.0, 1.0), 1.0);
}
)";

// The back plane's quad: one per process, like the programs' shared buffers.
struct BackPlane
{
    // A zero vertexArray means the quad is not built yet.
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    // The context in which the three names were made.
    std::uint64_t context = 0;
};

// Returns the quad for the current context, building it on the first call and after a change of
// context. Comparing the context matters because vertex array objects are not shared between
// contexts, so a non-zero name alone does not prove the quad usable.
BackPlane &backPlane()
{
    static BackPlane plane;
    const std::uint64_t current = fenrik::render::internal::currentGlContext();
    if (plane.vertexArray && plane.context == current)
        return plane;
    // A new context (the view was rebuilt) needs its own buffers.
    plane = BackPlane();
    // The names from the former context are dropped without a delete call: here the same numbers
    // could belong to other objects.
    plane.context = current;
    // A unit square that draw stretches with the scale uniform. Both triangles, 0-1-2 and 0-2-3,
    // run counter-clockwise seen from +Z, so face culling treats them alike.
    const float vertices[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    glGenVertexArrays(1, &plane.vertexArray);
    glBindVertexArray(plane.vertexArray);
    glGenBuffers(1, &plane.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, plane.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &plane.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, plane.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Attribute 0 is the vertex shader's position; 12 bytes is one vertex of three packed floats.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    // The vertex array remembers the index buffer bound while it was current, so it is unbound
    // here before other code binds another one.
    glBindVertexArray(0);
    return plane;
}

} // namespace

// Replaces the former program. A failed build is not reported here; draw tests for a null or
// invalid program and then leaves out the surface.
void VoxelPreviewRenderer::buildProgram()
{
    program.reset(ShaderProgram::create(glslVersionHeader(kVertexSource),
                                        glslVersionHeader(kFragmentSource)));
}

// Selects the patches by distance, draws them and the back plane with one program, then places the
// marker from the playback's state without advancing it. After the surface, GL state is set to
// fixed values, not to what the caller had: culling and fill offset off, filled polygons, no
// vertex array bound.
void VoxelPreviewRenderer::draw(Camera *camera)
{
    if (!heightMap || !camera || !fenrik::render::internal::glReady())
        return;
    const glm::vec3 origin = offset;
    // The application places the grid's corner at (-x/2, -y/2, +z/2) of the grid box.
    const float boxHeight = origin.z * 2.0f;
    // The four-axis limit in the vertex shader, modelHeight / 20, comes out as origin.z again: for
    // origin.z = 5 the box is 10 high, modelHeight is 100 and the limit is 5.
    const float modelHeight = boxHeight / 0.1f;
    const glm::mat4 view = camera->viewMatrix();
    const glm::mat4 projection = camera->projectionMatrix();
    // A hidden preview or an unusable program skips just the surface; the marker below is still
    // handled.
    if (previewVisible && program && program->isValid()) {
        glEnable(GL_CULL_FACE);
        // Mirroring z in the shader reverses the winding on screen, so with flipZ the faces to
        // drop are the front ones.
        glCullFace(flipZ ? GL_FRONT : GL_BACK);
        // Selection works relative to the grid's origin. For four axes only x is shifted, as the
        // shader adds only displayOrigin.x there and leaves the rotary axis at y = z = 0.
        glm::vec3 eye = camera->eye - origin;
        if (fourAxis)
            eye = glm::vec3(camera->eye.x - origin.x, camera->eye.y, camera->eye.z);
        // The queue borrows nodes that rootLists owns, so the trees must not be rebuilt before it
        // is drained.
        std::deque<voxelpreview::Node *> queue;
        // Three-axis set-ups fill list 0 alone. Selection starts at lodLevels - 1, the last index
        // of lodRanges.
        for (int side = 0; side < (fourAxis ? 4 : 1); ++side)
            for (auto &list : rootLists[static_cast<std::size_t>(side)])
                for (auto &root : list)
                    voxelpreview::Node::select(root.get(), lodRanges, lodLevels - 1, eye, queue);

        // The program must be in use before its uniforms are set. Those set here hold for all
        // patches; the loop sets the ones that differ by node.
        program->use();
        program->setFloat("modelHeight", modelHeight);
        program->setInt("flipZAxis", flipZ ? 1 : 0);
        program->setMat4("view", view);
        program->setMat4("projection", projection);
        program->setVec3("cameraPos", camera->eye);
        program->setInt("is4Axis", fourAxis ? 1 : 0);
        program->setFloat("displayScale", displayScale);
        program->setFloat("changeThreshold", 0.01f);
        program->setFloat("changeFeather", 0.005f);
        program->setFloat("edgeThreshold", 0.002f);
        program->setFloat("edgeFeather", 0.001f);
        program->setFloat("edgeThickness", 1.0f);
        program->setFloat("edgeIntensity", 0.5f);
        program->setVec3("highlightColorUp", glm::vec3(1, 0, 0));
        program->setVec3("highlightColorDown", glm::vec3(0, 0, 1));
        program->setVec3("highlightUpVector", glm::vec3(0, 0, 1));
        program->setFloat("highlightMinDot", 0.3f);
        program->setFloat("highlightDotFeather", 0.2f);
        program->setTexture("myTextureSampler", heightMap->heightTexture);
        program->setTexture("packedSampler", heightMap->colorTexture);
        program->setTexture("baselineSampler", heightMap->baselineTexture);
        program->setInt("isBackPlane", 0);
        // Line mode covers the patches only; filling is restored before the back plane is drawn.
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        // The stock's top lies on the machine grid's top face: drawn a hair nearer, it wins
        // the depth test instead of striping with the grid.
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative values pull the surface towards the eye: the first scales with its slope, the
        // second with the smallest depth step.
        glPolygonOffset(-1.0f, -4.0f);
        while (!queue.empty()) {
            const voxelpreview::Node *node = queue.back();
            queue.pop_back();
            const glm::vec3 n = node->normal, o = node->origin;
            // The plane number tells the shader which way a patch faces. For normals along Y, y
            // and z are swapped here so the patch is laid out flat, and the shader swaps them back
            // for planes 1 and 4: origin (0, -56, 28) is sent as (0, 28, -56).
            int plane = -1;
            glm::vec3 translation(0.0f);
            if (n.x > 0) plane = 0;
            else if (n.y > 0) plane = 1, translation = {o.x, o.z, o.y};
            else if (n.z > 0) plane = 2, translation = o;
            else if (n.x < 0) plane = 3;
            else if (n.y < 0) plane = 4, translation = {o.x, o.z, o.y};
            else if (n.z < 0) plane = 5, translation = o;
            program->setVec3("displayOrigin", origin);
            program->setVec3("translation", translation);
            program->setFloat("scale", node->scale);
            program->setFloat("range", node->range);
            program->setInt("plane_dir", plane);
            // The patch and gridDim must change together, since the shader derives the odd
            // vertices and the size of their shift from gridDim.
            const voxelpreview::FlatMesh &patch = node->fullResolution ? *fullPatch : *halfPatch;
            program->setVec3("gridDim", node->fullResolution ? glm::vec3(32, 32, 0)
                                                             : glm::vec3(16, 16, 0));
            patch.bind();
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(patch.getIndexCount()),
                           GL_UNSIGNED_INT, nullptr);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (wireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

        glEnable(GL_DEPTH_TEST);
        program->setVec3("displayOrigin", origin);
        program->setVec3("translation", glm::vec3(0.0f));
        // The unit quad grows to columns by columns, and the three-axis branch clamps it to the
        // texture's size: on a 200 x 100 grid the far corner (200, 200) ends at y = 100.01.
        program->setFloat("scale", static_cast<float>(heightMap->columns));
        // Range 0 gives full morphing, yet the quad stays put: at coordinates 0 and 1 the fract
        // term is 0 for a gridDim of 32 or 16.
        program->setFloat("range", 0.0f);
        program->setInt("isBackPlane", 1);
        const BackPlane &plane = backPlane();
        glBindVertexArray(plane.vertexArray);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        program->setInt("isBackPlane", 0);
        glDisable(GL_CULL_FACE);
    }

    // The marker is made once, on the first draw that has a scene; until then the flag stays set
    // and later draws try again.
    if (markerPending && scene) {
        markerPending = false;
        MeshData cylinder = toolpath::buildRevolvedMesh(2.0f, 2.0f, 50.0f, 36, 1, true);
        auto *marker = new Mesh(makeMeshDataGeometry(std::move(cylinder)), new PBRMaterial(), 1);
        marker->name = kMarkerName;
        marker->setPosition(glm::vec3(0.0f));
        // The pointer kept is the one the scene returns, and the destructor here does not delete
        // it.
        toolMarker = scene->attachToAxisNode(marker);
    }
    if (!toolMarker)
        return;
    const std::uint64_t count = path.size();
    // The marker follows only while playback is under way: with 5 points, for nextIndex 1 to 4.
    // Otherwise it keeps its last place and can only be hidden.
    if (nextIndex > 0 && nextIndex < count) {
        if (!showMarker) {
            toolMarker->setVisible(false);
            return;
        }
        toolMarker->setVisible(true);
        float x, y, h;
        if (markerFromPath) {
            const PathPoint &p = path[nextIndex];
            x = static_cast<float>(p.x);
            // Taking the origin off y and z cancels its addition below: a path point with y = 12
            // and z = 4 puts the pivot at 13 and 29.
            y = static_cast<float>(p.y) - origin.y;
            h = static_cast<float>(p.z) - origin.z;
        } else {
            // Ten cells make one unit, matching the default displayScale of 0.1.
            x = static_cast<float>(stampState.column / 10);
            y = static_cast<float>(stampState.row / 10);
            h = stampState.height;
        }
        // The 25 is half of the 50 given to buildRevolvedMesh.
        glm::vec3 at(x + origin.x + 1.0f, y + origin.y + 1.0f, h + origin.z + 25.0f);
        // Mirrored last, as in the shader, so the 25 is turned over too: 30 becomes -30.
        if (flipZ)
            at.z = -at.z;
        toolMarker->setPivot(at);
    } else if (!showMarker) {
        toolMarker->setVisible(false);
    }
}
