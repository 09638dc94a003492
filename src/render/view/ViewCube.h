#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class Camera;

// The orientation cube in a corner of the 3D view: 26 clickable parts (faces,
// edges, corners) that turn the camera to look from their direction, a home
// button that resets the view, and drags on it orbit (the cube viewport is
// the camera's trackball region). GL objects are made on the first draw and
// freed by the destructor, both with the view's context current.
class CustomCubeGizmo
{
public:
    CustomCubeGizmo() = default;
    ~CustomCubeGizmo();
    CustomCubeGizmo(const CustomCubeGizmo &) = delete;
    CustomCubeGizmo &operator=(const CustomCubeGizmo &) = delete;

    // True when the event is the cube's (the view then does no picking).
    bool onMouse(Camera *camera, int x, int y, int button, int action);
    void draw(Camera *camera);
    // The part under the cursor, 0-25, or -1.
    int hitTest(Camera *camera) const;

    // The cube's camera: it turns with the view but ignores position and zoom.
    static glm::mat4 cubeViewMatrix(const Camera &camera);
    static glm::mat4 cubeProjectionMatrix(const Camera &camera);
    static glm::vec3 cubeRay(const Camera &camera, float ndcX, float ndcY);
    // Looks at the home target from direction d (unit).
    static void setViewDirection(Camera &camera, const glm::vec3 &d);
    // The centre of a part's hit box (its view direction before normalising).
    static glm::vec3 partCentre(int part);
    // Whether the widget pixel (x, y) lies on the home button.
    static bool homeButtonAt(const Camera &camera, int x, int y);
    // The outward normal of a face of the cube: +X, -X, +Y, -Y, +Z, -Z for 0-5.
    static glm::vec3 faceNormal(int face);
    // The direction in a face along which its label reads upwards: of the face's four axis
    // directions the one that shows most upright for a camera whose screen up, in world
    // space, is screenUp. The label's reading direction is normal x up seen from outside, so
    // no label is ever mirrored.
    static glm::vec3 labelUp(int face, const glm::vec3 &screenUp);
    // The screen up of the cube's camera in world space.
    static glm::vec3 screenUp(const Camera &camera);
    // labelUp of every face for the camera, as the next draw shows them.
    static std::array<glm::vec3, 6> labelUps(const Camera &camera);

    // One vertex of the cube's buffer; uv points into the label atlas.
    struct Vertex
    {
        float p[3];
        float n[3];
        float uv[2];
    };
    // The 26 parts' triangles, the labels turned to `ups`; first and count (when given)
    // receive each part's range.
    static std::vector<Vertex> cubeVertices(const std::array<glm::vec3, 6> &ups,
                                            std::array<int, 26> *first = nullptr,
                                            std::array<int, 26> *count = nullptr);

    // The label atlas with each face's label written in the interface language over its
    // block (the labels the picture carries are painted over); a null picture stays null.
    static QImage labelledAtlas(QImage atlas);
    // The label of a face (0-5 as faceNormal), translated.
    static QString faceLabel(int face);

    // Called by a click on the home button instead of the camera's plain reset.
    std::function<void()> homeRequested;

    bool initialized = false;
    bool ownsTexture = false;
    bool pressedInside = false;
    bool clickPending = false;
    std::int32_t cursorX = -1, cursorY = -1;
    std::int32_t pressX = -1, pressY = -1;
    unsigned int program = 0;
    unsigned int cubeVao = 0, cubeVbo = 0, buttonVao = 0, buttonVbo = 0;
    unsigned int texture = 0;
    int locModelview = -1, locProjection = -1, locScreenSpace = -1, locUseTexture = -1,
        locHighlighted = -1, locSolidColor = -1, locDiffuseTexture = -1;
    // The hovered part of the last draw, -2 for the home button, -1 none.
    int lastHovered = -1;
    // The label directions the cube buffer holds, one per face.
    std::array<glm::vec3, 6> bufferLabelUps{};

private:
    void setUp();
    bool inside(const Camera &camera, int x, int y) const;
};
