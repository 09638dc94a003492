#include "TransformGizmo.h"

#include "../../core/ShaderProgram.h"
#include "../../internal/GizmoContext.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace fenrik::render::internal {

void VertexBatch::push(const glm::vec3 &p, const glm::vec4 &c)
{
    if (vertices.size() + 1 > capacity)
        return;
    vertices.push_back(GizmoVertex{p.x, p.y, p.z, c.r, c.g, c.b, c.a});
}

GizmoContext &gizmo()
{
    static GizmoContext context;
    return context;
}

} // namespace fenrik::render::internal

namespace TransformGizmo {

using fenrik::render::internal::gizmo;
using fenrik::render::internal::GizmoContext;

namespace {

constexpr float kPi = 3.14159265358979f;

void signAxis(glm::vec3 &axis, bool positive)
{
    for (int i = 0; i < 3; ++i)
        axis[i] = positive ? std::abs(axis[i]) : -std::abs(axis[i]);
}

glm::vec3 safeNormalize(const glm::vec3 &v)
{
    const float l = glm::length(v);
    return l > 0.0f ? v / l : v;
}

// What a Manipulate or IsOver call builds from the camera and the target.
struct GizmoFrame
{
    glm::mat4 viewProjection{1.0f};
    glm::mat4 inverseViewProjection{1.0f};
    Transform *target = nullptr;
    glm::vec3 axes[3];
    float scale = 1.0f;
    glm::vec3 eye{0.0f};
    glm::vec3 right{1, 0, 0};
    glm::vec3 up{0, 1, 0};
    glm::vec3 toTarget{0, 0, -1};
    glm::vec3 forward{0, 0, -1};
    bool orthographic = false;
    int flags = 0;
    int planeAxis = 0;
};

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

GizmoFrame buildFrame(const glm::mat4 &view, const glm::mat4 &projection, Transform &target,
                      int flags, int planeAxis, bool distanceScaled)
{
    GizmoFrame f;
    f.viewProjection = projection * view;
    f.inverseViewProjection = glm::inverse(f.viewProjection);
    f.target = &target;
    const glm::mat4 inverseView = glm::inverse(view);
    f.eye = glm::vec3(inverseView[3]);
    f.right = glm::vec3(view[0][0], view[1][0], view[2][0]);
    f.up = glm::vec3(view[0][1], view[1][1], view[2][1]);
    f.forward = safeNormalize(-glm::vec3(view[0][2], view[1][2], view[2][2]));
    const float p33 = projection[3][3];
    f.orthographic = p33 != 0.0f || std::isnan(p33);
    f.toTarget = f.orthographic ? f.forward : safeNormalize(target.position - f.eye);
    f.planeAxis = planeAxis >= 1 && planeAxis <= 3 ? planeAxis : 0;
    const float size = gizmo().size;
    if (distanceScaled)
        f.scale = glm::length(target.position - f.eye) * size * 0.1f;
    else
        f.scale = (2.0f / projection[1][1]) * 0.2f * size;
    f.flags = flags;
    computeGizmoAxes(f);
    return f;
}

bool projectToScreen(const GizmoFrame &f, const glm::vec3 &p, glm::vec2 &pixel, float *depth)
{
    const glm::vec4 c = f.viewProjection * glm::vec4(p, 1.0f);
    if (std::abs(c.w) <= 1e-5f)
        return false;
    const GizmoContext &g = gizmo();
    pixel = glm::vec2((c.x / c.w + 1.0f) * 0.5f * static_cast<float>(g.width),
                      (1.0f - c.y / c.w) * 0.5f * static_cast<float>(g.height));
    if (depth)
        *depth = c.z / c.w;
    return true;
}

glm::vec3 unprojectScreenPoint(float x, float y, float depth, const glm::mat4 &inverseVp)
{
    const GizmoContext &g = gizmo();
    const glm::vec4 p =
        inverseVp * glm::vec4(x * 2.0f / static_cast<float>(g.width) - 1.0f,
                              1.0f - y * 2.0f / static_cast<float>(g.height), depth, 1.0f);
    return glm::vec3(p) / p.w;
}

struct Ray
{
    glm::vec3 origin;
    glm::vec3 direction;
};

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
    r.origin = orthographic ? at(-1.0f) : eye;
    return r;
}

// --- drawing ---------------------------------------------------------------

void pushLine(const glm::vec3 &a, const glm::vec3 &b, const glm::vec4 &c)
{
    gizmo().lines.push(a, c);
    gizmo().lines.push(b, c);
}

void pushTriangle(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, const glm::vec4 &col)
{
    gizmo().triangles.push(a, col);
    gizmo().triangles.push(b, col);
    gizmo().triangles.push(c, col);
}

void pushQuad(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, const glm::vec3 &d,
              const glm::vec4 &col)
{
    pushTriangle(a, b, c, col);
    pushTriangle(c, d, a, col);
}

void drawThickLine(const GizmoFrame &f, const glm::vec3 &a, const glm::vec3 &b,
                   const glm::vec4 &colour)
{
    const GizmoContext &g = gizmo();
    const float W = static_cast<float>(g.width), H = static_cast<float>(g.height);
    if (W > 0 && H > 0 && g.lineWidth > 1.0f) {
        const glm::vec4 ca = f.viewProjection * glm::vec4(a, 1.0f);
        const glm::vec4 cb = f.viewProjection * glm::vec4(b, 1.0f);
        if (std::abs(ca.w) >= 1e-6f && std::abs(cb.w) >= 1e-6f) {
            const float dx = ((ca.x / ca.w) * 0.5f + 0.5f) * W - ((cb.x / cb.w) * 0.5f + 0.5f) * W;
            const float dy = ((ca.y / ca.w) * 0.5f + 0.5f) * H - ((cb.y / cb.w) * 0.5f + 0.5f) * H;
            const float len = std::sqrt(dx * dx + dy * dy);
            if (len >= 0.001f) {
                const float h = g.lineWidth * 0.5f;
                const float nx = -dy / len * h * 2.0f / W, ny = dx / len * h * 2.0f / H;
                const glm::vec4 corners[4] = {cb + glm::vec4(nx * cb.w, ny * cb.w, 0, 0),
                                              ca + glm::vec4(nx * ca.w, ny * ca.w, 0, 0),
                                              ca - glm::vec4(nx * ca.w, ny * ca.w, 0, 0),
                                              cb - glm::vec4(nx * cb.w, ny * cb.w, 0, 0)};
                glm::vec3 w[4];
                bool ok = true;
                for (int i = 0; i < 4 && ok; ++i) {
                    const glm::vec4 p = f.inverseViewProjection * corners[i];
                    ok = std::abs(p.w) >= 1e-6f;
                    if (ok)
                        w[i] = glm::vec3(p) / p.w;
                }
                if (ok) {
                    pushQuad(w[0], w[1], w[2], w[3], colour);
                    pushQuad(w[3], w[2], w[1], w[0], colour);
                    return;
                }
            }
        }
    }
    pushLine(a, b, colour);
}

bool draggingTarget(const GizmoFrame &f)
{
    const GizmoContext &g = gizmo();
    return g.state != None && g.dragged == f.target;
}

void axisFrame(const GizmoFrame &f, int i, glm::vec3 &a, glm::vec3 &a1, glm::vec3 &a2)
{
    a = f.axes[i];
    a1 = f.axes[(i + 1) % 3];
    a2 = f.axes[(i + 2) % 3];
}

void drawTranslateArrow(const GizmoFrame &f, int i)
{
    const GizmoContext &g = gizmo();
    const bool rotateOnly = (f.flags & Rotate) && !(f.flags & (Translate | Scale));
    if (!rotateOnly && draggingTarget(f) && !(g.state == Translating && (g.mask & (1 << i))))
        return;
    glm::vec3 a, a1, a2;
    axisFrame(f, i, a, a1, a2);
    const glm::vec3 c = f.target->position;
    const float s = f.scale;
    const glm::vec3 e = c + a * 0.85f * s;
    const glm::vec4 colour = g.colour[i];
    if (!(f.flags & Scale))
        drawThickLine(f, c, e, colour);
    const float k = 0.1f * s;
    const glm::vec3 b0 = e - a1 * k * 0.5f - a2 * k * 0.5f, b1 = b0 + a1 * k, b2 = b1 + a2 * k,
                    b3 = b0 + a2 * k, t = e + a * 0.15f * s;
    pushTriangle(b0, b1, b2, colour);
    pushTriangle(b0, b2, b3, colour);
    pushTriangle(b0, t, b1, colour);
    pushTriangle(b1, t, b2, colour);
    pushTriangle(b2, t, b3, colour);
    pushTriangle(b3, t, b0, colour);
}

void drawScaleHandle(const GizmoFrame &f, int i)
{
    const GizmoContext &g = gizmo();
    if (draggingTarget(f) && !(g.state == Scaling && (g.mask & (1 << i))))
        return;
    glm::vec3 a, a1, a2;
    axisFrame(f, i, a, a1, a2);
    const glm::vec3 c = f.target->position;
    const float s = f.scale;
    const float gl = (f.flags & Translate) && (f.flags & Scale) ? s * 0.5f : s;
    const glm::vec3 e = c + a * 0.9f * gl;
    const glm::vec4 colour = g.colour[i];
    drawThickLine(f, c, e, colour);
    const float k = 0.1f * s;
    glm::vec3 p[8];
    p[0] = e - a1 * k * 0.5f - a2 * k * 0.5f;
    p[1] = p[0] + a1 * k;
    p[2] = p[1] + a2 * k;
    p[3] = p[0] + a2 * k;
    for (int j = 0; j < 4; ++j)
        p[4 + j] = p[j] + a * k;
    pushQuad(p[0], p[1], p[2], p[3], colour);
    pushQuad(p[4], p[5], p[6], p[7], colour);
    pushQuad(p[0], p[4], p[7], p[3], colour);
    pushQuad(p[1], p[5], p[6], p[2], colour);
    pushQuad(p[0], p[1], p[5], p[4], colour);
    pushQuad(p[2], p[6], p[7], p[3], colour);
}

void planeSquare(const GizmoFrame &f, int i, glm::vec3 q[4])
{
    glm::vec3 a, a1, a2;
    axisFrame(f, i, a, a1, a2);
    const glm::vec3 c = f.target->position;
    const float s = f.scale;
    q[0] = c + (a1 + a2) * 0.3f * s;
    q[1] = q[0] + a1 * 0.15f * s;
    q[2] = q[1] + a2 * 0.15f * s;
    q[3] = q[0] + a2 * 0.15f * s;
}

void drawPlaneHandle(const GizmoFrame &f, int i)
{
    if (draggingTarget(f))
        return;
    glm::vec3 q[4];
    planeSquare(f, i, q);
    const glm::vec4 colour = gizmo().colour[i];
    pushQuad(q[0], q[1], q[2], q[3], glm::vec4(glm::vec3(colour), colour.a * 0.5f));
    for (int j = 0; j < 4; ++j)
        drawThickLine(f, q[j], q[(j + 1) % 4], colour);
}

glm::vec3 ringPoint(const GizmoFrame &f, int i, float degrees)
{
    glm::vec3 a, a1, a2;
    axisFrame(f, i, a, a1, a2);
    const float t = degrees * kPi / 180.0f;
    return f.target->position + a2 * std::cos(t) * f.scale + a1 * std::sin(t) * f.scale;
}

void drawRotationRing(const GizmoFrame &f, int i)
{
    const GizmoContext &g = gizmo();
    if (draggingTarget(f) && !(g.state == Rotating && (g.mask & (1 << i))))
        return;
    for (int k = 0; k < 36; ++k)
        drawThickLine(f, ringPoint(f, i, 10.0f * k), ringPoint(f, i, 10.0f * (k + 1)), g.colour[i]);
}

void drawCentreCircle(const GizmoFrame &f)
{
    const glm::vec3 c = f.target->position;
    const float r = 0.1f * f.scale;
    auto p = [&](int k) {
        const float t = 15.0f * static_cast<float>(k) * kPi / 180.0f;
        return c + f.right * std::sin(t) * r + f.up * std::cos(t) * r;
    };
    for (int k = 0; k < 24; ++k)
        drawThickLine(f, p(k), p(k + 1), gizmo().centreColour);
}

void drawAxisLetters(const GizmoFrame &f)
{
    const glm::vec3 c = f.target->position;
    const float h = 0.0525f * f.scale;
    const glm::vec3 R = f.right * h, U = f.up * h;
    const glm::vec3 mx = c + f.axes[0] * 1.1f * f.scale;
    const glm::vec3 my = c + f.axes[1] * 1.1f * f.scale;
    const glm::vec3 mz = c + f.axes[2] * 1.1f * f.scale;
    const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0.270588f, 0.541176f, 0.949020f, 1.0f);
    drawThickLine(f, mx + R + U, mx - R - U, red);
    drawThickLine(f, mx - R + U, mx + R - U, red);
    drawThickLine(f, my - R + U, my, green);
    drawThickLine(f, my + R + U, my, green);
    drawThickLine(f, my - U, my, green);
    drawThickLine(f, mz + R - U, mz - R - U, blue);
    drawThickLine(f, mz + R + U, mz - R + U, blue);
    drawThickLine(f, mz + R + U, mz - R - U, blue);
}

void drawRotationArc(const GizmoFrame &f)
{
    const GizmoContext &g = gizmo();
    const auto &r = g.rotation;
    if (!r.hasPrevious)
        return;
    const glm::vec3 centre = g.start.position;
    const float T = std::clamp(r.angle, -2.0f * kPi, 2.0f * kPi);
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(T) * 32.0f)));
    auto arcPoint = [&](float phi) {
        const glm::quat q = glm::angleAxis(phi, r.axis);
        return centre + (q * r.startVector) * r.radius;
    };
    const glm::vec4 fill(1.0f, 0.85f, 0.18f, 0.24f), stroke(1.0f, 0.85f, 0.18f, 1.0f);
    if (std::abs(T) > 1e-6f) {
        for (int k = 0; k < n; ++k) {
            const glm::vec3 p0 = arcPoint(static_cast<float>(k) * T / n);
            const glm::vec3 p1 = arcPoint(static_cast<float>(k + 1) * T / n);
            pushTriangle(centre, p0, p1, fill);
            drawThickLine(f, p0, p1, stroke);
        }
    }
    drawThickLine(f, centre, arcPoint(0.0f), stroke);
    drawThickLine(f, centre, arcPoint(T), stroke);

    // The angle label, in pixels at the centre's depth.
    glm::vec2 sc;
    float depth = 0.0f;
    if (!projectToScreen(f, centre, sc, &depth))
        return;
    float degrees = r.angle * 57.29578f;
    if (std::abs(degrees) < 0.05f)
        degrees = 0.0f;
    char text[49];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(degrees));
    const float W = static_cast<float>(g.width), H = static_cast<float>(g.height);
    const float B = std::clamp(std::min(W, H) / 720.0f, 0.85f, 3.0f) * 1.4f;
    float advance = 0.0f;
    for (const char *ch = text; *ch; ++ch)
        advance += *ch == '.' ? 4.0f : 9.0f;
    const float boxW = (16.0f + advance) * B, boxH = 22.0f * B;
    const float bx = std::min(std::max(W - boxW, 0.0f), std::max(sc.x + 13.0f * B, 0.0f));
    const float by = std::min(std::max(H - boxH, 0.0f), std::max(sc.y + 15.0f * B, 0.0f));
    auto un = [&](float x, float y) {
        return unprojectScreenPoint(x, y, depth, f.inverseViewProjection);
    };
    pushQuad(un(bx, by), un(bx + boxW, by), un(bx + boxW, by + boxH), un(bx, by + boxH),
             glm::vec4(0.06f, 0.07f, 0.09f, 0.85f));
    auto stroke2d = [&](glm::vec2 p0, glm::vec2 p1) {
        const glm::vec2 d = p1 - p0;
        const float L = glm::length(d);
        if (L < 1e-6f)
            return;
        const glm::vec2 nrm = glm::vec2(-d.y, d.x) * 0.85f * B / L;
        pushQuad(un(p0.x + nrm.x, p0.y + nrm.y), un(p1.x + nrm.x, p1.y + nrm.y),
                 un(p1.x - nrm.x, p1.y - nrm.y), un(p0.x - nrm.x, p0.y - nrm.y), stroke);
    };
    static const int kSegments[7][4] = {{0, 0, 6, 0},  {6, 0, 6, 5}, {6, 5, 6, 10}, {0, 10, 6, 10},
                                        {0, 5, 0, 10}, {0, 0, 0, 5}, {0, 5, 6, 5}};
    static const int kDigits[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};
    float x = bx + 5.0f * B;
    const float y = by + 6.0f * B;
    for (const char *ch = text; *ch; ++ch) {
        if (*ch == '.') {
            stroke2d({x, y + 10.0f * B}, {x + B, y + 10.0f * B});
            x += 4.0f * B;
            continue;
        }
        const int mask = *ch >= '0' && *ch <= '9' ? kDigits[*ch - '0'] : (*ch == '-' ? 64 : 0);
        for (int bit = 0; bit < 7; ++bit) {
            if (mask & (1 << bit)) {
                const int *s = kSegments[bit];
                stroke2d({x + s[0] * B, y + s[1] * B}, {x + s[2] * B, y + s[3] * B});
            }
        }
        x += 9.0f * B;
    }
    for (int j = 0; j < 12; ++j) {
        const float t0 = static_cast<float>(j) * 2.0f * kPi / 12.0f;
        const float t1 = static_cast<float>(j + 1) * 2.0f * kPi / 12.0f;
        stroke2d({x + 2.0f * B * std::cos(t0), y + 2.0f * B * std::sin(t0)},
                 {x + 2.0f * B * std::cos(t1), y + 2.0f * B * std::sin(t1)});
    }
}

// --- hit tests -------------------------------------------------------------

bool rayBoxTest(const Ray &ray, const glm::vec3 &centre, const glm::vec3 axes[3],
                const glm::vec3 &half)
{
    const glm::vec3 o = ray.origin - centre;
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float oi = glm::dot(o, axes[i]);
        const float di = glm::dot(ray.direction, axes[i]);
        if (std::abs(di) < 1e-9f) {
            if (oi < -half[i] || oi > half[i])
                return false;
            continue;
        }
        float t0 = (-half[i] - oi) / di, t1 = (half[i] - oi) / di;
        if (t0 > t1)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
    }
    return tNear <= tFar && tFar >= 0.0f;
}

bool raySphereTest(const Ray &ray, const glm::vec3 &c, float r)
{
    const glm::vec3 oc = c - ray.origin;
    const float along = glm::dot(oc, ray.direction);
    return r * r - (glm::dot(oc, oc) - along * along) >= 0.0f;
}

bool rayTriangleTest(const Ray &ray, const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(ray.direction, e2);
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
    return rayTriangleTest(ray, q[0], q[1], q[3]) || rayTriangleTest(ray, q[1], q[2], q[3]);
}

bool ringHit(const GizmoFrame &f, const glm::vec2 &mouse, int i)
{
    const float tolerance = std::max(2.0f * gizmo().lineWidth, 6.0f);
    for (int k = 0; k < 36; ++k) {
        glm::vec2 p0, p1;
        if (!projectToScreen(f, ringPoint(f, i, 10.0f * k), p0, nullptr) ||
            !projectToScreen(f, ringPoint(f, i, 10.0f * (k + 1)), p1, nullptr))
            continue;
        const glm::vec2 d = p1 - p0;
        const float l2 = glm::dot(d, d);
        float dist;
        if (l2 <= 1e-5f) {
            dist = glm::length(mouse - p0);
        } else {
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

// --- dragging --------------------------------------------------------------

glm::vec3 dragPlanePoint(const GizmoFrame &f, const glm::vec2 &mouse)
{
    const Ray ray = screenRay(mouse, f.inverseViewProjection, f.orthographic, f.eye);
    const float den = glm::dot(ray.direction, f.forward);
    if (std::abs(den) > 1e-5f) {
        const float t = glm::dot(f.target->position - ray.origin, f.forward) / den;
        return ray.origin + ray.direction * t;
    }
    return f.target->position;
}

bool rotationVector(const glm::vec2 &mouse, glm::vec3 &v)
{
    const GizmoContext &g = gizmo();
    const auto &r = g.rotation;
    if (!std::isfinite(mouse.x) || !std::isfinite(mouse.y))
        return false;
    const glm::vec4 c = r.viewProjection * glm::vec4(g.start.position, 1.0f);
    if (std::abs(c.w) <= 1e-5f)
        return false;
    const glm::vec2 centre((c.x / c.w + 1.0f) * 0.5f * static_cast<float>(g.width),
                           (1.0f - c.y / c.w) * 0.5f * static_cast<float>(g.height));
    const glm::vec2 e = mouse - centre;
    if (glm::dot(e, e) < 16.0f)
        return false;
    if (r.edgeOn) {
        float theta = std::atan2(-e.y, e.x);
        if (r.viewDot < 0.0f)
            theta = -theta;
        v = r.perpendicular * std::cos(theta) +
            glm::cross(r.axis, r.perpendicular) * std::sin(theta);
        return true;
    }
    const Ray ray = screenRay(mouse, r.inverseViewProjection, r.orthographic, r.eye);
    const float den = glm::dot(ray.direction, r.axis);
    if (std::abs(den) < 1e-6f)
        return false;
    const float t = glm::dot(g.start.position - ray.origin, r.axis) / den;
    const glm::vec3 h = ray.origin + ray.direction * t - g.start.position;
    const float l = glm::length(h);
    if (!std::isfinite(l) || l < 1e-6f)
        return false;
    v = h / l;
    return true;
}

void beginRotation(const GizmoFrame &f, int i, const glm::vec2 &mouse)
{
    auto &r = gizmo().rotation;
    r = {};
    r.viewProjection = f.viewProjection;
    r.inverseViewProjection = f.inverseViewProjection;
    r.eye = f.eye;
    r.orthographic = f.orthographic;
    r.axis = safeNormalize(f.axes[i]);
    r.perpendicular = safeNormalize(f.axes[(i + 1) % 3]);
    r.radius = f.scale;
    r.viewDot = -glm::dot(f.toTarget, r.axis);
    r.edgeOn = std::abs(r.viewDot) <= 0.08f;
    glm::vec3 v;
    if (rotationVector(mouse, v)) {
        r.hasPrevious = true;
        r.startVector = v;
        r.previousVector = v;
    }
}

// Keeps a scale component away from zero on the side it came from.
float boundedScale(float value, float before)
{
    if (std::abs(value) >= kMinScale && std::isfinite(value))
        return value;
    return before < 0.0f ? -kMinScale : kMinScale;
}

void updateDrag(const GizmoFrame &f, bool mouseDown, const glm::vec2 &mouse)
{
    GizmoContext &g = gizmo();
    if (g.state == None) {
        if (!mouseDown)
            return;
        const Ray ray = screenRay(mouse, f.inverseViewProjection, f.orthographic, f.eye);
        int state = None, index = -1;
        if (f.flags & Scale) {
            if (f.planeAxis == 0 && centreHit(f, ray)) {
                state = Scaling;
                index = 6;
            }
            const float h = (f.flags & Translate) ? 0.25f * f.scale : 0.5f * f.scale;
            for (int i = 0; i < 3 && index < 0; ++i) {
                if (f.planeAxis != i + 1 && axisBoxHit(f, ray, i, h)) {
                    state = Scaling;
                    index = i;
                }
            }
        }
        if (index < 0 && (f.flags & Translate)) {
            if (f.planeAxis == 0 && centreHit(f, ray)) {
                state = Translating;
                index = 6;
            }
            for (int i = 0; i < 3 && index < 0; ++i) {
                if (f.planeAxis != i + 1 && axisBoxHit(f, ray, i, 0.5f * f.scale)) {
                    state = Translating;
                    index = i;
                } else if ((f.planeAxis == 0 || f.planeAxis == i + 1) && planeHit(f, ray, i)) {
                    state = Translating;
                    index = 3 + i;
                }
            }
        }
        if (index < 0 && (f.flags & Rotate)) {
            for (int i = 0; i < 3 && index < 0; ++i) {
                if ((f.planeAxis == 0 || f.planeAxis == i + 1) && ringHit(f, mouse, i)) {
                    state = Rotating;
                    index = i;
                }
            }
        }
        if (index < 0)
            return;
        static const int kMasks[7] = {1, 2, 4, 6, 5, 3, 7};
        g.state = state;
        g.mask = kMasks[index];
        g.dragged = f.target;
        g.start = *f.target;
        g.startPoint = dragPlanePoint(f, mouse);
        if (state == Rotating)
            beginRotation(f, index, mouse);
        return;
    }
    if (!mouseDown) {
        g.state = None;
        g.mask = 0;
        return;
    }
    Transform &t = *f.target;
    const glm::vec3 d = dragPlanePoint(f, mouse) - g.startPoint;
    if (g.state == Translating) {
        t.position = g.start.position;
        if (g.mask == 7) {
            t.position += f.right * glm::dot(d, f.right) / glm::dot(f.right, f.right) +
                          f.up * glm::dot(d, f.up) / glm::dot(f.up, f.up);
        } else {
            for (int k = 0; k < 3; ++k) {
                if (g.mask & (1 << k))
                    t.position +=
                        f.axes[k] * glm::dot(d, f.axes[k]) / glm::dot(f.axes[k], f.axes[k]);
            }
        }
    } else if (g.state == Scaling) {
        glm::vec3 s = g.start.scale;
        if (g.mask == 7) {
            s += glm::vec3(glm::dot(d, g.axis[0]) * 0.02f);
        } else if (g.uniformScale) {
            const int k = (g.mask & 2) ? 1 : ((g.mask & 4) ? 2 : 0);
            s += glm::vec3(glm::dot(d, g.axis[k]) * 0.02f);
        } else {
            for (int k = 0; k < 3; ++k) {
                if (g.mask & (1 << k))
                    s += g.axis[k] * (glm::dot(d, g.axis[k]) / glm::dot(g.axis[k], g.axis[k])) *
                         0.02f;
            }
        }
        for (int k = 0; k < 3; ++k)
            t.scale[k] = boundedScale(s[k], g.start.scale[k]);
    } else if (g.state == Rotating) {
        auto &r = g.rotation;
        glm::vec3 v;
        if (!rotationVector(mouse, v))
            return;
        if (r.hasPrevious)
            r.angle += std::atan2(glm::dot(glm::cross(r.previousVector, v), r.axis),
                                  glm::dot(r.previousVector, v));
        else
            r.startVector = v;
        r.previousVector = v;
        r.hasPrevious = true;
        const glm::quat q = glm::angleAxis(r.angle, r.axis) * g.start.rotation;
        const float l = glm::length(q);
        t.rotation = l > 0.0f ? q / l : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
}

bool viewportMissing()
{
    if (gizmo().width != 0)
        return false;
    std::printf("set viewport size first: SetViewportSize");
    std::fflush(stdout);
    return true;
}

} // namespace

void SetViewportSize(int width, int height)
{
    gizmo().width = std::max(0, width);
    gizmo().height = std::max(0, height);
}

void SetGizmoSize(float size)
{
    gizmo().size = std::max(0.0f, size);
}

void SetLineWidth(float width)
{
    gizmo().lineWidth = std::max(0.0f, width);
}

void SetUniformScale(bool on)
{
    gizmo().uniformScale = on;
}

void SetAxisSignX(bool positive)
{
    signAxis(gizmo().axis[0], positive);
}

void SetAxisSignY(bool positive)
{
    signAxis(gizmo().axis[1], positive);
}

void SetAxisSignZ(bool positive)
{
    signAxis(gizmo().axis[2], positive);
}

void SetAxisDirections(const glm::vec3 &x, const glm::vec3 &y, const glm::vec3 &z)
{
    gizmo().axis[0] = safeNormalize(x);
    gizmo().axis[1] = safeNormalize(y);
    gizmo().axis[2] = safeNormalize(z);
}

void SetAxisColors(const glm::vec4 &x, const glm::vec4 &y, const glm::vec4 &z,
                   const glm::vec4 &centre)
{
    gizmo().colour[0] = x;
    gizmo().colour[1] = y;
    gizmo().colour[2] = z;
    gizmo().centreColour = centre;
}

bool Manipulate(const glm::mat4 &view, const glm::mat4 &projection, bool mouseDown,
                const glm::vec2 &mouse, int flags, Transform &target, int planeAxis,
                bool distanceScaled)
{
    if (flags == 0)
        return false;
    if (viewportMissing())
        return false;
    GizmoContext &g = gizmo();
    if ((flags & Scale) && (flags & WorldScale)) {
        bool result = false;
        const int rest = flags & ~(Scale | WorldScale);
        if (rest & (Translate | Rotate))
            result = Manipulate(view, projection, mouseDown, mouse, rest, target, planeAxis,
                                distanceScaled);
        Transform &tmp = g.worldScaleTarget;
        tmp.position = target.position;
        tmp.scale = target.scale;
        tmp.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        const int scaleFlags = (flags & ~(Translate | Rotate | ViewAxes | WorldScale)) | Scale;
        if (Manipulate(view, projection, mouseDown, mouse, scaleFlags, tmp, planeAxis,
                       distanceScaled)) {
            target.scale = tmp.scale;
            return true;
        }
        return result;
    }
    const GizmoFrame f = buildFrame(view, projection, target, flags, planeAxis, distanceScaled);
    for (int i = 0; i < 3; ++i) {
        if (f.planeAxis != i + 1) {
            if ((flags & Translate) || ((flags & Rotate) && !(flags & Scale)))
                drawTranslateArrow(f, i);
            if (flags & Scale)
                drawScaleHandle(f, i);
        }
        if (f.planeAxis == 0 || f.planeAxis == i + 1) {
            if (flags & Translate)
                drawPlaneHandle(f, i);
            if (flags & Rotate)
                drawRotationRing(f, i);
        }
    }
    if (f.planeAxis == 0) {
        if (flags & (Translate | Scale)) {
            drawCentreCircle(f);
            drawAxisLetters(f);
        } else if (flags & Rotate) {
            drawAxisLetters(f);
        }
    }
    if (g.state == None || g.dragged == &target)
        updateDrag(f, mouseDown, mouse);
    if ((flags & Rotate) && g.state == Rotating && g.dragged == &target)
        drawRotationArc(f);
    return g.state != None && g.dragged == &target;
}

bool IsOver(const glm::mat4 &view, const glm::mat4 &projection, bool mouseDown,
            const glm::vec2 &mouse, int flags, Transform &target, int planeAxis,
            bool distanceScaled)
{
    if (viewportMissing())
        return false;
    GizmoContext &g = gizmo();
    if ((flags & Scale) && (flags & WorldScale)) {
        const int rest = flags & ~(Scale | WorldScale);
        if ((rest & (Translate | Rotate)) &&
            IsOver(view, projection, mouseDown, mouse, rest, target, planeAxis, distanceScaled))
            return true;
        Transform &tmp = g.worldScaleTarget;
        tmp.position = target.position;
        tmp.scale = target.scale;
        tmp.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        const int scaleFlags = (flags & ~(Translate | Rotate | ViewAxes | WorldScale)) | Scale;
        return IsOver(view, projection, mouseDown, mouse, scaleFlags, tmp, planeAxis,
                      distanceScaled);
    }
    const GizmoFrame f = buildFrame(view, projection, target, flags, planeAxis, false);
    const Ray ray = screenRay(mouse, f.inverseViewProjection, f.orthographic, f.eye);
    for (int i = 0; i < 3; ++i) {
        if (f.planeAxis != i + 1) {
            if ((flags & Translate) && axisBoxHit(f, ray, i, 0.5f * f.scale))
                return true;
            const float h = (flags & Translate) ? 0.25f * f.scale : 0.5f * f.scale;
            if ((flags & Scale) && axisBoxHit(f, ray, i, h))
                return true;
        }
        if (f.planeAxis == 0 || f.planeAxis == i + 1) {
            if ((flags & Rotate) && ringHit(f, mouse, i))
                return true;
            if ((flags & Translate) && planeHit(f, ray, i))
                return true;
        }
    }
    if (f.planeAxis != 0)
        return false;
    return centreHit(f, ray);
}

bool IsUsing()
{
    return gizmo().state != None;
}

bool IsTranslating()
{
    return gizmo().state == Translating;
}

bool IsScaling()
{
    return gizmo().state == Scaling;
}

bool IsRotating()
{
    return gizmo().state == Rotating;
}

Status GetStatus()
{
    const GizmoContext &g = gizmo();
    Status s;
    s.viewportWidth = g.width;
    s.viewportHeight = g.height;
    s.size = g.size;
    s.lineWidth = g.lineWidth;
    s.axisX = g.axis[0];
    s.axisY = g.axis[1];
    s.axisZ = g.axis[2];
    s.lineVertices = static_cast<unsigned int>(g.lines.vertices.size());
    s.triangleVertices = static_cast<unsigned int>(g.triangles.vertices.size());
    s.dragState = g.state;
    s.axisMask = g.mask;
    s.rotationAngle = g.rotation.angle;
    return s;
}

void ResetContext()
{
    GizmoContext &g = gizmo();
    std::unique_ptr<ShaderProgram> program = std::move(g.program);
    const unsigned int buffers[4] = {g.lines.buffer, g.lines.vao, g.triangles.buffer,
                                     g.triangles.vao};
    g = GizmoContext();
    g.program = std::move(program);
    g.lines.buffer = buffers[0];
    g.lines.vao = buffers[1];
    g.triangles.buffer = buffers[2];
    g.triangles.vao = buffers[3];
}

glm::mat4 toMatrix(const Transform &t)
{
    return glm::translate(glm::mat4(1.0f), t.position) * glm::mat4_cast(t.rotation) *
           glm::scale(glm::mat4(1.0f), t.scale);
}

Transform relativeTransform(const Transform &t, const Transform &frame)
{
    glm::vec3 fs = frame.scale;
    for (int k = 0; k < 3; ++k)
        fs[k] = boundedScale(fs[k], fs[k]);
    const float l2 = glm::dot(frame.rotation, frame.rotation);
    const glm::quat inverse =
        l2 > 0.0f ? glm::conjugate(frame.rotation) / l2 : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    Transform r;
    r.scale = t.scale / fs;
    r.rotation = inverse * t.rotation;
    r.position = inverse * ((t.position - frame.position) / fs);
    return r;
}

Transform composeTransforms(const Transform &parent, const Transform &child)
{
    Transform r;
    r.scale = parent.scale * child.scale;
    r.rotation = parent.rotation * child.rotation;
    r.position = parent.position + parent.rotation * (parent.scale * child.position);
    return r;
}

} // namespace TransformGizmo
