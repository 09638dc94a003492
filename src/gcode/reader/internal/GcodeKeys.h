#pragma once

#include <string_view>

// Texts of the G-code files the readers look for, and the messages they raise. The header
// records are written by the export; the readers follow that layout.
namespace GcodeKeys {

using namespace std::string_view_literals;

constexpr auto kRecordPrefix = ";@FNK|"sv;

constexpr auto kEnd = "END"sv;
constexpr auto kSchema = "SCHEMA"sv;
constexpr auto kMachine = "MACHINE"sv;
constexpr auto kMaterial = "MATERIAL"sv;
constexpr auto kStock = "STOCK"sv;
constexpr auto kOrigin = "ORIGIN"sv;
constexpr auto kCam = "CAM"sv;
constexpr auto kUnit = "UNIT"sv;
constexpr auto kMaxFeedRate = "MAXFEEDRATE"sv;
constexpr auto kTool = "TOOL"sv;
constexpr auto kTime = "TIME"sv;
constexpr auto kToolpath = "TOOLPATH"sv;

constexpr auto kMaxFeedLine = ";@FNK|MAXFEEDRATE|"sv;

constexpr auto kThumbnailBegin = ";(thumbnail_image_begin)"sv;
constexpr auto kThumbnailEnd = ";(thumbnail_image_end)"sv;

// Tool-change comment of the writers: "; T<number>-<tool name>".
constexpr auto kToolCommentPrefix = "; T"sv;

// Tool type names of the header's TOOL records.
constexpr auto kFlatEnd = "Flat End"sv;
constexpr auto kVBit = "V-Bit"sv;
constexpr auto kEngraving = "Engraving"sv;

// Header records of the program reader; ORIGIN and STOCK are also taken without the ";".
constexpr auto kOriginLine = ";@FNK|ORIGIN|"sv;
constexpr auto kStockLine = ";@FNK|STOCK|"sv;
constexpr auto kToolLine = ";@FNK|TOOL|"sv;
constexpr auto kToolpathStartLine = ";@FNK|TOOLPATH_START|"sv;

// Kind words of the program reader's tool table (lower case).
constexpr auto kKindFlatEnd = "flat end"sv;
constexpr auto kKindBallNose = "ball nose"sv;
constexpr auto kKindEngraving = "engraving"sv;
constexpr auto kKindVBit = "v-bit"sv;
constexpr auto kKindTaperedBallNose = "tapered ball nose"sv;
constexpr auto kKindLaser = "laser"sv;

// The laser selected by M321 is tool 321.
constexpr int kLaserToolNumber = 321;

// Messages of the program reader and the viewer.
constexpr auto kOpenCncFileFailed = "failed to open CNC file: "sv;
constexpr auto kCoordinateOutOfRange = "coordinate beyond the machine range"sv;
constexpr auto kOpenGcodeFileFailed = "failed to open GCode file: "sv;
constexpr auto kReadSourceFailed = "failed to read GCode source: "sv;
constexpr auto kScanFailed = "failed to scan GCode source"sv;
constexpr auto kThumbnailReadFailed = "failed to read GCode thumbnail"sv;
constexpr auto kContentSourceName = "<content>"sv;

// Messages of the standard conversions the readers follow.
constexpr auto kInvalidFloat = "invalid stof argument"sv;
constexpr auto kFloatOutOfRange = "stof argument out of range"sv;
constexpr auto kInvalidInt = "invalid stoi argument"sv;
constexpr auto kIntOutOfRange = "stoi argument out of range"sv;

} // namespace GcodeKeys
