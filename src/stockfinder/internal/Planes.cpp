/*
 * Rectifies planes of constant world Z and measures on them. A canvas fixes origin, scale and
 * pixel size for a world rectangle; the warps then send its pixels through the plane's homography
 * into a view's image, so both views of one height can be laid over each other. Masks, colour
 * medians and edge offsets are taken on those rasters in canvas pixels. The functions share no
 * state; what they have in common is the canvas geometry passed in, so images and masks that are
 * combined must come from the same canvas.
 */
#include "Planes.h"

#include "Error.h"
#include "Geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fenrik::sf::detail {

namespace {
constexpr double kMaxCanvasPixels = 2e7;
} // namespace

// Throws MeasurementFailed with the caller's message when the rectangle is not finite, is empty,
// or would need too many pixels. For example, 200 x 100 mm at scale 4 gives 800 x 400 pixels, well
// under the limit.
Canvas makeCanvas(const cv::Rect2d &worldMm, double scale, const char *message)
{
    const double w = std::ceil(worldMm.width * scale);
    const double h = std::ceil(worldMm.height * scale);
    // Both sides are at least 1 here, so the limit on the product also bounds each side and the
    // casts to int below cannot overflow.
    if (!finite(w) || !finite(h) || !finite(worldMm.x) || !finite(worldMm.y) || w < 1.0 || h < 1.0
        || w * h > kMaxCanvasPixels)
        throw Error(ErrorCode::MeasurementFailed, message);
    Canvas c;
    c.origin = {worldMm.x, worldMm.y};
    c.scale = scale;
    c.size = cv::Size(int(w), int(h));
    return c;
}

cv::Mat warpPlane(const Model &model, int view, double z, const Canvas &canvas, const cv::Mat &image,
                  int interpolation)
{
    cv::Mat out;
    // Runs from canvas pixel to world XY to image pixel. That is already the destination-to-source
    // direction, hence WARP_INVERSE_MAP: without the flag OpenCV would invert the matrix first.
    const cv::Matx33d H = planeToImage(model, view, z) * canvas.toWorld();
    cv::warpPerspective(image, out, cv::Mat(H), canvas.size, interpolation | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return out;
}

cv::Mat validMask(const Model &model, int view, double z, const Canvas &canvas, const cv::Mat &full)
{
    // Nearest-neighbour sampling keeps the mask at its two values, with 0 wherever the canvas
    // looks outside the image.
    cv::Mat mask = warpPlane(model, view, z, canvas, full, cv::INTER_NEAREST);
    // Takes two pixels off around unseen areas, where an interpolated image would mix in the black
    // border. OpenCV's default erosion border does not eat into the mask from the canvas edge
    // itself.
    cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    return mask;
}

bool seesWholeCanvas(const Model &model, int view, double z, const Canvas &canvas)
{
    const cv::Matx33d H = planeToImage(model, view, z) * canvas.toWorld();
    const cv::Size image = model.calibration.image_size;
    // Two pixels in from the image's edge: far beyond the warp's rounding of a sample.
    constexpr double kMargin = 2.0;
    const double w = double(canvas.size.width - 1), h = double(canvas.size.height - 1);
    for (const cv::Point2d &c : {cv::Point2d(0, 0), cv::Point2d(w, 0), cv::Point2d(w, h), cv::Point2d(0, h)}) {
        // The homography's denominator at this corner. The test below is written negated so that
        // NaN also counts as not seen.
        const double d = H(2, 0) * c.x + H(2, 1) * c.y + H(2, 2);
        // One sign of the denominator at the corners keeps it over the whole canvas, whose
        // image is then the quadrilateral of theirs.
        if (!(d > 1e-12))
            return false;
        const double x = (H(0, 0) * c.x + H(0, 1) * c.y + H(0, 2)) / d;
        const double y = (H(1, 0) * c.x + H(1, 1) * c.y + H(1, 2)) / d;
        if (!(x >= kMargin && y >= kMargin && x <= image.width - 1 - kMargin && y <= image.height - 1 - kMargin))
            return false;
    }
    return true;
}

double edgeShift(const std::array<cv::Mat, 2> &gray, const cv::Mat &valid, const cv::Point2d &p,
                        const cv::Point2d &normal, const cv::Point2d &along, double halfLength, double range)
{
    // Profile rows lie half a pixel apart: a range of 3 gives 6 steps each way, so 13 rows with
    // offsets from -3 to 3.
    const int steps = int(std::ceil(range * 2.0));
    const int samples = std::max(2, int(std::floor(halfLength)));
    cv::Mat mapX(2 * steps + 1, 2 * samples + 1, CV_32F), mapY(mapX.size(), CV_32F);
    for (int i = -steps; i <= steps; ++i)
        for (int j = -samples; j <= samples; ++j) {
            const cv::Point2d q = p + normal * (i * 0.5) + along * (halfLength * j / samples);
            mapX.at<float>(i + steps, j + samples) = float(q.x);
            mapY.at<float>(i + steps, j + samples) = float(q.y);
        }
    // One mask serves both views, so a pixel has to be valid in it before either profile may use
    // it.
    cv::Mat seen;
    cv::remap(valid, seen, mapX, mapY, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
    std::vector<double> strength(size_t(2 * steps + 1), 0.0);
    for (const cv::Mat &g : gray) {
        cv::Mat profile;
        cv::remap(g, profile, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        std::vector<double> mean(size_t(2 * steps + 1), 0.0);
        for (int i = 0; i < profile.rows; ++i) {
            double sum = 0.0, n = 0.0;
            for (int j = 0; j < profile.cols; ++j)
                if (seen.at<uchar>(i, j)) {
                    sum += profile.at<float>(i, j);
                    n += 1.0;
                }
            mean[size_t(i)] = n > 0.0 ? sum / n : 0.0;
        }
        // Compares means two rows each way, a base of two pixels. Absolute values are summed over
        // the views, so a side that is a bright step in one and a dark step in the other still
        // adds up.
        for (size_t i = 2; i + 2 < mean.size(); ++i)
            strength[i] += std::abs(mean[i + 2] - mean[i - 2]);
    }
    // Starting at the centre with a strict comparison makes a flat profile, or one too short to
    // have a strength, return 0.
    size_t best = size_t(steps);
    for (size_t i = 2; i + 2 < strength.size(); ++i)
        if (strength[i] > strength[best])
            best = i;
    double shift = (double(best) - steps) * 0.5;
    // Parabola through the peak and its neighbours, used only if both neighbours have a computed
    // strength. Strengths 4, 10, 8 give d = -8 and a vertex 0.25 rows towards the 8, which is
    // 0.125 pixels.
    if (best > 2 && best + 3 < strength.size()) {
        const double a = strength[best - 1], b = strength[best], c = strength[best + 1];
        const double d = a - 2 * b + c;
        if (d < 0.0)
            shift += 0.5 * std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
    }
    return shift;
}

// Takes the median of each channel separately, so the result need not be a colour that occurs in
// the image. Expects float three-channel data and a mask of the same size; an empty mask gives
// zeros.
cv::Scalar medianColour(const cv::Mat &lab, const cv::Mat &mask)
{
    std::array<std::vector<float>, 3> values;
    for (int r = 0; r < lab.rows; ++r) {
        const cv::Vec3f *p = lab.ptr<cv::Vec3f>(r);
        const uchar *m = mask.ptr<uchar>(r);
        for (int k = 0; k < lab.cols; ++k)
            if (m[k])
                for (int c = 0; c < 3; ++c)
                    values[size_t(c)].push_back(p[k][c]);
    }
    cv::Scalar out;
    for (int c = 0; c < 3; ++c) {
        auto &v = values[size_t(c)];
        if (v.empty())
            continue;
        // A partial sort is enough for one rank. With an even count this is the upper of the two
        // middle values: index 2 of 4.
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        out[c] = v[v.size() / 2];
    }
    return out;
}

// A scaling about the XY of view 0's camera centre, applied to world XY on plane from. With the
// centre at Z 1000, going from 0 to 100 gives k = 0.9, so points move a tenth of the way towards
// the centre. Plane from must not pass through the camera centre, or k divides by zero.
cv::Matx33d alongRays(const Model &model, double from, double to)
{
    const cv::Vec3d &C = model.camera_center[0];
    const double k = (to - C[2]) / (from - C[2]);
    return {k, 0.0, C[0] * (1.0 - k), 0.0, k, C[1] * (1.0 - k), 0.0, 0.0, 1.0};
}

// The first point seeds the box, so the list must not be empty.
cv::Rect2d bounds(const std::vector<cv::Point2d> &points, double marginMm)
{
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const cv::Point2d &p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0 - marginMm, y0 - marginMm, x1 - x0 + 2 * marginMm, y1 - y0 + 2 * marginMm};
}

cv::Mat polygonMask(const Canvas &canvas, const std::vector<cv::Point2d> &polygonMm, double erodeMm)
{
    std::vector<cv::Point> px;
    px.reserve(polygonMm.size());
    for (const cv::Point2d &p : polygonMm) {
        const cv::Point2d q = canvas.pixel(p);
        px.emplace_back(int(std::lround(q.x)), int(std::lround(q.y)));
    }
    cv::Mat mask = cv::Mat::zeros(canvas.size, CV_8UC1);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{px}, cv::Scalar(255));
    // The radius is rounded to whole pixels: 0.1 mm at scale 4 becomes 0 and leaves the polygon as
    // drawn.
    const int e = int(std::lround(erodeMm * canvas.scale));
    if (e > 0)
        cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * e + 1, 2 * e + 1)));
    return mask;
}

} // namespace fenrik::sf::detail
