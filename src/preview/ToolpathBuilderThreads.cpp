/*
 * Runs thread generation over the input meshes and places the result as previews. The outer method
 * resets the run state, calls the inner one and turns its exceptions into return codes, while a
 * scope guard hides the progress display on the way out. The inner method gathers the shapes, lets
 * the cam generator work with the builder's path helper and stop flag, and places what comes back.
 */
#include "ToolpathBuilder.h"
#include "internal/BuilderStop.h"
#include "internal/Log.h"

#include "CamShapes.h"
#include <cam/Thread2DGenerator.h>
#include <cam/ThreadPathRequest.h>
#include <platform/Job.h>

#include <render/primitives/Mesh.h>
#include <render/scene/Sigs.h>

#include <QScopeGuard>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace preview {

std::int32_t ToolpathBuilder::generateThread2D(toolpath::Thread2DPathRequest &request)
{
    // Declared before beginRun so that the early return without a scene and the returns from the
    // handlers also hide the progress.
    const auto endRun = qScopeGuard([] {
        // A throwing hub slot must not end the program from the guard's destructor.
        try {
            Sigs::instance()->progressVisible(false);
        } catch (const std::exception &e) {
            qCWarning(lcPreviewThreads) << "ending a thread run failed:" << e.what();
        }
    });
    beginRun();
    nLayerIndex = 0;
    if (!scene)
        return toolpath::kThreadDone;
    try {
        return threadHoles2D(request);
    } catch (const GenerationStopped &) {
        qCInfo(lcPreviewThreads) << "thread generation stopped by the user";
        return toolpath::kThreadGenerationStopped;
    } catch (const std::exception &e) {
        qCWarning(lcPreviewThreads) << "thread generation failed:" << e.what();
        return toolpath::kThreadGenerationFailed;
    }
}

std::int32_t ToolpathBuilder::threadHoles2D(const toolpath::Thread2DPathRequest &request)
{
    cam::Thread2DInput input;
    input.request = request;
    input.workFrame = workFrame();
    input.circles.reserve(lstInputMeshes.size());
    // A null mesh still adds an empty shape, so circle i stays paired with input mesh i.
    for (Mesh *mesh : lstInputMeshes)
        input.circles.push_back(mesh ? preview::lineShapeOf(*mesh) : cam::LineShape{});
    // Progress as the hub counts it, a step per hole; Stop as the builder and the hub ask.
    BuilderStop steps(&stopRequested);
    cam::StepObserver observer;
    observer.started = [this](const std::string &stage, std::int32_t total) {
        startProgress(stage, total);
    };
    observer.stepped = [this](std::int32_t step) {
        nProgressStep = step;
        Sigs::instance()->progressStep(step);
    };
    cam::OperationResult made;
    try {
        made = cam::generateThread2D(input, steps, &observer, &pathHelper);
    } catch (const JobCancelled &) {
        // Translated so that the caller reports a stop instead of a failure; placement below is
        // skipped, so a stopped run adds no previews.
        throw GenerationStopped{};
    }
    placeOperationResult(made);
    return made.code;
}

} // namespace preview
