#pragma once

#include "TriDexelGeometry.h"
#include "TriDexelMesh.h"
#include "TriDexelProgram.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tridexel {

// Material intervals [start, end] along one ray, sorted and disjoint, world coordinates.
using DexelIntervals = std::vector<std::pair<double, double>>;

// Parallel rays over the stock box. axis 0: rays along X over (u = y, v = z); 1: along Y over
// (x, z); 2: along Z over (x, y). Dexel (iu, iv) is at iu + iv * nu, centred in its cell.
struct DexelGrid
{
    std::uint32_t axis = 0;
    double cell = 0;
    double uMin = 0, uMax = 0;
    double vMin = 0, vMax = 0;
    double wMin = 0, wMax = 0;
    std::uint64_t nu = 0, nv = 0;
    std::vector<DexelIntervals> dexels;
};

// Which XY cells of the top face the cutting part crossed; 1 = crossed.
struct FootprintGrid
{
    double minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
    std::uint64_t nx = 0, ny = 0;
    float cell = 0;
    std::vector<std::uint8_t> cells;
    bool changed = true;
};

// Heights along one Z ray where parts of the assembly met material: breakpoints (z, tags),
// tags holding from z up to the next breakpoint. Bits: 1 neck and shank, 2 collet, 4 holder.
using TagList = std::vector<std::pair<float, std::uint32_t>>;

struct AssemblyTagGrid
{
    std::uint64_t nx = 0, ny = 0;
    float cell = 0;
    float x0 = 0, y0 = 0;
    std::vector<TagList> lists;
};

// Neck and shank, collet and holder meshes of the removed region.
struct RemovedRegionMeshes
{
    std::array<TriDexelMesh, 3> meshes;
};

// The tri-dexel material model. Owned and changed by the simulation worker only.
struct TriDexelStock
{
    // Throws TriDexelError when the box is not finite or its grids would exceed the sizes one
    // simulation allocates.
    TriDexelStock(const TriDexelBox &bounds, double cellSize, bool cylinder,
                  const TriDexelLoadOptions &options);

    bool hasAssemblyTags = false;
    bool removedRegionStale = true;
    // Shared with the readers it is published to; never changed once built.
    std::shared_ptr<const RemovedRegionMeshes> removedRegionCache;
    bool assemblyTagsStale = true;
    // Shared with the readers it is published to; never changed once built.
    std::shared_ptr<const AssemblyTagGrid> assemblyTagsSnapshot;
    AssemblyTagGrid assemblyTags;
    Vec3 boundsMin{}, boundsMax{};
    double cellSize = 0;
    DexelGrid gridX, gridY, gridZ;
    std::optional<FootprintGrid> topFaceFootprint;
    bool cylinder = false;
    std::uint64_t blocksX = 0, blocksY = 0, blocksZ = 0;
    std::vector<std::uint8_t> dirtyBlocks;
};

void resetTriDexelStock(TriDexelStock &stock);
DexelGrid buildDexelGrid(std::uint32_t axis, const TriDexelBox &bounds, double cell);
Vec3 dexelBasePoint(const DexelGrid &grid, std::uint64_t iu, std::uint64_t iv);
void markDirtyBlocks(TriDexelStock &stock, const TriDexelBox &changed);
void stampFootprintCapsule(FootprintGrid &footprint, const Vec3 &p0, const Vec3 &p1, double radius);
void clearFootprint(FootprintGrid &footprint);
bool markTagRange(TagList &list, float a, float b, std::uint32_t tags);
std::uint32_t tagsAt(const TagList &list, float z);

} // namespace tridexel
