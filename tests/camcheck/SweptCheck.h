#pragma once

// A program read back by the tests' own G-code interpreter and checked with Boost.Geometry:
// the discs (or cones) the tool sweeps below the stock top, against the region it may cut and
// the part it must not.

#include "DrawingRings.h"

#include <string>
#include <vector>

namespace camcheck {

// The cutter: a flat end mill has no cone; a V-bit's footprint at the stock top grows by
// tan(half angle) per mm of depth from its tip; a bull nose's flat bottom is its corner radius
// narrower than the tool, and its footprint grows along the corner's arc.
struct Cutter
{
    double radius = 1.5;
    double tipRadius = 1.5;
    double halfAngle = 0.0;    // degrees; 0 for a flat end mill
    double cornerRadius = 0.0; // mm, of a bull nose without a cone
    // Radius of the footprint at the stock top (z = 0) of the tool's tip at depth z < 0.
    double footprint(double z) const;
    // Radius of what the tool's tip at depth z cuts flat at that depth.
    double floorRadius(double z) const;
};

// What the tool may overlap what it must not cut, and miss what it must reach: the drawing's
// chords as the program reads it, its offsets and the writer's rounding of X and Y all share
// it. Only a cone's Z rounding, which its flank turns sideways, comes on top.
constexpr double kTolerance = 0.01;
// A V-carving's cuts follow its outline's medial axis, sampled along its bisectors and taken
// from outlines the carving simplifies again: they keep to this.
constexpr double kCarveTolerance = 0.02;

struct Faults
{
    std::size_t cuttingMoves = 0;
    std::size_t rapidsBelowTop = 0;
    std::size_t movesIntoPart = 0;      // cutting moves whose footprint enters the part
    std::size_t movesOutsideRegion = 0; // ... or leaves the region
    double deepestIntoPart = 0.0;       // mm, the furthest a footprint reaches in
    double deepestOutside = 0.0;
    // mm, the furthest any footprint comes into the part or out of the region, within the
    // tolerance or beyond it (negative: it keeps that far clear)
    double worstIntoPart = -1e9;
    double worstOutside = -1e9;
    std::string firstIntoPart; // the line of the first fault, as written
    std::string firstOutside;
    std::string firstRapid;
    double tolerance = 0.0;     // mm, with the writer's rounding
    double lowestZ = 0.0;       // deepest cutting Z
    double uncoveredArea = 0.0; // mm^2 of the reachable area no footprint covered
    std::string faultLines;     // the text of the program lines at fault, a few
    std::vector<std::string> readerFaults;
};

struct Program
{
    // The program's text and where each line starts in it: a V-carving's millions of lines are
    // not copied one by one.
    std::string text;
    std::vector<std::size_t> lineStarts;
    std::size_t lineCount() const { return lineStarts.size(); }
    // Line `number` (from 1) without its newline.
    std::string line(std::size_t number) const;
    struct Cut
    {
        Point from, to;
        double z0, z1;
        int line;
        bool rapid;
    };
    std::vector<Cut> moves; // arcs flattened to chords within kSagitta
    std::vector<std::string> readerFaults;
    std::vector<std::string> unknownWords; // G words outside what this reader models
    int decimals = 0;                      // the most any X, Y or Z word is written with
};

// Reads the program's moves from the text, starting at the safe height.
Program readProgram(const std::string &text);
// The same program with its moves as LinuxCNC's rs274 reads them, arcs flattened alike; the
// tests' reader's where rs274 is not installed. An error of rs274 is a reader fault.
Program readProgramByRs274(const std::string &text);

// Checks the moves of the program below the stock top: every footprint inside allowed (the
// region the tool may cut, when given) and out of part (what it must not cut), within
// tolerance. Where reach is given (not empty), the area in it that no footprint covers is
// measured too.
Faults checkProgram(const Program &program, const Cutter &cutter, const Region *allowed,
                    const Region *part, const Region *reach, double tolerance = kTolerance);

// The area a tool of that radius can reach inside the region: the region opened by it. With
// a flat radius, what its flat bottom of that radius reaches.
Region reachable(const Region &region, double radius);
Region reachable(const Region &region, double radius, double flatRadius);

// Grows (positive) or shrinks the region by the distance, with round corners.
Region offsetRegion(const Region &region, double distance);

} // namespace camcheck
