#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <string>
#include <vector>

namespace fenrik::sf::test {

// A pocket, bore or boss in the top of a box, placed in the box's own frame (x along its
// angle, origin at its centre). A through bore shows the bed below.
struct InnerFeature {
    enum class Kind { Pocket, Bore, Boss };
    Kind kind = Kind::Pocket;
    bool round = false;
    cv::Point2d offset_mm{0.0, 0.0};
    double length_mm = 20.0; // rectangles, along the box's axes
    double width_mm = 10.0;
    double radius_mm = 6.0; // round ones
    double depth_mm = 5.0;  // pockets and bores: below the top; bosses: above it
    bool through = false;
};

// A workpiece on the bed; world mm on the calibration plane, heights above the worktable.
// A clamp is a slotted steel bar lying on the bed, a box with a through slot.
struct SceneObject {
    enum class Kind { Box, Cylinder, Clamp };
    Kind kind = Kind::Box;
    cv::Point2d center_mm{100.0, 60.0};
    double length_mm = 60.0; // along the angle
    double width_mm = 40.0;
    double radius_mm = 20.0;
    double angle_deg = 0.0;
    double height_mm = 20.0;
    cv::Scalar colour{80.0, 150.0, 210.0}; // BGR
    double texture = 0.3;                  // relative brightness variation of the faces
    // A rectangular pocket in the top of a box, centred, along the box's axes; none when 0.
    double pocket_length_mm = 0.0;
    double pocket_width_mm = 0.0;
    double pocket_depth_mm = 0.0;
    std::vector<InnerFeature> features;
    double base_mm = 0.0; // the bottom face's height; bosses stand on their box
    unsigned seed = 1;
};

// One camera, the table at two capture positions (the second shifted in Y).
struct SceneSetup {
    cv::Size image_size{1280, 960};
    double focal_px = 950.0;
    double camera_height_mm = 300.0;
    cv::Point2d camera_xy_mm{108.0, 56.0};
    cv::Vec3d camera_rotation{0.02, -0.015, 0.01}; // Rodrigues, world to camera
    std::array<double, 5> distortion{-0.04, 0.012, 0.0005, -0.0003, 0.0};
    std::array<double, 2> capture_y_mm{100.0, 150.0};
    cv::Matx33d machine_xy{1.0, 0.0, 12.5, 0.0, 1.0, -7.25, 0.0, 0.0, 1.0};
    std::vector<SceneObject> objects;
    std::array<double, 2> gain{1.0, 1.0};
    std::array<double, 2> offset{0.0, 0.0};
    double noise_sigma = 0.0;
    int supersample = 2;
    unsigned noise_seed = 7;
};

struct RenderedScene {
    std::array<cv::Mat, 2> images; // raw BGR frames, capture order
    std::string camera_json;
    std::string calibration_json;
};

RenderedScene renderScene(const SceneSetup &setup);

// Ground truth in machine mm: box corners (any order), cylinder centre.
std::vector<cv::Point2d> machineCorners(const SceneSetup &setup, const SceneObject &object);
cv::Point2d machineCentre(const SceneSetup &setup, const SceneObject &object);
// An inner feature's corners (rectangles) or centre (round ones), machine mm.
std::vector<cv::Point2d> machineCorners(const SceneSetup &setup, const SceneObject &object,
                                        const InnerFeature &feature);
cv::Point2d machineCentre(const SceneSetup &setup, const SceneObject &object, const InnerFeature &feature);

// A slotted 64 x 20 x 8 mm hold-down clamp with a 40 x 6 mm slot.
SceneObject clamp(cv::Point2d centre, double angleDeg);

} // namespace fenrik::sf::test

namespace fenrik::sf::test {

// Where view v's undistorted image shows the world point (X, Y) at a height above the
// worktable; the calibration's camera matrix is also its undistorted one.
cv::Point2d imagePixel(const SceneSetup &setup, int view, const cv::Point2d &worldMm, double heightMm);

} // namespace fenrik::sf::test
