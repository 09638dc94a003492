/*
 * Builds and owns the grid behind the voxel preview and passes tool stamps on to it. A set-up
 * drops the old grid, checks the sizes, makes the height map and its textures, then lays out the
 * patch trees and compiles the program, in that order. During playback the inherited code comes
 * back through the private HeightGrid overrides, where a stamp changes the map and reports the
 * touched rectangle. The drawing code reads the same trees, ranges and textures, so they are
 * replaced together.
 */
#include "VoxelPreviewRenderer.h"

#include "../core/internal/DataPaths.h"
#include "../core/ShaderProgram.h"

#include <cmath>
#include <cstdio>
#include <new>

using voxelpreview::FlatMesh;
using voxelpreview::HeightMap;
using voxelpreview::Node;

VoxelPreviewRenderer::VoxelPreviewRenderer(Scene *s)
    : fullPatch(std::make_unique<FlatMesh>(32, 32)),
      halfPatch(std::make_unique<FlatMesh>(16, 16)), scene(s)
{
    // Gives the inherited playback its way to the map. HeightGrid is a private base, so outside
    // code cannot make this conversion.
    grid = this;
}

VoxelPreviewRenderer::~VoxelPreviewRenderer()
{
    releaseGrid();
}

// Frees textures, so the context must be current. Does nothing harmful without a grid, which lets
// set-up and the destructor call it at any time.
void VoxelPreviewRenderer::releaseGrid()
{
    for (auto &list : rootLists)
        list.clear();
    if (heightMap)
        heightMap->releaseTextures();
    heightMap.reset();
}

namespace {

const char *const kSurfacePicture = "RI_Raz.uvo";
const char *const kColorPicture = "JG_Green.png";

} // namespace

bool VoxelPreviewRenderer::setup(int a, int b, int c, bool fourAxisFlag)
{
    fourAxis = fourAxisFlag;
    // Released before the sizes are checked, so a refused set-up leaves no grid rather than the
    // old one.
    releaseGrid();
    path.clear();
    stamped.clear();
    playing = false;
    stampState = {};
    dirtyRect = {};
    int rows = b;
    if (fourAxis) {
        // The rows unroll the circle through the corners of the cross-section, whose diameter is
        // sqrt(2) * b: for b = 100 that is 444.29, cut to 444.
        const float angular = std::sqrt(2.0f) * (static_cast<float>(b) * 3.1415927f);
        // Written as a negated test so that NaN fails too; the limit is checked before the cast,
        // as converting a float too large for int is undefined.
        if (!(angular >= 0.0f) || angular > static_cast<float>(voxelpreview::kMaxGridSide))
            rows = -1;
        else
            rows = static_cast<int>(angular);
        angularRows = rows;
    }
    if (a < 0 || b < 0 || c < 0 || !voxelpreview::gridSizeAllowed(a, rows)) {
        std::printf("voxel preview of %d x %d cells refused\n", a, rows);
        return false;
    }
    heightMap = std::make_unique<HeightMap>(a, rows, c);
    // A rotary grid holds distances from the axis: untouched cells lie on the
    // cylinder through the corners of the cross-section, not on the axis.
    if (fourAxis)
        heightMap->cells.assign(heightMap->cells.size(),
                                static_cast<float>(b) * 0.70710678f);
    heightMap->createHeightTextures();
    // The pictures come with the installation, not from the working folder.
    heightMap->loadImageTexture(predefinedDataPath(kSurfacePicture));
    // A picture that fails to load does not fail the set-up; a flat colour takes its place.
    if (!heightMap->loadColorTexture(predefinedDataPath(kColorPicture)))
        heightMap->setFlatColor(0.55f, 0.62f, 0.5f);

    const int rootFactor = fourAxis ? 7 : 1;
    lodLevels = fourAxis ? 3 : 7;
    // Side of a root in cells: 64 for three axes, 4 * 7 = 28 for four. It is fixed before levels
    // are dropped, and rounding up covers the rest: 200 cells need 4 roots of 64.
    const float F = static_cast<float>((1 << (lodLevels - 1)) * rootFactor);
    const int nA = static_cast<int>(std::ceil(static_cast<float>(a) / F));
    const int nB = static_cast<int>(std::ceil(static_cast<float>(b) / F));
    const std::int64_t roots = std::int64_t(nA) * nB * (fourAxis ? 4 : 1);
    // A large three-axis grid keeps its root size but loses its finest levels: the
    // patches near the eye are coarser, the trees stay within the node budget.
    while (lodLevels > 1 && roots * Node::nodeCount(lodLevels) > kMaxPreviewNodes)
        --lodLevels;
    // Even a single level is too much. The map and textures exist by now, so they have to be
    // freed.
    if (roots * Node::nodeCount(lodLevels) > kMaxPreviewNodes) {
        std::printf("voxel preview of %d x %d cells refused\n", a, rows);
        releaseGrid();
        return false;
    }
    // One range per level, each 2^(k+1) - 1: three levels give 1, 3, 7 and seven end at 127.
    lodRanges.assign(1, 1);
    for (int k = 1; k < lodLevels; ++k)
        lodRanges.push_back((1 << k) + lodRanges.back());

    // The sides are centred on the axis by the rounded-up width: b = 100 gives 4 * 28 = 112, so
    // they run from -56 to 56.
    const int K = static_cast<int>(static_cast<float>(nB) * F);
    const float half = static_cast<float>(K / 2);
    for (int side = 0; side < (fourAxis ? 4 : 1); ++side) {
        auto &list = rootLists[static_cast<std::size_t>(side)];
        list.resize(static_cast<std::size_t>(nA));
        for (int i = 0; i < nA; ++i) {
            auto &column = list[static_cast<std::size_t>(i)];
            column.reserve(static_cast<std::size_t>(nB));
            for (int j = 0; j < nB; ++j) {
                const float u = F * static_cast<float>(i), v = F * static_cast<float>(j);
                glm::vec3 origin(u, v, 0.0f), normal(0.0f, 0.0f, 1.0f);
                if (fourAxis) {
                    // Sides 0 and 2 lie across Z, 1 and 3 across Y; draw finds the plane number
                    // from the normal.
                    switch (side) {
                    case 0: origin = {u, v - half, -half}; normal = {0, 0, 1}; break;
                    case 1: origin = {u, -half, v - half}; normal = {0, 1, 0}; break;
                    case 2: origin = {u, v - half, half}; normal = {0, 0, -1}; break;
                    default: origin = {u, half, v - half}; normal = {0, -1, 0}; break;
                    }
                }
                column.push_back(
                    std::make_unique<Node>(F, lodLevels, origin.x, origin.y, origin.z, normal));
            }
        }
    }
    buildProgram();
    return true;
}

void VoxelPreviewRenderer::toRotary(int &column, int &row, float &height) const
{
    voxelpreview::toRotary({fourAxis, angularRows}, column, row, height);
}

void VoxelPreviewRenderer::stampTool(int column, int row, float height, int toolIndex)
{
    if (!heightMap)
        return;
    voxelpreview::stampTool(*heightMap, tools, stampState, dirtyRect, {fourAxis, angularRows},
                            fastMode, column, row, height, toolIndex);
}

void VoxelPreviewRenderer::play(std::vector<PathPoint> points)
{
    // Without this the first stamp would start from the state the last playback left.
    stampState = {};
    dirtyRect = {};
    start(std::move(points));
}

unsigned int VoxelPreviewRenderer::texture() const
{
    return heightMap ? heightMap->heightTexture : 0;
}

int VoxelPreviewRenderer::columns() const
{
    return heightMap ? heightMap->columns : 0;
}

int VoxelPreviewRenderer::rows() const
{
    return heightMap ? heightMap->rows : 0;
}

// Needs a grid, unlike the getters above, which answer 0 without one.
float VoxelPreviewRenderer::height(int column, int row) const
{
    return heightMap->at(static_cast<float>(column), static_cast<float>(row));
}

bool VoxelPreviewRenderer::stamp(int x, int y, float z, int tool, int &x0, int &y0, int &x1,
                                 int &y1)
{
    // Cleared first so the rectangle covers this stamp alone. When nothing changed, the result is
    // false and the four outputs stay untouched.
    dirtyRect = {};
    stampTool(x, y, z, tool);
    if (!dirtyRect.present)
        return false;
    x0 = dirtyRect.minColumn;
    x1 = dirtyRect.maxColumn;
    y0 = dirtyRect.minRow;
    y1 = dirtyRect.maxRow;
    return true;
}
