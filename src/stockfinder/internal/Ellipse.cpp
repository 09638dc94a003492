/*
 * Snaps a rough closed outline onto nearby image edges, provided those edges form an ellipse. An
 * ellipse is fitted to the seed, its normals are searched for the strongest gradient, and the
 * points found pass a random consensus and repeated refits before a last check of count and
 * spread. Normal k, its outline point, edge point and score share one parameter angle, so one
 * index runs through the stages. An implausible fit or too few agreeing points gives an empty
 * result, which callers must test for.
 */
#include "Ellipse.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace fenrik::sf::detail {

namespace {

constexpr double kMinSidePx = 20.0;
constexpr double kMaxAspect = 1.5;
constexpr double kInlierPx = 2.5;
constexpr int kMinStrongForConsensus = 12;
constexpr int kConsensusIterations = 180;
constexpr int kRefinePasses = 4;
constexpr int kSectors = 12;
constexpr int kMinSectors = 10;

// Fitting nearly degenerate points can give absurd sizes, so both sides must be finite. The lower
// bound is tested before the division, so a zero side never divides. 30 x 20 passes at exactly
// 1.5; 32 x 20 does not.
bool plausible(const cv::RotatedRect &e)
{
    const double lo = std::min(e.size.width, e.size.height);
    const double hi = std::max(e.size.width, e.size.height);
    return std::isfinite(lo) && std::isfinite(hi) && lo >= kMinSidePx && hi / lo <= kMaxAspect;
}

double angleStep(int k)
{
    return double(k) * 2.0 * CV_PI / kEllipseNormals;
}

// which must hold at least five indices, the fewest fitEllipse takes.
cv::RotatedRect fit(const std::vector<cv::Point2f> &edges, const std::vector<int> &which)
{
    std::vector<cv::Point2f> points;
    points.reserve(which.size());
    for (int k : which)
        points.push_back(edges[size_t(k)]);
    return cv::fitEllipse(points);
}

} // namespace

std::vector<cv::Point2f> ellipsePolygon(const cv::RotatedRect &e)
{
    const double a = e.angle * CV_PI / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    std::vector<cv::Point2f> out;
    out.reserve(kEllipseNormals);
    for (int k = 0; k < kEllipseNormals; ++k) {
        const double t = angleStep(k);
        const double x = e.size.width / 2.0 * std::cos(t), y = e.size.height / 2.0 * std::sin(t);
        out.emplace_back(float(e.center.x + ca * x - sa * y), float(e.center.y + sa * x + ca * y));
    }
    return out;
}

double ellipseDistance(const cv::RotatedRect &e, const cv::Point2f &p)
{
    // In the ellipse's own axes, each scaled by its half side, f is 1 on the outline. For a circle
    // the result is exact: diameter 40, p 22 px from the centre, f = 1.1, distance 2. Along the
    // long axis it reads low: 33 px out on a 60 x 40 ellipse also gives 2, not 3.
    const double a = e.angle * CV_PI / 180.0;
    const double dx = p.x - e.center.x, dy = p.y - e.center.y;
    const double u = std::cos(a) * dx + std::sin(a) * dy;
    const double v = -std::sin(a) * dx + std::cos(a) * dy;
    const double f = std::hypot(u / (e.size.width / 2.0), v / (e.size.height / 2.0));
    return std::min(e.size.width, e.size.height) * std::abs(f - 1.0) * 0.5;
}

std::vector<cv::Point2f> refineEllipse(const cv::Mat &canvas, const std::vector<cv::Point2f> &seed,
                                       const cv::Mat &fixtureMask, int halfRange, bool colour)
{
    if (seed.size() < 5 || canvas.empty() || canvas.type() != CV_8UC3 || halfRange < 1)
        return {};
    // The whole-canvas gradients are the costly part: refuse a doubtful seed before making them.
    if (!plausible(cv::fitEllipse(seed)))
        return {};
    return refineEllipse(quadEdges(canvas, cv::Mat()), seed, fixtureMask, halfRange, colour);
}

std::vector<cv::Point2f> refineEllipse(const QuadEdges &gradients, const std::vector<cv::Point2f> &seed,
                                       const cv::Mat &fixtureMask, int halfRange, bool colour)
{
    const cv::Mat &gx = gradients.gx, &gy = gradients.gy;
    if (seed.size() < 5 || gx.empty() || gx.type() != CV_32FC3 || gy.size() != gx.size() || gy.type() != CV_32FC3
        || halfRange < 1)
        return {};
    const cv::Size canvas = gx.size();
    const cv::RotatedRect e0 = cv::fitEllipse(seed);
    if (!plausible(e0))
        return {};

    const std::vector<cv::Point2f> P = ellipsePolygon(e0);

    // Half-pixel steps both ways: halfRange 12 gives 49 samples, s from -12 to 12, with j = 24 on
    // the outline.
    const int Q = 4 * halfRange + 1;
    cv::Mat mapX(kEllipseNormals, Q, CV_32F), mapY(kEllipseNormals, Q, CV_32F);
    std::vector<cv::Point2d> normals(kEllipseNormals);
    const double a = e0.angle * CV_PI / 180.0;
    for (int k = 0; k < kEllipseNormals; ++k) {
        const double t = angleStep(k);
        // Dividing by the half sides makes the direction perpendicular to the outline, which the
        // plain radius is only on a circle or at the axes. It points outwards, so j = 0 is the
        // innermost sample.
        const double nx = std::cos(t) / (e0.size.width / 2.0), ny = std::sin(t) / (e0.size.height / 2.0);
        cv::Point2d n(std::cos(a) * nx - std::sin(a) * ny, std::sin(a) * nx + std::cos(a) * ny);
        n *= 1.0 / std::hypot(n.x, n.y);
        normals[size_t(k)] = n;
        for (int j = 0; j < Q; ++j) {
            const double s = 0.5 * j - halfRange;
            mapX.at<float>(k, j) = float(P[size_t(k)].x + s * n.x);
            mapY.at<float>(k, j) = float(P[size_t(k)].y + s * n.y);
        }
    }
    cv::Mat sx, sy, fixture;
    cv::remap(gx, sx, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::remap(gy, sy, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    if (!fixtureMask.empty())
        cv::remap(fixtureMask, fixture, mapX, mapY, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    else
        fixture = cv::Mat::zeros(mapX.size(), CV_8UC1);

    // With colour, a gradient of 10 in L* alone scores 2 and misses the strength of 4, while 2 in
    // a* alone just reaches it.
    const double wL = colour ? 0.2 : 1.0, wab = colour ? 2.0 : 1.5;
    const double strength = colour ? 4.0 : 8.0;
    std::vector<cv::Point2f> edges(kEllipseNormals);
    std::vector<double> scores(kEllipseNormals, -1.0);
    for (int k = 0; k < kEllipseNormals; ++k) {
        const cv::Point2d n = normals[size_t(k)];
        int chosen = 0;
        // A normal whose samples are all skipped keeps -1, so its placeholder edge at j = 0 never
        // counts as strong.
        double best = -1.0;
        for (int j = 0; j < Q; ++j) {
            const float x = mapX.at<float>(k, j), y = mapY.at<float>(k, j);
            if (!(x >= 1 && y >= 1 && x < canvas.width - 2 && y < canvas.height - 2) || fixture.at<uchar>(k, j) != 0)
                continue;
            const cv::Vec3f gxv = sx.at<cv::Vec3f>(k, j), gyv = sy.at<cv::Vec3f>(k, j);
            auto along = [&](int c) { return std::abs(gxv[c] * n.x + gyv[c] * n.y); };
            const double score = wL * along(0) + wab * (along(1) + along(2));
            if (score > best) {
                best = score;
                chosen = j;
            }
        }
        edges[size_t(k)] = {mapX.at<float>(k, chosen), mapY.at<float>(k, chosen)};
        scores[size_t(k)] = best;
    }
    std::vector<int> strong;
    for (int k = 0; k < kEllipseNormals; ++k)
        if (scores[size_t(k)] >= strength)
            strong.push_back(k);

    if (int(strong.size()) >= kMinStrongForConsensus) {
        // A fixed seed: the same input always gives the same outline.
        cv::RNG rng(1);
        const double e0Short = std::min(e0.size.width, e0.size.height);
        const double e0Long = std::max(e0.size.width, e0.size.height);
        std::vector<int> bestSet;
        for (int it = 0; it < kConsensusIterations; ++it) {
            // A set, because the fit needs five different points; with at least 12 strong normals
            // to draw from, the loop can end.
            std::set<int> pick;
            while (pick.size() < 5)
                pick.insert(strong[size_t(unsigned(rng) % unsigned(strong.size()))]);
            const cv::RotatedRect e = fit(edges, std::vector<int>(pick.begin(), pick.end()));
            if (!plausible(e))
                continue;
            const double lo = std::min(e.size.width, e.size.height), hi = std::max(e.size.width, e.size.height);
            // A candidate must stay near the seed's ellipse: with halfRange 12 its centre may move
            // by at most 18 px.
            if (std::hypot(e.center.x - e0.center.x, e.center.y - e0.center.y) > 1.5 * halfRange
                || lo < 0.65 * e0Short || hi > 1.3 * e0Long)
                continue;
            std::vector<int> inliers;
            for (int k : strong)
                if (ellipseDistance(e, edges[size_t(k)]) <= kInlierPx)
                    inliers.push_back(k);
            if (inliers.size() > bestSet.size())
                bestSet = std::move(inliers);
        }
        // The consensus takes over only from 80 of the 144 normals up; otherwise the refits start
        // from all strong points.
        if (double(bestSet.size()) >= 0.55 * kEllipseNormals)
            strong = std::move(bestSet);
    }

    const double minCount = (colour ? 0.55 : 0.65) * kEllipseNormals;
    cv::RotatedRect e;
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        if (double(strong.size()) < minCount)
            return {};
        e = fit(edges, strong);
        if (!plausible(e))
            return {};
        strong.clear();
        // Chosen afresh from all normals, so a point the consensus left out can return once the
        // ellipse fits it.
        for (int k = 0; k < kEllipseNormals; ++k)
            if (scores[size_t(k)] >= strength && ellipseDistance(e, edges[size_t(k)]) <= kInlierPx)
                strong.push_back(k);
    }
    std::array<bool, kSectors> covered{};
    for (int k : strong)
        covered[size_t(k / (kEllipseNormals / kSectors))] = true;
    if (double(strong.size()) < minCount || std::count(covered.begin(), covered.end(), true) < kMinSectors)
        return {};
    return ellipsePolygon(e);
}

} // namespace fenrik::sf::detail
