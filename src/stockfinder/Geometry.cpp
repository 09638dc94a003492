/*
 * Maps points, pixels and images through 3x3 homographies and the model's calibration. The point
 * functions share one path: a homogeneous product in double, then a division by the third
 * component; the list versions narrow the result to float. signedZ turns a height into a world Z,
 * and planeToImage turns such a Z into the homography of that plane for one view. rawPixels leaves
 * the undistorted image by putting the lens distortion back. The model is only read here.
 */
#include "Geometry.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace fenrik::sf::detail {

// A zero third component gives infinity or NaN instead of an error; (2, 4, 2) becomes (1, 2).
cv::Point2d point(const cv::Vec3d &p)
{
    return {p[0] / p[2], p[1] / p[2]};
}

cv::Point2d project(const cv::Matx33d &H, const cv::Point2d &p)
{
    return point(H * cv::Vec3d(p.x, p.y, 1.0));
}

namespace {
// Output i belongs to input i, and an empty list gives an empty list.
template<typename P>
std::vector<cv::Point2f> transformPoints(const std::vector<P> &points, const cv::Matx33d &H)
{
    std::vector<cv::Point2f> out;
    out.reserve(points.size());
    for (const P &p : points) {
        const cv::Point2d q = project(H, cv::Point2d(double(p.x), double(p.y)));
        out.emplace_back(float(q.x), float(q.y));
    }
    return out;
}
} // namespace

std::vector<cv::Point2f> transform(const std::vector<cv::Point> &points, const cv::Matx33d &H)
{
    return transformPoints(points, H);
}

std::vector<cv::Point2f> transform(const std::vector<cv::Point2f> &points, const cv::Matx33d &H)
{
    return transformPoints(points, H);
}

std::vector<cv::Point2f> transform(const std::vector<cv::Point2d> &points, const cv::Matx33d &H)
{
    return transformPoints(points, H);
}

// With the plane at 3 mm, a height of 10 mm gives 7 when z_sign is 1 and -7 when it is -1; the
// plane's own height gives 0.
double signedZ(const Model &model, double heightMm)
{
    return (heightMm - model.calibration.plane_height_mm) * model.calibration.z_sign;
}

std::vector<cv::Point2f> rawPixels(const Model &model, const std::vector<cv::Point2f> &undistorted)
{
    if (undistorted.empty())
        return {};
    // Undistorted pixels belong to new_camera_matrix, so its inverse turns each into a viewing
    // ray, scaled to depth 1 below.
    const cv::Matx33d inv = model.calibration.new_camera_matrix.inv(cv::DECOMP_LU);
    std::vector<cv::Point3d> rays;
    rays.reserve(undistorted.size());
    for (const cv::Point2f &p : undistorted) {
        const cv::Vec3d r = inv * cv::Vec3d(p.x, p.y, 1.0);
        rays.emplace_back(r[0] / r[2], r[1] / r[2], 1.0);
    }
    std::vector<cv::Point2d> projected;
    // Zero rotation and translation keep the rays in the camera's own frame, so the projection
    // adds just the distortion and camera_matrix.
    cv::projectPoints(rays, cv::Vec3d(0, 0, 0), cv::Vec3d(0, 0, 0), cv::Mat(model.calibration.camera_matrix),
                      model.calibration.dist_coeffs, projected);
    std::vector<cv::Point2f> out;
    out.reserve(projected.size());
    for (const cv::Point2d &p : projected)
        out.emplace_back(float(p.x), float(p.y));
    return out;
}

cv::Mat warp(const cv::Mat &source, const cv::Matx33d &H, cv::Size size, bool nearest)
{
    // Nearest sampling copies source values without blending them. cv::warpPerspective inverts H
    // itself, so both paths take the same source-to-destination matrix.
    if (nearest || source.type() != CV_8UC3) {
        cv::Mat out;
        cv::warpPerspective(source, out, cv::Mat(H), size, nearest ? cv::INTER_NEAREST : cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar::all(0));
        return out;
    }
    // The loop visits destination pixels and needs the source position of each, hence the inverse.
    // OpenCV returns zeros as the inverse of a singular H; the quotients then become 0/0 and the
    // output stays black.
    const cv::Matx33d inv = H.inv(cv::DECOMP_LU);
    cv::Mat out = cv::Mat::zeros(size, CV_8UC3);
    const int width = source.cols;
    const int height = source.rows;
    // Each column's share of the inverse map, summed as the matrix product sums it (from 0, then
    // the column, the row and the constant terms): the same samples for three products a pixel.
    std::vector<cv::Vec3d> columns(size_t(std::max(size.width, 0)));
    for (int j = 0; j < size.width; ++j)
        for (int k = 0; k < 3; ++k)
            columns[size_t(j)][k] = 0.0 + inv(k, 0) * double(j);
    // Workers share the output, but each row index falls in one range, so no two of them write the
    // same pixel.
    cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range &range) {
        for (int i = range.start; i < range.end; ++i) {
            cv::Vec3b *row = out.ptr<cv::Vec3b>(i);
            const cv::Vec3d rowTerm(inv(0, 1) * double(i), inv(1, 1) * double(i), inv(2, 1) * double(i));
            for (int j = 0; j < size.width; ++j) {
                const cv::Vec3d &col = columns[size_t(j)];
                const double q0 = col[0] + rowTerm[0] + inv(0, 2);
                const double q1 = col[1] + rowTerm[1] + inv(1, 2);
                const double q2 = col[2] + rowTerm[2] + inv(2, 2);
                const float u = float(q0 / q2);
                const float v = float(q1 / q2);
                // This test must precede the conversions to int, which are undefined for NaN and
                // infinity. Positions less than a pixel before the first row or column stay in,
                // since their right or lower taps can still hit the image. Skipped pixels keep the
                // zero fill.
                if (!std::isfinite(u) || !std::isfinite(v) || u < -1.0f || v < -1.0f || u >= float(width)
                    || v >= float(height))
                    continue;
                const int x0 = int(std::floor(u));
                const int y0 = int(std::floor(v));
                // Fractions towards the right and lower taps: u = 10.25 gives x0 = 10 and fx =
                // 0.25, so the left column weighs 0.75.
                const float fx = u - float(x0);
                const float fy = v - float(y0);
                double sum[3] = {0.0, 0.0, 0.0};
                if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height) {
                    // All four taps inside: the same weights and order as at the border.
                    const cv::Vec3b *s0 = source.ptr<cv::Vec3b>(y0) + x0;
                    const cv::Vec3b *s1 = source.ptr<cv::Vec3b>(y0 + 1) + x0;
                    const double w00 = double((1.0f - fx) * (1.0f - fy)), w01 = double(fx * (1.0f - fy));
                    const double w10 = double((1.0f - fx) * fy), w11 = double(fx * fy);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += w00 * s0[0][c];
                        sum[c] += w01 * s0[1][c];
                        sum[c] += w10 * s1[0][c];
                        sum[c] += w11 * s1[1][c];
                    }
                } else {
                    // Taps outside the image add nothing and the weights are not rescaled, so
                    // edges fade towards black: u = -0.25 gives x0 = -1 and fx = 0.75, and column
                    // 0 counts with 0.75.
                    for (int dy = 0; dy < 2; ++dy) {
                        const int y = y0 + dy;
                        if (y < 0 || y >= height)
                            continue;
                        const cv::Vec3b *src = source.ptr<cv::Vec3b>(y);
                        for (int dx = 0; dx < 2; ++dx) {
                            const int x = x0 + dx;
                            if (x < 0 || x >= width)
                                continue;
                            const double w = double((dx ? fx : 1.0f - fx) * (dy ? fy : 1.0f - fy));
                            for (int c = 0; c < 3; ++c)
                                sum[c] += w * src[x][c];
                        }
                    }
                }
                // In the default rounding mode ties go to the even value: 2.5 becomes 2 and 3.5
                // becomes 4.
                for (int c = 0; c < 3; ++c)
                    row[j][c] = uchar(std::clamp(std::nearbyint(sum[c]), 0.0, 255.0));
            }
        }
    });
    return out;
}

cv::Point2d rawPixel(const Model &model, const cv::Point2d &undistorted)
{
    const std::vector<cv::Point2f> r = rawPixels(model, {cv::Point2f(undistorted)});
    return r.empty() ? cv::Point2d() : cv::Point2d(r.front());
}

// At a fixed z the third column of P becomes a constant and merges into the fourth. With P(0, 2) =
// 2, P(0, 3) = 5 and z = 7, the last entry of row 0 is 19. view must be 0 or 1.
cv::Matx33d planeToImage(const Model &model, int view, double z)
{
    const cv::Matx34d &P = model.projection[size_t(view)];
    return cv::Matx33d(P(0, 0), P(0, 1), P(0, 2) * z + P(0, 3), //
                       P(1, 0), P(1, 1), P(1, 2) * z + P(1, 3), //
                       P(2, 0), P(2, 1), P(2, 2) * z + P(2, 3));
}

} // namespace fenrik::sf::detail
