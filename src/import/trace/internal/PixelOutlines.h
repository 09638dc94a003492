#pragma once

// Outlines of the set pixels of a one-bit picture as smooth curves, in time linear in the
// picture's size: boundary paths by one raster scan, each turned into the polygon of fewest
// straight segments that stays within half a pixel of it, vertices moved onto the best fitting
// lines, and corners rounded by cubic Béziers where they are not sharp. Any thread.

#include <functional>
#include <vector>

struct TraceBitmap;

namespace PixelOutlines {

struct Point
{
    double x = 0.0;
    double y = 0.0;
};

// One piece of a closed curve, ending at c[2] and starting where the previous one ends: a
// corner at c[1] (two straight lines), or a cubic Bézier with control points c[0] and c[1].
struct Segment
{
    bool corner = false;
    Point c[3];
};

struct Outline
{
    std::vector<Segment> segments;
    // A hole's boundary; parent is then the index of the outline whose hole it is.
    bool hole = false;
    int parent = -1;
};

struct Options
{
    // Paths enclosing at most this many pixels are dropped (specks and pinholes).
    int turdSize = 2;
    // Corners whose smoothness measure reaches this stay sharp; 0 keeps every corner.
    double alphaMax = 1.0;
};

// Called with the fraction done, now and then; it may throw to stop the work.
using Progress = std::function<void(double)>;

// Outer boundaries in the order a raster scan from the top left meets them, each followed
// later by none or more holes naming it as parent. Pixel (x, y) covers the unit square from
// (x, y), y down the rows.
std::vector<Outline> traceOutlines(const TraceBitmap &bitmap, const Options &options,
                                   const Progress &progress = Progress());

} // namespace PixelOutlines
