#include "MaskOps.h"

#include "Detection.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>

namespace fenrik::sf::detail {

cv::Mat kernel(int n)
{
    return cv::Mat::ones(n, n, CV_8UC1);
}

std::vector<cv::Point> integers(const std::vector<cv::Point2f> &points)
{
    std::vector<cv::Point> out;
    out.reserve(points.size());
    for (const cv::Point2f &p : points)
        out.emplace_back(int(std::nearbyint(p.x)), int(std::nearbyint(p.y)));
    return out;
}

cv::Mat polygonMask(cv::Size size, const std::vector<cv::Point2f> &polygon)
{
    cv::Mat out = cv::Mat::zeros(size, CV_8UC1);
    if (!polygon.empty())
        cv::fillPoly(out, std::vector<std::vector<cv::Point>>{integers(polygon)}, cv::Scalar(255), cv::LINE_8, 0);
    return out;
}

double iou(const cv::Mat &a, const cv::Mat &b)
{
    const double both = cv::countNonZero(a & b);
    return both / std::max(1.0, cv::countNonZero(a) + cv::countNonZero(b) - both);
}

namespace {

template <typename T>
double orderQuantile(std::vector<T> &values, double q)
{
    if (values.empty())
        return 0.0;
    const double pos = double(values.size() - 1) * q;
    const size_t i = size_t(pos);
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(i), values.end());
    const double lo = values[i];
    const double hi = i + 1 < values.size() ? *std::min_element(values.begin() + std::ptrdiff_t(i) + 1, values.end()) : lo;
    return lo + (pos - double(i)) * (hi - lo);
}

// The order statistics of many floats by their bits' order: a count over the top bits finds
// the bucket holding rank i and only that bucket is ordered; the value after it, when it is
// not in the bucket, is the least of the later ones. The same answer as ordering them all.
double bucketQuantile(std::vector<float> &values, double q)
{
    constexpr int kBits = 12;
    constexpr size_t kBuckets = size_t(1) << kBits;
    const double pos = double(values.size() - 1) * q;
    const size_t i = size_t(pos);
    // Unsigned keys in the floats' order: negative ones flipped whole, the others' sign set.
    const auto key = [](float v) {
        std::uint32_t k;
        std::memcpy(&k, &v, sizeof k);
        return (k & 0x80000000u) ? ~k : k | 0x80000000u;
    };
    // Four counts taken in turn, summed after: runs of equal values (the many zeros of an
    // edge response) would otherwise wait on their own bucket's last increment.
    constexpr size_t kLanes = 4;
    std::vector<std::uint32_t> counts(kLanes * kBuckets, 0);
    const size_t n = values.size();
    CV_Assert(n <= std::numeric_limits<std::uint32_t>::max());
    size_t k = 0;
    for (; k + kLanes <= n; k += kLanes)
        for (size_t lane = 0; lane < kLanes; ++lane) {
            const float v = values[k + lane];
            if (std::isnan(v))
                return orderQuantile(values, q);
            ++counts[lane * kBuckets + (key(v) >> (32 - kBits))];
        }
    for (; k < n; ++k) {
        if (std::isnan(values[k]))
            return orderQuantile(values, q);
        ++counts[key(values[k]) >> (32 - kBits)];
    }
    const auto count = [&](size_t b) {
        size_t c = 0;
        for (size_t lane = 0; lane < kLanes; ++lane)
            c += counts[lane * kBuckets + b];
        return c;
    };
    size_t bucket = 0, below = 0;
    while (below + count(bucket) <= i)
        below += count(bucket++);
    std::vector<float> held;
    held.reserve(count(bucket));
    float next = std::numeric_limits<float>::infinity();
    bool hasNext = false;
    for (float v : values) {
        const size_t b = key(v) >> (32 - kBits);
        if (b == bucket)
            held.push_back(v);
        else if (b > bucket && (!hasNext || v < next)) {
            next = v;
            hasNext = true;
        }
    }
    const size_t rank = i - below;
    std::nth_element(held.begin(), held.begin() + std::ptrdiff_t(rank), held.end());
    const double lo = held[rank];
    double hi = lo;
    if (rank + 1 < held.size())
        hi = *std::min_element(held.begin() + std::ptrdiff_t(rank) + 1, held.end());
    else if (hasNext)
        hi = next;
    return lo + (pos - double(i)) * (hi - lo);
}

} // namespace

double quantile(std::vector<double> values, double q)
{
    return orderQuantile(values, q);
}

double quantile(std::vector<float> values, double q)
{
    // Below a few thousand values the count costs more than it saves.
    if (values.size() < 4096)
        return orderQuantile(values, q);
    return bucketQuantile(values, q);
}

std::vector<cv::Point2f> orderedCorners(const cv::RotatedRect &rect)
{
    cv::Point2f p[4];
    rect.points(p);
    std::vector<cv::Point2f> out;
    for (const cv::Point2d &c : orderedCorners(std::vector<cv::Point2d>(p, p + 4)))
        out.emplace_back(c);
    return out;
}

std::vector<uchar> valuesUnder(const cv::Mat &channel, const cv::Mat &mask)
{
    std::vector<uchar> out;
    out.reserve(size_t(cv::countNonZero(mask)));
    for (int r = 0; r < channel.rows; ++r) {
        const uchar *c = channel.ptr<uchar>(r), *m = mask.ptr<uchar>(r);
        for (int x = 0; x < channel.cols; ++x)
            if (m[x])
                out.push_back(c[x]);
    }
    return out;
}

double otsuThreshold(const std::vector<uchar> &values)
{
    if (values.empty())
        return 0.0;
    cv::Mat ignored;
    return cv::threshold(cv::Mat(int(values.size()), 1, CV_8UC1, const_cast<uchar *>(values.data())), ignored, 0,
                         255, cv::THRESH_BINARY | cv::THRESH_OTSU);
}

} // namespace fenrik::sf::detail
