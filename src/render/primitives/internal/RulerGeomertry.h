#pragma once

#include "../Geometry.h"

// The measuring grid over the work area: lines in the x-z plane at
// y = -height, a major line every 100 units and a minor one every 10 along x
// and z, coloured per vertex and drawn as GL_LINES. Each major line is
// labelled at both ends ("X100", "Y-200") in the text renderer's label list,
// which a build or rebuild empties first, whoever filled it.
//
// The line positions are the running coordinate truncated to whole tens or
// hundreds, so a rectangle that does not start on one gets lines outside it
// (xmin = 35 gives a minor line at 30) and may repeat one (xmin = -150 gives
// two at 0). GL work on the GUI thread.
class RulerGeomertry : public Geometry
{
public:
    // rect: xmin, xmax, zmin, zmax.
    RulerGeomertry(const glm::vec4 &rect, float h);
    Geometry *clone() const override;

    // Replaces every list and the labels and uploads again.
    void rebuild(const glm::vec4 &rect, float h);
    // Fills positions, colours and labels; answers the vertex count.
    int buildLines(const glm::vec4 &rect);

    float height = 0.0f;
};
