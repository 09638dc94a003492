#pragma once

#include "Geometry.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

// Line list of an imported polyline (DXF entities, PCB outlines): one
// segment per pair of vertices, drawn as GL_LINES.
class LineGeometry : public Geometry
{
public:
    LineGeometry();
    LineGeometry(const LineGeometry &other) = default;
    Geometry *clone() const override;

    // The polyline at height z: exact repeats dropped, simplified within
    // 0.01, and closed when its ends lie within 0.001 of each other. An
    // empty list leaves the geometry as it is.
    void setPolyline(const std::vector<glm::vec2> &points, float z);
    // Several polylines, each as setPolyline makes it, in one line list: one draw for all.
    void setPolylines(const std::vector<std::vector<glm::vec2>> &polylines, float z);
};
