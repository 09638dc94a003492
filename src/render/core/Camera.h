#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <functional>
#include <optional>
#include <vector>

struct CameraRay
{
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};
};

// A point on the plane and its unit normal.
struct FrustumPlane
{
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 0.0f, 1.0f};

    // The plane through a, b, c with normal normalize((b - a) x (c - a)).
    static FrustumPlane through(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c);
};

// The camera of the 3D work area: pose, viewport, perspective or orthographic
// projection, home pose, orbit pivot and the state of the mouse drags. World
// units are millimetres with +Z up; cursor positions are widget pixels with y
// from the top; angles are radians. GUI thread.
class Camera
{
public:
    Camera(int viewportWidth, int viewportHeight, bool perspectiveProjection,
           const glm::vec3 &eyePosition, const glm::vec3 &targetPosition,
           const glm::vec3 &upVector);

    glm::mat4 projectionMatrix() const;
    glm::mat4 viewMatrix() const;
    CameraRay rayThroughPoint(float ndcX, float ndcY) const;

    // Button codes: 0 left (pick mode), 1 middle or left in pan mode, 2 right,
    // 5 rotate tool, 6 zoom tool, -1 none; action 1 press, 0 release, -1 move.
    void onButton(int button, int action, bool shift, bool control, bool alt);
    void onMouseMove(int x, int y);
    void orbit();
    void pan();
    void zoom(bool in);
    glm::vec3 projectToTrackball(float x, float y) const;
    void resetView();
    // Sizes below 1 pixel are taken as 1, so a collapsed view keeps finite
    // matrices.
    void resize(int w, int h, bool moveCube);
    // Where a view w pixels wide draws its view cube: x, y (from the bottom), width, height.
    static glm::vec4 viewCubeViewport(float w);
    // Advances the view animation by the frame time (seconds).
    void advanceAnimation(float frameSeconds);

    std::vector<glm::vec3> frustumEdges() const;
    std::vector<glm::vec3> selectionFrustumEdges(const glm::vec2 &p0, const glm::vec2 &p1,
                                                 bool screenCoords) const;
    std::array<FrustumPlane, 4> selectionFrustumPlanes(const glm::vec2 &p0, const glm::vec2 &p1,
                                                       bool screenCoords) const;

    // What the camera asks of the scene: whether the current axis is mirrored
    // (reverses the horizontal orbit) and the world matrix of the current axis
    // node (the reset view looks along its z axis). Unset: not mirrored, and
    // the world axes.
    std::function<bool()> axisMirrored;
    std::function<std::optional<glm::mat4>()> axisNodeMatrix;

    bool turntable = true;
    glm::vec2 contentExtent{0.0f, 0.0f};
    int pressX = 0, pressY = 0;
    int cursorX = 0, cursorY = 0;
    int lastX = 0, lastY = 0;
    int curX = 0, curY = 0;
    int eventX = 0, eventY = 0;
    float cubeDistance = 2.5f;
    bool rotating = false;
    bool clicked = false;
    bool panning = false;
    bool zoomingIn = false;
    bool zoomingOut = false;
    bool leftPressedInRegion = false;
    bool resyncLast = false;
    bool dragStartedInRegion = false;
    float width = 1.0f;
    float height = 1.0f;
    float zNear = 0.1f;
    float zFar = 10000.0f;
    // Half the vertical field of view of the perspective projection, in radians (pi / 8).
    static constexpr float kHalfFieldOfView = 0.3926991f;
    bool leftDown = false;
    float elapsed = 0.0f;
    bool animating = false;
    float animStart = 0.0f;
    float animEnd = 0.0f;
    glm::quat qFrom{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat qTo{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat upFrom{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat upTo{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 animEye{0.0f};
    glm::vec3 animTarget{0.0f};
    glm::vec3 animUp{0.0f};
    glm::vec3 homeEye{0.0f};
    glm::vec3 homeTarget{0.0f};
    glm::vec3 homeUp{0.0f};
    // Whether the home view looks down on the work area (false: from below).
    bool homeAbove = true;
    bool perspective = false;
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    float homeLeft = 0.0f, homeRight = 0.0f, homeTop = 0.0f, homeBottom = 0.0f;
    float minDistance = 50.0f;
    glm::vec4 cubeViewport{0.0f, 0.0f, 128.0f, 128.0f};
    float pixelRatio = 1.0f;
    glm::vec3 pivot{0.0f};

private:
    bool insideCube(int x, int y) const;
    bool mirrored() const;
    void rotateAboutPivot(const glm::mat4 &rotation);
    std::array<glm::vec3, 8> frustumCorners(float x0, float x1, float y0, float y1) const;
};
