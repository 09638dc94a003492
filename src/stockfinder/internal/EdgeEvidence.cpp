/*
 * Locates one straight side of an outline by sampling both views' gradients on a grid laid across
 * the expected side. Each row of the grid is one offset along the normal, so a real edge shows up
 * as a row that is strong over nearly its whole length. Row strengths become peaks per view, peaks
 * of the two views are paired, and the pair that agrees best, or lies nearest the line or mask
 * outline, gives the edge. A grid's positions must be filled in before they are turned into
 * fixed-point maps, and every later sampling reads those maps. The SSE2 paths repeat the scalar
 * arithmetic, so results do not depend on which one runs.
 */
#include "EdgeEvidence.h"

#include "MaskOps.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fenrik::sf::detail {

namespace {

constexpr double kCanvasMmPerPx = 0.25;
// Rows, step and half range belong together: 256 steps of 0.25 px span 64 px, so row 0 lies at
// -32, row 128 on the expected line and row 256 at +32 px (8 mm). Changing one alone moves the
// zero row off the line.
constexpr int kSideRows = 257;
constexpr double kRowStep = 0.25;
constexpr double kRowHalf = 32.0;
constexpr double kCoreHalf = 8.0;
constexpr int kMinColumns = 40;
// The samples cover the middle 86 % of a side, leaving 7 % at each end so that corners stay out of
// the row averages.
constexpr double kCovered = 0.86;
constexpr int kSegments = 8;
constexpr double kMinStrength = 0.22;
// Seven of eight segments. Multiples of 0.125 are exact in binary, so the comparison with >= needs
// no tolerance.
constexpr double kMinSupport = 0.875;
constexpr double kMergeGap = 1.0;
constexpr double kMinOutlineColumns = 0.875;
// In canvas pixels, as are the merge gap and the outline reach: 1.4 px is 0.35 mm.
constexpr double kPairWidth = 1.4;
constexpr double kOffsetPenaltyPerMm = 0.015;
constexpr double kOutlineReach = 2.0;
constexpr double kWallInside = 3.0;
constexpr double kMinPolarityGradient = 5.0;
constexpr double kPolarityShare = 0.65;
constexpr double kMinNormaliser = 5.0;

// One edge in one view: position in canvas pixels along the normal from the expected line,
// strength relative to the view's normaliser, support as a share of segments.
struct Peak {
    double position = 0.0;
    double strength = 0.0;
    double support = 0.0;
};

// One peak of each view taken as the same edge. The pointers refer into the per-view peak lists,
// which must not change while pairs are in use.
struct Pair {
    const Peak *a;
    const Peak *b;
    double d, mu, score, support;
};

double offsetOfRow(int r)
{
    return kRowStep * r - kRowHalf;
}

// Median of segment means and the share of segments above the strength floor, per row.
void rowProfile(const cv::Mat &strength, std::vector<double> &response, std::vector<double> &support)
{
    const int C = strength.cols;
    response.assign(size_t(strength.rows), 0.0);
    support.assign(size_t(strength.rows), 0.0);
    // Columns are shared out so that segment sizes differ by at most one: 43 columns give three
    // segments of 6 and five of 5.
    std::array<int, kSegments + 1> bounds{};
    for (int s = 0; s < kSegments; ++s)
        bounds[size_t(s) + 1] = bounds[size_t(s)] + C / kSegments + (s < C % kSegments ? 1 : 0);
    for (int r = 0; r < strength.rows; ++r) {
        const float *p = strength.ptr<float>(r);
        std::array<double, kSegments> means{};
        int above = 0;
        for (int s = 0; s < kSegments; ++s) {
            double sum = 0.0;
            for (int j = bounds[size_t(s)]; j < bounds[size_t(s) + 1]; ++j)
                sum += p[j];
            const int n = bounds[size_t(s) + 1] - bounds[size_t(s)];
            means[size_t(s)] = n > 0 ? sum / n : 0.0;
            above += means[size_t(s)] > kMinStrength;
        }
        std::sort(means.begin(), means.end());
        // The median of eight is the mean of the fourth and fifth. A few segments with glare or a
        // crossing edge therefore cannot make a row strong, nor can a short gap make it weak.
        response[size_t(r)] = 0.5 * (means[3] + means[4]);
        support[size_t(r)] = above * 0.125;
    }
}

std::vector<Peak> peaks(const std::vector<double> &response, const std::vector<double> &support)
{
    const int last = int(response.size()) - 1;
    std::vector<std::vector<int>> groups;
    for (int r = 0; r <= last; ++r) {
        const double v = response[size_t(r)];
        // Equality counts as a peak, so every row of a plateau qualifies and is merged below. The
        // end rows are compared with their one neighbour.
        const bool peak = (r == 0 || v >= response[size_t(r) - 1]) && (r == last || v >= response[size_t(r) + 1])
                          && v > kMinStrength && support[size_t(r)] >= kMinSupport;
        if (!peak)
            continue;
        // The gap is measured from the group's last row, so a chain of close peaks can grow wider
        // than 1 px in total.
        if (!groups.empty() && offsetOfRow(r) - offsetOfRow(groups.back().back()) <= kMergeGap)
            groups.back().push_back(r);
        else
            groups.push_back({r});
    }
    std::vector<Peak> out;
    for (const auto &g : groups) {
        Peak p;
        if (g.size() == 1) {
            const int r = g.front();
            double delta = 0.0;
            if (r > 0 && r < last) {
                const double a = response[size_t(r) - 1], b = response[size_t(r)], c = response[size_t(r) + 1];
                const double kappa = a - 2 * b + c;
                // A parabola through the row and its neighbours gives the position between rows.
                // For 0.3, 0.5, 0.4 kappa is -0.3 and delta 0.17 rows, a shift of 0.04 px. A
                // nearly flat top keeps the row itself.
                if (kappa < -1e-8)
                    delta = std::clamp((a - c) * 0.5 / kappa, -0.5, 0.5);
            }
            p.position = offsetOfRow(r) + kRowStep * delta;
            p.strength = response[size_t(r)];
            p.support = support[size_t(r)];
        } else {
            double weight = 0.0, sum = 0.0;
            // A merged group takes its lowest support and highest strength. The start value of 1
            // is the largest support possible.
            p.support = 1.0;
            for (int r : g) {
                const double w = response[size_t(r)];
                weight += w;
                sum += w * offsetOfRow(r);
                p.strength = std::max(p.strength, w);
                p.support = std::min(p.support, support[size_t(r)]);
            }
            // The weight cannot be zero, because every grouped row exceeded the strength floor.
            p.position = sum / weight;
        }
        out.push_back(p);
    }
    return out;
}

// Where the region's mask ends along the normal, median over the columns; nothing when
// too few columns show an end inside the grid.
std::optional<double> visibleOutline(const cv::Mat &mask, const SampleGrid &grid, int sign)
{
    // Samples off the canvas read 0 and count as not covered. The threshold of 127 puts the mask's
    // end where interpolation is about half way between 0 and 255.
    const cv::Mat m = sampleGrid(mask, grid);
    const int rows = m.rows, C = m.cols;
    std::vector<double> positions;
    for (int j = 0; j < C; ++j) {
        int found = -1;
        if (sign > 0) {
            for (int r = rows - 1; r >= 0 && found < 0; --r)
                if (m.at<uchar>(r, j) > 127)
                    found = r;
        } else {
            for (int r = 0; r < rows && found < 0; ++r)
                if (m.at<uchar>(r, j) > 127)
                    found = r;
        }
        // Each column is scanned from its outer end inwards. A mask that still covers the
        // outermost row has no end within the grid, so that column gives no position.
        const int outermost = sign > 0 ? rows - 1 : 0;
        // The end lies half way between the last covered row and the next one outwards: with sign
        // +1 and row 140 found, offsets 3.0 and 3.25 give 3.125.
        if (found >= 0 && found != outermost)
            positions.push_back(0.5 * (offsetOfRow(found) + offsetOfRow(found + sign)));
    }
    if (double(positions.size()) < kMinOutlineColumns * C)
        return std::nullopt;
    return quantile(positions, 0.5);
}

} // namespace

// The outer contour with the largest area, or an empty vector for an empty mask; the first one
// found wins a tie.
std::vector<cv::Point> contour(const cv::Mat &mask, int method)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, method);
    const std::vector<cv::Point> *best = nullptr;
    // Starts below zero so that a contour of zero area, such as a single pixel, can still be
    // chosen.
    double bestArea = -1.0;
    for (const auto &c : contours) {
        const double a = cv::contourArea(c);
        if (a > bestArea) {
            bestArea = a;
            best = &c;
        }
    }
    return best ? *best : std::vector<cv::Point>{};
}

SampleGrid makeSampleGrid(int rows, int columns)
{
    // The four float maps are allocated but not initialised, so the caller must fill every cell.
    // The empty fixed maps mark a grid whose positions are not yet converted.
    return {cv::Mat(rows, columns, CV_32F), cv::Mat(rows, columns, CV_32F), cv::Mat(rows, columns, CV_32F),
            cv::Mat(rows, columns, CV_32F), cv::Mat(), cv::Mat()};
}

// Rounds positions to 1/32 px: 10.4 becomes 10 + 13/32. Later changes to x or y do not reach the
// fixed maps, so call it once both are complete.
void fixSamplePositions(SampleGrid &grid)
{
    cv::convertMaps(grid.x, grid.y, grid.fixed_xy, grid.fixed_fraction, CV_16SC2);
}

cv::Mat sampleGrid(const cv::Mat &image, const SampleGrid &grid)
{
    cv::Mat out;
    if (!grid.fixed_xy.empty())
        cv::remap(image, out, grid.fixed_xy, grid.fixed_fraction, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                  cv::Scalar::all(0));
    else
        cv::remap(image, out, grid.x, grid.y, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return out;
}

namespace {

// remap's bilinear weights with fixed-point positions: 1/32 px steps, products of
// multiples of 1/32, all exact in float.
struct BilinearWeights
{
    // Indexed by 32 * y fraction + x fraction, with weights in the order upper left, upper right,
    // lower left, lower right. Fractions x 8/32 and y 16/32 give entry 520: 0.375, 0.125, 0.375,
    // 0.125.
    std::array<std::array<float, 4>, 32 * 32> w;

    BilinearWeights()
    {
        for (int i = 0; i < 32; ++i)
            for (int j = 0; j < 32; ++j) {
                const float fy = float(i) * (1.f / 32), fx = float(j) * (1.f / 32);
                w[size_t(i * 32 + j)] = {(1.f - fy) * (1.f - fx), (1.f - fy) * fx, fy * (1.f - fx),
                                         fy * fx};
            }
    }
};

} // namespace

#if defined(__SSE2__)
namespace {

// Two neighbouring floats at p and two at q: (p[0], p[1], q[0], q[1]).
__m128 twoPairs(const float *p, const float *q)
{
    // The doubles merely carry eight bytes each; no arithmetic is done on them. memcpy allows any
    // alignment.
    double lo, hi;
    std::memcpy(&lo, p, sizeof lo);
    std::memcpy(&hi, q, sizeof hi);
    return _mm_castpd_ps(_mm_set_pd(hi, lo));
}

// One image at four samples inside it, each as the scalar sum: the same bits.
__m128 fourSamples(const float *I, const std::array<size_t, 4> &at, size_t step, const __m128 w[4])
{
    const __m128 top01 = twoPairs(I + at[0], I + at[1]), top23 = twoPairs(I + at[2], I + at[3]);
    const __m128 low01 = twoPairs(I + at[0] + step, I + at[1] + step);
    const __m128 low23 = twoPairs(I + at[2] + step, I + at[3] + step);
    // Even lanes hold the left neighbours and odd lanes the right ones, so each vector ends up
    // with the same neighbour of all four samples.
    const __m128 t0 = _mm_shuffle_ps(top01, top23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 t1 = _mm_shuffle_ps(top01, top23, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 b0 = _mm_shuffle_ps(low01, low23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 b1 = _mm_shuffle_ps(low01, low23, _MM_SHUFFLE(3, 1, 3, 1));
    // The additions keep the scalar order, since float sums change with grouping.
    return _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(t0, w[0]), _mm_mul_ps(t1, w[1])), _mm_mul_ps(b0, w[2])),
        _mm_mul_ps(b1, w[3]));
}

} // namespace
#endif

// Samples two images at the same positions in one pass, which saves working out indices and
// weights twice. The grid must already have its fixed maps.
void sampleGridPair(const cv::Mat &a, const cv::Mat &b, const SampleGrid &grid, cv::Mat &outA,
                    cv::Mat &outB)
{
    // Equal size and step let one index address both images.
    CV_Assert(a.type() == CV_32F && b.type() == CV_32F && a.size() == b.size() &&
              a.step == b.step && !grid.fixed_xy.empty());
    static const BilinearWeights weights;
    const int W = a.cols, H = a.rows;
    const size_t step = a.step / sizeof(float);
    const float *A = a.ptr<float>(), *B = b.ptr<float>();
    // create keeps a buffer that already has the right size and type, so a caller looping over
    // views reuses its outputs.
    outA.create(grid.fixed_xy.size(), CV_32F);
    outB.create(grid.fixed_xy.size(), CV_32F);
    const auto inside = [&](int sx, int sy) {
        // The unsigned comparison also rejects negative values. The limit is W - 1 because the
        // right neighbour is read too: with W = 100, columns 0 to 98 pass.
        return unsigned(sx) < unsigned(W - 1) && unsigned(sy) < unsigned(H - 1);
    };
    for (int r = 0; r < grid.fixed_xy.rows; ++r) {
        const short *xy = grid.fixed_xy.ptr<short>(r);
        const ushort *fraction = grid.fixed_fraction.ptr<ushort>(r);
        float *pa = outA.ptr<float>(r), *pb = outB.ptr<float>(r);
        const int columns = grid.fixed_xy.cols;
        const auto one = [&](int j) {
            const int sx = xy[2 * j], sy = xy[2 * j + 1];
            const std::array<float, 4> &w = weights.w[fraction[j] & (32 * 32 - 1)];
            // The sum in remap's own order, so that every value is the same to the bit.
            if (inside(sx, sy)) {
                const size_t at = size_t(sy) * step + size_t(sx);
                pa[j] =
                    A[at] * w[0] + A[at + 1] * w[1] + A[at + step] * w[2] + A[at + step + 1] * w[3];
                pb[j] =
                    B[at] * w[0] + B[at + 1] * w[1] + B[at + step] * w[2] + B[at + step + 1] * w[3];
            } else if (sx >= W || sx + 1 < 0 || sy >= H || sy + 1 < 0) {
                // All four neighbours lie outside the image, where the border value is 0.
                pa[j] = 0.0f;
                pb[j] = 0.0f;
            } else {
                // The sample straddles the border, and neighbours outside count as 0. For sy = -1
                // the unsigned row0 wraps round, but it is not read, and row1 comes back to 0.
                const bool x0 = sx >= 0, x1 = sx + 1 < W, y0 = sy >= 0, y1 = sy + 1 < H;
                const size_t row0 = size_t(sy) * step, row1 = row0 + step;
                const auto at = [&](const float *I, bool inX, bool inY, size_t row, int x) {
                    return inX && inY ? I[row + size_t(x)] : 0.0f;
                };
                pa[j] = at(A, x0, y0, row0, sx) * w[0] + at(A, x1, y0, row0, sx + 1) * w[1] +
                        at(A, x0, y1, row1, sx) * w[2] + at(A, x1, y1, row1, sx + 1) * w[3];
                pb[j] = at(B, x0, y0, row0, sx) * w[0] + at(B, x1, y0, row0, sx + 1) * w[1] +
                        at(B, x0, y1, row1, sx) * w[2] + at(B, x1, y1, row1, sx + 1) * w[3];
            }
        };
        int j = 0;
#if defined(__SSE2__)
        // Four samples at a time where all four lie inside, lane by lane the sum above.
        for (; j + 4 <= columns; j += 4) {
            std::array<size_t, 4> at{};
            bool all = true;
            for (int k = 0; k < 4; ++k) {
                const int sx = xy[2 * (j + k)], sy = xy[2 * (j + k) + 1];
                all = all && inside(sx, sy);
                // Computed even for a sample outside, where it may wrap; it is used only once all
                // four are known to be inside.
                at[size_t(k)] = size_t(sy) * step + size_t(sx);
            }
            if (!all) {
                for (int k = 0; k < 4; ++k)
                    one(j + k);
                continue;
            }
            __m128 w[4];
            for (int k = 0; k < 4; ++k)
                w[k] = _mm_loadu_ps(weights.w[fraction[j + k] & (32 * 32 - 1)].data());
            // Before the transpose each vector holds one sample's four weights; afterwards each
            // holds one neighbour's weight for all four samples.
            _MM_TRANSPOSE4_PS(w[0], w[1], w[2], w[3]);
            _mm_storeu_ps(pa + j, fourSamples(A, at, step, w));
            _mm_storeu_ps(pb + j, fourSamples(B, at, step, w));
        }
#endif
        // The last columns that do not fill a group of four, or the whole row without SSE2.
        for (; j < columns; ++j)
            one(j);
    }
}

namespace {

// One row of the gradient along the normal, g, each product rounded to float before the sum.
// Four samples at a time where the processor has them: the same operations, the same bits.
void rowGradient(const float *px, const float *py, const float *nx, const float *ny, float *pg,
                 int n)
{
    int j = 0;
#if defined(__SSE2__)
    for (; j + 4 <= n; j += 4)
        _mm_storeu_ps(pg + j, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(px + j), _mm_loadu_ps(nx + j)),
                                         _mm_mul_ps(_mm_loadu_ps(py + j), _mm_loadu_ps(ny + j))));
#endif
    for (; j < n; ++j) {
        const float along = px[j] * nx[j];
        const float across = py[j] * ny[j];
        pg[j] = along + across;
    }
}

// One row of the strength |g| (|g| / (|(gx, gy)| + 1e-6))^2 in double, stored as float; 0
// where a polarity is given and g does not have it (g * polarity <= 0), without working out
// the square root and division it would not keep. Two samples at a time where the processor
// has them: the same operations, the same bits.
void rowStrength(const float *px, const float *py, const float *pg, float *ps, int n, int polarity)
{
    int j = 0;
#if defined(__SSE2__)
    const __m128d tiny = _mm_set1_pd(1e-6), sign = _mm_set1_pd(-0.0);
    const __m128 along = _mm_set1_ps(float(polarity)), zero = _mm_setzero_ps();
    for (; j + 4 <= n; j += 4) {
        const __m128 gf = _mm_loadu_ps(pg + j);
        // g * polarity is exact in float as in double.
        const __m128 dropped = polarity != 0 ? _mm_cmple_ps(_mm_mul_ps(gf, along), zero) : zero;
        if (_mm_movemask_ps(dropped) == 0xf) {
            _mm_storeu_ps(ps + j, zero);
            continue;
        }
        const __m128 x = _mm_loadu_ps(px + j), y = _mm_loadu_ps(py + j);
        __m128 halves[2];
        for (int h = 0; h < 2; ++h) {
            const __m128d v = _mm_cvtps_pd(h ? _mm_movehl_ps(gf, gf) : gf);
            const __m128d dx = _mm_cvtps_pd(h ? _mm_movehl_ps(x, x) : x);
            const __m128d dy = _mm_cvtps_pd(h ? _mm_movehl_ps(y, y) : y);
            const __m128d m =
                _mm_add_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy))), tiny);
            // Clearing the sign bit gives the absolute value.
            const __m128d a = _mm_andnot_pd(sign, v);
            const __m128d c = _mm_div_pd(a, m);
            halves[h] = _mm_cvtpd_ps(_mm_mul_pd(_mm_mul_pd(a, c), c));
        }
        // Lanes of the wrong polarity become 0 here, as a group may mix kept and dropped samples.
        _mm_storeu_ps(ps + j, _mm_andnot_ps(dropped, _mm_movelh_ps(halves[0], halves[1])));
    }
#endif
    for (; j < n; ++j) {
        const double value = pg[j];
        if (polarity != 0 && value * polarity <= 0) {
            ps[j] = 0.0f;
            continue;
        }
        // The squared cosine damps edges that run askew: gradient (3, 4) on normal (1, 0) gives 3
        // * 0.6 * 0.6 = 1.08, but a full 5 when the normal points along it. The small term avoids
        // 0 / 0 where the image is flat.
        const double m = std::sqrt(double(px[j]) * px[j] + double(py[j]) * py[j]) + 1e-6;
        const double c = std::abs(value) / m;
        ps[j] = float(std::abs(value) * c * c);
    }
}

} // namespace

// Returns one strength map per view, scaled to that view's own contrast. rows names the grid rows
// that vote on the edge's direction from dark to bright; an empty list keeps both directions.
std::array<cv::Mat, 2> directionalEdgeResponse(const ViewGradients &gradients, const SampleGrid &given,
                                               const std::vector<int> &rows)
{
    // The copy shares the float maps, but fixed maps made here stay local and the caller's grid
    // remains unconverted.
    SampleGrid grid = given;
    if (grid.fixed_xy.empty())
        fixSamplePositions(grid);
    std::array<cv::Mat, 2> out;
    cv::Mat gx, gy;
    for (size_t v = 0; v < 2; ++v) {
        sampleGridPair(gradients[v].gx, gradients[v].gy, grid, gx, gy);
        // The gradient along the normal; its strength once the polarity is known.
        cv::Mat g(gx.size(), CV_32F), s(gx.size(), CV_32F);
        for (int r = 0; r < g.rows; ++r)
            rowGradient(gx.ptr<float>(r), gy.ptr<float>(r), grid.normal_x.ptr<float>(r),
                        grid.normal_y.ptr<float>(r), g.ptr<float>(r), g.cols);
        // Decided for each view separately, as the same edge may brighten in one and darken in the
        // other. Zero means undecided and drops nothing.
        int polarity = 0;
        if (!rows.empty()) {
            std::vector<double> collected;
            for (int j = 0; j < g.cols; ++j) {
                double best = 0.0;
                for (int r : rows) {
                    const double value = g.at<float>(r, j);
                    if (std::abs(value) > std::abs(best))
                        best = value;
                }
                if (std::abs(best) > kMinPolarityGradient)
                    collected.push_back(best);
            }
            // At least half the columns need a clear gradient, and 65 % of those must share the
            // median's sign. With 100 columns, 60 clear and 45 of them positive, 0.75 passes and
            // the polarity is 1.
            if (double(collected.size()) >= g.cols * 0.5) {
                const double median = quantile(collected, 0.5);
                const int c = median > 0 ? 1 : median < 0 ? -1 : 0;
                const auto agree = std::count_if(collected.begin(), collected.end(), [&](double x) { return c * x > 0; });
                if (c != 0 && double(agree) / double(collected.size()) >= kPolarityShare)
                    polarity = c;
            }
        }
        // The opposite edges are zero; the normaliser is taken from all the values.
        std::vector<float> all;
        all.reserve(s.total());
        for (int r = 0; r < s.rows; ++r) {
            float *ps = s.ptr<float>(r);
            rowStrength(gx.ptr<float>(r), gy.ptr<float>(r), g.ptr<float>(r), ps, s.cols, polarity);
            all.insert(all.end(), ps, ps + s.cols);
        }
        // The floor keeps a view with hardly any edges from having its noise scaled up: with a
        // 95th percentile of 2, values are still divided by 5.
        s /= std::max(quantile(std::move(all), 0.95), kMinNormaliser);
        out[v] = s;
    }
    return out;
}

// middle, normal and along are in canvas pixels, and sign says which way along the normal is
// outwards. With sideMasked the edge nearest the expected line is wanted; without it the best
// score, checked against the region masks. When nothing is found, the result's point is middle.
SideEdge findSideEdge(const ViewGradients &gradients, const cv::Point2d &middle, const cv::Point2d &normal,
                      const cv::Point2d &along, double length, bool sideMasked, const std::vector<cv::Mat> &sideMasks,
                      const std::array<cv::Mat, 2> &masks, int sign)
{
    SideEdge empty;
    empty.point = middle;
    // About one column per pixel of length, but at least 40, so the segments are never empty and C
    // - 1 is never zero.
    const int C = std::max(int(length), kMinColumns);
    SampleGrid grid = makeSampleGrid(kSideRows, C);
    // Each column's step along the side and each row's point on the normal worked out once.
    std::vector<cv::Point2d> step(static_cast<size_t>(C));
    for (int j = 0; j < C; ++j)
        step[size_t(j)] = along * (j * kCovered * length / (C - 1) - 0.5 * kCovered * length);
    for (int r = 0; r < kSideRows; ++r) {
        const cv::Point2d row = middle + normal * offsetOfRow(r);
        float *px = grid.x.ptr<float>(r), *py = grid.y.ptr<float>(r);
        for (int j = 0; j < C; ++j) {
            const cv::Point2d p = row + step[size_t(j)];
            px[j] = float(p.x);
            py[j] = float(p.y);
        }
    }
    grid.normal_x.setTo(normal.x);
    grid.normal_y.setTo(normal.y);
    // Must follow the filling of x and y; the gradients and all masks are then sampled at
    // identical positions.
    fixSamplePositions(grid);
    // Rows within 8 px of the line, 96 to 160, vote on polarity, so a strong edge farther off
    // cannot set it.
    std::vector<int> core;
    for (int r = 0; r < kSideRows; ++r)
        if (std::abs(offsetOfRow(r)) <= kCoreHalf)
            core.push_back(r);
    std::array<cv::Mat, 2> S = directionalEdgeResponse(gradients, grid, core);
    if (sideMasked)
        for (const cv::Mat &distance : sideMasks) {
            // Samples whose distance value is below 3 are cleared in both views, including those
            // off the canvas, which read 0. This comes after normalising, so it does not change
            // the scale of what remains.
            const cv::Mat inside = sampleGrid(distance, grid) < kWallInside;
            S[0].setTo(0, inside);
            S[1].setTo(0, inside);
        }
    std::array<std::vector<Peak>, 2> found;
    for (size_t v = 0; v < 2; ++v) {
        std::vector<double> response, support;
        rowProfile(S[v], response, support);
        found[v] = peaks(response, support);
    }
    std::vector<Pair> pairs;
    for (const Peak &a : found[0])
        for (const Peak &b : found[1]) {
            const double d = std::abs(a.position - b.position), mu = 0.5 * (a.position + b.position);
            // Falls with the distance between the two peaks and slightly with that from the line.
            // Positions 4 and 5 with strengths 0.8 and 0.5 give exp(-0.255 - 0.017) * 0.632, about
            // 0.48.
            const double score = std::exp(-0.5 * (d / kPairWidth) * (d / kPairWidth)
                                          - std::abs(mu) * kOffsetPenaltyPerMm * kCanvasMmPerPx)
                                 * std::sqrt(a.strength * b.strength);
            pairs.push_back({&a, &b, d, mu, score, std::min(a.support, b.support)});
        }
    if (pairs.empty())
        return empty;
    const Pair *chosen = nullptr;
    if (!sideMasked) {
        // There is no floor here, so a pair whose peaks lie far apart can be chosen with a
        // confidence near zero.
        for (const Pair &p : pairs)
            if (!chosen || p.score > chosen->score)
                chosen = &p;
    } else {
        // Above the floor the distance from the line decides, and the score only breaks an exact
        // tie.
        for (const Pair &p : pairs) {
            if (!(p.score > kMinStrength))
                continue;
            if (!chosen || std::abs(p.mu) < std::abs(chosen->mu)
                || (std::abs(p.mu) == std::abs(chosen->mu) && p.score > chosen->score))
                chosen = &p;
        }
        if (!chosen)
            return empty;
    }
    const char *label = kSourcePlaneEdgePair;
    if (!sideMasked) {
        // Each peak is compared with the mask outline of its own view, so the check needs an
        // outline from both.
        const std::optional<double> o0 = visibleOutline(masks[0], grid, sign);
        const std::optional<double> o1 = visibleOutline(masks[1], grid, sign);
        if (o0 && o1) {
            const Pair *outline = nullptr;
            double outlineDistance = 0.0;
            bool anyNear = false;
            for (const Pair &p : pairs) {
                const double d0 = std::abs(p.a->position - *o0), d1 = std::abs(p.b->position - *o1);
                if (d0 > kOutlineReach || d1 > kOutlineReach)
                    continue;
                // Set before the disparity test: a near pair whose peaks disagree still rules out
                // the unresolved result below.
                anyNear = true;
                if (p.d > kPairWidth)
                    continue;
                if (!outline || d0 + d1 < outlineDistance || (d0 + d1 == outlineDistance && p.score > outline->score)) {
                    outline = &p;
                    outlineDistance = d0 + d1;
                }
            }
            // A pair on the outline replaces the best-scoring one whatever its score, so a
            // stronger line inside the face does not win.
            if (outline) {
                chosen = outline;
                label = kSourceForegroundOutline;
            } else if (!anyNear && std::abs(*o0 - *o1) <= kPairWidth
                       && (*o0 - chosen->a->position) * sign > kOutlineReach
                       && (*o1 - chosen->b->position) * sign > kOutlineReach) {
                // Both masks end at about the same place, no pair is near it, and the chosen edge
                // lies well inside. With sign +1, outlines 10 and 10.5 and peaks 4 and 4.2 give 6
                // and 6.3 px, both over 2, so no edge is claimed.
                SideEdge unresolved = empty;
                unresolved.unresolved = true;
                unresolved.source = kSourceUnresolved;
                return unresolved;
            }
        }
    }
    SideEdge out;
    // The point stays in canvas pixels, while disparity and offsets are in millimetres: peaks at 4
    // and 5 move it by 4.5 px and give offsets 1.0 and 1.25 mm and a disparity of 0.25 mm.
    out.point = middle + normal * chosen->mu;
    out.confidence = chosen->score;
    out.support = chosen->support;
    out.disparity = kCanvasMmPerPx * chosen->d;
    out.offset0 = kCanvasMmPerPx * chosen->a->position;
    out.offset1 = kCanvasMmPerPx * chosen->b->position;
    out.source = label;
    return out;
}

} // namespace fenrik::sf::detail
