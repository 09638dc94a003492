#pragma once

#include "CompressedVolume.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The in-program simulator's volume taken out for inspection: its closed surface as binary
// STL, boxes of the columns for drawing, and the column tops as a greyscale TGA or raw
// floats. Millimetres (cells x 0.1) from the volume's corner. Every writer takes an explicit
// path, writes the user's own file through a temporary one (a failed write keeps the previous
// file) and returns false with `error` set when it fails. With `floors` (a simulator's stock()),
// each column is read as columnAsCut reads it, a column kept as its top alone as that.
namespace DexelNS {

struct VolumeBoxes
{
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::uint32_t> indices;
};

// One box per non-empty column from its first interval, sides only for columns taller than
// 10 cells; or, with allIntervals, one box per interval, always with sides. Every triangle is
// counter-clockwise seen from outside its box. Boxes side by side share faces: a drawing, not
// a solid.
VolumeBoxes volumeBoxes(const CompressedVolume &volume, bool allIntervals,
                        const float *floors = nullptr);
// The stock's closed surface, as the final result's mesh is made: merged axis-aligned faces,
// every edge met by exactly one running the other way, counter-clockwise seen from outside.
// Empty for a volume without columns. Throws std::length_error past 32-bit indices.
VolumeBoxes volumeSurface(const CompressedVolume &volume, const float *floors = nullptr);

// The first intervals alone, for a quick look: their closed surface as volumeSurface makes
// it, a 2-manifold like the whole stock's.
bool writeStlTop(const CompressedVolume &volume, const QString &path, QString *error = nullptr,
                 const float *floors = nullptr);
// The stock itself: volumeSurface, a closed 2-manifold a repair tool leaves alone.
bool writeStlAll(const CompressedVolume &volume, const QString &path, QString *error = nullptr,
                 const float *floors = nullptr);
bool writeTopImage(const CompressedVolume &volume, const QString &basePath,
                   QString *error = nullptr, const float *floors = nullptr);
bool writeTopRaw(const CompressedVolume &volume, const QString &basePath, QString *error = nullptr,
                 const float *floors = nullptr);

// Depth of the first solid cell along each pixel's ray (0 where none), row 0 first: the
// volume in cell units as the box [0, width] x [0, height] x [0, topZ]. The matrices are
// column-major and map cell units to clip space. With `floors` (one per column, as
// CompressedVolume::isSolid takes them), the columns as cut down to those.
void renderCpu(const CompressedVolume &volume, const float *view, const float *projection,
               float *depth, int width, int height, const float *floors = nullptr);

} // namespace DexelNS
