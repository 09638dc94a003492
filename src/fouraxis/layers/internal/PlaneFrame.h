#pragma once

#include <geometry/ClipTypes.h>

#include <array>

namespace fouraxis {

// The plane of a slice layer: two unit vectors spanning the plane perpendicular to the slice
// axis. Every piece of the layer code maps a point p to (u.p, v.p) with the frame of the same
// axis, so plane coordinates computed in one place match those of another.
struct PlaneFrame
{
    std::array<float, 3> u{1, 0, 0};
    std::array<float, 3> v{0, 1, 0};
};

// The axis normalised; a zero axis (squared length at most 1e-12) or a non-finite one counts
// as +Y. The reference is +Z unless the axis lies within about 26 degrees of it, then +Y:
// u = reference x n, v = n x u. The rotary axis +X gives u = +Y, v = +Z.
PlaneFrame planeFrameFromAxis(const std::array<float, 3> &axis);
// The normalised axis planeFrameFromAxis works with.
std::array<float, 3> normalisedSliceAxis(const std::array<float, 3> &axis);

// How the layer code calls the clipper: doubles at 10^6, region offsets with round joins and
// polygon ends, thickened segments with round joins and round ends, miter limit 2 and an arc
// tolerance of half a micron.
namespace layerclip {
constexpr int kPrecision = 6;
constexpr double kMiterLimit = 2.0;
constexpr double kArcTolerance = 0.0005;

// NonZero union at precision 6, without paths of fewer than three points.
Clip::PathsD unionPolygons(const Clip::PathsD &polygons);
// Points in either region set (each read by NonZero on its own), at precision 6.
Clip::PathsD unionRegionSets(const Clip::PathsD &a, const Clip::PathsD &b);
// unionPolygons after every polygon of three points or more with negative area is reversed.
Clip::PathsD orientAndUnion(const Clip::PathsD &polygons);
// The paths of three points or more with non-negative area, in their order: the outer
// boundaries of a union, without its holes.
Clip::PathsD outerBoundaries(const Clip::PathsD &polygons);
// Region offset (round joins, polygon ends) by delta mm.
Clip::PathsD inflateRegions(const Clip::PathsD &polygons, double delta,
                            double arcTolerance = kArcTolerance);
// The segment a-b thickened to a round-ended strip of half-width halfWidth.
Clip::PathsD thickenSegment(const Clip::PointD &a, const Clip::PointD &b, double halfWidth);
// Shoelace area, positive counter-clockwise; 0 below three points.
double signedArea(const Clip::PathD &path);
} // namespace layerclip

} // namespace fouraxis
