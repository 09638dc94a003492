/*
 * Holds the shader pair for the toolpath with its axis gizmo and the pair for the tools. In the
 * line pair the sign of the power separates gizmo from moves: powers of -1, -2 and -3 come out
 * red, green and blue and skip the display, rapid and tool filters, while moves pass through all
 * three. A gizmo vertex with tool value 100, 101 or 102 is a letter corner: its x and y become
 * offsets along the camera's right and up vectors from anchor 0, 1 or 2. Depth-edge shading is
 * applied last, to gizmo and moves alike.
 */
#include "GcodeShaders.h"

namespace GcodeShaders {

// The letters face the camera about their anchors; the anchors move with the model like the
// arrows they label.
const char *const kLineVertex = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in float aPower;
layout(location = 2) in float aLine;
layout(location = 3) in float aTool;
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform bool axisBillboardEnabled;
uniform vec3 axisLabelAnchors[3];
uniform vec3 cameraRight;
uniform vec3 cameraUp;
out float vPower;
out float vLine;
out float vTool;
out float vLinearDepth;
out vec3 vWorld;
void main()
{
    vec4 world = model * vec4(aPosition.xyz, 1.0);
    if (axisBillboardEnabled && aPower < -0.5 && aTool > 99.5) {
        int axis = clamp(int(aTool - 100.0 + 0.5), 0, 2);
        vec3 anchor = (model * vec4(axisLabelAnchors[axis], 1.0)).xyz;
        world = vec4(anchor + cameraRight * aPosition.x + cameraUp * aPosition.y, 1.0);
    }
    vec4 eye = view * world;
    gl_Position = projection * eye;
    vPower = aPower;
    vLine = aLine;
    vTool = aTool;
    vLinearDepth = max(-eye.z, 0.0001);
    vWorld = world.xyz;
}
)";

// Lighting from the screen-space derivatives of the world position only where they span a
// face: on line primitives their cross product is zero and its normalisation undefined.
const char *const kLineFragment = R"(#version 330 core
in float vPower;
in float vLine;
in float vTool;
in float vLinearDepth;
in vec3 vWorld;
uniform vec3 objectColor;
uniform int displayIndex;
uniform float vertex_type_display;
uniform bool edlEnabled;
uniform float edlStrength;
uniform float edlRadius;
uniform bool hideFastMoves;
out vec4 fragColor;
void main()
{
    bool axisItem = vPower < 0.0;
    if (!axisItem) {
        if (displayIndex >= 0 && vLine > float(displayIndex))
            discard;
        if (hideFastMoves && vPower < 0.001)
            discard;
        int filterMask = int(vertex_type_display + 0.1);
        if (filterMask > 0 && (int(vTool + 0.1) & filterMask) == 0)
            discard;
    }
    vec3 color;
    if (vPower < -2.5)
        color = vec3(0.18, 0.42, 1.00);
    else if (vPower < -1.5)
        color = vec3(0.20, 0.82, 0.24);
    else if (vPower < -0.5)
        color = vec3(0.95, 0.18, 0.14);
    else if (vPower > 0.001)
        color = mix(vec3(0.0, 0.15, 0.0), vec3(0.0, 1.0, 0.0), clamp(vPower, 0.0, 1.0));
    else
        color = vec3(1.0, 0.0, 0.0);
    if (vTool < 100.0 && vPower >= -0.5) {
        vec3 across = cross(dFdx(vWorld), dFdy(vWorld));
        float span = length(across);
        if (span > 1e-12) {
            vec3 normal = across / span;
            color *= max(dot(normal, normalize(vec3(0.577, 0.577, 0.577))), 0.6);
        }
    }
    if (edlEnabled) {
        float m = log2(vLinearDepth + 10.0);
        float slope = abs(dFdx(m)) + abs(dFdy(m));
        float shade = exp(-max(edlStrength, 0.0) * slope * max(edlRadius, 0.0));
        shade = clamp(1.0 + 0.85 * (shade - 1.0), 0.3, 1.0);
        shade = pow(shade, 0.7);
        color *= shade;
    }
    fragColor = vec4(color, 1.0);
}
)";

// Locations 0 and 1 must match the attributes set in GcodeToolMesh::upload(). The normal has its
// own matrix, since under uneven scaling the model matrix would tilt it off the surface. It is
// handed on without normalising, which the fragment stage does after interpolation.
const char *const kToolVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform mat3 normal_matrix;
out vec3 vNormal;
out vec3 vWorld;
void main()
{
    vec4 world = model * vec4(aPosition, 1.0);
    vNormal = normal_matrix * aNormal;
    vWorld = world.xyz;
    gl_Position = projection * (view * world);
}
)";

// Lighting is ambient plus diffuse plus a white highlight. A face at 60 degrees to the light gets
// 0.3 + 0.5 = 0.8 of the tool colour before the highlight; one turned away keeps the ambient 0.3.
// The corners of a triangle share one normal, so the diffuse part is even across each face. The
// fixed alpha of 0.8 relies on the blending that GcodeToolMesh::draw() turns on.
const char *const kToolFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec3 toolColor;
uniform vec3 lightDir;
out vec4 fragColor;
void main()
{
    vec3 n = normalize(vNormal);
    vec3 l = normalize(lightDir);
    vec3 v = normalize(-vWorld);
    vec3 ambient = 0.3 * toolColor;
    vec3 diffuse = max(dot(n, l), 0.0) * toolColor;
    vec3 specular = 0.5 * pow(max(dot(v, reflect(-l, n)), 0.0), 32.0) * vec3(1.0);
    fragColor = vec4(ambient + diffuse + specular, 0.8);
}
)";

} // namespace GcodeShaders
