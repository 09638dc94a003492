#pragma once

// The run the shape operations share: the selected 2D shapes grouped into regions (or taken
// one by one along their lines), each group's depths set, tabs placed, and cut level by level,
// with further tools of a clearing run on what the tools before them left.

#include "LineShape.h"
#include "OperationResult.h"
#include "Pocket2DGenerator.h"
#include "TabMeshes.h"

#include <toolpath/fitting/PathGenParams.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

class JobContext;

namespace toolpath {
struct PathHelper;
}

namespace cam {

// Where each group's depths come from before it is cut.
enum class GroupDepths
{
    // The request's own depths, the same for every group.
    Request,
    // Each group's end depth counted from the lowest point of its shapes (objectEndDepth below
    // it), its start from the highest when the request was already chamfered; a group whose
    // end then lies above its start is skipped. Clearing tools keep the start.
    ShapeTop,
    // The object-top rule of the 3D chamfer: the end (endFromTop) and the start (startFromTop)
    // from the lowest point of the group's shapes.
    ObjectTop,
};

// How each level of a group is cut.
enum class LevelPasses
{
    // The support-aware passes: around the tabs, with the request's ramps and helices.
    SupportAware,
    // The one-layer pass generator at each level, as the chamfers cut: the request checked as
    // the plain passes check it, lines chained by their first positions, shapes without a
    // contour left out of their group. Not for the clearing kinds (kInvalidRequest).
    OneLayer,
};

// What a run reads, all the caller's and alive until the run returns.
struct ShapeRunInput
{
    const toolpath::PathGenParams *primary = nullptr;
    const std::vector<toolpath::PathGenParams> *furtherTools = nullptr;
    const std::vector<LineShape> *shapes = nullptr;
    // Null or empty: no tabs.
    const std::vector<TabMesh> *tabs = nullptr;
    glm::mat4 workFrame{1.0f};
    glm::vec3 selectionCentre{0.0f};
    GroupDepths depths = GroupDepths::Request;
    LevelPasses levels = LevelPasses::SupportAware;
    bool endFromTop = false;
    bool startFromTop = false;
    // The groups cut side by side on the shared workers, joined in their order: the same
    // passes as one after another. Only without an observer (its steps come in order) and
    // without lastWork. The job is then asked and told from those threads, one at a time.
    bool groupsSideBySide = true;
    // Side by side, a pass that moves the run's progress by less than this since the last
    // report is not told (the last group's end always is): thousands of small groups' passes
    // took the job's locks from every worker. Finer than any bar shows, renewals included.
    double progressStep = 1e-4;
};

struct Profile2DInput;
struct Chamfer2DInput;

// One request's run over the input's shapes (and tabs), frame and selection centre, without
// further tools; depths and levels as ShapeRunInput has them. The input outlives the run.
ShapeRunInput oneToolRun(const Profile2DInput &input);
ShapeRunInput oneToolRun(const Chamfer2DInput &input);

// Runs the shapes by the primary request's path kind: OnLine along every shape alone (its
// groups by nesting under the object-top rule), the clearing kinds with the further tools, the
// contour kinds once per group; rings of outside groups that would touch join where the depths
// are the request's. Drilling is refused with kInvalidRequest. Progress, Stop, codes and
// lastWork as generatePocket2D. Any thread.
OperationResult runShapes(const ShapeRunInput &input, JobContext &job, const StepObserver *observer,
                          std::shared_ptr<toolpath::PathHelper> *lastWork);

// The answer to a request whose path kind the operation does not take: a Stop asked for
// before it still wins.
OperationResult refuseRequestKind(JobContext &job);

// Inside, outside or along the outline: the kinds a profile or a chamfer cuts.
bool isContourKind(std::int32_t pathKind);

} // namespace cam
