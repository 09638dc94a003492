#pragma once

#include "Geometry.h"

// The quad p0 p1 p2 p3 as two triangles with the normal of p0 p1 p2.
class PlaneGeometry : public Geometry
{
public:
    // The square (-1, 0, -1) (-1, 0, 1) (1, 0, 1) (1, 0, -1) in the XZ plane.
    PlaneGeometry();
    PlaneGeometry(const glm::vec3 &p0, const glm::vec3 &p1, const glm::vec3 &p2,
                  const glm::vec3 &p3);
    Geometry *clone() const override;
};
