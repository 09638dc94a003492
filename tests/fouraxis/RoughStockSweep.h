#pragma once

#include <fouraxis/collision/MeshCollisionGeometry.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fouraxistest {

// A G0/G1 line's end in machine axes, by the test's own reading of the lines (modal X Y Z A
// words, classic locale), and whether it is a rapid.
struct MachineMove
{
    double x = 0, y = 0, z = 0, a = 0;
    bool rapid = false;
};
std::vector<MachineMove> readMachineMoves(const std::string &program);

// Radial material intervals [from, to] of one ray from the rotary axis, mm.
using RayMaterial = std::vector<std::pair<double, double>>;

// A cylindrical stock about planning Z, seen in planes across the axis: per plane, rays from
// the axis every angleStep radians, each holding what is left of [0, radius].
struct PlaneStock
{
    double height = 0;
    std::vector<RayMaterial> rays;
};

struct SweptStock
{
    double radius = 0;
    double angleStep = 0;
    std::vector<PlaneStock> planes;
    std::uint64_t samples = 0; // tool placements that reached the stock
};

// A flat or ball cutter of the given radius, straight to its length.
struct SweepTool
{
    double radius = 0;
    double length = 0;
    bool ball = false;
};

// The stock after the program's G0/G1 moves, by brute force and readMachineMoves (the
// machine's tip and shank written out as the combination tests do): each move sampled so the tip
// moves at most 0.05 mm and A at most 0.25 degrees, and each placement's section in every plane cut
// out of the rays it crosses, exactly (a rectangle, or a stadium for a ball). Shares no code with
// the planners or the project's simulations.
SweptStock sweepRoughProgram(const std::string &program, const SweepTool &tool, double stockRadius,
                             const std::vector<double> &heights, double angleStep);

// A placement on a rapid that took more than the tolerance of material off some ray: the
// move's index among readMachineMoves, the placement, and the most it took off one ray, mm.
struct RapidContact
{
    std::size_t move = 0;
    MachineMove at;
    double depth = 0;
};

// The program's moves cut out of the stock as it is, in order, as sweepRoughProgram does; each
// rapid placement is asked first how much material it meets, so a rapid is checked against
// what the earlier programs and this one's earlier moves left. Returns the rapid placements
// that met more than tolerance.
std::vector<RapidContact> cutProgramFromStock(SweptStock &stock, const std::string &program,
                                              const SweepTool &tool, double tolerance = 0.02);

// The part's section in the plane z = height as segments in XY, straight from the triangles.
std::vector<std::array<double, 4>>
planeSectionSegments(const std::vector<fouraxis::CollisionTriangle> &triangles, double height);

// Point-in-polygon by even-odd over the set, and the distance to the nearest polygon edge.
bool insidePolygons(const std::vector<std::vector<std::array<double, 2>>> &polygons, double x,
                    double y);
double distanceToPolygons(const std::vector<std::vector<std::array<double, 2>>> &polygons, double x,
                          double y);

} // namespace fouraxistest
