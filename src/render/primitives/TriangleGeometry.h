#pragma once

#include "Geometry.h"

// A square marker with both diagonals, centred on (x, y).
class TriangleGeometry : public Geometry
{
public:
    TriangleGeometry(float x, float y, float halfSize);
    Geometry *clone() const override;
};
