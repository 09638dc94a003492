#pragma once

#include "../Geometry.h"

// Wireframe triangular prism of a support, placed like the cuboid support.
class TriSupportGeometry : public Geometry
{
public:
    TriSupportGeometry(const glm::vec3 &p, const glm::vec3 &s, const glm::vec3 &d);
    Geometry *clone() const override;
    void build(const glm::vec3 &p, const glm::vec3 &s, const glm::vec3 &d);

    glm::vec3 supportPosition{0.0f};
    glm::vec3 size{0.0f};
    glm::vec3 direction{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 0.0f, 1.0f};
    glm::vec3 sideAxis{0.0f, 1.0f, 0.0f};
};
