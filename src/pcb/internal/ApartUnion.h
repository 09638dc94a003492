#pragma once

// The even-odd union of one drawing's rings told from the rings themselves when they meet
// nowhere but at single vertices of two rings, without crossing there, and touching rings
// close round no clearance between them: the union then is those rings on the clipping grid,
// turned by their nesting. A whole board's sweep gives the same area, its rings started and
// listed otherwise.

#include "ApartRings.h"

#include <geometry/ClipTypes.h>

namespace pcbregions {

// The region of the rings filled even-odd, outer boundaries counter-clockwise and holes
// clockwise, every point on the clipping grid. A ring that comes back to one of its points is
// parted there first (even-odd, its edges fill the same either way); a loop of two points
// fills nothing. False, out left as it was, when two rings or two edges of one ring but
// neighbours have a point in common but as above (a ring running back along itself is such),
// touching rings close round, a vertex lies less than a unit of the grid off an edge (which
// the union snaps onto it), a ring bounds no area or a point lies 2 m out.
// The nesting and touches of out's rings go to nesting when given.
bool uniteApartRings(const Clip::PathsD &rings, Clip::PathsD &out,
                     RingNesting *nesting = nullptr);

} // namespace pcbregions
