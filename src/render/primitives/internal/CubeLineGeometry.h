#pragma once

#include "../Geometry.h"

// The twelve edges of a box between two opposite corners.
class CubeLineGeometry : public Geometry
{
public:
    CubeLineGeometry(const glm::vec3 &a, const glm::vec3 &b);
    Geometry *clone() const override;
    // Replaces the lists (also on a drawn geometry) and uploads.
    void setBox(const glm::vec3 &a, const glm::vec3 &b);
};
