#pragma once

#include "../Geometry.h"

// A fixed 100 x 100 sample square in the plane z = 0.
class DynamicGeometry : public Geometry
{
public:
    DynamicGeometry();
    Geometry *clone() const override;
};
