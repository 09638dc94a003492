/*
 * Holds GLSL text that programs join into their shaders, so a mistake here shows only when a
 * program is compiled. Both stock clipping variants share one rule and differ in where the
 * stock-local point comes from: an interpolated input or the world position.
 */
#include "internal/ShaderChunks.h"

namespace fenrik::render::internal {

const char *const kStockClipVertex = R"(
uniform mat4 u_stock_world_to_local;
out vec3 stock_local_pos;
vec3 stockLocal(vec4 world) { return (u_stock_world_to_local * world).xyz; }
)";

// A macro, because only adjacent literals are joined at compile time. Sizes grow by 0.0001 so that
// points lying on the stock surface count as inside. Shape 0 is a box about the origin, another
// value a cylinder along x.
#define FENRIK_STOCK_CLIP_RULE                                                                     \
    R"(
uniform int u_stock_clip_mode;
uniform int u_stock_shape;
uniform vec3 u_stock_half_size;
uniform float u_stock_radius;
uniform float u_stock_outside_opacity;
bool isInsideStock(vec3 p)
{
    vec3 h = u_stock_half_size + vec3(0.0001);
    if (u_stock_shape == 0)
        return abs(p.x) <= h.x && abs(p.y) <= h.y && abs(p.z) <= h.z;
    float r = u_stock_radius + 0.0001;
    return abs(p.x) <= h.x && p.y * p.y + p.z * p.z <= r * r;
}
float stockOpacityAt(vec3 local)
{
    bool inside = isInsideStock(local);
    if ((u_stock_clip_mode == 1 && !inside) || (u_stock_clip_mode == 2 && inside))
        discard;
    return u_stock_clip_mode == 2 ? u_stock_outside_opacity : 1.0;
}
)"

const char *const kStockClipFragment = R"(
in vec3 stock_local_pos;
)" FENRIK_STOCK_CLIP_RULE R"(
float stockOpacityMultiplier()
{
    if (u_stock_clip_mode == 0)
        return 1.0;
    return stockOpacityAt(stock_local_pos);
}
)";

const char *const kStockClipWorldFragment = R"(
uniform mat4 u_stock_world_to_local;
)" FENRIK_STOCK_CLIP_RULE R"(
float stockOpacityMultiplier(vec3 world)
{
    if (u_stock_clip_mode == 0)
        return 1.0;
    return stockOpacityAt((u_stock_world_to_local * vec4(world, 1.0)).xyz);
}
)";

#undef FENRIK_STOCK_CLIP_RULE

// With dash 6 and gap 4 the period is 10: at 27 pixels fract gives 0.7, above 0.6, so the fragment
// is dropped, while at 23 it gives 0.3 and stays. A zero period leaves the line solid.
const char *const kDashFunction = R"(
void applyDash(float distancePixels, float dashSize, float gapSize)
{
    float period = dashSize + gapSize;
    if (period > 0.0 && fract(distancePixels / period) > dashSize / period)
        discard;
}
)";

} // namespace fenrik::render::internal

#include "internal/VertexColorProgram.h"

namespace fenrik::render::internal {

const char *const kVertexColorVertex = R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
in vec3 color;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out vec3 fg_pos;
out vec3 fg_normal;
out vec2 fg_uv;
out vec3 fg_color;
void main()
{
    vec4 world = model * vec4(position, 1.0);
    fg_pos = (view * world).xyz;
    fg_normal = normal;
    fg_uv = uv;
    fg_color = color;
    gl_Position = projection * (view * world);
}
)";

// Each vertex colour arrives interpolated, so a line has one flat colour only if both its ends do.
const char *const kVertexColorFragment = R"(
in vec3 fg_color;
out vec4 color;
void main()
{
    color = vec4(fg_color, 1.0);
}
)";

} // namespace fenrik::render::internal
