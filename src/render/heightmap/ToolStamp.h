#pragma once

#include <cstdint>
#include <vector>

// Material removal of the voxel preview: every tool move lowers the height
// map where the tool's profile sweeps along the move. Plain C++ over the
// map's cells (no GL); the renderer uploads the changed rectangle. GUI thread.
namespace voxelpreview {

class HeightMap;

// A cutter of the preview's tool table. type: 0 ball end, 1 and 5 flat end,
// 3 tapered with a flat tip; other types cut nothing.
struct PreviewTool
{
    int type = 1;
    double taperAngle = 0.0;   // degrees from the tool axis (type 3)
    float tipDiameter = 0.0f;  // millimetres (type 3)
    double diameter = 0.0;     // cells (0.1 mm)
};

// Cells changed since the last upload, inclusive.
struct DirtyRect
{
    bool present = false;
    int minColumn = 0, maxColumn = 0, minRow = 0, maxRow = 0;
    void extend(int c0, int c1, int r0, int r1);
};

// Where the last stamp left the tool, per renderer. A playback starts with
// no last position, so its first stamp cuts only at its own point instead
// of a groove from wherever an earlier playback ended.
struct StampState
{
    bool hasLast = false;
    int column = 0, row = 0;
    float height = 0.0f;
    // Tapered-profile slope cache.
    float cachedTip = -1.0f;
    double cachedAngle = -1.0, cachedRadius = -1.0, cachedSlope = 0.0;
};

// The rotary layout of the grid: rows run around the axis.
struct RotaryLayout
{
    bool fourAxis = false;
    int angularRows = 0;
};

// Three-axis: unchanged. Four-axis: the row (cells from the axis) and the
// height (mm from the axis) become the angular row and the distance from
// the axis in millimetres.
void toRotary(const RotaryLayout &layout, int &column, int &row, float &height);

// Height of the tool surface at distance d (cells) from its axis with the
// tip at z millimetres, in grid units; false when the type cuts nothing or d
// lies beyond the radius.
bool toolSurface(const PreviewTool &tool, StampState &state, double d, float z, float &surface);

// Stamps one move to (column, row) at tip height z (mm) with tools[toolIndex].
// A tool index outside the table stamps nothing. In fast mode only the
// circle at the new point is cut. The seam of a four-axis grid is crossed the
// short way round; a three-axis grid has no seam.
void stampTool(HeightMap &map, const std::vector<PreviewTool> &tools, StampState &state,
               DirtyRect &dirty, const RotaryLayout &layout, bool fastMode, int column, int row,
               float z, int toolIndex);

} // namespace voxelpreview
