#pragma once

#include "../Calibration.h"
#include "../Detector.h"

#include <opencv2/core.hpp>

#include <array>
#include <string>
#include <vector>

namespace fenrik::sf::detail {

inline constexpr char kUnsupportedGeometry[] = "Measured geometry is not a supported rectangle or circle";

// A measured rectangle or circle, world mm on the plane it was measured on.
struct RegionOutline {
    Shape shape = Shape::Rectangle;
    std::vector<cv::Point2d> corners_mm; // rectangles: P1..P4 clockwise from the upper left
    cv::Point2d center_mm;
    double length_mm = 0.0;
    double width_mm = 0.0;
    double diameter_mm = 0.0;
};

// A groove or protrusion inside a workpiece's top (a groove's rim lies on its workpiece's
// top, a protrusion's outline on its own top).
struct FeatureRegion : RegionOutline {
    enum class Kind { Groove, Protrusion };
    Kind kind = Kind::Groove;
    double height_mm = 0.0; // its own paired height
    double parent_height_mm = 0.0;
    double top_z_mm = 0.0; // the plane of the outline and points
    int feature_id = 0;    // 1-based position among the workpiece's inner regions
};

// A candidate as view 0 sees it on a plane: outline and fitted quad in world mm, and the
// shape its detection gave it.
struct Footprint {
    std::vector<cv::Point2d> outline_mm;
    std::vector<cv::Point2d> quad_mm;
    Shape shape = Shape::Freeform;
};

// An inner region found but left unverified; feature_id 0 when the whole search failed.
// view0 lies on the plane at plane_mm; it is empty when no outline was found.
struct InnerProblem {
    int feature_id = 0;
    std::string message;
    Footprint view0;
    double plane_mm = 0.0;
};

// One top face measured on the plane where both views agree; world mm on the
// calibration plane, height above the worktable.
struct MeasuredRegion : RegionOutline {
    double height_mm = 0.0;
    double correlation = 0.0;
    double uncertainty_mm = 0.0; // of the paired height
    bool at_search_boundary = false;
    std::vector<FeatureRegion> features;
    std::vector<InnerProblem> feature_problems; // inner regions left unverified, why
    int unsupported_count = 0;                  // inner regions neither rectangle nor circle
    int workpiece_id = 0;                       // 1-based position among the candidates
};

struct UnverifiedRegion {
    std::string message;
    int workpiece_id = 0;
    Footprint view0; // on the table plane, as view 0's candidate detection found it
};

struct SceneDetection {
    std::vector<MeasuredRegion> regions;
    std::vector<UnverifiedRegion> unverified;
    int unsupported_count = 0; // view-0 candidates neither rectangle nor circle
};

struct Scene;
struct Object;

// prepared: both undistorted views and their candidates. featureDifferenceMm: the height step
// that makes an inner region a groove or protrusion.
SceneDetection detectScene(const Scene &prepared, double featureDifferenceMm);

// World (X, Y) on the plane at height h to view v's canvas pixels, which are its preview's.
cv::Matx33d planeToCanvas(const Scene &scene, int view, double heightMm);

// A detected object of view `view` (its undistorted-image pixels) on the table plane.
Footprint tableFootprint(const Model &model, int view, const Object &object);

// Rectangle corners from the smallest x + y, in ascending angle (clockwise with y down).
std::vector<cv::Point2d> orderedCorners(std::vector<cv::Point2d> corners);

} // namespace fenrik::sf::detail
