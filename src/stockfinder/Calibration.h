#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace fenrik::sf {

enum class Shape { Rectangle = 0, Circle = 1, Triangle = 2, Freeform = 3 };
enum class CornerMode { Outer = 0, Inner = 1 };

const char *shapeName(Shape shape);

// World frame: the calibration plane, X/Y in mm on it, Z perpendicular; a pose maps
// world points into the camera, x_cam = R * X + t.
struct Calibration {
    cv::Matx33d camera_matrix = cv::Matx33d::zeros();
    cv::Matx33d new_camera_matrix = cv::Matx33d::zeros();
    cv::Mat dist_coeffs;
    cv::Size image_size{0, 0};
    std::array<cv::Matx33d, 2> rotation{cv::Matx33d::zeros(), cv::Matx33d::zeros()};
    std::array<cv::Vec3d, 2> translation{};
    double plane_height_mm = 1.0;
    double z_sign = -1.0;
    double baseline_mm = 30.0;
    double baseline_tolerance_mm = 2.0;
    std::optional<cv::Matx33d> machine_xy;
    bool demo_only = false;
    std::optional<double> worktable_machine_z_mm;
    double clearance_mm = 5.0;
};

struct FixtureTemplate {
    std::string type;
    cv::Mat gray;
    double pixels_per_mm = 0.0;
    double min_score = 0.0;
};

struct Options {
    cv::Rect2d search_board_mm{-44.0, -54.7, 305.0, 222.0};
    double min_height_mm = -20.0;
    double max_height_mm = 100.0;
    double roi_margin_mm = 4.0;
    double detection_pixels_per_mm = 3.0;
    double min_object_area_mm2 = 160.0;
    double max_area_fraction = 0.6;
    int max_candidates = 64;
    CornerMode corner_mode = CornerMode::Outer;
    bool geometric_small_clamps = false;
    double min_texture_correlation = 0.5;
    std::vector<FixtureTemplate> fixture_templates;
};

} // namespace fenrik::sf
