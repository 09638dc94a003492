#pragma once

// The workers behind the ring-offset operations of the generators: offset rings of a contour
// set through the region core's ring builders, turned back into contours in the cutting
// direction asked for, and successive island offsets of one closed boundary through the
// line-and-arc offsetter. Each call builds what it needs; one thread per call.

#include "PathHelper.h"

#include "../core/Polyline.h"

#include <geometry/Polyline.h>

#include <functional>
#include <vector>

namespace Utility {
class ClipperHelper;
}

namespace toolpath {

// What a ring-offset operation asks for. Distances in mm; negative ones shrink the region
// (move inward from the outer boundary and outward from its islands).
struct RingOffsetSettings
{
    int ringCount = 1;          // most rings; 0 or less gives none
    double ringSpacing = 0.0;   // between rings; the first ring's distance when firstOffset is 0
    double firstOffset = 0.0;   // of the first ring from the contours
    double secondRadius = 0.0;  // above 0 the builder keeps the last remainder (auxiliary)
    // How far the tool cuts from its centre at the pass depth, when it reaches less than the
    // first offset (0 for as far): offset clearing's ring groups then close a middle the last
    // ring leaves beyond it.
    double reach = 0.0;
    bool keepDirection = false; // the request's cutting direction choice
};

// Whether the rings of a collection are reversed: keepDirection with an outward (or zero)
// first offset, or an inward first offset without it.
bool reverseCollectedRings(const RingOffsetSettings &settings);

// Contours whose ends lie within 0.001 mm of each other are ringed as closed contours. In a
// set of several, the one that holds all the others is the outer boundary and the rest are
// its islands; a set where no contour holds the others (separate regions, or an island
// outside the boundary) is refused with ToolpathError rather than ringed as something else.
// One ring (a ring count of 1) of closed contours that bound several regions, or islands
// inside holes, is the ring of the region they bound as drawn (an outline inside an odd
// number of others is a hole): outlines nearer each other than twice the offset share one
// ring, which keeps the offset from every one of them.

// The closed contours as the parts they bound side by side, each an outer boundary (an even
// nesting depth) first and then the holes directly inside it. Empty unless two or more parts
// lie side by side (none inside another) and every contour is closed.
std::vector<std::vector<std::size_t>> regionsSideBySide(const std::vector<polygon> &contours);
// The contours as those parts, each ringed on its own; all of them as one set when they are
// not parts side by side.
std::vector<std::vector<polygon>> partsSideBySide(const std::vector<polygon> &contours);
// Each of those parts handed to each in turn, the one set being the contours themselves.
void eachPartSideBySide(const std::vector<polygon> &contours,
                        const std::function<void(const std::vector<polygon> &)> &each);

// The offset rings of the contours, appended to result one contour per ring: a single
// contour alone (an open one ringed as an open path, its rings left open), otherwise all of
// them, the outer boundary and its islands. The builder's auxiliary polylines (the remainder
// it keeps) are appended to auxiliary. Throws ToolpathError for a distance that is not finite
// or a set without one outer boundary.
void collectOffsetRings(const std::vector<polygon> &contours, const RingOffsetSettings &settings,
                        Polylines &auxiliary, std::vector<polygon> &result);

// The same, as one call: collection is emptied and receives the auxiliary polylines; one
// closed contour per ring piece, each turned by reverseCollectedRings.
std::vector<polygon> offsetFlaggedRings(Polylines &collection, const std::vector<polygon> &contours,
                                        const RingOffsetSettings &settings);

// Offset rings of a contour set through builder: the closed contours, the outer boundary and
// its islands, or one open contour ringed as an open path. Each ring chain (nested rings
// whose links from ring to ring stay inside the region; pieces that split apart start chains
// of their own) is ordered by orderRings (orderMode with keepDirection as the direction) and
// becomes one contour (ringMapToPolygons), appended to output; innermost, when given,
// receives the rings of the last chain. A set without closed contours gives nothing. Throws
// ToolpathError for a distance that is not finite or a set without one outer boundary.
void edgeFlagRings(Utility::ClipperHelper &builder, const std::vector<polygon> &contours,
                   const RingOffsetSettings &settings, int orderMode,
                   std::vector<polygon> *innermost, std::vector<polygon> &output);

// Up to iterations successive island offsets of the closed boundary (run counter-clockwise
// whatever its orientation): the first by firstOffset, each later one by step from the
// previous result, negative distances inward. Each iteration appends its outer loops, then
// its islands (loops of more than one vertex); the first iteration without loops ends the
// run. A boundary below three vertices gives nothing. Throws ToolpathError for a distance
// that is not finite.
void islandOffsetRings(const cavc::Path3d &boundary, int iterations, double step,
                       double firstOffset, std::vector<cavc::Path3d> &output);

} // namespace toolpath
