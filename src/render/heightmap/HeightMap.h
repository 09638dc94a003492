#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The voxel preview's stock surface: one float height per 0.1 mm cell, in
// 0.1 mm units below the stock top (0 untouched, -depth at the bottom), and
// the GL textures the preview draws from. The cells are plain memory and can
// be used without GL; the texture calls need the view's context current.
// GUI thread.
namespace voxelpreview {

// Largest grid side and cell count the preview accepts: the side is kept
// within what GL 3.3 guarantees for a texture in practice, and the cells
// (4 bytes each, times three textures on the GPU) within a budget that a
// shared desktop can give.
constexpr int kMaxGridSide = 16384;
constexpr std::int64_t kMaxGridCells = std::int64_t(64) * 1024 * 1024;

// True when a grid of the given size may be allocated (no side below 0,
// none above kMaxGridSide, at most kMaxGridCells cells).
bool gridSizeAllowed(std::int64_t columns, std::int64_t rows);

class HeightMap
{
public:
    // Flat top at 0 framed by a one-cell wall at -depth. Sizes outside
    // gridSizeAllowed throw std::length_error before any memory is spent.
    HeightMap(int columns, int rows, int depth);
    virtual ~HeightMap();
    HeightMap(const HeightMap &) = delete;
    HeightMap &operator=(const HeightMap &) = delete;

    // Wrapped read: coordinates are truncated and taken modulo the size.
    float at(float x, float y) const;
    // Writes outside the grid are ignored.
    void set(int column, int row, float value);

    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    int getDepth() const { return depth; }
    unsigned int getHeightTexture() const { return heightTexture; }
    const std::vector<float> &getCells() const { return cells; }

    // GL: creates heightTexture and baselineTexture (GL_R32F) from the cells,
    // replacing (and deleting) earlier ones.
    void createHeightTextures();
    // GL: the picture as an 8-bit RGB texture; unchanged when it does not load.
    void loadImageTexture(const std::string &path);
    // GL: the picture fitted to the grid as a GL_RGB32F texture; its name, or 0
    // when the picture does not load (the old texture then stays).
    unsigned int loadColorTexture(const std::string &path);
    // GL: a one-texel colour texture, for when the surface picture is missing.
    unsigned int setFlatColor(float red, float green, float blue);
    // GL: deletes the four textures.
    void releaseTextures();

    // The cells as little-endian floats, row-major, no header. Written to a
    // temporary beside the path and renamed over it, so a failed write never
    // destroys an earlier file; false (reported) on failure.
    bool writeHeightMapFile(const std::string &path) const;

    std::vector<float> cells;
    int columns = 0;
    int rows = 0;
    int depth = 0;
    unsigned int heightTexture = 0;
    unsigned int colorTexture = 0;
    unsigned int baselineTexture = 0;
    unsigned int imageTexture = 0;

private:
    // The context the textures belong to (one view's).
    std::uint64_t glContext = 0;
};

// Nearest-neighbour resample of tightly packed n-byte pixels from sw x sh to
// dw x dh (source row sr = i * sh / dh, column sc = j * sw / dw).
std::vector<unsigned char> resampleNearest(const unsigned char *pixels, int sw, int sh, int n,
                                           int dw, int dh);

// The flat unit square split into columns x rows cells that the preview draw
// lifts onto the height texture, one per patch. GL: built and uploaded in the
// constructor, deleted with the object.
class FlatMesh
{
public:
    FlatMesh(int columns, int rows);
    virtual ~FlatMesh();
    FlatMesh(const FlatMesh &) = delete;
    FlatMesh &operator=(const FlatMesh &) = delete;

    void bind() const;
    unsigned int getIndexCount() const { return indexCount; }

    // The vertex positions (x, y, 0) and triangle indices of the patch.
    static void buildPatch(int columns, int rows, std::vector<float> &vertices,
                           std::vector<std::uint32_t> &indices);

    unsigned int indexCount = 0;
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;

private:
    std::uint64_t context = 0;
};

} // namespace voxelpreview
