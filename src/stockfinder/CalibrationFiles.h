#pragma once

#include "Calibration.h"
#include "SourceProfile.h"

#include <array>
#include <filesystem>
#include <string>

namespace fenrik::sf {

// Camera, pose and machine XY files (OpenCV file storage: YAML, XML or JSON). Paths hold
// UTF-8 bytes. Every refusal, also a text the storage reader rejects, is an Error.
Calibration loadCalibration(const std::filesystem::path &camera_file,
                            const std::array<std::filesystem::path, 2> &pose_files, double plane_height_mm,
                            const std::filesystem::path &machine_xy_file, bool allow_demo_mapping);

namespace detail {

// Larger calibration files are refused before they are read.
inline constexpr std::size_t kMaxCalibrationFileBytes = 1024 * 1024;

// 64-bit FNV-1a of the bytes, 16 lower-case hex digits.
std::string fingerprint(const std::string &bytes);

// The machine calibration manifest. Its paths may be absolute or leave its folder: it is
// trusted input, written by the machine set-up, not by a peer.
CalibrationProfile readManifestProfile(const std::filesystem::path &manifest);

// A camera file's text as loadCalibration reads it (for the fuzz target).
Calibration readCameraText(const std::string &text);

} // namespace detail

} // namespace fenrik::sf
