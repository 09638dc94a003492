/*
 * Keeps the shaders, the full-screen quad and the depth texture with which a depth image and a
 * colour image are turned into a shaded picture. buildPrograms is the centre: it frees what an
 * earlier call made, notes the current GL context, compiles three programs, uploads the quad and
 * builds a vertex array for two of them. createDepthTexture may be called on its own or is
 * repeated by buildPrograms for the last valid size. The noted context is shared state: release
 * hands it over with each GL name.
 */
#include "internal/DepthCompositePass.h"

#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::glReady;
using fenrik::render::internal::releaseGlObject;

namespace {

// The positions are already clip coordinates, so no matrix is applied and the quad covers the
// viewport exactly.
const char *const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec3 normal;
out vec2 vUv;
out vec3 vNormal;
void main()
{
    vUv = uv;
    vNormal = normal;
    gl_Position = vec4(position, 1.0);
}
)";

// Tone curve that squeezes bright values: an input of 1 gives 2.54 / 3.16, about 0.80. It has no
// #version line because it is spliced in behind the uniforms of other shaders, and #version has to
// come first.
const char *const kAces = R"(
vec3 aces(vec3 c)
{
    return (c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14);
}
)";

// Shades from depth alone. A depth of 0 stands for an empty pixel and is discarded. The slope
// comes from neighbours 1/500 of the texture away, whatever its size, and the viewport sets how
// strongly it tilts the normal: at 800 by 800 a difference of 0.00025 tilts it by 45 degrees. A
// flat area gets 0.58 from the two lights, about 0.64 after the power and before aces.
const std::string kDepthShading = std::string(R"(#version 330 core
in vec2 vUv;
in vec3 vNormal;
out vec4 fragColor;
uniform sampler2D tex;
uniform vec2 viewport = vec2(800.0, 800.0);
)") + kAces + R"(
void main()
{
    float depth = texture(tex, vUv).r;
    if (depth == 0.0)
        discard;
    gl_FragDepth = depth;
    float right = texture(tex, vUv + vec2(1.0 / 500.0, 0.0)).r;
    float left = texture(tex, vUv - vec2(1.0 / 500.0, 0.0)).r;
    float up = texture(tex, vUv + vec2(0.0, 1.0 / 500.0)).r;
    float down = texture(tex, vUv - vec2(0.0, 1.0 / 500.0)).r;
    vec3 n = -normalize(vec3(right - left, up - down,
                             -(1.0 / viewport.x + 1.0 / viewport.y) * 0.1));
    float a = max(0.0, dot(0.5 * normalize(vec3(1.0, 1.0, 1.0)), n)) +
              max(0.0, dot(0.5 * normalize(vec3(-1.0, -1.0, 1.0)), n));
    a = pow(a, 0.8);
    fragColor = vec4(aces(vec3(a)), 1.0);
}
)";

// Combines depth and colour. The alpha of colorTex is not opacity: it holds the depth that goes to
// gl_FragDepth. Since one path writes gl_FragDepth, the early exit for empty pixels must write it
// too, here as the far value. Edges darken only where a neighbour's depth is smaller: a sum of 0
// gives a factor of 1.04, a sum of 5 gives 0.41. The normal is mixed from the depth slope and, at
// 35 percent, the quad's own.
const std::string kComposite = std::string(R"(#version 330 core
in vec2 vUv;
in vec3 vNormal;
out vec4 fragColor;
uniform sampler2D depthTex;
uniform sampler2D colorTex;
uniform vec2 viewport = vec2(800.0, 800.0);
uniform float glossiness = 32.0;
uniform float metallic = 0.2;
uniform float uEDLStrength = 1.0;
uniform float uDepthScale = 1.0;
uniform float overlayAlpha = 1.0;
uniform float color_R;
uniform float color_G;
uniform float color_B;
)") + kAces + R"(
void main()
{
    vec2 px = 1.0 / viewport;
    float depth = texture(depthTex, vUv).r;
    if (depth == 0.0) {
        fragColor = vec4(0.0);
        gl_FragDepth = 1.0;
        return;
    }
    float r = texture(depthTex, vUv + vec2(px.x, 0.0)).r;
    float l = texture(depthTex, vUv - vec2(px.x, 0.0)).r;
    float u = texture(depthTex, vUv + vec2(0.0, px.y)).r;
    float d = texture(depthTex, vUv - vec2(0.0, px.y)).r;
    vec3 s = -normalize(vec3((r - l) * uDepthScale * 0.5, (u - d) * uDepthScale * 0.5, -1.0));
    vec3 n = normalize(mix(s, normalize(vNormal), 0.35));
    vec3 L1 = normalize(vec3(0.5, 0.7, 1.0));
    vec3 L2 = normalize(vec3(-0.6, -0.4, 0.8));
    vec3 v = vec3(0.0, 0.0, 1.0);
    float diffuse = max(dot(n, L1), 0.0) + 0.7 * max(dot(n, L2), 0.0);
    float specular = pow(max(dot(n, normalize(L1 + v)), 0.0), glossiness) +
                     0.6 * pow(max(dot(n, normalize(L2 + v)), 0.0), glossiness);
    float F0 = mix(0.04, 1.0, metallic);
    float fresnel = F0 + (1.0 - F0) * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    float lighting = pow(clamp(diffuse * 1.2 + specular * (0.9 * fresnel + 0.1), 0.0, 10.0), 0.85);
    vec4 albedo = texture(colorTex, vUv);
    vec3 colour = albedo.rgb * (lighting + 0.15) + pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.08;
    float sum = (max(0.0, depth - r) + max(0.0, depth - l) + max(0.0, depth - u) +
                 max(0.0, depth - d)) * uEDLStrength * uDepthScale;
    float shading = exp(-0.2 * sum) + 0.04;
    vec3 blurred = (texture(colorTex, vUv + vec2(px.x, 0.0)).rgb +
                    texture(colorTex, vUv - vec2(px.x, 0.0)).rgb +
                    texture(colorTex, vUv + vec2(0.0, px.y)).rgb +
                    texture(colorTex, vUv - vec2(0.0, px.y)).rgb) * 0.25;
    colour = max(vec3(0.0), colour + (colour - blurred) * 0.5);
    fragColor = vec4(aces(colour) * shading, overlayAlpha);
    gl_FragDepth = albedo.a;
}
)";

// Scales the source to the target size and sharpens by adding the difference to the mean of four
// neighbours; a sharpness of 0 adds nothing. The position comes from gl_FragCoord, not vUv, so the
// mapping counts from the target's lower left pixel. From 800 to 1600 wide, pixel 0 samples at
// 0.25 source pixels.
const char *const kSharpen = R"(#version 330 core
in vec2 vUv;
in vec3 vNormal;
out vec4 fragColor;
uniform sampler2D srcTex;
uniform vec2 srcSize;
uniform vec2 dstSize;
uniform float sharpness;
void main()
{
    vec2 p = gl_FragCoord.xy - 0.5;
    vec2 src = (p + 0.5) * (srcSize / dstSize) - 0.5;
    vec2 uv = (src + 0.5) / srcSize;
    vec4 texel = texture(srcTex, uv);
    vec2 t = 1.0 / srcSize;
    vec3 blurred = (texture(srcTex, uv + vec2(t.x, 0.0)).rgb +
                    texture(srcTex, uv - vec2(t.x, 0.0)).rgb +
                    texture(srcTex, uv + vec2(0.0, t.y)).rgb +
                    texture(srcTex, uv - vec2(0.0, t.y)).rgb) * 0.25;
    fragColor = vec4(max(vec3(0.0), texel.rgb + (texel.rgb - blurred) * sharpness), texel.a);
}
)";

} // namespace

// Fills only memory and makes no GL call, so the object can exist before a context does. The two
// triangles share the diagonal from corner 0 to corner 2.
DepthCompositePass::DepthCompositePass()
    : positions{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
      uvs{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, normals(4, glm::vec3(0, 0, 1)),
      indices{0, 1, 2, 0, 2, 3}
{
}

DepthCompositePass::~DepthCompositePass()
{
    release();
}

// Each name is set to 0 or dropped from the list once handed over, so a second call finds nothing
// to do. The names belong to the noted context, which therefore must not be replaced before this
// has run.
void DepthCompositePass::release()
{
    for (unsigned int *program : {&depthShadingProgram, &compositeProgram, &sharpenProgram}) {
        if (*program)
            releaseGlObject(context, GlObject::Program, *program);
        *program = 0;
    }
    for (unsigned int *array : {&depthShadingArray, &compositeArray}) {
        if (*array)
            releaseGlObject(context, GlObject::VertexArray, *array);
        *array = 0;
    }
    for (Attribute &a : attributes)
        if (a.buffer)
            releaseGlObject(context, GlObject::Buffer, a.buffer);
    attributes.clear();
    for (unsigned int *texture : {&depthTexture, &colorTexture}) {
        if (*texture)
            releaseGlObject(context, GlObject::Texture, *texture);
        *texture = 0;
    }
}

// Builds a new vertex array that the caller owns. Buffers are matched to the program's inputs by
// name, so the names given in buildPrograms must equal those in the vertex shader.
unsigned int DepthCompositePass::vertexArrayFor(unsigned int program)
{
    GLuint array = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    for (const Attribute &a : attributes) {
        if (a.name == "indices") {
            // The vertex array itself records the element buffer, so this bind has to happen while
            // the array is bound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, a.buffer);
            continue;
        }
        const GLint location = program ? glGetAttribLocation(program, a.name.c_str()) : -1;
        // An input the linker dropped as unused has location -1, and so has every input when the
        // program failed and is 0.
        if (location < 0)
            continue;
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        // glVertexAttribPointer takes the buffer bound at that moment, so the bind must come
        // first.
        glBindBuffer(GL_ARRAY_BUFFER, a.buffer);
        glVertexAttribPointer(static_cast<GLuint>(location), a.components, GL_FLOAT, GL_FALSE,
                              0, nullptr);
    }
    glBindVertexArray(0);
    return array;
}

bool DepthCompositePass::buildPrograms()
{
    if (!glReady())
        return false;
    const int keepWidth = width, keepHeight = height;
    // The old objects go while context still names the one they were made in; only then is it
    // overwritten.
    release();
    context = currentGlContext();
    depthShadingProgram = ShaderProgram::compile(kQuadVertex, kDepthShading, std::string());
    compositeProgram = ShaderProgram::compile(kQuadVertex, kComposite, std::string());
    sharpenProgram = ShaderProgram::compile(kQuadVertex, kSharpen, std::string());

    // Leaves the new buffer bound to its target, which is why the index upload needs care about
    // the vertex array.
    auto upload = [this](const char *name, GLenum target, const void *data, std::size_t bytes,
                         int components) {
        Attribute a{name, 0, components};
        glGenBuffers(1, &a.buffer);
        glBindBuffer(target, a.buffer);
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
        attributes.push_back(a);
    };
    upload("position", GL_ARRAY_BUFFER, positions.data(), positions.size() * sizeof(glm::vec3), 3);
    upload("uv", GL_ARRAY_BUFFER, uvs.data(), uvs.size() * sizeof(glm::vec2), 2);
    upload("normal", GL_ARRAY_BUFFER, normals.data(), normals.size() * sizeof(glm::vec3), 3);
    // The element buffer is bound only inside a vertex array: it would stick to whatever
    // array is bound now.
    glBindVertexArray(0);
    upload("indices", GL_ELEMENT_ARRAY_BUFFER, indices.data(),
           indices.size() * sizeof(std::uint32_t), 1);
    // Only possible now: vertexArrayFor needs the linked programs and the filled attribute list.
    depthShadingArray = vertexArrayFor(depthShadingProgram);
    compositeArray = vertexArrayFor(compositeProgram);
    if (keepWidth > 0 && keepHeight > 0)
        createDepthTexture(keepWidth, keepHeight);
    // The answer speaks of the three programs only, not of the depth texture.
    return depthShadingProgram && compositeProgram && sharpenProgram;
}

// Replaces the depth texture. The old one is freed before the size is checked, so a refused size
// leaves no texture and a size of 0 by 0, which buildPrograms then does not recreate.
bool DepthCompositePass::createDepthTexture(int w, int h)
{
    if (!glReady())
        return false;
    if (!context)
        context = currentGlContext();
    if (depthTexture)
        releaseGlObject(context, GlObject::Texture, depthTexture);
    depthTexture = 0;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (w < 1 || h < 1 || w > limit || h > limit) {
        width = height = 0;
        return false;
    }
    width = w;
    height = h;
    glGenTextures(1, &depthTexture);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    // Storage only: the texels are undefined until something is written to them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, w, h, 0, GL_RED, GL_FLOAT, nullptr);
    // The shaders sample a step beyond the picture's edge. Clamping repeats the edge texel there,
    // where wrapping would bring in the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Must be set, since the default minifying filter expects mipmaps and this texture has only
    // level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}
