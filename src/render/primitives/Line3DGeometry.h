#pragma once

#include "Geometry.h"

#include <vector>

// A line list through the points, pairs 2k and 2k+1 forming segment k.
class Line3DGeometry : public Geometry
{
public:
    explicit Line3DGeometry(const std::vector<glm::vec3> &points);
    Geometry *clone() const override;
};
