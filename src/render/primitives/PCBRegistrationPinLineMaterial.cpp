#include "PCBRegistrationPinLineMaterial.h"

#include <QColor>
#include <QString>

namespace {

const char *const kPinVertex = R"(in vec3 position;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
void main()
{
    gl_Position = projection * view * model * vec4(position, 1.0);
}
)";

// As the contour line, but each segment's dash phase is its index times its own length: on a
// circle of equal segments the pattern runs on around it.
const char *const kPinGeometry = R"(layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform vec2 u_resolution;
uniform float u_lineWidth;
noperspective out float g_lineDistance;
noperspective out float g_lineSide;
void emitAt(vec4 c, vec2 offset, float distance, float side)
{
    vec4 p = c;
    p.xy += offset * c.w;
    p.z = -0.9999 * c.w;
    gl_Position = p;
    g_lineDistance = distance;
    g_lineSide = side;
    EmitVertex();
}
void main()
{
    vec4 c0 = gl_in[0].gl_Position;
    vec4 c1 = gl_in[1].gl_Position;
    if (abs(c0.w) <= 0.000001 || abs(c1.w) <= 0.000001)
        return;
    vec2 resolution = max(u_resolution, vec2(1.0));
    vec2 delta = (c1.xy / c1.w - c0.xy / c0.w) * resolution;
    float len = length(delta);
    if (len <= 0.000001)
        return;
    vec2 normal = normalize(vec2(-delta.y, delta.x));
    float expanded = u_lineWidth + 1.0;
    vec2 offset = normal * expanded * 0.5 * 2.0 / resolution;
    float segment = len * 0.5;
    float start = float(gl_PrimitiveIDIn) * segment;
    emitAt(c0, -offset, start, -1.0);
    emitAt(c0, offset, start, 1.0);
    emitAt(c1, -offset, start + segment, -1.0);
    emitAt(c1, offset, start + segment, 1.0);
    EndPrimitive();
}
)";

const char *const kPinFragment = R"(uniform vec3 diffuse;
uniform float u_lineWidth;
uniform int u_dotted;
uniform float u_dashSize;
uniform float u_gapSize;
noperspective in float g_lineDistance;
noperspective in float g_lineSide;
out vec4 color;
void main()
{
    if (u_dotted > 0) {
        float pattern = u_dashSize + u_gapSize;
        if (pattern > 0.000001 && fract(g_lineDistance / pattern) > u_dashSize / pattern)
            discard;
    }
    float expanded = u_lineWidth + 1.0;
    if (abs(g_lineSide) > u_lineWidth / expanded)
        discard;
    color = vec4(diffuse, 1.0);
}
)";

} // namespace

PCBRegistrationPinLineMaterial::PCBRegistrationPinLineMaterial(const glm::vec3 &c)
    : SchemeContourLineMaterial(c)
{
    name = "PCBRegistrationPinLineMaterial";
    // The base built its own program; this one replaces it.
    buildProgram();
}

void PCBRegistrationPinLineMaterial::buildProgram()
{
    createProgram(kPinVertex, kPinFragment, kPinGeometry);
}

Material *PCBRegistrationPinLineMaterial::clone() const
{
    auto *copy = new PCBRegistrationPinLineMaterial(baseColor);
    copy->color = color;
    copy->lineWidth = lineWidth;
    copy->dotted = dotted;
    copy->dashSize = dashSize;
    copy->gapSize = gapSize;
    return copy;
}

glm::vec3 parseRgbColor(const QString &name)
{
    QString text = name.trimmed();
    if (!text.startsWith(QLatin1Char('#')))
        text.prepend(QLatin1Char('#'));
    const QColor c(text);
    if (!c.isValid())
        return glm::vec3(1.0f);
    return glm::vec3(float(c.redF()), float(c.greenF()), float(c.blueF()));
}
