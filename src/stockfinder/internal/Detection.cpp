#include "Detection.h"

#include "Consensus.h"
#include "InnerRegions.h"
#include "Pairing.h"
#include "PreparedPair.h"
#include "Planes.h"
#include "Texture.h"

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
constexpr double kFineStepMm = 0.1;
constexpr double kWindowErosionMm = 3.0;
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
                // Most tops are seen whole by both views: their valid masks need no warp.
                cv::Mat m = mask;
                for (int v = 0; v < 2; ++v)
                    if (!seesWholeCanvas(m_model, v, z, canvas))
                        m = m & validMask(m_model, v, z, canvas, m_views.full);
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

private:
    const Model &m_model;
    const Views &m_views;
};

// The top both views agree on at height h: the pairing's own outline when it was found at
// that height; the fitted image-edge frame for frame regions with an opening (a solid block's
// image quads follow its silhouette, walls included); else the top consensus.
void consensusOutline(const Scene &scene, const Object &first, const Object &second, const PairedHeight &pairing,
                      double h, MeasuredRegion &region)
{
    const double z = signedZ(*scene.model, h);
    Consensus c;
    if (pairing.has_consensus && std::abs(h - pairing.height_mm) < 1e-6)
        c = pairing.consensus;
    else if (first.candidate.shape == Shape::Rectangle && first.quad_outline && first.quad.size() == 4
             && second.quad.size() == 4)
        c = frameConsensus(scene, first, second, z);
    else
        c = topConsensus(scene, first, second, z);
    if (!featureOutline(c, region))
        throw Error(ErrorCode::MeasurementFailed, kUnsupportedGeometry);
}

} // namespace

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

cv::Matx33d planeToCanvas(const Scene &scene, int view, double heightMm)
{
    const Model &model = *scene.model;
    return scene.views[size_t(view)].homography * planeToImage(model, view, signedZ(model, heightMm));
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
    SceneDetection out;
    const RegionMeasurer measurer(model, views);
    // Every view-1 candidate pairs with at most one of view 0.
    std::vector<Object> partners;
    for (const Object &c : prepared.objects[1])
        partners.push_back(solidRegion(c));
    // The views differ in brightness and shading: pairing compares colour detail and slope.
    const std::array<cv::Mat, 2> textures = sceneTextures(prepared);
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
        const Object solid = solidRegion(object);
        PairedHeight pairing;
        try {
            pairing = pairedHeight(prepared, solid, partners, textures, paired);
        } catch (const Error &e) {
            out.unverified.push_back({e.what(), workpieceId, candidate});
            continue;
        }
        paired.insert(pairing.index);
        double h = pairing.height_mm, best = -1.0;
        if (!measurer.refine(candidate, pairing.height_mm, h, best) || best < o.min_texture_correlation) {
            out.unverified.push_back({kNoPairedHeight, workpieceId, candidate});
            continue;
        }
        const bool atBoundary = pairing.at_search_boundary || atSearchBoundary(h, o);
        MeasuredRegion region;
        region.height_mm = h;
        region.correlation = best;
        region.uncertainty_mm = pairing.uncertainty_mm;
        region.at_search_boundary = atBoundary;
        region.workpiece_id = workpieceId;
        try {
            consensusOutline(prepared, solid, partners[size_t(pairing.index)], pairing, h, region);
        } catch (const Error &e) {
            out.unverified.push_back({e.what(), workpieceId, candidate});
            continue;
        }
        if (!region.at_search_boundary) {
            try {
                // Inner regions candidate detection found pair with those of the paired object.
                // Where one of them finds no partner at any height (a through bore whose
                // openings share too little at the bed's height, a region only one view found),
                // the top's height map is searched instead: the pairing alone would call a
                // through bore flat or leave it unverified. A verdict on a paired height stands.
                MeasuredRegion fromChildren = region;
                pairInnerRegions(prepared, object, prepared.objects[1][size_t(pairing.index)], textures,
                                 featureDifferenceMm, fromChildren);
                const bool unpaired = std::any_of(fromChildren.feature_problems.begin(),
                                                  fromChildren.feature_problems.end(), [](const InnerProblem &p) {
                                                      return p.message.rfind(kNoPairedHeight, 0) == 0;
                                                  });
                if (!unpaired)
                    region = std::move(fromChildren);
                else
                    findInnerRegions(model, views, featureDifferenceMm, region);
            } catch (const Error &e) {
                region.feature_problems.push_back({0, e.what(), {}, 0.0});
            }
        }
        out.regions.push_back(region);
    }
    return out;
}

} // namespace fenrik::sf::detail
