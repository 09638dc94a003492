#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fouraxis::middletool {

// One cutting segment of the middle tool: a piece of the straight move between two
// neighbouring cut poses of one ring of one slice, inside one rest polygon, with the unit
// tool direction at both ends. Every coordinate went through roundCoordinate, so the CSV row
// holds exactly the values kept here.
struct Stage3Segment
{
    std::int32_t slice_layer = 0;
    std::int32_t polygon_id = 0;   // in the slice's kept rest polygons
    std::int32_t offset_level = 0; // 0: the finishing contour
    std::uint64_t segment_id = 0;  // running number within the slice
    double x0 = 0, y0 = 0, z0 = 0; // tool centre at the start, mm
    double x1 = 0, y1 = 0, z1 = 0;
    std::array<double, 3> dir0{};
    std::array<double, 3> dir1{};
};

// What stage 3 made and counted; the count lists run over the plan's slices.
struct Stage3Result
{
    std::vector<std::int32_t> dexelZIndices; // left empty
    std::vector<std::uint64_t> restPolygonCounts;
    std::vector<std::uint64_t> keptPolygonCounts;
    std::vector<std::uint64_t> segmentCounts;
    std::uint64_t droppedPolygonCount = 0; // (layer, polygon) pairs touched by unsafe poses
    std::uint64_t skippedPieceCount = 0;
    float minimumRestArea = 0.05f;       // mm^2
    std::vector<Stage3Segment> segments; // by slice, offset level, pose pair, along the move
};

// The middle intersections CSV: its header line, and one row per segment, numbers in fixed
// notation with 6 decimals in any locale, the slice role "layer".
extern const char *const kMiddleIntersectionsCsvHeader;
std::string middleIntersectionsCsvRow(const Stage3Segment &segment);

// The segments of a middle intersections CSV, in file order: the header exactly, then every
// line of exactly 17 fields (others are skipped; the slice role is not read). Throws
// std::runtime_error "Invalid middle intersections header", and the number fields' errors
// naming their line.
std::vector<Stage3Segment> parseMiddleIntersectionsCsv(const std::string &text);
// The same from a file within the middle-tool CSV limits; "Cannot read middle intersections"
// when it cannot be read.
std::vector<Stage3Segment> readMiddleIntersectionsCsv(const std::filesystem::path &path);

// v through its fixed text with 6 decimals and back, in any locale. Throws std::runtime_error
// "Middle coordinate formatting failed" / "Middle coordinate conversion failed".
double roundCoordinate(double v);
// roundCoordinate on each coordinate, in place; returns the point.
std::array<double, 3> &roundPoint(std::array<double, 3> &point);

} // namespace fouraxis::middletool
