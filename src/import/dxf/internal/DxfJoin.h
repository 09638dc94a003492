#pragma once

#include <memory>
#include <vector>

namespace dxfwrap {

class Geometry2D;

// Chains touching pieces of each layer: every entry, in order, takes the
// later pieces it touches (Geometry2D::join), pass after pass until a pass
// joins nothing. The same result as trying every later entry, found through
// a grid of end points instead. Stops once maxAttempts end points have been
// looked at; answers false then.
bool joinTouchingPieces(std::vector<std::unique_ptr<Geometry2D>> &pieces, long long maxAttempts);

} // namespace dxfwrap
