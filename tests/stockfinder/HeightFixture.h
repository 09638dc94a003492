#pragma once

// A calibrated pair of views without rendering: masks and textures of a flat textured top
// drawn straight through the model's plane homographies, for the height search alone.
#include <stockfinder/Detector.h>
#include <stockfinder/internal/HeightSampling.h>

#include <opencv2/core.hpp>

#include <array>

namespace fenrik::sf::test {

// One rectangular top, seen in both views over a bed of another texture.
struct TopFace {
    std::array<detail::HeightRegion, 2> regions;
    std::array<cv::Mat, 2> textures; // five-channel float, undistorted pixels
};

class HeightFixture {
public:
    HeightFixture(double minHeightMm = -10.0, double maxHeightMm = 50.0, cv::Size imageSize = {640, 480});

    // The default range, built once for the process.
    static const HeightFixture &shared();

    const detail::Model &model() const { return *m_detector.model; }
    const Detector &detector() const { return m_detector; }

    // A top of length x width mm at height h, centred between the two cameras; its texture
    // and the bed's come from seed.
    TopFace face(double heightMm, double lengthMm, double widthMm, unsigned seed) const;

private:
    Detector m_detector;
};

} // namespace fenrik::sf::test
