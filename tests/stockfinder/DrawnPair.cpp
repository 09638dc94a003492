/*
 * Builds a synthetic two-view scene from a camera model. drawnScene walks the tops once per view,
 * makes a detection record for each with drawnObject and then has drawnView paint them into that
 * view's image. Both map a top through the same planeToImage homography at its height, so a mask
 * covers the pixels its top is painted on, unless the image is flat.
 */
#include "DrawnPair.h"

#include <stockfinder/Geometry.h>
#include <stockfinder/internal/MaskOps.h>

#include <opencv2/imgproc.hpp>

namespace fenrik::sf::test {

namespace {

constexpr double kDrawnPixelsPerMm = 3.0;
constexpr double kDrawnHalfMm = 160.0;

cv::Mat drawnTexture(unsigned seed, int low, int high)
{
    // 2 * 160 mm at 3 px per mm gives a 960 px square texture.
    const int size = int(2 * kDrawnHalfMm * kDrawnPixelsPerMm);
    cv::Mat noise(size, size, CV_8UC3), out;
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::UNIFORM, low, high);
    cv::GaussianBlur(noise, out, cv::Size(7, 7), 0.0);
    return out;
}

} // namespace

cv::Point2d middle(const detail::Model &model)
{
    const cv::Vec3d c = (model.camera_center[0] + model.camera_center[1]) * 0.5;
    return {c[0], c[1]};
}

std::vector<cv::Point2d> plate(cv::Point2d centre, double length, double width)
{
    return {centre + cv::Point2d(-length / 2, -width / 2), centre + cv::Point2d(length / 2, -width / 2),
            centre + cv::Point2d(length / 2, width / 2), centre + cv::Point2d(-length / 2, width / 2)};
}

cv::Mat drawnView(const detail::Model &model, int view, const std::vector<DrawnTop> &tops, bool flat)
{
    const cv::Size size = model.calibration.image_size;
    if (flat)
        return cv::Mat(size, CV_8UC3, cv::Scalar::all(50));
    const cv::Point2d c = middle(model);
    const double s = kDrawnPixelsPerMm;
    // Takes texture pixels to world mm with the texture centred between the cameras: pixel 480
    // gives 480 / 3 - 160 = 0 mm from c.
    const cv::Matx33d toWorld(1 / s, 0, c.x - kDrawnHalfMm, 0, 1 / s, c.y - kDrawnHalfMm, 0, 0, 1);
    // Fixed seeds and static storage give every call the same two textures, so both views show
    // matching detail at a world point.
    static const cv::Mat bed = drawnTexture(11u, 30, 80);
    static const cv::Mat face = drawnTexture(12u, 150, 230);
    cv::Mat out = detail::warp(bed, detail::planeToImage(model, view, detail::signedZ(model, 0.0)) * toWorld, size, false);
    for (const DrawnTop &top : tops) {
        const cv::Matx33d G = detail::planeToImage(model, view, detail::signedZ(model, top.height_mm));
        const cv::Mat mask = detail::polygonMask(size, detail::transform(top.polygon, G));
        // Tops are pasted in list order, so a later one covers an earlier one where they overlap,
        // whatever their heights.
        detail::warp(face, G * toWorld, size, false).copyTo(out, mask);
    }
    return out;
}

detail::Object drawnObject(const detail::Model &model, int view, const DrawnTop &top, Shape shape)
{
    const cv::Matx33d G = detail::planeToImage(model, view, detail::signedZ(model, top.height_mm));
    const std::vector<cv::Point2f> image = detail::transform(top.polygon, G);
    detail::Object o;
    o.mask = detail::polygonMask(model.calibration.image_size, image);
    // Nearest-neighbour sampling adds no in-between grey values along the outline, so the half
    // mask stays as binary as the full one.
    cv::resize(o.mask, o.half_mask, cv::Size(), 0.5, 0.5, cv::INTER_NEAREST);
    o.contour = image;
    o.quad = image;
    o.candidate.shape = shape;
    o.candidate.area = cv::countNonZero(o.mask);
    o.candidate.contour = image;
    return o;
}

std::shared_ptr<detail::Scene> drawnScene(const std::shared_ptr<const detail::Model> &model,
                                          const std::vector<std::array<DrawnTop, 2>> &tops, bool flat, Shape shape)
{
    auto scene = std::make_shared<detail::Scene>();
    scene->model = model;
    for (int v = 0; v < 2; ++v) {
        std::vector<DrawnTop> seen;
        for (const auto &t : tops) {
            seen.push_back(t[size_t(v)]);
            scene->objects[size_t(v)].push_back(drawnObject(*model, v, t[size_t(v)], shape));
        }
        // Has to follow the inner loop, when seen holds this view's version of each top.
        scene->images[size_t(v)] = drawnView(*model, v, seen, flat);
        scene->views[size_t(v)].homography = cv::Matx33d::eye();
        scene->views[size_t(v)].size = model->calibration.image_size;
    }
    return scene;
}

} // namespace fenrik::sf::test
