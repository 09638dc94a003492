#pragma once

#include <string>
#include <vector>

namespace simulation {

// Writes a height map (rows x cols heights in row order) as an 8-bit greyscale BMP at `path`
// (UTF-8), the path the caller chose: row 0 at the top of the picture, the lowest height
// black, the highest 254, no-data (within 0.001 of noData, or not finite) white. The file
// replaces an existing one only once it is all on disk and is readable by its owner alone.
// False, with the reason in the log, when rows x cols is not the number of heights, the map
// is empty or too large for the format, or the write fails; nothing is touched then.
bool writeHeightMapBmp(const std::string &path, const std::vector<float> &heights, int rows,
                       int cols, float noData);

} // namespace simulation
