/*
 * Combines the detections of one object in two views into a single outline on a plane at height z.
 * Both entry points map each view onto that plane, lay a canvas over the result, and finally warp
 * the agreed mask back into the views to compare it with what was detected there. Frames rely on
 * pairs of fitted quads whose corners must meet; other objects go through boundary refinement on
 * the region that both masks share. A height that doesn't fit the evidence ends in an exception,
 * so a returned result has passed the comparison in both views.
 */
#include "Consensus.h"

#include "BoundaryRefinement.h"
#include "MaskOps.h"
#include "Planes.h"
#include "QuadFit.h"

#include "Error.h"
#include "Geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace fenrik::sf::detail {

namespace {

constexpr double kMarginMm = 5.0;
constexpr double kMaxCornerDisagreementMm = 2.0;
constexpr double kMinSizeAgreement = 0.55;
constexpr double kMinOverlap = 0.45;
// Camera heights this close to 0 are refused before they are used as a divisor.
constexpr double kPlaneCentreZ = 1e-9;
constexpr double kNoHint = 1e-6;
constexpr double kQuadCornerReachMm = 2.0;

constexpr char kFrameNeedsQuads[] = "Frame preview requires four fitted image edges in both views";
constexpr char kFrameDisagreement[] = "Two-view fitted corner disagreement exceeds 2 mm";
constexpr char kFrameCanvas[] = "Frame canvas exceeds limits";
constexpr char kNoSharedFrame[] = "No shared frame material";
constexpr char kFrameInconsistent[] = "Frame material is inconsistent with the candidate";
constexpr char kTopCanvas[] = "Top-plane canvas exceeds limits";
constexpr char kCentreOnPlane[] = "Camera center lies on calibration plane";
constexpr char kNoSharedRegion[] = "No shared visible region on measurement plane";
constexpr char kUnresolved[] = "Cannot distinguish interior texture from the exterior boundary";
constexpr char kInsufficient[] = "Insufficient two-view evidence for top rectangle; z=";
constexpr char kTopInconsistent[] = "Refined boundary is inconsistent with the selected object";

using Polygon = std::vector<cv::Point2f>;

// Plane mm to canvas px.
cv::Matx33d canvasMatrix(const Canvas &canvas)
{
    const double s = kMeasurementPixelsPerMm;
    return {s, 0.0, -s * canvas.origin.x, 0.0, s, -s * canvas.origin.y, 0.0, 0.0, 1.0};
}

// A candidate without a mask covers nothing on the canvas.
cv::Mat warpMask(const cv::Mat &mask, const cv::Matx33d &M, cv::Size size)
{
    return mask.empty() ? cv::Mat::zeros(size, CV_8UC1) : warp(mask, M, size, true);
}

// Size agreement and overlap of the outline, warped back into each view, with the view's
// own candidate mask; view 0 first.
bool viewsAgree(const Model &model, const cv::Mat &canvasMask, const cv::Matx33d &A, double z, const Object &first,
                const Object &second, const cv::Size *backSize)
{
    const Object *objects[2] = {&first, &second};
    for (int v = 0; v < 2; ++v) {
        const cv::Mat &objectMask = objects[v]->mask;
        const cv::Size size = backSize ? *backSize : objectMask.size();
        const cv::Mat back = size.empty() ? cv::Mat() : warpMask(canvasMask, planeToImage(model, v, z) * A.inv(), size);
        const double nObject = objectMask.empty() ? 0.0 : cv::countNonZero(objectMask);
        const double nBack = back.empty() ? 0.0 : cv::countNonZero(back);
        double nBoth = 0.0;
        if (nObject > 0.0 && nBack > 0.0 && back.size() == objectMask.size())
            nBoth = cv::countNonZero(back & objectMask);
        const double agreement = std::min(nObject, nBack) / std::max({1.0, nObject, nBack});
        const double overlap = nBoth / std::max(nObject + nBack - nBoth, 1.0);
        if (agreement < kMinSizeAgreement || overlap < kMinOverlap)
            return false;
    }
    return true;
}

// Bounds of a set of points. One non-finite point clears the flag for good and leaves the bounds
// alone. With no points added the bounds stay infinite while the flag is still true, so callers
// must rule out empty input themselves.
struct Extent {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    bool finite = true;

    void add(const cv::Point2f &p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            finite = false;
            return;
        }
        minX = std::min(minX, double(p.x));
        maxX = std::max(maxX, double(p.x));
        minY = std::min(minY, double(p.y));
        maxY = std::max(maxY, double(p.y));
    }
};

} // namespace

Consensus frameConsensus(const Scene &scene, const Object &first, const Object &second, double z)
{
    const Model &model = *scene.model;
    const Object *objects[2] = {&first, &second};
    if (first.quad.size() != 4 || second.quad.size() != 4)
        throw Error(ErrorCode::MeasurementFailed, kFrameNeedsQuads);

    // H leads from the plane to the image, Hinv back. The polygon lists are in plane mm, which
    // lets the two views be compared directly.
    std::array<cv::Matx33d, 2> H, Hinv;
    std::array<std::vector<Polygon>, 2> lists;
    for (int v = 0; v < 2; ++v) {
        H[size_t(v)] = planeToImage(model, v, z);
        Hinv[size_t(v)] = H[size_t(v)].inv();
        const Object &o = *objects[v];
        const std::vector<Polygon> seeds = o.support_contours.empty() ? std::vector<Polygon>{o.quad} : o.support_contours;
        for (const Polygon &p : seeds)
            lists[size_t(v)].push_back(transform(p, Hinv[size_t(v)]));
    }
    // Each view refits the other view's polygons on its own image; only the originals seed.
    const std::array<std::vector<Polygon>, 2> seeds = lists;
    // The image's edges are made once per view: every seed on it shares them.
    for (int v = 0; v < 2; ++v) {
        const size_t other = size_t(1 - v);
        if (seeds[other].empty())
            continue;
        // The object's fixture mask goes into the edges that all fits on this view use.
        const QuadEdges edges = quadEdges(scene.images[size_t(v)], objects[v]->fixture_mask);
        for (const Polygon &p : seeds[other]) {
            const std::vector<Polygon> fitted = fitImageQuads(edges, transform(p, H[size_t(v)]));
            if (!fitted.empty())
                lists[size_t(v)].push_back(transform(fitted.front(), Hinv[size_t(v)]));
        }
    }

    // Two quads are as far apart as their worst corner: gaps of 0.4, 0.6, 1.1 and 0.5 mm count as
    // 1.1. Corners are compared by index, so both quads must start at the same corner and run the
    // same way to match. The closest pair wins, and its corner midpoints form the mean.
    double best = 1e100;
    Polygon mean;
    for (const Polygon &a : lists[0]) {
        if (a.size() != 4)
            continue;
        for (const Polygon &b : lists[1]) {
            if (b.size() != 4)
                continue;
            double d = 0.0;
            for (size_t k = 0; k < 4; ++k) {
                const cv::Point2f diff = a[k] - b[k];
                d = std::max(d, std::hypot(double(diff.x), double(diff.y)));
            }
            if (d < best) {
                best = d;
                mean.clear();
                for (size_t k = 0; k < 4; ++k)
                    mean.push_back((a[k] + b[k]) * 0.5f);
            }
        }
    }
    // NaN corners never become the kept pair, so mean is set whenever best passes.
    if (mean.empty() || !(best <= kMaxCornerDisagreementMm))
        throw Error(ErrorCode::MeasurementFailed, kFrameDisagreement);

    Extent e;
    for (const cv::Point2f &p : mean)
        e.add(p);
    if (!e.finite)
        throw Error(ErrorCode::MeasurementFailed, kFrameCanvas);
    const Canvas canvas = makeCanvas(cv::Rect2d(e.minX - kMarginMm, e.minY - kMarginMm,
                                                (e.maxX + kMarginMm) - (e.minX - kMarginMm),
                                                (e.maxY + kMarginMm) - (e.minY - kMarginMm)),
                                     kMeasurementPixelsPerMm, kFrameCanvas);
    const cv::Matx33d A = canvasMatrix(canvas);

    Consensus out;
    out.shape = Shape::Freeform;
    out.source = kSourceVisibleTopOutline;
    // The mean quad need not have right angles; its minimum-area box does, and the box supplies
    // the outline.
    out.rect = cv::minAreaRect(transform(mean, A));
    cv::Point2f corners[4];
    out.rect.points(corners);
    out.outline.assign(corners, corners + 4);
    // The mask keeps only material that both views show at this height, so an opening seen in
    // either view stays open.
    for (int v = 0; v < 2; ++v) {
        const cv::Mat warped = warpMask(objects[v]->mask, A * Hinv[size_t(v)], canvas.size);
        out.mask = v == 0 ? warped : (out.mask & warped);
    }
    if (out.mask.empty() || cv::countNonZero(out.mask) == 0)
        throw Error(ErrorCode::MeasurementFailed, kNoSharedFrame);
    out.shape = Shape::Rectangle;
    out.corners = true;
    out.source = kSourceFittedFrameEdges;
    // Null makes each comparison use the size of that view's own mask.
    if (!viewsAgree(model, out.mask, A, z, first, second, nullptr))
        throw Error(ErrorCode::MeasurementFailed, kFrameInconsistent);
    out.canvas_to_plane = A.inv();
    out.evidence = kEvidenceImageEdgeQuads;
    return out;
}

// For 2 mm at 4 px per mm the reach is 2 * 8 + 1 = 17, an odd size that extends 8 px to each side.
// A mask with no pixels set stays empty, whatever the quad.
cv::Mat withQuadCorners(const cv::Mat &mask, const std::vector<cv::Point2f> &quad)
{
    // Thresholding rounds a region's corners; its image-edge quad keeps them. The quad only adds
    // what lies next to the mask, so it completes corners and never brings in new material.
    const int reach = 2 * int(std::ceil(kQuadCornerReachMm * kMeasurementPixelsPerMm)) + 1;
    cv::Mat near;
    cv::dilate(mask, near, kernel(reach));
    return mask | (polygonMask(mask.size(), quad) & near);
}

Consensus topConsensus(const Scene &scene, const Object &first, const Object &second, double z)
{
    const Model &model = *scene.model;
    const Object *objects[2] = {&first, &second};
    std::array<cv::Matx33d, 2> H, Hinv;
    std::array<Polygon, 2> outlines;
    Extent e;
    for (int v = 0; v < 2; ++v) {
        H[size_t(v)] = planeToImage(model, v, z);
        Hinv[size_t(v)] = H[size_t(v)].inv();
        outlines[size_t(v)] = transform(objects[v]->contour, Hinv[size_t(v)]);
        for (const cv::Point2f &p : outlines[size_t(v)])
            e.add(p);
    }
    // An outline that is empty or runs past a view's horizon leaves no canvas to work on.
    if (!e.finite || outlines[0].empty() || outlines[1].empty())
        throw Error(ErrorCode::MeasurementFailed, kTopCanvas);
    // Bounds move outwards to whole canvas pixels of 0.25 mm. A smallest x of 12.3 mm less the
    // margin is 7.3, or 29.2 px, which becomes 29 px and 7.25 mm; outlines that differ slightly
    // thus share one pixel grid.
    const double s = kMeasurementPixelsPerMm;
    const double x0 = std::floor((e.minX - kMarginMm) * s) / s;
    const double y0 = std::floor((e.minY - kMarginMm) * s) / s;
    const double x1 = std::ceil((e.maxX + kMarginMm) * s) / s;
    const double y1 = std::ceil((e.maxY + kMarginMm) * s) / s;
    const Canvas canvas = makeCanvas(cv::Rect2d(x0, y0, x1 - x0, y1 - y0), s, kTopCanvas);
    const cv::Matx33d A = canvasMatrix(canvas);

    std::array<cv::Mat, 2> masks, images;
    for (size_t v = 0; v < 2; ++v) {
        // One matrix warps both mask and image, so a mask pixel and the image pixel at the same
        // place belong together.
        const cv::Matx33d M = A * Hinv[v];
        masks[v] = warpMask(objects[v]->mask, M, canvas.size);
        if (objects[v]->candidate.shape == Shape::Rectangle && objects[v]->quad.size() == 4)
            masks[v] = withQuadCorners(masks[v], transform(objects[v]->quad, M));
        images[v] = warp(scene.images[v], M, canvas.size, false);
    }

    // The region's position is taken halfway between the centres of the two outlines, in plane mm.
    const cv::Point2f c0 = cv::minAreaRect(outlines[0]).center;
    const cv::Point2f c1 = cv::minAreaRect(outlines[1]).center;
    const cv::Point2d m = (cv::Point2d(c0) + cv::Point2d(c1)) * 0.5;
    std::array<cv::Point2d, 2> offsets;
    for (size_t v = 0; v < 2; ++v) {
        const cv::Vec3d &C = model.camera_center[v];
        if (std::abs(C[2]) <= kPlaneCentreZ)
            throw Error(ErrorCode::InvalidCalibration, kCentreOnPlane);
        // By similar triangles, the foot of a wall of height z appears on this plane shifted
        // towards the camera by z / C[2] of the horizontal distance. A camera 1000 mm up and 400
        // mm aside with z = 50 gives 400 * 0.05 * 4 = 80 px.
        const double k = z / C[2] * s;
        offsets[v] = {(C[0] - m.x) * k, (C[1] - m.y) * k};
    }
    const cv::Point2d hint = parallaxHint(offsets);

    const cv::Mat shared = largestCommonComponent(masks[0], masks[1]);
    if (shared.empty())
        throw Error(ErrorCode::MeasurementFailed, kNoSharedRegion);
    const bool nonRectangular = first.candidate.shape != Shape::Rectangle;
    // The first attempt passes zero offsets, so no side counts as facing a camera and the outline
    // must stand on the plain edge search.
    const std::array<cv::Point2d, 2> noOffsets{};
    // The masks were made at detection resolution: 2 px per mm means pixels of 0.5 mm.
    const double maskPixelMm = 1.0 / model.options.detection_pixels_per_mm;
    Consensus out;
    // Assigns only the boundary part of the result; the evidence label and the transform are set
    // separately.
    static_cast<Boundary &>(out) = refineBoundary(images, shared, masks, hint, noOffsets, nonRectangular, maskPixelMm);
    out.evidence = kEvidenceVisibleOutline;
    if (out.unresolved)
        throw Error(ErrorCode::MeasurementFailed, kUnresolved);

    // Inner regions skip this block: they get no second search and may stay freeform.
    if (!first.candidate.inner) {
        if (out.shape == Shape::Freeform) {
            // Second attempt: removing the visible walls from each mask gives a better estimate of
            // the top. The real offsets now let the side masks help, while the masks passed along
            // remain the full ones. The new boundary replaces the first only if it is resolved and
            // not freeform.
            const cv::Mat swept = largestCommonComponent(sweepMask(masks[0], offsets[0]), sweepMask(masks[1], offsets[1]));
            if (!swept.empty()) {
                Boundary side = refineBoundary(images, swept, masks, hint, offsets, nonRectangular, maskPixelMm);
                if (side.shape != Shape::Freeform && !side.unresolved) {
                    static_cast<Boundary &>(out) = std::move(side);
                    out.evidence = kEvidenceSideSearchHint;
                }
            }
        }
        // Two views that both saw a rectangle must not end in a freeform outline. The message
        // carries the measured evidence, and the classic locale keeps its decimal points
        // independent of the global locale.
        if (first.candidate.shape == Shape::Rectangle && second.candidate.shape == Shape::Rectangle
            && out.shape == Shape::Freeform) {
            std::ostringstream text;
            text.imbue(std::locale::classic());
            text << kInsufficient << z << "; corners=" << (out.corners ? 1 : 0) << "; retained=" << out.retained
                 << "; area_ratio=" << out.area_ratio << "; edges=";
            for (const EdgeEvidence &edge : out.edges)
                text << " [" << edge.confidence << "," << edge.support << "," << edge.disparity << "]";
            throw Error(ErrorCode::MeasurementFailed, text.str());
        }
    }

    // The outline returns at the calibrated image size; an object mask of any other size would
    // share no pixels and fail.
    const cv::Size imageSize = model.calibration.image_size;
    if (!viewsAgree(model, out.mask, A, z, first, second, &imageSize))
        throw Error(ErrorCode::MeasurementFailed, kTopInconsistent);
    out.canvas_to_plane = A.inv();
    return out;
}

// Offsets of (40, 10) and (-20, 10) give (20, 20). Opposite ones such as (30, 0) and (-30, 0)
// cancel, so the longer is used, or the first when they are equally long. Two zero offsets yield
// zero, which refinement takes as no hint.
cv::Point2d parallaxHint(const std::array<cv::Point2d, 2> &offsets)
{
    const cv::Point2d sum = offsets[0] + offsets[1];
    if (cv::norm(sum) >= kNoHint)
        return sum;
    return cv::norm(offsets[1]) > cv::norm(offsets[0]) ? offsets[1] : offsets[0];
}

// Returns an empty matrix when either mask is missing, their sizes differ or nothing is shared.
// Closing joins parts split by hairline gaps, so the result may hold a few pixels beyond the
// strict intersection.
cv::Mat largestCommonComponent(const cv::Mat &a, const cv::Mat &b)
{
    if (a.empty() || b.empty() || a.size() != b.size())
        return {};
    cv::Mat both = a & b;
    cv::morphologyEx(both, both, cv::MORPH_CLOSE, cv::Mat::ones(3, 3, CV_8UC1));
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(both, labels, stats, centroids, 8, CV_32S);
    // Label 0 is the background: a count of 1 means that nothing was found, and the search for the
    // largest starts at 1.
    if (n <= 1)
        return {};
    int best = 1;
    for (int i = 2; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(best, cv::CC_STAT_AREA))
            best = i;
    cv::Mat out = labels == best;
    return out;
}

// A pixel survives only if the whole path from it along the offset stays in the mask, which strips
// the wall strip on the camera's side. In one row, a mask over pixels 10 to 29 with an offset of 5
// keeps 10 to 24.
cv::Mat sweepMask(const cv::Mat &mask, const cv::Point2d &offset)
{
    const double d = cv::norm(offset);
    if (!(d >= 1.0))
        return mask.clone();
    // Bounded by the mask's own diagonal: beyond it nothing survives anyway.
    const double diagonal = std::hypot(double(mask.cols), double(mask.rows));
    if (d > diagonal + 1.0)
        return cv::Mat::zeros(mask.size(), mask.type());
    // Rounding up keeps each step at 1 px or less, so the path doesn't jump over narrow gaps in
    // the mask.
    const int n = std::max(1, int(std::ceil(d)));
    cv::Mat out = mask.clone();
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const cv::Matx23f shift(1.0f, 0.0f, float(-offset.x * t), 0.0f, 1.0f, float(-offset.y * t));
        cv::Mat shifted;
        // Each copy is shifted from the original mask, not from the running result, and pixels
        // drawn in from beyond the canvas are 0.
        cv::warpAffine(mask, shifted, shift, mask.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
        out &= shifted;
    }
    return out;
}

} // namespace fenrik::sf::detail
