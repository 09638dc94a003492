/*
 * Holds an orbiting camera and turns mouse input into changes of its pose. onButton sets flags
 * from the position that onMouseMove last stored, and onMouseMove then applies orbit, pan and zoom
 * to the distance between the last and the current cursor position. In perspective, panning and
 * zooming move the eye; in the orthographic view they change the box left, right, top and bottom.
 * Matrices, rays and frustum shapes are computed anew from this state on each call. The home
 * values remember the fitted box, to which resetView returns and against which resize measures
 * zoom and offset.
 */
#include "Camera.h"

#include "internal/Log.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Compared with squared lengths, so it stands for an axis shorter than about 0.00001.
constexpr float kDegenerateAxis = 1e-10f;
// The pointer may move by less than this on each axis between press and release: 2 pixels still
// make a click, 3 do not.
constexpr int kClickPixels = 3;
constexpr float kCubeSize = 128.0f;
constexpr float kCubeBottomMargin = 50.0f;

// Guards each normalize of a cross product in orbit(). The finite test is needed because NaN
// compares false with everything and would pass as a usable axis.
bool degenerate(float squaredLength)
{
    return !std::isfinite(squaredLength) || squaredLength < kDegenerateAxis;
}

// Ray from the origin along direction, hit with the plane coordinate[axis] = 0;
// the origin of the world when the ray runs parallel or points away.
glm::vec3 hitAxisPlane(const CameraRay &ray, int axis)
{
    if (std::fabs(ray.direction[axis]) < 1e-5f)
        return glm::vec3(0.0f);
    // Solves origin + t * direction = 0 for the one coordinate. From height 100 with a direction
    // component of -0.5, t is 200. A negative t means the plane lies behind the origin.
    const float t = -ray.origin[axis] / ray.direction[axis];
    if (t < 0.0f)
        return glm::vec3(0.0f);
    return ray.origin + ray.direction * t;
}

} // namespace

FrustumPlane FrustumPlane::through(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    // The order of the points decides which way the normal faces, by the right-hand rule. The
    // three points must not lie on one line, as a zero cross product has no direction to
    // normalise.
    return FrustumPlane{a, glm::normalize(glm::cross(b - a, c - a))};
}

// Sizes are raised to at least 1 because the projection and the cursor mappings divide by them.
// The starting pose is kept a second time as the home pose.
Camera::Camera(int viewportWidth, int viewportHeight, bool perspectiveProjection,
               const glm::vec3 &eyePosition, const glm::vec3 &targetPosition,
               const glm::vec3 &upVector)
    : width(static_cast<float>(std::max(viewportWidth, 1))),
      height(static_cast<float>(std::max(viewportHeight, 1))), eye(eyePosition),
      target(targetPosition), up(upVector), homeEye(eyePosition), homeTarget(targetPosition),
      homeUp(upVector), perspective(perspectiveProjection)
{
    // The box spans half the viewport size in world units, centred on 0: a width of 800 pixels
    // gives -200 to 200, or two pixels per unit.
    left = homeLeft = -width / 4.0f;
    right = homeRight = width / 4.0f;
    top = homeTop = height / 4.0f;
    bottom = homeBottom = -height / 4.0f;
}

glm::mat4 Camera::projectionMatrix() const
{
    // glm indexes columns first, so m[3][0] is the x translation. Entries not set below have to be
    // zero.
    glm::mat4 m(0.0f);
    if (perspective) {
        const float aspect = width / height;
        const float t = std::tan(kHalfFieldOfView);
        m[0][0] = 1.0f / (t * aspect);
        m[1][1] = 1.0f / t;
        m[2][2] = -(zFar + zNear) / (zFar - zNear);
        // Puts the negated eye-space depth into w; the later division by w makes distant things
        // smaller.
        m[2][3] = -1.0f;
        m[3][2] = -2.0f * zFar * zNear / (zFar - zNear);
        return m;
    }
    // A fixed depth scale: eye-space depths from -2000 to 2000 stay visible
    // whatever the zoom.
    m[0][0] = 2.0f / (right - left);
    m[1][1] = 2.0f / (top - bottom);
    m[2][2] = -0.0005f;
    // Moves the middle of the box to 0. For left 100 and right 300 the scale is 0.01 and this is
    // -2, so x = 200 lands on 0.
    m[3][0] = -(right + left) / (right - left);
    m[3][1] = -(top + bottom) / (top - bottom);
    m[3][2] = -0.0f;
    m[3][3] = 1.0f;
    return m;
}

glm::mat4 Camera::viewMatrix() const
{
    // Built on each call, so a change to eye, target or up takes effect at once. up need not be
    // perpendicular to the line of sight, but it must not be parallel to it.
    return glm::lookAt(eye, target, up);
}

CameraRay Camera::rayThroughPoint(float ndcX, float ndcY) const
{
    const glm::mat4 view = viewMatrix();
    const glm::mat4 projection = projectionMatrix();
    if (perspective) {
        glm::vec4 p = glm::inverse(projection) * glm::vec4(ndcX, ndcY, -1.0f, 1.0f);
        // With w = 0 the vector is a direction and the inverse view only rotates it; with w = 1
        // the eye's position would be mixed in.
        p.z = -1.0f;
        p.w = 0.0f;
        const glm::vec3 direction = glm::normalize(glm::vec3(glm::inverse(view) * p));
        return CameraRay{eye, direction};
    }
    const glm::vec3 window(static_cast<float>(curX), height - 1.0f - static_cast<float>(curY),
                           0.5f);
    const glm::vec3 origin =
        glm::unProject(window, view, projection, glm::vec4(0.0f, 0.0f, width, height));
    // Orthographic rays are parallel: they differ in origin, and the direction is the line of
    // sight.
    return CameraRay{origin, glm::normalize(target - eye)};
}

bool Camera::insideCube(int x, int y) const
{
    const float fx = static_cast<float>(x);
    // Cursor rows count from the top, while the cube's rectangle counts from the bottom. In an 800
    // x 600 window with the cube at (671, 50) and 128 wide, the hits are x 672 to 798 and rows 422
    // to 548; the border itself is outside.
    const float fy = height - 1.0f - static_cast<float>(y);
    return fx > cubeViewport.x && fx < cubeViewport.x + cubeViewport.z && fy > cubeViewport.y &&
           fy < cubeViewport.y + cubeViewport.w;
}

bool Camera::mirrored() const
{
    // Without a callback the axes count as not mirrored.
    return axisMirrored && axisMirrored();
}

// Action 0 is a release, 1 a press; other values count as held. The event brings no position of
// its own, so onMouseMove must have reported the pointer before the press for the cube test and
// the click test to use the right place.
void Camera::onButton(int button, int action, bool shift, bool control, bool alt)
{
    Q_UNUSED(control)
    clicked = false;
    if (button == 0) {
        // Has to be read before the next line overwrites leftPressedInRegion. It makes the next
        // move start from where the pointer then is, so the view does not jump by the distance
        // travelled since the last known position.
        resyncLast = !leftPressedInRegion && action != 0;
        // Set for any press at first; the branch for action 1 then narrows it to presses inside
        // the cube.
        leftPressedInRegion = leftDown = action != 0;
        if (action == 1) {
            pressX = eventX;
            pressY = eventY;
            leftPressedInRegion = leftPressedInRegion && insideCube(eventX, eventY);
        } else if (action == 0) {
            clicked = std::abs(pressX - eventX) < kClickPixels &&
                      std::abs(pressY - eventY) < kClickPixels;
        }
    }
    // Cleared on each button event, so a zoom flag lasts only until the next one. The zoom itself
    // is carried out by onMouseMove.
    zoomingIn = zoomingOut = false;
    if (button == 1) {
        if (shift)
            rotating = action != 0;
        else
            panning = action != 0;
    } else if (button == 5) {
        rotating = action != 0;
    } else if (button == 6) {
        if (alt)
            zoomingOut = true;
        else
            zoomingIn = true;
    } else if (button == 0) {
        // A left press on the cube starts a rotation. Outside the cube it ends one, unless shift
        // is held, in which case the flag stays as it was.
        if (insideCube(eventX, eventY))
            rotating = action != 0;
        else if (!shift)
            rotating = false;
    }
    // Comes last so that a release of any button overrides the flags set above and ends all
    // movements together.
    if (action == 0)
        rotating = panning = zoomingIn = zoomingOut = false;
}

void Camera::onMouseMove(int x, int y)
{
    eventX = x;
    eventY = y;
    // Once the pointer has been inside the cube during a press that began there, the drag goes on
    // even after it leaves the cube; only the end of the press resets it.
    if (leftPressedInRegion) {
        if (insideCube(x, y))
            dragStartedInRegion = true;
    } else {
        dragStartedInRegion = false;
    }
    if (dragStartedInRegion)
        rotating = true;
    curX = x;
    curY = y;
    // Gives this move a length of zero, so orbit() returns at once and pan() shifts by nothing.
    if (resyncLast) {
        lastX = x;
        lastY = y;
        resyncLast = false;
    }
    // orbit() brings lastX and lastY up to the cursor, so when both flags are set pan() finds no
    // distance left and rotation wins.
    if (rotating)
        orbit();
    if (panning)
        pan();
    if (zoomingIn)
        zoom(true);
    if (zoomingOut)
        zoom(false);
    // Done for moves without an active flag too; otherwise the next drag would start with a leap.
    lastX = curX;
    lastY = curY;
}

glm::vec3 Camera::projectToTrackball(float x, float y) const
{
    // Maps the cube's rectangle to -1 to 1 on both axes, with v pointing up. For a cube at x = 671
    // and 128 wide, pixel 735 gives u = 0.
    const double u = (static_cast<double>(x) - cubeViewport.x) / cubeViewport.z * 2.0 - 1.0;
    const double v =
        ((static_cast<double>(height) - 1.0 - y) - cubeViewport.y) / cubeViewport.w * 2.0 - 1.0;
    const double d = u * u + v * v;
    // Points within the unit circle are lifted onto the half sphere facing the viewer, the centre
    // becoming (0, 0, 1). Points outside are pulled to the rim: (1, 1) becomes about (0.71, 0.71,
    // 0).
    if (d <= 1.0)
        return glm::vec3(static_cast<float>(u), static_cast<float>(v),
                         static_cast<float>(std::sqrt(1.0 - d)));
    return glm::normalize(glm::vec3(static_cast<float>(u), static_cast<float>(v), 0.0f));
}

void Camera::rotateAboutPivot(const glm::mat4 &rotation)
{
    // Keeps the rotation part only. Callers may pass a product with the view matrix and its
    // inverse; its translation is dropped here, and the turn happens about pivot instead.
    const glm::mat3 r(rotation);
    target = r * (target - pivot) + pivot;
    eye = r * (eye - pivot) + pivot;
    // Normalised on each step so that rounding does not slowly change the length of up over a long
    // drag.
    up = glm::normalize(r * up);
}

void Camera::orbit()
{
    if (curX == lastX && curY == lastY)
        return;
    const bool inRegion = insideCube(curX, curY);
    // One pixel is 0.01 radian, so 50 pixels turn by half a radian, about 29 degrees.
    float h = static_cast<float>(curX - lastX) * 0.01f;
    const float v = static_cast<float>(curY - lastY) * 0.01f;
    const bool isMirrored = mirrored();
    if (isMirrored)
        h = -h;
    // Equal movement on both axes counts as vertical.
    const bool verticalDominant = std::fabs(h) <= std::fabs(v);
    if (inRegion) {
        const glm::mat4 view = viewMatrix();
        const glm::mat4 inverseView = glm::inverse(view);
        if (turntable && !verticalDominant) {
            rotateAboutPivot(inverseView *
                             glm::rotate(glm::mat4(1.0f), -h, glm::vec3(0.0f, 0.0f, 1.0f)) *
                             view);
        } else {
            float lastPx = static_cast<float>(lastX);
            float curPx = static_cast<float>(curX);
            if (isMirrored) {
                // Reflects a column about the cube's vertical middle line. With x = 671 and width
                // 128 the sum is 1470: column 700 becomes 770 and the middle, 735, stays.
                const float mirrorX = 2.0f * cubeViewport.x + cubeViewport.z;
                lastPx = mirrorX - lastPx;
                curPx = mirrorX - curPx;
            }
            const glm::vec3 pLast = projectToTrackball(lastPx, static_cast<float>(lastY));
            const glm::vec3 pCur = projectToTrackball(curPx, static_cast<float>(curY));
            const glm::vec3 axis = glm::cross(pLast, pCur);
            const float axisLength2 = glm::dot(axis, axis);
            // Two positions that map to the same trackball point give no axis, and normalising it
            // would fill the pose with NaN. The movement is still marked as used.
            if (degenerate(axisLength2)) {
                lastX = curX;
                lastY = curY;
                return;
            }
            // Rounding can push the dot product slightly above 1, for which acos returns NaN.
            const float angle = std::acos(std::clamp(glm::dot(pLast, pCur), -1.0f, 1.0f));
            // The trackball axis is in eye space; the view matrix and its inverse around the
            // rotation turn it into a world axis. The negative angle moves the camera against the
            // drag, so the scene appears to follow the pointer.
            rotateAboutPivot(inverseView *
                             glm::rotate(glm::mat4(1.0f), -angle, glm::normalize(axis)) * view);
        }
    } else {
        const glm::vec3 forward = glm::normalize(target - eye);
        glm::vec3 side = glm::cross(forward, up);
        const float side2 = glm::dot(side, side);
        // When the line of sight is parallel to up there is no side axis, and the step is skipped.
        // The positions are still updated at the end, so the skipped movement does not pile up.
        if (!degenerate(side2)) {
            side = glm::normalize(side);
            // In turntable mode a step turns about one axis only, the side axis or the world's Z,
            // whichever movement is larger.
            if (turntable) {
                if (verticalDominant)
                    rotateAboutPivot(glm::rotate(glm::mat4(1.0f), -v, side));
                else
                    rotateAboutPivot(
                        glm::rotate(glm::mat4(1.0f), -h, glm::vec3(0.0f, 0.0f, 1.0f)));
            } else {
                // The right-hand factor acts first: the tilt about side, then the turn about up.
                // Both axes are the ones from before the step.
                rotateAboutPivot(glm::rotate(glm::mat4(1.0f), -h, up) *
                                 glm::rotate(glm::mat4(1.0f), -v, side));
            }
        }
    }
    lastX = curX;
    lastY = curY;
}

void Camera::pan()
{
    const float dx = static_cast<float>(curX - lastX);
    const float dy = static_cast<float>(curY - lastY);
    if (!perspective) {
        // World units per pixel times the movement: a box 400 wide on 800 pixels gives 0.5, so 10
        // pixels to the right shift the box 5 units to the left and the content goes along with
        // the pointer.
        const float c = (right - left) / width * dx;
        left -= c;
        right -= c;
        const float d = (top - bottom) / height * dy;
        top += d;
        bottom += d;
    } else {
        // This cross product points to the viewer's left, so a drag to the right moves the camera
        // left.
        const glm::vec3 s = glm::cross(eye - target, up);
        const glm::vec3 hit = hitAxisPlane(rayThroughPoint(0.0f, 0.0f), 2);
        // Speed grows with the distance to the hit point: 500 units away, one pixel moves the
        // camera by 0.5.
        const float scale = glm::length(eye - hit) * 0.001f;
        const glm::vec3 offset = (s / glm::length(s) * dx + up * dy) * scale;
        // Eye and target get the same offset, which keeps the viewing direction and distance.
        eye += offset;
        target += offset;
    }
    lastX = curX;
    lastY = curY;
}

void Camera::zoom(bool in)
{
    if (!perspective) {
        // A factor below 1 shrinks the box and so magnifies. The two are not exact inverses: once
        // in and once out leaves 0.99 of the box.
        const float factor = in ? 0.66f : 1.5f;
        // At least one pixel of span, so a collapsed view does not divide by 0.
        const float spanX = std::max(width - 1.0f, 1.0f);
        const float spanY = std::max(height - 1.0f, 1.0f);
        // The world point under the cursor, which stays in place while the sides are scaled about
        // it. For a box from -200 to 200 and ax = 100, zooming in gives -98 to 166; the point sits
        // at three quarters of the width before and after.
        const float ax = static_cast<float>(curX) / spanX * (right - left) + left;
        const float ay = (height - 1.0f - static_cast<float>(curY)) / spanY * (top - bottom) +
                         bottom;
        left = (left - ax) * factor + ax;
        right = (right - ax) * factor + ax;
        top = (top - ay) * factor + ay;
        bottom = (bottom - ay) * factor + ay;
        return;
    }
    const glm::vec3 hit = hitAxisPlane(rayThroughPoint(0.0f, 0.0f), 1);
    // A tenth of the distance, so the steps get shorter as the eye comes closer: 30 units at 300,
    // 27 at 270.
    const float step = glm::length(eye - hit) * 0.1f;
    glm::vec4 p = glm::inverse(projectionMatrix() * viewMatrix()) *
                  glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    p /= p.w;
    const glm::vec3 direction = glm::normalize(glm::vec3(p) - eye);
    const glm::vec3 oldEye = eye;
    const glm::vec3 forward = glm::normalize(target - oldEye);
    eye = oldEye + direction * (in ? step : -step);
    // Only zooming in is limited. The second test measures what is left along the old line of
    // sight; it turns negative when the step has jumped past the target, which the plain distance
    // would not reveal.
    if (in && (glm::length(target - eye) < minDistance ||
               glm::dot(target - eye, forward) < 0.999f))
        eye = oldEye;
}

void Camera::resetView()
{
    const float d = glm::length(target - eye);
    qCDebug(lcRender) << "Original distance: " << d;
    // The present distance is kept within 100 to 500: 40 becomes 100 and 900 becomes 500. The
    // target stays where it is.
    const float dist = std::min(std::max(d, 100.0f), 500.0f);
    glm::mat4 m(1.0f);
    if (axisNodeMatrix) {
        if (const std::optional<glm::mat4> node = axisNodeMatrix())
            m = *node;
    }
    const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    // Columns are stored first, so this is the third row of the matrix. With the identity, used
    // when no node matrix is available, it is (0, 0, 1), and the eye ends up straight above the
    // target along Z with up along Y.
    const glm::vec3 axis(c0.z, c1.z, c2.z);
    if (std::fabs(c1.z) > 0.5f) {
        eye = target - glm::normalize(axis) * dist;
        up = glm::normalize(glm::vec3(c0.y, c1.y, -c2.y));
    } else {
        eye = target + glm::normalize(axis) * dist;
        up = glm::normalize(glm::vec3(c0.y, c1.y, c2.y));
    }
    left = homeLeft;
    right = homeRight;
    top = homeTop;
    bottom = homeBottom;
}

void Camera::resize(int w, int h, bool moveCube)
{
    // A collapsed widget reports 0 x 0; the projection and the cursor
    // mappings divide by the size.
    width = static_cast<float>(std::max(w, 1));
    height = static_cast<float>(std::max(h, 1));
    const float aspect = width / height;
    // Leaves 40 units around the content on each side.
    const float ex = contentExtent.x + 80.0f;
    const float ey = contentExtent.y + 80.0f;
    float fitW = aspect * ey;
    float fitH = ey;
    // Fits by height first and switches to the width when the content would stick out sideways.
    // Content of 400 x 200 in an 800 x 400 window gives a box of 560 x 280; in a square window it
    // gives 480 x 480.
    if (ex > fitW) {
        fitW = ex;
        fitH = ex / aspect;
    }
    const float nL = -fitW / 2.0f, nR = fitW / 2.0f, nT = fitH / 2.0f, nB = -fitH / 2.0f;
    // Offset and zoom are measured against the old home box, so they have to be taken before the
    // home values are replaced below.
    const float offsetX = (left + right) / 2.0f - (homeLeft + homeRight) / 2.0f;
    const float ratioX = (right - left) / (homeRight - homeLeft);
    const float offsetY = (bottom + top) / 2.0f - (homeTop + homeBottom) / 2.0f;
    const float ratioY = (top - bottom) / (homeTop - homeBottom);
    // The zoom ratio is applied to the new box and the offset grows with it. With homeLeft going
    // from -200 to -280, offset 10 and ratio 0.5, the sides become -126 and 154, whose middle is
    // 14.
    left = nL / homeLeft * offsetX + ratioX * nL;
    right = nR / homeRight * offsetX + ratioX * nR;
    top = nT / homeTop * offsetY + ratioY * nT;
    bottom = nB / homeBottom * offsetY + ratioY * nB;
    homeLeft = nL;
    homeRight = nR;
    homeTop = nT;
    homeBottom = nB;
    if (moveCube)
        cubeViewport = viewCubeViewport(width);
}

glm::vec4 Camera::viewCubeViewport(float w)
{
    // Sits one pixel from the right edge at a fixed size and height: a width of 800 gives x = 671.
    // Only the width matters, as rows count from the bottom.
    return glm::vec4(w - 1.0f - kCubeSize, kCubeBottomMargin, kCubeSize, kCubeSize);
}

void Camera::advanceAnimation(float frameSeconds)
{
    // The clock runs on while nothing is animated; animStart and animEnd are times on this clock.
    elapsed += frameSeconds;
    if (!animating)
        return;
    const float s = (elapsed - animStart) / (animEnd - animStart);
    if (s > 1.0f)
        animating = false;
    // Each frame turns the stored starting vectors and not the previous frame's pose, so rounding
    // does not add up. The rotation goes about the world's origin, not about pivot.
    const glm::quat q = glm::slerp(qFrom, qTo, s);
    target = q * animTarget;
    eye = q * animEye;
    up = glm::slerp(upFrom, upTo, s) * animUp;
}

std::array<glm::vec3, 8> Camera::frustumCorners(float x0, float x1, float y0, float y1) const
{
    const glm::mat4 inverse = glm::inverse(projectionMatrix() * viewMatrix());
    // Corners 0 to 3 are the near face and 4 to 7 the far one, both running (x0, y0), (x0, y1),
    // (x1, y1), (x1, y0). edgeList and selectionFrustumPlanes depend on this numbering. The depths
    // of 0.95 lie just within the clip range of -1 to 1.
    const glm::vec4 ndc[8] = {{x0, y0, -0.95f, 1.0f}, {x0, y1, -0.95f, 1.0f},
                              {x1, y1, -0.95f, 1.0f}, {x1, y0, -0.95f, 1.0f},
                              {x0, y0, 0.95f, 1.0f},  {x0, y1, 0.95f, 1.0f},
                              {x1, y1, 0.95f, 1.0f},  {x1, y0, 0.95f, 1.0f}};
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 p = inverse * ndc[i];
        // The division by w is what makes the perspective corners correct; in the orthographic
        // view w is 1.
        corners[static_cast<std::size_t>(i)] = glm::vec3(p) / p.w;
    }
    return corners;
}

namespace {

std::vector<glm::vec3> edgeList(const std::array<glm::vec3, 8> &c)
{
    // The near ring, the far ring, then the four edges joining them. Each pair adds two points,
    // hence 24 in all, to be read as separate segments.
    static const int pairs[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    std::vector<glm::vec3> edges;
    edges.reserve(24);
    for (const auto &pair : pairs) {
        edges.push_back(c[static_cast<std::size_t>(pair[0])]);
        edges.push_back(c[static_cast<std::size_t>(pair[1])]);
    }
    return edges;
}

} // namespace

std::vector<glm::vec3> Camera::frustumEdges() const
{
    return edgeList(frustumCorners(-1.0f, 1.0f, -1.0f, 1.0f));
}

std::vector<glm::vec3> Camera::selectionFrustumEdges(const glm::vec2 &p0, const glm::vec2 &p1,
                                                     bool screenCoords) const
{
    glm::vec2 a = p0, b = p1;
    if (screenCoords) {
        // Pixels to the range -1 to 1 with y turned upwards: in an 800 x 600 window (200, 150)
        // becomes (-0.5, 0.5).
        a = glm::vec2(a.x / width * 2.0f - 1.0f, 1.0f - a.y / height * 2.0f);
        b = glm::vec2(b.x / width * 2.0f - 1.0f, 1.0f - b.y / height * 2.0f);
    }
    // Sorted after the conversion, because that flips y. A rectangle drawn in any direction thus
    // gives the same corner numbering.
    return edgeList(frustumCorners(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                                   std::max(a.y, b.y)));
}

std::array<FrustumPlane, 4> Camera::selectionFrustumPlanes(const glm::vec2 &p0,
                                                           const glm::vec2 &p1,
                                                           bool screenCoords) const
{
    glm::vec2 a = p0, b = p1;
    if (screenCoords) {
        a = glm::vec2(a.x / width * 2.0f - 1.0f, 1.0f - a.y / height * 2.0f);
        b = glm::vec2(b.x / width * 2.0f - 1.0f, 1.0f - b.y / height * 2.0f);
    }
    const auto c = frustumCorners(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                                  std::max(a.y, b.y));
    // Left, top, right and bottom side, each from one near and two far corners, with the normals
    // facing inwards as long as the corners are sorted. Near and far are not bounded. The
    // rectangle needs both a width and a height, or three of the points fall on one line and a
    // plane has no normal.
    return {FrustumPlane::through(c[0], c[4], c[5]), FrustumPlane::through(c[1], c[5], c[6]),
            FrustumPlane::through(c[2], c[6], c[7]), FrustumPlane::through(c[3], c[7], c[4])};
}
