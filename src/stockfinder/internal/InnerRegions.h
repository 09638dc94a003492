#pragma once

#include "Detection.h"
#include "Pairing.h"
#include "Planes.h"

namespace fenrik::sf::detail {

// What an inner region's paired height makes of it, given the workpiece top's.
enum class FeatureVerdict { Groove, Protrusion, Flat, Ambiguous, TooUncertain };

// Whether a patch that pairs best off the top (ownCorrelation) decorrelates on the top's own
// plane (topCorrelation) by more than texture noise over its pixels, at windowPixels per
// independent height window, explains.
bool decorrelatesOffTop(double ownCorrelation, double topCorrelation, double pixels, double windowPixels);

// d = own height - top height; t the smallest step that counts; uncertainties half-spreads.
FeatureVerdict classifyFeature(double differenceMm, double thresholdMm, double parentUncertaintyMm,
                               double ownUncertaintyMm, bool atSearchBoundary);

// The height most of a candidate's top lies at, to the millimetre: each pixel of the
// outline (table plane, world mm) votes for the height where both views agree best around
// it. NaN when too few pixels are textured or no height has a clear share.
double dominantHeight(const Model &model, const Views &views, const std::vector<cv::Point2d> &tableOutline);

// Rectangle, circle or freeform for an outline of an inner region (integer canvas pixels).
Shape classifyInternalShape(const std::vector<cv::Point> &contour);

// Finds and measures the regions inside a measured workpiece top that lie at other heights:
// pockets and bores become grooves, bosses protrusions. Fills the region's features, its
// unverified inner regions' texts and its unsupported count.
void findInnerRegions(const Model &model, const Views &views, double thresholdMm, MeasuredRegion &workpiece);

// An outline both views agree on, read off its measurement canvas into plane mm. False when it
// is neither a rectangle nor a circle.
bool featureOutline(const Consensus &outline, RegionOutline &region);

// Pairs each child of object (view 0) with one child of partner (its view-1 pair) at its own
// height, then classifies and measures it against the workpiece's top as findInnerRegions does.
void pairInnerRegions(const Scene &scene, const Object &object, const Object &partner,
                      const std::array<cv::Mat, 2> &textures, double thresholdMm, MeasuredRegion &workpiece);

} // namespace fenrik::sf::detail
