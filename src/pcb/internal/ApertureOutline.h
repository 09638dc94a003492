#pragma once

// The outline of one aperture around its own origin, computed once per aperture and placed
// at every flash and along every draw made with it.

#include <vector>

struct Aperture;

struct OutlinePoint
{
    double x = 0.0;
    double y = 0.0;
};

struct ApertureOutline
{
    // File units around the aperture's origin. Closed polygons without the first point
    // repeated: outer boundaries counter-clockwise, holes clockwise.
    std::vector<std::vector<OutlinePoint>> paths;
    // The outer boundaries alone: a draw sweeps these, its aperture's holes only belong to
    // flashes.
    std::vector<std::vector<OutlinePoint>> outer;
    // One convex outer boundary: a linear draw covers the hull of its two ends.
    bool convex = false;
};

// The outline of a standard (C, R, O, P, in either case) or macro aperture with its hole and
// the exposure of its primitives applied; circles follow chordTolerance (file units). Empty
// for an aperture that draws nothing. GeometryError for sizes the clipper cannot hold.
ApertureOutline apertureOutline(const Aperture &aperture, double chordTolerance);

// The angle between chord ends on an arc of the given radius that keeps every chord within
// tolerance (same units) of the arc, at most 5 degrees.
double arcChordStep(double radius, double tolerance);

// Whether the aperture is a circle (either case), drawn as a round-ended stroke; its hole
// only applies to flashes.
bool isCircleAperture(const Aperture &aperture);
