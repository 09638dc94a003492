#pragma once

#include "Calibration.h"
#include "Scene.h"

#include <array>
#include <string>

namespace fenrik::sf::detail {

struct CalibrationProfile : Calibration {
    std::array<double, 2> capture_y_mm{0.0, 0.0};
};

// Larger calibration documents are refused before they are read.
inline constexpr std::size_t kMaxSourceDocumentBytes = 1024 * 1024;

CalibrationProfile readSourceProfile(const SceneRequest &request);

// The two documents as texts, checked against the options as readSourceProfile does.
CalibrationProfile readSourceTexts(const std::string &cameraJson, const std::string &calibrationJson,
                                   const Options &options);

} // namespace fenrik::sf::detail
