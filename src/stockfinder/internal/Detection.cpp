#include "Detection.h"

#include "Fixtures.h"
#include "InnerRegions.h"
#include "Pairing.h"
#include "PreparedPair.h"
#include "Planes.h"
#include "Texture.h"
#include "TopOutline.h"

#include "Error.h"
#include "Geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <tuple>

namespace fenrik::sf::detail {

namespace {

constexpr double kFinePixelsPerMm = 6.0;
constexpr double kOutlinePixelsPerMm = 8.0;
constexpr double kFineStepMm = 0.1;
constexpr double kWindowErosionMm = 3.0;
constexpr double kEdgeSearchMm = 2.0;
constexpr double kFineRangeMm = 1.5;
constexpr double kHeightTileMm = 6.0;
constexpr double kMinTileCorrelation = 0.3;





// Correlation sums of one window; tiles of a window let the dominant plane win over
// pockets and bosses that sit at other heights inside it.
struct Sums {
    double n = 0.0, sa = 0.0, sb = 0.0, saa = 0.0, sbb = 0.0, sab = 0.0;

    double ncc() const
    {
        if (n < 50.0)
            return -1.0;
        const double caa = saa - sa * sa / n, cbb = sbb - sb * sb / n, cab = sab - sa * sb / n;
        if (!(caa > 1e-9) || !(cbb > 1e-9))
            return -1.0;
        return cab / std::sqrt(caa * cbb);
    }
};

void tileSums(const cv::Mat &a, const cv::Mat &b, const cv::Mat &mask, int tile, int tilesX, std::vector<Sums> &tiles)
{
    for (int r = 0; r < a.rows; ++r) {
        const float *pa = a.ptr<float>(r);
        const float *pb = b.ptr<float>(r);
        const uchar *pm = mask.ptr<uchar>(r);
        Sums *row = tiles.data() + size_t(r / tile) * size_t(tilesX);
        for (int c = 0; c < a.cols; ++c)
            if (pm[c]) {
                Sums &t = row[c / tile];
                const double va = pa[c], vb = pb[c];
                t.n += 1.0;
                t.sa += va;
                t.sb += vb;
                t.saa += va * va;
                t.sbb += vb * vb;
                t.sab += va * vb;
            }
    }
}

double parabolaPeak(double a, double b, double c)
{
    const double d = a - 2 * b + c;
    return d < 0.0 ? std::clamp(0.5 * (a - c) / d, -0.5, 0.5) : 0.0;
}


// A candidate as view 0 sees it on the table plane: outline and fitted quad in world mm,
// and the shape its detection gave it.
struct Footprint {
    std::vector<cv::Point2d> outline_mm;
    std::vector<cv::Point2d> quad_mm;
    Shape shape = Shape::Freeform;
};

class RegionMeasurer {
public:
    RegionMeasurer(const Model &model, const Views &views) : m_model(model), m_views(views) {}

    // View 0 sees a table-plane point P of a face at height h at N + k (P - N).
    std::vector<cv::Point2d> onPlane(const std::vector<cv::Point2d> &tableOutline, double h) const
    {
        const cv::Vec3d &C = m_model.camera_center[0];
        const double z0 = signedZ(m_model, 0.0);
        const double k = (signedZ(m_model, h) - C[2]) / (z0 - C[2]);
        std::vector<cv::Point2d> out;
        out.reserve(tableOutline.size());
        for (const cv::Point2d &p : tableOutline)
            out.emplace_back(C[0] + k * (p.x - C[0]), C[1] + k * (p.y - C[1]));
        return out;
    }



    // From the paired height: tenths around it, then around the plane most of the outline
    // lies on, which pockets and bosses in the window cannot pull off.
    bool refine(const Footprint &candidate, double pairedMm, double &heightMm, double &best) const
    {
        const Options &o = m_model.options;
        double bestH = pairedMm;
        best = -2.0;
        // A boss brighter than the top can win the pooled sweep; the plane most of the
        // outline votes for is the top.
        const double dominant = dominantHeight(m_model, m_views, candidate.outline_mm);
        if (std::isfinite(dominant))
            bestH = dominant;
        // A coarse peak pulled off by a pocket or boss in the window gets a second fine sweep
        // around where the tiles put the plane.
        double h = bestH;
        for (int pass = 0; pass < 3; ++pass) {
            const double lo = std::max(o.min_height_mm, bestH - kFineRangeMm);
            const double hi = std::min(o.max_height_mm, bestH + kFineRangeMm);
            const int fineSteps = int(std::floor((hi - lo) / kFineStepMm + 1e-9));
            // One canvas and window for the whole fine sweep, so its tiles stay put.
            const std::vector<cv::Point2d> outline = onPlane(candidate.outline_mm, bestH);
            const Canvas canvas = makeCanvas(bounds(outline, 1.0), kFinePixelsPerMm, "Top-plane canvas exceeds limits");
            cv::Mat mask = polygonMask(canvas, outline, kWindowErosionMm);
            const int tile = std::max(8, int(std::lround(kHeightTileMm * kFinePixelsPerMm)));
            const int tilesX = (canvas.size.width + tile - 1) / tile;
            const int tilesY = (canvas.size.height + tile - 1) / tile;
            std::vector<double> totals(size_t(fineSteps) + 1);
            std::vector<std::vector<double>> tileScores(size_t(tilesX * tilesY), std::vector<double>(totals.size()));
            std::vector<double> tilePixels(size_t(tilesX * tilesY), 0.0);
            for (int i = 0; i <= fineSteps; ++i) {
                const double z = signedZ(m_model, lo + i * kFineStepMm);
                cv::Mat m = mask & validMask(m_model, 0, z, canvas, m_views.full);
                m &= validMask(m_model, 1, z, canvas, m_views.full);
                const cv::Mat a = warpPlane(m_model, 0, z, canvas, m_views.gray[0], cv::INTER_LINEAR);
                const cv::Mat b = warpPlane(m_model, 1, z, canvas, m_views.gray[1], cv::INTER_LINEAR);
                std::vector<Sums> tiles(size_t(tilesX * tilesY));
                tileSums(a, b, m, tile, tilesX, tiles);
                Sums total;
                for (size_t t = 0; t < tiles.size(); ++t) {
                    tileScores[t][size_t(i)] = tiles[t].ncc();
                    tilePixels[t] = std::max(tilePixels[t], tiles[t].n);
                    total.n += tiles[t].n;
                    total.sa += tiles[t].sa;
                    total.sb += tiles[t].sb;
                    total.saa += tiles[t].saa;
                    total.sbb += tiles[t].sbb;
                    total.sab += tiles[t].sab;
                }
                totals[size_t(i)] = total.ncc();
            }
            const int bestI = int(std::max_element(totals.begin(), totals.end()) - totals.begin());
            best = totals[size_t(bestI)];
            h = lo + bestI * kFineStepMm;
            if (bestI > 0 && bestI < fineSteps)
                h += kFineStepMm * parabolaPeak(totals[size_t(bestI) - 1], totals[size_t(bestI)], totals[size_t(bestI) + 1]);
            // Each well-textured tile's own peak; their median is the height of the plane most of
            // the window lies on. Tiles peaking at the sweep's ends lie on another plane.
            std::vector<double> heights;
            for (size_t t = 0; t < tileScores.size(); ++t) {
                const auto &sc = tileScores[t];
                if (tilePixels[t] < 0.5 * tile * tile)
                    continue;
                const int k = int(std::max_element(sc.begin(), sc.end()) - sc.begin());
                if (k == 0 || k == fineSteps || sc[size_t(k)] < kMinTileCorrelation)
                    continue;
                heights.push_back(lo + (k + parabolaPeak(sc[size_t(k) - 1], sc[size_t(k)], sc[size_t(k) + 1])) * kFineStepMm);
            }
            if (heights.size() >= 3) {
                std::sort(heights.begin(), heights.end());
                const size_t mid = heights.size() / 2;
                h = heights.size() % 2 ? heights[mid] : 0.5 * (heights[mid - 1] + heights[mid]);
            }
            if (std::abs(h - bestH) <= 2 * kFineStepMm)
                break;
            bestH = h;
        }
        heightMm = h;
        return best >= -1.0;
    }

    // The top face on its own plane: the pixels of the top's colour in both views.
    bool outline(const Footprint &candidate, double h, MeasuredRegion &region) const
    {
        const std::vector<cv::Point2d> footprint = onPlane(candidate.outline_mm, h);
        const Canvas canvas = makeCanvas(bounds(footprint, 4.0), kOutlinePixelsPerMm,
                                         "Top-plane canvas exceeds limits");
        const double z = signedZ(m_model, h);
        const cv::Mat valid =
            validMask(m_model, 0, z, canvas, m_views.full) & validMask(m_model, 1, z, canvas, m_views.full);
        const cv::Mat core = polygonMask(canvas, footprint, kWindowErosionMm) & valid;
        if (cv::countNonZero(core) < 50)
            return false;
        cv::Mat top = valid.clone();
        std::array<cv::Mat, 2> distance;
        std::array<cv::Mat, 2> grayPlane;
        for (int v = 0; v < 2; ++v) {
            cv::Mat c = warpPlane(m_model, v, z, canvas, m_views.color[size_t(v)], cv::INTER_LINEAR);
            grayPlane[size_t(v)] = warpPlane(m_model, v, z, canvas, m_views.gray[size_t(v)], cv::INTER_LINEAR);
            cv::GaussianBlur(c, c, cv::Size(5, 5), 0.0);
            cv::Mat lab;
            c.convertTo(lab, CV_32FC3, 1.0 / 255.0);
            cv::cvtColor(lab, lab, cv::COLOR_BGR2Lab);
            const cv::Scalar ref = medianColour(lab, core);
            cv::Mat d(lab.size(), CV_32FC1);
            for (int r = 0; r < lab.rows; ++r) {
                const cv::Vec3f *p = lab.ptr<cv::Vec3f>(r);
                float *q = d.ptr<float>(r);
                for (int k = 0; k < lab.cols; ++k) {
                    const double dl = p[k][0] - ref[0], da = p[k][1] - ref[1], db = p[k][2] - ref[2];
                    q[k] = float(std::min(255.0, std::sqrt(dl * dl + da * da + db * db) * 2.0));
                }
            }
            distance[size_t(v)] = d;
        }
        for (int v = 0; v < 2; ++v) {
            cv::Mat d8;
            distance[size_t(v)].convertTo(d8, CV_8U);
            cv::Mat below;
            const double t = cv::threshold(d8, below, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
            (void)t;
            top &= below;
        }
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
        cv::morphologyEx(top, top, cv::MORPH_OPEN, kernel);
        cv::morphologyEx(top, top, cv::MORPH_CLOSE, kernel);

        cv::Mat labels;
        const int n = cv::connectedComponents(top, labels, 8, CV_32S);
        std::vector<int> overlap(size_t(std::max(n, 1)), 0);
        for (int r = 0; r < labels.rows; ++r) {
            const int *l = labels.ptr<int>(r);
            const uchar *m = core.ptr<uchar>(r);
            for (int k = 0; k < labels.cols; ++k)
                if (m[k] && l[k] > 0)
                    ++overlap[size_t(l[k])];
        }
        const int label = int(std::max_element(overlap.begin(), overlap.end()) - overlap.begin());
        if (label <= 0 || overlap[size_t(label)] == 0)
            return false;
        cv::Mat face = labels == label;
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(face, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        if (contours.empty())
            throw Error(ErrorCode::MeasurementFailed, "Empty top-plane contour");
        const auto largest = std::max_element(contours.begin(), contours.end(), [](const auto &a, const auto &b) {
            return cv::contourArea(a) < cv::contourArea(b);
        });
        face = cv::Mat::zeros(canvas.size, CV_8UC1);
        cv::drawContours(face, std::vector<std::vector<cv::Point>>{*largest}, 0, cv::Scalar(255), cv::FILLED);

        // Moments of the filled face: unbiased extents where pixel bounds are not.
        const cv::Moments mo = cv::moments(face, true);
        if (mo.m00 < 50.0)
            return false;
        const cv::Point2d centroid(mo.m10 / mo.m00, mo.m01 / mo.m00);
        const cv::RotatedRect box = cv::minAreaRect(*largest);
        const double boxArea = double(box.size.width + 1.0f) * double(box.size.height + 1.0f);
        const double fill = mo.m00 / boxArea;
        const double scale = canvas.scale;
        region.center_mm = canvas.world(centroid);
        if (fill < 0.88) {
            region.shape = Shape::Circle;
            region.diameter_mm = 2.0 * std::sqrt(mo.m00 / M_PI) / scale;
        } else {
            region.shape = Shape::Rectangle;
            const double angle = double(box.angle) * M_PI / 180.0;
            const cv::Point2d u(std::cos(angle), std::sin(angle));
            const cv::Point2d w(-u.y, u.x);
            const double cu = mo.mu20 * u.x * u.x + 2 * mo.mu11 * u.x * u.y + mo.mu02 * u.y * u.y;
            const double cw = mo.mu20 * w.x * w.x + 2 * mo.mu11 * w.x * w.y + mo.mu02 * w.y * w.y;
            const double lu = std::sqrt(12.0 * cu / mo.m00);
            const double lw = std::sqrt(12.0 * cw / mo.m00);
            // Each side moves to the strongest edge both views show near it: side faces
            // can share the top's colour, never its place on this plane.
            const std::array<cv::Point2d, 4> normal{-u, -w, u, w};
            std::array<double, 4> offset{lu / 2.0, lw / 2.0, lu / 2.0, lw / 2.0};
            for (size_t k = 0; k < 4; ++k) {
                const cv::Point2d along = k % 2 == 0 ? w : u;
                const double half = k % 2 == 0 ? lw / 2.0 : lu / 2.0;
                offset[k] += edgeShift(grayPlane, valid, centroid + normal[k] * offset[k], normal[k], along,
                                       0.8 * half, kEdgeSearchMm * scale);
            }
            const double ru = (offset[0] + offset[2]) / 2.0, rw = (offset[1] + offset[3]) / 2.0;
            const cv::Point2d mid = centroid + u * ((offset[2] - offset[0]) / 2.0) + w * ((offset[3] - offset[1]) / 2.0);
            std::vector<cv::Point2d> corners;
            for (const auto &[su, sw] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
                corners.push_back(canvas.world(mid + u * (su * ru) + w * (sw * rw)));
            region.corners_mm = orderedCorners(corners);
            region.length_mm = 2.0 * std::max(ru, rw) / scale;
            region.width_mm = 2.0 * std::min(ru, rw) / scale;
        }
        // A round top's rim, where both views show it, beats the area of its colour mask.
        refineTopOutline(m_model, m_views, canvas, z, face, region);
        return true;
    }



private:
    const Model &m_model;
    const Views &m_views;
};

// A detected object of view `view` on the table plane.
Footprint tableFootprint(const Model &model, int view, const Object &object)
{
    const cv::Matx33d toTable = planeToImage(model, view, signedZ(model, 0.0)).inv(cv::DECOMP_LU);
    Footprint c;
    for (const cv::Point2f &p : transform(object.contour, toTable))
        c.outline_mm.emplace_back(p);
    if (!object.quad.empty())
        for (const cv::Point2f &p : transform(object.quad, toTable))
            c.quad_mm.emplace_back(p);
    c.shape = object.candidate.shape;
    return c;
}

} // namespace

std::vector<cv::Point2d> orderedCorners(std::vector<cv::Point2d> corners)
{
    if (corners.empty())
        return corners;
    cv::Point2d c(0, 0);
    for (const auto &p : corners)
        c += p;
    c *= 1.0 / double(corners.size());
    std::stable_sort(corners.begin(), corners.end(), [&](const cv::Point2d &a, const cv::Point2d &b) {
        return std::atan2(a.y - c.y, a.x - c.x) < std::atan2(b.y - c.y, b.x - c.x);
    });
    const auto first = std::min_element(corners.begin(), corners.end(), [](const cv::Point2d &a, const cv::Point2d &b) {
        return a.x + a.y < b.x + b.y;
    });
    std::rotate(corners.begin(), first, corners.end());
    return corners;
}

cv::Point2d previewPixel(const Model &model, int view, const cv::Point2d &worldMm, double heightMm)
{
    const Options &o = model.options;
    const cv::Vec3d &C = model.camera_center[size_t(view)];
    const double zh = signedZ(model, heightMm);
    const double z0 = signedZ(model, 0.0);
    const double k = (z0 - C[2]) / (zh - C[2]);
    const cv::Point2d table(C[0] + k * (worldMm.x - C[0]), C[1] + k * (worldMm.y - C[1]));
    const double s = o.detection_pixels_per_mm;
    return {(table.x - (o.search_board_mm.x - o.roi_margin_mm)) * s,
            (table.y - (o.search_board_mm.y - o.roi_margin_mm)) * s};
}

SceneDetection detectScene(const Scene &prepared, double featureDifferenceMm)
{
    const Model &model = *prepared.model;
    const Options &o = model.options;
    const std::array<cv::Mat, 2> &images = prepared.images;
    Views views;
    views.full = cv::Mat(images[0].size(), CV_8UC1, cv::Scalar(255));
    for (size_t v = 0; v < 2; ++v) {
        views.color[v] = images[v];
        cv::Mat gray;
        cv::cvtColor(images[v], gray, cv::COLOR_BGR2GRAY);
        gray.convertTo(gray, CV_32F);
        cv::GaussianBlur(gray, views.gray[v], cv::Size(3, 3), 0.0);
    }
    const cv::Rect2d area(o.search_board_mm.x - o.roi_margin_mm, o.search_board_mm.y - o.roi_margin_mm,
                          o.search_board_mm.width + 2 * o.roi_margin_mm,
                          o.search_board_mm.height + 2 * o.roi_margin_mm);
    const Canvas table = [&] {
        try {
            return makeCanvas(area, o.detection_pixels_per_mm, "");
        } catch (const Error &) {
            throw Error(ErrorCode::InvalidCalibration, "Rectified canvas exceeds limits");
        }
    }();
    const double z0 = signedZ(model, 0.0);
    SceneDetection out;
    std::array<cv::Mat, 2> valid;
    for (int v = 0; v < 2; ++v) {
        out.previews[size_t(v)] = warpPlane(model, v, z0, table, images[size_t(v)], cv::INTER_LINEAR);
        valid[size_t(v)] = validMask(model, v, z0, table, views.full);
    }
    if (cv::countNonZero(valid[0]) == 0 || cv::countNonZero(valid[1]) == 0)
        throw Error(ErrorCode::NotFound, "No valid pixels in search ROI");

    for (size_t v = 0; v < 2; ++v)
        out.fixtures[v] = findFixtures(out.previews[v], valid[v], o).second;
    const RegionMeasurer measurer(model, views);
    // Every view-1 candidate pairs with at most one of view 0.
    std::vector<Object> partners;
    for (const Object &c : prepared.objects[1])
        partners.push_back(solidRegion(c));
    // The views differ in brightness and shading: pairing compares colour detail and slope.
    const std::array<cv::Mat, 2> textures{texture(images[0]), texture(images[1])};
    std::set<int> paired;
    int workpieceId = 0;
    for (const Object &object : prepared.objects[0]) {
        ++workpieceId;
        // Only rectangles and circles are measured; other closed outlines are counted.
        if (object.candidate.shape != Shape::Rectangle && object.candidate.shape != Shape::Circle) {
            ++out.unsupported_count;
            continue;
        }
        const Footprint candidate = tableFootprint(model, 0, object);
        cv::Point2d centre(0, 0);
        for (const auto &p : candidate.outline_mm)
            centre += p;
        centre *= 1.0 / double(candidate.outline_mm.size());
        PairedHeight pairing;
        try {
            pairing = pairedHeight(prepared, solidRegion(object), partners, textures, paired);
        } catch (const Error &e) {
            out.unverified.push_back(
                {centre, e.what(), workpieceId, candidate.outline_mm, candidate.shape, candidate.quad_mm});
            continue;
        }
        paired.insert(pairing.index);
        double h = pairing.height_mm, best = -1.0;
        if (!measurer.refine(candidate, pairing.height_mm, h, best) || best < o.min_texture_correlation) {
            out.unverified.push_back(
                {centre, kNoPairedHeight, workpieceId, candidate.outline_mm, candidate.shape, candidate.quad_mm});
            continue;
        }
        const bool atBoundary = pairing.at_search_boundary || atSearchBoundary(h, o);
        MeasuredRegion region;
        region.height_mm = h;
        region.correlation = best;
        region.uncertainty_mm = pairing.uncertainty_mm;
        region.at_search_boundary = atBoundary;
        region.workpiece_id = workpieceId;
        if (!measurer.outline(candidate, h, region)) {
            out.unverified.push_back({centre, "No shared visible region on measurement plane", workpieceId,
                                      candidate.outline_mm, candidate.shape, candidate.quad_mm});
            continue;
        }
        if (!region.at_search_boundary) {
            try {
                // Inner regions candidate detection found pair with those of the paired object.
                // Where one of them finds no partner at any height (a bore too small to
                // correlate, a boss whose masks give no texture), or none was found, the top's
                // height map is searched instead. A verdict on a paired height stands.
                MeasuredRegion fromChildren = region;
                if (!object.children.empty())
                    pairInnerRegions(prepared, object, prepared.objects[1][size_t(pairing.index)], textures,
                                     featureDifferenceMm, fromChildren);
                const bool unpaired = std::any_of(fromChildren.feature_problems.begin(),
                                                  fromChildren.feature_problems.end(), [](const InnerProblem &p) {
                                                      return p.message.rfind(kNoPairedHeight, 0) == 0;
                                                  });
                if (!object.children.empty() && !unpaired)
                    region = std::move(fromChildren);
                else
                    findInnerRegions(model, views, featureDifferenceMm, region);
            } catch (const Error &e) {
                region.feature_problems.push_back({0, e.what()});
            }
        }
        out.regions.push_back(region);
    }
    for (int v = 0; v < 2; ++v) {
        for (const MeasuredRegion &r : out.regions) {
            std::vector<cv::Point> px;
            if (r.shape == Shape::Rectangle) {
                for (const auto &c : r.corners_mm)
                    px.push_back(cv::Point(previewPixel(model, v, c, r.height_mm)));
                cv::polylines(out.previews[size_t(v)], std::vector<std::vector<cv::Point>>{px}, true,
                              cv::Scalar(0, 255, 0), 2);
            } else {
                const cv::Point c(previewPixel(model, v, r.center_mm, r.height_mm));
                cv::circle(out.previews[size_t(v)], c, int(std::lround(r.diameter_mm / 2 * o.detection_pixels_per_mm)),
                           cv::Scalar(0, 255, 0), 2);
            }
        }
    }
    return out;
}

} // namespace fenrik::sf::detail
