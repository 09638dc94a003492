/*
 * Looks inside known regions for further closed shapes, by three searches that append to one
 * shared list. The first traces closed edge outlines over the whole canvas; the other two run
 * region by region, on colour splits and on Hough circles. Circles from the last two are refined
 * on the gradients, and addUnique drops a find that largely overlaps an earlier one, so the order
 * of the searches decides which version stays. Results are in canvas coordinates; work on a
 * cropped box has to shift by its corner.
 */
#include "ExtraRegions.h"

#include "Ellipse.h"
#include "InnerRegions.h"
#include "MaskOps.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fenrik::sf::detail {

namespace {

constexpr double kMaxDuplicateIou = 0.75;
constexpr double kInsideMarginPx = 3.0;
constexpr double kMinSolidity = 0.88;
constexpr double kMaxShareOfRegion = 0.85;
constexpr double kMaxOnFixture = 0.5;
constexpr int kMinBlobValues = 100;
constexpr int kMinBlobRange = 7;
constexpr double kMinRingOnEdges = 0.7;
constexpr double kBlobApproxPx = 1.5;
// Past the largest reach of the blob morphology (a 9 px erosion, then 5 px open and close).
constexpr int kBlobMarginPx = 8;
constexpr int kBlobHalfRange = 12;
constexpr int kHoughHalfRange = 6;
constexpr int kMinHoughRadius = 10;
// Bands from 2 to 7 px either side of a circle's rim.
constexpr float kRimGapPx = 2.0f;
constexpr float kRimBandPx = 7.0f;
constexpr double kMinRimContrast = 20.0;

// low and high are Canny's thresholds, closing the kernel size that bridges gaps. The stricter
// second pass keeps fewer edge pixels, so it gets the wider closing.
struct EdgePass {
    double low;
    double high;
    int closing;
};
constexpr EdgePass kEdgePasses[] = {{3, 9, 3}, {6, 18, 7}};

double hullArea(const std::vector<cv::Point> &c)
{
    std::vector<cv::Point> hull;
    cv::convexHull(c, hull);
    return std::abs(cv::contourArea(hull));
}

cv::Mat morphed(const cv::Mat &m, int op, int size)
{
    // With the default border value, pixels beyond the image affect neither erosion nor dilation,
    // so a shape touching the edge is not eaten away from there.
    cv::Mat out;
    cv::morphologyEx(m, out, op, kernel(size), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
    return out;
}

double regionArea(const Object &o)
{
    return std::abs(cv::contourArea(o.contour));
}

std::vector<cv::Point2f> floats(const std::vector<cv::Point> &c)
{
    return {c.begin(), c.end()};
}

// Search A: closed outlines of the fine edge maps, rectangles snapped to quads.
void edgeOutlines(const QuadEdges &quadEdges, const cv::Mat &gray, const std::vector<Object> &regions,
                  const cv::Mat &roi, const cv::Mat &fixtureMask, const cv::Mat &allowed, double minArea,
                  std::vector<Object> &result)
{
    for (const EdgePass &pass : kEdgePasses) {
        cv::Mat e;
        cv::Canny(gray, e, pass.low, pass.high, 3, false);
        e = morphed(e, cv::MORPH_CLOSE, pass.closing);
        std::vector<std::vector<cv::Point>> contours;
        // RETR_LIST returns outer and inner outlines alike, so one closed line can arrive twice;
        // addUnique keeps the first when the two nearly coincide.
        cv::findContours(e & allowed, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
        for (const auto &c : contours) {
            const double A = std::abs(cv::contourArea(c));
            // Dented outlines go: a square missing one quarter has 0.75 / 0.875 = 0.857 of its
            // hull and fails. The floor of 1.0 avoids dividing by an empty hull.
            if (!(A >= minArea) || A / std::max(hullArea(c), 1.0) < kMinSolidity)
                continue;
            const Shape shape = classifyInternalShape(c);
            if (shape == Shape::Freeform)
                continue;
            const std::vector<cv::Point2f> outline = floats(c);
            // One and the same region must hold the outline with margin and be clearly larger, so
            // that a region's own rim is not reported as a shape inside it.
            if (std::none_of(regions.begin(), regions.end(), [&](const Object &o) {
                    return A < kMaxShareOfRegion * regionArea(o) && insideWithMargin(outline, o);
                }))
                continue;
            // Measured on the uncut shape: up to half may lie on fixtures, and makeInternalObject
            // then leaves those pixels out of mask and area.
            const cv::Mat m = polygonMask(roi.size(), outline);
            if (double(cv::countNonZero(m & fixtureMask)) / std::max(cv::countNonZero(m), 1) > kMaxOnFixture)
                continue;
            std::vector<std::vector<cv::Point2f>> quads;
            if (shape == Shape::Rectangle) {
                quads = fitImageQuads(quadEdges, outline);
                if (quads.empty())
                    continue;
            }
            Object record = makeInternalObject(quads.empty() ? outline : quads.front(), shape, allowed);
            if (!quads.empty()) {
                record.quad = quads.front();
                record.support_contours = quads;
            }
            if (quads.size() > 1) {
                // With several quads the contour becomes the convex hull of the largest connected
                // piece of their union, and mask and area are redone to match. quad stays the
                // first fit.
                cv::Mat all = cv::Mat::zeros(roi.size(), CV_8UC1);
                for (const auto &q : quads)
                    all |= polygonMask(roi.size(), q);
                std::vector<std::vector<cv::Point>> outer;
                cv::findContours(all, outer, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
                size_t best = 0;
                for (size_t k = 1; k < outer.size(); ++k)
                    if (std::abs(cv::contourArea(outer[k])) > std::abs(cv::contourArea(outer[best])))
                        best = k;
                if (!outer.empty()) {
                    std::vector<cv::Point> hull;
                    cv::convexHull(outer[best], hull);
                    record.contour = floats(hull);
                    record.mask = polygonMask(roi.size(), record.contour) & allowed;
                    record.candidate.area = cv::countNonZero(record.mask);
                }
            }
            record.fixture_mask = fixtureMask;
            addUnique(result, std::move(record));
        }
    }
}

// Search B: one side of an Otsu split of b*, a* or L* inside the region, a circle whose rim
// lies on fine edges.
void colourBlobs(const QuadEdges &quadEdges, const std::vector<cv::Mat> &lab, const cv::Mat &fineEdges,
                 const Object &o, const cv::Mat &roi, const cv::Mat &fixtureMask, const cv::Mat &allowed,
                 double minArea, std::vector<Object> &result)
{
    // All of it happens inside the region's box: the core is empty outside it, and the zero
    // margin keeps the morphology at the box's edge as on the whole canvas.
    const std::vector<cv::Point> polygon = integers(o.contour);
    if (polygon.empty())
        return;
    const cv::Rect b = cv::boundingRect(polygon);
    const cv::Rect box = cv::Rect(b.x - kBlobMarginPx, b.y - kBlobMarginPx, b.width + 2 * kBlobMarginPx,
                                  b.height + 2 * kBlobMarginPx)
                         & cv::Rect(0, 0, roi.cols, roi.rows);
    if (box.empty())
        return;
    cv::Mat filled = cv::Mat::zeros(box.size(), CV_8UC1), core;
    // The contour is in canvas pixels: -box.tl() shifts it into the box, and findContours below
    // adds box.tl() back.
    cv::fillPoly(filled, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255), cv::LINE_8, 0, -box.tl());
    // A 9 px kernel takes about 4 px off the rim, which keeps blended colours at the region's edge
    // out of the split.
    cv::erode(filled, core, kernel(9), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    core &= allowed(box);
    const cv::Mat edgesHere = fineEdges(box);
    const double ownArea = regionArea(o);
    // b* and a* come before L*, so when a blob shows in several channels, the colour find is
    // listed first and the L* one is dropped as its duplicate.
    for (int index : {2, 1, 0}) {
        const cv::Mat channel = lab[size_t(index)](box);
        const std::vector<uchar> values = valuesUnder(channel, core);
        if (int(values.size()) < kMinBlobValues)
            continue;
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        if (int(*hi) - int(*lo) <= kMinBlobRange)
            continue;
        const double t = otsuThreshold(values);
        // A shape may lie on either side of the threshold, so both are tried; a value equal to t
        // belongs to neither.
        for (const cv::Mat &side : {cv::Mat(channel < t), cv::Mat(channel > t)}) {
            // Opening comes first to remove specks and thin bridges; closing first could join them
            // to the blob.
            const cv::Mat sel = morphed(morphed(side & core, cv::MORPH_OPEN, 5), cv::MORPH_CLOSE, 5);
            std::vector<std::vector<cv::Point>> contours;
            cv::findContours(sel, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE, box.tl());
            for (const auto &c : contours) {
                const double A = cv::contourArea(c);
                if (!(A >= minArea) || !(A < kMaxShareOfRegion * ownArea) || A / std::max(hullArea(c), 1.0) < kMinSolidity)
                    continue;
                std::vector<cv::Point> ap;
                cv::approxPolyDP(c, ap, kBlobApproxPx, true);
                if (classifyInternalShape(ap) != Shape::Circle || !insideWithMargin(floats(ap), o))
                    continue;
                std::vector<cv::Point> local = ap;
                for (cv::Point &p : local)
                    p -= box.tl();
                cv::Mat ring = cv::Mat::zeros(box.size(), CV_8UC1);
                cv::polylines(ring, std::vector<std::vector<cv::Point>>{local}, true, cv::Scalar(255), 1, cv::LINE_8);
                if (double(cv::countNonZero(ring & edgesHere)) / std::max(cv::countNonZero(ring), 1) < kMinRingOnEdges)
                    continue;
                // The traced contour c seeds the refinement, not the simplified ap used for the
                // tests above. The colour weighting applies to a* and b* finds only.
                const std::vector<cv::Point2f> outline =
                    refineEllipse(quadEdges, floats(c), fixtureMask, kBlobHalfRange, index != 0);
                if (!outline.empty())
                    addUnique(result, makeInternalObject(outline, Shape::Circle, allowed));
            }
        }
    }
}

// The mean grey of a band just inside a circle's rim less that of a band just outside it.
double rimContrast(const cv::Mat &gray, const std::vector<cv::Point2f> &outline)
{
    const cv::RotatedRect e = cv::fitEllipse(outline);
    // Sizes are full axes, so the distances are doubled: at diameter 40 the inner band lies
    // between diameters 26 and 36, the outer between 44 and 54.
    const cv::Size2f inner(kRimGapPx * 2.0f, kRimGapPx * 2.0f), outer(kRimBandPx * 2.0f, kRimBandPx * 2.0f);
    const cv::Rect box =
        cv::RotatedRect(e.center, e.size + outer, e.angle).boundingRect() & cv::Rect(0, 0, gray.cols, gray.rows);
    if (box.empty())
        return 0.0;
    const cv::Point2f at = e.center - cv::Point2f(box.tl());
    auto filled = [&](const cv::Size2f &size) {
        cv::Mat m = cv::Mat::zeros(box.size(), CV_8UC1);
        // A small ellipse can shrink to nothing or below. Its mask then stays empty, and the inner
        // band becomes the whole disc within the gap.
        if (size.width > 0.0f && size.height > 0.0f)
            cv::ellipse(m, cv::RotatedRect(at, size, e.angle), cv::Scalar(255), cv::FILLED);
        return m;
    };
    const cv::Mat in = filled(e.size - inner) & ~filled(e.size - outer);
    const cv::Mat out = filled(e.size + outer) & ~filled(e.size + inner);
    // cv::mean over an empty mask gives 0, which would pass for a black band. Returning 0 makes
    // houghCircles drop the circle.
    if (cv::countNonZero(in) == 0 || cv::countNonZero(out) == 0)
        return 0.0;
    return cv::mean(gray(box), in)[0] - cv::mean(gray(box), out)[0];
}

// Search C: Hough circles inside the region's bounding box.
void houghCircles(const QuadEdges &quadEdges, const cv::Mat &gray, const Object &o, const cv::Mat &roi,
                  const cv::Mat &fixtureMask, const cv::Mat &allowed, double minArea, std::vector<Object> &result)
{
    if (o.contour.empty())
        return;
    // Clipped to the canvas: a fitted outline may reach past its edge.
    const cv::Rect b = cv::boundingRect(o.contour) & cv::Rect(0, 0, gray.cols, gray.rows);
    // The smallest radius whose circle reaches minArea, but at least 10: minArea 1000 gives 18. A
    // 90 x 60 box allows radii up to 30; an empty box gives 0 and returns before gray is cropped.
    const int minRadius = std::max(kMinHoughRadius, int(std::ceil(std::sqrt(minArea / M_PI))));
    const int maxRadius = std::min(b.width, b.height) / 2;
    if (!(minRadius < maxRadius))
        return;
    std::vector<cv::Vec3f> circles;
    cv::HoughCircles(gray(b), circles, cv::HOUGH_GRADIENT, 1, minRadius, 35, 30, minRadius, maxRadius);
    for (const cv::Vec3f &circle : circles) {
        const std::vector<cv::Point2f> E = ellipsePolygon(
            cv::RotatedRect({float(b.x) + circle[0], float(b.y) + circle[1]}, {2 * circle[2], 2 * circle[2]}, 0.0f));
        if (!insideWithMargin(E, o))
            continue;
        const std::vector<cv::Point2f> outline = refineEllipse(quadEdges, E, fixtureMask, kHoughHalfRange, false);
        if (outline.empty())
            continue;
        const cv::Mat m = polygonMask(roi.size(), outline);
        // Stricter than edgeOutlines: a single pixel on a fixture or outside roi rejects the
        // circle.
        if (cv::countNonZero(m & fixtureMask) > 0 || cv::countNonZero(m & ~roi) > 0)
            continue;
        // On a mottled top the refinement also closes round texture patches and the inscribed
        // circle of a rectangular pocket; a bore, round pocket or boss is lighter or darker
        // than the top around it.
        if (std::abs(rimContrast(gray, outline)) < kMinRimContrast)
            continue;
        addUnique(result, makeInternalObject(outline, Shape::Circle, allowed));
    }
}

} // namespace

// The contour keeps the full outline while mask and area leave out what allowed excludes, so the
// area can be smaller than the contour encloses.
Object makeInternalObject(const std::vector<cv::Point2f> &outline, Shape shape, const cv::Mat &allowed)
{
    Object o;
    o.contour = outline;
    o.mask = polygonMask(allowed.size(), outline) & allowed;
    o.candidate.shape = shape;
    o.candidate.inner = true;
    o.candidate.area = cv::countNonZero(o.mask);
    return o;
}

// The earlier record wins, however well the later one fits. With iou as intersection over union,
// two 100 x 100 squares 10 px apart give 9000 / 11000 = 0.82 and the second is dropped; at 20 px
// they give 0.67 and both stay.
void addUnique(std::vector<Object> &list, Object record)
{
    if (std::none_of(list.begin(), list.end(),
                     [&](const Object &o) { return iou(record.mask, o.mask) > kMaxDuplicateIou; }))
        list.push_back(std::move(record));
}

// pointPolygonTest gives a signed distance, positive inside, so a point exactly 3 px from the rim
// fails. Only the points are tested, not the lines between them, and an empty list passes.
bool insideWithMargin(const std::vector<cv::Point2f> &points, const Object &region)
{
    if (region.contour.size() < 3)
        return false;
    return std::all_of(points.begin(), points.end(), [&](const cv::Point2f &p) {
        return cv::pointPolygonTest(region.contour, p, true) > kInsideMarginPx;
    });
}

std::vector<Object> extraInternalRegions(const QuadEdges &quadEdges, const cv::Mat &canvas,
                                         const std::vector<Object> &regions, const cv::Mat &roi,
                                         const cv::Mat &fixtureMask, double minArea)
{
    std::vector<Object> result;
    if (canvas.empty() || canvas.type() != CV_8UC3 || roi.size() != canvas.size() || roi.type() != CV_8UC1
        || quadEdges.gx.size() != canvas.size() || quadEdges.gy.size() != canvas.size())
        return result;
    // The searches combine this mask with others without testing for an empty one, so a missing
    // mask becomes all zeros.
    const cv::Mat fixtures = fixtureMask.empty() ? cv::Mat::zeros(canvas.size(), CV_8UC1) : fixtureMask;
    cv::Mat gray;
    cv::cvtColor(canvas, gray, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(gray, gray, cv::Size(5, 5), 1.0, 0.0, cv::BORDER_DEFAULT);
    const cv::Mat allowed = roi & ~fixtures;
    edgeOutlines(quadEdges, gray, regions, roi, fixtures, allowed, minArea, result);
    // The remaining searches go region by region, so without regions the Lab and edge images would
    // go unused.
    if (regions.empty())
        return result;
    cv::Mat blurred, labImage, fineEdges;
    cv::GaussianBlur(canvas, blurred, cv::Size(5, 5), 1.0, 0.0, cv::BORDER_DEFAULT);
    cv::cvtColor(blurred, labImage, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> lab;
    cv::split(labImage, lab);
    cv::Canny(gray, fineEdges, 3, 9, 3, false);
    // Widens the edges by about 3 px each way, the slack colourBlobs allows between a blob's ring
    // and an edge.
    cv::dilate(fineEdges, fineEdges, kernel(7), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
    for (const Object &o : regions) {
        colourBlobs(quadEdges, lab, fineEdges, o, roi, fixtures, allowed, minArea, result);
        houghCircles(quadEdges, gray, o, roi, fixtures, allowed, minArea, result);
    }
    return result;
}

std::vector<Object> extraInternalRegions(const cv::Mat &canvas, const std::vector<Object> &regions,
                                         const cv::Mat &roi, const cv::Mat &fixtureMask, double minArea)
{
    // canvas is checked before gradients are made from it; the other form checks roi and the
    // sizes.
    if (canvas.empty() || canvas.type() != CV_8UC3)
        return {};
    return extraInternalRegions(quadEdges(canvas, fixtureMask), canvas, regions, roi, fixtureMask, minArea);
}

} // namespace fenrik::sf::detail
