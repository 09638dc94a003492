// The context, its settings and the two entry points; the frame and hit
// tests are in TransformGizmoFrame.cpp, the drawing in TransformGizmoDraw.cpp
// and the dragging in TransformGizmoDrag.cpp.

#include "TransformGizmo.h"

#include "internal/GizmoFrame.h"

#include "../../core/ShaderProgram.h"
#include "../../internal/GizmoContext.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fenrik::render::internal {

// A full batch drops the vertex silently: with a capacity of 10 and 10 stored, 10 + 1 > 10 and
// nothing is added. Later handles of that frame then go missing until Flush clears the batch.
void VertexBatch::push(const glm::vec3 &p, const glm::vec4 &c)
{
    if (vertices.size() + 1 > capacity)
        return;
    vertices.push_back(GizmoVertex{p.x, p.y, p.z, c.r, c.g, c.b, c.a});
}

// Built on the first call and shared by the settings, the drag, the drawing and the GL side, so a
// setting holds for all targets.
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

using namespace detail;

// Sets the sign instead of flipping it, so repeated calls with the same argument change nothing:
// (1, 0, 0) with false becomes (-1, 0, 0) and stays so.
void signAxis(glm::vec3 &axis, bool positive)
{
    for (int i = 0; i < 3; ++i)
        axis[i] = positive ? std::abs(axis[i]) : -std::abs(axis[i]);
}

// A width of zero, which is also what SetViewportSize makes of a negative one, stops both entry
// points before any pixel maths. The message has no newline, so it is flushed by hand to appear at
// once.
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

void SetAxisSignZ(bool positive)
{
    signAxis(gizmo().axis[2], positive);
}

// Draws first and drags second, so the handles show the target as it stood before this call's
// mouse movement, while the rotation arc, drawn last, already has the new angle. On the call that
// sees the button released the result is false.
bool Manipulate(const glm::mat4 &view, const glm::mat4 &projection, bool mouseDown,
                const glm::vec2 &mouse, int flags, Transform &target, int planeAxis,
                bool distanceScaled)
{
    if (flags == 0)
        return false;
    if (viewportMissing())
        return false;
    GizmoContext &g = gizmo();
    // World-axis scaling runs as a second pass on an unrotated copy, while translation and
    // rotation act on the target itself. With flags 47 (all but ViewAxes) the first pass gets 11
    // (Translate, Rotate, LocalAxes) and the second 12 (Scale, LocalAxes). Neither carries Scale
    // together with WorldScale, so the recursion goes one level deep.
    if ((flags & Scale) && (flags & WorldScale)) {
        bool result = false;
        const int rest = flags & ~(Scale | WorldScale);
        if (rest & (Translate | Rotate))
            result = Manipulate(view, projection, mouseDown, mouse, rest, target, planeAxis,
                                distanceScaled);
        // The copy lives in the context because a drag recognises its target by address; a local
        // variable could not be matched reliably from one frame to the next.
        Transform &tmp = g.worldScaleTarget;
        tmp.position = target.position;
        tmp.scale = target.scale;
        tmp.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        const int scaleFlags = (flags & ~(Translate | Rotate | ViewAxes | WorldScale)) | Scale;
        if (Manipulate(view, projection, mouseDown, mouse, scaleFlags, tmp, planeAxis,
                       distanceScaled)) {
            // Only the scale is taken back, since the copy's identity rotation must not overwrite
            // the target's own.
            target.scale = tmp.scale;
            return true;
        }
        return result;
    }
    const GizmoFrame f = buildFrame(view, projection, target, flags, planeAxis, distanceScaled);
    for (int i = 0; i < 3; ++i) {
        // A planeAxis of 0 shows everything; 1 to 3 names the axis normal to the working plane.
        // For 3, arrows and scale handles appear for axes 0 and 1 only, and the plane handle and
        // ring for axis 2 only.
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
    // While one target is dragged, calls for other targets still draw but may neither start a drag
    // nor end the running one.
    if (g.state == None || g.dragged == &target)
        updateDrag(f, mouseDown, mouse);
    if ((flags & Rotate) && g.state == Rotating && g.dragged == &target)
        drawRotationArc(f);
    return g.state != None && g.dragged == &target;
}

// Tests the handles without drawing them or touching the drag state, so it may be called between
// Manipulate calls. With Scale and WorldScale it splits the work into the same two passes.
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
            // Beside translate arrows the scale handles are half as long, so their hit box is
            // halved too; updateDrag uses the same two values, and they must change together.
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

// The vertex counts cover what was pushed since the last Flush and read zero right after it.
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

// The program and the GL names are carried across the reset, because the fresh context would
// otherwise lose them and InitRenderer would have to run again. Moving the program out first keeps
// the assignment from destroying it.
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

Transform relativeTransform(const Transform &t, const Transform &frame)
{
    glm::vec3 fs = frame.scale;
    // Bounding the frame's scale first keeps the divisions below away from zero.
    for (int k = 0; k < 3; ++k)
        fs[k] = boundedScale(fs[k], fs[k]);
    // Conjugate over squared length is the inverse of a quaternion of any length; a zero
    // quaternion has none and counts as no rotation.
    const float l2 = glm::dot(frame.rotation, frame.rotation);
    const glm::quat inverse =
        l2 > 0.0f ? glm::conjugate(frame.rotation) / l2 : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    Transform r;
    r.scale = t.scale / fs;
    r.rotation = inverse * t.rotation;
    r.position = inverse * ((t.position - frame.position) / fs);
    return r;
}

// The child's position is scaled, then turned, then moved by the parent. With a parent at (5, 0,
// 0), scale 2, turned 90 degrees about Z, a child at (1, 0, 0) lands at (5, 2, 0). Scales multiply
// per component, so an uneven parent scale over a rotated child yields no shear.
Transform composeTransforms(const Transform &parent, const Transform &child)
{
    Transform r;
    r.scale = parent.scale * child.scale;
    r.rotation = parent.rotation * child.rotation;
    r.position = parent.position + parent.rotation * (parent.scale * child.position);
    return r;
}

} // namespace TransformGizmo
