#pragma once

#include "../Mesh.h"

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

class Sprite;

// The coordinate triad shown at the current origin, the mesh "axishelper" of
// the scene's unsaved layer: three coloured axis lines and three axis icons,
// turned half a turn about Y for origins below the work plane. The lines and
// icons are its children (and owned as such); all are hidden until the first
// placeAt. GL work on the GUI thread.
class AxisHelper : public Mesh
{
public:
    // Lines of the given length (mm); the icons read their pictures from the
    // installation's data/ui/icons.
    explicit AxisHelper(float length);
    // The name the scene finds it by.
    static constexpr const char *meshName = "axishelper";
    ~AxisHelper() override;

    // Moves the triad to p and shows the upright parts for p.z > -0.01, the
    // mirrored ones (-X, +Y, -Z) otherwise.
    void placeAt(const glm::vec3 &p);
    void setOriginPoint(const glm::vec3 &p) { placeAt(p); }

    // The axis directions of the triad last shown; zero before any placeAt.
    glm::vec3 xAxis() const { return axisSigns[0]; }
    glm::vec3 yAxis() const { return axisSigns[1]; }
    glm::vec3 zAxis() const { return axisSigns[2]; }

    Mesh *xLine = nullptr;
    Mesh *negXLine = nullptr;
    Mesh *yLine = nullptr;
    Mesh *negYLine = nullptr;
    Mesh *zLine = nullptr;
    Mesh *negZLine = nullptr;
    Sprite *xIcon = nullptr;
    Sprite *negXIcon = nullptr;
    Sprite *yIcon = nullptr;
    Sprite *negYIcon = nullptr;
    Sprite *zIcon = nullptr;
    Sprite *negZIcon = nullptr;
    // diag(s, 1, s): s = 1 for the upright triad, -1 for the mirrored one.
    glm::mat3 axisSigns{0.0f};
    glm::vec3 placedAt{0.0f};
    float axisLength = 0.0f;
};
