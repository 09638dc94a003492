/*
 * Finds the closed outlines of one view and turns them into candidates with nested children.
 * Frame-like regions and the contours of several thresholded images go into one list, which is
 * filtered, freed of repeats and reduced to the outlines not covered by a larger one. Inner
 * regions and holes are then searched for and handed to the survivors that contain them.
 * Everything up to that point is in canvas pixels; the last step moves each object to image pixels
 * in place, so it must run once per object and after all canvas work.
 */
#include "Candidates.h"

#include "ExtraRegions.h"
#include "Fixtures.h"
#include "FrameRegions.h"
#include "Holes.h"
#include "MaskOps.h"
#include "QuadFit.h"

#include "Geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fenrik::sf::detail {

namespace {

constexpr double kMinSolidity = 0.88;
constexpr double kMaxOffCore = 0.01;
constexpr double kMinOnEdges = 0.70;
constexpr double kMaxOnFixture = 0.5;
constexpr double kMaxDuplicateIou = 0.78;
constexpr double kMaxCovered = 0.95;
constexpr double kMaxHoleIou = 0.75;
// A child inside another (this share of it) is a feature of its own only when clearly smaller.
constexpr double kMinNestedShare = 0.9;
// Area of the nested child relative to the one around it.
constexpr double kMaxNestedSize = 0.5;

const cv::Mat &regionMask(const Object &o)
{
    return o.refined_mask.empty() ? o.mask : o.refined_mask;
}

// Not symmetric: the result is a fraction of the first mask. With 60 of its 100 pixels in the
// other it is 0.6, however large the other is; an empty first mask gives 0.
double share(const cv::Mat &mask, const cv::Mat &other)
{
    return double(cv::countNonZero(mask & other)) / std::max(1, cv::countNonZero(mask));
}

// Closing bridges small breaks in the edges, so that they can enclose a contour.
cv::Mat closed(const cv::Mat &edges)
{
    cv::Mat out;
    cv::morphologyEx(edges, out, cv::MORPH_CLOSE, kernel(3), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
    return out;
}

// The bank of thresholded images whose closed contours are candidates; dark is the inverted
// adaptive threshold of the grey canvas.
std::vector<cv::Mat> thresholdBank(const cv::Mat &gray, const cv::Mat &dark, const cv::Mat &vmask)
{
    cv::Mat enhanced;
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(gray, enhanced);
    std::vector<cv::Mat> out;
    for (const auto &[low, high] : {std::pair{20.0, 60.0}, std::pair{40.0, 110.0}}) {
        cv::Mat e;
        cv::Canny(enhanced, e, low, high, 3, false);
        out.push_back(closed(e));
    }
    // The threshold is drawn from pixels under the view's mask alone, so the area outside can't
    // shift it. Both halves are kept, as an object may be lighter or darker than its surroundings;
    // with no pixels under the mask both are left out.
    const std::vector<uchar> values = valuesUnder(gray, vmask);
    if (!values.empty()) {
        const double t = otsuThreshold(values);
        out.push_back(gray > t);
        out.push_back(gray <= t);
    }
    // The plain threshold is the inverted one's complement: its wide blur is made once.
    out.push_back(~dark);
    out.push_back(dark);
    return out;
}

// The fixture mask on the image, warped once: every object of a view carries the same one.
struct WarpedFixture {
    // Holding the source keeps its pixels alive, so an equal data pointer really means the same
    // mask and not reused memory.
    cv::Mat source;
    cv::Mat image;
};

// Converts one object, but not its children, which the caller passes in separately. The contour is
// rounded before the raw pixels are derived from it, so both describe the same outline. The area
// is counted last, after the warp and the cut to the search region.
void finaliseObject(const Model &model, const View &view, const cv::Mat &roi, WarpedFixture &fixture, Object &o)
{
    const cv::Matx33d Hinv = view.homography.inv(cv::DECOMP_LU);
    const cv::Size size = roi.size();
    o.contour = transform(o.contour, Hinv);
    for (cv::Point2f &p : o.contour)
        p = cv::Point2f(float(std::nearbyint(p.x)), float(std::nearbyint(p.y)));
    o.mask = warp(o.mask, Hinv, size, true) & roi;
    if (!o.fixture_mask.empty()) {
        const cv::Mat &f = o.fixture_mask;
        if (fixture.image.empty() || f.data != fixture.source.data || f.size() != fixture.source.size()
            || f.type() != fixture.source.type() || f.step != fixture.source.step) {
            fixture.source = f;
            fixture.image = warp(f, Hinv, size, true);
        }
        o.fixture_mask = fixture.image;
    }
    if (!o.quad.empty())
        o.quad = transform(o.quad, Hinv);
    for (auto &support : o.support_contours)
        support = transform(support, Hinv);
    Candidate &c = o.candidate;
    c.area = cv::countNonZero(o.mask);
    c.contour = o.contour;
    c.raw_contour = rawPixels(model, o.contour);
    c.quad = o.quad;
    c.raw_quad = rawPixels(model, o.quad);
    for (FixtureRegion &f : o.fixtures) {
        f.polygon = transform(f.polygon, Hinv);
        f.raw_polygon = rawPixels(model, f.polygon);
    }
    // Nearest neighbour keeps the half-size mask free of in-between values.
    cv::resize(o.mask, o.half_mask, cv::Size(0, 0), 0.5, 0.5, cv::INTER_NEAREST);
}

} // namespace

Object makeObject(const std::vector<cv::Point> &contour, const cv::Mat &mask, Shape shape, bool inner)
{
    Object o;
    o.contour.assign(contour.begin(), contour.end());
    o.mask = mask;
    o.candidate.shape = shape;
    o.candidate.inner = inner;
    o.candidate.area = cv::countNonZero(mask);
    return o;
}

// The tests run from strict to lenient, and the first match wins. Outlines with an area or
// perimeter below 1 are freeform, which also keeps the later ratios from dividing by zero.
Shape classifyShape(const std::vector<cv::Point> &contour)
{
    if (contour.empty())
        return Shape::Freeform;
    const double A = std::abs(cv::contourArea(contour)), P = cv::arcLength(contour, true);
    if (A < 1.0 || P < 1.0)
        return Shape::Freeform;
    std::vector<cv::Point> approx;
    cv::approxPolyDP(contour, approx, 0.025 * P, true);
    if (approx.size() == 3 && cv::isContourConvex(approx))
        return Shape::Triangle;
    const cv::RotatedRect rr = cv::minAreaRect(contour);
    // Share of the minimum-area box that the outline fills: 4500 px in a box of 100 by 50 gives
    // 0.9.
    const double fill = A / double(rr.size.width * rr.size.height);
    const double shortSide = std::min(rr.size.width, rr.size.height);
    if (approx.size() == 4 && cv::isContourConvex(approx) && shortSide > 1.0 && fill > 0.86)
        return Shape::Rectangle;
    // Roundness is 1 for a perfect circle, but a square still reaches 0.785, above the limit; the
    // vertex count is needed to tell them apart.
    if (approx.size() >= 6 && 4.0 * M_PI * A / (P * P) > 0.78)
        return Shape::Circle;
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull, false, true);
    const double H = cv::contourArea(hull);
    if (shortSide <= 1.0 || H <= 0.0)
        return Shape::Freeform;
    // Second chance for rectangles with rounded or nicked sides: the hull is simplified more
    // coarsely, while the outline must still fill 90 % of its hull and 80 % of its box.
    std::vector<cv::Point> approx2;
    cv::approxPolyDP(hull, approx2, 0.055 * cv::arcLength(hull, true), true);
    return approx2.size() == 4 && fill >= 0.8 && A / H >= 0.9 ? Shape::Rectangle : Shape::Freeform;
}

// The first of two repeats stays, so the order of the children decides. Against an earlier outline
// of 1000 px, a later one of 600 px inside it has an IoU of only 0.6 but is dropped for being over
// half its size; one of 400 px stays as a feature of its own.
void dropRepeatedChildren(const cv::Size &size, Object &region)
{
    std::vector<Object> kept;
    std::vector<cv::Mat> outlines;
    for (Object &c : region.children) {
        const cv::Mat m = polygonMask(size, c.contour);
        const int area = cv::countNonZero(m);
        const bool repeated = std::any_of(outlines.begin(), outlines.end(), [&](const cv::Mat &d) {
            const int overlap = cv::countNonZero(m & d), other = cv::countNonZero(d);
            return iou(m, d) > kMaxHoleIou
                   || (double(overlap) > kMinNestedShare * std::max(area, 1) && double(area) > kMaxNestedSize * other);
        });
        if (repeated)
            continue;
        outlines.push_back(m);
        kept.push_back(std::move(c));
    }
    region.children = std::move(kept);
}

std::vector<Object> detect(const Model &model, const cv::Mat &image, const cv::Mat &roi, const View &view)
{
    const Options &o = model.options;
    const double s = o.detection_pixels_per_mm;
    const cv::Mat canvas = warp(image, view.homography, view.size, false);
    const cv::Mat vmask = view.mask.clone();
    // Square mm to canvas pixels: at 2 px per mm, 100 mm² are 400 px.
    const double minAreaPx = s * s * o.min_object_area_mm2;
    const double maxAreaPx = o.search_board_mm.width * o.search_board_mm.height * s * s * o.max_area_fraction;
    // The clamp search reads the same grey canvas, edges and threshold.
    const CanvasGray made = canvasGray(canvas);
    const cv::Mat &gray = made.gray;
    const std::vector<cv::Mat> bank = thresholdBank(gray, made.dark, vmask);
    // The edge map is widened so that a contour point may lie slightly beside its edge. The core
    // is the view's mask shrunk on all sides, the canvas border included; outlines that leave it
    // follow the limit of the view rather than an object.
    cv::Mat edgeMap, core;
    cv::dilate(made.edges, edgeMap, kernel(5), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
    cv::erode(vmask, core, kernel(9), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    const auto [fixtureMask, fixtures] = findFixtures(canvas, vmask, o, made);
    // The canvas gradients every quad fit of this view works on, made once.
    const QuadEdges edges = quadEdges(canvas, fixtureMask);

    // Frame-like regions come first in the list.
    std::vector<Object> list;
    // Being first, a frame wins over any threshold contour that repeats it in the loop below.
    for (Object &f : frameRegions(edges, canvas, vmask, minAreaPx, maxAreaPx, fixtureMask)) {
        if (share(regionMask(f), fixtureMask) > kMaxOnFixture)
            continue;
        f.mask = f.mask & ~fixtureMask;
        f.candidate.area = cv::countNonZero(f.mask);
        list.push_back(std::move(f));
    }
    for (const cv::Mat &binary : bank) {
        std::vector<std::vector<cv::Point>> contours;
        // Contours of holes are listed along with outer ones, so a closed ring of edge pixels
        // yields an outline on both its sides.
        cv::findContours(binary & vmask, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
        for (const auto &c : contours) {
            const double A = std::abs(cv::contourArea(c));
            if (!(A >= minAreaPx && A <= maxAreaPx))
                continue;
            std::vector<cv::Point> hull;
            cv::convexHull(c, hull);
            const double H = cv::contourArea(hull);
            if (!(H > 0.0) || A / H < kMinSolidity)
                continue;
            const Shape shape = classifyShape(c);
            if (shape == Shape::Freeform)
                continue;
            // Counted over the stored vertices, not over every pixel: a straight side counts
            // through its end points. Of 200 vertices at most 2 may be off the core and at least
            // 140 must be on edges; below 100 vertices a single one off the core rejects the
            // outline.
            size_t offCore = 0, onEdges = 0;
            for (const cv::Point &p : c) {
                offCore += core.at<uchar>(p) == 0;
                onEdges += edgeMap.at<uchar>(p) != 0;
            }
            if (double(offCore) > kMaxOffCore * double(c.size()) || double(onEdges) < kMinOnEdges * double(c.size()))
                continue;
            const cv::Mat m = polygonMask(canvas.size(), std::vector<cv::Point2f>(c.begin(), c.end()));
            if (share(m, fixtureMask) > kMaxOnFixture)
                continue;
            if (std::any_of(list.begin(), list.end(),
                            [&](const Object &k) { return iou(m, regionMask(k)) > kMaxDuplicateIou; }))
                continue;
            list.push_back(makeObject(c, m, shape, false));
        }
    }
    // Largest first, so each outline is compared with the bigger ones already kept. An outline in
    // an opening of a larger mask isn't covered by it and survives.
    std::stable_sort(list.begin(), list.end(), [](const Object &a, const Object &b) {
        return std::abs(cv::contourArea(a.contour)) > std::abs(cv::contourArea(b.contour));
    });
    std::vector<Object> survivors;
    for (const Object &c : list) {
        const bool covered = std::any_of(survivors.begin(), survivors.end(), [&](const Object &k) {
            return double(cv::countNonZero(c.mask & regionMask(k))) / std::max(cv::countNonZero(c.mask), 1)
                   > kMaxCovered;
        });
        if (!covered)
            survivors.push_back(c);
    }
    // Survivors are copies, so the list still holds the original support contours. Each entry that
    // overlaps a survivor strongly, its own included, contributes its contours or else its quad,
    // which keeps the fits of dropped repeats for later matching between views.
    for (Object &v : survivors) {
        v.support_contours.clear();
        for (const Object &t : list)
            if (iou(regionMask(v), regionMask(t)) > kMaxDuplicateIou) {
                if (!t.support_contours.empty())
                    v.support_contours.insert(v.support_contours.end(), t.support_contours.begin(),
                                              t.support_contours.end());
                else if (!t.quad.empty())
                    v.support_contours.push_back(t.quad);
            }
    }
    // The internal searches see each survivor by its refined mask, the survivors keep their own.
    std::vector<Object> second;
    std::vector<HoleParent> parents;
    for (const Object &v : survivors) {
        second.push_back(v);
        second.back().mask = regionMask(v);
        parents.push_back({integers(v.contour), regionMask(v)});
    }
    std::vector<Object> internal = extraInternalRegions(edges, canvas, second, vmask, fixtureMask, minAreaPx);
    const cv::Mat allowed = vmask & ~fixtureMask;
    // A hole is skipped when an inner region, or a hole added before it, already covers the same
    // place.
    for (const Hole &h : findHoles(canvas, parents, allowed)) {
        if (std::any_of(internal.begin(), internal.end(), [&](const Object &r) { return iou(r.mask, h.mask) > kMaxHoleIou; })
            || share(h.mask, fixtureMask) > kMaxOnFixture)
            continue;
        internal.push_back(makeObject(h.contour, h.mask, h.shape, true));
    }
    // The survivors are still largest first, so a region goes to the largest one that contains its
    // whole contour, points on the border included. A region inside none of them is dropped.
    for (Object &r : internal) {
        for (Object &k : survivors) {
            const bool inside = std::all_of(r.contour.begin(), r.contour.end(), [&](const cv::Point2f &p) {
                return cv::pointPolygonTest(k.contour, p, false) >= 0;
            });
            if (!inside)
                continue;
            // The result is a new matrix, so copies that share the old pixels keep theirs whole.
            if (k.quad_outline || k.frame)
                k.mask = k.mask & ~r.mask;
            r.fixture_mask = fixtureMask;
            k.children.push_back(r);
            break;
        }
    }
    auto fitted = [&](const std::vector<cv::Point2f> &outline) {
        auto quads = fitImageQuads(edges, outline);
        return quads.empty() ? std::vector<cv::Point2f>{} : quads.front();
    };
    // Fitting follows the assignment of children, because it may replace the very contours that
    // the containment test used.
    for (Object &k : survivors) {
        k.mask = k.mask & ~fixtureMask;
        k.fixture_mask = fixtureMask;
        k.fixtures = fixtures;
        if (!k.quad_outline && k.children.empty())
            continue;
        if (k.quad.empty())
            k.quad = fitted(k.contour);
        if (k.quad_outline && !k.quad.empty())
            k.contour = k.quad;
        for (Object &c : k.children)
            if (c.candidate.shape == Shape::Rectangle && c.quad.empty()) {
                c.quad = fitted(c.contour);
                if (!c.quad.empty())
                    c.contour = c.quad;
            }
    }
    // After the fits, since a fitted quad may make two children's outlines alike.
    for (Object &k : survivors)
        dropRepeatedChildren(canvas.size(), k);
    std::vector<Object> result;
    WarpedFixture warpedFixture;
    for (Object &k : survivors) {
        if (classifyShape(integers(k.contour)) == Shape::Freeform)
            continue;
        finaliseObject(model, view, roi, warpedFixture, k);
        for (Object &c : k.children) {
            finaliseObject(model, view, roi, warpedFixture, c);
            // Copied only once the child has been finalised, so that the candidate carries image
            // pixels and the final area.
            k.candidate.children.push_back(c.candidate);
        }
        result.push_back(std::move(k));
    }
    // Equal areas are ordered by their bounding boxes, left before right and then top before
    // bottom, so that the cut below drops the smallest in a settled order.
    std::stable_sort(result.begin(), result.end(), [](const Object &a, const Object &b) {
        if (a.candidate.area != b.candidate.area)
            return a.candidate.area > b.candidate.area;
        const cv::Rect ra = cv::boundingRect(a.contour), rb = cv::boundingRect(b.contour);
        return ra.x != rb.x ? ra.x < rb.x : ra.y < rb.y;
    });
    // A negative limit counts as 0; converted directly it would become a huge unsigned number and
    // lift the cap.
    if (result.size() > size_t(std::max(o.max_candidates, 0)))
        result.resize(size_t(std::max(o.max_candidates, 0)));
    return result;
}

} // namespace fenrik::sf::detail
