#pragma once

#include "../SlicePlannerRecords.h"

#include <geometry/ClipTypes.h>

#include <optional>

class JobContext;

namespace fouraxis::layerplanner {

// The rotation R with R from/|from| = to/|to|, column by column; exact for nearly parallel
// vectors too. The radial planner's rotation: one home.
std::array<float, 9> rotationBetween(const Vec3f &from, const Vec3f &to);
Vec3f applyRotation(const std::array<float, 9> &rotation, const Vec3f &p);

// The normalised copy every entry reads: the finish configuration checks both tools, then the
// bounded fields are clamped, direction_step_deg set to 5 and the slice direction normalised.
// Throws std::invalid_argument for an invalid tool, a zero slice direction, any non-finite
// number the planner reads and an accessibility length that is not positive (it would reverse
// or empty every reach test). The middle configuration does not check its tool here; its band
// profile does.
SlicePlannerParams validateSliceDirection(const SlicePlannerParams &params);

// The middle stage's normalisation of its residual planner record: the middle form of
// validateSliceDirection, kept in one place.
SlicePlannerParams normalizeResidualPlannerParameters(const SlicePlannerParams &params);

// Same indices and contour order, every point p replaced by R p.
SliceLayerMap rotateLayerMap(const std::array<float, 9> &rotation, const SliceLayerMap &map);

// Contours as counter-clockwise planar paths: Z dropped, points within 1e-8 of the previous
// kept point and a closing repeat removed, paths under three points dropped.
Clip::PathsD toPlanarPaths(const std::vector<std::vector<Vec3f>> &contours);

// Appends the planar paths, each contracted on its own by d when d > 1e-12.
void collectLayerPaths(Clip::PathsD &accumulator, const std::vector<std::vector<Vec3f>> &contours,
                       double contraction);

// The outer boundaries of the union of the layers within window of each layer, at the layer's
// own height (its first point's Z, else index x layerHeight), each contour repeating its first
// point; a layer whose union keeps nothing keeps its own contours, a layer with nothing in its
// window has no entry. Layers run in parallel; each reads only the input map. With a job, a
// stop ends the call with JobCancelled.
SliceLayerMap buildLayerProfiles(const SliceLayerMap &map, std::int32_t window, float layerHeight,
                                 JobContext *job = nullptr);

// The Z of a layer: its first contour's first point, else index x layerHeight.
float layerHeightOf(const SliceLayerMap::value_type &layer, float layerHeight);

} // namespace fouraxis::layerplanner
