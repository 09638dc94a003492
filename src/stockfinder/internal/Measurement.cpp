/*
 * Measures one target of view 0 by finding its partner in view 1 and the height at which the two
 * agree. Partners of similar area are scored over a height search, or at a height the caller
 * gives, and the accepted sample with the lowest score fixes both partner and height. A consensus
 * outline at that height then gives size, shape and corners on the plane. Those plane points are
 * projected back into both views, at the top and on the worktable, and serve to test which walls
 * are visible and which points the target's mask supports.
 */
#include "Measurement.h"

#include "ConsensusHeight.h"
#include "Detection.h"
#include "MaskOps.h"
#include "Pairing.h"
#include "Texture.h"

#include "Error.h"
#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace fenrik::sf {

namespace {

// Plane mm per pixel of the consensus canvas, in which the rectangle and radius are given.
constexpr double kPixelMm = 1.0 / detail::kMeasurementPixelsPerMm;
constexpr double kMinAreaRatio = 0.35;
constexpr double kMinInnerRimIou = 0.5;
constexpr double kSupportTolerance = 1e-6;
// A correlation option below this marks the result as relaxed and switches quad outlines to the
// frame consensus.
constexpr double kStrictCorrelation = 0.5;

constexpr char kMismatch[] = "Prepared pair belongs to a different detector";
constexpr char kTargetOutside[] = "Target ID is outside the candidate list";
constexpr char kSurfaceOutside[] = "Surface height must be finite and inside the search ROI range";
constexpr char kSupportNotFinite[] = "Support height must be finite";
constexpr char kSeveralInner[] = "Multiple inner rectangles; cannot choose four corners";
constexpr char kNoInner[] = "No confirmed inner rectangle; outer corners are not a fallback";
constexpr char kNoPair[] =
    "Two-view height/pairing verification failed; no dimensions or machine coordinates returned";
constexpr char kRimsDisagree[] = "Inner rims do not agree at the measured workpiece top height";
constexpr char kRimCorners[] = "Inner rim does not have four supported corners";
constexpr char kSupportAbove[] = "Support height exceeds measured surface";

} // namespace

namespace detail {

// The result refers into object.children, so it is valid only while that object is alive and its
// children are unchanged.
const Object &innerRectangle(const Object &object)
{
    const Object *found = nullptr;
    for (const Object &child : object.children)
        if (child.candidate.shape == Shape::Rectangle) {
            if (found)
                throw Error(ErrorCode::MeasurementFailed, kSeveralInner);
            found = &child;
        }
    if (!found)
        throw Error(ErrorCode::MeasurementFailed, kNoInner);
    return *found;
}

std::array<int, 4> cornerOrder(const std::vector<cv::Point2f> &v)
{
    std::array<int, 4> order{0, 1, 2, 3};
    // Anything but four points gets the identity order, without an error.
    if (v.size() != 4)
        return order;
    cv::Point2d c(0, 0);
    for (const cv::Point2f &p : v)
        c += cv::Point2d(p);
    c *= 0.25;
    std::array<double, 4> angle{};
    for (size_t i = 0; i < 4; ++i)
        angle[i] = std::atan2(double(v[i].y) - c.y, double(v[i].x) - c.x);
    // With y pointing down, rising atan2 angles run clockwise on screen: corners (0,0), (10,0),
    // (10,10), (0,10) about (5,5) give -135, -45, 45 and 135 degrees.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return angle[size_t(a)] < angle[size_t(b)]; });
    size_t first = 0;
    for (size_t i = 1; i < 4; ++i) {
        const cv::Point2f &p = v[size_t(order[i])], &q = v[size_t(order[first])];
        // The strict comparison lets the smaller angle win a tie: a diamond whose corners (5,0)
        // and (0,5) both sum to 5 starts at (5,0).
        if (p.x + p.y < q.x + q.y)
            first = i;
    }
    // Rotating changes the starting corner but keeps the clockwise sequence.
    std::rotate(order.begin(), order.begin() + std::ptrdiff_t(first), order.end());
    return order;
}

} // namespace detail

Measurement Detector::measure(const PreparedPair &pair, int target_id, const MeasureRequest &request) const
{
    // The pair must hold the very model object of this detector, not just an equal one.
    if (!pair.scene || !model || pair.scene->model != model)
        throw Error(ErrorCode::DetectorMismatch, kMismatch);
    const detail::Scene &scene = *pair.scene;
    const detail::Model &m = *model;
    const Options &o = m.options;
    const std::vector<detail::Object> &firsts = scene.objects[0];
    if (target_id < 1 || size_t(target_id) > firsts.size())
        throw Error(ErrorCode::InvalidInput, kTargetOutside);
    if (request.surface_height) {
        const double h = *request.surface_height;
        if (!std::isfinite(h) || h < o.min_height_mm || h > o.max_height_mm)
            throw Error(ErrorCode::InvalidInput, kSurfaceOutside);
    }
    if (request.support_height && !std::isfinite(*request.support_height))
        throw Error(ErrorCode::InvalidInput, kSupportNotFinite);
    const detail::Object &T = firsts[size_t(target_id - 1)];
    // Called only for its exceptions, so a target without exactly one inner rectangle fails before
    // the height search.
    if (o.corner_mode == CornerMode::Inner)
        detail::innerRectangle(T);

    const std::array<cv::Mat, 2> textures = detail::sceneTextures(scene);
    const detail::HeightRegion first = heightRegion(T);
    // Every search starts on the same half-size textures: made once, by the first that needs them.
    std::array<cv::Mat, 2> half;
    std::optional<HeightSample> best;
    std::vector<HeightSample> bestSamples;
    size_t partner = 0;
    const std::vector<detail::Object> &seconds = scene.objects[1];
    for (size_t j = 0; j < seconds.size(); ++j) {
        const detail::Object &O = seconds[j];
        const double a = T.candidate.area, b = O.candidate.area;
        // Areas of 300 and 1000 give 0.3 and are skipped, 400 and 1000 pass. The negated
        // comparison also drops two zero areas, whose ratio is NaN.
        if (O.candidate.inner != T.candidate.inner || !(std::min(a, b) / std::max(a, b) >= kMinAreaRatio))
            continue;
        std::vector<HeightSample> samples;
        if (!request.surface_height && half[0].empty())
            half = detail::halfTextures(textures, first.half_mask.size());
        // A given height is scored once and leaves samples empty.
        const HeightSample s = request.surface_height
                                   ? detail::heightScore(m, first, detail::heightRegion(O), textures, *request.surface_height, 1.0)
                                   : detail::findHeight(m, first, detail::heightRegion(O), textures, half, samples);
        if (!detail::acceptedSample(s, o))
            continue;
        // Lower scores are better and a tie keeps the earlier partner. The samples and index move
        // along with best so that all three describe the same partner.
        if (!best || s.score < best->score) {
            best = s;
            bestSamples = std::move(samples);
            partner = j;
        }
    }
    if (!best)
        throw Error(ErrorCode::VerificationFailed, kNoPair);

    const double height = best->height;
    const double z = detail::signedZ(m, height);
    const detail::Object &P = seconds[partner];
    const bool frame = T.quad_outline && o.min_texture_correlation < kStrictCorrelation;
    const auto consensus = frame ? detail::frameConsensus : detail::topConsensus;
    detail::Consensus C = consensus(scene, T, P, z);
    Measurement out;
    // Read before C may be replaced by the inner rim, while the corner sizes are read after it. In
    // outer mode both pairs are therefore equal.
    out.length = std::max(C.rect.size.width, C.rect.size.height) * kPixelMm;
    out.width = std::min(C.rect.size.width, C.rect.size.height) * kPixelMm;

    if (o.corner_mode == CornerMode::Inner) {
        const detail::Object &Ti = detail::innerRectangle(T);
        const detail::Object &Pi = detail::innerRectangle(P);
        // Leads from view 0 pixels to the plane at height z and on to view 1, so it holds only for
        // points at that height. Rims lying elsewhere land shifted and lose overlap.
        const cv::Matx33d toSecond = detail::planeToImage(m, 1, z) * detail::planeToImage(m, 0, z).inv();
        const cv::Mat moved = detail::warp(Ti.mask, toSecond, Pi.mask.size(), true);
        if (detail::iou(moved, Pi.mask) < kMinInnerRimIou)
            throw Error(ErrorCode::MeasurementFailed, kRimsDisagree);
        // Only the outline changes to the inner rims; height, partner and scores stay those of the
        // target itself.
        C = consensus(scene, Ti, Pi, z);
        if (C.shape != Shape::Rectangle)
            throw Error(ErrorCode::MeasurementFailed, kRimCorners);
    }

    out.model = model;
    out.target_id = target_id;
    out.paired_id = int(partner) + 1;
    out.shape = C.shape;
    out.inner = T.candidate.inner;
    out.corner_mode = o.corner_mode;
    out.min_texture_correlation = o.min_texture_correlation;
    out.relaxed_correlation = o.min_texture_correlation < kStrictCorrelation;
    out.at_search_boundary = detail::atSearchBoundary(height, o);
    out.corner_length = std::max(C.rect.size.width, C.rect.size.height) * kPixelMm;
    out.corner_width = std::min(C.rect.size.width, C.rect.size.height) * kPixelMm;
    out.height = height;
    if (out.shape == Shape::Circle)
        out.diameter = 2.0 * C.radius * kPixelMm;
    out.height_given = request.surface_height.has_value();
    out.support_height = request.support_height;
    if (request.support_height) {
        const double s = *request.support_height;
        if (s > height + kSupportTolerance)
            throw Error(ErrorCode::InvalidInput, kSupportAbove);
        // A surface at 42 on a support at 12 is 30 thick. An inner target reports its support
        // height but no thickness.
        if (!T.candidate.inner)
            out.thickness = height - s;
    }
    out.score = best->score;
    out.iou = best->iou;
    out.overlap = best->overlap;
    out.correlation = best->correlation;
    out.samples = std::move(bestSamples);
    out.edges = C.edges;
    out.boundary_source = C.source;
    out.evidence = C.evidence;

    for (const cv::Point2f &p : detail::transform(C.outline, C.canvas_to_plane))
        out.outline.emplace_back(p);
    // The centre is set for each shape, while the other four points stay at zero unless it is a
    // rectangle.
    out.points[4] = detail::project(C.canvas_to_plane, cv::Point2d(C.rect.center));
    const bool rectangle = out.shape == Shape::Rectangle;
    if (rectangle) {
        cv::Point2f corners[4];
        C.rect.points(corners);
        const std::vector<cv::Point2f> Q = detail::transform(std::vector<cv::Point2f>(corners, corners + 4),
                                                             C.canvas_to_plane);
        const std::vector<cv::Point2f> V =
            detail::transform(Q, detail::planeToCanvas(scene, 0, height));
        // Corners are ordered by how they appear on view 0's canvas, but the plane coordinates in
        // Q are what is stored. The indices have to fit both lists, which transform keeps in step.
        const std::array<int, 4> order = detail::cornerOrder(V);
        for (size_t k = 0; k < 4; ++k)
            out.points[k] = cv::Point2d(Q[size_t(order[k])]);
    }

    const double z0 = detail::signedZ(m, 0.0);
    for (int v = 0; v < 2; ++v) {
        ImageGeometry &g = out.views[size_t(v)];
        const cv::Matx33d top = detail::planeToImage(m, v, z);
        const cv::Matx33d bottom = detail::planeToImage(m, v, z0);
        g.outline = detail::transform(out.outline, top);
        g.raw_outline = detail::rawPixels(m, g.outline);
        for (size_t k = 0; k < 5; ++k) {
            if (k != 4 && !rectangle)
                continue;
            g.top[k] = detail::project(top, out.points[k]);
            g.raw_top[k] = detail::rawPixel(m, g.top[k]);
            g.bottom[k] = detail::project(bottom, out.points[k]);
            g.raw_bottom[k] = detail::rawPixel(m, g.bottom[k]);
        }
        if (!rectangle)
            continue;
        double a2 = 0.0;
        // Twice the signed area, whose sign gives the winding on the plane and so the outward
        // side. For (0,0), (1,0), (1,1), (0,1) it is 2, and the first edge gets the normal (0,-1).
        for (size_t k = 0; k < 4; ++k) {
            const cv::Point2d &p = out.points[k], &q = out.points[(k + 1) % 4];
            a2 += p.x * q.y - q.x * p.y;
        }
        const cv::Vec3d &camera = m.camera_center[size_t(v)];
        for (size_t e = 0; e < 4; ++e) {
            const cv::Point2d d = out.points[(e + 1) % 4] - out.points[e];
            const cv::Point2d n = a2 >= 0.0 ? cv::Point2d(d.y, -d.x) : cv::Point2d(-d.y, d.x);
            const cv::Point2d mid = (out.points[e] + out.points[(e + 1) % 4]) * 0.5;
            // The walls are treated as vertical, so X and Y decide: a wall is visible when the
            // camera is on its outer side. A camera exactly in line with the wall does not count.
            g.side_visible[e] = (camera[0] - mid.x) * n.x + (camera[1] - mid.y) * n.y > 0.0;
        }
    }

    // Tested in view 0 only, the view T and its masks belong to. Targets without a quad outline
    // keep the default of supported. For an unsupported point locate gives no machine clearance
    // height.
    if (T.quad_outline) {
        for (size_t k = 0; k < 5; ++k) {
            const cv::Point2d &p = out.views[0].top[k];
            bool supported = false;
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                const double x = std::round(p.x), y = std::round(p.y);
                // The range is tested on doubles because casting one that does not fit an int is
                // undefined.
                if (x >= 0 && y >= 0 && x < T.mask.cols && y < T.mask.rows && T.mask.type() == CV_8UC1) {
                    const int c = int(x), r = int(y);
                    // A fixture mask of another size or type says nothing about this pixel.
                    const cv::Mat &f = T.fixture_mask;
                    const bool onFixture = f.type() == CV_8UC1 && c < f.cols && r < f.rows && f.at<uchar>(r, c) != 0;
                    supported = T.mask.at<uchar>(r, c) != 0 && !onFixture;
                }
            }
            out.point_supported[k] = supported;
        }
    }
    return out;
}

} // namespace fenrik::sf
