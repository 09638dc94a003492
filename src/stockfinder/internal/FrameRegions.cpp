#include "FrameRegions.h"

#include "MaskOps.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace fenrik::sf::detail {

namespace {

constexpr double kLowQuantile = 0.02;
constexpr double kHighQuantile = 0.98;
constexpr double kMinContrast = 8.0;
constexpr double kVariantStep = 2.0;
constexpr double kMinRectangularity = 0.88;
constexpr double kMinColourShare = 0.15;
constexpr double kMinOpeningShare = 0.1;

// The channel values under the ROI, row by row: one byte a pixel, and their histogram.
struct Values {
    std::vector<uchar> list;
    std::array<size_t, 256> histogram{};
};

Values channelValues(const cv::Mat &channel, const cv::Mat &roi)
{
    Values v;
    v.list = valuesUnder(channel, roi);
    for (uchar value : v.list)
        ++v.histogram[value];
    return v;
}

// The sorted value at index i, from the histogram.
double orderStatistic(const std::array<size_t, 256> &histogram, size_t i)
{
    size_t seen = 0;
    for (int value = 0; value < 256; ++value) {
        seen += histogram[size_t(value)];
        if (seen > i)
            return value;
    }
    return 255;
}

// The quantile of the values, interpolated as detail::quantile does, without a list of
// doubles the size of the canvas.
double histogramQuantile(const Values &v, double q)
{
    if (v.list.empty())
        return 0.0;
    const double pos = double(v.list.size() - 1) * q;
    const size_t i = size_t(pos);
    const double lo = orderStatistic(v.histogram, i);
    const double hi = i + 1 < v.list.size() ? orderStatistic(v.histogram, i + 1) : lo;
    return lo + (pos - double(i)) * (hi - lo);
}

constexpr uint16_t kFar = 0xffff;

// The element's half-width per row, -1 for an empty row; empty when a row is not one run
// centred on the element's centre column.
std::vector<int> centredRuns(const cv::Mat &element)
{
    const int c = element.cols / 2;
    std::vector<int> half;
    for (int r = 0; r < element.rows; ++r) {
        const uchar *e = element.ptr<uchar>(r);
        int first = -1, last = -1;
        for (int x = 0; x < element.cols; ++x)
            if (e[x]) {
                if (first >= 0 && last != x - 1)
                    return {};
                first = first < 0 ? x : first;
                last = x;
            }
        if (first >= 0 && c - first != last - c)
            return {};
        half.push_back(first < 0 ? -1 : c - first);
    }
    return half;
}

// From x, the first pixel of the row whose setness is not `set`; n for none. Masks are
// mostly long runs: eight pixels a step while they hold.
int runEnd(const uchar *m, int x, int n, bool set)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Short runs end within the first few pixels: those are looked at one by one.
    for (const int first = std::min(n, x + 8); x < first; ++x)
        if ((m[x] != 0) != set)
            return x;
    for (; x + 8 <= n; x += 8) {
        uint64_t w;
        std::memcpy(&w, m + x, sizeof w);
        const bool anyUnset = ((w - kOnes) & ~w & kHighs) != 0;
        if (set ? anyUnset : w != 0)
            break;
    }
    while (x < n && (m[x] != 0) == set)
        ++x;
    return x;
}

// The values of one run, lane by lane.
struct RunLanes {
#if CV_SIMD
    static constexpr int lanes = cv::v_uint16::nlanes;
    cv::v_uint16 rising, falling, far;

    RunLanes()
    {
        alignas(64) uint16_t up[lanes], down[lanes];
        for (int k = 0; k < lanes; ++k) {
            up[k] = uint16_t(k);
            down[k] = uint16_t(lanes - 1 - k);
        }
        rising = cv::vx_load_aligned(up);
        falling = cv::vx_load_aligned(down);
        far = cv::vx_setall_u16(kFar);
    }
#endif
};

// o[x] for x in [from, to), a run between the stop at `before` (none: -1) and the one at
// `after` (none: n): the nearer of x - before and after - x, both saturated at kFar.
void reachRun(const RunLanes &v, uint16_t *o, int from, int to, int before, int after, int n)
{
    static_cast<void>(v); // without vector lanes
    const auto saturated = [](int d) { return uint16_t(std::min(d, int(kFar))); };
    int x = from;
#if CV_SIMD
    // Saturating adds: lane k of the far side starts from its last lane, which is at least 1.
    for (; x + RunLanes::lanes <= to; x += RunLanes::lanes) {
        const cv::v_uint16 left = before < 0 ? v.far : cv::vx_setall_u16(saturated(x - before)) + v.rising;
        const cv::v_uint16 right =
            after >= n ? v.far : cv::vx_setall_u16(saturated(after - x - (RunLanes::lanes - 1))) + v.falling;
        cv::v_store(o + x, cv::v_min(left, right));
    }
#endif
    for (; x < to; ++x)
        o[x] = std::min(before < 0 ? kFar : saturated(x - before), after >= n ? kFar : saturated(after - x));
}

// Per pixel of the 8-bit mask, row by row: erode, how far the run of set pixels through it
// reaches to its shorter side (pixels past the image count as set); dilate, the distance to
// the nearest set pixel of its row (none past the image). Long runs are counted run by run:
// a run's values rise from one stop and fall to the next, and stops are 0. Where the runs
// turn out short, the rest of the row is counted pixel by pixel, which needs no branch a
// pixel.
cv::Mat rowReach(const cv::Mat &mask, bool erode)
{
    cv::Mat out(mask.size(), CV_16UC1);
    const int n = mask.cols;
    const RunLanes lanes;
    std::vector<uint16_t> left(static_cast<size_t>(n));
    // The run counts set pixels (erode) or unset ones (dilate) up to and including x.
    const auto step = [erode](uint16_t run, uchar value) -> uint16_t {
        const uint16_t next = run == kFar ? kFar : uint16_t(run + 1);
        return (value != 0) == erode ? next : 0;
    };
    // Below about this many pixels a run, the branches of the runs cost more than they save.
    constexpr int kMinMeanRun = 12, kFirstRuns = 4;
    for (int y = 0; y < mask.rows; ++y) {
        const uchar *m = mask.ptr<uchar>(y);
        uint16_t *o = out.ptr<uint16_t>(y);
        int x = 0, before = -1, runs = 0;
        while (x < n) {
            if (++runs > kFirstRuns && runs * kMinMeanRun > x) {
                // x starts a run after the first few, so the pixel before it is a stop.
                uint16_t run = 0;
                for (int k = x; k < n; ++k)
                    left[size_t(k)] = run = step(run, m[k]);
                run = kFar;
                for (int k = n - 1; k >= x; --k) {
                    run = step(run, m[k]);
                    o[k] = std::min(run, left[size_t(k)]);
                }
                break;
            }
            // A run counts set pixels (erode) or unset ones (dilate); the others stop it.
            const int stop = runEnd(m, x, n, erode);
            reachRun(lanes, o, x, stop, before, stop, n);
            if (stop == n)
                break;
            const int next = runEnd(m, stop, n, !erode);
            std::fill(o + stop, o + next, uint16_t(0));
            before = next - 1;
            x = next;
        }
    }
    return out;
}

// Per reach v, how many rows up and down from the centre row the element's rows of half-width
// v or more go (-1: none), v up to one past the widest. Empty when those rows are not one
// band about the centre row: the half-widths must fall away alike above and below it.
std::vector<int16_t> bandRadii(const std::vector<int> &half)
{
    const int centre = int(half.size()) / 2;
    if (half.size() % 2 == 0 || half[size_t(centre)] < 0 || half[size_t(centre)] >= int(kFar) - 1
        || centre > INT16_MAX)
        return {};
    for (int d = 1; d <= centre; ++d) {
        const int up = half[size_t(centre - d)], down = half[size_t(centre + d)];
        if (up != down || down > half[size_t(centre + d - 1)])
            return {};
    }
    std::vector<int16_t> radius(size_t(half[size_t(centre)]) + 2, -1);
    int d = centre;
    for (int v = 0; v + 1 < int(radius.size()); ++v) {
        while (half[size_t(centre + d)] < v)
            --d;
        radius[size_t(v)] = int16_t(d);
    }
    return radius;
}

// One row of the sweep: a pixel of the column is reached from the sweep's side while the
// nearest pixel behind it reaches that far; 255 where reached.
void sweepRow(const int16_t *radius, int16_t *carry, uchar *o, int n)
{
    int x = 0;
#if CV_SIMD
    const int lanes = cv::v_int16::nlanes;
    const cv::v_int16 one = cv::vx_setall_s16(1), zero = cv::vx_setzero_s16();
    for (; x + 2 * lanes <= n; x += 2 * lanes) {
        // carry never falls below -1, so the step down cannot wrap.
        const cv::v_int16 a = cv::v_max(cv::vx_load(carry + x) - one, cv::vx_load(radius + x));
        const cv::v_int16 b = cv::v_max(cv::vx_load(carry + x + lanes) - one, cv::vx_load(radius + x + lanes));
        cv::v_store(carry + x, a);
        cv::v_store(carry + x + lanes, b);
        // All-ones 16-bit lanes pack to 255.
        const cv::v_uint8 hit = cv::v_pack(cv::v_reinterpret_as_u16(a >= zero), cv::v_reinterpret_as_u16(b >= zero));
        cv::v_store(o + x, cv::vx_load(o + x) | hit);
    }
#endif
    for (; x < n; ++x) {
        carry[x] = std::max(int16_t(carry[x] - 1), radius[x]);
        o[x] = carry[x] >= 0 ? uchar(255) : o[x];
    }
}

// Erosion or dilation by an element of centred runs in one band: row y takes the reach of row
// y + dy for every element row. Turned round, each pixel of the reach meets the result rows
// within the band radius of its reach in its column: erosion, those it empties (an unset
// pixel too near); dilation, those it fills. Two sweeps down the columns find them, at a cost
// that does not grow with the element.
cv::Mat byRuns(const cv::Mat &mask, const std::vector<int16_t> &radii, bool erode)
{
    cv::Mat reach = rowReach(mask, erode);
    const int n = mask.cols;
    const uint16_t beyond = uint16_t(radii.size() - 1);
    cv::Mat out(mask.size(), CV_8UC1, cv::Scalar(0));
    std::vector<int16_t> carry(size_t(n), -1);
    for (int y = 0; y < mask.rows; ++y) {
        // The reach row becomes its radii in place.
        uint16_t *q = reach.ptr<uint16_t>(y);
        int16_t *r = reinterpret_cast<int16_t *>(q);
        for (int x = 0; x < n; ++x)
            r[x] = radii[std::min(q[x], beyond)];
        sweepRow(r, carry.data(), out.ptr<uchar>(y), n);
    }
    std::fill(carry.begin(), carry.end(), int16_t(-1));
    for (int y = mask.rows - 1; y >= 0; --y)
        sweepRow(reach.ptr<int16_t>(y), carry.data(), out.ptr<uchar>(y), n);
    if (erode)
        cv::bitwise_not(out, out);
    return out;
}

} // namespace

cv::Mat openedByRows(const cv::Mat &mask, const cv::Mat &element)
{
    const std::vector<int> half = centredRuns(element);
    const std::vector<int16_t> radii = half.empty() ? std::vector<int16_t>() : bandRadii(half);
    // Up to about a dozen rows OpenCV's way is cheaper.
    constexpr int kRowsFrom = 13;
    if (element.rows < kRowsFrom || radii.empty() || element.rows % 2 == 0 || element.cols % 2 == 0
        || mask.type() != CV_8UC1) {
        cv::Mat out;
        cv::morphologyEx(mask, out, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                         cv::morphologyDefaultBorderValue());
        return out;
    }
    return byRuns(byRuns(mask, radii, true), radii, false);
}

namespace {

struct Search {
    const QuadEdges &quadEdges;
    cv::Size size;
    const cv::Mat &innerRoi;
    double minArea;
    double maxArea;
    std::vector<Object> &out;

    void test(const std::vector<std::vector<cv::Point>> &contours, const std::vector<cv::Vec4i> &hierarchy, int i,
              const cv::Mat &colourMask) const
    {
        const std::vector<cv::Point> &c = contours[size_t(i)];
        const double area = std::abs(cv::contourArea(c));
        const cv::RotatedRect R = cv::minAreaRect(c);
        const float rectArea = R.size.width * R.size.height;
        if (!(area >= minArea && area <= maxArea && rectArea > 0.0f && area / double(rectArea) >= kMinRectangularity))
            return;
        std::vector<std::vector<cv::Point2f>> quads =
            fitImageQuads(quadEdges, std::vector<cv::Point2f>(c.begin(), c.end()));
        if (quads.empty())
            return;
        const std::vector<cv::Point2f> &q = quads.front();
        std::vector<cv::Point> corners = integers(q);
        for (cv::Point &p : corners) {
            p.x = std::clamp(p.x, 0, size.width - 1);
            p.y = std::clamp(p.y, 0, size.height - 1);
            if (!innerRoi.at<uchar>(p))
                return;
        }
        cv::Mat filled = cv::Mat::zeros(size, CV_8UC1);
        cv::fillPoly(filled, std::vector<std::vector<cv::Point>>{corners}, cv::Scalar(255), cv::LINE_8, 0);
        const cv::Mat mask = filled & colourMask;
        const int count = cv::countNonZero(mask);
        if (double(count) < kMinColourShare * area)
            return;
        bool opening = false;
        for (int child = hierarchy[size_t(i)][2]; child >= 0 && !opening; child = hierarchy[size_t(child)][0])
            opening = std::abs(cv::contourArea(contours[size_t(child)])) > kMinOpeningShare * area;
        Object o;
        o.candidate.shape = Shape::Rectangle;
        o.candidate.area = count;
        o.mask = mask;
        o.refined_mask = filled;
        o.contour = q;
        o.quad = q;
        o.support_contours = std::move(quads);
        o.frame = true;
        o.quad_outline = opening;
        out.push_back(std::move(o));
    }

    void run(const cv::Mat &colourMask, const std::pair<int, int> &sizes) const
    {
        const std::array<cv::Mat, 3> masks{
            colourMask,
            openedByRows(colourMask, cv::getStructuringElement(cv::MORPH_ELLIPSE, {sizes.first, sizes.first})),
            openedByRows(colourMask, cv::getStructuringElement(cv::MORPH_ELLIPSE, {sizes.second, sizes.second}))};
        for (const cv::Mat &m : masks) {
            std::vector<std::vector<cv::Point>> contours;
            std::vector<cv::Vec4i> hierarchy;
            cv::findContours(m, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
            for (int i = 0; i < int(contours.size()); ++i)
                if (hierarchy[size_t(i)][3] < 0)
                    test(contours, hierarchy, i, colourMask);
        }
    }
};

} // namespace

std::pair<int, int> frameOpeningSizes(double minArea)
{
    const int r = int(std::nearbyint(std::sqrt(std::max(minArea, 0.0))));
    const int k = std::max(7, r | 1);
    return {k, 2 * k + 1};
}

std::vector<Object> frameRegions(const QuadEdges &quadEdges, const cv::Mat &image, const cv::Mat &roi,
                                 double minArea, double maxArea, const cv::Mat &fixture_mask)
{
    std::vector<Object> out;
    if (image.empty() || image.type() != CV_8UC3 || roi.size() != image.size() || roi.type() != CV_8UC1)
        return out;
    const cv::Mat notFixture =
        fixture_mask.empty() ? cv::Mat(image.size(), CV_8UC1, cv::Scalar(255)) : ~(fixture_mask != 0);
    cv::Mat blurred, lab;
    cv::GaussianBlur(image, blurred, cv::Size(5, 5), 0.0, 0.0);
    cv::cvtColor(blurred, lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> channels;
    cv::split(lab, channels);
    cv::Mat innerRoi;
    cv::erode(roi, innerRoi, kernel(9), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    const std::pair<int, int> sizes = frameOpeningSizes(minArea);
    const cv::Mat allowed = (roi != 0) & notFixture;
    // One task per channel and threshold variant, in the order the records are listed.
    struct Task {
        cv::Mat filtered;
        double threshold;
        int variant;
    };
    std::vector<Task> tasks;
    for (int index : {1, 2, 0}) {
        cv::Mat filtered;
        cv::medianBlur(channels[size_t(index)], filtered, 5);
        const Values values = channelValues(filtered, roi);
        if (values.list.empty())
            continue;
        if (histogramQuantile(values, kHighQuantile) - histogramQuantile(values, kLowQuantile) < kMinContrast)
            continue;
        const double t = otsuThreshold(values.list);
        for (int variant = 0; variant < 4; ++variant)
            tasks.push_back({filtered, t, variant});
    }
    // The tasks share nothing but read-only inputs and each fills its own list, so the
    // joined result is the same at any worker count.
    std::vector<std::vector<Object>> found(tasks.size());
    cv::parallel_for_(cv::Range(0, int(tasks.size())), [&](const cv::Range &range) {
        for (int k = range.start; k < range.end; ++k) {
            const Task &task = tasks[size_t(k)];
            const double t = task.threshold;
            cv::Mat colourMask;
            switch (task.variant) {
            case 0: colourMask = task.filtered > t; break;
            case 1: colourMask = task.filtered <= t; break;
            case 2: colourMask = task.filtered > t + kVariantStep; break;
            default: colourMask = task.filtered <= t - kVariantStep; break;
            }
            colourMask &= allowed;
            cv::morphologyEx(colourMask, colourMask, cv::MORPH_OPEN, kernel(7), cv::Point(-1, -1), 1,
                             cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
            cv::morphologyEx(colourMask, colourMask, cv::MORPH_CLOSE, kernel(5), cv::Point(-1, -1), 1,
                             cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
            const Search search{quadEdges, image.size(), innerRoi, minArea, maxArea, found[size_t(k)]};
            search.run(colourMask, sizes);
        }
    });
    for (auto &list : found)
        for (Object &o : list)
            out.push_back(std::move(o));
    return out;
}

std::vector<Object> frameRegions(const cv::Mat &image, const cv::Mat &roi, double minArea, double maxArea,
                                 const cv::Mat & /*edges*/, const cv::Mat &fixture_mask)
{
    if (image.empty() || image.type() != CV_8UC3)
        return {};
    return frameRegions(quadEdges(image, fixture_mask), image, roi, minArea, maxArea, fixture_mask);
}

} // namespace fenrik::sf::detail
