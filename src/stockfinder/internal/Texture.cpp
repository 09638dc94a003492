#include "Texture.h"

#include <opencv2/imgproc.hpp>

namespace fenrik::sf::detail {

namespace {

constexpr double kMeanSigma = 4.0;
constexpr double kSlopeSigma = 1.2;
constexpr float kMinWeight = 1e-6f;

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

// The five channels written in one pass, row by row: each value depends on its own pixel
// alone, so the rows may be shared among workers.
template <typename Detail>
cv::Mat assembled(const cv::Mat &lab, const std::pair<cv::Mat, cv::Mat> &slope, const Detail &detail)
{
    cv::Mat out(lab.size(), CV_32FC(5));
    cv::parallel_for_(cv::Range(0, lab.rows), [&](const cv::Range &rows) {
        for (int r = rows.start; r < rows.end; ++r) {
            const float *pl = lab.ptr<float>(r);
            const float *dx = slope.first.ptr<float>(r);
            const float *dy = slope.second.ptr<float>(r);
            float *po = out.ptr<float>(r);
            for (int c = 0; c < lab.cols; ++c) {
                for (int k = 0; k < 3; ++k)
                    po[5 * c + k] = pl[3 * c + k] - detail(r, c, k);
                po[5 * c + 3] = dx[c];
                po[5 * c + 4] = dy[c];
            }
        }
    });
    return out;
}

} // namespace

cv::Mat texture(const cv::Mat &image)
{
    const cv::Mat lab = labFloat(image);
    const cv::Mat mean = blurred(lab, kMeanSigma);
    return assembled(lab, slopes(lab), [&mean](int r, int c, int k) { return mean.ptr<float>(r)[3 * c + k]; });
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
