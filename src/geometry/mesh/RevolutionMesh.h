#pragma once

#include "MeshData.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// The solid swept by a profile of (radius, height) samples turned about `axis` through the
// origin: one ring of `radialSegments` points per sample (point k at angle k * 2 pi /
// segments, counter-clockwise seen from the axis' tip), closed by a centre point at the first
// and one at the last height. Heights run along the axis; an axis shorter than 1e-6 counts as
// +Y. Positions and triangle indices only (no normals), every triangle counter-clockwise seen
// from outside. A sample of radius 0 gives a ring of one repeated point, so such a mesh holds
// triangles of no area. Throws GeometryError "xs must contain at least 2 samples.", "xs and
// ys must have the same number of samples.", "xs must be non-negative because they are
// revolution radii." or "radialSegments must be >= 3.". Any thread.
MeshData buildRevolutionMesh(const std::vector<float> &radii, const std::vector<float> &heights,
                             std::int32_t radialSegments, const glm::vec3 &axis);
