#pragma once

// The copper on a board and the clearance around it, with their polygons, told from the rings
// themselves when they meet nowhere but at single vertices of two copper rings: then each
// polygon is one ring and the rings right inside it, and the board's two clipping calls
// against the copper only give back what was given, split at those vertices as they split it.

#include "../PcbCopperNesting.h"

#include <geometry/ClipTypes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pcbregions {

// Where two rings pass one vertex: ring and index of each pass, the lower ring first.
struct RingTouch
{
    Clip::PointD at;
    std::uint32_t ring[2], index[2];
};

// What nesting a set of rings found: the ring right around each (-1 at the top) and their
// touches in the order of their points.
struct RingNesting
{
    std::vector<int> parents;
    std::vector<RingTouch> touches;
};

struct BoardSplit
{
    Clip::PathsD boardCopper, region;
    std::vector<Clip::PathsD> copperPolygons, polygons;
};

// What clipToPolygons gives for board and copper (Intersection into boardCopper and
// copperPolygons, Difference into region and polygons), on the clipping grid, rings oriented as
// the clipping gives them. False, and out left as it was, unless every ring of the board (the
// even-odd union of the outline) and of the copper lies apart from every other ring and from
// itself past its neighbouring edges (copper rings may touch two at a vertex), no copper ring
// is round a board ring, and some copper lies on the board (copper wholly off it is left out,
// as the clipping drops it): where rings touch, a clipping call splits the same region into
// polygons one way for the copper and another for the clearance, which is followed here.
// The copper's nesting, when the merge that made its rings found it, holds the copper's own
// touches and nesting: then only the board's rings are met and nested with them.
bool splitWithoutClipping(const Clip::PathsD &board, const PcbCopperRegion &copper,
                          BoardSplit &out);

// The ring right around each ring of a set of rings on the clipping grid (-1 at the top),
// false when two rings, or two edges of one ring but neighbours, have a point in common, a
// ring bounds no area or a point lies 2 m out. By a ray up from each ring's top to the first
// edge it meets, and down, right or left where that tells nothing.
bool nestApartRings(const Clip::PathsD &rings, std::vector<int> &parents);

// nestApartRings where rings may also touch at single vertices, each passed by two rings
// (never twice by one), and no chain of touching rings closes round (two touching twice,
// three each touching the next).
// The touches found go to touches when given.
bool nestTouchingRings(const Clip::PathsD &rings, std::vector<int> &parents,
                       std::vector<RingTouch> *touches = nullptr);

// How many rings are round each along parents (the ring right around each, -1 at the top),
// only those counted says count when it is given. False for a parent naming no ring or a
// chain of parents closing round.
bool nestingDepths(const std::vector<int> &parents, std::vector<int> &depth,
                   const std::function<bool(std::size_t)> &counted = {});

// The polygons of nested rings, parents the ring right around each (-1 at the top) and depth
// how many rings are counted round it: each ring from from on at an even depth, in their
// order, with the rings right inside it as its holes, polygons of no area dropped.
void polygonsOfNesting(const Clip::PathsD &rings, const std::vector<int> &parents,
                       const std::vector<int> &depth, std::size_t from,
                       std::vector<Clip::PathsD> &polygons);

// The ring's points rounded to the clipping grid; false when a point lies 2 m out, two
// neighbours round to one point or fewer than three are left.
bool snapToClippingGrid(const Clip::PathD &in, Clip::PathD &out);

} // namespace pcbregions
