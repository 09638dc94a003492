#pragma once

#include "CompressedVolume.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The in-program simulator's OpenCL ray caster: one work-item per pixel marches the camera ray
// through the columns in fine steps, refines the first hit, and writes its depth and a
// triplanar-textured colour. The device is the first GPU, else the first CPU device.
namespace DexelNS {

// RGBA, 8 bits a channel, row 0 first; empty means a plain white stock.
struct StockTexture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// 0 on success, -1 on failure (reported on the error stream; the targets stay as they were).
// view and projection are column-major in millimetres; the volume sits at its origin, moved
// by the scene's grid box (zero when none). `color` may be null. With `floors` (one per
// column, as CompressedVolume::isSolid takes them) the columns show as cut down to those; the
// device copy takes the floor rows marked in the volume's changedFloorRows, as it takes the
// columns' rows.
int renderGpu(CompressedVolume &volume, const float *view, const float *projection, float *depth,
              float *color, int width, int height, float step,
              const std::array<float, 3> &gridSize = {}, const StockTexture &texture = {},
              const float *floors = nullptr);

// Depth only, with a coarser march (1.5 x the step) and no texture; the same conventions.
int renderGpuDepth(CompressedVolume &volume, const float *view, const float *projection,
                   float *depth, int width, int height, float step,
                   const std::array<float, 3> &gridSize = {}, const float *floors = nullptr);

// The floors the colour caster's device copy holds, read back; empty before a frame with them.
std::vector<float> deviceFloors(const CompressedVolume &volume);

// Decodes an image file as a stock texture and records its size in the volume; empty (the
// volume untouched) for a file that is missing, undecodable or beyond the decoder's bounds.
StockTexture loadTextureImage(CompressedVolume &volume, const std::string &path);

// The same from encoded bytes (the project's stock picture): opaque RGBA, bottom row first,
// its size recorded in the volume with 3 channels. Empty, the volume untouched, for bytes that
// do not decode or a picture beyond the decoder's bounds.
StockTexture decodeTextureImage(CompressedVolume &volume, const std::uint8_t *data,
                                std::size_t size);

// Drops the volume's device copies: the next frame uploads the columns again.
void releaseDeviceCopies(CompressedVolume &volume);

// The columns the colour caster's device copy holds, read back; empty before its first frame.
std::vector<DexelColumn> deviceCells(const CompressedVolume &volume);

// Drops the volume's device picture: the next textured frame creates it from its texture.
void releaseDeviceTexture(CompressedVolume &volume);

// Nearest-neighbour resampling of an image of `channels` bytes a pixel; empty for no input.
std::vector<std::uint8_t> resampleImage(const std::vector<std::uint8_t> &pixels, int width,
                                        int height, int channels, int targetWidth,
                                        int targetHeight);

} // namespace DexelNS
