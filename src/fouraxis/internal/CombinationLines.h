#pragma once

#include <string>
#include <string_view>

// The line work of the program combination: what it recognises in a stage program's lines
// and how it rewrites them. Plain text in and out; any thread.
namespace fouraxis::detail {

// Messages of the combination, as the job reports them.
constexpr std::string_view kCombineNeedsContext = "合并程序需要安全高度和过渡运动检查";
constexpr std::string_view kCombineNoEntries = "请至少勾选一条已生成的刀路";
constexpr std::string_view kCombineToolNumber = "刀具编号必须为正数";
constexpr std::string_view kCombineFirstMotion = "每道工序必须以完整绝对 XYZA 快移开始";
constexpr std::string_view kCombineRotaryStep = "单个源刀路块的 A 转角超过 180 度，拒绝合并";
constexpr std::string_view kCombineInvalidCoordinate = "刀路包含无效坐标: ";
constexpr std::string_view kCombineHandoffFailed =
    "Four-axis tool handoff failed its continuous collision check";
constexpr std::string_view kCombineUntrackedMotion =
    "Four-axis stage has a motion the combination cannot follow: ";
constexpr std::string_view kCombineSpindleOff = "Four-axis stage cuts before its spindle is on: ";

// X, Y, Z and A of a program line; which of them a line set.
struct LinearTarget
{
    double value[4] = {0, 0, 0, 0};
};
struct AxesSet
{
    bool axis[4] = {false, false, false, false};
    bool all() const { return axis[0] && axis[1] && axis[2] && axis[3]; }
};

// "T", any digits, any blanks, then exactly "M6": T1 M6, T12M6 and T M6, not T1 M06.
bool isToolChangeLine(std::string_view line);

// For a line beginning "G0 " or "G1 ": sets the target's X, Y, Z and A from the line's words
// up to a comment and marks them in `set`; false for any other line. A word without a number
// throws std::invalid_argument "invalid stod argument" (std::out_of_range for a number out of
// range); a number followed by more text, or not finite, throws std::runtime_error.
bool parseLinearMove(std::string_view line, LinearTarget &target, AxesSet &set);

// A ";@FNK|TOOL|" record with the digits after its first "number=" set to the tool number;
// any other line unchanged.
std::string renumberToolRecord(std::string_view line, int toolNumber);

// The line with shift added to the number of its first A word before a comment, written with
// five decimals; unchanged for a zero shift or a line without one. Conversion errors as
// parseLinearMove.
std::string shiftRotaryWord(std::string_view line, double shift);

// The numbers after X, Y, Z, A, B, C, I, J, K, R and F with the trailing zeros of their
// fraction and a bare point removed (X1.50000 → X1.5, X.000 → X0, X-0.00000 → X-0); comments
// and comment lines unchanged.
std::string normaliseGcodeNumbers(std::string_view line);

// True when the line moves the machine in a way the combination does not follow: an axis word
// outside a "G0 "/"G1 " line or written in lower case, or relative or home moves (G91, G28,
// G30). Comments are not looked at.
bool hasUntrackedMotion(std::string_view line, bool linearMove);

// The number of the line's F word before a comment, if it has one. Conversion errors as
// parseLinearMove.
bool feedWord(std::string_view line, double &feed);

// The line with its F word before a comment set to `feed` (five decimals), or one added at the
// end of its code when it has none.
std::string withFeedWord(std::string_view line, double feed);

// The feed to write on a G1 block from `from` to `to` (X, Y, Z in mm, A in degrees) so that the
// tool moves over the part at `feed` mm/min under G94: a controller applies F to the block's
// X/Y/Z length, or in degrees per minute to a block that only turns A, while the tool's path
// over the part also has the turn's arc. Never above `feed`; `feed` itself where A does not
// turn.
double rotaryBlockFeed(const double from[4], const double to[4], double feed);

// The spindle words of a line outside comments: +1 for M3 or M4, -1 for M5, 0 for neither.
int spindleChange(std::string_view line);

} // namespace fouraxis::detail
