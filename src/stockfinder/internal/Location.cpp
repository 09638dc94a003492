/*
 * Turns one reference point of a finished measurement into world, machine and pixel coordinates,
 * and offers a one-call path from a raw image pair to that result. A point keeps its X and Y while
 * its height switches between the measured surface and the worktable, and both positions are
 * projected into the two views. Each view must then pass a ray check, so a failed check gives an
 * exception and no coordinates.
 */
#include "Location.h"

#include "Error.h"
#include "Geometry.h"
#include "Scene.h"

#include <cmath>
#include <utility>

namespace fenrik::sf {

namespace {

// Largest distance on the plane, in mm, between a point and its round trip through the image.
constexpr double kRayTolerance = 1e-5;

constexpr char kMismatch[] = "Measurement belongs to a different detector";
constexpr char kPointNumber[] = "Only rectangles support P1-P4; other shapes require P5";
constexpr char kNonFinite[] = "Non-finite measured geometry";
constexpr char kInconsistent[] = "Surface localization consistency check failed";

// Depth of a world point in view v's camera: positive in front of it.
double depth(const detail::Model &model, int view, const cv::Point3d &p)
{
    const cv::Vec3d c = model.calibration.rotation[size_t(view)] * cv::Vec3d(p.x, p.y, p.z)
                        + model.calibration.translation[size_t(view)];
    return c[2];
}

// The ray through the top point's pixel, met with the worktable and scaled back to the top
// height, lands on the point itself. Projectively a point behind the camera passes that
// too, with mirrored pixels, so the top, and the worktable point of its ray, must lie in
// front of the camera.
void checkRay(const detail::Model &model, int view, const Location &l, const cv::Matx33d &bottom)
{
    const cv::Vec3d &C = model.camera_center[size_t(view)];
    const cv::Point2d onTable = detail::project(bottom.inv(cv::DECOMP_LU), l.image_top[size_t(view)]);
    // Share of the way from the camera to the table at which the ray reaches the top height: with
    // the camera at Z 1000, the table at 0 and the top at 100, s is 0.9. It turns negative when
    // the camera lies between the two heights.
    const double s = (C[2] - l.top.z) / (C[2] - l.bottom.z);
    const cv::Point2d back((onTable.x - C[0]) * s + C[0], (onTable.y - C[1]) * s + C[1]);
    const bool inFront = depth(model, view, l.top) > 0.0 && s > 0.0
                         && depth(model, view, {onTable.x, onTable.y, l.bottom.z}) > 0.0;
    // The negated less-than makes a NaN distance fail as well.
    if (!(cv::norm(back - l.plane_xy) < kRayTolerance) || !inFront)
        throw Error(ErrorCode::InvalidCalibration, kInconsistent);
}

} // namespace

Location Detector::locate(const Measurement &m, int point) const
{
    // Models are compared by pointer, so equal settings in another model object do not match.
    if (!model || m.model != model)
        throw Error(ErrorCode::DetectorMismatch, kMismatch);
    // For other shapes measure leaves points 1 to 4 at zero, which would be located at the plane's
    // origin.
    if (point < 1 || point > 5 || (point != 5 && m.shape != Shape::Rectangle))
        throw Error(ErrorCode::InvalidInput, kPointNumber);
    const detail::Model &md = *model;
    const Calibration &c = md.calibration;
    const size_t k = size_t(point - 1);

    Location l;
    l.point = point;
    l.plane_xy = m.points[k];
    const double x = l.plane_xy.x, y = l.plane_xy.y;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(m.height))
        throw Error(ErrorCode::InvalidInput, kNonFinite);
    const double zTop = detail::signedZ(md, m.height);
    const double zBottom = detail::signedZ(md, 0.0);
    l.top = {x, y, zTop};
    l.bottom = {x, y, zBottom};
    if (c.machine_xy) {
        l.machine_xy_mm = detail::project(*c.machine_xy, l.plane_xy);
        l.demo_mapping = c.demo_only;
    }
    if (c.worktable_machine_z_mm) {
        // The height adds to the worktable's machine Z: a table at -200 and a height of 30 give
        // -170, and a clearance of 5 then gives -165.
        l.machine_top_z = *c.worktable_machine_z_mm + m.height;
        if (!m.inner && m.point_supported[k])
            l.machine_clearance_z = c.clearance_mm + *l.machine_top_z;
    }
    for (int v = 0; v < 2; ++v) {
        const size_t i = size_t(v);
        const cv::Matx33d bottom = detail::planeToImage(md, v, zBottom);
        l.image_top[i] = detail::project(detail::planeToImage(md, v, zTop), l.plane_xy);
        l.image_bottom[i] = detail::project(bottom, l.plane_xy);
        l.raw_top[i] = detail::rawPixel(md, l.image_top[i]);
        l.raw_bottom[i] = detail::rawPixel(md, l.image_bottom[i]);
        // Reads this view's image_top, so it has to follow the projections.
        checkRay(md, v, l, bottom);
    }
    return l;
}

DetectionResult Detector::run(const cv::Mat &image0, const cv::Mat &image1, int target_id, int point,
                              const MeasureRequest &request) const
{
    const PreparedPair pair = prepare(image0, image1, false);
    Measurement m = measure(pair, target_id, request);
    // Each locate call reads m, so all of them come before m is moved into the result.
    Location location = locate(m, point);
    DetectionResult out;
    out.candidates = pair.candidates;
    out.fixtures = pair.fixtures;
    if (m.shape == Shape::Rectangle)
        for (int corner = 1; corner <= 4; ++corner)
            out.corners.push_back(locate(m, corner));
    out.measurement = std::move(m);
    out.location = std::move(location);
    return out;
}

DetectionResult detectWorkpiece(const cv::Mat &image0, const cv::Mat &image1, const Calibration &calibration,
                                int target_id, int point, const Options &options)
{
    // The returned measurement shares ownership of the model, which therefore outlives this local
    // detector.
    const Detector detector(calibration, options);
    return detector.run(image0, image1, target_id, point, MeasureRequest());
}

} // namespace fenrik::sf
