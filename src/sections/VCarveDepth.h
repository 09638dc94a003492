#pragma once

#include <QString>

class Tool;

// How deep a V-bit carves at its full width: ((D - tip) / 2) / tan(angle / 2), held to the
// flat depth when one is set. Lengths in mm, the included angle in degrees.
struct VCarveDepth
{
    double maxDepth = 0.0;
    // Empty when the depth could be worked out; otherwise the text to show the user.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// An included angle outside (0, 180) has no finite positive depth and is refused, as is a
// tip as wide as the bit.
VCarveDepth vCarveMaxDepth(const Tool &vbit, bool flatDepthEnabled, double flatDepth);

// A clearance tool's step over typed in millimetres, kept in stepOverMM with the percentage
// of its cutting width derived from it, so that stepOver stays a percentage everywhere.
void setClearanceStepOverMM(Tool &tool, double millimetres);
