/*
 * Finds flat areas at another height inside a measured workpiece face and records them as grooves
 * or protrusions. findInnerRegions sweeps trial heights over the face, cuts out patches that
 * differ from the top, pairs each patch finely between the two views and then fits its outline.
 * pairInnerRegions takes child regions already detected in both views and reads their heights from
 * pairedHeight. Both paths judge the height step with classifyFeature and add to the workpiece's
 * features, feature_problems and unsupported_count, so its height and uncertainty must be set
 * beforehand. dominantHeight uses the same height sweep to find the prevailing height within a
 * table outline.
 */
#include "InnerRegions.h"

#include "Consensus.h"
#include "Ellipse.h"
#include "Pairing.h"
#include "Error.h"
#include "Geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace fenrik::sf::detail {

namespace {

// At this scale kWindowMm gives an 11 px correlation window and kMinFeatureAreaMm2 becomes 12 * 4
// * 4 = 192 px. The literal pixel counts in findInnerRegions do not follow this scale, so changing
// it shifts their meaning in mm.
constexpr double kMapPixelsPerMm = 4.0;
constexpr double kOutlinePixelsPerMm = 8.0;
constexpr double kWindowMm = 2.5;
constexpr double kSweepStepMm = 0.5;
constexpr double kFineStepMm = 0.1;
constexpr double kFaceMarginMm = 1.5;
constexpr double kMinFeatureAreaMm2 = 12.0;
constexpr double kMaxFeatureRiseMm = 30.0;
constexpr double kEdgeSearchMm = 2.0;
constexpr int kSnapHalfRangePx = 12;
constexpr double kPairingInsetMm = 2.0;
constexpr double kOutlineMarginMm = 8.0;
constexpr double kMinDecorrelationOnTop = 2.0;
constexpr double kMinSignificance = 2.0;
constexpr double kMaxCorrelation = 0.9999;
constexpr int kMaxFeatures = 64;

const char kAmbiguous[] = "Feature height is at a boundary or its difference is ambiguous";
const char kTooUncertain[] = "Height uncertainty is too large to certify a flat region";

// View 1 seen on the canvas of plane `plane` through view 0's rays meeting plane z.
cv::Mat warpAlongRays(const Model &model, const Canvas &canvas, double plane, double z, const cv::Mat &image,
                      int interpolation)
{
    // Read right to left: canvas pixel to world mm on `plane`, along view 0's ray to plane z, then
    // into view 1's image. View 0's picture on the canvas is therefore the same for every z, and a
    // height sweep has to warp view 1 alone again.
    const cv::Matx33d H = planeToImage(model, 1, z) * alongRays(model, plane, z) * canvas.toWorld();
    cv::Mat out;
    // H maps output pixels to source pixels, so WARP_INVERSE_MAP is needed to stop OpenCV
    // inverting it first. Pixels outside the image become 0, which also marks them unseen when a
    // mask is warped this way.
    cv::warpPerspective(image, out, cv::Mat(H), canvas.size, interpolation | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return out;
}

// Per pixel of a canvas on the top plane: the trial height whose two views agree best in a
// small window, with that agreement.
struct HeightMap {
    cv::Mat height; // float mm, NaN where no trial was seen by both views
    cv::Mat score;  // float NCC
};

// Keeps running box means of view 0 fixed and, for each trial, compares them with view 1 warped
// for that height. A pixel takes the trial with the highest windowed NCC. Heights are thus values
// from `trials`, unrefined, and callers turn them back into indices using trials[0] and the step.
HeightMap heightMap(const Model &model, const Views &views, const Canvas &canvas, double topMm,
                    const std::vector<double> &trials)
{
    const double plane = signedZ(model, topMm);
    const cv::Mat a = warpPlane(model, 0, plane, canvas, views.gray[0], cv::INTER_LINEAR);
    const cv::Mat seen0 = validMask(model, 0, plane, canvas, views.full);
    // Forced odd so that the window centres on its pixel: 2.5 mm at 4 px/mm gives 2 * 5 + 1 = 11
    // px, at 2 px/mm 2 * 3 + 1 = 7 px.
    const int w = 2 * int(std::lround(kWindowMm * canvas.scale / 2.0)) + 1;
    const cv::Size window(w, w);
    cv::Mat ma, maa;
    cv::boxFilter(a, ma, CV_32F, window);
    cv::boxFilter(a.mul(a), maa, CV_32F, window);
    // Variance as mean of squares less square of mean; the covariance further down is formed the
    // same way from mab. The squares need float images, since 8-bit products would saturate.
    const cv::Mat va = maa - ma.mul(ma);
    HeightMap out;
    out.height = cv::Mat(canvas.size, CV_32F, cv::Scalar(std::numeric_limits<float>::quiet_NaN()));
    // Below the NCC range of -1 to 1, so the first usable trial is taken however poor. A pixel
    // without a usable trial keeps -2 along with its NaN height.
    out.score = cv::Mat(canvas.size, CV_32F, cv::Scalar(-2.0f));
    for (const double t : trials) {
        const double z = signedZ(model, t);
        const cv::Mat b = warpAlongRays(model, canvas, plane, z, views.gray[1], cv::INTER_LINEAR);
        const cv::Mat seen1 = warpAlongRays(model, canvas, plane, z, views.full, cv::INTER_NEAREST);
        cv::Mat mb, mbb, mab;
        cv::boxFilter(b, mb, CV_32F, window);
        cv::boxFilter(b.mul(b), mbb, CV_32F, window);
        cv::boxFilter(a.mul(b), mab, CV_32F, window);
        for (int r = 0; r < canvas.size.height; ++r) {
            const float *pma = ma.ptr<float>(r), *pva = va.ptr<float>(r), *pmb = mb.ptr<float>(r);
            const float *pmbb = mbb.ptr<float>(r), *pmab = mab.ptr<float>(r);
            const uchar *s0 = seen0.ptr<uchar>(r), *s1 = seen1.ptr<uchar>(r);
            float *h = out.height.ptr<float>(r), *sc = out.score.ptr<float>(r);
            for (int c = 0; c < canvas.size.width; ++c) {
                if (!s0[c] || !s1[c])
                    continue;
                const double vb = double(pmbb[c]) - double(pmb[c]) * pmb[c];
                // A window with almost no texture gives an NCC made of noise, so it does not vote.
                // The negated comparisons also turn away NaN variances.
                if (!(pva[c] > 1.0f) || !(vb > 1.0))
                    continue;
                const double ncc = (double(pmab[c]) - double(pma[c]) * pmb[c]) / std::sqrt(double(pva[c]) * vb);
                // Strictly greater, so of equal scores the earlier trial stays, which is the lower
                // height in the ascending lists used here.
                if (ncc > sc[c]) {
                    sc[c] = float(ncc);
                    h[c] = float(t);
                }
            }
        }
    }
    return out;
}

// NCC of both views over a mask of the top-plane canvas, for the surface at height t.
double pooledScore(const Model &model, const Views &views, const Canvas &canvas, double plane, const cv::Mat &a,
                   const cv::Mat &mask, double t)
{
    const double z = signedZ(model, t);
    const cv::Mat b = warpAlongRays(model, canvas, plane, z, views.gray[1], cv::INTER_LINEAR);
    const cv::Mat seen = warpAlongRays(model, canvas, plane, z, views.full, cv::INTER_NEAREST);
    // One correlation over the whole mask instead of one per window: sums are gathered first and
    // centred afterwards. Pixels that view 1 does not see at this height drop out, so n can change
    // from trial to trial.
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int r = 0; r < a.rows; ++r) {
        const float *pa = a.ptr<float>(r), *pb = b.ptr<float>(r);
        const uchar *m = mask.ptr<uchar>(r), *s = seen.ptr<uchar>(r);
        for (int c = 0; c < a.cols; ++c)
            if (m[c] && s[c]) {
                n += 1;
                sa += pa[c];
                sb += pb[c];
                saa += double(pa[c]) * pa[c];
                sbb += double(pb[c]) * pb[c];
                sab += double(pa[c]) * pb[c];
            }
    }
    // Too few shared pixels for a meaningful correlation. The result is the worst score, as for a
    // textureless patch below, so such a height loses to a trial that correlates at all.
    if (n < 50)
        return -1.0;
    const double caa = saa - sa * sa / n, cbb = sbb - sb * sb / n, cab = sab - sa * sb / n;
    return caa > 1e-9 && cbb > 1e-9 ? cab / std::sqrt(caa * cbb) : -1.0;
}

// The defaults stand for no match: correlation -1 is the lowest score pooledScore gives.
// uncertainty_mm is a half-width around the peak, not a standard deviation.
struct Paired {
    double height_mm = 0.0;
    double correlation = -1.0;
    double uncertainty_mm = 0.0;
};

// Scores the masked patch every 0.1 mm within 1.5 mm of `around`, 31 trials when the options'
// range does not cut them short, and refines the best by a parabola. `around` has to lie within
// the options' height range, or the interval could be empty and the score vector would get a bad
// size.
Paired fineHeight(const Model &model, const Views &views, const Canvas &canvas, double plane, const cv::Mat &a,
                  const cv::Mat &mask, double around)
{
    const Options &o = model.options;
    const double lo = std::max(o.min_height_mm, around - 1.5), hi = std::min(o.max_height_mm, around + 1.5);
    // The small addend keeps the last step when rounding leaves the quotient just under a whole
    // number.
    const int steps = int(std::floor((hi - lo) / kFineStepMm + 1e-9));
    std::vector<double> scores(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i)
        scores[size_t(i)] = pooledScore(model, views, canvas, plane, a, mask, lo + i * kFineStepMm);
    const int best = int(std::max_element(scores.begin(), scores.end()) - scores.begin());
    Paired p;
    p.correlation = scores[size_t(best)];
    p.height_mm = lo + best * kFineStepMm;
    // A peak on the first or last trial has a neighbour on one side only, so it stays on the grid.
    if (best > 0 && best < steps) {
        const double l = scores[size_t(best) - 1], m = scores[size_t(best)], r = scores[size_t(best) + 1];
        // Vertex of the parabola through three scores. With 0.90, 0.95 and 0.94, d is -0.06 and
        // the offset 0.5 * (-0.04) / (-0.06) = 0.33 steps, which adds 0.033 mm. d is not negative
        // on a plateau, where there is no vertex to move to.
        const double d = l - 2 * m + r;
        if (d < 0.0)
            p.height_mm += kFineStepMm * std::clamp(0.5 * (l - r) / d, -0.5, 0.5);
    }
    // Heights that do almost as well: how sure the peak is.
    const double tolerance = std::max(0.01 * (1.0 - p.correlation), 0.002);
    // The interval starts at the refined height and takes in every trial within the tolerance,
    // adjacent or not. A second, separate peak of nearly the same score thus widens the
    // uncertainty across the gap, which can later make the verdict ambiguous.
    double low = p.height_mm, high = p.height_mm;
    for (int i = 0; i <= steps; ++i)
        if (scores[size_t(i)] >= p.correlation - tolerance) {
            low = std::min(low, lo + i * kFineStepMm);
            high = std::max(high, lo + i * kFineStepMm);
        }
    p.uncertainty_mm = (high - low) / 2.0;
    return p;
}

// The face as a polygon in world mm. A shape other than a rectangle is drawn as a 72-gon from its
// centre and diameter; the vertices lie on the circle, so for a 50 mm face the sides cut inside it
// by about 0.02 mm.
std::vector<cv::Point2d> facePolygon(const MeasuredRegion &w)
{
    if (w.shape == Shape::Rectangle)
        return w.corners_mm;
    std::vector<cv::Point2d> out;
    for (int k = 0; k < 72; ++k) {
        const double a = k * 2.0 * M_PI / 72.0;
        out.push_back(w.center_mm + cv::Point2d(std::cos(a), std::sin(a)) * (w.diameter_mm / 2.0));
    }
    return out;
}

// Least-squares circle through points; false when they do not fix one.
bool fitCircle(const std::vector<cv::Point2d> &pts, cv::Point2d &centre, double &radius)
{
    if (pts.size() < 6)
        return false;
    // Solves x² + y² + Dx + Ey + F = 0 for D, E and F, which is linear in the unknowns and needs
    // no starting guess. SVD gives the least-squares answer for the overdetermined system.
    cv::Mat A(int(pts.size()), 3, CV_64F), b(int(pts.size()), 1, CV_64F);
    for (int i = 0; i < int(pts.size()); ++i) {
        A.at<double>(i, 0) = pts[size_t(i)].x;
        A.at<double>(i, 1) = pts[size_t(i)].y;
        A.at<double>(i, 2) = 1.0;
        b.at<double>(i, 0) = -(pts[size_t(i)].x * pts[size_t(i)].x + pts[size_t(i)].y * pts[size_t(i)].y);
    }
    cv::Mat x;
    if (!cv::solve(A, b, x, cv::DECOMP_SVD))
        return false;
    // From the equation above the centre is (-D/2, -E/2) and the squared radius is the centre's
    // squared length less F. The centre is already overwritten when the radius check fails, so
    // callers must not use it after false.
    centre = {-x.at<double>(0) / 2.0, -x.at<double>(1) / 2.0};
    const double r2 = centre.x * centre.x + centre.y * centre.y - x.at<double>(2);
    if (!(r2 > 0.0))
        return false;
    radius = std::sqrt(r2);
    return true;
}

// Edge points of a round rim near the circle (canvas px): per direction the step both views
// show at the same radius. Only steps of the one polarity that is stronger overall count, so
// the edge between a bore's wall and its floor, darker the other way round, never wins.
std::vector<cv::Point2d> rimPoints(const std::array<cv::Mat, 2> &gray, const cv::Mat &valid, const cv::Point2d &centre,
                                   double radius, double range)
{
    constexpr int kDirections = 72, kRays = 3;
    // Samples lie half a pixel apart, `range` pixels to either side of the radius. A range of 16
    // px gives 32 steps and 65 samples, with index `steps` on the circle itself.
    const int steps = int(std::ceil(range * 2.0));
    const int samples = 2 * steps + 1;
    cv::Mat mapX(kDirections * kRays, samples, CV_32F), mapY(mapX.size(), CV_32F);
    for (int k = 0; k < kDirections; ++k)
        for (int j = 0; j < kRays; ++j) {
            // The three rays of a direction sit at 1/6, 1/2 and 5/6 of its sector, so their mean
            // profile belongs to the sector's middle. The edge point is placed at k + 0.5 for that
            // reason.
            const double a = (k + (j + 0.5) / kRays) * 2.0 * M_PI / kDirections;
            for (int i = 0; i < samples; ++i) {
                const double r = radius + (i - steps) * 0.5;
                mapX.at<float>(k * kRays + j, i) = float(centre.x + r * std::cos(a));
                mapY.at<float>(k * kRays + j, i) = float(centre.y + r * std::sin(a));
            }
        }
    cv::Mat seen;
    cv::remap(valid, seen, mapX, mapY, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
    // step[k][i]: outward rise of both views' mean profile in direction k at sample i.
    std::vector<std::vector<double>> step(kDirections, std::vector<double>(size_t(samples), 0.0));
    for (const cv::Mat &g : gray) {
        cv::Mat profile;
        cv::remap(g, profile, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        for (int k = 0; k < kDirections; ++k) {
            // A direction that leaves what both views see has no rim to offer.
            std::vector<double> mean(size_t(samples), 0.0);
            bool complete = true;
            for (int i = 0; i < samples; ++i) {
                double sum = 0.0;
                for (int j = 0; j < kRays; ++j) {
                    complete = complete && seen.at<uchar>(k * kRays + j, i);
                    sum += profile.at<float>(k * kRays + j, i);
                }
                mean[size_t(i)] = sum / kRays;
            }
            // The direction's row stays at zero, which adds nothing to either polarity total and
            // is dropped by the positive-step test at the end.
            if (!complete)
                continue;
            // The difference spans four samples, or 2 px, to damp noise. The two samples at either
            // end have no such difference and stay 0, which is why the searches over a row run
            // from 2 to samples - 3. Both views add into the same row, so an edge at the same
            // radius in both outweighs one seen in a single view.
            for (int i = 2; i + 2 < samples; ++i)
                step[size_t(k)][size_t(i)] += mean[size_t(i) + 2] - mean[size_t(i) - 2];
        }
    }
    // Sums each direction's strongest rise and strongest fall separately; the larger sum fixes the
    // sign for the whole rim. Equal sums go to the outward rise.
    std::array<double, 2> total{0.0, 0.0};
    for (const auto &row : step)
        for (int polarity = 0; polarity < 2; ++polarity) {
            double best = 0.0;
            for (const double v : row)
                best = std::max(best, polarity == 0 ? v : -v);
            total[size_t(polarity)] += best;
        }
    const double sign = total[0] >= total[1] ? 1.0 : -1.0;
    std::vector<cv::Point2d> out;
    for (int k = 0; k < kDirections; ++k) {
        const auto &row = step[size_t(k)];
        int best = 2;
        for (int i = 2; i + 2 < samples; ++i)
            if (sign * row[size_t(i)] > sign * row[size_t(best)])
                best = i;
        if (!(sign * row[size_t(best)] > 0.0))
            continue;
        double shift = (best - steps) * 0.5;
        // Both neighbours must be samples with a computed step, or the zeros at the ends would
        // bend the parabola. The vertex offset is in samples and is halved to give pixels.
        if (best > 2 && best + 3 < samples) {
            const double l = sign * row[size_t(best) - 1], m = sign * row[size_t(best)], r = sign * row[size_t(best) + 1];
            const double d = l - 2 * m + r;
            if (d < 0.0)
                shift += 0.5 * std::clamp(0.5 * (l - r) / d, -0.5, 0.5);
        }
        const double a = (k + 0.5) * 2.0 * M_PI / kDirections;
        out.push_back(centre + cv::Point2d(std::cos(a), std::sin(a)) * (radius + shift));
    }
    return out;
}

// The outline of a feature on its measuring plane: a rough outline (world mm) moved onto the
// edges both views show there.
bool refineOutline(const Model &model, const Views &views, double heightMm, const std::vector<cv::Point2d> &rough,
                   Shape shape, FeatureRegion &f)
{
    // Room for the rough outline to be a few millimetres small and for the edge search past it.
    const Canvas canvas = makeCanvas(bounds(rough, kOutlineMarginMm), kOutlinePixelsPerMm, "Top-plane canvas exceeds limits");
    // The plane where the outline lies: the top for a groove, the boss's own height for a
    // protrusion. Both views are warped onto it, so an edge that really lies there coincides in
    // the two pictures, while one at another height is displaced between them.
    const double z = signedZ(model, heightMm);
    const cv::Mat valid = validMask(model, 0, z, canvas, views.full) & validMask(model, 1, z, canvas, views.full);
    const std::array<cv::Mat, 2> gray{warpPlane(model, 0, z, canvas, views.gray[0], cv::INTER_LINEAR),
                                      warpPlane(model, 1, z, canvas, views.gray[1], cv::INTER_LINEAR)};
    std::vector<cv::Point> px;
    for (const cv::Point2d &p : rough)
        px.push_back(cv::Point(canvas.pixel(p)));
    const double range = kEdgeSearchMm * canvas.scale;
    if (shape == Shape::Circle) {
        cv::Point2f c;
        float r = 0.0f;
        cv::minEnclosingCircle(px, c, r);
        const double area = std::abs(cv::contourArea(px));
        cv::Point2d centre(c);
        // Radius of the disc with the outline's area, which a single spur barely changes, unlike
        // the enclosing circle's radius.
        double radius = std::sqrt(area / M_PI);
        // A rough outline snapped onto view 0's colour edges is a closer start for the rim search.
        const std::vector<cv::Point2f> snapped =
            refineEllipse(warpPlane(model, 0, z, canvas, views.color[0], cv::INTER_LINEAR),
                          std::vector<cv::Point2f>(px.begin(), px.end()), cv::Mat(), kSnapHalfRangePx, false);
        if (!snapped.empty()) {
            const cv::RotatedRect e = cv::fitEllipse(snapped);
            centre = cv::Point2d(e.center);
            // Mean of the two semi-axes, since the size holds full axes: 80 by 84 px gives 41 px.
            radius = 0.25 * (double(e.size.width) + double(e.size.height));
        }
        // Each pass searches again from the last fitted circle, so a start that is off centre ends
        // with rays nearly square to the rim.
        for (int pass = 0; pass < 3; ++pass) {
            const std::vector<cv::Point2d> edges = rimPoints(gray, valid, centre, radius, range);
            cv::Point2d fc;
            double fr = 0.0;
            if (!fitCircle(edges, fc, fr))
                return false;
            // Points within 0.75 mm (6 px) of the first fit are fitted again, so stray edges do
            // not pull the result. Fewer than six left fails the outline, not merely the pass.
            std::vector<cv::Point2d> kept;
            for (const cv::Point2d &e : edges)
                if (std::abs(std::hypot(e.x - fc.x, e.y - fc.y) - fr) < 0.75 * canvas.scale)
                    kept.push_back(e);
            if (!fitCircle(kept, fc, fr))
                return false;
            centre = fc;
            radius = fr;
        }
        f.shape = Shape::Circle;
        f.center_mm = canvas.world(centre);
        f.diameter_mm = 2.0 * radius / canvas.scale;
        f.length_mm = f.width_mm = f.diameter_mm;
        return std::isfinite(f.diameter_mm) && f.diameter_mm > 0.0;
    }
    cv::Mat mask = cv::Mat::zeros(canvas.size, CV_8UC1);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{px}, cv::Scalar(255));
    const cv::Moments mo = cv::moments(mask, true);
    // The moments are taken of a binary mask, so m00 is a pixel count; 50 px is under 1 mm² at
    // this scale.
    if (mo.m00 < 50.0)
        return false;
    const cv::Point2d centroid(mo.m10 / mo.m00, mo.m01 / mo.m00);
    const cv::RotatedRect box = cv::minAreaRect(px);
    const double angle = double(box.angle) * M_PI / 180.0;
    const cv::Point2d u(std::cos(angle), std::sin(angle)), w(-u.y, u.x);
    const double cu = mo.mu20 * u.x * u.x + 2 * mo.mu11 * u.x * u.y + mo.mu02 * u.y * u.y;
    const double cw = mo.mu20 * w.x * w.x + 2 * mo.mu11 * w.x * w.y + mo.mu02 * w.y * w.y;
    // A uniform side of length L has variance L²/12, hence L = sqrt(12 * variance): a variance of
    // 533.3 px² gives 80 px. Sizes from moments feel a spur less than those of the smallest box,
    // which supplies only the angle.
    const double lu = std::sqrt(12.0 * cu / mo.m00), lw = std::sqrt(12.0 * cw / mo.m00);
    // Each side becomes the line through the edges of its pieces; three rounds, so a rough
    // box turned a few degrees off settles onto the rim.
    cv::Point2d mid = centroid, ax = u;
    double ru = lu / 2.0, rw = lw / 2.0;
    for (int pass = 0; pass < 3; ++pass) {
        const cv::Point2d aw(-ax.y, ax.x);
        // Sides go round as -ax, -aw, ax, aw, so neighbours in the array meet at a corner. Even
        // sides lie ru from the middle and run along aw for rw each way; odd sides are the
        // reverse. The corner step below relies on this order.
        const std::array<cv::Point2d, 4> normal{-ax, -aw, ax, aw};
        std::array<cv::Vec4f, 4> lines;
        for (size_t k = 0; k < 4; ++k) {
            const cv::Point2d along = k % 2 == 0 ? aw : ax;
            const double half = k % 2 == 0 ? rw : ru;
            const double offset = k % 2 == 0 ? ru : rw;
            std::vector<cv::Point2f> pts;
            constexpr int kPieces = 6;
            for (int j = 0; j < kPieces; ++j) {
                // Piece centres run from -0.67 to 0.67 of the half side, which keeps rounded
                // corners away from the line fit.
                const double t = (-0.8 + 1.6 * (j + 0.5) / kPieces) * half;
                const cv::Point2d p = mid + normal[k] * offset + along * t;
                const double shift = edgeShift(gray, valid, p, normal[k], along, std::max(2.0, 0.8 * half / kPieces), range);
                pts.emplace_back(p + normal[k] * shift);
            }
            cv::fitLine(pts, lines[k], cv::DIST_HUBER, 0, 0.01, 0.01);
        }
        std::array<cv::Point2d, 4> corner; // between sides k and k + 1
        for (size_t k = 0; k < 4; ++k) {
            const cv::Vec4f &l1 = lines[k], &l2 = lines[(k + 1) % 4];
            // fitLine gives unit directions, so det is the sine of the angle between the two
            // sides. Below 0.2, about 11.5 degrees, they are nearly parallel and their crossing is
            // unreliable, so the outline fails.
            const double det = double(l1[0]) * l2[1] - double(l1[1]) * l2[0];
            if (std::abs(det) < 0.2)
                return false;
            const double dx = double(l2[2]) - l1[2], dy = double(l2[3]) - l1[3];
            const double s1 = (dx * l2[1] - dy * l2[0]) / det;
            corner[k] = {l1[2] + s1 * l1[0], l1[3] + s1 * l1[1]};
        }
        // corner 0: -u/-w, 1: +u/-w ... in side order; rebuild a rectangle from them.
        const cv::Point2d c00 = corner[0], c10 = corner[1], c11 = corner[2], c01 = corner[3];
        cv::Point2d du = (c10 - c00) + (c11 - c01);
        const double nu = std::hypot(du.x, du.y);
        if (!(nu > 0.0))
            return false;
        ax = du * (1.0 / nu);
        const cv::Point2d aw2(-ax.y, ax.x);
        mid = (c00 + c10 + c11 + c01) * 0.25;
        // The bracket sums two opposite full sides, so a quarter of it is the half length: 80 and
        // 84 px give 41. Averaging opposite sides turns the four free corners back into a true
        // rectangle for the next pass.
        ru = std::abs(((c10 - c00) + (c11 - c01)).dot(ax)) / 4.0;
        rw = std::abs(((c01 - c00) + (c11 - c10)).dot(aw2)) / 4.0;
    }
    const cv::Point2d w2(-ax.y, ax.x);
    std::vector<cv::Point2d> corners;
    for (const auto &[su, sw] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        corners.push_back(canvas.world(mid + ax * (su * ru) + w2 * (sw * rw)));
    f.shape = Shape::Rectangle;
    f.corners_mm = orderedCorners(corners);
    f.center_mm = canvas.world(mid);
    f.length_mm = 2.0 * std::max(ru, rw) / canvas.scale;
    f.width_mm = 2.0 * std::min(ru, rw) / canvas.scale;
    return ru > 0.0 && rw > 0.0;
}

// A convex outline from the height map, whose corners are too rounded for a polygon test:
// a disc is nearly as round as a circle can be, a rectangle fills its smallest box.
Shape roughShape(const std::vector<cv::Point> &hull)
{
    const double A = std::abs(cv::contourArea(hull));
    const double P = cv::arcLength(hull, true);
    const cv::RotatedRect rr = cv::minAreaRect(hull);
    const double fill = A / std::max(double(rr.size.width) * rr.size.height, 1.0);
    if (!(P > 0.0))
        return Shape::Freeform;
    // Circularity is 1 for a disc and 0.785 for a square, so a rectangle stays under 0.9. A disc
    // fills 0.785 of its box, so an elongated oval fails the rectangle test below and ends as
    // Freeform.
    if (4.0 * M_PI * A / (P * P) >= 0.9)
        return Shape::Circle;
    return fill >= 0.85 ? Shape::Rectangle : Shape::Freeform;
}

// A groove's opening lies on the top; a boss's own top face is where view 0 sees it on its
// plane.
FeatureRegion certifiedFeature(FeatureVerdict verdict, double heightMm, double topMm, int featureId)
{
    // Expects the Groove or Protrusion verdict, as anything else would be labelled a protrusion.
    // With the top at 20 mm, a groove floor at 12 gives height_mm 12 and top_z_mm 20; a boss at 25
    // gives 25 for both. The outline fields are filled in later.
    FeatureRegion feature;
    feature.kind = verdict == FeatureVerdict::Groove ? FeatureRegion::Kind::Groove : FeatureRegion::Kind::Protrusion;
    feature.height_mm = heightMm;
    feature.feature_id = featureId;
    feature.parent_height_mm = topMm;
    feature.top_z_mm = feature.kind == FeatureRegion::Kind::Groove ? topMm : heightMm;
    return feature;
}

} // namespace

// Lets each well-correlated pixel inside the outline vote for its height and returns the winning 1
// mm trial, unrefined. NaN means there was no clear answer, so callers have to test for it.
double dominantHeight(const Model &model, const Views &views, const std::vector<cv::Point2d> &tableOutline)
{
    constexpr double kScale = 2.0, kStepMm = 1.0, kErodeMm = 3.0;
    const Options &o = model.options;
    const Canvas canvas = makeCanvas(bounds(tableOutline, 1.0), kScale, "Top-plane canvas exceeds limits");
    std::vector<double> trials;
    for (int i = 0; o.min_height_mm + i * kStepMm <= o.max_height_mm + 1e-9; ++i)
        trials.push_back(o.min_height_mm + i * kStepMm);
    const HeightMap map = heightMap(model, views, canvas, 0.0, trials);
    const cv::Mat inside = polygonMask(canvas, tableOutline, kErodeMm);
    std::vector<int> histogram(trials.size(), 0);
    int total = 0;
    for (int r = 0; r < canvas.size.height; ++r) {
        const float *h = map.height.ptr<float>(r);
        const float *sc = map.score.ptr<float>(r);
        const uchar *m = inside.ptr<uchar>(r);
        for (int c = 0; c < canvas.size.width; ++c)
            if (m[c] && std::isfinite(h[c]) && sc[c] > 0.5f) {
                ++histogram[size_t(std::lround((h[c] - trials[0]) / kStepMm))];
                ++total;
            }
    }
    // Also covers an empty trial list: nothing votes, so the histogram is not searched for a
    // maximum.
    if (total < 50)
        return std::numeric_limits<double>::quiet_NaN();
    const size_t mode = size_t(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    // The winner needs a quarter of the votes: of 1200, 300 are enough and 299 give NaN.
    return histogram[mode] * 4 >= total ? trials[mode] : std::numeric_limits<double>::quiet_NaN();
}

bool decorrelatesOffTop(double ownCorrelation, double topCorrelation, double pixels, double windowPixels)
{
    // The mismatch on the top has to exceed twice the patch's own. With 0.95 at its own height,
    // 0.92 on the top fails (0.08 against 0.10) and 0.80 goes on to the scatter test.
    if (1.0 - topCorrelation <= kMinDecorrelationOnTop * (1.0 - ownCorrelation))
        return false;
    // Fisher's z of both correlations; a patch of few windows scatters widely, so its lead
    // has to stand out against that scatter.
    const auto z = [](double r) { return std::atanh(std::clamp(r, -kMaxCorrelation, kMaxCorrelation)); };
    // Pixels in one window are not independent, so the sample size is counted in windows. For 0.95
    // against 0.80 the z lead is 0.73: ten windows demand 2 / sqrt(7) = 0.76 and fail, twenty
    // demand 2 / sqrt(17) = 0.49 and pass. The floor of 1 keeps the root defined for three windows
    // or fewer.
    const double windows = pixels / std::max(windowPixels, 1.0);
    const double spread = 1.0 / std::sqrt(std::max(windows - 3.0, 1.0));
    return z(ownCorrelation) - z(topCorrelation) > kMinSignificance * spread;
}

FeatureVerdict classifyFeature(double d, double t, double uP, double uQ, bool atSearchBoundary)
{
    const double a = std::abs(d);
    if (atSearchBoundary || (a > t && a <= t + uP + uQ))
        return FeatureVerdict::Ambiguous;
    if (a > t)
        return d >= 0.0 ? FeatureVerdict::Protrusion : FeatureVerdict::Groove;
    return a + uP + uQ > t ? FeatureVerdict::TooUncertain : FeatureVerdict::Flat;
}

Shape classifyInternalShape(const std::vector<cv::Point> &contour)
{
    const double A = std::abs(cv::contourArea(contour));
    const double P = cv::arcLength(contour, true);
    if (!(P > 0.0))
        return Shape::Freeform;
    std::vector<cv::Point> approx;
    cv::approxPolyDP(contour, approx, 0.025 * P, true);
    const cv::RotatedRect rr = cv::minAreaRect(contour);
    const double fill = A / std::max(double(rr.size.width) * rr.size.height, 1.0);
    // Tested before the circle, because a square's circularity of 0.785 would pass the 0.78 limit
    // there; the circle test asks for six vertices for the same reason.
    if (approx.size() == 4 && cv::isContourConvex(approx) && fill > 0.86)
        return Shape::Rectangle;
    if (approx.size() >= 6 && 4.0 * M_PI * A / (P * P) > 0.78)
        return Shape::Circle;
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    const double H = std::abs(cv::contourArea(hull));
    std::vector<cv::Point> approx2;
    cv::approxPolyDP(hull, approx2, 0.055 * cv::arcLength(hull, true), true);
    // Second chance for rectangles with rounded or nicked corners: the hull is simplified more
    // coarsely, yet the contour must fill 0.8 of its box and 0.9 of its hull. A disc fills just
    // 0.785 of its box and so does not slip through.
    if (approx2.size() == 4 && std::min(rr.size.width, rr.size.height) > 1.0f && H > 0.0 && fill >= 0.8
        && A / H >= 0.9)
        return Shape::Rectangle;
    return Shape::Freeform;
}

// Runs in stages: height map, mask of pixels off the top, patches by size, then for each patch its
// common height, fine pairing, verdict and outline. A patch ends as a feature, a problem or an
// unsupported count, or is dropped silently when it proves to be part of the top.
void findInnerRegions(const Model &model, const Views &views, double thresholdMm, MeasuredRegion &workpiece)
{
    const Options &o = model.options;
    const double top = workpiece.height_mm;
    const double plane = signedZ(model, top);
    const std::vector<cv::Point2d> face = facePolygon(workpiece);
    const Canvas canvas = makeCanvas(bounds(face, 1.0), kMapPixelsPerMm, "Top-plane canvas exceeds limits");
    std::vector<double> trials;
    const double lo = std::max(o.min_height_mm, -1.0), hi = std::min(o.max_height_mm, top + kMaxFeatureRiseMm);
    for (int i = 0; lo + i * kSweepStepMm <= hi + 1e-9; ++i)
        trials.push_back(lo + i * kSweepStepMm);
    if (trials.empty())
        return;
    const HeightMap map = heightMap(model, views, canvas, top, trials);
    const cv::Mat inside = polygonMask(canvas, face, kFaceMarginMm);
    // Off the top by more than half the step that counts: a region of its own.
    const double offTop = std::max(0.75, 0.5 * thresholdMm);
    cv::Mat differ = cv::Mat::zeros(canvas.size, CV_8UC1);
    for (int r = 0; r < canvas.size.height; ++r) {
        const float *h = map.height.ptr<float>(r);
        const uchar *m = inside.ptr<uchar>(r);
        uchar *d = differ.ptr<uchar>(r);
        for (int c = 0; c < canvas.size.width; ++c)
            if (m[c] && std::isfinite(h[c]) && std::abs(h[c] - top) > offTop)
                d[c] = 255;
    }
    const cv::Mat k5 = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    // Opening comes first so that lone noisy pixels vanish before closing could join them into a
    // patch.
    cv::morphologyEx(differ, differ, cv::MORPH_OPEN, k5);
    cv::morphologyEx(differ, differ, cv::MORPH_CLOSE, k5);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(differ, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    struct Found {
        double area;
        cv::Rect box;
        std::vector<cv::Point> contour;
    };
    std::vector<Found> found;
    const double minArea = kMinFeatureAreaMm2 * canvas.scale * canvas.scale;
    for (auto &c : contours) {
        const double area = std::abs(cv::contourArea(c));
        // Braced members are initialised left to right, so the box is read before the contour is
        // moved; keep that order in Found.
        if (area >= minArea)
            found.push_back({area, cv::boundingRect(c), std::move(c)});
    }
    // Larger first; ties by position, so the order never depends on the contour walk.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        if (a.area != b.area)
            return a.area > b.area;
        return a.box.x != b.box.x ? a.box.x < b.box.x : a.box.y < b.box.y;
    });
    if (found.size() > size_t(kMaxFeatures))
        found.resize(size_t(kMaxFeatures));

    const cv::Mat a = warpPlane(model, 0, plane, canvas, views.gray[0], cv::INTER_LINEAR);
    int featureId = 0;
    for (const Found &f : found) {
        // Counts rejected patches too, so an id is the patch's rank by area and the ids in
        // features can have gaps.
        ++featureId;
        cv::Mat region = cv::Mat::zeros(canvas.size, CV_8UC1);
        cv::drawContours(region, std::vector<std::vector<cv::Point>>{f.contour}, 0, cv::Scalar(255), cv::FILLED);
        // The most common height in the region: the floor or top most of it shows.
        std::vector<int> histogram(trials.size(), 0);
        for (int r = f.box.y; r < f.box.y + f.box.height; ++r)
            for (int c = f.box.x; c < f.box.x + f.box.width; ++c) {
                // The filled contour can hold pixels that were not marked as different, such as an
                // island at top height or one with no height at all, hence the NaN test before
                // indexing.
                const float h = map.height.at<float>(r, c);
                if (region.at<uchar>(r, c) && std::isfinite(h))
                    ++histogram[size_t(std::lround((h - trials[0]) / kSweepStepMm))];
            }
        const size_t modeIndex = size_t(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
        const double mode = trials[modeIndex];
        // The part of the patch within 1 mm of its common height, which leaves out walls and
        // mismatched pixels. Pairing uses this mask, and so does a boss's outline.
        cv::Mat surface = cv::Mat::zeros(canvas.size, CV_8UC1);
        for (int r = f.box.y; r < f.box.y + f.box.height; ++r)
            for (int c = f.box.x; c < f.box.x + f.box.width; ++c) {
                const float h = map.height.at<float>(r, c);
                if (region.at<uchar>(r, c) && std::isfinite(h) && std::abs(h - mode) <= 1.0)
                    surface.at<uchar>(r, c) = 255;
            }
        // The height map frays outlines; their hull keeps the shape, a ragged blob stays ragged.
        std::vector<cv::Point> hull;
        cv::convexHull(f.contour, hull);
        const Shape rough = f.area >= 0.8 * std::abs(cv::contourArea(hull)) ? roughShape(hull) : Shape::Freeform;
        if (rough == Shape::Freeform) {
            ++workpiece.unsupported_count;
            continue;
        }
        // An unverified region keeps its outline where the top's height map shows it.
        const auto problem = [&](const char *message) {
            // p.view0 holds the patch's outline in world mm on the top plane, and `top` records
            // the height that outline refers to.
            InnerProblem p{featureId, message, {}, top};
            p.view0.shape = rough;
            for (const cv::Point &c : f.contour)
                p.view0.outline_mm.push_back(project(canvas.toWorld(), cv::Point2d(c)));
            workpiece.feature_problems.push_back(std::move(p));
        };
        // Near its outline one view may see a wall the other does not: pair the inside.
        cv::Mat core;
        const int e = int(std::lround(kPairingInsetMm * canvas.scale));
        cv::erode(surface, core, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * e + 1, 2 * e + 1)));
        // Under 200 px, or 12.5 mm², the inset leaves too little to correlate, so a small feature
        // is paired over its whole surface.
        if (cv::countNonZero(core) < 200)
            core = surface;
        const Paired q = fineHeight(model, views, canvas, plane, a, core, mode);
        if (q.correlation < o.min_texture_correlation) {
            problem(kNoPairedHeight);
            continue;
        }
        // Texture noise can vote a patch of the top to another height; the top's own plane
        // then pairs it nearly as well as that height does, where a real floor or boss
        // decorrelates many times over.
        const double onTop = pooledScore(model, views, canvas, plane, a, core, top);
        // Must match heightMap's window, here 11 * 11 = 121 px, because decorrelatesOffTop counts
        // independent samples in such windows.
        const double windowPixels = std::pow(2.0 * std::lround(kWindowMm * canvas.scale / 2.0) + 1.0, 2);
        if (!decorrelatesOffTop(q.correlation, onTop, cv::countNonZero(core), windowPixels))
            continue;
        const double d = q.height_mm - top;
        const bool atBoundary = atSearchBoundary(q.height_mm, o);
        const FeatureVerdict verdict = classifyFeature(d, thresholdMm, workpiece.uncertainty_mm, q.uncertainty_mm, atBoundary);
        if (verdict == FeatureVerdict::Ambiguous) {
            problem(kAmbiguous);
            continue;
        }
        if (verdict == FeatureVerdict::TooUncertain) {
            problem(kTooUncertain);
            continue;
        }
        if (verdict == FeatureVerdict::Flat)
            continue;
        FeatureRegion feature = certifiedFeature(verdict, q.height_mm, top, featureId);
        std::vector<cv::Point> outlinePx = f.contour;
        cv::Matx33d toPlane = canvas.toWorld();
        // A boss's edge lies on its own plane, so its outline comes from the largest piece of
        // `surface`, without the walls. A groove keeps the patch contour, whose rim lies on the
        // top.
        if (feature.kind == FeatureRegion::Kind::Protrusion) {
            std::vector<std::vector<cv::Point>> faces;
            cv::findContours(surface.clone(), faces, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
            if (faces.empty()) {
                problem(kNoPairedHeight);
                continue;
            }
            outlinePx = *std::max_element(faces.begin(), faces.end(), [](const auto &x, const auto &y) {
                return std::abs(cv::contourArea(x)) < std::abs(cv::contourArea(y));
            });
            // The pixels were placed where view 0's rays cross the top plane. Following those rays
            // to the boss's height removes the parallax; without it the rough outline would start
            // shifted and scaled.
            toPlane = alongRays(model, plane, signedZ(model, q.height_mm)) * toPlane;
        }
        std::vector<cv::Point2d> rough2;
        for (const cv::Point &p : outlinePx)
            rough2.push_back(project(toPlane, cv::Point2d(p)));
        // May leave `feature` half filled on failure, so it is stored only after success.
        if (!refineOutline(model, views, feature.top_z_mm, rough2, rough, feature)) {
            problem(kUnsupportedGeometry);
            continue;
        }
        workpiece.features.push_back(std::move(feature));
    }
}

// Copies a consensus rectangle or circle into the region, in mm on the consensus plane. For
// another shape it returns false and leaves the region untouched.
bool featureOutline(const Consensus &outline, RegionOutline &region)
{
    if (outline.shape != Shape::Rectangle && outline.shape != Shape::Circle)
        return false;
    const double mm = 1.0 / kMeasurementPixelsPerMm;
    region.shape = outline.shape;
    region.center_mm = project(outline.canvas_to_plane, cv::Point2d(outline.rect.center));
    region.length_mm = std::max(outline.rect.size.width, outline.rect.size.height) * mm;
    region.width_mm = std::min(outline.rect.size.width, outline.rect.size.height) * mm;
    // Cleared so that corners or a diameter left from earlier use do not survive: a circle ends
    // with no corners, a rectangle with diameter 0.
    region.corners_mm.clear();
    region.diameter_mm = 0.0;
    if (outline.shape == Shape::Circle) {
        region.diameter_mm = 2.0 * outline.radius * mm;
        return true;
    }
    cv::Point2f corners[4];
    outline.rect.points(corners);
    std::vector<cv::Point2d> plane;
    for (const cv::Point2f &p : corners)
        plane.push_back(project(outline.canvas_to_plane, cv::Point2d(p)));
    region.corners_mm = orderedCorners(std::move(plane));
    return true;
}

// Pairs each child of `object` with one of `partner.children` and classifies the height found. A
// failed child is noted and the loop goes on; exceptions other than Error pass through to the
// caller.
void pairInnerRegions(const Scene &scene, const Object &object, const Object &partner,
                      const std::array<cv::Mat, 2> &textures, double thresholdMm, MeasuredRegion &workpiece)
{
    const Model &model = *scene.model;
    const double top = workpiece.height_mm;
    std::set<int> used;
    int featureId = 0;
    for (const Object &child : object.children) {
        ++featureId;
        if (child.candidate.shape != Shape::Rectangle && child.candidate.shape != Shape::Circle) {
            ++workpiece.unsupported_count;
            continue;
        }
        try {
            const PairedHeight q = pairedHeight(scene, child, partner.children, textures, used);
            const double d = q.height_mm - top;
            const FeatureVerdict verdict =
                classifyFeature(d, thresholdMm, workpiece.uncertainty_mm, q.uncertainty_mm, q.at_search_boundary);
            if (verdict == FeatureVerdict::Ambiguous)
                throw Error(ErrorCode::VerificationFailed, kAmbiguous);
            // Placed between the two rejections on purpose of order: an Ambiguous child leaves its
            // partner unmarked for later children, while a TooUncertain or Flat one has used it
            // up.
            used.insert(q.index);
            if (verdict == FeatureVerdict::TooUncertain)
                throw Error(ErrorCode::VerificationFailed, kTooUncertain);
            if (verdict == FeatureVerdict::Flat)
                continue;
            FeatureRegion feature = certifiedFeature(verdict, q.height_mm, top, featureId);
            const Object &other = partner.children[size_t(q.index)];
            const double z = signedZ(model, feature.top_z_mm);
            Consensus outline;
            // The pairing's outline is reused only if it lies on the measuring plane, as for a
            // protrusion. A groove is paired at its floor but outlined at the top, so its
            // consensus is built anew at z.
            if (q.has_consensus && std::abs(feature.top_z_mm - q.height_mm) < 1e-6)
                outline = q.consensus;
            else if (child.candidate.shape == Shape::Rectangle && child.quad.size() == 4 && other.quad.size() == 4)
                outline = frameConsensus(scene, child, other, z);
            else
                outline = topConsensus(scene, child, other, z);
            if (!featureOutline(outline, feature))
                throw Error(ErrorCode::MeasurementFailed, kUnsupportedGeometry);
            workpiece.features.push_back(std::move(feature));
        } catch (const Error &e) {
            // Unlike in findInnerRegions, the outline is the child's table footprint from view 0,
            // so the height stored with it is 0 and not the top.
            workpiece.feature_problems.push_back({featureId, e.what(), tableFootprint(model, 0, child), 0.0});
        }
    }
}

} // namespace fenrik::sf::detail
