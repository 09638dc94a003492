#pragma once

// The 3D pocket as a headless operation: the chosen objects split into machining regions
// (each object's selected faces, the whole object, or a group of linked objects), each
// region's section rings cut into passes by the slice rules and layered down the part by the
// height-map generator, one toolpath per group of passes.

#include "OperationResult.h"
#include "PocketHeightMap.h"
#include "PocketModels.h"

#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PathMove.h>

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class JobContext;

namespace cam {

// Answers of a 3D pocket run beside kGenerationDone and kInvalidRequest (a request the levels
// or passes cannot be built from). With one region a failure ends the run with its code; with
// several the failing region is skipped.
enum Pocket3DResult : std::int32_t
{
    kPocketDone = 0,
    kPocketNothingToMachine = -1, // nothing left after the tool containment, or no group
    kPocketOpenSection = -2,      // a section ring is not closed
    kPocketNoSection = -7,        // the region gave no section rings
    kPocketNoPasses = -8,         // no group of the region produced passes
    kPocketRegionAboveStart = -9, // the region's bottom lies above the start height
    kPocketEveryRegionSkipped = -10,
    kPocketNoHeightMap = -11, // passes were made but no generator finishes them
    kPocketFailed = -12,      // a generator threw
    // The user stopped the run. Not the shared stop code, which is this run's "no passes".
    kPocketStopped = -13,
};

// One machining region: an object, the faces that make it (none: the object's selection as it
// is) and, with hasRange, its lowest and highest work z.
struct PocketRegion
{
    std::size_t mesh = kNoMesh;
    std::vector<std::int32_t> faceIds;
    bool hasRange = false;
    double lowestZ = 0.0;
    double highestZ = 0.0;
};

struct Pocket3DInput
{
    enum class Driver
    {
        FaceRegions, // a region per group of selected faces of each object (the whole object
                     // without a selection): the 3D pocket operation
        Objects,     // a region per object, without the tool containment stage
        MeshGroups,  // a region per group of linked objects
    } driver = Driver::FaceRegions;

    toolpath::PathGenParams primary;
    // Read for their finishing flag and tool radius only: the widest finishing tool sizes the
    // tool map.
    std::vector<toolpath::PathGenParams> furtherTools;
    PocketScene scene;
    // The operation's objects, indices into the scene.
    std::vector<std::size_t> objects;
    // Face objects whose selection the caller split into regions itself; the others give one
    // region of their selected faces with its range.
    std::map<std::size_t, std::vector<PocketRegion>> givenRegions;
    // The centre of the scene's selection in the work frame: the reference of the cutting
    // orders 2 (inside out) and 3 (outside in).
    glm::vec2 selectionCentre{0.0f};
};

// What a run tells the window's own calculation beside its result. Any member may be unset.
struct Pocket3DRunHooks
{
    // A region's steps begin ("k/N" and their count); one more step is done.
    std::function<void(const std::string &label, std::int32_t total)> regionStarted;
    std::function<void(std::int32_t step)> stepped;
    // Each pass list finished, with the request of its region.
    std::function<void(const std::vector<toolpath::PassPoint> &points,
                       const toolpath::PathGenParams &request)>
        passListMade;
    // Filled as the run goes: the objects highest first, the passes of the last group and
    // the generator's settings last given.
    std::vector<std::size_t> objectOrder;
    std::vector<toolpath::PathMove> lastPasses;
    HeightMapSettings lastSettings;
};

// Runs the pocket with the generator (null: the passes are made but not finished, answered
// kPocketNoHeightMap). The code is kGenerationDone, a Pocket3DResult or kInvalidRequest; the
// toolpaths are in layer 0, one per group of passes, with the request of each in passParams;
// processingTime is the estimate of the last pass list. Progress by steps ("k/N" per region);
// Stop is read at every step and between the generator's batches (JobCancelled). Throws what
// the slice and outline rules throw. Any thread; the input is the caller's.
OperationResult generatePocket3D(const Pocket3DInput &input, JobContext &job,
                                 PocketHeightMap *generator, Pocket3DRunHooks *hooks = nullptr);
// The same with the toolpath library's generator.
OperationResult generatePocket3D(const Pocket3DInput &input, JobContext &job);

// The record the generator's tool height map is built from.
ToolShape pocketToolShape(const toolpath::PathGenParams &params);
// The toolpath the export writes of a pass list: leaving a flagged point for an unflagged one is
// a link the tool travels, every other move cuts; the first point and each link's end are
// plunged into.
std::shared_ptr<toolpath::Toolpath> pocketPassToolpath(
    const std::vector<toolpath::PassPoint> &passList);

} // namespace cam
