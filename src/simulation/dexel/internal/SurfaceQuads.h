#pragma once

#include "../DexelVoxelResult.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

// One face of a dexel volume's surface: four corners counter-clockwise seen from outside the
// material, so that (p1 - p0) x (p2 - p1) points out of the stock. Millimetres.
struct SurfaceQuad
{
    std::array<std::array<float, 3>, 4> p{};
};

// Asked now and then while a surface is made, with the share of the work done (0..1): at the
// start, between rows of cells or runs of quads, and at the end. False stops the work, which
// then throws SurfaceStopped.
using SurfaceWatch = std::function<bool(double done)>;
class SurfaceStopped : public std::runtime_error
{
public:
    SurfaceStopped() : std::runtime_error("surface stopped") {}
};

// The tolerance of a grid: `given` when above 0, else max(0.000001, cellSize * 0.0001).
float surfaceTolerance(float cellSize, float given = 0.0f);
// The tolerance grid of a volume: surfaceTolerance, coarsened where floats far from the origin
// cannot hold it (about 0.00014 mm at 300 mm), so every grid value is a distinct float.
float surfaceGridTolerance(const stocksim::CompressVolume &volume, float given = 0.0f);

// The surface of the volume as axis-aligned quads: bottom faces level by level, then top faces,
// coplanar cells of one level merged into rectangles, then the side faces merged into strips.
// Every coordinate lies on the tolerance grid (a whole multiple of the tolerance), so faces
// that meet share their corner values exactly; interval ends closer than the tolerance count as
// one (the grid of surfaceGridTolerance). Throws std::length_error when the columns do not fill the
// grid.
std::vector<SurfaceQuad> extractSurfaceQuads(const stocksim::CompressVolume &volume,
                                             float tolerance = 0.0f,
                                             const SurfaceWatch &watch = SurfaceWatch());

// The quads triangulated into a mesh. A quad whose edges carry corners of its neighbours (where
// a large face meets several small ones) is split into a fan about its centre through those
// points, so every triangle edge is met by one running the other way: the mesh is closed. Throws
// std::length_error past 32-bit vertex indices or for coordinates more than 2^31 tolerances
// from the origin.
SurfaceMesh buildSurfaceMesh(const std::vector<SurfaceQuad> &quads, float tolerance,
                             const SurfaceWatch &watch = SurfaceWatch());
