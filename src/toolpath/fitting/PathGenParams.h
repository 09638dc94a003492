#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace toolpath {

// One manually placed holding tab of a contour operation.
struct SupportTabItem
{
    std::int32_t shape = 0;
    std::int32_t type = 0;
    double distanceNum = 0.0;
    float length = 0.0f;
    float width = 0.0f;
    glm::vec2 position{0.0f};
    float positionZ = 0.0f;
    std::string meshId;
    std::string meshUuid;
    glm::vec3 segmentStart{0.0f};
    glm::vec3 segmentEnd{0.0f};
    glm::vec3 intersectPoint{0.0f};
    glm::vec3 normal{0.0f};
};

// The value record of one path-generation request: filled by the job builders and by the G-code
// export from an operation, its tool and the machine, read by the generators and the G-code
// writers. Lengths in mm, angles in degrees unless marked, feeds in mm/min. Depths are positive
// distances below the stock top (Z = 0).
// The request's toolType codes, the library's tool types.
constexpr std::int32_t kBallNoseToolType = 0;
constexpr std::int32_t kFlatEndToolType = 1;
// A V-bit (a tapered engraving point).
constexpr std::int32_t kVBitToolType = 2;
// An engraving tool (a cone of its half angle ending in a flat tip).
constexpr std::int32_t kEngravingToolType = 3;
constexpr std::int32_t kBullNoseToolType = 4;
constexpr std::int32_t kDrillToolType = 5;
constexpr std::int32_t kThreadToolType = 6;
constexpr std::int32_t kTaperedBallNoseToolType = 7;

// PathGenParams::pathKind.
enum PathKind : std::int32_t {
    OnPathInside = 0,  // contour on the inner side of each closed shape
    OnPathOutside = 1, // contour on the outer side
    OneWay = 2,        // parallel clearing, every pass one way
    TwoWay = 3,        // parallel clearing, alternating; several tools
    Offset = 4,        // concentric clearing; several tools
    Drill = 5,         // a hole at each selected circle
    OnLine = 6,        // contour along each shape itself
};

// Result codes of a generation. The work area turns them into messages.
enum GenerationResult : std::int32_t
{
    kGenerationDone = 0,
    kNoMachinableRegion = -1, // no group of closed shapes, or shapes crossing each other
    kShapeNotClosed = -2,     // a selected mesh is not a closed polyline
    kNoRegionLeft = -5,       // a further tool of a pocket has nothing left to cut
    kInvalidRequest = -6,     // depths, step or tool values the passes cannot be built from
    kGenerationFailed = -7,   // a generator failed; the previews made before stay named
    kGenerationStopped = -8,  // the user stopped the run; the previews made before stay named
    kNoHoleChosen = -9,       // 3D drilling: faces are chosen, but none of a hole
};

struct PathGenParams
{
    // The generators' kind of path (PathKind).
    std::int32_t pathKind = 0;
    // 3D chamfer: follow the outlines of the selected faces instead of the object's top.
    bool fromEdges = false;
    std::int32_t cutMode = 0; // laser image: 2 one scan direction, 3 both directions
    float offset = 0.0f;
    float startDepth = 0.0f;
    float chamferTipOffset = 0.0f;
    float endDepth = 5.0f;
    float objectEndDepth = 0.0f;
    bool enableLastLayer = false;
    float finishStepDown = 1.0f;
    double stepOver = 1.0;
    bool enableStartPosition = false;
    // Set when the program is built for the work area's preview, clear for export and sending.
    bool forPreview = false;
    float safeZ = 15.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    float startZ = 15.0f; // retract height between cuts
    std::int32_t workDirection = 1;
    std::int32_t pathOrder = 0;
    std::int32_t clearDirection = 0;
    float parallelAngle = 0.0f; // laser image: the scan angle
    std::int32_t toolType = 0;  // 0 to 7 the library's tool types; -1 a laser toolpath
    std::string toolId;
    float toolRadius = 1.0f; // laser image: the line interval
    float toolAngle = 0.0f;
    float toolHalfAngle = 0.0f;
    float tipRadius = 1.0f;
    float stepDown = 1.0f;
    float feedRate = 1.0f;
    float plungeFeedRate = 1.0f;
    float spindleSpeed = 1000.0f; // rpm, or the laser power as a fraction of 1
    std::int32_t toolNumber = 0;
    float cornerRadius = 0.0f;
    float tabsEnabled = 0.0f;
    float tabWidth = 1.0f;
    float tabHeight = 0.001f;
    bool haveTailTop = false;
    bool useRamping = false;
    float rampDistance = 1.0f;
    float rampAngle = 1.0f;      // radians
    float rampEntryAngle = 1.0f; // radians
    float rampZ = 1.0f;
    bool rampZigzag = false;
    bool coolant = false;
    bool writeRawPoints = false; // drilling: every point its own move, no arc fitting
    bool helicalArcs = false;    // threads: fit arcs with threadPitch as the z limit
    bool isChamfer = false;
    std::int32_t retractMode = 0;
    float retractZ = 0.0f;
    float retractDistance = 0.0f;
    std::string outputName = "test_gcode.txt";
    std::int32_t bounding = 0;
    float boundOffset = 0.0f;
    bool finishing = false;
    std::int32_t reliefDirection = 0;
    std::int32_t toolContainment = 0;
    float radialAllowance = 0.0f;
    float axialAllowance = 0.0f;
    bool squareStock = true;
    std::string toolName; // UTF-8, from the library or the cloud: untrusted text
    std::int32_t passCount = 1;
    double passZStep = 0.0;
    bool alreadyChamfered = false;
    double chamferClearance = 0.0;
    std::vector<SupportTabItem> supportTabList;
    double pathAngle = -1.0; // rotary A preset; -1 means none
    float fluteLength = 15.0f;
    double maxFeedRate = 3000.0;
    double threadPitch = 0.0;
    bool spiral = false;
    bool useHelix = false;
    double helixStartOffset = 0.0;
    bool useHelixRetract = false;
    double retractLayerDepth = 0.0;
    float sideAllowance = 0.0f;
    bool useReferencePaths = true;
    std::vector<std::string> referencePathIds;

    // -- layered passes, drilling --

    // -- support-aware levels --

    // -- 3D drilling and edge chamfers --

    // -- threads --

    // -- relief boundary --

    // -- area slicer --

    // Laser image toolpaths keep their line interval in the tool radius.
    float lineInterval() const { return toolRadius; }

    // Heights are upward (the negated depths). The end depth always follows endHeight; the
    // start depth follows startHeight for a finishing record, or with raise when startHeight
    // lies more than 0.01 above the current start; otherwise it stays.
    void setDepthsFromHeights(double endHeight, double startHeight, bool raise);
};

} // namespace toolpath
