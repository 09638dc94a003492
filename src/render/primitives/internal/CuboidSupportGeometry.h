#pragma once

#include "../Geometry.h"

// Wireframe box of a support: P the centre of the bottom face, size (length
// along the direction, width across, height up), up (0, 0, 1).
class CuboidSupportGeometry : public Geometry
{
public:
    CuboidSupportGeometry(const glm::vec3 &p, const glm::vec3 &s, const glm::vec3 &d);
    Geometry *clone() const override;
    void build(const glm::vec3 &p, const glm::vec3 &s, const glm::vec3 &d);

    glm::vec3 supportPosition{0.0f};
    glm::vec3 size{0.0f};
    glm::vec3 direction{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 0.0f, 1.0f};
    glm::vec3 sideAxis{0.0f, 1.0f, 0.0f};
};
