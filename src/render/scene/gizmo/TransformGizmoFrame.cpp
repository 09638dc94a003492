// The frame a Manipulate or IsOver call builds, the handles' geometry in it
// and the hit tests of the handles.

#include "internal/GizmoFrame.h"

#include "../../internal/GizmoContext.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TransformGizmo {

using fenrik::render::internal::gizmo;
using fenrik::render::internal::GizmoContext;

namespace {

using detail::GizmoFrame;
using detail::Ray;
using detail::safeNormalize;

// The flags are tested in a fixed order: Scale wins over ViewAxes and ViewAxes over LocalAxes, so
// scaling follows the target's rotation whatever axes were asked for. Reads target, flags, right,
// up and toTarget, which must be set before the call.
void computeGizmoAxes(GizmoFrame &f)
{
    const GizmoContext &g = gizmo();
    const glm::quat r = f.target->rotation;
    for (int i = 0; i < 3; ++i) {
        if (f.flags & Scale)
            f.axes[i] = safeNormalize(r * g.axis[i]);
        else if (f.flags & ViewAxes)
            f.axes[i] = i == 0 ? f.right : (i == 1 ? f.up : f.toTarget);
        else if (f.flags & LocalAxes)
            f.axes[i] = safeNormalize(r * g.axis[i]);
        else
            f.axes[i] = g.axis[i];
    }
}

// Slab test: the ray's overlap with the three pairs of faces is narrowed axis by axis. The axes
// must be unit length and perpendicular for `half` to be in world units.
bool rayBoxTest(const Ray &ray, const glm::vec3 &centre, const glm::vec3 axes[3],
                const glm::vec3 &half)
{
    const glm::vec3 o = ray.origin - centre;
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float oi = glm::dot(o, axes[i]);
        const float di = glm::dot(ray.direction, axes[i]);
        // Parallel to this pair of faces: dividing by di would blow up, and the ray either misses
        // the box or is not limited by the pair.
        if (std::abs(di) < 1e-9f) {
            if (oi < -half[i] || oi > half[i])
                return false;
            continue;
        }
        // With oi = -5, di = 1 and a half size of 1 the ray is between the faces from t0 = 4 to t1
        // = 6; a negative di gives them in reverse, hence the swap.
        float t0 = (-half[i] - oi) / di, t1 = (half[i] - oi) / di;
        if (t0 > t1)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
    }
    // tFar >= 0 drops a box behind the origin yet keeps one the origin is inside, where tNear is
    // negative.
    return tNear <= tFar && tFar >= 0.0f;
}

bool raySphereTest(const Ray &ray, const glm::vec3 &c, float r)
{
    const glm::vec3 oc = c - ray.origin;
    const float along = glm::dot(oc, ray.direction);
    // Pythagoras gives the squared distance from the centre to the ray's line, which needs a unit
    // direction: oc = (0.5, 0, 10) along z gives 100.25 - 100 = 0.25.
    return r * r - (glm::dot(oc, oc) - along * along) >= 0.0f;
}

bool rayTriangleTest(const Ray &ray, const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(ray.direction, e2);
    // Near zero when the ray runs in the triangle's plane or the triangle has no area. Only the
    // magnitude is tested, so both sides can be hit.
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-6f)
        return false;
    const glm::vec3 t = ray.origin - a;
    const float u = glm::dot(t, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const glm::vec3 q = glm::cross(t, e1);
    const float v = glm::dot(ray.direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    return glm::dot(e2, q) / det > 1e-6f;
}

} // namespace

namespace detail {

// A zero vector comes back unchanged instead of turning into NaN.
glm::vec3 safeNormalize(const glm::vec3 &v)
{
    const float l = glm::length(v);
    return l > 0.0f ? v / l : v;
}

// The frame keeps a pointer to the target, so the target must outlive it.
GizmoFrame buildFrame(const glm::mat4 &view, const glm::mat4 &projection, Transform &target,
                      int flags, int planeAxis, bool distanceScaled)
{
    GizmoFrame f;
    f.viewProjection = projection * view;
    f.inverseViewProjection = glm::inverse(f.viewProjection);
    f.target = &target;
    const glm::mat4 inverseView = glm::inverse(view);
    f.eye = glm::vec3(inverseView[3]);
    // glm indexes by column first, so these read the rows of the view matrix: the camera's axes in
    // world space. The third row points backwards, hence the minus for forward.
    f.right = glm::vec3(view[0][0], view[1][0], view[2][0]);
    f.up = glm::vec3(view[0][1], view[1][1], view[2][1]);
    f.forward = safeNormalize(-glm::vec3(view[0][2], view[1][2], view[2][2]));
    // A perspective projection has 0 here, an orthographic one 1.
    const float p33 = projection[3][3];
    f.orthographic = p33 != 0.0f || std::isnan(p33);
    f.toTarget = f.orthographic ? f.forward : safeNormalize(target.position - f.eye);
    f.planeAxis = planeAxis >= 1 && planeAxis <= 3 ? planeAxis : 0;
    // With size 1, a target 10 units away gets scale 1. Otherwise 2 / projection[1][1] is the
    // visible height of an orthographic view, and a height of 10 gives scale 2.
    const float size = gizmo().size;
    if (distanceScaled)
        f.scale = glm::length(target.position - f.eye) * size * 0.1f;
    else
        f.scale = (2.0f / projection[1][1]) * 0.2f * size;
    f.flags = flags;
    // Comes last because it reads the fields filled above.
    computeGizmoAxes(f);
    return f;
}

bool projectToScreen(const GizmoFrame &f, const glm::vec3 &p, glm::vec2 &pixel, float *depth)
{
    const glm::vec4 c = f.viewProjection * glm::vec4(p, 1.0f);
    // Dividing by a w this small is meaningless; `pixel` and `depth` stay untouched. Points behind
    // a perspective camera have a negative w and still pass.
    if (std::abs(c.w) <= 1e-5f)
        return false;
    const GizmoContext &g = gizmo();
    // The y axis is flipped because clip space points up and pixels count down: y / w = 1 lands on
    // row 0.
    pixel = glm::vec2((c.x / c.w + 1.0f) * 0.5f * static_cast<float>(g.width),
                      (1.0f - c.y / c.w) * 0.5f * static_cast<float>(g.height));
    if (depth)
        *depth = c.z / c.w;
    return true;
}

// Inverse of projectToScreen; `depth` is the z / w it returns, not a 0 to 1 window depth.
glm::vec3 unprojectScreenPoint(float x, float y, float depth, const glm::mat4 &inverseVp)
{
    const GizmoContext &g = gizmo();
    const glm::vec4 p =
        inverseVp * glm::vec4(x * 2.0f / static_cast<float>(g.width) - 1.0f,
                              1.0f - y * 2.0f / static_cast<float>(g.height), depth, 1.0f);
    return glm::vec3(p) / p.w;
}

Ray screenRay(const glm::vec2 &mouse, const glm::mat4 &inverseVp, bool orthographic,
              const glm::vec3 &eye)
{
    const GizmoContext &g = gizmo();
    const float x = mouse.x * 2.0f / static_cast<float>(g.width) - 1.0f;
    const float y = 1.0f - mouse.y * 2.0f / static_cast<float>(g.height);
    auto at = [&](float z) {
        const glm::vec4 p = inverseVp * glm::vec4(x, y, z, 1.0f);
        return glm::vec3(p) / p.w;
    };
    Ray r;
    r.direction = safeNormalize(at(1.0f) - at(0.0f));
    // Orthographic rays are parallel and start under the mouse at depth -1; perspective rays all
    // leave the eye.
    r.origin = orthographic ? at(-1.0f) : eye;
    return r;
}

void axisFrame(const GizmoFrame &f, int i, glm::vec3 &a, glm::vec3 &a1, glm::vec3 &a2)
{
    a = f.axes[i];
    a1 = f.axes[(i + 1) % 3];
    a2 = f.axes[(i + 2) % 3];
}

void planeSquare(const GizmoFrame &f, int i, glm::vec3 q[4])
{
    glm::vec3 a, a1, a2;
    axisFrame(f, i, a, a1, a2);
    const glm::vec3 c = f.target->position;
    const float s = f.scale;
    // The square spans 0.3 to 0.45 of the scale along both axes, its corners in order around the
    // edge, which planeHit relies on.
    q[0] = c + (a1 + a2) * 0.3f * s;
    q[1] = q[0] + a1 * 0.15f * s;
    q[2] = q[1] + a2 * 0.15f * s;
    q[3] = q[0] + a2 * 0.15f * s;
}

glm::vec3 ringPoint(const GizmoFrame &f, int i, float degrees)
{
    glm::vec3 a, a1, a2;
    axisFrame(f, i, a, a1, a2);
    const float t = degrees * kPi / 180.0f;
    // 0 degrees lies on a2 and 90 on a1.
    return f.target->position + a2 * std::cos(t) * f.scale + a1 * std::sin(t) * f.scale;
}

// Keeps a scale component away from zero on the side it came from.
float boundedScale(float value, float before)
{
    // NaN and infinity are replaced too. A value of 0 with `before` at -2 becomes -kMinScale.
    if (std::abs(value) >= kMinScale && std::isfinite(value))
        return value;
    return before < 0.0f ? -kMinScale : kMinScale;
}

// h is both the centre's offset and the half length, so the box runs from the target's position to
// 2h along the axis.
bool axisBoxHit(const GizmoFrame &f, const Ray &ray, int i, float h)
{
    glm::vec3 a, a1, a2;
    axisFrame(f, i, a, a1, a2);
    const glm::vec3 axes[3] = {a, a1, a2};
    return rayBoxTest(ray, f.target->position + a * h, axes,
                      glm::vec3(h, 0.05f * f.scale, 0.05f * f.scale));
}

bool planeHit(const GizmoFrame &f, const Ray &ray, int i)
{
    glm::vec3 q[4];
    planeSquare(f, i, q);
    // Two triangles sharing the diagonal q[1] to q[3] cover the square.
    return rayTriangleTest(ray, q[0], q[1], q[3]) || rayTriangleTest(ray, q[1], q[2], q[3]);
}

// Works in pixels rather than with a ray: the ring becomes 36 chords of 10 degrees, and the mouse
// must be near one of them.
bool ringHit(const GizmoFrame &f, const glm::vec2 &mouse, int i)
{
    // A line width of 2 gives the minimum of 6 pixels, a width of 5 gives 10.
    const float tolerance = std::max(2.0f * gizmo().lineWidth, 6.0f);
    for (int k = 0; k < 36; ++k) {
        glm::vec2 p0, p1;
        if (!projectToScreen(f, ringPoint(f, i, 10.0f * k), p0, nullptr) ||
            !projectToScreen(f, ringPoint(f, i, 10.0f * (k + 1)), p1, nullptr))
            continue;
        const glm::vec2 d = p1 - p0;
        const float l2 = glm::dot(d, d);
        float dist;
        // A chord seen end on shrinks to a point, and dividing by l2 would fail.
        if (l2 <= 1e-5f) {
            dist = glm::length(mouse - p0);
        } else {
            // The clamp keeps the nearest point on the chord itself, not on its extension.
            const float t = std::clamp(glm::dot(mouse - p0, d) / l2, 0.0f, 1.0f);
            dist = glm::length(mouse - (p0 + d * t));
        }
        if (dist <= tolerance)
            return true;
    }
    return false;
}

bool centreHit(const GizmoFrame &f, const Ray &ray)
{
    return raySphereTest(ray, f.target->position, 0.1f * f.scale);
}

} // namespace detail

} // namespace TransformGizmo
