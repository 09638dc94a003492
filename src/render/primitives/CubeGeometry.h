#pragma once

#include "Geometry.h"

// A box between two opposite corners as twelve triangles.
class CubeGeometry : public Geometry
{
public:
    CubeGeometry(const glm::vec3 &a, const glm::vec3 &b);
    Geometry *clone() const override;
    // Replaces the lists (also on a drawn geometry) and uploads.
    void setBox(const glm::vec3 &a, const glm::vec3 &b);
};
