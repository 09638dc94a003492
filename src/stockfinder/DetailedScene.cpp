/*
 * Runs the whole detection for one request and turns the outcome into a result with previews,
 * labelled points and a status. A calibration profile is loaded first, the images are matched to
 * its capture positions, and a Detector checks the calibration and options before the pair is
 * prepared. The detected regions, held in world millimetres, are then projected onto the preview
 * canvases and, where the calibration allows, onto machine coordinates. Failures derived from
 * std::exception end up as status 3 with a message, except for lack of memory, which is passed on.
 */
#include "internal/DetailedScene.h"

#include "CalibrationFiles.h"
#include "Detector.h"
#include "Error.h"
#include "Geometry.h"
#include "SourceProfile.h"
#include "internal/Detection.h"
#include "internal/Ellipse.h"
#include "internal/InnerRegions.h"
#include "internal/Measurement.h"
#include "internal/PreparedPair.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fenrik::sf {

namespace {

// A capture labelled 100.005 matches a calibrated position of 100; one labelled 100.02 does not.
constexpr double kCaptureMatchMm = 0.01;
constexpr char kBoundaryMessage[] = "Workpiece height touches search boundary; feature type is unconfirmed";

std::string base64(const std::vector<uchar> &bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes takes four characters: for 4 bytes, (4 + 2) / 3 * 4 gives
    // 8. The integer division must come first.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 3 would wrap round for fewer than three bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    // One or two bytes are left over, padded with zero bits to a full group: "M" becomes "TQ=="
    // and "Ma" becomes "TWE=".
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

// The views of the request in calibration order, matched by capture Y.
std::array<cv::Mat, 2> viewImages(const SceneRequest &request, const detail::CalibrationProfile &profile)
{
    // For each calibrated view, the index of the request's capture that belongs to it, or -1 while
    // none is found. The request may therefore list its captures in either order.
    std::array<int, 2> capture{-1, -1};
    for (size_t p = 0; p < 2; ++p) {
        for (int c = 0; c < 2; ++c) {
            const double y = request.captures[size_t(c)].machine_y_mm;
            // The finite test is needed: a difference with NaN is never greater than the limit, so
            // an unlabelled capture would otherwise match both positions.
            if (!std::isfinite(y) || std::abs(y - profile.capture_y_mm[p]) > kCaptureMatchMm)
                continue;
            if (capture[p] >= 0)
                throw Error(ErrorCode::InvalidInput, "Duplicate capture Y labels");
            capture[p] = c;
        }
        // The second condition keeps one capture from serving both views, should a profile's
        // positions lie so close together that its label matches both.
        if (capture[p] < 0 || (p == 1 && capture[1] == capture[0]))
            throw Error(ErrorCode::InvalidInput, "Image capture Y does not match the calibration manifest");
    }
    std::array<cv::Mat, 2> views;
    for (size_t v = 0; v < 2; ++v) {
        const cv::Mat &image = request.captures[size_t(capture[v])].image;
        if (image.type() != CV_8UC3 || image.size() != profile.image_size)
            throw Error(ErrorCode::InvalidInput, "Expected unscaled BGR8 image at calibration resolution");
        // Copies the matrix header, not the pixels: the view shares its data with the request.
        views[v] = image;
    }
    return views;
}

// View v's rectified canvas: its undistorted image on the view's canvas, black outside the
// search region, as PNG; the canvas's homography takes undistorted-image pixels onto it.
ProcessedImage processedImage(const detail::Scene &scene, int view, double machineY)
{
    const detail::View &canvas = scene.views[size_t(view)];
    cv::Mat preview = detail::warp(scene.images[size_t(view)], canvas.homography, canvas.size, false);
    // Pixels where the mask is zero are blacked out. The sizes must agree for the mask to be
    // usable; otherwise the preview is left as warped.
    if (!preview.empty() && canvas.mask.size() == preview.size())
        preview.setTo(cv::Scalar::all(0), canvas.mask == 0);
    ProcessedImage out;
    std::vector<uchar> png;
    if (preview.empty() || !cv::imencode(".png", preview, png))
        throw Error(ErrorCode::MeasurementFailed, "Cannot encode processed PNG");
    out.base64 = base64(png);
    out.width_px = preview.cols;
    out.height_px = preview.rows;
    out.machine_y_mm = machineY;
    out.image_to_display = canvas.homography;
    return out;
}

std::string pointLabel(size_t index, size_t count)
{
    return count == 1 ? std::string(label::kCenter) : "P" + std::to_string(index + 1);
}

// Four corners in view-0 preview pixels from the smallest x + y, clockwise on screen.
std::vector<size_t> screenOrder(const std::vector<cv::Point2f> &px)
{
    // Returns indices, not points, so that an order found in pixels can be applied to the matching
    // corners in millimetres.
    std::vector<size_t> order;
    for (int i : detail::cornerOrder(px))
        order.push_back(size_t(i));
    return order;
}

// A measured outline (world mm on the plane at zMm) with its points in both previews and,
// where the calibration allows, on the machine.
RegionResult measuredRegion(const detail::Scene &scene, const detail::RegionOutline &outline, double heightMm,
                            double zMm, int workpieceId, int featureId)
{
    const detail::Model &model = *scene.model;
    const Calibration &cal = model.calibration;
    // Both mappings are made for the region's own plane. Under perspective a raised point lands
    // elsewhere than one on the worktable, so the mapping for height 0 would shift the outline, by
    // a different amount in each view.
    const std::array<cv::Matx33d, 2> toCanvas{detail::planeToCanvas(scene, 0, zMm), detail::planeToCanvas(scene, 1, zMm)};
    RegionResult r;
    r.workpiece_id = workpieceId;
    r.feature_id = featureId;
    r.shape = outline.shape;
    r.measured_height_mm = heightMm;
    r.top_z_mm = zMm;
    r.relaxed_correlation = model.options.min_texture_correlation < 0.5;
    r.demo_only = cal.demo_only;
    std::vector<cv::Point2d> plane;
    std::vector<cv::Point2d> outlineMm;
    if (outline.shape == Shape::Circle) {
        r.diameter_mm = outline.diameter_mm;
        r.length_mm = r.width_mm = outline.diameter_mm;
        plane.push_back(outline.center_mm);
        // The circle is turned into a polygon in millimetres and projected afterwards, so it may
        // appear as an ellipse in the previews, as perspective demands.
        const cv::RotatedRect circle(cv::Point2f(outline.center_mm), cv::Size2f(float(outline.diameter_mm),
                                                                                 float(outline.diameter_mm)), 0.f);
        for (const cv::Point2f &p : detail::ellipsePolygon(circle))
            outlineMm.emplace_back(p);
    } else {
        // Length is the longer side whatever order the outline gives: 40 x 60 is reported as
        // length 60 and width 40.
        r.length_mm = std::max(outline.length_mm, outline.width_mm);
        r.width_mm = std::min(outline.length_mm, outline.width_mm);
        // The order is taken from view 0 and used for both views and the machine, so P1 names the
        // same physical corner everywhere, even if view 1 would sort the corners differently.
        for (size_t i : screenOrder(detail::transform(outline.corners_mm, toCanvas[0])))
            plane.push_back(outline.corners_mm[i]);
        outlineMm = plane;
    }
    for (size_t i = 0; i < plane.size(); ++i) {
        ResultPoint p;
        p.label = pointLabel(i, plane.size());
        for (size_t v = 0; v < 2; ++v)
            p.pixel[v] = detail::project(toCanvas[v], plane[i]);
        // The machine mapping takes plane millimetres, not pixels. Both machine values stay unset
        // if the calibration lacks them.
        if (cal.machine_xy)
            p.machine_xy_mm = detail::project(*cal.machine_xy, plane[i]);
        // The worktable's machine Z is the offset: a top at 12 mm on a table at -300 gives -288.
        if (cal.worktable_machine_z_mm)
            p.machine_z_mm = zMm + *cal.worktable_machine_z_mm;
        r.points.push_back(std::move(p));
    }
    for (size_t v = 0; v < 2; ++v)
        r.outlines[v] = detail::transform(outlineMm, toCanvas[v]);
    return r;
}

// What view 0 shows of a region that failed: its outline, the shape its candidate detection
// gave it and points: a circle's centre, a rectangle's fitted quad or else the corners of
// its outline's smallest rectangle. Its records lie on the plane at planeMm.
RegionResult unverifiedRegion(const detail::Scene &scene, int workpieceId, int featureId, const std::string &message,
                              const detail::Footprint &view0, double planeMm)
{
    // Only view 0 is filled in; without a confirmed match there is no outline or pixel to give for
    // view 1, and no measured height.
    const cv::Matx33d toCanvas = detail::planeToCanvas(scene, 0, planeMm);
    RegionResult r;
    r.workpiece_id = workpieceId;
    r.feature_id = featureId;
    r.message = message;
    r.relaxed_correlation = scene.model->options.min_texture_correlation < 0.5;
    r.shape = view0.shape;
    r.outlines[0] = detail::transform(view0.outline_mm, toCanvas);
    // Fewer than three points enclose no area, so the record keeps its message and shape but gets
    // no points.
    if (r.outlines[0].size() < 3)
        return r;
    const cv::RotatedRect box = cv::minAreaRect(r.outlines[0]);
    std::vector<cv::Point2f> points;
    if (r.shape == Shape::Circle) {
        points.push_back(box.center);
    } else if (r.shape == Shape::Rectangle) {
        std::vector<cv::Point2f> px;
        // The fitted quad follows the perspective of the view. The smallest rectangle is a
        // substitute whose corners need not lie on the outline. Shapes other than circle and
        // rectangle get no points.
        if (view0.quad_mm.size() == 4) {
            px = detail::transform(view0.quad_mm, toCanvas);
        } else {
            cv::Point2f corners[4];
            box.points(corners);
            px.assign(corners, corners + 4);
        }
        for (size_t i : screenOrder(px))
            points.push_back(px[i]);
    }
    for (size_t i = 0; i < points.size(); ++i) {
        ResultPoint p;
        p.label = pointLabel(i, points.size());
        p.pixel[0] = cv::Point2d(points[i]);
        r.points.push_back(std::move(p));
    }
    return r;
}

void fillRegions(const detail::Scene &prepared, const detail::SceneDetection &scene, DetailedSceneResult &out)
{
    out.unsupported_count += scene.unsupported_count;
    // Feature id 0 stands for the workpiece itself. These regions have no height to rely on, so
    // they are drawn on the worktable plane.
    for (const detail::UnverifiedRegion &u : scene.unverified)
        out.unverified.push_back(
            unverifiedRegion(prepared, u.workpiece_id, 0, u.message, u.view0, 0.0));
    for (const detail::MeasuredRegion &m : scene.regions) {
        // For a workpiece top, height and plane z are the same number, so it is passed twice.
        // Features below pass the two separately.
        RegionResult w = measuredRegion(prepared, m, m.height_mm, m.height_mm, m.workpiece_id, 0);
        w.label = label::kWorkpieceTop;
        w.at_search_boundary = m.at_search_boundary;
        out.unsupported_count += m.unsupported_count;
        // A height at the edge of the search range may be cut off by it, so the top is listed as
        // unverified. Its features and their problems are left out, as they build on that height.
        if (m.at_search_boundary) {
            w.message = kBoundaryMessage;
            out.unverified.push_back(std::move(w));
            continue;
        }
        // Copied, not moved, because w may still be needed for the flat list at the end of the
        // loop.
        out.workpieces.push_back(w);
        for (const detail::InnerProblem &p : m.feature_problems)
            out.unverified.push_back(
                unverifiedRegion(prepared, m.workpiece_id, p.feature_id, p.message, p.view0, p.plane_mm));
        for (const detail::FeatureRegion &f : m.features) {
            const bool groove = f.kind == detail::FeatureRegion::Kind::Groove;
            RegionResult r = measuredRegion(prepared, f, f.height_mm, f.top_z_mm, m.workpiece_id, f.feature_id);
            r.parent_height_mm = f.parent_height_mm;
            // Signed: a region at 8 mm in a parent at 12 mm gives -4, one at 15 mm gives 3.
            r.height_difference_mm = f.height_mm - f.parent_height_mm;
            r.label = groove ? label::kParentTopRim : label::kFeatureTop;
            (groove ? out.grooves : out.protrusions).push_back(std::move(r));
        }
        // Flat means that nothing else was seen on the top: a failed or unsupported feature is
        // enough to keep it off this list.
        if (m.features.empty() && m.feature_problems.empty() && m.unsupported_count == 0)
            out.flat_regions.push_back(std::move(w));
    }
}

} // namespace

DetailedSceneResult detectDetailedScene(const SceneRequest &request)
{
    DetailedSceneResult result;
    try {
        // The manifest path applies only if the request brings no calibration of its own in any of
        // the three fields.
        const bool manifest =
            request.camera_file.empty() && request.camera_json.empty() && request.calibration_json.empty();
        const detail::CalibrationProfile profile =
            manifest ? detail::readManifestProfile(request.calibration_file) : detail::readSourceProfile(request);
        if (!std::isfinite(request.min_feature_height_difference_mm) || !(request.min_feature_height_difference_mm > 0.0))
            throw Error(ErrorCode::InvalidInput, "Invalid feature height difference threshold");
        const std::array<cv::Mat, 2> raw = viewImages(request, profile);
        // The request's options are copied and the corner mode is forced to Outer, whatever the
        // caller set.
        Options options = request.options;
        options.corner_mode = CornerMode::Outer;
        // The constructor throws on an unusable calibration or option, so nothing after this line
        // needs to check them again.
        const Detector detector(profile, options);
        const PreparedPair pair = detail::preparePair(detector.model, raw[0], raw[1], true);
        // A reference into pair, which must stay alive as long as the scene is used.
        const detail::Scene &prepared = *pair.scene;
        for (size_t v = 0; v < 2; ++v) {
            // The previews are stored before detection starts, so a result that fails in
            // detectScene still carries them along with status 3.
            result.images[v] = processedImage(prepared, int(v), profile.capture_y_mm[v]);
            const cv::Matx33d &toCanvas = prepared.views[v].homography;
            for (const FixtureRegion &f : pair.fixtures[v])
                result.fixtures[v].push_back({f.name, f.score, detail::transform(f.polygon, toCanvas)});
        }
        const detail::SceneDetection scene = detail::detectScene(prepared, request.min_feature_height_difference_mm);
        fillRegions(prepared, scene, result);
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        result.status = 3;
        result.message = *e.what() ? e.what() : "Detection failed";
        return result;
    }
    // Any unverified region gives 2, even beside good ones. Otherwise 0 needs at least one groove,
    // protrusion or flat region, and 1 means that all three lists are empty. A workpiece whose
    // features were merely counted as unsupported is in none of them and so also gives 1.
    if (!result.unverified.empty())
        result.status = 2;
    else
        result.status = result.grooves.empty() && result.protrusions.empty() && result.flat_regions.empty() ? 1 : 0;
    return result;
}

} // namespace fenrik::sf
