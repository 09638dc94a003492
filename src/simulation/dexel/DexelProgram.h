#pragma once

#include <geometry/Box3.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// G-code for the in-program dexel simulator: the reader's points, rapids left out, four-axis
// turns split, every cut densified so that stamping the tool at each point sweeps it, and all
// in cells (0.1 mm) from the program box's corner.
namespace DexelNS {

struct SimMove
{
    SimMove() = default;
    SimMove(double x, double y, double z, double a, float cut, std::int32_t line, std::int32_t tool,
            std::int32_t toolpath);

    double x = 0;
    double y = 0;
    double z = 0;
    // The tool's turn about X in the part's frame (the program's A negated, as A turns the
    // stock), degrees, in [0, 360) once loaded.
    double a = 0;
    float cut = 0;
    std::int32_t line = 0;
    std::int32_t tool = 0;
    std::int32_t toolpath = 0;
};

// 0 ball, 1 flat, 2 V-shaped; radii and length in mm.
struct SimToolSpec
{
    std::int32_t type = 0;
    float radius = 0;
    float topRadius = 0;
    float length = 0;
    // Of a tapered ball nose (type 3): the cone's half angle, degrees.
    float halfAngle = 0;
};

struct SimProgram
{
    std::map<std::int32_t, SimToolSpec> tools;
    std::vector<SimMove> moves;
    bool fourAxis = false;
    // A rotary program's frame in the scene (its frame line), column-major; unset without one.
    bool hasFrame = false;
    std::array<float, 16> frame{};
    // Of a rotary program on a round bar (its STOCK line names a cylinder): the bar's radius in
    // mm about the program's rotary axis; 0 otherwise.
    float barRadius = 0;
};

// The spec of a tool a cutting point uses without the program naming it.
inline constexpr SimToolSpec kDefaultSimTool{0, 0.2f, 1.2f, 5.0f};
// Points of one program: beyond this the program is refused instead of filling memory.
inline constexpr std::size_t kMaxSimMoves = 50'000'000;

// Throws std::length_error "G-code program is too large for the dexel simulator" when the
// densified program would pass kMaxSimMoves. `box` is the program's box in millimetres.
SimProgram loadProgramText(const std::string &text, Box3 &box);
// An unreadable file: a message on the error stream and an empty program; box untouched.
SimProgram loadProgramFile(const std::string &path, Box3 &box);

std::array<float, 3> rotateAboutX(double x, double y, double z, double angleDegrees);
std::array<double, 3> mixPoints(const std::array<double, 3> &a, const std::array<double, 3> &b,
                                float t);

} // namespace DexelNS
