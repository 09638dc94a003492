#pragma once

// The arguments of one pass of the pass processors, besides the generation record and the
// contours. Distances in mm, angles of ramps in radians, the fill angle in degrees.

#include <cstdint>
#include <vector>

struct FlaggedContour;

namespace toolpath {

enum PassMode : std::int32_t
{
    kOneWayFillPass = 0,     // line fill, every segment cut the same way
    kZigZagFillPass = 1,     // line fill, every second line backwards
    kOffsetClearingPass = 2, // the rings of one offset ring set
    kContourPass = 3,        // inside, outside or on the contour
    kDrillPointPass = 4,     // one point at the centre of the contours; fillStep picks the move
};

struct PassRequest
{
    std::int32_t mode = kContourPass; // any value but 2 and 3 is a line fill
    double fillAngle = 0.0;           // degrees
    double fillStep = 0.0;            // no fill lines unless above 0
    double contourOffset = 0.0;       // negative shrinks the region
    // Offset clearing: the contours are offset by it once before the rings when the helper's
    // first run flag is set (0: no pre-offset).
    double firstRunOffset = 0.0;
    float secondRadius = 0.0f;
    // A line fill with a contour offset also keeps what its boundary rings leave for a tool
    // of secondRadius, into the helper's offsetPaths: asked of one level, as the builder's
    // rest grows the rings out and unites them again.
    bool keepRest = false;
    bool useRamping = false;
    float rampDistance = 0.0f; // length of the path a ramp runs back and forth over
    float rampAngle = 0.0f;    // ramps of later passes
    bool firstPass = false;
    float rampEntryAngle = 0.0f; // ramps of a first pass
    float rampZ = 0.0f;     // a first pass ramps down from this high above its layer's top
    float layerStep = 0.0f; // depth of one layer; a later pass ramps down from its top
    bool keepDirection = true;
    std::int32_t orderCode = 3; // 0/1 nearest-entry ring order, 2 fill lines reversed
    bool finishPass = false;
    double toolRadius = 0.0;
    bool retractPass = false;
    // Depth of the pass: every cutting move of the pass lies at this z. Carried with the
    // request so that passes of different operations never share it.
    double passZ = 0.0;
    // Height of rapid moves; the helical entry starts from it and the helical retract climbs
    // to it.
    double retractPlaneZ = 1.0;
    // A contour or line fill pass: the offset ring set of these contours made beforehand
    // (passRingSet), the same for every level of a job; null makes it in the pass.
    const std::vector<FlaggedContour> *ringSet = nullptr;
};

struct RingOffsetSettings;

// The settings of one ring at firstOffset from the contours, with the request's second radius
// and direction.
RingOffsetSettings singleRingSettings(const PassRequest &request, double firstOffset);

// The offset ring set a contour or line fill pass cuts along: the contours at the request's
// contour offset. It reads only the offset and direction, so it holds for every level of
// the same contours. Validates the request first, as the pass would.
std::vector<FlaggedContour> passRingSet(const std::vector<FlaggedContour> &contours,
                                        const PassRequest &request);

// Throws ToolpathError naming the field for a number that is not finite, a negative ramp
// height or step, or a ramp angle outside (0, 90) degrees when ramping is asked for.
void validatePassRequest(const PassRequest &request);

} // namespace toolpath
