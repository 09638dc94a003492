#pragma once

// The 3D thread milling as a headless operation: a thread mill's helical passes in the holes
// and round the bosses recognised on solid models, in the order the tool visits them. Which
// faces form a hole, its class, centre and depths are read off the models first; the job cuts.

#include "OperationResult.h"
#include "Pocket2DGenerator.h"
#include "ThreadPathRequest.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class JobContext;

namespace toolpath {
struct PathHelper;
}

namespace cam {

// One hole or boss in visit order, measured in the work frame.
struct Thread3DSite
{
    // False where the wall's points gave no centre: the site is passed over.
    bool measured = false;
    glm::dvec2 centre{0.0};
    double diameter = 0.0;
    // The wall's points seen from above: what the run shows the passes of.
    std::vector<glm::dvec2> outline;
    // Depths (positive downwards) of the wall's top and of its bottom with the allowance.
    double startDepth = 0.0;
    double endDepth = 0.0;
    // The faces' records or the solid above told hole from boss; without that the site keeps
    // its place but gets no passes.
    bool classified = false;
    bool internal = true;
};

struct Thread3DInput
{
    toolpath::Thread3DPathRequest request;
    // What the look at the features found before any cut: kThreadDone, or a code for holes
    // left out (narrower than the tool, no volume) that the run answers with if nothing else
    // goes wrong.
    std::int32_t foundCode = toolpath::kThreadDone;
    std::vector<Thread3DSite> sites;
};

// Cuts the sites: the code is a ThreadResult (kThreadDepthReversed for a site whose depths are
// reversed, the others cut; kThreadOffsetInvalid, nothing kept, when the allowance leaves a
// classified site no thread), the passes one toolpath under layer 0 with the request of the
// last site's depths. Progress a step per site (observer as the pocket's: "1/1" and the sites),
// Stop after each (JobCancelled). lastWork, when given, receives a path work object holding
// the run's moves (null when none were made). Any thread; the input is the caller's.
OperationResult generateThread3D(const Thread3DInput &input, JobContext &job,
                                 const StepObserver *observer = nullptr,
                                 std::shared_ptr<toolpath::PathHelper> *lastWork = nullptr);

} // namespace cam
