/*
 * Turns a top's outline into a circle when both views' edges bear one out. The face mask is
 * brought to a fixed-resolution canvas, both colour images are warped to the top's plane on that
 * same canvas, and the circle is fitted there from contour, mask and gradients. The result goes
 * back to millimetres.
 */
#include "TopOutline.h"

#include "BoundaryRefinement.h"
#include "CurvedOutline.h"

#include "Geometry.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace fenrik::sf::detail {

namespace {

// The side search's distances and thresholds are set for this resolution.
constexpr double kBoundaryPixelsPerMm = 4.0;

cv::Mat resampled(const cv::Mat &mask, const Canvas &from, const Canvas &to)
{
    // The warp reads the source for each output pixel, so from 2 to 4 px/mm pixel 100 reads pixel
    // 50. There is no shift: both canvases must share their origin.
    const double k = from.scale / to.scale;
    cv::Mat out;
    cv::warpAffine(mask, out, cv::Matx23d(k, 0, 0, 0, k, 0), to.size, cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar(0));
    return out;
}

} // namespace

bool refineTopOutline(const Model &model, const Views &views, const Canvas &canvas, double z, const cv::Mat &face,
                      RegionOutline &outline)
{
    Canvas c4 = canvas;
    c4.scale = kBoundaryPixelsPerMm;
    c4.size = cv::Size(int(std::ceil(canvas.size.width * c4.scale / canvas.scale)),
                       int(std::ceil(canvas.size.height * c4.scale / canvas.scale)));
    const cv::Mat top = resampled(face, canvas, c4);
    const std::vector<cv::Point> c = contour(top, cv::CHAIN_APPROX_NONE);
    if (c.empty())
        return false;
    std::array<cv::Mat, 2> images;
    for (size_t v = 0; v < 2; ++v)
        images[v] = warpPlane(model, int(v), z, c4, views.color[v], cv::INTER_LINEAR);
    const std::optional<Boundary> circle = fitVisibleCircle(boundaryGradients(images), c, top);
    if (!circle)
        return false;
    // First write to outline, after every early return. A radius of 50 px gives 25 mm across.
    outline.shape = Shape::Circle;
    outline.center_mm = c4.world(cv::Point2d(circle->rect.center));
    outline.diameter_mm = 2.0 * circle->radius / c4.scale;
    outline.corners_mm.clear();
    return true;
}

} // namespace fenrik::sf::detail
