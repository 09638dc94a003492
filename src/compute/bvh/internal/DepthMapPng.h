#pragma once

#include <string>
#include <vector>

namespace simulation::BVHImp {

// Writes a depth map (width x height floats, row-major, a negative value for no depth) as an
// 8-bit PNG with 1 (grey), 3 (grey in each colour) or 4 (grey, opaque) channels. The depths
// >= 0 are stretched over 0..255 between their smallest and largest value (a constant map
// over +-1 around it, giving 127); cells without depth are 255. The file is replaced only once
// the new one is complete. Returns false, with the reason logged, for another channel count, a
// map whose size is not width x height, or a failed write; a failure keeps the old file.
bool writeDepthMapPng(const std::string &path, const std::vector<float> &map, int width,
                      int height, int channels);

} // namespace simulation::BVHImp
