#pragma once

#include <string_view>

// Texts of the G-code files the export writes and the readers look for, and the messages the
// readers raise.
namespace GcodeKeys {

using namespace std::string_view_literals;

constexpr auto kRecordPrefix = ";@FNK|"sv;

constexpr auto kBegin = "BEGIN"sv;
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

// A plain comment after the header of a program whose A axis winds on over its rings: a
// machine whose rotary axis has a travel limit cannot run it.
constexpr auto kContinuousRotaryNote =
    "; This program turns the A axis on ring after ring without unwinding it: it needs a "
    "continuous rotary axis.\n"sv;

// Field keys of the header records.
constexpr auto kFieldId = "id"sv;
constexpr auto kFieldName = "name"sv;
constexpr auto kFieldVersion = "v"sv;
constexpr auto kFieldValue = "value"sv;
constexpr auto kFieldName1 = "name1"sv;
constexpr auto kFieldName2 = "name2"sv;
constexpr auto kFieldName3 = "name3"sv;
constexpr auto kFieldUuid1 = "uuid1"sv;
constexpr auto kFieldLength = "length"sv;
constexpr auto kFieldWidth = "width"sv;
constexpr auto kFieldHeight = "height"sv;
constexpr auto kFieldDiameter = "diameter"sv;
constexpr auto kFieldTypeName = "type_name"sv;
constexpr auto kFieldX = "x"sv;
constexpr auto kFieldY = "y"sv;
constexpr auto kFieldZ = "z"sv;
constexpr auto kFieldSeconds = "seconds"sv;
constexpr auto kFieldNumber = "number"sv;
constexpr auto kFieldType = "type"sv;
constexpr auto kFieldHandleDiameter = "handlediameter"sv;
constexpr auto kFieldStickLength = "sticklength"sv;
constexpr auto kFieldShoulderLength = "shoulderlength"sv;
constexpr auto kFieldFluteLength = "flutelength"sv;
constexpr auto kFieldTipDiameter = "tipdiameter"sv;
constexpr auto kFieldCornerRadius = "cornerradius"sv;
constexpr auto kFieldAngle = "angle"sv;
constexpr auto kFieldHalfAngle = "halfAngle"sv;
constexpr auto kFieldToolNumber = "tool_number"sv;
constexpr auto kFieldToolpathNumber = "toolpath_number"sv;

// Fixed values the export writes.
constexpr auto kSchemaVersion = "1.0.0"sv;
constexpr auto kCamName = "FenrikStudio"sv;
constexpr auto kUnitMillimetres = "mm"sv;
constexpr auto kStockCuboid = "cuboid"sv;
constexpr auto kStockCylinder = "cylinder"sv;

// Names of the work origins by origin id; 11 to 14 are all "leftCenter", 10 and other ids have
// no name.
constexpr std::string_view kOriginNames[] = {
    "topFrontLeft"sv,    "topFrontRight"sv,    "topCenter"sv,      "topBackLeft"sv,
    "topBackRight"sv,    "bottomFrontLeft"sv,  "bottomFrontRight"sv, "bottomCenter"sv,
    "bottomBackLeft"sv,  "bottomBackRight"sv};
constexpr auto kOriginLeftCenter = "leftCenter"sv;

constexpr auto kMaxFeedLine = ";@FNK|MAXFEEDRATE|"sv;

constexpr auto kThumbnailBegin = ";(thumbnail_image_begin)"sv;
constexpr auto kThumbnailEnd = ";(thumbnail_image_end)"sv;
// Base64 characters on one line of the thumbnail block, after its ";".
constexpr int kThumbnailLineLength = 100;

// Tool-change comment of the writers: "; T<number>-<tool name>".
constexpr auto kToolCommentPrefix = "; T"sv;

// Tool type names of the header's TOOL records, by the library's tool type 0 to 7.
constexpr std::string_view kToolTypeNames[] = {"Ball Nose"sv, "Flat End"sv, "V-Bit"sv,
                                               "Engraving"sv, "Bull Nose"sv, "Drill"sv,
                                               "Thread"sv,    "Tapered Ball Nose"sv};
constexpr auto kFlatEnd = kToolTypeNames[1];
constexpr auto kVBit = kToolTypeNames[2];
constexpr auto kEngraving = kToolTypeNames[3];
constexpr auto kTaperedBallNose = kToolTypeNames[7];
// The four-axis programs' names of their tapered cutters.
constexpr auto kTaperedBallEnd = "Tapered Ball End"sv;
constexpr auto kTaperedFlatEnd = "Tapered Flat End"sv;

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
constexpr auto kTooManyMoves = "program has too many moves"sv;
constexpr auto kTooManyLines = "program has too many lines"sv;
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
