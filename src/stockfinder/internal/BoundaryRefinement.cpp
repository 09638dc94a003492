/*
 * Fits the top face of a region on the canvas: a circle first, then a rectangle, then a looser
 * outline. For the rectangle, the region's minimum-area box is turned through small angles; at
 * each one the four sides are searched for in the image gradients and the resulting corners are
 * checked against both views' masks. The best hypothesis must also cover the region well before it
 * is accepted. Unless a circle was found, the evidence fields of the result describe the chosen
 * rectangle hypothesis, even when another outline is returned.
 */
#include "BoundaryRefinement.h"

#include "CurvedOutline.h"
#include "MaskOps.h"

#include "Error.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace fenrik::sf::detail {

namespace {

// Side of a canvas pixel. Extents and distance images are in pixels and become mm through this
// factor.
constexpr double kMmPerPx = 0.25;
constexpr double kCornerShare = 0.025;
constexpr double kMinCornerToleranceMm = 1.0;
constexpr double kMaxCornerToleranceMm = 2.0;
constexpr double kMinConfidence = 0.22;
constexpr double kMinSupport = 0.875;
// In canvas pixels: a view's parallax offset must point outwards past a side by more than this,
// 2.25 mm, before its mask helps to find that side.
constexpr double kWallFacing = 9.0;
// Floor under the logarithm: a side with no confidence adds ln 0.01 = -4.6 to the score, not minus
// infinity, so angles stay comparable.
constexpr double kMinLogConfidence = 0.01;
constexpr double kMinRetained = 0.75;
constexpr double kMinAreaRatio = 0.75;
constexpr double kMaxAreaRatio = 1.6;
constexpr double kSpreadDifference = 0.1;
constexpr double kSpreadSlack = 4.0;
constexpr char kEmptyTop[] = "Empty top-plane contour";

// One trial angle. Extents and edges share the order low u, high u, low v, high v; scores compare
// directly because each sums over the same four sides.
struct RectangleHypothesis {
    double score = 0.0;
    double angle = 0.0;
    bool valid = false;
    std::array<cv::Point2d, 2> axes;
    Extents extents{};
    std::vector<EdgeEvidence> edges;
    bool side_assisted = false;
};

} // namespace

ViewGradients boundaryGradients(const std::array<cv::Mat, 2> &images)
{
    ViewGradients out;
    for (size_t v = 0; v < 2; ++v) {
        cv::Mat g;
        cv::cvtColor(images[v], g, cv::COLOR_BGR2GRAY);
        // Float before the blur keeps the fractions that an 8-bit blur would round away.
        g.convertTo(g, CV_32F);
        cv::GaussianBlur(g, g, cv::Size(0, 0), 1.0);
        cv::Scharr(g, out[v].gx, CV_32F, 1, 0);
        cv::Scharr(g, out[v].gy, CV_32F, 0, 1);
    }
    return out;
}

namespace {

// Bilinear, 0 outside the image.
double sampleAt(const cv::Mat &image, const cv::Point2f &p)
{
    // The image must be single-channel float: remap keeps the source type and the result is read
    // as float.
    cv::Mat mapX(1, 1, CV_32F, cv::Scalar(p.x)), mapY(1, 1, CV_32F, cv::Scalar(p.y)), out;
    cv::remap(image, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    return out.at<float>(0, 0);
}

bool confirmed(const EdgeEvidence &e)
{
    return e.confidence > kMinConfidence && e.support >= kMinSupport;
}

cv::Point2d rotated(const cv::Point2d &a, double degrees)
{
    const double t = degrees * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
    return {c * a.x - s * a.y, s * a.x + c * a.y};
}

} // namespace

// The extents are projections from the canvas origin, so u and v must be perpendicular unit
// vectors. Corners go round in order, ready to fill as a polygon: axes (1, 0), (0, 1) and extents
// 10, 50, 20, 40 give (10, 20), (50, 20), (50, 40), (10, 40).
std::vector<cv::Point2f> rectangleCorners(const cv::Point2d &u, const cv::Point2d &v, const Extents &e)
{
    auto at = [&](double a, double b) { return cv::Point2f(u * a + v * b); };
    return {at(e[0], e[2]), at(e[1], e[2]), at(e[1], e[3]), at(e[0], e[3])};
}

// A shorter side of 240 px is 60 mm, so the tolerance is 1.5 mm; below 40 mm it stays at 1, above
// 80 mm at 2. Masks cut at 0.5 mm per pixel add 0.35 mm. One corner too far from either view's
// mask fails the whole rectangle.
bool cornersSupported(const std::vector<cv::Point2f> &corners, const Extents &e, const std::array<cv::Mat, 2> &outside,
                      double maskPixelMm)
{
    // A region mask's edge is only known to within its own pixel: a true corner may lie up to
    // half that pixel's diagonal beyond the last pixel set.
    const double t = std::min(std::max(kMmPerPx * kCornerShare * std::min(e[3] - e[2], e[1] - e[0]),
                                       kMinCornerToleranceMm),
                              kMaxCornerToleranceMm)
                     + std::max(maskPixelMm, 0.0) * M_SQRT1_2;
    for (const cv::Mat &distance : outside)
        for (const cv::Point2f &c : corners)
            if (kMmPerPx * sampleAt(distance, c) > t)
                return false;
    return true;
}

Boundary refineBoundary(const std::array<cv::Mat, 2> &images, const cv::Mat &topMask,
                        const std::array<cv::Mat, 2> &masks, const cv::Point2d &hint,
                        const std::array<cv::Point2d, 2> &parallaxOffsets, bool nonRectangular, double maskPixelMm)
{
    const std::vector<cv::Point> c = contour(topMask, cv::CHAIN_APPROX_NONE);
    if (c.empty() || !(cv::contourArea(c) > 0.0))
        throw Error(ErrorCode::MeasurementFailed, kEmptyTop);
    const ViewGradients gradients = boundaryGradients(images);
    if (std::optional<Boundary> circle = fitVisibleCircle(gradients, c, topMask)) {
        cutUncoveredHoles(*circle, masks, gradients);
        return *circle;
    }
    const cv::RotatedRect r = cv::minAreaRect(c);
    cv::Point2f p[4];
    r.points(p);
    const std::array<double, 2> size{cv::norm(p[1] - p[0]), cv::norm(p[2] - p[1])};
    const std::array<cv::Point2d, 2> axis{cv::Point2d(p[1] - p[0]) * (1.0 / std::max(size[0], 1e-6)),
                                          cv::Point2d(p[2] - p[1]) * (1.0 / std::max(size[1], 1e-6))};
    const cv::Point2d centre(r.center);
    // Distance images: inside grows from a mask's edge inwards, outside grows from the mask
    // outwards and is 0 on it.
    std::array<cv::Mat, 2> inside, outside;
    for (size_t v = 0; v < 2; ++v) {
        cv::distanceTransform(masks[v], inside[v], cv::DIST_L2, 5, CV_32F);
        cv::distanceTransform(masks[v] == 0, outside[v], cv::DIST_L2, 5, CV_32F);
    }

    bool anyUnresolved = false;
    // Measures the four sides with the box turned by this many degrees. Each search starts at the
    // middle of a side of the box; the projection of the point found becomes that side's extent.
    auto hypothesis = [&](double angle) {
        RectangleHypothesis h;
        h.angle = angle;
        h.axes = {rotated(axis[0], angle), rotated(axis[1], angle)};
        for (size_t i = 0; i < 2; ++i)
            for (int s : {-1, 1}) {
                const cv::Point2d n = h.axes[i], a = h.axes[1 - i];
                const double L = size[1 - i];
                const cv::Point2d middle = centre + n * (size[i] * s / 2.0);
                std::vector<cv::Mat> sideMasks;
                for (size_t v = 0; v < 2; ++v)
                    if (n.dot(parallaxOffsets[v]) * s > kWallFacing)
                        sideMasks.push_back(inside[v]);
                SideEdge e = findSideEdge(gradients, middle, n, a, L, !sideMasks.empty(), sideMasks, masks, s);
                // The search helped by the masks counts only if its edge is confirmed; otherwise a
                // plain search replaces it, so a misleading wall can't spoil the side.
                if (!sideMasks.empty()) {
                    if (!confirmed(e.evidence()))
                        e = findSideEdge(gradients, middle, n, a, L, false, {}, masks, s);
                    else
                        h.side_assisted = true;
                }
                h.extents[2 * i + (s > 0 ? 1 : 0)] = n.dot(e.point);
                h.edges.push_back(e.evidence());
                h.score += std::log(std::max(e.confidence, kMinLogConfidence));
                anyUnresolved = anyUnresolved || e.unresolved;
            }
        const auto corners = rectangleCorners(h.axes[0], h.axes[1], h.extents);
        h.valid = cornersSupported(corners, h.extents, outside, maskPixelMm)
                  && std::all_of(h.edges.begin(), h.edges.end(), confirmed);
        return h;
    };
    std::vector<RectangleHypothesis> tried;
    for (double angle : {-3.0, -2.0, -1.0, 0.0, 1.0, 2.0, 3.0})
        tried.push_back(hypothesis(angle));
    // Whole degrees first, then quarter steps round the best score, valid or not: a best of 2 adds
    // 1.5, 1.75, 2.25 and 2.5. The angle is copied because growing the list may invalidate the
    // iterator.
    const auto best = std::max_element(tried.begin(), tried.end(),
                                       [](const auto &x, const auto &y) { return x.score < y.score; });
    const double theta = best->angle;
    for (double delta : {-0.5, -0.25, 0.25, 0.5})
        tried.push_back(hypothesis(theta + delta));

    // A valid hypothesis beats a higher-scoring invalid one. Without a valid one the top score is
    // still kept, for its evidence. The pointer refers into the list, which must not grow from
    // here on.
    const RectangleHypothesis *chosen = nullptr;
    for (const RectangleHypothesis &h : tried)
        if (h.valid && (!chosen || h.score > chosen->score))
            chosen = &h;
    const bool anyValid = chosen != nullptr;
    if (!chosen)
        for (const RectangleHypothesis &h : tried)
            if (!chosen || h.score > chosen->score)
                chosen = &h;

    Extents extents = chosen->extents;
    const double hintLength = cv::norm(hint);
    // Only an axis more than 60 degrees off the hint may be widened to the region's own extent.
    // Mask spreads of 200 and 230 px differ by 15 %, so the edges are doubted; a region 205 px
    // wide then replaces extents of 198 px, as 205 - 4 is still more.
    if (hintLength > 1e-6)
        for (size_t i = 0; i < 2; ++i) {
            const cv::Point2d w = chosen->axes[i];
            if (!(std::abs((hint * (1.0 / hintLength)).dot(w)) < 0.5))
                continue;
            std::array<double, 2> spread{0.0, 0.0};
            for (size_t v = 0; v < 2; ++v) {
                std::vector<cv::Point> points;
                cv::findNonZero(masks[v], points);
                if (points.empty())
                    continue;
                double lo = std::numeric_limits<double>::infinity(), hi = -lo;
                for (const cv::Point &q : points) {
                    lo = std::min(lo, w.dot(cv::Point2d(q)));
                    hi = std::max(hi, w.dot(cv::Point2d(q)));
                }
                spread[v] = hi - lo;
            }
            if (std::abs(spread[0] - spread[1]) / std::max(std::min(spread[0], spread[1]), 1.0) < kSpreadDifference)
                continue;
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (const cv::Point &q : c) {
                lo = std::min(lo, w.dot(cv::Point2d(q)));
                hi = std::max(hi, w.dot(cv::Point2d(q)));
            }
            if (hi - lo - kSpreadSlack > extents[2 * i + 1] - extents[2 * i]) {
                extents[2 * i] = lo;
                extents[2 * i + 1] = hi;
            }
        }
    const std::vector<cv::Point2f> corners = rectangleCorners(chosen->axes[0], chosen->axes[1], extents);
    const cv::Mat polygon = polygonMask(topMask.size(), corners);
    const double top = cv::countNonZero(topMask);
    const double retained = cv::countNonZero(polygon & topMask) / std::max(top, 1.0);
    const double areaRatio = cv::countNonZero(polygon) / std::max(cv::contourArea(c), 1.0);
    // Checked again, since the extents may have been widened after the hypothesis was judged.
    const bool supported = cornersSupported(corners, extents, outside, maskPixelMm);
    const bool accepted = std::all_of(chosen->edges.begin(), chosen->edges.end(), confirmed)
                          && retained > kMinRetained && areaRatio > kMinAreaRatio && areaRatio < kMaxAreaRatio
                          && supported;

    Boundary b;
    if (accepted) {
        b.mask = polygon;
        b.outline = corners;
        b.rect = cv::minAreaRect(corners);
        b.shape = Shape::Rectangle;
        cutUncoveredHoles(b, masks, gradients);
    } else if (nonRectangular) {
        const Boundary free = refineFreeformOutline(gradients, c, topMask);
        b.mask = free.mask;
        b.outline = free.outline;
        b.rect = free.rect;
        b.shape = free.shape;
        b.radius = free.radius;
    } else {
        // A clone, so that later changes to the result can't reach the caller's mask.
        b.mask = topMask.clone();
        b.outline.assign(c.begin(), c.end());
        b.rect = cv::minAreaRect(c);
    }
    b.edges = chosen->edges;
    b.corners = supported;
    b.retained = retained;
    b.area_ratio = areaRatio;
    // An unresolved edge at a rejected angle matters only when the rectangle was refused and no
    // angle was valid.
    b.unresolved = std::any_of(chosen->edges.begin(), chosen->edges.end(), [](const auto &e) { return e.unresolved; })
                   || (!accepted && !anyValid && anyUnresolved);
    b.source = chosen->side_assisted ? kSourceVisibleSideAssisted : kSourceVisibleTopOutline;
    return b;
}

} // namespace fenrik::sf::detail
