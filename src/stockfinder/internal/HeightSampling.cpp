#include "HeightSampling.h"

#include "Geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>

namespace fenrik::sf::detail {

namespace {

constexpr double kMinOverlap = 0.05;
constexpr int kFineHalfWindow = 15; // tenths: 1.5 mm either side
constexpr int kFineEdge = 2;
constexpr int kMaxMinima = 3;

// Rounding of the sizes below: halves to even, as the default rounding mode does.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}


cv::Matx33d rescaled(const cv::Matx33d &H, double scale)
{
    if (scale == 1.0)
        return H;
    const cv::Matx33d S(scale, 0, 0, 0, scale, 0, 0, 0, 1);
    const cv::Matx33d Si(1.0 / scale, 0, 0, 0, 1.0 / scale, 0, 0, 0, 1);
    return S * H * Si;
}

// A box whose corners all map to the same side of the plane's horizon maps inside their
// bounds (a homography holds its sign only up to scale).
bool positiveDepth(const cv::Matx33d &H, const cv::Rect &box)
{
    int positive = 0, negative = 0;
    for (const cv::Point &p : {box.tl(), cv::Point(box.x + box.width, box.y), box.br(), cv::Point(box.x, box.y + box.height)}) {
        const double w = H(2, 0) * p.x + H(2, 1) * p.y + H(2, 2);
        positive += w > 0.0;
        negative += w < 0.0;
    }
    return positive == 4 || negative == 4;
}

HeightSample failed(double h, double iou = 0.0, double overlap = 0.0)
{
    return {h, kNoOverlapScore, iou, overlap, -1.0};
}

} // namespace

cv::Mat erodeSquare(const cv::Mat &mask, int size)
{
    const int k = std::max(size, 1) | 1;
    cv::Mat out;
    cv::erode(mask, out, cv::Mat::ones(k, k, CV_8U), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
              cv::morphologyDefaultBorderValue());
    return out;
}

cv::Matx33d heightHomography(const Model &model, double heightMm)
{
    const double z = signedZ(model, heightMm);
    return planeToImage(model, 1, z) * planeToImage(model, 0, z).inv(cv::DECOMP_LU);
}

namespace {

// Pixels set in both masks of one size.
int countBoth(const cv::Mat &a, const cv::Mat &b)
{
    int n = 0;
    for (int r = 0; r < a.rows; ++r) {
        const uchar *pa = a.ptr<uchar>(r), *pb = b.ptr<uchar>(r);
        for (int c = 0; c < a.cols; ++c)
            n += (pa[c] != 0) & (pb[c] != 0);
    }
    return n;
}

// The window the correlation reads around view 1's mask box, and that mask's interior
// eroded there. Both depend only on the mask and the scale: a search makes them once.
struct CorrelationWindow {
    cv::Rect window;
    cv::Mat interior; // m1(window) eroded by the correlation's kernel
};

int correlationKernel(double scale)
{
    return roundEven(11.0 * scale);
}

CorrelationWindow correlationWindow(const cv::Mat &m1, const cv::Rect &box, double scale)
{
    CorrelationWindow out;
    if (box.empty())
        return out;
    const int margin = std::max(roundEven(11.0 * scale), 2);
    out.window = cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin)
                 & cv::Rect(0, 0, m1.cols, m1.rows);
    out.interior = erodeSquare(m1(out.window), correlationKernel(scale));
    return out;
}

// Sums of a, b, a², b² and ab per channel over the set pixels of v, a warped into v's frame
// and b read from t1 at origin; pixel after pixel, so the sums do not depend on the worker
// count. The channel count is a template argument where it is known, so the sums stay in
// registers.
template <int Channels>
void channelSums(const cv::Mat &v, const cv::Mat &a, const cv::Mat &t1, cv::Point origin, double *sums)
{
    // Channels in pairs, one per lane: packed adds keep every channel's summing order.
    typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
    constexpr int P = (Channels + 1) / 2;
    Pair sa[P] = {}, sb[P] = {}, saa[P] = {}, sbb[P] = {}, sab[P] = {};
    for (int r = 0; r < v.rows; ++r) {
        const uchar *pv = v.ptr<uchar>(r);
        const float *pa = a.ptr<float>(r);
        const float *pb = t1.ptr<float>(origin.y + r) + size_t(origin.x) * size_t(Channels);
        for (int c = 0; c < v.cols; ++c) {
            if (!pv[c])
                continue;
            const float *qa = pa + c * Channels, *qb = pb + c * Channels;
            for (int p = 0; p < P; ++p) {
                const bool two = 2 * p + 1 < Channels;
                const Pair x = {double(qa[2 * p]), two ? double(qa[2 * p + 1]) : 0.0};
                const Pair y = {double(qb[2 * p]), two ? double(qb[2 * p + 1]) : 0.0};
                sa[p] += x;
                sb[p] += y;
                saa[p] += x * x;
                sbb[p] += y * y;
                sab[p] += x * y;
            }
        }
    }
    for (int ch = 0; ch < Channels; ++ch) {
        const int p = ch / 2, l = ch % 2;
        sums[5 * ch] = sa[p][l];
        sums[5 * ch + 1] = sb[p][l];
        sums[5 * ch + 2] = saa[p][l];
        sums[5 * ch + 3] = sbb[p][l];
        sums[5 * ch + 4] = sab[p][l];
    }
}

// The general form for any channel count, one channel at a time over the pixels.
void channelSumsAny(const cv::Mat &v, const cv::Mat &a, const cv::Mat &t1, cv::Point origin, int channels,
                    double *sums)
{
    std::fill(sums, sums + 5 * channels, 0.0);
    for (int r = 0; r < v.rows; ++r) {
        const uchar *pv = v.ptr<uchar>(r);
        const float *pa = a.ptr<float>(r);
        const float *pb = t1.ptr<float>(origin.y + r) + size_t(origin.x) * size_t(channels);
        for (int c = 0; c < v.cols; ++c) {
            if (!pv[c])
                continue;
            for (int ch = 0; ch < channels; ++ch) {
                const double x = pa[c * channels + ch], y = pb[c * channels + ch];
                double *s = sums + 5 * ch;
                s[0] += x;
                s[1] += y;
                s[2] += x * x;
                s[3] += y * y;
                s[4] += x * y;
            }
        }
    }
}

// cw: the window and eroded interior of m1, as correlationWindow makes them.
double windowedMaskedCorrelation(const cv::Mat &t0, const cv::Mat &t1, const cv::Mat &m0, const cv::Mat &m1,
                                 const CorrelationWindow &cw, const cv::Matx33d &H, double scale)
{
    if (cw.window.empty() || t0.empty() || t1.empty() || t1.size() != m1.size() || t0.type() != t1.type()
        || t0.depth() != CV_32F)
        return -1.0;
    const cv::Rect &window = cw.window;
    const cv::Matx33d G = cv::Matx33d(1, 0, -window.x, 0, 1, -window.y, 0, 0, 1) * H;
    const cv::Mat shared = erodeSquare(warp(m0, G, window.size(), true), correlationKernel(scale)) & cw.interior;
    const int n = cv::countNonZero(shared);
    if (n < std::max(int(300.0 * scale * scale), 16))
        return -1.0;
    // Only the shared pixels are read: the texture is warped over their box alone, which
    // off the best height is a small part of the window.
    const cv::Rect used = cv::boundingRect(shared);
    const cv::Mat v = shared(used);
    const cv::Mat a = warp(t0, cv::Matx33d(1, 0, -used.x, 0, 1, -used.y, 0, 0, 1) * G, used.size(), false);

    const int channels = t0.channels();
    std::vector<double> sums(size_t(5 * channels), 0.0);
    const cv::Point origin(window.x + used.x, window.y + used.y);
    if (channels == 5)
        channelSums<5>(v, a, t1, origin, sums.data());
    else if (channels == 3)
        channelSums<3>(v, a, t1, origin, sums.data());
    else
        channelSumsAny(v, a, t1, origin, channels, sums.data());
    double weighted = 0.0, weights = 0.0;
    for (size_t ch = 0; ch < size_t(channels); ++ch) {
        const double *s = sums.data() + 5 * ch;
        const double devA = std::sqrt(std::max(s[2] - s[0] * s[0] / n, 0.0));
        const double devB = std::sqrt(std::max(s[3] - s[1] * s[1] / n, 0.0));
        if (devA < 1e-6 || devB < 1e-6)
            continue;
        const double r = (s[4] - s[0] * s[1] / n) / (devA * devB);
        const double w = std::sqrt(devA * devB);
        weighted += w * r;
        weights += w;
    }
    return weights > 0.0 ? weighted / weights : -1.0;
}

int overlapKernel(double scale)
{
    return roundEven(5.0 * scale);
}

// Band kept around a mask box when it is eroded in a window: wider than the kernel's reach,
// so that the window's edge, where it is not the image's, meets only zeros.
int overlapMargin(double scale)
{
    return (std::max(overlapKernel(scale), 1) | 1) / 2 + 2;
}

// View 1's mask eroded over its box and margin, with its count: the same at every trial.
struct ErodedTarget {
    double scale = 0.0;
    cv::Rect rect;
    cv::Mat eroded;
    double count = 0.0;
    CorrelationWindow correlation;
};

// A region's masks at both scales with their bounding boxes. A search scores one pair at
// many heights: scanning image-sized masks for their boxes at every trial cost more than
// the trials themselves. As the view-1 region it also keeps what each trial would make
// again from its masks alone.
struct Boxed {
    cv::Mat mask[2];         // full, half
    cv::Mat texture_mask[2]; // what the correlation reads: the interior, or the mask itself
    cv::Rect box[2];
    cv::Rect texture_box[2];
    ErodedTarget target[2];

    // targetScales: the scales of the trials it is the view-1 region of.
    Boxed(const HeightRegion &r, std::initializer_list<double> targetScales)
    {
        mask[0] = r.mask;
        mask[1] = r.half_mask;
        texture_mask[0] = r.texture_mask.empty() ? r.mask : r.texture_mask;
        if (r.texture_mask.empty())
            texture_mask[1] = r.half_mask;
        else if (!r.half_mask.empty())
            cv::resize(r.texture_mask, texture_mask[1], r.half_mask.size(), 0, 0, cv::INTER_NEAREST);
        for (int i = 0; i < 2; ++i) {
            box[i] = mask[i].empty() ? cv::Rect() : cv::boundingRect(mask[i]);
            texture_box[i] = texture_mask[i].empty() ? cv::Rect() : cv::boundingRect(texture_mask[i]);
        }
        for (const double scale : targetScales) {
            const int at = scale == 1.0 ? 0 : 1;
            target[at] = erodedTarget(at, scale);
        }
    }

    ErodedTarget erodedTarget(int at, double scale) const
    {
        ErodedTarget t;
        t.scale = scale;
        if (mask[at].empty() || box[at].empty())
            return t;
        const int g = overlapMargin(scale);
        const cv::Rect &b = box[at];
        t.rect = cv::Rect(b.x - g, b.y - g, b.width + 2 * g, b.height + 2 * g) & cv::Rect(0, 0, mask[at].cols, mask[at].rows);
        t.eroded = erodeSquare(mask[at](t.rect), overlapKernel(scale));
        t.count = cv::countNonZero(t.eroded);
        if (!texture_mask[at].empty())
            t.correlation = correlationWindow(texture_mask[at], texture_box[at], scale);
        return t;
    }
};

HeightSample boxedHeightScore(const Model &model, const Boxed &first, const Boxed &second,
                              const std::array<cv::Mat, 2> &textures, double heightMm, double scale);

} // namespace

double scaledMaskedCorrelation(const cv::Mat &t0, const cv::Mat &t1, const cv::Mat &m0, const cv::Mat &m1,
                               const cv::Matx33d &H, double scale)
{
    if (m1.empty())
        return -1.0;
    return windowedMaskedCorrelation(t0, t1, m0, m1, correlationWindow(m1, cv::boundingRect(m1), scale), H, scale);
}

double maskedCorrelation(const std::array<cv::Mat, 2> &textures, const std::array<cv::Mat, 2> &masks,
                         const cv::Matx33d &H)
{
    return scaledMaskedCorrelation(textures[0], textures[1], masks[0], masks[1], H, 1.0);
}

HeightSample heightScore(const Model &model, const HeightRegion &first, const HeightRegion &second,
                         const std::array<cv::Mat, 2> &textures, double heightMm, double scale)
{
    return boxedHeightScore(model, Boxed(first, {}), Boxed(second, {scale}), textures, heightMm, scale);
}

namespace {

HeightSample boxedHeightScore(const Model &model, const Boxed &first, const Boxed &second,
                              const std::array<cv::Mat, 2> &textures, double heightMm, double scale)
{
    const cv::Matx33d H = rescaled(heightHomography(model, heightMm), scale);
    const int at = scale == 1.0 ? 0 : 1;
    const cv::Mat &m0 = first.mask[at];
    const cv::Mat &m1 = second.mask[at];
    if (m0.empty() || m1.empty())
        return failed(heightMm);
    const cv::Rect b0 = first.box[at], b1 = second.box[at];
    if (b0.empty() || b1.empty())
        return failed(heightMm);
    const std::vector<cv::Point2d> corners{{double(b0.x), double(b0.y)},
                                           {double(b0.x + b0.width), double(b0.y)},
                                           {double(b0.x + b0.width), double(b0.y + b0.height)},
                                           {double(b0.x), double(b0.y + b0.height)}};
    const std::vector<cv::Point2f> mapped = transform(corners, H);
    float minX = mapped[0].x, maxX = mapped[0].x, minY = mapped[0].y, maxY = mapped[0].y;
    for (const cv::Point2f &p : mapped) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // NaN corners (a plane seen edge-on) compare false everywhere: test the meeting instead.
    const bool meet = !(b1.x > maxX) && !(b1.y > maxY) && !(minX > b1.x + b1.width) && !(minY > b1.y + b1.height)
                      && std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY);
    if (!meet)
        return failed(heightMm);

    // Only the window around both boxes can hold mask pixels: warp and erode there. Its
    // margin keeps a zero band inside its edges, so the erosion there matches the whole
    // image's; where it meets the image edge, the edge does not erode either way. View 1's
    // mask eroded the same way over its own box and margin, inside the window, is made once.
    const ErodedTarget local = second.target[at].scale == scale ? ErodedTarget() : second.erodedTarget(at, scale);
    const ErodedTarget &target = second.target[at].scale == scale ? second.target[at] : local;
    const int k = overlapKernel(scale);
    const int grow = overlapMargin(scale);
    const cv::Rect frame(0, 0, m1.cols, m1.rows);
    const cv::Rect reach = b1 | cv::Rect(cv::Point(int(std::floor(std::max(minX, -1e6f))), int(std::floor(std::max(minY, -1e6f)))),
                                         cv::Point(int(std::ceil(std::min(maxX, 1e6f))) + 1, int(std::ceil(std::min(maxY, 1e6f))) + 1));
    const cv::Rect window = positiveDepth(H, b0)
                                ? cv::Rect(reach.x - grow, reach.y - grow, reach.width + 2 * grow, reach.height + 2 * grow) & frame
                                : frame;
    const cv::Matx33d G = cv::Matx33d(1, 0, -window.x, 0, 1, -window.y, 0, 0, 1) * H;
    const cv::Mat a = erodeSquare(warp(m0, G, window.size(), true), k);
    const double A = cv::countNonZero(a), B = target.count;
    const double I = countBoth(a(target.rect - window.tl()), target.eroded);
    const double overlap = I / std::max(std::min(A, B), 1.0);
    const double iou = I / std::max(A + B - I, 1.0);
    if (overlap < kMinOverlap)
        return failed(heightMm, iou, overlap);

    const double c = windowedMaskedCorrelation(textures[0], textures[1], first.texture_mask[at],
                                               second.texture_mask[at], target.correlation, H, scale);
    return {heightMm, 20.0 * (1.0 - c) + 3.0 * (1.0 - iou), iou, overlap, c};
}

// Trials are independent and each sums in its own fixed order, so scoring them side by
// side gives the same samples at any worker count.
std::vector<HeightSample> scoreAll(const Model &model, const Boxed &first, const Boxed &second,
                                   const std::array<cv::Mat, 2> &textures, const std::vector<double> &heightsMm,
                                   double scale)
{
    std::vector<HeightSample> out(heightsMm.size());
    cv::parallel_for_(cv::Range(0, int(heightsMm.size())), [&](const cv::Range &range) {
        for (int i = range.start; i < range.end; ++i)
            out[size_t(i)] = boxedHeightScore(model, first, second, textures, heightsMm[size_t(i)], scale);
    });
    return out;
}

} // namespace

std::array<cv::Mat, 2> halfTextures(const std::array<cv::Mat, 2> &textures, cv::Size halfSize)
{
    std::array<cv::Mat, 2> half;
    for (size_t v = 0; v < 2; ++v)
        if (!textures[v].empty() && !halfSize.empty())
            cv::resize(textures[v], half[v], halfSize, 0, 0, cv::INTER_AREA);
    return half;
}

HeightSample findHeight(const Model &model, const HeightRegion &firstRegion, const HeightRegion &secondRegion,
                        const std::array<cv::Mat, 2> &textures, std::vector<HeightSample> &samples)
{
    return findHeight(model, firstRegion, secondRegion, textures, halfTextures(textures, firstRegion.half_mask.size()),
                      samples);
}

HeightSample findHeight(const Model &model, const HeightRegion &firstRegion, const HeightRegion &secondRegion,
                        const std::array<cv::Mat, 2> &textures, const std::array<cv::Mat, 2> &half,
                        std::vector<HeightSample> &samples)
{
    const Boxed first(firstRegion, {}), second(secondRegion, {1.0, 0.5});
    const double z0 = model.calibration.plane_height_mm;
    const double lo = model.options.min_height_mm - z0;
    const double hi = model.options.max_height_mm - z0;
    // A hair of slack, so that range ends a rounding error off a tenth still count as one.
    const int kLo = int(std::ceil(10.0 * lo - 1e-9));
    const int kHi = int(std::floor(10.0 * hi + 1e-9));
    auto lower = [](const HeightSample &a, const HeightSample &b) { return a.score < b.score; };

    std::vector<double> offsets;
    for (int i = 0; lo + i <= hi + 1e-9; ++i)
        offsets.push_back(lo + i);
    auto heights = [&](const std::vector<double> &ds) {
        std::vector<double> out;
        for (const double d : ds)
            out.push_back(z0 + d);
        return out;
    };
    const std::vector<HeightSample> halfTrials = scoreAll(model, first, second, half, heights(offsets), 0.5);
    HeightSample halfBest = halfTrials.front();
    for (size_t i = 1; i < halfTrials.size(); ++i)
        if (lower(halfTrials[i], halfBest))
            halfBest = halfTrials[i];
    // The half pass gives up on pairs that cannot correlate at any height. Its coarser
    // erosion can leave a small interior too few pixels where the full resolution has
    // enough, so the full resolution at its best height confirms the verdict.
    if (halfBest.correlation <= -0.99
        && boxedHeightScore(model, first, second, textures, halfBest.height, 1.0).correlation <= -0.99)
        return halfBest;
    if (std::abs(offsets.back() - hi) > 1e-9)
        offsets.push_back(hi);

    std::map<int, HeightSample> table;
    const std::vector<HeightSample> coarse = scoreAll(model, first, second, textures, heights(offsets), 1.0);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const int key = roundEven(10.0 * offsets[i]);
        if (std::abs(key * 0.1 - offsets[i]) < 1e-8)
            table.emplace(key, coarse[i]);
    }
    const HeightSample best = *std::min_element(coarse.begin(), coarse.end(), lower);

    std::vector<size_t> minima;
    for (size_t i = 0; i < coarse.size(); ++i)
        if ((i == 0 || coarse[i - 1].score >= coarse[i].score)
            && (i + 1 == coarse.size() || coarse[i].score <= coarse[i + 1].score))
            minima.push_back(i);
    std::stable_sort(minima.begin(), minima.end(),
                     [&](size_t a, size_t b) { return coarse[a].score < coarse[b].score; });
    auto fill = [&](int from, int to) {
        std::vector<int> keys;
        std::vector<double> hs;
        for (int k = std::max(kLo, from); k <= std::min(kHi, to); ++k)
            if (table.find(k) == table.end()) {
                keys.push_back(k);
                hs.push_back(z0 + 0.1 * k);
            }
        const std::vector<HeightSample> scored = scoreAll(model, first, second, textures, hs, 1.0);
        for (size_t i = 0; i < keys.size(); ++i)
            table.emplace(keys[i], scored[i]);
    };
    const double limit = best.score + std::max(0.1 * std::abs(best.score), 0.1);
    for (size_t m = 0; m < std::min<size_t>(kMaxMinima, minima.size()); ++m) {
        const HeightSample &s = coarse[minima[m]];
        if (s.score > limit)
            continue;
        const int k0 = roundEven(10.0 * (s.height - z0));
        fill(k0 - kFineHalfWindow, k0 + kFineHalfWindow);
    }
    if (table.empty()) {
        samples = coarse;
        return best;
    }

    // Ascending keys: the first of equal scores is the lowest height.
    auto bestKey = [&] {
        auto b = table.begin();
        for (auto it = table.begin(); it != table.end(); ++it)
            if (it->second.score < b->second.score)
                b = it;
        return b->first;
    };
    int b = bestKey();
    int wLo = std::max(kLo, b - kFineHalfWindow), wHi = std::min(kHi, b + kFineHalfWindow);
    for (;;) {
        fill(wLo, wHi);
        b = bestKey();
        if (b <= wLo + kFineEdge && wLo > kLo)
            wLo = std::max(kLo, wLo - kFineHalfWindow);
        else if (b >= wHi - kFineEdge && wHi < kHi)
            wHi = std::min(kHi, wHi + kFineHalfWindow);
        else
            break;
    }
    for (const auto &[key, s] : table)
        samples.push_back(s);
    return table.at(b);
}

} // namespace fenrik::sf::detail
