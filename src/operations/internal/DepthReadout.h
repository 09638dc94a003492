#pragma once

#include <QString>

#include <functional>
#include <vector>

class Paths;

// Depths read from the faces an operation works on, for the depth edits of the 3D dialogs.
namespace DepthReadout {

// Stored for a depth the chosen faces do not agree on: the generator then measures each hole.
inline constexpr double kNoCommonDepth = 123456789.0;
// The literal shown for such a depth; never translated, since the depth edit parses any other
// text as a number.
inline constexpr const char *kMixedText = "-";

// A face's extent along the work frame's z axis, in mm (the box already in that frame).
struct FaceBox
{
    float minZ = 0.0f;
    float maxZ = 0.0f;
};

// Empty for no values; the one value (6 significant digits) when all agree within float
// noise; otherwise kMixedText.
QString readoutText(const std::vector<double> &values);

// The boxes of the record's chosen faces in the work frame; the work area supplies them.
// Empty: no read-out is made.
std::function<std::vector<FaceBox>(const Paths &record)> &faceBoxSource();

} // namespace DepthReadout
