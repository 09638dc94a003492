#pragma once

#include "../../Box3.h"

#include <vector>

// Evenly spaced plane heights through a model's z extent (bounds.min.z to
// bounds.max.z, exclusive), for sliceTrianglesAtPlanes. The spacing is the
// thickness rounded to an even multiple of eps and every plane an odd
// multiple of eps, so planes keep off heights on the even grid. spacing
// receives the spacing used. Gives no planes (spacing 0) for an empty box,
// for bounds or parameters that are not finite, for eps <= 0, for a
// thickness that rounds to a spacing of 0, and for more than maxSlicePlanes.
constexpr long long maxSlicePlanes = 1000000;

std::vector<float> computeSlicePlanes(const Box3 &bounds, float thickness, double eps,
                                      float &spacing);
