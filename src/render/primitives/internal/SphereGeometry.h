#pragma once

#include "../Geometry.h"

// A UV sphere of 21 x 21 vertices with its poles on the local y axis.
class SphereGeometry : public Geometry
{
public:
    explicit SphereGeometry(float radius);
    Geometry *clone() const override;
};
