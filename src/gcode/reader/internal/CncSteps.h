#pragma once

#include "LinePipeline.h"

#include "../CNC.h"
#include "../GcodeMotionParser.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// The steps of the program reader after its line loop, and the constants both halves share.
namespace gcode {

constexpr double kPi = 3.14159265358979323846;
// Arc and rotary pieces of one move. The 5 degree / 1 mm (arcs) and 1 degree / 0.15 mm / 1 mm
// (rotary) steps reach it only beyond a 1.5 m radius; it bounds the memory one line can take.
constexpr double kMaxPieces = 10000;

// The arcs kept whole made into their pieces in the moves, in place; the moves not yet placed.
void expandArcs(CNC &cnc);
// Rotary moves cut into pieces of at most 1 degree, 0.15 mm of travel and 1 mm, into a
// second list; start flags set.
void splitRotarySequential(CNC &cnc);
// The same pieces, without the first piece of a pair that repeats the point before it,
// grown once and filled from the back; an arc the read kept whole gives its pieces. A pair,
// or an arc's pieces after its first, of `wholeTurnPieces` pieces or more is kept whole
// (CNC::turns, CNC::arcs with CNC::arcSplits); 0 keeps none, and expands every arc.
void splitRotaryInPlace(CNC &cnc, std::size_t wholeTurnPieces = 0);
// How long splitRotaryInPlace makes the lists of `cnc`: the moves, and the turns, arcs and
// arc angles it keeps.
struct RotarySplitLengths
{
    std::size_t moves = 0;
    std::size_t turns = 0;
    std::size_t arcs = 0;
    std::size_t angles = 0;
    // The points the split keeps where its turns and arcs start and end (CNC::readPoints).
    std::size_t readPoints = 0;
};
RotarySplitLengths rotarySplitLengths(const CNC &cnc, std::size_t wholeTurnPieces);
// splitRotaryInPlace with the lengths rotarySplitLengths gave for the same record.
void splitRotaryInPlace(CNC &cnc, std::size_t wholeTurnPieces, const RotarySplitLengths &lengths);
// Moves every position from program to stock coordinates (bounds only swapped under yUp).
void placeOnStock(CNC &cnc);

// A second reader of a program's lines that rides on the program reader's pass, so that the
// text is read once. It sees every line, also those after the thumbnail block's start, on the
// reading thread of the reader's line pipeline.
using LineFollower = GcodeText::LinePipeline::Follower;

// parseCncProgram, with `follower` shown every line of `in`.
void parseCncProgram(CNC &cnc, std::istream &in, const std::string &name, int mode,
                     LineFollower &follower);

// The placement of the record's moves on its stock.
Placement placementOf(const CNC &cnc);
// The bounds after the moves were placed: y and z exchanged under yUp.
void placeBounds(CNC &cnc);

} // namespace gcode
