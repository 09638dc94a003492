#pragma once

// The 2D pocket as a headless operation: the selected closed shapes are grouped into regions,
// each region is cleared level by level with the first tool, and every further tool clears
// what the tools before it left. Also cuts the contour kinds a pocket record may ask for
// (OnPathInside, OnPathOutside) without tabs or helix retracts of their own.

#include "LineShape.h"
#include "OperationResult.h"

#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class JobContext;

namespace toolpath {
struct PathHelper;
}

namespace cam {

// Everything a pocket run reads, copied from the record, its tools and the scene.
struct Pocket2DInput
{
    // The first tool's request; it names the path kind and the order of the regions.
    toolpath::PathGenParams primary;
    // The second and later tools, each working on what the tools before it left.
    std::vector<toolpath::PathGenParams> furtherTools;
    // The selected shapes in selection order (each id once).
    std::vector<LineShape> shapes;
    // Maps the world into the frame the passes are cut in (the current axis node's).
    glm::mat4 workFrame{1.0f};
    // The centre of the selection's world box, for the centre-first and centre-last orders.
    glm::vec3 selectionCentre{0.0f};
};

// Told at the start of each tool's run (its text "n/total" and the steps it will report, the
// first counted done with the start) and after each further step with the steps done: for a
// display that counts steps. Optional.
struct StepObserver
{
    std::function<void(const std::string &stage, std::int32_t totalSteps)> started;
    std::function<void(std::int32_t stepsDone)> stepped;
};

// Runs the pocket. Progress and Stop through job: a stop ends the run with JobCancelled at the
// next pass. The code is kGenerationDone or a GenerationResult refusal; passes hold what was
// made before a refusal of a further tool. lastWork, when given, receives the path work object
// of the last group generated (null before any). Throws ToolpathError where the pass
// processor fails. Any thread; the input is the caller's.
OperationResult generatePocket2D(const Pocket2DInput &input, JobContext &job,
                                 const StepObserver *observer = nullptr,
                                 std::shared_ptr<toolpath::PathHelper> *lastWork = nullptr);

} // namespace cam
