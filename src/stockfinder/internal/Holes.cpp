#include "Holes.h"

#include "Candidates.h"
#include "MaskOps.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fenrik::sf::detail {

namespace {

constexpr int kMinParentSidePx = 15;
constexpr int kMinBlobValues = 100;
constexpr int kMinBlobRange = 25;
constexpr double kMinHoleAreaPx = 100.0;
constexpr double kMaxHoleShareOfParent = 0.85;
constexpr int kMinHoleSidePx = 8;
constexpr double kMaxBoxOverlap = 0.75;
// Gaps of up to twice this in a feature's edge loop are bridged (8 mm at 3 px/mm).
constexpr int kBridgePx = 12;
constexpr int kOutlineMarginPx = 5;
constexpr int kRimPx = 4;
constexpr int kHullReachPx = 2;
constexpr double kMinHullCover = 0.65;
constexpr double kMinBlobContrast = 20.0;

void close3(cv::Mat &m)
{
    cv::morphologyEx(m, m, cv::MORPH_CLOSE, cv::Mat::ones(3, 3, CV_8U), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
}

double boxIoU(const cv::Rect &a, const cv::Rect &b)
{
    const double inter = double((a & b).area());
    return inter / std::max(double(a.area()) + double(b.area()) - inter, 1.0);
}

// A dark blob is darker than the top right around it, not only below the region's Otsu
// split: the spots of a mottled top that fall below it differ from their rim by a few grey
// levels, a bore or a shadowed pocket by tens.
bool standsOut(const cv::Mat &crop, const cv::Mat &region, const std::vector<cv::Point> &blob)
{
    if (std::abs(cv::contourArea(blob)) < kMinHoleAreaPx)
        return false;
    const cv::Rect box = cv::Rect(cv::boundingRect(blob).tl() - cv::Point(kRimPx, kRimPx),
                                  cv::boundingRect(blob).size() + cv::Size(2 * kRimPx, 2 * kRimPx))
                         & cv::Rect(0, 0, crop.cols, crop.rows);
    cv::Mat inside = cv::Mat::zeros(box.size(), CV_8UC1), rim;
    cv::fillPoly(inside, std::vector<std::vector<cv::Point>>{blob}, cv::Scalar(255), cv::LINE_8, 0, -box.tl());
    cv::dilate(inside, rim, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * kRimPx + 1, 2 * kRimPx + 1}));
    rim &= ~inside & region(box);
    if (cv::countNonZero(rim) == 0 || cv::countNonZero(inside) == 0)
        return false;
    return cv::mean(crop(box), rim)[0] - cv::mean(crop(box), inside)[0] >= kMinBlobContrast;
}

// Loops whose outline the edge map breaks where the feature barely differs from the top
// beside it (a pocket floor as light as the top, a boss a shade lighter than its stock):
// the edges inside the region, grown by kBridgePx, enclose the feature across such gaps,
// and each enclosed part grown back by as much is the loop's outline. Appends seeds in
// crop pixels.
void bridgedLoops(const cv::Mat &edges, const cv::Mat &region, std::vector<std::vector<cv::Point>> &seeds)
{
    // Off the region's own outline, whose edges would enclose the whole top.
    cv::Mat core;
    cv::erode(region, core, cv::Mat::ones(kOutlineMarginPx, kOutlineMarginPx, CV_8U), cv::Point(-1, -1), 1,
              cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * kBridgePx + 1, 2 * kBridgePx + 1});
    cv::Mat grown;
    cv::dilate(edges & core, grown, disc, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(grown, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    for (size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][3] < 0)
            continue;
        cv::Mat inside = cv::Mat::zeros(edges.size(), CV_8UC1);
        cv::drawContours(inside, contours, int(i), cv::Scalar(255), cv::FILLED);
        // The enclosed part is the hole of the grown ring, its outline drawn with it.
        inside &= ~grown;
        cv::dilate(inside, inside, disc, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        std::vector<std::vector<cv::Point>> outer;
        cv::findContours(inside, outer, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        for (auto &c : outer)
            seeds.push_back(std::move(c));
    }
    // A side seen with no wall may give no edge at all: a loop's edges that run along most of
    // their convex hull outline it, the hull closing the missing side.
    cv::Mat near;
    cv::dilate(edges & core, near, kernel(2 * kHullReachPx + 1));
    cv::Mat labels;
    const int count = cv::connectedComponents(grown, labels, 8, CV_32S);
    std::vector<std::vector<cv::Point>> points(size_t(std::max(count, 1)));
    for (int y = 0; y < edges.rows; ++y) {
        const uchar *e = edges.ptr<uchar>(y), *k = core.ptr<uchar>(y);
        const int *l = labels.ptr<int>(y);
        for (int x = 0; x < edges.cols; ++x)
            if (e[x] && k[x] && l[x] > 0)
                points[size_t(l[x])].emplace_back(x, y);
    }
    // Whether enough of an outline's perimeter runs along the edges.
    const auto covered = [&](const std::vector<cv::Point> &outline) {
        const cv::Rect box = cv::boundingRect(outline) & cv::Rect(0, 0, edges.cols, edges.rows);
        if (box.empty())
            return false;
        std::vector<cv::Point> local = outline;
        for (cv::Point &p : local)
            p -= box.tl();
        cv::Mat rim = cv::Mat::zeros(box.size(), CV_8UC1);
        cv::polylines(rim, std::vector<std::vector<cv::Point>>{local}, true, cv::Scalar(255), 1, cv::LINE_8);
        return double(cv::countNonZero(rim & near(box))) >= kMinHullCover * cv::countNonZero(rim);
    };
    for (int label = 1; label < count; ++label) {
        if (points[size_t(label)].size() < 3)
            continue;
        std::vector<cv::Point> hull;
        cv::convexHull(points[size_t(label)], hull);
        if (std::abs(cv::contourArea(hull)) < kMinHoleAreaPx)
            continue;
        const Shape shape = classifyShape(hull);
        // Two sides and the hull's diagonal: a corner, not a loop missing one side.
        if (shape == Shape::Triangle)
            continue;
        // A pocket corner whose two walls both fade out near it is cut off by the hull; the
        // least rectangle around the edges puts it back where the edges run along it.
        if (shape != Shape::Circle) {
            cv::Point2f corners[4];
            cv::minAreaRect(points[size_t(label)]).points(corners);
            std::vector<cv::Point> box;
            for (const cv::Point2f &c : corners)
                box.emplace_back(int(std::lround(c.x)), int(std::lround(c.y)));
            if (classifyShape(box) == Shape::Rectangle && covered(box)) {
                seeds.push_back(std::move(box));
                continue;
            }
        }
        if (covered(hull))
            seeds.push_back(std::move(hull));
    }
}

} // namespace

std::vector<Hole> findHoles(const cv::Mat &canvas, const std::vector<HoleParent> &regions, const cv::Mat &allowed)
{
    std::vector<Hole> found;
    if (canvas.empty() || canvas.type() != CV_8UC3 || allowed.size() != canvas.size() || allowed.type() != CV_8UC1)
        return found;
    cv::Mat gray;
    cv::cvtColor(canvas, gray, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(gray, gray, cv::Size(5, 5), 1.0, 0.0, cv::BORDER_DEFAULT);
    const cv::Rect whole(0, 0, canvas.cols, canvas.rows);

    for (const HoleParent &o : regions) {
        if (o.contour.size() < 3 || o.mask.size() != canvas.size() || o.mask.type() != CV_8UC1)
            continue;
        const cv::Rect r = cv::boundingRect(o.contour) & whole;
        if (std::min(r.width, r.height) < kMinParentSidePx)
            continue;
        const cv::Mat crop = gray(r);
        const cv::Mat allowedHere = allowed(r);

        std::vector<std::vector<cv::Point>> seeds;
        cv::Mat edges;
        cv::Canny(crop, edges, 35, 90, 3, false);
        close3(edges);
        edges.setTo(0, allowedHere == 0);
        std::vector<std::vector<cv::Point>> contours;
        std::vector<cv::Vec4i> hierarchy;
        cv::findContours(edges, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
        for (size_t i = 0; i < contours.size(); ++i)
            if (hierarchy[i][2] >= 0)
                seeds.push_back(contours[i]);

        const cv::Mat region = o.mask(r) & allowedHere;
        std::vector<uchar> values;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (region.at<uchar>(y, x))
                    values.push_back(crop.at<uchar>(y, x));
        if (int(values.size()) >= kMinBlobValues) {
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            if (int(*hi) - int(*lo) >= kMinBlobRange) {
                cv::Mat row(1, int(values.size()), CV_8UC1, values.data()), ignored;
                const double t = cv::threshold(row, ignored, 0, 255, cv::THRESH_OTSU);
                cv::Mat dark = (crop < t) & region;
                close3(dark);
                cv::Mat core;
                cv::erode(region, core, cv::Mat::ones(5, 5, CV_8U), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                          cv::Scalar(0));
                std::vector<std::vector<cv::Point>> blobs;
                cv::findContours(dark, blobs, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
                for (auto &b : blobs)
                    if (std::all_of(b.begin(), b.end(), [&](const cv::Point &p) { return core.at<uchar>(p) != 0; })
                        && standsOut(crop, region, b))
                        seeds.push_back(std::move(b));
            }
        }

        bridgedLoops(edges, region, seeds);

        const double parentArea = std::abs(cv::contourArea(o.contour));
        for (std::vector<cv::Point> &c : seeds) {
            for (cv::Point &p : c)
                p += r.tl();
            const double A = std::abs(cv::contourArea(c));
            if (A < kMinHoleAreaPx || A > kMaxHoleShareOfParent * parentArea)
                continue;
            const Shape shape = classifyShape(c);
            if (shape == Shape::Freeform)
                continue;
            const cv::Rect b = cv::boundingRect(c);
            if (std::min(b.width, b.height) < kMinHoleSidePx)
                continue;
            if (!std::all_of(c.begin(), c.end(), [&](const cv::Point &p) {
                    return cv::pointPolygonTest(o.contour, cv::Point2f(p), false) >= 0;
                }))
                continue;
            if (std::any_of(found.begin(), found.end(), [&](const Hole &q) {
                    return boxIoU(b, cv::boundingRect(q.contour)) > kMaxBoxOverlap;
                }))
                continue;
            Hole hole;
            hole.contour = std::move(c);
            hole.shape = shape;
            found.push_back(std::move(hole));
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Hole &a, const Hole &b) {
        return std::abs(cv::contourArea(a.contour)) > std::abs(cv::contourArea(b.contour));
    });
    if (found.size() > size_t(kMaxHoles))
        found.resize(size_t(kMaxHoles));
    // Masks only for the holes kept: each is canvas sized.
    for (Hole &hole : found) {
        hole.mask = cv::Mat::zeros(canvas.size(), CV_8UC1);
        cv::fillPoly(hole.mask, std::vector<std::vector<cv::Point>>{hole.contour}, cv::Scalar(255), cv::LINE_8, 0);
    }
    return found;
}

} // namespace fenrik::sf::detail
