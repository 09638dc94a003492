/*
 * Draws reproducible BGR test pictures and takes their gradients. A painter works on a
 * blurred-noise canvas enlarged kDrawnSuper times, which is then averaged down, so painted edges
 * can fall between whole pixels.
 */
#include "DrawnCanvas.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace fenrik::sf::test {

cv::Mat drawnCanvas(cv::Size size, const Painter &paint, int seed, int low, int high)
{
    cv::Mat big(size * kDrawnSuper, CV_8UC3);
    cv::RNG rng{uint64_t(seed)};
    rng.fill(big, cv::RNG::UNIFORM, cv::Scalar::all(low), cv::Scalar::all(high));
    cv::GaussianBlur(big, big, cv::Size(9, 9), 0.0);
    if (paint)
        paint(big);
    cv::Mat out;
    cv::resize(big, out, size, 0, 0, cv::INTER_AREA);
    return out;
}

// For x = 59.5 the result is (238 + 1.5) * 16 = 3832, the border between big pixels 239 and 240
// and so between canvas pixels 59 and 60.
cv::Point drawnPoint(const cv::Point2f &p)
{
    // Output pixel i averages big pixels 4i .. 4i + 3, centred at 4i + 1.5.
    return {int(std::lround((p.x * kDrawnSuper + 1.5) * 16)), int(std::lround((p.y * kDrawnSuper + 1.5) * 16))};
}

void fillDrawn(cv::Mat &big, const std::vector<cv::Point2f> &polygon, const cv::Scalar &colour)
{
    std::vector<cv::Point> px;
    for (const cv::Point2f &p : polygon)
        px.push_back(drawnPoint(p));
    // The shift of 4 undoes the factor 16 in drawnPoint; the two must change together.
    cv::fillPoly(big, std::vector<std::vector<cv::Point>>{px}, colour, cv::LINE_8, 4);
}

void scharrGradients(const cv::Mat &image, cv::Mat &gx, cv::Mat &gy)
{
    cv::Mat g;
    cv::cvtColor(image, g, cv::COLOR_BGR2GRAY);
    g.convertTo(g, CV_32F);
    cv::GaussianBlur(g, g, cv::Size(0, 0), 1.0);
    cv::Scharr(g, gx, CV_32F, 1, 0);
    cv::Scharr(g, gy, CV_32F, 0, 1);
}

} // namespace fenrik::sf::test
