#pragma once

#include <geometry/FlaggedContour.h>

#include <glm/vec3.hpp>

#include <vector>

struct SlicePolygon;

namespace simulation {

// One closed contour of a slicing layer. From the slicer: outer contours lie inside no other
// contour of their plane and run counter-clockwise, the others clockwise. Every point of a layer
// shares one z; the first point is not repeated at the end.
struct LayerPath
{
    bool outer = false;
    bool clockwise = false;
    std::vector<glm::vec3> points;
};

// The slicer's closed polygons as layer paths (the repeated closing point dropped); open
// chains are left out.
std::vector<LayerPath> layerPathsOf(const std::vector<SlicePolygon> &polygons);

// Tool-centre contours for a cylindrical tool of radius r, in place: counter-clockwise paths
// (material) are grown by r and merged; every other path (a cavity) is shrunk by r with the
// grown islands inside it cut out. Paths whose area falls below 0.1 are dropped. Every output
// point takes the z of the first input point. An empty list, or one whose first path has no
// point, becomes empty.
void compensateLayerPaths(std::vector<LayerPath> &paths, float r);

// One resampled point of a contour with its smoothed unit normal.
struct ContourSample
{
    float x = 0.0f;
    float y = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
};

// Samples every `step` along each segment of the contour (always taken as closed), each with
// the right-hand normal of its segment averaged over the samples within about halfWidth
// (K = trunc(halfWidth / step): K + 1 behind, K ahead, cyclically). Where those normals sum to
// zero the sample keeps its own segment's normal.
std::vector<ContourSample> resampleContour(const FlaggedContour &contour, double step,
                                           double halfWidth);

// resampleContour of the path's x and y.
std::vector<ContourSample> resampleLayerPath(const LayerPath &path, double step, double halfWidth);

} // namespace simulation
