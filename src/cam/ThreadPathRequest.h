#pragma once

// The requests of the 2D and 3D thread-milling runs and their result codes. The thread job
// builders fill a request from the operation, its first tool and its safe position.

#include <project/Tool.h>
#include <project/operation/PathSafePosition.h>
#include <toolpath/fitting/PathGenParams.h>

#include <QString>

#include <cstdint>

namespace toolpath {

// Results of a thread run; the work area turns them into messages. -5 and -6 (no tool, no
// hole selected) belong to the job builders, which never start a run for them.
enum ThreadResult : std::int32_t
{
    kThreadDone = 0,
    kThreadToolOverDrill = -7,        // the tool is wider than the pilot hole
    kThreadDrillOverThread = -8,      // the pilot hole is wider than the thread
    kThreadHoleUnderTool = -9,        // a hole narrower than the tool; the others are cut
    kThreadNoSolids = -10,            // no solid to tell holes from bosses
    kThreadDepthReversed = -12,       // the start depth is not above the end depth
    kThreadFacesNotCylindrical = -13, // a hole's faces enclose no volume; the others are cut
    kThreadOffsetInvalid = -14,       // the allowance leaves no thread radius; nothing is cut
    kThreadInvalidRequest = -15,      // a value the passes cannot be built from
    kThreadGenerationFailed = -16,    // a generator failed; the previews made before stay named
    kThreadGenerationStopped = -17,   // the user stopped the run
};

// What both thread requests share. Lengths in mm, angles in degrees.
struct ThreadPathRequestBase
{
    // Depths, safe position, tool and feeds of the run; toolRadius is the thread mill's.
    PathGenParams params;
    Tool tool;
    PathSafePosition safePosition;
    double dThreadDiameter = 0.0; // nominal major diameter
    double dPitch = 0.0;          // rise per turn
    double dLayerDepth = 0.0;     // kept for the operation; the passes do not read it
    double dThreadAngle = 0.0;    // kept for the operation; the passes do not read it
    double dDrillDiameter = 0.0;  // pilot hole
    QString strRequestName;
    bool bLeftHand = false;
    bool bLayered = false; // nLayerCount radial layers instead of one
    bool bRepeat = false;  // the last layer is cut twice
    bool bStartPosition = false;
    std::int32_t nLayerCount = 0;
    bool bInside = true;    // 2D: internal thread (hole) rather than external (boss)
    double dOffsetXY = 0.0; // radial allowance: a positive value leaves material
};

// A 2D run over circles drawn in the work area.
struct Thread2DPathRequest : ThreadPathRequestBase
{
};

// A 3D run over holes and bosses selected on solid models. dOffset < 0 ends the thread that
// far above the bottom of the selected faces.
struct Thread3DPathRequest : ThreadPathRequestBase
{
    double dOffset = 0.0;
};

} // namespace toolpath
