#pragma once

// A selected 2D shape as a generator reads it: a line drawing's positions in pairs, one pair
// per drawn segment, with the matrix that places them in the world. A snapshot taken on the
// GUI thread from the scene; a plain value the generators read on any thread.

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>
#include <toolpath/core/OutlineNesting.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace cam {

struct LineShape
{
    std::string id;
    // A line drawing (mesh kind 2); only those nest and bound regions.
    bool lineDrawing = true;
    std::vector<glm::vec3> positions;
    glm::mat4 worldMatrix{1.0f};
    Box3 worldBox;
    // Where the contour comes from: the shape itself, or the first line drawing with points
    // below it. No points: the shape gives an empty contour.
    std::vector<glm::vec3> contourPositions;
    glm::mat4 contourMatrix{1.0f};

    // Its first and last position within 0.001 of each other.
    bool closed() const;
    // The outline the nesting compares, in the frame toFrame maps the world into; no vertices
    // for a shape that is no line drawing or has two positions or fewer.
    toolpath::NestingOutline nestingOutline(const glm::mat4 &toFrame) const;
    // The contour in the frame (XY of the contour positions moved there); the moved points
    // grow bounds.
    FlaggedContour contour(const glm::mat4 &toFrame, Box3 &bounds) const;
    // The XY of the first (or last) position in the frame. Throws std::out_of_range without
    // positions.
    glm::dvec2 endPoint(const glm::mat4 &toFrame, bool last) const;
};

// A closed line drawing through the points of a ring in the frame whose inverse is toWorld:
// the region a clearing tool leaves for the next one. Segment pairs back to the start, z 0.
LineShape regionShape(const std::vector<glm::dvec2> &ring, const glm::mat4 &toWorld);

// regionShape of each ring of three points or more, in the rings' order: a board's thousands
// are made on the shared workers, each into its own slot.
std::vector<LineShape> regionShapes(const std::vector<std::vector<glm::dvec2>> &rings,
                                    const glm::mat4 &toWorld);

// Each shape's contour in the frame toFrame maps the world into, in the shapes' order (the
// bounds they give are not kept), made as regionShapes makes its shapes.
std::vector<FlaggedContour> shapeContours(const std::vector<const LineShape *> &shapes,
                                          const glm::mat4 &toFrame);

// The segment pairs (z 0) of a path and, when it is open, of its edge back to the start.
std::vector<glm::vec3> closedSegmentPairs(const std::vector<glm::dvec2> &path);

} // namespace cam
