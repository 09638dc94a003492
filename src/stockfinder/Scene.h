#pragma once

#include "Calibration.h"

#include <opencv2/core.hpp>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fenrik::sf {

struct CaptureImage {
    cv::Mat image;
    double machine_y_mm = 0.0;
};

Options sceneRequestOptions();

// Paths hold UTF-8 bytes: build them with std::filesystem::u8path (or QFile::encodeName),
// never from a wide string, which libstdc++ cannot convert outside ASCII.
struct SceneRequest {
    std::array<CaptureImage, 2> captures;
    std::filesystem::path calibration_file;
    std::filesystem::path camera_file;
    std::string camera_json;
    std::string calibration_json;
    Options options = sceneRequestOptions();
    double min_feature_height_difference_mm = 2.0;
};

struct SimpleImage {
    std::string base64;
    int width_px = 0;
    int height_px = 0;
};

struct SimplePoint {
    cv::Point3d machine_mm;
    std::array<cv::Point2d, 2> pixel;
};

struct SimpleRegion {
    int workpiece_id = 0;
    Shape shape = Shape::Rectangle;
    double height_mm = 0.0;
    std::optional<double> length_mm;
    std::optional<double> width_mm;
    std::optional<double> radius_mm;
    std::vector<SimplePoint> points;
};

struct SceneResult {
    SceneResult();

    std::string status = "error";
    std::string error;
    std::array<SimpleImage, 2> images;
    std::map<std::string, std::vector<SimpleRegion>> categories;
};

namespace category {
inline constexpr const char kNormal[] = "normal";
inline constexpr const char kGrooveRectangle[] = "groove_rectangle";
inline constexpr const char kGrooveCircle[] = "groove_circle";
inline constexpr const char kProtrusionRectangle[] = "protrusion_rectangle";
inline constexpr const char kProtrusionCircle[] = "protrusion_circle";
} // namespace category

// One complete detection; every failure comes back in the result.
SceneResult detectWorkpiece(const SceneRequest &request);

struct DetailedSceneResult;

// What of a detailed result counts as verified, in the flat form detectWorkpiece returns.
SceneResult flatSceneResult(const DetailedSceneResult &detailed);

struct DetectionResult;

// The older single-target entry: one detector for the call, target_id 1-based in view 0's
// candidates, point 1..5, the height always searched. Throws Error; DetectionResult is in
// internal/Location.h.
DetectionResult detectWorkpiece(const cv::Mat &image0, const cv::Mat &image1, const Calibration &calibration,
                                int target_id, int point, const Options &options);

// The result as one line of strict JSON.
std::string sceneResultJson(const SceneResult &result);

} // namespace fenrik::sf
