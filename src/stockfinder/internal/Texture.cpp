#include "Texture.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <vector>

namespace fenrik::sf::detail {

namespace {

constexpr double kMeanSigma = 4.0;
constexpr double kSlopeSigma = 1.2;
constexpr double kMinWeight = 1e-6;

std::array<cv::Mat, 3> labChannels(const cv::Mat &image)
{
    cv::Mat lab;
    cv::cvtColor(image, lab, cv::COLOR_BGR2Lab);
    lab.convertTo(lab, CV_32F);
    std::array<cv::Mat, 3> out;
    cv::split(lab, out.data());
    return out;
}

cv::Mat blurred(const cv::Mat &m, double sigma)
{
    cv::Mat out;
    cv::GaussianBlur(m, out, cv::Size(0, 0), sigma, sigma);
    return out;
}

cv::Mat merged(const std::array<cv::Mat, 3> &detail, const cv::Mat &lightness)
{
    const cv::Mat g = blurred(lightness, kSlopeSigma);
    std::vector<cv::Mat> channels(detail.begin(), detail.end());
    channels.emplace_back();
    channels.emplace_back();
    cv::Sobel(g, channels[3], CV_32F, 1, 0, 3);
    cv::Sobel(g, channels[4], CV_32F, 0, 1, 3);
    cv::Mat out;
    cv::merge(channels, out);
    return out;
}

} // namespace

cv::Mat texture(const cv::Mat &image)
{
    const std::array<cv::Mat, 3> lab = labChannels(image);
    std::array<cv::Mat, 3> detail;
    for (size_t c = 0; c < 3; ++c)
        detail[c] = lab[c] - blurred(lab[c], kMeanSigma);
    return merged(detail, lab[0]);
}

cv::Mat normalizedSurfaceTexture(const cv::Mat &image, const cv::Mat &mask)
{
    const std::array<cv::Mat, 3> lab = labChannels(image);
    cv::Mat weight;
    mask.convertTo(weight, CV_32F, 1.0 / 255.0);
    const cv::Mat denominator = cv::max(blurred(weight, kMeanSigma), kMinWeight);
    std::array<cv::Mat, 3> detail;
    for (size_t c = 0; c < 3; ++c)
        detail[c] = lab[c] - blurred(lab[c].mul(weight), kMeanSigma) / denominator;
    return merged(detail, lab[0]);
}

} // namespace fenrik::sf::detail
