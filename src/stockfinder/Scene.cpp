#include "Scene.h"

#include "CalibrationFiles.h"
#include "Detector.h"
#include "Error.h"
#include "Geometry.h"
#include "SourceProfile.h"
#include "internal/Detection.h"
#include "internal/JsonText.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace fenrik::sf {

namespace {

constexpr double kCaptureMatchMm = 0.01;

std::string base64(const std::vector<uchar> &bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = unsigned(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= unsigned(bytes[i + 1]) << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

SimpleImage encodePreview(const cv::Mat &image)
{
    SimpleImage out;
    if (image.empty())
        return out;
    std::vector<uchar> png;
    if (!cv::imencode(".png", image, png))
        throw Error(ErrorCode::MeasurementFailed, "Cannot encode processed PNG");
    out.base64 = base64(png);
    out.width_px = image.cols;
    out.height_px = image.rows;
    return out;
}

bool finitePoint(const SimplePoint &p)
{
    return std::isfinite(p.machine_mm.x) && std::isfinite(p.machine_mm.y) && std::isfinite(p.machine_mm.z)
        && std::isfinite(p.pixel[0].x) && std::isfinite(p.pixel[0].y) && std::isfinite(p.pixel[1].x)
        && std::isfinite(p.pixel[1].y);
}

// A measured outline on the plane at heightMm as the caller sees it; empty when a point has
// no finite machine or preview position.
std::optional<SimpleRegion> simpleRegion(const detail::Model &model, int id, const detail::RegionOutline &outline,
                                         double heightMm)
{
    SimpleRegion region;
    region.workpiece_id = id;
    region.shape = outline.shape;
    region.height_mm = heightMm;
    std::vector<cv::Point2d> points;
    if (outline.shape == Shape::Circle) {
        region.radius_mm = outline.diameter_mm * 0.5;
        points.push_back(outline.center_mm);
    } else {
        region.length_mm = outline.length_mm;
        region.width_mm = outline.width_mm;
        points = outline.corners_mm;
    }
    const cv::Matx33d &xy = *model.calibration.machine_xy;
    for (const cv::Point2d &p : points) {
        SimplePoint sp;
        const cv::Point2d m = detail::project(xy, p);
        sp.machine_mm = {m.x, m.y, *model.calibration.worktable_machine_z_mm + heightMm};
        for (int v = 0; v < 2; ++v)
            sp.pixel[size_t(v)] = detail::previewPixel(model, v, p, heightMm);
        if (!finitePoint(sp))
            return std::nullopt;
        region.points.push_back(sp);
    }
    return region;
}

// The views of the request in calibration order, matched by capture Y.
std::array<cv::Mat, 2> viewImages(const SceneRequest &request, const detail::CalibrationProfile &profile)
{
    const double y0 = request.captures[0].machine_y_mm;
    const double y1 = request.captures[1].machine_y_mm;
    if (!std::isfinite(y0) || !std::isfinite(y1))
        throw Error(ErrorCode::InvalidInput, "Image capture Y does not match the calibration manifest");
    if (std::abs(y0 - y1) <= kCaptureMatchMm)
        throw Error(ErrorCode::InvalidInput, "Duplicate capture Y labels");
    std::array<cv::Mat, 2> views;
    for (const CaptureImage &capture : request.captures) {
        int view = -1;
        for (int v = 0; v < 2; ++v)
            if (std::abs(capture.machine_y_mm - profile.capture_y_mm[size_t(v)]) <= kCaptureMatchMm)
                view = v;
        if (view < 0)
            throw Error(ErrorCode::InvalidInput, "Image capture Y does not match the calibration manifest");
        if (capture.image.type() != CV_8UC3 || capture.image.size() != profile.image_size)
            throw Error(ErrorCode::InvalidInput, "Expected unscaled BGR8 image at calibration resolution");
        views[size_t(view)] = capture.image;
    }
    return views;
}

} // namespace

Options sceneRequestOptions()
{
    Options o;
    o.geometric_small_clamps = true;
    o.min_texture_correlation = 0.2;
    return o;
}

SceneResult::SceneResult()
{
    for (const char *key : {category::kGrooveCircle, category::kGrooveRectangle, category::kNormal,
                            category::kProtrusionCircle, category::kProtrusionRectangle})
        categories[key];
}

SceneResult detectWorkpiece(const SceneRequest &request)
{
    SceneResult result;
    std::string message;
    std::vector<std::string> unverified;
    try {
        if (!std::isfinite(request.min_feature_height_difference_mm) || !(request.min_feature_height_difference_mm > 0.0))
            throw Error(ErrorCode::InvalidInput, "Invalid feature height difference threshold");
        const bool manifest = request.camera_file.empty() && request.camera_json.empty()
            && request.calibration_json.empty() && !request.calibration_file.empty();
        const detail::CalibrationProfile profile =
            manifest ? detail::readManifestProfile(request.calibration_file) : detail::readSourceProfile(request);
        const std::array<cv::Mat, 2> raw = viewImages(request, profile);
        const Detector detector(profile, request.options);
        const detail::Model &model = *detector.model;
        std::array<cv::Mat, 2> undistorted;
        for (size_t v = 0; v < 2; ++v)
            cv::undistort(raw[v], undistorted[v], cv::Mat(model.calibration.camera_matrix),
                          model.calibration.dist_coeffs, cv::Mat(model.calibration.new_camera_matrix));
        const detail::SceneDetection scene =
            detail::detectScene(model, undistorted, request.min_feature_height_difference_mm);
        for (size_t v = 0; v < 2; ++v)
            result.images[v] = encodePreview(scene.previews[v]);
        for (const detail::UnverifiedRegion &u : scene.unverified)
            unverified.push_back(u.message);

        int id = 0;
        for (const detail::MeasuredRegion &r : scene.regions) {
            ++id;
            const bool verified = !r.at_search_boundary && !model.calibration.demo_only
                && model.calibration.machine_xy && model.calibration.worktable_machine_z_mm;
            if (!verified) {
                unverified.push_back(r.at_search_boundary ? "Workpiece height touches search boundary"
                                                          : "A region has no verified mechanical coordinates");
                continue;
            }
            const std::optional<SimpleRegion> top = simpleRegion(model, id, r, r.height_mm);
            if (!top) {
                unverified.push_back("A region has no verified mechanical coordinates");
                continue;
            }
            result.categories[category::kNormal].push_back(*top);
            for (const std::string &problem : r.feature_problems)
                unverified.push_back(problem);
            for (const detail::FeatureRegion &f : r.features) {
                const std::optional<SimpleRegion> feature = simpleRegion(model, id, f, f.top_z_mm);
                if (!feature) {
                    unverified.push_back("A region has no verified mechanical coordinates");
                    continue;
                }
                const bool groove = f.kind == detail::FeatureRegion::Kind::Groove;
                const bool circle = f.shape == Shape::Circle;
                const char *key = groove ? (circle ? category::kGrooveCircle : category::kGrooveRectangle)
                                         : (circle ? category::kProtrusionCircle : category::kProtrusionRectangle);
                result.categories[key].push_back(*feature);
            }
        }
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        message = e.what();
        result.status = "error";
        result.error = message.empty() ? std::string("Detection failed") : message;
        return result;
    }
    if (unverified.empty()) {
        result.status = "ok";
        return result;
    }
    result.status = "error";
    for (const std::string &u : unverified) {
        if (!result.error.empty())
            result.error += "; ";
        result.error += u;
    }
    return result;
}

std::string sceneResultJson(const SceneResult &result)
{
    using detail::json::number;
    using detail::json::string;
    std::string out = "{\"status\":" + string(result.status) + ",\"error\":" + string(result.error) + ",\"images\":[";
    bool first = true;
    for (const SimpleImage &image : result.images) {
        if (image.base64.empty())
            continue;
        if (!first)
            out += ',';
        first = false;
        out += "{\"width_px\":" + std::to_string(image.width_px) + ",\"height_px\":" + std::to_string(image.height_px)
            + ",\"base64\":" + string(image.base64) + '}';
    }
    out += ']';
    auto optional = [](const std::optional<double> &v) { return v ? number(*v) : std::string("null"); };
    for (const auto &[key, regions] : result.categories) {
        out += ',' + string(key) + ":[";
        for (size_t i = 0; i < regions.size(); ++i) {
            const SimpleRegion &r = regions[i];
            if (i)
                out += ',';
            out += "{\"workpiece_id\":" + std::to_string(r.workpiece_id) + ",\"height_mm\":" + number(r.height_mm);
            if (r.radius_mm)
                out += ",\"radius_mm\":" + number(*r.radius_mm);
            else
                out += ",\"length_mm\":" + optional(r.length_mm) + ",\"width_mm\":" + optional(r.width_mm);
            out += ",\"points\":[";
            for (size_t k = 0; k < r.points.size(); ++k) {
                const SimplePoint &p = r.points[k];
                if (k)
                    out += ',';
                out += "{\"machine_mm\":{\"x\":" + number(p.machine_mm.x) + ",\"y\":" + number(p.machine_mm.y)
                    + ",\"z\":" + number(p.machine_mm.z) + "},\"pixel\":[{\"x\":" + number(p.pixel[0].x)
                    + ",\"y\":" + number(p.pixel[0].y) + "},{\"x\":" + number(p.pixel[1].x)
                    + ",\"y\":" + number(p.pixel[1].y) + "}]}";
            }
            out += "]}";
        }
        out += ']';
    }
    out += '}';
    return out;
}

} // namespace fenrik::sf
