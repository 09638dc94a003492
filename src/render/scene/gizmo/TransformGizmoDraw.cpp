// Drawing the handles, the rotation arc and its angle label into the
// context's line and triangle batches.

#include "internal/GizmoFrame.h"

#include "../../internal/GizmoContext.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace TransformGizmo {

using fenrik::render::internal::gizmo;
using fenrik::render::internal::GizmoContext;

namespace {

using detail::GizmoFrame;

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

// The corners must go around the outline in order, because the two triangles share the diagonal
// from a to c.
void pushQuad(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, const glm::vec3 &d,
              const glm::vec4 &col)
{
    pushTriangle(a, b, c, col);
    pushTriangle(c, d, a, col);
}

// Draws a line of constant pixel width as a quad: both ends go to clip space, are shifted sideways
// by half the width and go back to world space. It falls back to a one-pixel line when there is no
// viewport, the width is 1 or less, the ends nearly coincide on screen, or a w is too close to
// zero to divide by.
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
                // The unit normal of the line on screen, times half the width in pixels, in
                // normalised device units that span 2 across the view. For a vertical line, width
                // 2.5 and an 800 pixel view, nx is 1.25 * 2 / 800 = 0.003125 in magnitude.
                const float nx = -dy / len * h * 2.0f / W, ny = dx / len * h * 2.0f / H;
                // Multiplying by each end's own w cancels the later perspective divide, so the
                // near and the far end come out equally wide.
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
                    // Pushed in both windings, so one thick line costs 12 triangle vertices and a
                    // full rotation ring 36 * 12 = 432 of the batch's capacity.
                    pushQuad(w[0], w[1], w[2], w[3], colour);
                    pushQuad(w[3], w[2], w[1], w[0], colour);
                    return;
                }
            }
        }
    }
    pushLine(a, b, colour);
}

// The state has to be checked as well, because the dragged pointer outlives the drag.
bool draggingTarget(const GizmoFrame &f)
{
    const GizmoContext &g = gizmo();
    return g.state != None && g.dragged == f.target;
}

} // namespace

namespace detail {

// During a drag of this target only the arrows being translated along stay visible. In a
// rotate-only gizmo the arrows merely mark the axes, so they stay during the drag too.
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
    // The shaft ends at 0.85 of the gizmo's scale and the head adds 0.15, so the tip lies exactly
    // one scale from the centre.
    const glm::vec3 e = c + a * 0.85f * s;
    const glm::vec4 colour = g.colour[i];
    // With Scale set, drawScaleHandle draws a shaft on this axis, so only the head is added here.
    if (!(f.flags & Scale))
        drawThickLine(f, c, e, colour);
    const float k = 0.1f * s;
    // b0 to b3 are the corners of a square with side 0.1 of the scale, centred on the end of the
    // shaft, and t is the tip of the pyramid above it.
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
    // Beside translate arrows the handle is halved to stay clear of their heads: the shaft ends at
    // 0.45 of the scale and the cube at 0.55, against 0.9 and 1.0 when scaling stands alone.
    const float gl = (f.flags & Translate) && (f.flags & Scale) ? s * 0.5f : s;
    const glm::vec3 e = c + a * 0.9f * gl;
    const glm::vec4 colour = g.colour[i];
    drawThickLine(f, c, e, colour);
    const float k = 0.1f * s;
    // Points 0 to 3 are the cube's face at the end of the shaft, and 4 to 7 the same corners moved
    // outwards by one edge length.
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

// Hidden during every drag of this target, even one along the plane itself, where the arrows of
// the two moving axes remain.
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

// 36 chords of 10 degrees close the circle. While this target is being rotated only the turning
// ring is drawn; its other drags hide all three.
void drawRotationRing(const GizmoFrame &f, int i)
{
    const GizmoContext &g = gizmo();
    if (draggingTarget(f) && !(g.state == Rotating && (g.mask & (1 << i))))
        return;
    for (int k = 0; k < 36; ++k)
        drawThickLine(f, ringPoint(f, i, 10.0f * k), ringPoint(f, i, 10.0f * (k + 1)), g.colour[i]);
}

// Built from the view's right and up vectors, so it faces the viewer however the target is turned;
// 24 steps of 15 degrees close it.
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

// Strokes for X, Y and Z, placed at 1.1 of the scale so that they sit just beyond the arrow tips
// at 1.0. Offsets along right and up keep them upright and readable from any side.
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

// Draws the swept sector, its two edges and the angle in degrees next to the centre. Until the
// drag has found a usable mouse direction there is no start vector, and nothing is drawn.
void drawRotationArc(const GizmoFrame &f)
{
    const GizmoContext &g = gizmo();
    const auto &r = g.rotation;
    if (!r.hasPrevious)
        return;
    const glm::vec3 centre = g.start.position;
    // The sector stops at one full turn so that it does not paint over itself, while the label
    // uses the unclamped angle: after 450 degrees the circle is full and the text reads 450.0.
    const float T = std::clamp(r.angle, -2.0f * kPi, 2.0f * kPi);
    // 32 segments per radian: a quarter turn gives ceil(50.27) = 51 and a full turn 202. The
    // minimum of 1 keeps the divisions by n valid.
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
    // Snapping to zero avoids the text "-0.0", which a value such as -0.04 would print.
    if (std::abs(degrees) < 0.05f)
        degrees = 0.0f;
    char text[49];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(degrees));
    const float W = static_cast<float>(g.width), H = static_cast<float>(g.height);
    // Label scale follows the shorter side of the view: 1080 pixels give 1.5 * 1.4 = 2.1. The
    // clamp keeps the text legible in small views and bounded in large ones.
    const float B = std::clamp(std::min(W, H) / 720.0f, 0.85f, 3.0f) * 1.4f;
    float advance = 0.0f;
    // These widths must match the steps of x in the drawing loop below, or the box will not fit
    // its text: "90.0" takes 3 * 9 + 4 = 31 units.
    for (const char *ch = text; *ch; ++ch)
        advance += *ch == '.' ? 4.0f : 9.0f;
    const float boxW = (16.0f + advance) * B, boxH = 22.0f * B;
    // The box sits right of and below the centre and is pushed back inside the view near its
    // edges. If the box is larger than the view, the limit becomes 0 and its left or top edge
    // stays visible.
    const float bx = std::min(std::max(W - boxW, 0.0f), std::max(sc.x + 13.0f * B, 0.0f));
    const float by = std::min(std::max(H - boxH, 0.0f), std::max(sc.y + 15.0f * B, 0.0f));
    // The batches hold world positions, so pixel positions are unprojected at the centre's depth;
    // drawing with the same camera brings them back to the same pixels.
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
        // Half of the stroke's thickness to each side, so strokes are 1.7 * B pixels wide.
        const glm::vec2 nrm = glm::vec2(-d.y, d.x) * 0.85f * B / L;
        pushQuad(un(p0.x + nrm.x, p0.y + nrm.y), un(p1.x + nrm.x, p1.y + nrm.y),
                 un(p1.x - nrm.x, p1.y - nrm.y), un(p0.x - nrm.x, p0.y - nrm.y), stroke);
    };
    // Seven strokes in a cell 6 wide and 10 high, y downwards, each as x0, y0, x1, y1. Their order
    // fixes the bits of kDigits: the digit 1 has mask 6, bits 1 and 2, which are the two
    // right-hand strokes. The minus sign's 64 is bit 6, the middle stroke.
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
    // A small ring of 12 chords at the top of the line right after the last digit, as the degree
    // sign; the box's 16 spare units leave room for it.
    for (int j = 0; j < 12; ++j) {
        const float t0 = static_cast<float>(j) * 2.0f * kPi / 12.0f;
        const float t1 = static_cast<float>(j + 1) * 2.0f * kPi / 12.0f;
        stroke2d({x + 2.0f * B * std::cos(t0), y + 2.0f * B * std::sin(t0)},
                 {x + 2.0f * B * std::cos(t1), y + 2.0f * B * std::sin(t1)});
    }
}

} // namespace detail

} // namespace TransformGizmo
