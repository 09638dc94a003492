#pragma once

#include "../Calibration.h"
#include "../Scene.h"

#include <opencv2/core.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace fenrik::sf {

// One preview as PNG, and where undistorted-image pixels land on it.
struct ProcessedImage {
    std::string base64;
    std::string mime_type = "image/png";
    int width_px = 0;
    int height_px = 0;
    double machine_y_mm = 0.0;
    cv::Matx33d image_to_display = cv::Matx33d::zeros();
};

struct ResultPoint {
    std::string label;
    std::array<std::optional<cv::Point2d>, 2> pixel;
    std::optional<cv::Point2d> machine_xy_mm;
    std::optional<double> machine_z_mm;
};

// A workpiece or one of its inner regions; pixels are preview pixels.
struct RegionResult {
    int workpiece_id = 0;
    int feature_id = 0;
    Shape shape = Shape::Freeform;
    double length_mm = 0.0;
    double width_mm = 0.0;
    std::optional<double> diameter_mm;
    std::optional<double> measured_height_mm;
    std::optional<double> parent_height_mm;
    std::optional<double> height_difference_mm;
    std::optional<double> top_z_mm;
    std::string label;
    std::vector<ResultPoint> points;
    std::array<std::vector<cv::Point2f>, 2> outlines;
    bool relaxed_correlation = false;
    bool at_search_boundary = false;
    bool demo_only = false;
    std::string message;
};

namespace label {
inline constexpr const char kWorkpieceTop[] = "workpiece_top";
inline constexpr const char kFeatureTop[] = "feature_top";
inline constexpr const char kParentTopRim[] = "parent_top_rim";
inline constexpr const char kCenter[] = "center";
} // namespace label

struct DetailedSceneResult {
    struct DisplayFixture {
        std::string name;
        double score = 0.0;
        std::vector<cv::Point2f> polygon;
    };

    // 0 some groove, protrusion or flat workpiece; 1 none; 2 something unverified; 3 error.
    int status = 3;
    std::string message;
    std::array<ProcessedImage, 2> images;
    std::vector<RegionResult> grooves;
    std::vector<RegionResult> protrusions;
    std::vector<RegionResult> flat_regions;
    std::vector<RegionResult> unverified;
    std::vector<RegionResult> workpieces;
    std::array<std::vector<DisplayFixture>, 2> fixtures;
    int unsupported_count = 0;
};

// The whole detection with every region and why any failed; never throws for a failed
// detection, which comes back as status 3.
DetailedSceneResult detectDetailedScene(const SceneRequest &request);

} // namespace fenrik::sf
