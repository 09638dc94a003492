#pragma once

#include "../Geometry.h"

// Rectangle outline in the XY plane as a line list: plain, uniformly rounded,
// rounded per corner, or anchored at a corner. Arcs are split into segments
// of about 0.005 drawing units.
class RectGeometry : public Geometry
{
public:
    RectGeometry(float x, float y, float w, float h);
    RectGeometry(float x, float y, float w, float h, float radius);
    RectGeometry(float x, float y, float w, float h, float topLeft, float topRight,
                 float bottomRight, float bottomLeft);
    RectGeometry(float w, float h, bool centred);
    Geometry *clone() const override;

    float width = 0.0f;
    float height = 0.0f;
    float cornerRadius = 0.0f;
    float cornerRadii[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int cornerSegments = 32;
};
