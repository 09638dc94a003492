/*
 * Finds clamps on a BGR canvas and returns a mask of them with one region per clamp, in one of two
 * ways chosen by options.geometric_small_clamps. The geometric way guesses seed rectangles from
 * slot-like blobs and pairs of parallel edges, moves the sides of each seed onto nearby Lab
 * gradients, and scores the slot down the middle. The template way correlates turned and rescaled
 * templates with the gray canvas. Both drop finds with less than 98% of their area in the allowed
 * mask, then accept greedily, skipping a find that shares over half of the smaller area with an
 * accepted one. Geometric limits are in mm and become canvas pixels through
 * detection_pixels_per_mm, and its CanvasGray has to be made from the same image.
 */
#include "Fixtures.h"

#include "Detection.h"
#include "MaskOps.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fenrik::sf::detail {

namespace {

constexpr char kSlottedHoldDown[] = "slotted_hold_down";
// slotScore counts columns out of 50 in each half of the clamp, so 0.45 asks for at least 23
// columns in the weaker half.
constexpr double kMinSlotScore = 0.45;
// Least gradient across a side, in the weighted L, a, b sum of fitSideLine, for a sample row to
// count as lying on an edge.
constexpr double kInlierResponse = 8.0;
constexpr double kInlierDistancePx = 2.0;

// A template hit before overlaps are resolved; rect is in canvas pixels and has the size of the
// rescaled, turned template.
struct Match {
    cv::Rect rect;
    std::string type;
    double score = 0.0;
};

// Lab gradients of the blurred canvas, three channels each (L, a, b).
std::pair<cv::Mat, cv::Mat> labGradients(const cv::Mat &image)
{
    // Colour channels are kept beside lightness so that a side can still be found where clamp and
    // background differ in hue but hardly in brightness.
    cv::Mat blurred, lab, labF, gx, gy;
    cv::GaussianBlur(image, blurred, cv::Size(5, 5), 1.0, 0.0);
    cv::cvtColor(blurred, lab, cv::COLOR_BGR2Lab);
    lab.convertTo(labF, CV_32FC3);
    cv::Sobel(labF, gx, CV_32F, 1, 0, 3);
    cv::Sobel(labF, gy, CV_32F, 0, 1, 3);
    return {gx, gy};
}

// Solves n1.p = c1 and n2.p = c2 by Cramer's rule. For unit normals det is the sine of the angle
// between the lines, so the 0.2 limit refuses lines within about 11.5 degrees of parallel, whose
// crossing would jump far on a small error. p is left untouched on false.
bool lineIntersection(const cv::Point2d &n1, double c1, const cv::Point2d &n2, double c2, cv::Point2d &p)
{
    const double det = n2.y * n1.x - n2.x * n1.y;
    if (std::abs(det) < 0.2)
        return false;
    p = {(c1 * n2.y - c2 * n1.y) / det, (c2 * n1.x - c1 * n2.x) / det};
    return true;
}

// A line piece held as midpoint, direction and length, so that offset and overlap between two
// pieces come from plain dot and cross products.
struct Segment {
    cv::Point2d mid;
    cv::Point2d u; // unit, u.x >= 0
    double len = 0.0;
};

// A zero-length piece gets the direction (1, 0) instead of a division by zero. Nearly vertical
// pieces can still point up or down, which is why callers compare directions by the absolute dot
// product.
Segment segment(const cv::Point2d &a, const cv::Point2d &b)
{
    Segment s;
    s.mid = (a + b) * 0.5;
    s.len = std::hypot(b.x - a.x, b.y - a.y);
    s.u = s.len > 0.0 ? (b - a) * (1.0 / s.len) : cv::Point2d(1, 0);
    if (s.u.x < 0.0)
        s.u = -s.u;
    return s;
}

// Straight edges of the canvas between 14 and 75 mm, with broken ones joined (three passes
// at most, each only appending).
std::vector<Segment> straightEdges(const cv::Mat &gray, double r)
{
    const cv::Ptr<cv::LineSegmentDetector> lsd =
        cv::createLineSegmentDetector(cv::LSD_REFINE_STD, 0.8, 0.6, 2.0, 22.5, 0.0, 0.7, 1024);
    std::vector<cv::Vec4f> lines;
    lsd->detect(gray, lines);
    std::vector<Segment> list;
    for (const cv::Vec4f &l : lines) {
        const Segment s = segment({l[0], l[1]}, {l[2], l[3]});
        if (s.len > 14 * r && s.len < 75 * r)
            list.push_back(s);
    }
    const double cos5 = std::cos(5.0 * CV_PI / 180.0);
    // A piece joined in one pass can be joined again in the next, so an edge broken in several
    // places grows step by step. New pieces wait in added because a and b refer into list, and
    // appending there during the loops could leave them dangling.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<Segment> added;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j) {
                const Segment &a = list[i], &b = list[j];
                if (std::abs(a.u.dot(b.u)) < cos5)
                    continue;
                const cv::Point2d d = b.mid - a.mid;
                // The cross product with the unit direction is the distance of b's midpoint from
                // a's line: over 2 px sideways, the two are not one edge.
                if (std::abs(a.u.x * d.y - a.u.y * d.x) > 2.0)
                    continue;
                const double t = d.dot(a.u);
                // lo and hi are the ends of both pieces together, measured along a from its
                // midpoint. With r = 2, two 60 px pieces whose midpoints are 90 px apart give lo =
                // -30, hi = 120 and U = 150, just within 75 mm; the gap is 90 - 60 = 30 px, under
                // the 40 px allowed.
                const double lo = std::min(t - b.len / 2, -a.len / 2), hi = std::max(t + b.len / 2, a.len / 2);
                const double U = hi - lo;
                if (U > 75 * r || U <= std::max(a.len, b.len) + 5.0 || std::abs(t) - (a.len + b.len) / 2 > 20 * r)
                    continue;
                Segment joined;
                joined.mid = a.mid + a.u * ((lo + hi) / 2);
                joined.u = a.u;
                joined.len = U;
                // Different pairs of pieces often give the same union; without this test the list
                // would fill with copies, and the pair loops grow with the square of its length.
                auto duplicate = [&](const Segment &o) {
                    return cv::norm(o.mid - joined.mid) < 1.0 * r && std::abs(o.len - joined.len) < 5.0;
                };
                if (std::none_of(list.begin(), list.end(), duplicate)
                    && std::none_of(added.begin(), added.end(), duplicate))
                    added.push_back(joined);
            }
        if (added.empty())
            break;
        list.insert(list.end(), added.begin(), added.end());
    }
    return list;
}

} // namespace

// Returns the unit long axis and the unit axis across it. The edge from pts[0] to pts[1] runs
// along the rect's height, so it is turned by 90 degrees when the width is the longer side. A rect
// without height yields zero vectors, so callers check the size first.
std::pair<cv::Point2d, cv::Point2d> clampAxes(const cv::RotatedRect &rect)
{
    cv::Point2f pts[4];
    rect.points(pts);
    cv::Point2d e(double(pts[1].x) - pts[0].x, double(pts[1].y) - pts[0].y);
    const double len = std::hypot(e.x, e.y);
    if (len > 0.0)
        e *= 1.0 / len;
    if (rect.size.width > rect.size.height)
        e = {-e.y, e.x};
    return {e, {-e.y, e.x}};
}

// The signs walk round the outline, so neighbours in the result share a side. Note the units:
// halfLength is half the extent along u, while width is the full extent along v.
std::vector<cv::Point2f> orientedRect(const cv::Point2d &c, const cv::Point2d &u, const cv::Point2d &v,
                                      double halfLength, double width)
{
    const double hw = width / 2.0;
    std::vector<cv::Point2f> out;
    for (const auto &[su, sv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        out.emplace_back(cv::Point2d(c + u * (su * halfLength) + v * (sv * hw)));
    return out;
}

std::vector<cv::Point2f> orderedQuad(const std::vector<cv::Point2f> &points)
{
    std::vector<cv::Point2d> q;
    for (const cv::Point2f &p : points)
        q.emplace_back(p);
    std::vector<cv::Point2f> out;
    for (const cv::Point2d &p : orderedCorners(q))
        out.emplace_back(p);
    return out;
}

// Looks for a straight edge near the side p0-p1: each row across the side gives its strongest
// gradient point, and a line is fitted through those points. On success the line is n.p = c with
// unit n; on false n and c are unchanged. maxAngleDeg limits the turn away from the seed side.
bool fitSideLine(const cv::Mat &gx, const cv::Mat &gy, const cv::Point2d &p0, const cv::Point2d &p1, double margin,
                 double maxAngleDeg, cv::Point2d &n, double &c)
{
    const cv::Point2d d = p1 - p0;
    const double L = std::hypot(d.x, d.y);
    // The negated comparisons also reject NaN, which a plain L <= 0 would let through.
    if (!(L > 0.0) || !std::isfinite(L) || !(margin >= 0.0))
        return false;
    const cv::Point2d u = d * (1.0 / L), nu(-u.y, u.x);
    const int rows = std::max(40, int(L / 3.0));
    // Half-pixel steps from -margin to +margin: a margin of 8 px gives 33 columns.
    const int cols = 1 + int(4.0 * margin);
    cv::Mat mapX(rows, cols, CV_32F), mapY(rows, cols, CV_32F);
    const size_t rowCount = size_t(rows);
    std::vector<double> t(rowCount);
    for (int i = 0; i < rows; ++i) {
        // Runs from 0.07 to 0.93 of the side, leaving out the corners, where the gradient of the
        // neighbouring side would win.
        t[size_t(i)] = 0.07 + 0.86 * i / (rows - 1);
        const cv::Point2d p = p0 + d * t[size_t(i)];
        for (int j = 0; j < cols; ++j) {
            const cv::Point2d q = p + nu * (-margin + 0.5 * j);
            mapX.at<float>(i, j) = float(q.x);
            mapY.at<float>(i, j) = float(q.y);
        }
    }
    cv::Mat sx, sy;
    cv::remap(gx, sx, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::remap(gy, sy, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    std::vector<cv::Point2f> point(rowCount);
    std::vector<double> response(rowCount, -1.0);
    for (int i = 0; i < rows; ++i) {
        point[size_t(i)] = {mapX.at<float>(i, 0), mapY.at<float>(i, 0)};
        for (int j = 0; j < cols; ++j) {
            const float x = mapX.at<float>(i, j), y = mapY.at<float>(i, j);
            // remap fills with zeros outside the canvas, so samples at its border are not used. A
            // row with no usable sample keeps the response -1 and can never become an inlier.
            if (!(x >= 1.0f && y >= 1.0f && x < float(gx.cols - 2) && y < float(gx.rows - 2)))
                continue;
            const cv::Vec3f ax = sx.at<cv::Vec3f>(i, j), ay = sy.at<cv::Vec3f>(i, j);
            const double r = std::abs(nu.x * ax[0] + nu.y * ay[0]) + 1.5 * std::abs(nu.x * ax[1] + nu.y * ay[1])
                + 1.5 * std::abs(nu.x * ax[2] + nu.y * ay[2]);
            if (r > response[size_t(i)]) {
                response[size_t(i)] = r;
                point[size_t(i)] = {x, y};
            }
        }
    }
    std::vector<bool> inlier(rowCount);
    for (int i = 0; i < rows; ++i)
        inlier[size_t(i)] = response[size_t(i)] >= kInlierResponse;
    const double minInliers = std::max(0.35 * rows, 12.0);
    cv::Vec4f line;
    // Each pass fits the inliers, then judges all rows anew against that line, so a row dropped
    // early can return once the line has settled. With 40 rows, at least 14 must remain.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<cv::Point2f> pts;
        for (int i = 0; i < rows; ++i)
            if (inlier[size_t(i)])
                pts.push_back(point[size_t(i)]);
        if (double(pts.size()) < minInliers)
            return false;
        cv::fitLine(pts, line, cv::DIST_HUBER, 0, 0.01, 0.01);
        if (std::abs(line[0] * u.x + line[1] * u.y) < std::cos(maxAngleDeg * CV_PI / 180.0))
            return false;
        for (int i = 0; i < rows; ++i) {
            const double dist = std::abs((point[size_t(i)].x - line[2]) * -line[1] + (point[size_t(i)].y - line[3]) * line[0]);
            inlier[size_t(i)] = response[size_t(i)] >= kInlierResponse && dist <= kInlierDistancePx;
        }
    }
    int count = 0;
    // The inliers must touch at least four of eight equal stretches of the side, since a short
    // cluster would leave the line's direction poorly fixed.
    std::array<bool, 8> bins{};
    for (int i = 0; i < rows; ++i)
        if (inlier[size_t(i)]) {
            ++count;
            bins[size_t(std::min(7, int(t[size_t(i)] * 8.0)))] = true;
        }
    if (double(count) < minInliers || std::count(bins.begin(), bins.end(), true) < 4)
        return false;
    n = {-double(line[1]), double(line[0])};
    c = n.x * line[2] + n.y * line[3];
    return true;
}

// Fits all four sides and rebuilds the corners from their crossings; an empty result means the
// seed failed. With a quad returned, missingSide is -1 or the index k of the short side taken from
// the seed, which runs from corner k to k + 1 of the result.
std::vector<cv::Point2f> refineClampQuad(const cv::Mat &gx, const cv::Mat &gy, const std::vector<cv::Point2f> &quad,
                                         double margin, int &missingSide)
{
    missingSide = -1;
    if (quad.size() != 4)
        return {};
    const std::vector<cv::Point2f> q = orderedQuad(quad);
    std::array<double, 4> length{};
    for (size_t k = 0; k < 4; ++k)
        length[k] = cv::norm(q[(k + 1) % 4] - q[k]);
    // The geometric mean splits short sides from long ones: for 40 by 128 px it is about 71.6.
    // Short sides may tilt by 30 degrees and long ones by 10. In an exact square no side counts as
    // short, so all four must be seen.
    const double g = std::sqrt(*std::min_element(length.begin(), length.end())
                               * *std::max_element(length.begin(), length.end()));
    std::array<cv::Point2d, 4> n;
    std::array<double, 4> c{};
    int missing = 0;
    for (size_t k = 0; k < 4; ++k) {
        const bool shortSide = g > length[k];
        const cv::Point2d p0(q[k]), p1(q[(k + 1) % 4]);
        if (fitSideLine(gx, gy, p0, p1, margin, shortSide ? 30.0 : 10.0, n[k], c[k]))
            continue;
        // A long side without an edge ends the attempt, while a short one falls back to the seed's
        // own line; a second such fallback is refused below.
        if (!shortSide || !(length[k] > 0.0))
            return {};
        const cv::Point2d d = p1 - p0;
        n[k] = cv::Point2d(-d.y, d.x) * (1.0 / length[k]);
        c[k] = n[k].x * p0.x + n[k].y * p0.y;
        if (missingSide < 0)
            missingSide = int(k);
        ++missing;
    }
    if (missing >= 2) {
        missingSide = -1;
        return {};
    }
    std::vector<cv::Point2f> out;
    for (size_t k = 0; k < 4; ++k) {
        const size_t prev = (k + 3) % 4;
        cv::Point2d p;
        // Corner k is the crossing of sides k - 1 and k, which keeps the corner order of the seed.
        // One that moves over three margins from its seed corner means that a side locked onto
        // something else.
        if (!lineIntersection(n[prev], c[prev], n[k], c[k], p) || cv::norm(p - cv::Point2d(q[k])) > 3.0 * margin) {
            missingSide = -1;
            return {};
        }
        out.emplace_back(p);
    }
    if (!cv::isContourConvex(out)) {
        missingSide = -1;
        return {};
    }
    return out;
}

// Share of the clamp's length showing a lengthwise stripe in the middle, from 0 to 1. The patch is
// resampled to 31 rows across and 100 columns along, covering the central 80% each way so the
// clamp's own edges stay out.
double slotScore(const cv::Mat &gray, const cv::RotatedRect &rect)
{
    const auto [u, v] = clampAxes(rect);
    const double W = std::min(rect.size.width, rect.size.height);
    const double Lg = std::max(rect.size.width, rect.size.height);
    cv::Mat mapX(31, 100, CV_32F), mapY(31, 100, CV_32F);
    for (int i = 0; i < 31; ++i)
        for (int k = 0; k < 100; ++k) {
            const double t = 0.8 * W * i / 30.0 - 0.4 * W;
            const double w = 0.8 * Lg * k / 99.0 - 0.4 * Lg;
            const cv::Point2d p = cv::Point2d(rect.center) + u * w + v * t;
            mapX.at<float>(i, k) = float(p.x);
            mapY.at<float>(i, k) = float(p.y);
        }
    cv::Mat S;
    cv::remap(gray, S, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    int first = 0, second = 0;
    for (int k = 0; k < 100; ++k) {
        double C = 0.0, top = 0.0, bottom = 0.0;
        for (int i = 12; i <= 18; ++i)
            C += S.at<uchar>(i, k);
        for (int i = 0; i <= 6; ++i)
            top += S.at<uchar>(i, k);
        for (int i = 24; i <= 30; ++i)
            bottom += S.at<uchar>(i, k);
        // Differences of the band means, seven samples each. A column counts when the middle is
        // darker than both flanks or lighter than both: means of 90, 60 and 75 give T = 30 and B =
        // 15 and count, while a steady ramp gives opposite signs and does not.
        const double T = (top - C) / 7.0, B = (bottom - C) / 7.0;
        if ((T > 8.0 && B > 8.0) || (T < -8.0 && B < -8.0))
            ++(k < 50 ? first : second);
    }
    // The weaker half decides, so a stripe at one end is not enough: 40 and 20 columns score 0.4,
    // not 0.6.
    return std::min(first, second) / 50.0;
}

namespace {

std::pair<cv::Mat, std::vector<FixtureRegion>> geometricFixtures(const cv::Mat &image, const cv::Mat &mask,
                                                                const Options &options, const CanvasGray &made)
{
    const double r = options.detection_pixels_per_mm;
    const cv::Mat &gray = made.gray;
    const auto [gx, gy] = labGradients(image);
    const cv::Mat &edges = made.edges;
    const cv::Mat &dark = made.dark;

    // Seeds, first: a default clamp around every slot-like blob.
    std::vector<std::vector<cv::Point2f>> seeds;
    for (const cv::Mat *source : {&edges, &dark}) {
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(*source, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
        for (const auto &contour : contours) {
            const cv::RotatedRect rr = cv::minAreaRect(contour);
            const double s = std::min(rr.size.width, rr.size.height), l = std::max(rr.size.width, rr.size.height);
            // Accepts blobs 3 to 14 mm wide, 20 to 60 mm long and over three times as long as
            // wide. Only their centre and direction are used; the seed is always 64 by 20 mm.
            if (s > 3 * r && s < 14 * r && l > 20 * r && l < 60 * r && l > 3 * s) {
                const auto [u, v] = clampAxes(rr);
                seeds.push_back(orientedRect(cv::Point2d(rr.center), u, v, 32 * r, 20 * r));
            }
        }
    }

    // Seeds: clamps between pairs of long parallel edges 14 to 27 mm apart.
    const std::vector<Segment> segments = straightEdges(gray, r);
    const double cos10 = std::cos(10.0 * CV_PI / 180.0);
    for (size_t i = 0; i < segments.size(); ++i)
        for (size_t j = i + 1; j < segments.size(); ++j) {
            const Segment &a = segments[i], &b = segments[j];
            if (a.len < 25 * r || b.len < 25 * r || std::abs(a.u.dot(b.u)) < cos10)
                continue;
            const cv::Point2d d = b.mid - a.mid;
            const cv::Point2d n(-a.u.y, a.u.x);
            const double w = std::abs(n.dot(d));
            if (!(w > 14 * r && w < 27 * r))
                continue;
            const double t = d.dot(a.u);
            const double lo = std::min(t - b.len / 2, -a.len / 2), hi = std::max(t + b.len / 2, a.len / 2);
            const double U = hi - lo;
            // The last test asks that the two edges overlap along a, so pieces lying one after the
            // other do not make a clamp.
            if (!(U > 37.5 * r && U < 75 * r && std::abs(t) < (a.len + b.len) / 2))
                continue;
            // The mean of the midpoints lies at t / 2 along a; the added term moves it to the
            // middle of the union.
            const cv::Point2d c = (a.mid + b.mid) * 0.5 + a.u * ((lo + hi) / 2 - t / 2);
            // e is the slack up to a 64 mm clamp. With U = 50 mm it is 7 mm, so the shifted 64 mm
            // seeds run from -25 to 39 mm or from -39 to 25 mm, each with one end on an end of the
            // union. From 64 mm on, e is 0 and the shifts coincide; the overlap test later drops
            // the repeats.
            const double e = std::max(64 * r - U, 0.0) / 2;
            for (const double half : {std::max(U, 50 * r) / 2, 32 * r})
                for (const double shift : {0.0, -e, e})
                    seeds.push_back(orientedRect(c + a.u * shift, a.u, n, half, w));
        }

    // A seed that passed all tests; missing is the side taken from the seed, or -1 when all four
    // were seen, and mask is the filled quad after any pull inwards.
    struct Kept {
        double score;
        int missing;
        cv::Mat mask;
        std::vector<cv::Point2f> quad;
    };
    std::vector<Kept> kept;
    for (const auto &seed : seeds) {
        int missing = -1;
        std::vector<cv::Point2f> quad = refineClampQuad(gx, gy, seed, 4 * r, missing);
        if (quad.empty())
            continue;
        const cv::RotatedRect rr = cv::minAreaRect(quad);
        const double s = std::min(rr.size.width, rr.size.height), l = std::max(rr.size.width, rr.size.height);
        if (!(s > 14 * r && s < 27 * r && l > 50 * r && l < 75 * r))
            continue;
        const double score = slotScore(gray, rr);
        if (score < kMinSlotScore)
            continue;
        if (missing >= 0) {
            // The seed's side stands in for an edge not seen: pull it 4 mm into the clamp.
            cv::Point2d mean(0, 0);
            for (const cv::Point2f &p : quad)
                mean += cv::Point2d(p) * 0.25;
            const cv::Point2d a(quad[size_t(missing)]), b(quad[size_t(missing + 1) % 4]);
            // The corner mean lies inside the convex quad, so the sign of the dot product tells
            // whether the normal points inwards.
            cv::Point2d nrm(-(b - a).y, (b - a).x);
            nrm *= 1.0 / std::max(1e-12, std::hypot(nrm.x, nrm.y));
            if (nrm.dot(mean - (a + b) * 0.5) < 0.0)
                nrm = -nrm;
            quad[size_t(missing)] = cv::Point2f(a + nrm * (4 * r));
            quad[size_t(missing + 1) % 4] = cv::Point2f(b + nrm * (4 * r));
        }
        cv::Mat m = polygonMask(mask.size(), quad);
        const int A = cv::countNonZero(m);
        // An empty mask needs its own test, since 0 < 0.98 * 0 is false and would let it pass.
        if (A == 0 || cv::countNonZero(m & mask) < 0.98 * A)
            continue;
        kept.push_back({score, missing, m, quad});
    }
    // Quads with all four sides seen go first whatever their score, so a full 0.5 beats a 0.9 with
    // a side missing. The acceptance loop below relies on this order.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) {
        if ((a.missing < 0) != (b.missing < 0))
            return a.missing < 0;
        return a.score > b.score;
    });
    cv::Mat fixtureMask = cv::Mat::zeros(mask.size(), CV_8UC1);
    std::vector<cv::Mat> accepted;
    std::vector<FixtureRegion> regions;
    for (const Kept &k : kept) {
        const int mk = cv::countNonZero(k.mask);
        bool overlaps = false;
        // Measured against the smaller mask, so a small quad lying inside a large one counts as
        // the same clamp, although their IoU may be low.
        for (const cv::Mat &K : accepted)
            if (double(cv::countNonZero(k.mask & K)) / double(std::max(1, std::min(mk, cv::countNonZero(K)))) > 0.5)
                overlaps = true;
        if (overlaps)
            continue;
        accepted.push_back(k.mask);
        fixtureMask |= k.mask;
        regions.push_back({kSlottedHoldDown, k.score, k.quad, {}});
    }
    // A quad may reach up to 2% outside the allowed mask; the mask is cut there, but the region
    // polygons are not.
    return {fixtureMask & mask, regions};
}

} // namespace

// The blur comes first because edges and dark are both made from the smoothed gray. dark marks
// pixels lower than their weighted 71 px neighbourhood by about 5 levels, so it follows uneven
// lighting where a single threshold would not.
CanvasGray canvasGray(const cv::Mat &image)
{
    CanvasGray out;
    cv::cvtColor(image, out.gray, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(out.gray, out.gray, cv::Size(5, 5), 1.0, 0.0);
    cv::Canny(out.gray, out.edges, 12, 35, 3, false);
    cv::adaptiveThreshold(out.gray, out.dark, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY_INV, 71, 5);
    return out;
}

std::pair<cv::Mat, std::vector<FixtureRegion>> findGeometricFixtures(const cv::Mat &image, const cv::Mat &mask,
                                                                    const Options &options)
{
    return geometricFixtures(image, mask, options, canvasGray(image));
}

std::pair<cv::Mat, std::vector<FixtureRegion>> findFixtures(const cv::Mat &image, const cv::Mat &mask,
                                                           const Options &options)
{
    if (options.geometric_small_clamps)
        return findGeometricFixtures(image, mask, options);
    // The empty CanvasGray is enough here because the template way never reads it. A caller that
    // passes its own has to fill it when geometric_small_clamps is set.
    return findFixtures(image, mask, options, CanvasGray{});
}

std::pair<cv::Mat, std::vector<FixtureRegion>> findFixtures(const cv::Mat &image, const cv::Mat &mask,
                                                           const Options &options, const CanvasGray &made)
{
    if (options.geometric_small_clamps)
        return geometricFixtures(image, mask, options, made);
    cv::Mat fixtureMask = cv::Mat::zeros(mask.size(), CV_8UC1);
    if (options.fixture_templates.empty())
        return {fixtureMask, {}};
    cv::Mat gray;
    cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(gray, gray, cv::Size(3, 3), 0.0, 0.0);
    std::vector<Match> matches;
    for (const FixtureTemplate &t : options.fixture_templates) {
        cv::Mat smoothed;
        cv::GaussianBlur(t.gray, smoothed, cv::Size(3, 3), 0.0, 0.0);
        for (int orientation = 0; orientation < 4; ++orientation) {
            cv::Mat oriented;
            if (orientation == 0)
                oriented = smoothed;
            else
                cv::rotate(smoothed, oriented,
                           orientation == 1 ? cv::ROTATE_90_COUNTERCLOCKWISE
                                            : orientation == 2 ? cv::ROTATE_180 : cv::ROTATE_90_CLOCKWISE);
            for (const double factor : {0.95, 1.0, 1.05}) {
                // Brings the template to the canvas scale, with 5% play either way: 2 px/mm on the
                // canvas and 4 px/mm in the template give 0.475, 0.5 and 0.525.
                const double s = factor * options.detection_pixels_per_mm / t.pixels_per_mm;
                cv::Mat scaled;
                cv::resize(oriented, scaled, cv::Size(), s, s, cv::INTER_LINEAR);
                // matchTemplate needs a template no larger than the image, and one under 8 px
                // carries too little detail to match.
                if (scaled.cols < 8 || scaled.rows < 8 || scaled.cols > gray.cols || scaled.rows > gray.rows)
                    continue;
                cv::Mat response;
                cv::matchTemplate(gray, scaled, response, cv::TM_CCOEFF_NORMED);
                for (int peak = 0; peak < 8; ++peak) {
                    double best = 0.0;
                    cv::Point at;
                    cv::minMaxLoc(response, nullptr, &best, nullptr, &at);
                    if (!std::isfinite(best) || best < t.min_score)
                        break;
                    const cv::Rect rect(at.x, at.y, scaled.cols, scaled.rows);
                    if (double(cv::countNonZero(mask(rect & cv::Rect(0, 0, mask.cols, mask.rows))))
                            / double(rect.area())
                        >= 0.98)
                        matches.push_back({rect, t.type, best});
                    // Blanks peaks within half a template size, so the next round finds another
                    // place rather than the same hit one pixel on. For a 40 by 20 template at
                    // (100, 50) that is x 80 to 120 and y 40 to 60. It also happens when the mask
                    // test refused the hit, or the same peak would return.
                    const cv::Rect suppress = cv::Rect(at.x - scaled.cols / 2, at.y - scaled.rows / 2, scaled.cols + 1,
                                                       scaled.rows + 1)
                        & cv::Rect(0, 0, response.cols, response.rows);
                    if (!suppress.empty())
                        response(suppress).setTo(-1.0);
                }
            }
        }
    }
    // Hits of all templates, turns and scales compete together, so the best score claims a place;
    // equal scores keep the order of the search.
    std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) { return a.score > b.score; });
    std::vector<cv::Rect> accepted;
    std::vector<FixtureRegion> regions;
    for (const Match &m : matches) {
        bool overlaps = false;
        for (const cv::Rect &a : accepted)
            if (double((a & m.rect).area()) / double(std::min(a.area(), m.rect.area())) > 0.5)
                overlaps = true;
        if (overlaps)
            continue;
        accepted.push_back(m.rect);
        fixtureMask(m.rect & cv::Rect(0, 0, fixtureMask.cols, fixtureMask.rows)).setTo(255);
        const float x = float(m.rect.x), y = float(m.rect.y), w = float(m.rect.width), h = float(m.rect.height);
        regions.push_back({m.type, m.score, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, {}});
    }
    return {fixtureMask & mask, regions};
}

} // namespace fenrik::sf::detail
