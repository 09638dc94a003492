#pragma once

#include "CompressData.h"
#include "StocksimExport.h"
#include "ToolAssemblyProfile.h"
#include "ToolDexelMap.h"

#include <array>
#include <cstdint>
#include <vector>

// Tools as solids of revolution about their own axis and those solids as dexel maps. The A
// axis turns about +X; at A = 0 the tool axis is +Z with the tip as the lowest point. Profiles
// are (radius, axial distance from the tip) samples.
namespace stocksim {

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<Vec3, 3>; // columns

// Radial segments of every solid the stock build rasterises.
inline constexpr int kRadialSegments = 24;

struct RevolutionMesh
{
    std::vector<Vec3> vertices;
    std::vector<std::array<std::int32_t, 3>> triangles;
};

// At least two finite points, axial values from 0 and never falling, radii above 0, and some
// axial rise.
STOCKSIM_EXPORT bool isValidProfilePart(const std::vector<ProfilePoint> &polyline);
// Radii into xs and axial values into ys; both empty for an invalid polyline.
STOCKSIM_EXPORT void splitProfilePart(const std::vector<ProfilePoint> &polyline,
                                      std::vector<float> &xs, std::vector<float> &ys);
// 1 the stop collar, 2 the spindle; empty for any other kind.
std::vector<ProfilePoint> profilePart(const ToolAssemblyProfile &profile, unsigned kind);

// Throws std::out_of_range "tool number not found." for a number the table lacks.
const gcode::CncTool &findCncTool(const gcode::CNC &cnc, std::int32_t number);
bool hasCuttingProfile(const gcode::CncTool &tool);

// Unit tool axis at A = angle degrees: (0, sin A, cos A), or (0, sin A, -1) normalised for a
// program machined from below.
Vec3 toolAxisDirection(float angle, bool bottomSide);

// The shank outline above the flutes up to height top, widened by clearance; empty when the
// tool has no cutting profile or its flutes reach top.
void buildShankProfile(const gcode::CncTool &tool, float top, float clearance,
                       std::vector<float> &xs, std::vector<float> &ys);

// The shortest rotation taking +Y onto the axis.
Mat3 axisFrame(Vec3 axis);

// The profile revolved about the axis through the origin, closed by two caps. Throws
// std::invalid_argument for fewer than two samples, lists of different lengths, a negative
// radius or fewer than three segments.
RevolutionMesh buildRevolutionMesh(const std::vector<float> &xs, const std::vector<float> &ys,
                                   int radialSegments, Vec3 axis);

// The solid along +Z rays through the cell centres of a grid over the mesh's XY extent.
// Throws std::invalid_argument for an empty mesh or a cell size that is not positive.
ToolDexelMap meshToDexelMap(const RevolutionMesh &mesh, float cellSize);
// Pairs of sorted hits (closer than tolerance counted once) as intervals, the lowest 20.
DexelColumn dexelColumnFromHits(std::vector<float> hits, float tolerance);

// Marks the map as the flat end or whole ball the tool's profile is, standing along +Z;
// leaves it None for any other profile or axis. Keeps the cutting profile and the axis as the
// map's solid whenever the profile is valid.
void setCutterEnd(ToolDexelMap &map, const gcode::CncTool &tool, Vec3 axis);
// The intervals of the line x, y (along +Z, tip at the origin) inside the profile revolved
// about the unit axis through the origin: sorted, merged, the lowest kMaxSegments kept. Empty
// for an invalid profile.
DexelColumn solidColumnAt(const std::vector<float> &radii, const std::vector<float> &heights,
                          Vec3 axis, double x, double y);
// solidColumnAt for many lines through one solid: the profile checked and its pieces worked
// out once.
class SolidColumns
{
public:
    SolidColumns(const std::vector<float> &radii, const std::vector<float> &heights, Vec3 axis);
    // Appends the intervals solidColumnAt gives for the line (x, y) to out; their count.
    int append(double x, double y, std::vector<std::array<float, 2>> &out) const
    {
        const std::array<double, 2> key = lineKey(x, y);
        return appendLine(key[0], key[1], out);
    }
    // All append reads of the line (x, y): its axial place at z = 0 and its squared distance
    // from the Z axis. Lines with the same key bit for bit get the same intervals.
    std::array<double, 2> lineKey(double x, double y) const
    {
        return {x * m_ax + y * m_ay, x * x + y * y};
    }
    int appendLine(double t0, double rho2, std::vector<std::array<float, 2>> &out) const;
    // Whether lines are worth sharing: about an upright axis every line's key is a distance
    // and a signed zero, so many lines share one; a profile of a piece or two, a flat end's,
    // is quicker worked out again than looked up.
    bool sharesLines() const { return m_ax == 0.0 && m_ay == 0.0 && m_pieces.size() > 2; }

private:
    struct Piece
    {
        double h0, h1, reach2, r0, k, m1, a;
    };
    double m_ax, m_ay, m_az;
    // The widest piece's reach, squared and a little more: no piece holds a point beyond it.
    double m_reach2 = 0;
    std::vector<Piece> m_pieces;
};
ToolDexelMap buildToolMap(const gcode::CncTool &tool, float cellSize, int radialSegments,
                          Vec3 axis);
ToolDexelMap buildShankMap(const gcode::CncTool &tool, float top, float clearance, float cellSize,
                           int radialSegments, Vec3 axis);

// Leaves only the rows whose sample centres lie from low to high in Y from the tip, at least
// one: the rest of a long tool never meets the stock. Keeps the extents and height range.
void cropToolMapRows(ToolDexelMap &map, double low, double high);

// The map swept from p to q with its tip on the moving point touches the stock box.
bool toolMapOverlapsStock(const CompressVolume &volume, const ToolDexelMap &map, Vec3 p, Vec3 q);

// The shank, stop-collar and spindle maps of one tool at one angle key, null where absent.
std::array<const ToolDexelMap *, kCollisionKinds>
collisionMapsAt(const CompressData *data, std::int32_t tool, std::int32_t key);

// A in degrees to [0, 360) and rounded to the nearest whole degree: the key maps are filed
// under.
std::int32_t angleKey(float angle);
// fmod into [0, 360).
float normalizeAngle(float angle);
// Whether move turns the stock from where previous left it: such a move is placed at its end
// (its turn comes in short pieces); any other runs straight from previous in the stock's frame.
// Of a move at A angle `a` after one at `previousA`; `rotaryToolpath`: that of the move's run.
bool turnsTheStock(float previousA, float a, bool rotaryToolpath);

} // namespace stocksim
