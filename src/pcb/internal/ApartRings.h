#pragma once

// The copper on a board and the clearance around it, with their polygons, told from the rings
// themselves when no ring comes near another: then each polygon is one ring and the rings
// right inside it, however a clipping call would split them, and the board's two clipping
// calls against the copper only give back what was given.

#include <geometry/ClipTypes.h>

#include <vector>

namespace pcbregions {

struct BoardSplit
{
    Clip::PathsD boardCopper, region;
    std::vector<Clip::PathsD> copperPolygons, polygons;
};

// What clipToPolygons gives for board and copper (Intersection into boardCopper and
// copperPolygons, Difference into region and polygons), on the clipping grid, rings oriented as
// the clipping gives them. False, and out left as it was, unless every ring of the board (the
// even-odd union of the outline) and of the copper lies apart from every other ring and from
// itself past its neighbouring edges (copper rings may touch two at a vertex), and the copper
// lies inside the board: where rings touch, a clipping call splits the same region into
// polygons one way for the copper and another for the clearance, which is followed here.
bool splitWithoutClipping(const Clip::PathsD &board, const Clip::PathsD &copper, BoardSplit &out);

// The ring right around each ring of a set of rings on the clipping grid (-1 at the top),
// false when two rings, or two edges of one ring but neighbours, have a point in common, a
// ring bounds no area or a point lies 2 m out. By a ray up from each ring's top to the first
// edge it meets.
bool nestApartRings(const Clip::PathsD &rings, std::vector<int> &parents);

} // namespace pcbregions
