/*
 * Fits outlines to image edges that show in both views, starting from a contour on the measurement
 * canvas. The circle fit and the freeform refinement work alike: they lay a grid of samples across
 * the expected outline, take the weaker view's edge response at each sample, and choose one
 * position per row. The circle fit returns nothing when the evidence is poor, while the freeform
 * refinement falls back to the outline it was given. cutUncoveredHoles reuses the freeform
 * refinement for the rims of holes and changes only the boundary's mask.
 */
#include "CurvedOutline.h"

#include "MaskOps.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace fenrik::sf::detail {

namespace {

// The inverse of kMeasurementPixelsPerMm; the two must agree, or the penalties per millimetre
// below are scaled wrongly.
constexpr double kMmPerPx = 0.25;
constexpr size_t kMinCirclePoints = 20;
constexpr double kMinAxisRatio = 0.84;
constexpr double kMaxRoundness = 0.09;
constexpr int kRays = 180;
constexpr int kRadii = 161;
// 160 steps of 0.25 px span -20 to +20 px, or 5 mm to each side. Count, half width and step depend
// on each other, as do the three kOffset values: 48 steps of 0.5 px span -12 to +12 px.
constexpr double kRadiusHalf = 20.0;
constexpr double kRadiusStep = 0.25;
constexpr double kRadiusPreferencePerMm = 0.05;
constexpr double kMinRayStrength = 0.25;
constexpr int kMinRayInliers = 144;
constexpr int kCirclePasses = 5;
constexpr double kMinRadiusPx = 8.0;
constexpr double kMaxMeanDistance = 2.4;
constexpr size_t kFreeformSamples = 500;
constexpr int kMinFreeformSamples = 12;
constexpr int kOffsets = 49;
constexpr double kOffsetStep = 0.5;
constexpr double kOffsetHalf = 12.0;
constexpr double kStrengthCap = 2.0;
constexpr double kOffsetPenaltyPerMm = 0.03;
constexpr double kStepPenalty = 0.06;
constexpr double kMinEdge = 0.2;
constexpr double kMinAreaShare = 0.8;
constexpr double kMaxAreaShare = 1.25;
constexpr int kHoleErosion = 17;
constexpr int kMinHolePixels = 144;

cv::Mat minimum(const std::array<cv::Mat, 2> &s)
{
    // Taking the lower response means an edge seen strongly in one view alone does not count.
    return cv::min(s[0], s[1]);
}

std::vector<cv::Point2f> floats(const std::vector<cv::Point> &points)
{
    return {points.begin(), points.end()};
}

} // namespace

std::optional<Boundary> fitVisibleCircle(const ViewGradients &gradients, const std::vector<cv::Point> &contour,
                                         const cv::Mat &topMask)
{
    if (contour.size() < kMinCirclePoints)
        return std::nullopt;
    const cv::RotatedRect e = cv::fitEllipse(contour);
    const double w = e.size.width, h = e.size.height;
    // Written as a negation so that NaN, as from two zero axes, is refused as well.
    if (!(std::min(w, h) / std::max(w, h) >= kMinAxisRatio))
        return std::nullopt;
    const cv::Point2d m(e.center);
    const double r0 = (w + h) / 4.0;
    std::vector<double> residual;
    for (const cv::Point &p : contour)
        residual.push_back(std::abs(std::hypot(p.x - m.x, p.y - m.y) - r0));
    // The 0.85 quantile lets 15% of the contour stray: for axes of 100 and 96 px, r0 is 49 and the
    // other points must lie within 4.41 px of that radius.
    if (!(quantile(residual, 0.85) <= kMaxRoundness * r0))
        return std::nullopt;

    SampleGrid grid = makeSampleGrid(kRays, kRadii);
    for (int j = 0; j < kRays; ++j) {
        const double theta = j * 2.0 * M_PI / kRays, c = std::cos(theta), s = std::sin(theta);
        for (int k = 0; k < kRadii; ++k) {
            const double rho = r0 - kRadiusHalf + kRadiusStep * k;
            grid.x.at<float>(j, k) = float(m.x + rho * c);
            grid.y.at<float>(j, k) = float(m.y + rho * s);
            grid.normal_x.at<float>(j, k) = float(c);
            grid.normal_y.at<float>(j, k) = float(s);
        }
    }
    const cv::Mat strength = minimum(directionalEdgeResponse(gradients, grid, {}));
    std::vector<cv::Point2d> point(kRays);
    std::vector<char> inlier(kRays);
    for (int j = 0; j < kRays; ++j) {
        const float *p = strength.ptr<float>(j);
        int best = 0;
        double bestValue = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < kRadii; ++k) {
            // Favours edges near the expected radius: 20 px away the factor is exp(-0.25), about
            // 0.78, so an edge there must be about 1.28 times as strong to win. The inlier test
            // below uses the unweighted strength.
            const double v =
                std::exp(-kRadiusPreferencePerMm * kMmPerPx * std::abs(kRadiusStep * k - kRadiusHalf)) * p[k];
            if (v > bestValue) {
                bestValue = v;
                best = k;
            }
        }
        point[size_t(j)] = {grid.x.at<float>(j, best), grid.y.at<float>(j, best)};
        inlier[size_t(j)] = p[best] > kMinRayStrength;
    }
    cv::Point2d centre;
    double r = 0.0, sum = 0.0;
    int count = 0;
    for (int pass = 0; pass < kCirclePasses; ++pass) {
        count = int(std::count(inlier.begin(), inlier.end(), 1));
        if (count < kMinRayInliers)
            return std::nullopt;
        // The circle is linear in this form: x² + y² = 2ax + 2by + c with c = r² - a² - b². Least
        // squares gives a, b and c, and the radius follows as the root of a² + b² + c.
        cv::Mat A(count, 3, CV_64F), b(count, 1, CV_64F), x;
        int row = 0;
        for (int j = 0; j < kRays; ++j)
            if (inlier[size_t(j)]) {
                const cv::Point2d &p = point[size_t(j)];
                A.at<double>(row, 0) = 2 * p.x;
                A.at<double>(row, 1) = 2 * p.y;
                A.at<double>(row, 2) = 1.0;
                b.at<double>(row, 0) = p.x * p.x + p.y * p.y;
                ++row;
            }
        cv::solve(A, b, x, cv::DECOMP_SVD);
        centre = {x.at<double>(0), x.at<double>(1)};
        r = std::sqrt(std::max(centre.x * centre.x + centre.y * centre.y + x.at<double>(2), 0.0));
        count = 0;
        sum = 0.0;
        for (int j = 0; j < kRays; ++j) {
            const double d = std::abs(cv::norm(point[size_t(j)] - centre) - r);
            // Inliers are only ever dropped, never taken back. The tolerance is 2 px up to a
            // radius of 50 px and grows from there, to 4 px at 100.
            inlier[size_t(j)] = inlier[size_t(j)] && d < std::max(0.04 * r, 2.0);
            if (inlier[size_t(j)]) {
                ++count;
                sum += d;
            }
        }
    }
    // The last pass may have dropped rays after its fit, so the count is tested again.
    if (count < kMinRayInliers || r < kMinRadiusPx || sum / std::max(count, 1) > kMaxMeanDistance)
        return std::nullopt;
    Boundary out;
    for (int j = 0; j < kRays; ++j) {
        const double theta = j * 2.0 * M_PI / kRays;
        out.outline.emplace_back(float(centre.x + r * std::cos(theta)), float(centre.y + r * std::sin(theta)));
    }
    out.mask = polygonMask(topMask.size(), out.outline);
    out.rect = cv::RotatedRect(cv::Point2f(centre), cv::Size2f(float(2 * r), float(2 * r)), 0.0f);
    out.shape = Shape::Circle;
    out.radius = r;
    out.source = kSourceVisibleCurve;
    return out;
}

Boundary refineFreeformOutline(const ViewGradients &gradients, const std::vector<cv::Point> &contour,
                               const cv::Mat &mask)
{
    Boundary start;
    start.mask = mask.clone();
    start.outline = floats(contour);
    if (!contour.empty())
        start.rect = cv::minAreaRect(contour);
    // Integer division: 1700 points give a step of 3 and 567 samples, while 999 points give a step
    // of 1 and are all kept.
    const size_t step = std::max<size_t>(contour.size() / kFreeformSamples, 1);
    std::vector<cv::Point2d> sample;
    for (size_t i = 0; i < contour.size(); i += step)
        sample.emplace_back(contour[i]);
    const int N = int(sample.size());
    if (N < kMinFreeformSamples)
        return start;
    // The contour is closed, so indices wrap; adding N handles the negative remainder, as -3
    // becomes 97 for N = 100.
    auto at = [&](int k) { return ((k % N) + N) % N; };
    std::vector<cv::Point2d> smooth(static_cast<size_t>(N)), normal(static_cast<size_t>(N));
    for (int k = 0; k < N; ++k) {
        cv::Point2d s(0, 0);
        for (int i = -3; i <= 3; ++i)
            s += sample[size_t(at(k + i))];
        smooth[size_t(k)] = s * (1.0 / 7.0);
    }
    for (int k = 0; k < N; ++k) {
        // The direction comes from the smoothed points, because pixel steps would make the normals
        // jitter; the offsets are still applied to the raw samples.
        const cv::Point2d t = smooth[size_t(at(k + 3))] - smooth[size_t(at(k - 3))];
        normal[size_t(k)] = cv::Point2d(-t.y, t.x) * (1.0 / std::max(cv::norm(t), 1e-6));
    }
    SampleGrid grid = makeSampleGrid(N, kOffsets);
    for (int k = 0; k < N; ++k)
        for (int j = 0; j < kOffsets; ++j) {
            const cv::Point2d p = sample[size_t(k)] + normal[size_t(k)] * (kOffsetStep * j - kOffsetHalf);
            grid.x.at<float>(k, j) = float(p.x);
            grid.y.at<float>(k, j) = float(p.y);
            grid.normal_x.at<float>(k, j) = float(normal[size_t(k)].x);
            grid.normal_y.at<float>(k, j) = float(normal[size_t(k)].y);
        }
    const cv::Mat M = minimum(directionalEdgeResponse(gradients, grid, {}));
    // The cap stops one very strong edge from outweighing its neighbours, and the offset costs at
    // most 0.09, at 12 px.
    auto gain = [&](int k, int j) {
        return std::min(double(M.at<float>(k, j)), kStrengthCap)
               - kMmPerPx * kOffsetPenaltyPerMm * std::abs(kOffsetStep * j - kOffsetHalf);
    };
    std::vector<double> cost(kOffsets), next(kOffsets);
    std::vector<std::vector<int>> from(static_cast<size_t>(N), std::vector<int>(kOffsets, 0));
    for (int j = 0; j < kOffsets; ++j)
        cost[size_t(j)] = -gain(0, j);
    for (int k = 1; k < N; ++k) {
        for (int j = 0; j < kOffsets; ++j) {
            double best = std::numeric_limits<double>::infinity();
            int arg = 0;
            for (int i = 0; i < kOffsets; ++i) {
                // Dynamic programming over the rows: each column step between neighbouring samples
                // costs 0.06, so a jump of 5 px, ten columns, costs 0.6 and needs that much more
                // gain. from remembers the best predecessor for the walk back.
                const double c = cost[size_t(i)] + kStepPenalty * std::abs(j - i);
                if (c < best) {
                    best = c;
                    arg = i;
                }
            }
            next[size_t(j)] = best - gain(k, j);
            from[size_t(k)][size_t(j)] = arg;
        }
        cost.swap(next);
    }
    std::vector<int> path(static_cast<size_t>(N));
    path[size_t(N) - 1] = int(std::min_element(cost.begin(), cost.end()) - cost.begin());
    for (int k = N - 1; k > 0; --k)
        path[size_t(k) - 1] = from[size_t(k)][size_t(path[size_t(k)])];
    // Samples without a clear edge in both views keep offset 0, their original position, whatever
    // column the path took there.
    std::vector<double> d(static_cast<size_t>(N), 0.0);
    bool any = false;
    for (int k = 0; k < N; ++k)
        if (M.at<float>(k, path[size_t(k)]) > kMinEdge) {
            d[size_t(k)] = kOffsetStep * path[size_t(k)] - kOffsetHalf;
            any = true;
        }
    if (!any)
        return start;
    std::vector<cv::Point2f> refinedPoints;
    for (int k = 0; k < N; ++k) {
        std::vector<double> window;
        for (int i = -2; i <= 2; ++i)
            window.push_back(d[size_t(at(k + i))]);
        // The median of five neighbouring offsets removes lone jumps: 0, 0, 6, 0, 0 gives 0.
        const cv::Point2d p = sample[size_t(k)] + normal[size_t(k)] * quantile(window, 0.5);
        refinedPoints.emplace_back(float(p.x), float(p.y));
    }
    cv::Mat refined = polygonMask(mask.size(), refinedPoints);
    cv::Mat own = cv::Mat::zeros(mask.size(), CV_8UC1);
    cv::fillPoly(own, std::vector<std::vector<cv::Point>>{contour}, cv::Scalar(255));
    // Pixels inside the contour that the mask leaves clear are holes; filling the new polygon
    // would close them.
    refined.setTo(0, (mask == 0) & (own != 0));
    const double share = double(cv::countNonZero(refined)) / std::max(cv::countNonZero(mask), 1);
    if (!(share >= kMinAreaShare && share <= kMaxAreaShare))
        return start;
    start.mask = refined;
    start.outline = refinedPoints;
    start.rect = cv::minAreaRect(refinedPoints);
    return start;
}

void cutUncoveredHoles(Boundary &boundary, const std::array<cv::Mat, 2> &masks, const ViewGradients &gradients)
{
    cv::Mat inner;
    // The erosion keeps a rim about 8 px (2 mm) wide out of the search, so gaps at the outline do
    // not count as holes.
    cv::erode(boundary.mask, inner, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(kHoleErosion, kHoleErosion)));
    const cv::Mat holes = (inner > 0) & (masks[0] == 0) & (masks[1] == 0);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(holes, labels, stats, centroids, 8, CV_32S);
    cv::Mat out;
    for (int label = 1; label < n; ++label) {
        if (stats.at<int>(label, cv::CC_STAT_AREA) <= kMinHolePixels)
            continue;
        const cv::Mat hole = labels == label;
        const std::vector<cv::Point> c = contour(hole, cv::CHAIN_APPROX_NONE);
        cv::Mat smoothed;
        // If the refinement falls back, it returns the hole as found, so the hole is cut either
        // way.
        cv::medianBlur(refineFreeformOutline(gradients, c, hole).mask, smoothed, 3);
        if (out.empty())
            out = boundary.mask.clone();
        // Refinement can push the hole outwards; limiting the cut to inner preserves the rim.
        out.setTo(0, (smoothed != 0) & (inner != 0));
    }
    if (!out.empty())
        boundary.mask = out;
}

} // namespace fenrik::sf::detail
