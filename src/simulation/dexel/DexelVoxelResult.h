#pragma once

#include <stocksim/CompressVolume.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a final-result run is told: the grid, the step sizes handed to the milling session and
// how a program text is read.
struct FinalResultOptions
{
    // Edge of the stock grid's cells, mm.
    float cellSize = 0.1f;
    // Moves per simulation step and between progress publications; at least 1 is used.
    std::int32_t stepMoves = 500;
    std::int32_t progressIntervalMoves = 500;
    // The program machines the stock from its bottom side.
    bool flipped = false;
    // Program record options, text input only.
    bool rotary = false;
    bool cylinderStock = false;
    std::string sourceName = "<content>";
    // Asked on the calling thread about every 20 ms while the moves are cut, with the moves cut
    // and all the program's, and once more before the surface is made; false stops the run,
    // which then fails. Not kept by the builder. Null: the call just waits.
    std::function<bool(std::int32_t cut, std::int32_t total)> whileRunning;
    // The same for the other long stretches, each asked at its start, every 64 KiB or row of
    // cells and at its end; false stops the run, which then fails. Not kept by the builder.
    // whileReading: bytes of a program text read and all of them (text input only), on the
    // thread that reads the text, which may be one of the reader's own. whileMeshing: the
    // share of the surface made, 0..1, on the calling thread.
    std::function<bool(std::int64_t read, std::int64_t total)> whileReading;
    std::function<bool(double made)> whileMeshing;
};

// A dense occupancy grid; voxel (x, y, z) is byte x + (y + z * countY) * countX, non-zero solid.
struct VoxelGrid
{
    std::array<float, 3> origin{};
    std::array<float, 3> voxelSize{0.1f, 0.1f, 0.1f};
    std::uint64_t countX = 0;
    std::uint64_t countY = 0;
    std::uint64_t countZ = 0;
    std::vector<std::uint8_t> occupancy;

    // False outside the counts or with too few occupancy bytes.
    bool isSolid(std::uint64_t x, std::uint64_t y, std::uint64_t z) const;
};

// The closed surface of a dexel volume: axis-aligned quads, counter-clockwise seen from outside
// the material, each with vertices of its own, and their triangles. Millimetres.
struct SurfaceMesh
{
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::int32_t, 4>> quads;
    std::vector<std::array<std::int32_t, 3>> triangles;
    // Per quad: its boundary in order, the four corners with the corners of neighbouring quads
    // that lie on its edges between them. Those points keep the triangles edge to edge with
    // their neighbours, so the mesh is closed; a quad without them lists its four corners.
    std::vector<std::vector<std::int32_t>> outlines;
};

// A final-result run's result as handed to its callers. The volume holds the grid and the
// columns of the finished stock (no collision channels).
struct DexelVoxelResult
{
    stocksim::CompressVolume volume;
    VoxelGrid voxelGrid;
    SurfaceMesh mesh;
    // A second copy of voxelGrid.occupancy.
    std::vector<std::uint8_t> rawVoxels;
    bool valid = false;
};
