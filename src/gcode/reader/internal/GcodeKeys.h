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

// Messages of the standard conversions the readers follow.
constexpr auto kInvalidFloat = "invalid stof argument"sv;
constexpr auto kFloatOutOfRange = "stof argument out of range"sv;
constexpr auto kInvalidInt = "invalid stoi argument"sv;
constexpr auto kIntOutOfRange = "stoi argument out of range"sv;

} // namespace GcodeKeys
