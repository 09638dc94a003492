#pragma once

#include "Geometry.h"

// The drill marker in the plane z = 0: a cross and a circle of the radius.
class DrillGeometry : public Geometry
{
public:
    explicit DrillGeometry(float r = 2.5f);
    Geometry *clone() const override;

    float radius = 2.5f;
};
