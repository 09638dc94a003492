#pragma once

#include "MiddleRegionRecords.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fouraxis::middletool {

// The header line of the middle regions CSV (source_segment is the eighth column there).
extern const char *const kMiddleRegionsCsvHeader;

// The header and one line per row, coordinates and directions in fixed notation with 6
// decimals, in any locale.
std::string middleRegionsCsvText(const std::vector<MiddleRegionSegment> &rows);

// The text above, written whole through a temporary file that replaces `path` only once
// complete, readable by its owner alone. Throws std::runtime_error "无法写入阶段4区域 CSV"
// when it cannot be written; the old file is then kept.
void writeMiddleRegionsCsv(const std::filesystem::path &path,
                           const std::vector<MiddleRegionSegment> &rows);

} // namespace fouraxis::middletool
