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

// The rows of a middle regions CSV, in file order: the header exactly, then every line of
// exactly 17 fields (others are skipped). Throws std::runtime_error "Invalid middle regions
// header", and the number fields' errors naming their line.
std::vector<MiddleRegionSegment> parseMiddleRegionsCsv(const std::string &text);
// The same from a file within the middle-tool CSV limits; "Cannot read middle regions" when it
// cannot be read.
std::vector<MiddleRegionSegment> readMiddleRegionsCsv(const std::filesystem::path &path);

} // namespace fouraxis::middletool
