#pragma once

// The parts of a clearance region a round tool cannot enter anywhere for their narrowness.

#include <geometry/ClipTypes.h>

namespace pcbisolation {

// The region less each part of it whose outer ring is narrower than the tool's diameter
// across x or y, with what lies inside that ring: every point of such a part lies within the
// tool's radius of its ring, so the region shrunk by the radius is the same without it. The
// shrinking costs far less so: the edges of a ring shrunk past its middle cross one another in
// the engine's sweep, and a board's drilled pads are each such a part. region: rings nested
// as a clipping call gives them, outer rings turned one way and holes the other.
Clip::PathsD withoutNarrowParts(const Clip::PathsD &region, double toolDiameter);

} // namespace pcbisolation
