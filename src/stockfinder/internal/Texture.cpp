#include "Texture.h"

#include "PreparedPair.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace fenrik::sf::detail {

namespace {

constexpr double kMeanSigma = 4.0;
constexpr double kSlopeSigma = 1.2;
constexpr float kMinWeight = 1e-6f;
constexpr int kChannels = 5;

// OpenCV's float Gaussian spans cvRound(8 sigma + 1) | 1 taps.
constexpr int gaussianReach(double sigma)
{
    return (int(sigma * 8.0 + 1.0 + 0.5) | 1) / 2;
}

// What a block works out beyond the part of it that is kept: more than the filters reach
// (the slopes add the Sobel's pixel), and more than the last few dozen values of a row that
// the filters leave to shorter vector loops and scalar code.
constexpr int kBand = 32;
static_assert(kBand >= gaussianReach(kMeanSigma) && kBand >= gaussianReach(kSlopeSigma) + 1);
// Blocks start at multiples of this many columns (192 floats at three channels), so the
// filters' vector loops meet every kept value in the same lane as on the whole image.
constexpr int kColumnStep = 64;
// Rows a worker's stripe keeps at least: below it its bands cost more than sharing gains.
constexpr int kMinStripeRows = 128;
// Around a view's objects: the agreed tops of the consensus may run past a mask by the few
// millimetres a quad corner or a snapped edge adds, and bilinear and half-size reads take
// the pixels next to a mask's.
constexpr int kGuard = 64;

// Lab codes as float, three channels interleaved: the mean is blurred over all three at
// once, which gives each channel what blurring it alone gives, in one pass.
cv::Mat labFloat(const cv::Mat &image)
{
    cv::Mat lab, out;
    cv::cvtColor(image, lab, cv::COLOR_BGR2Lab);
    lab.convertTo(out, CV_32F);
    return out;
}

cv::Mat blurred(const cv::Mat &m, double sigma)
{
    cv::Mat out;
    cv::GaussianBlur(m, out, cv::Size(0, 0), sigma, sigma);
    return out;
}

// d/dx and d/dy of L blurred: the slope channels of both textures.
std::pair<cv::Mat, cv::Mat> slopes(const cv::Mat &lab)
{
    cv::Mat lightness(lab.size(), CV_32F);
    const int from[] = {0, 0};
    cv::mixChannels(&lab, 1, &lightness, 1, from, 1);
    const cv::Mat g = blurred(lightness, kSlopeSigma);
    std::pair<cv::Mat, cv::Mat> out;
    cv::Sobel(g, out.first, CV_32F, 1, 0, 3);
    cv::Sobel(g, out.second, CV_32F, 0, 1, 3);
    return out;
}

// The five channels of one row; each value depends on its own pixel alone.
template <typename Detail>
void assembleRow(const float *pl, const float *dx, const float *dy, int cols, const Detail &detail, float *po)
{
    for (int c = 0; c < cols; ++c) {
        for (int k = 0; k < 3; ++k)
            po[kChannels * c + k] = pl[3 * c + k] - detail(c, k);
        po[kChannels * c + 3] = dx[c];
        po[kChannels * c + 4] = dy[c];
    }
}

// Written row by row, the rows shared among workers.
template <typename Detail>
cv::Mat assembled(const cv::Mat &lab, const std::pair<cv::Mat, cv::Mat> &slope, const Detail &detail)
{
    cv::Mat out(lab.size(), CV_32FC(kChannels));
    cv::parallel_for_(cv::Range(0, lab.rows), [&](const cv::Range &rows) {
        for (int r = rows.start; r < rows.end; ++r)
            assembleRow(lab.ptr<float>(r), slope.first.ptr<float>(r), slope.second.ptr<float>(r), lab.cols,
                        [&](int c, int k) { return detail(r, c, k); }, out.ptr<float>(r));
    });
    return out;
}

// Memory that comes zeroed: calloc takes fresh pages from the system as they are, so the
// part of a frame-sized texture outside its region costs nothing until it is read.
class ZeroedAllocator final : public cv::MatAllocator {
public:
    cv::UMatData *allocate(int dims, const int *sizes, int type, void *data0, size_t *step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override
    {
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= size_t(sizes[i]);
        }
        uchar *data = data0 ? static_cast<uchar *>(data0) : static_cast<uchar *>(std::calloc(total, 1));
        if (!data)
            throw std::bad_alloc();
        auto *u = new cv::UMatData(this);
        u->data = u->origdata = data;
        u->size = total;
        if (data0)
            u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    bool allocate(cv::UMatData *u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData *u) const override
    {
        if (!u)
            return;
        CV_Assert(u->urefcount == 0 && u->refcount == 0);
        if (!(u->flags & cv::UMatData::USER_ALLOCATED))
            std::free(u->origdata);
        delete u;
    }
};

// A zeroed matrix; its allocator lives as long as the process, as the matrices may.
cv::Mat zeroed(cv::Size size, int type)
{
    static const ZeroedAllocator *const allocator = new ZeroedAllocator;
    cv::Mat out;
    out.allocator = const_cast<ZeroedAllocator *>(allocator);
    out.create(size, type);
    return out;
}

// A view's objects and their inner regions: masks, outlines and quads.
void addObjectBoxes(const std::vector<Object> &objects, cv::Rect &box)
{
    for (const Object &o : objects) {
        if (!o.mask.empty())
            box |= cv::boundingRect(o.mask);
        for (const std::vector<cv::Point2f> *points : {&o.contour, &o.quad})
            if (!points->empty())
                box |= cv::boundingRect(*points);
        addObjectBoxes(o.children, box);
    }
}

} // namespace

cv::Mat texture(const cv::Mat &image)
{
    return texture(image, cv::Rect(0, 0, image.cols, image.rows));
}

cv::Mat texture(const cv::Mat &image, const cv::Rect &region)
{
    const cv::Rect kept = region & cv::Rect(0, 0, image.cols, image.rows);
    cv::Mat out = zeroed(image.size(), CV_32FC(kChannels));
    if (kept.empty())
        return out;
    const int x0 = kept.x >= kBand ? (kept.x - kBand) / kColumnStep * kColumnStep : 0;
    const int x1 = std::min(image.cols, kept.x + kept.width + kBand);
    // Horizontal stripes, each worked out with its own bands: every kept value is the same
    // however many there are, so their count may follow the workers.
    const int stripes = std::max(1, std::min(cv::getNumThreads(), kept.height / kMinStripeRows));
    cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range &range) {
        for (int s = range.start; s < range.end; ++s) {
            const int k0 = kept.y + int(int64_t(kept.height) * s / stripes);
            const int k1 = kept.y + int(int64_t(kept.height) * (s + 1) / stripes);
            const int y0 = std::max(0, k0 - kBand), y1 = std::min(image.rows, k1 + kBand);
            const cv::Mat lab = labFloat(image(cv::Rect(x0, y0, x1 - x0, y1 - y0)));
            const cv::Mat mean = blurred(lab, kMeanSigma);
            const std::pair<cv::Mat, cv::Mat> slope = slopes(lab);
            const int dx = kept.x - x0;
            for (int r = k0; r < k1; ++r) {
                const int b = r - y0;
                const float *pm = mean.ptr<float>(b) + 3 * dx;
                assembleRow(lab.ptr<float>(b) + 3 * dx, slope.first.ptr<float>(b) + dx,
                            slope.second.ptr<float>(b) + dx, kept.width, [pm](int c, int k) { return pm[3 * c + k]; },
                            out.ptr<float>(r) + size_t(kept.x) * kChannels);
            }
        }
    });
    return out;
}

cv::Rect textureRegion(const Scene &scene, int view)
{
    const cv::Mat &image = scene.images[size_t(view)];
    cv::Rect box;
    addObjectBoxes(scene.objects[size_t(view)], box);
    if (box.empty())
        return {};
    const cv::Rect grown(box.x - kGuard, box.y - kGuard, box.width + 2 * kGuard, box.height + 2 * kGuard);
    return grown & cv::Rect(0, 0, image.cols, image.rows);
}

std::array<cv::Mat, 2> sceneTextures(const Scene &scene)
{
    return {texture(scene.images[0], textureRegion(scene, 0)), texture(scene.images[1], textureRegion(scene, 1))};
}

cv::Mat normalizedSurfaceTexture(const cv::Mat &image, const cv::Mat &mask)
{
    const cv::Mat lab = labFloat(image);
    cv::Mat weight;
    mask.convertTo(weight, CV_32F, 1.0 / 255.0);
    cv::Mat weighted(lab.size(), CV_32FC3);
    cv::parallel_for_(cv::Range(0, lab.rows), [&](const cv::Range &rows) {
        for (int r = rows.start; r < rows.end; ++r) {
            const float *pl = lab.ptr<float>(r), *pw = weight.ptr<float>(r);
            float *po = weighted.ptr<float>(r);
            for (int c = 0; c < lab.cols; ++c)
                for (int k = 0; k < 3; ++k)
                    po[3 * c + k] = pl[3 * c + k] * pw[c];
        }
    });
    const cv::Mat sums = blurred(weighted, kMeanSigma);
    const cv::Mat share = blurred(weight, kMeanSigma);
    return assembled(lab, slopes(lab), [&](int r, int c, int k) {
        return sums.ptr<float>(r)[3 * c + k] / std::max(share.ptr<float>(r)[c], kMinWeight);
    });
}

} // namespace fenrik::sf::detail
