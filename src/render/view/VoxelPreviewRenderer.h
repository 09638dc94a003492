#pragma once

#include "HeightMapPlayback.h"

#include "../heightmap/HeightMap.h"
#include "../heightmap/LodNode.h"
#include "../heightmap/ToolStamp.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Mesh;
class Scene;
class ShaderProgram;

// The voxel preview of the 3D view: a simulated stock drawn as a height field
// over the machine grid. It owns the height map, the level-of-detail trees of
// patches, the two patch meshes and the preview program; the playback it
// inherits stamps the tool into the map and streams changed rectangles into
// the height texture. Three-axis grids lie in the XY plane; four-axis grids
// are the unrolled surface around a rotary axis along X, patched on the four
// sides of a square cross-section. GUI thread, view context current.
class VoxelPreviewRenderer : public HeightMapPlayback, private HeightGrid
{
public:
    // Patch meshes are built here: the context must be current.
    explicit VoxelPreviewRenderer(Scene *scene = nullptr);
    ~VoxelPreviewRenderer() override;
    VoxelPreviewRenderer(const VoxelPreviewRenderer &) = delete;
    VoxelPreviewRenderer &operator=(const VoxelPreviewRenderer &) = delete;

    // Builds a new grid of a columns and b rows (four-axis: b is the side of
    // the square cross-section, in cells) with stock depth c, its textures,
    // trees and program, releasing the old ones. False (and no grid) when the
    // sizes are beyond what the preview may allocate.
    bool setup(int a, int b, int c, bool fourAxisFlag);
    // Three-axis: unchanged; four-axis: row and height become the angular row
    // and the distance from the axis.
    void toRotary(int &column, int &row, float &height) const;
    // Stamps one move into the grid (see stampTool) and records the changed cells.
    void stampTool(int column, int row, float height, int toolIndex);
    // Starts playing the points from a fresh stamp position.
    void play(std::vector<PathPoint> points);

    // Draws the patches, the back plane and the tool marker into the bound
    // framebuffer; the offset is the world position of cell (0, 0) at height 0.
    void draw(Camera *camera) override;
    // Compiles the preview program (done by every set-up).
    void buildProgram();

    // Nodes all trees of one set-up may hold: the three-axis trees lose their
    // finest levels before the set-up spends more.
    static constexpr std::int64_t kMaxPreviewNodes = std::int64_t(1) << 21;

    std::unique_ptr<voxelpreview::HeightMap> heightMap;
    int lodLevels = 0;
    int angularRows = 0;
    std::array<std::vector<std::vector<std::unique_ptr<voxelpreview::Node>>>, 4> rootLists;
    std::vector<int> lodRanges;
    std::unique_ptr<voxelpreview::FlatMesh> fullPatch;
    std::unique_ptr<voxelpreview::FlatMesh> halfPatch;
    bool flipZ = false;
    std::unique_ptr<ShaderProgram> program;
    bool wireframe = false;
    float displayScale = 0.1f;
    std::vector<voxelpreview::PreviewTool> tools;
    voxelpreview::StampState stampState;
    voxelpreview::DirtyRect dirtyRect;
    bool showMarker = false;
    bool previewVisible = true;
    bool fourAxis = true;
    Mesh *toolMarker = nullptr;
    bool markerFromPath = false;
    bool markerPending = true;
    Scene *scene = nullptr;

private:
    // The grid as the inherited playback sees it.
    unsigned int texture() const override;
    int columns() const override;
    int rows() const override;
    float height(int column, int row) const override;
    bool stamp(int x, int y, float z, int tool, int &x0, int &y0, int &x1, int &y1) override;

    void releaseGrid();
};
