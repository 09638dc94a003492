#pragma once

#include "EdgeEvidence.h"
#include "PreparedPair.h"

#include <opencv2/core.hpp>

#include <array>
#include <string>

// The top of a matched pair on the horizontal plane of its height, as both views agree on it,
// on a measurement canvas of 4 px/mm axis-aligned with the plane.
namespace fenrik::sf::detail {

inline constexpr double kMeasurementPixelsPerMm = 4.0;

inline constexpr char kEvidenceImageEdgeQuads[] = "image_edge_quads";
inline constexpr char kEvidenceVisibleOutline[] = "visible_outline";
inline constexpr char kEvidenceSideSearchHint[] = "side_search_hint";
inline constexpr char kSourceFittedFrameEdges[] = "experimental_fitted_frame_edges";

// The accepted outline in canvas pixels; canvas_to_plane maps them to plane mm.
struct Consensus : Boundary {
    cv::Matx33d canvas_to_plane = cv::Matx33d::eye();
    std::string evidence;
};

// For objects with a fitted four-corner quad in each view: the corners both views agree on
// within 2 mm. first: of view 0, second: of view 1; z: signed Z of the plane. Throws Error.
Consensus frameConsensus(const Scene &scene, const Object &first, const Object &second, double z);

// For all other objects: the boundary refinement of the region both views see, with a second
// try that allows for the side walls' parallax. Throws Error.
Consensus topConsensus(const Scene &scene, const Object &first, const Object &second, double z);

// The direction the side search looks in: the sum of both views' parallax offsets, or the
// longer one (view 0's for equal lengths) when they cancel.
cv::Point2d parallaxHint(const std::array<cv::Point2d, 2> &offsets);

// mask with the parts of quad (both in canvas pixels) that lie within 2 mm of it.
cv::Mat withQuadCorners(const cv::Mat &mask, const std::vector<cv::Point2f> &quad);

// The largest connected region of a AND b after a 3x3 closing, 255 inside; empty for none.
cv::Mat largestCommonComponent(const cv::Mat &a, const cv::Mat &b);

// The pixels p of mask for which p + offset * t stays in the mask for t in (0, 1].
cv::Mat sweepMask(const cv::Mat &mask, const cv::Point2d &offset);

} // namespace fenrik::sf::detail
