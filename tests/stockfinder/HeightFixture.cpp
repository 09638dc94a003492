/*
 * Draws two-view test data for the height search without rendering the top itself. A scene is
 * rendered for its calibration texts, which become the detector's model, and face() then projects
 * a rectangle and two noise textures through that model's plane homographies. Drawing and search
 * thus share one geometry, and the height passed in is the true answer.
 */
#include "HeightFixture.h"

#include "SyntheticScene.h"

#include <stockfinder/Geometry.h>
#include <stockfinder/SourceProfile.h>

#include <opencv2/imgproc.hpp>

namespace fenrik::sf::test {

namespace {

constexpr double kTexturePixelsPerMm = 3.0;
// The patch spans 320 mm, or 960 texels, around the centre; a longer top would run out of texture.
constexpr double kTextureHalfMm = 160.0;

Calibration pairCalibration(cv::Size imageSize)
{
    SceneSetup setup;
    setup.image_size = imageSize;
    // The focal length follows the width to keep the field of view: 640 pixels give 475.
    setup.focal_px = 950.0 * imageSize.width / 1280;
    setup.supersample = 1;
    const RenderedScene scene = renderScene(setup);
    return detail::readSourceTexts(scene.camera_json, scene.calibration_json, Options());
}

Options rangeOptions(double minHeightMm, double maxHeightMm)
{
    Options o;
    o.min_height_mm = minHeightMm;
    o.max_height_mm = maxHeightMm;
    return o;
}

// Blurred noise on the plane, one blur per channel, so the channels differ in grain.
cv::Mat planeTexture(cv::RNG &rng, int size)
{
    std::vector<cv::Mat> planes;
    for (int c = 0; c < 5; ++c) {
        // A new Mat for each channel, since push_back shares the pixel buffer instead of copying
        // it.
        cv::Mat p(size, size, CV_32FC1);
        rng.fill(p, cv::RNG::NORMAL, 0.5, 0.2);
        // Kernels of 3, 5, 7, 9 and 11 pixels; GaussianBlur needs odd sizes.
        const int k = 3 + 2 * c;
        cv::GaussianBlur(p, p, cv::Size(k, k), 0.0);
        planes.push_back(p);
    }
    cv::Mat out;
    cv::merge(planes, out);
    return out;
}

} // namespace

HeightFixture::HeightFixture(double minHeightMm, double maxHeightMm, cv::Size imageSize)
    : m_detector(pairCalibration(imageSize), rangeOptions(minHeightMm, maxHeightMm))
{
}

const HeightFixture &HeightFixture::shared()
{
    static const HeightFixture fixture;
    return fixture;
}

TopFace HeightFixture::face(double heightMm, double lengthMm, double widthMm, unsigned seed) const
{
    const detail::Model &m = model();
    const cv::Vec3d c = (m.camera_center[0] + m.camera_center[1]) * 0.5;
    const cv::Point2d centre(c[0], c[1]);
    const int size = int(2 * kTextureHalfMm * kTexturePixelsPerMm);
    const double s = kTexturePixelsPerMm;
    // Texel to world millimetres: texel 480 falls on the centre, texel 0 lies 160 mm before it.
    const cv::Matx33d toWorld(1 / s, 0, centre.x - kTextureHalfMm, 0, 1 / s, centre.y - kTextureHalfMm, 0, 0, 1);
    cv::RNG rng(seed);
    // Bed and top draw from one generator, so swapping these two lines changes both textures and
    // the digests pinned on them.
    const cv::Mat bed = planeTexture(rng, size);
    const cv::Mat top = planeTexture(rng, size);
    const std::vector<cv::Point2d> corners{centre + cv::Point2d(-lengthMm / 2, -widthMm / 2),
                                           centre + cv::Point2d(lengthMm / 2, -widthMm / 2),
                                           centre + cv::Point2d(lengthMm / 2, widthMm / 2),
                                           centre + cv::Point2d(-lengthMm / 2, widthMm / 2)};
    const cv::Size image = m.calibration.image_size;
    TopFace out;
    for (int v = 0; v < 2; ++v) {
        const cv::Matx33d G = detail::planeToImage(m, v, detail::signedZ(m, heightMm));
        const cv::Matx33d B = detail::planeToImage(m, v, detail::signedZ(m, 0.0));
        // fillPoly takes corners with 4 fractional bits, in sixteenths of a pixel: 100.3 becomes
        // 1605, or 100.3125.
        constexpr int kShift = 4;
        std::vector<cv::Point> polygon;
        for (const cv::Point2f &p : detail::transform(corners, G))
            polygon.emplace_back(int(std::lround(p.x * (1 << kShift))), int(std::lround(p.y * (1 << kShift))));
        detail::HeightRegion &r = out.regions[size_t(v)];
        r.mask = cv::Mat::zeros(image, CV_8UC1);
        cv::fillPoly(r.mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255), cv::LINE_8, kShift);
        cv::resize(r.mask, r.half_mask, cv::Size(), 0.5, 0.5, cv::INTER_NEAREST);
        cv::Mat texture, face;
        std::vector<cv::Mat> bedPlanes, topPlanes;
        cv::split(bed, bedPlanes);
        cv::split(top, topPlanes);
        for (size_t k = 0; k < bedPlanes.size(); ++k) {
            bedPlanes[k] = detail::warp(bedPlanes[k], B * toWorld, image, false);
            // The copy is limited to the mask, so the texture changes from top to bed exactly at
            // the mask's edge.
            detail::warp(topPlanes[k], G * toWorld, image, false).copyTo(bedPlanes[k], r.mask);
        }
        cv::merge(bedPlanes, out.textures[size_t(v)]);
    }
    return out;
}

} // namespace fenrik::sf::test
