/*
 * Fits a quadrilateral to the colour edges of an image, starting from a rough polygon. The polygon
 * yields one or two seed quads; along each seed side, short profiles across it pick the strongest
 * gradient, and a robust line goes through those points. Neighbouring lines are intersected to
 * give the corners, and a seed is dropped as soon as a side or corner fails its limits. The
 * gradients are computed once per image and can be reused for many polygons.
 */
#include "QuadFit.h"

#include "Fixtures.h"
#include "MaskOps.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace fenrik::sf::detail {

namespace {

constexpr double kMinSidePx = 20.0;
constexpr int kMinSamples = 40;
constexpr double kSkipEnd = 0.07;
constexpr int kProfileColumns = 49;
constexpr double kProfileStep = 0.5;
// Tied to the step and column count: 48 steps of 0.5 starting at -12 end at +12, so the profile is
// centred on the side.
constexpr double kProfileHalf = 12.0;
constexpr double kColourWeight = 1.5;
constexpr double kMinResponse = 8.0;
constexpr double kInlierDistance = 2.0;
constexpr int kLineFits = 3;
constexpr double kMinInlierShare = 0.35;
constexpr int kMinInliers = 12;
constexpr double kMaxTurnDeg = 10.0;
constexpr int kCoverageBins = 8;
constexpr int kMinCoveredBins = 4;
constexpr double kMinDeterminant = 0.2;
constexpr double kMaxCornerShift = 36.0;

// Points with a * x + b * y = c, where (a, b) is a unit normal; the corner intersection relies on
// that length.
struct Line {
    double a = 0.0, b = 0.0, c = 0.0;
};

// The edge line near the side p0-p1; false when the side does not carry one.
bool fitSide(const QuadEdges &edges, const cv::Point2f &p0, const cv::Point2f &p1, Line &line, double &share)
{
    const cv::Point2d d(double(p1.x) - p0.x, double(p1.y) - p0.y);
    const double L = std::hypot(d.x, d.y);
    // Written negated so that a NaN length fails too; infinity needs its own test.
    if (!(L >= kMinSidePx) || !std::isfinite(L))
        return false;
    const cv::Point2d u = d * (1.0 / L), nu(-d.y / L, d.x / L);
    // About one profile per 3 pixels but at least 40: a side of 300 pixels gets 100, one of 60
    // gets 40.
    const int n = std::max(kMinSamples, int(L / 3.0));
    std::vector<double> t(static_cast<size_t>(n));
    cv::Mat mapX(n, kProfileColumns, CV_32F), mapY(n, kProfileColumns, CV_32F);
    for (int i = 0; i < n; ++i) {
        // Runs from 0.07 to 0.93 of the side, which keeps the profiles away from the corners,
        // where the adjoining side's edge would compete.
        t[size_t(i)] = kSkipEnd + (1.0 - 2.0 * kSkipEnd) * double(i) / double(n - 1);
        const cv::Point2d p = cv::Point2d(p0) + d * t[size_t(i)];
        float *mx = mapX.ptr<float>(i), *my = mapY.ptr<float>(i);
        for (int j = 0; j < kProfileColumns; ++j) {
            const double s = kProfileStep * j - kProfileHalf;
            mx[j] = float(p.x + s * nu.x);
            my[j] = float(p.y + s * nu.y);
        }
    }
    cv::Mat gx, gy, e;
    cv::remap(edges.gx, gx, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::remap(edges.gy, gy, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::remap(edges.exclusion, e, mapX, mapY, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar::all(0));

    const int width = edges.exclusion.cols, height = edges.exclusion.rows;
    std::vector<cv::Point2f> best(static_cast<size_t>(n));
    // Stays at -1 for a profile without a usable pixel, which keeps it below the response limit
    // and so out of the fit.
    std::vector<double> response(static_cast<size_t>(n), -1.0);
    int validRows = 0;
    for (int i = 0; i < n; ++i) {
        const cv::Point2d p = cv::Point2d(p0) + d * t[size_t(i)];
        const float *mx = mapX.ptr<float>(i), *my = mapY.ptr<float>(i);
        best[size_t(i)] = cv::Point2f(mx[0], my[0]);
        // The bounds come first because the exclusion mask is indexed without a check; x below
        // width - 1 rounds to at most the last column.
        const bool valid = p.x >= 0.0 && p.y >= 0.0 && p.x < width - 1 && p.y < height - 1
                           && edges.exclusion.at<uchar>(int(std::lround(p.y)), int(std::lround(p.x))) == 0;
        if (!valid)
            continue;
        ++validRows;
        const cv::Vec3f *rx = gx.ptr<cv::Vec3f>(i), *ry = gy.ptr<cv::Vec3f>(i);
        const uchar *re = e.ptr<uchar>(i);
        for (int j = 0; j < kProfileColumns; ++j) {
            if (!(mx[j] >= 1.0f && my[j] >= 1.0f && mx[j] < float(width - 2) && my[j] < float(height - 2)) || re[j])
                continue;
            double r = 0.0;
            // Gradient across the side, with lightness at weight 1 and the two colour channels at
            // 1.5. Taking absolute values per channel stops opposite changes from cancelling.
            for (int c = 0; c < 3; ++c)
                r += (c == 0 ? 1.0 : kColourWeight) * std::abs(nu.x * rx[j][c] + nu.y * ry[j][c]);
            if (r > response[size_t(i)]) {
                response[size_t(i)] = r;
                best[size_t(i)] = cv::Point2f(mx[j], my[j]);
            }
        }
    }
    // The share counts usable profiles only, so a partly covered side is not failed for its hidden
    // part: 100 usable ones need 35 inliers, 20 need the floor of 12.
    const double needed = std::max(kMinInlierShare * validRows, double(kMinInliers));
    std::vector<char> inlier(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        inlier[size_t(i)] = response[size_t(i)] >= kMinResponse;
    cv::Vec4f fit;
    // Inliers are chosen anew from all profiles after each fit, so a point dropped by an early,
    // skewed line can return once the line has settled.
    for (int pass = 0; pass < kLineFits; ++pass) {
        std::vector<cv::Point2f> points;
        for (int i = 0; i < n; ++i)
            if (inlier[size_t(i)])
                points.push_back(best[size_t(i)]);
        if (double(points.size()) < needed)
            return false;
        cv::fitLine(points, fit, cv::DIST_HUBER, 0, 0.01, 0.01);
        // Both directions are unit vectors, so their product is the cosine of the turn. The
        // absolute value is needed because a fitted line may point either way.
        if (std::abs(fit[0] * u.x + fit[1] * u.y) < std::cos(kMaxTurnDeg * M_PI / 180.0))
            return false;
        for (int i = 0; i < n; ++i) {
            const cv::Point2f &p = best[size_t(i)];
            const double dist = std::abs((p.x - fit[2]) * -fit[1] + (p.y - fit[3]) * fit[0]);
            inlier[size_t(i)] = response[size_t(i)] >= kMinResponse && dist <= kInlierDistance;
        }
    }
    int inliers = 0;
    // Inliers must fall in at least four of the eight stretches of the side; a dense cluster at
    // one spot would leave the line's direction poorly held.
    std::array<bool, kCoverageBins> bins{};
    for (int i = 0; i < n; ++i)
        if (inlier[size_t(i)]) {
            ++inliers;
            bins[size_t(std::min(kCoverageBins - 1, int(t[size_t(i)] * kCoverageBins)))] = true;
        }
    if (double(inliers) < needed || std::count(bins.begin(), bins.end(), true) < kMinCoveredBins)
        return false;
    // Divides by all profiles, not just the usable ones, so a side that is partly hidden scores
    // lower than one seen in full.
    share = double(inliers) / double(n);
    line = {-double(fit[1]), double(fit[0]), double(fit[0]) * fit[3] - double(fit[1]) * fit[2]};
    return true;
}

} // namespace

QuadEdges quadEdges(const cv::Mat &image, const cv::Mat &mask)
{
    QuadEdges out;
    cv::Mat blurred, lab;
    cv::GaussianBlur(image, blurred, cv::Size(5, 5), 1.0, 0.0);
    cv::cvtColor(blurred, lab, cv::COLOR_BGR2Lab);
    // Float values let the derivatives keep their sign and full range.
    lab.convertTo(lab, CV_32FC3);
    cv::Sobel(lab, out.gx, CV_32F, 1, 0, 3);
    cv::Sobel(lab, out.gy, CV_32F, 0, 1, 3);
    // The mask is widened before use so that edges right beside the masked area are ignored as
    // well.
    if (mask.empty())
        out.exclusion = cv::Mat::zeros(image.size(), CV_8UC1);
    else
        cv::dilate(mask, out.exclusion, kernel(7), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
    return out;
}

// Returns the refined corners in seed order, or an empty list if any step fails. The score is set
// to 0 first and written again only on success; it sums the four sides' inlier shares, so it is at
// most 4.
std::vector<cv::Point2f> refineImageQuad(const QuadEdges &edges, const std::vector<cv::Point2f> &seed, double *score)
{
    if (score)
        *score = 0.0;
    if (seed.size() != 4)
        return {};
    std::array<Line, 4> lines;
    double total = 0.0;
    for (size_t k = 0; k < 4; ++k) {
        double share = 0.0;
        if (!fitSide(edges, seed[k], seed[(k + 1) % 4], lines[k], share))
            return {};
        total += share;
    }
    std::vector<cv::Point2f> corners(4);
    for (size_t h = 0; h < 4; ++h) {
        const Line &l1 = lines[(h + 3) % 4], &l2 = lines[h];
        // With unit normals this is the sine of the angle between the lines, so the limit of 0.2
        // rejects sides within about 11.5 degrees of parallel.
        const double det = l1.a * l2.b - l1.b * l2.a;
        if (std::abs(det) < kMinDeterminant)
            return {};
        corners[h] = cv::Point2f(float((l1.c * l2.b - l2.c * l1.b) / det), float((l1.a * l2.c - l2.a * l1.c) / det));
        // Sides that are each acceptable can still meet far from the seed. The negated form also
        // rejects NaN.
        if (!(cv::norm(corners[h] - seed[h]) <= kMaxCornerShift))
            return {};
    }
    if (!cv::isContourConvex(corners))
        return {};
    if (score)
        *score = total;
    return corners;
}

std::vector<std::vector<cv::Point2f>> fitImageQuads(const QuadEdges &edges, const std::vector<cv::Point2f> &polygon,
                                                   std::vector<double> *scores)
{
    if (polygon.empty())
        return {};
    std::vector<std::vector<cv::Point2f>> seeds{orderedCorners(cv::minAreaRect(polygon))};
    std::vector<cv::Point2f> hull, simplified;
    cv::convexHull(polygon, hull, false, true);
    // The tolerance is 3% of the hull's perimeter, 12 pixels for 400. Only a hull that reduces to
    // exactly four corners gives a second seed, which can follow a skewed outline that a rectangle
    // cannot.
    cv::approxPolyDP(hull, simplified, 0.03 * cv::arcLength(hull, true), true);
    if (simplified.size() == 4)
        seeds.push_back(orderedQuad(simplified));
    std::vector<std::pair<double, std::vector<cv::Point2f>>> kept;
    for (const auto &seed : seeds) {
        double s = 0.0;
        std::vector<cv::Point2f> quad = refineImageQuad(edges, seed, &s);
        if (!quad.empty())
            kept.emplace_back(s, std::move(quad));
    }
    // Best score first; on a tie the stable sort leaves the rectangle's quad ahead.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // Scores are appended in step with the quads, so the caller's list has to start empty for the
    // indices to agree.
    std::vector<std::vector<cv::Point2f>> out;
    for (auto &[s, quad] : kept) {
        out.push_back(std::move(quad));
        if (scores)
            scores->push_back(s);
    }
    return out;
}

// Recomputes the gradients on each call; for several polygons on one image, build the edges once
// and use the other overload.
std::vector<std::vector<cv::Point2f>> fitImageQuads(const cv::Mat &image, const std::vector<cv::Point2f> &polygon,
                                                   const cv::Mat &mask, std::vector<double> *scores)
{
    return fitImageQuads(quadEdges(image, mask), polygon, scores);
}

// The best-scoring quad, or an empty list when no seed could be refined.
std::vector<cv::Point2f> fitImageQuad(const cv::Mat &image, const std::vector<cv::Point2f> &polygon,
                                      const cv::Mat &mask)
{
    auto quads = fitImageQuads(image, polygon, mask);
    return quads.empty() ? std::vector<cv::Point2f>{} : quads.front();
}

} // namespace fenrik::sf::detail
