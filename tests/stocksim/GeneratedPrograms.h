#pragma once

#include <gcode/reader/CNC.h>
#include <stocksim/CompressVolume.h>

#include <cstdint>
#include <string>
#include <vector>

// Real programs as the export writes them: the ";@FNK|" header with its STOCK, ORIGIN and
// TOOL records, then the writers' lines, from hand-made toolpaths of the generators' form.
// The stock is 40 x 40 x 10 mm with the program origin at its top front-left corner.
namespace stocksimtest {

inline constexpr float kStockLength = 40.0f;
inline constexpr float kStockWidth = 40.0f;
inline constexpr float kStockHeight = 10.0f;

// Rectangular rings of a flat 4 mm end mill, 2 mm apart, in two layers down to 3 mm.
std::string pocketProgram();
// A circle of radius 12 about the stock centre, 2 mm deep, with a 3 mm ball nose, then a
// second pass 1 mm deeper.
std::string contourProgram();
// Holes of a 2 mm flat tool, plunged 2 to 6 mm deep from the retract height.
std::string drillingProgram();
// A 3D finishing raster of a 3 mm ball nose over a wavy height field, 2 to 3.5 mm deep.
std::string finishingProgram();
// The pocket, the contour and the drilling in one program, three tools.
std::string combinedProgram();

// The program read as the main program reads it.
gcode::CNC readProgram(const std::string &text);

// The top of every column of a grid of countX x countY cells from the origin after the
// program's cutting moves, for its round tools grown (by > 0) or shrunk (by < 0) by a distance
// in every direction, by brute force: every point of each move, every eighth of a cell, lowers
// every column whose centre the offset tool covers. A ball grows about its centre, a flat
// end's cylinder in radius and downwards. Tops never go below 0.
std::vector<double> offsetToolTops(const gcode::CNC &cnc, std::uint64_t countX,
                                   std::uint64_t countY, double cell, double stockTop, double by);

// Same grid and byte for byte the same columns.
bool sameColumns(const stocksim::CompressVolume &a, const stocksim::CompressVolume &b);

} // namespace stocksimtest
