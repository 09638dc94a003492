// The 2D pocket generated off the GUI thread: the record's requests and chosen shapes are
// taken as plain values here, the operation job generates, and the toolpaths it hands back
// go into the store and become the record's previews.
#include "DesignAreaController.h"

#include "internal/Log.h"

#include <cam/OperationJob.h>
#include <preview/CamShapes.h>
#include <preview/ToolpathBuilder.h>
#include <preview/ToolpathMesh.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/operation/Pocket2DPath.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>

#include <utility>

namespace {

// The record of that id in the open project; null once it is gone.
Paths *findRecord(const std::string &id)
{
    return ProjectManager::instance()->findPathById(id);
}

} // namespace

std::int32_t DesignAreaController::startPocket2DJob(Pocket2DPath &record,
                                                    std::function<void(std::int32_t)> finished)
{
    std::vector<toolpath::PathGenParams> requests;
    if (const std::int32_t refused = pocket2DRequests(record, requests))
        return refused;
    std::int32_t unchosen = 0;
    const std::vector<Mesh *> chosen = chosenObjects(record, unchosen);
    if (unchosen != 0) {
        // Previews of objects no longer chosen describe nothing.
        removePreviewMeshes(record);
        record.setGcodeMeshUuidMap({});
        return unchosen;
    }
    std::vector<toolpath::PathGenParams> further(requests.begin() + 1, requests.end());
    cam::Pocket2DInput input =
        preview::pocket2DInputOf(chosen, requests.front(), std::move(further), *m_scene);
    if (!m_operationJob)
        m_operationJob = std::make_unique<Job>();
    // The hub's Stop belongs to the calculations on this thread; the job reads its own.
    Sigs::instance()->calculationStopRequested = false;
    // A record of the project is looked up again at the end: the project may have let it go
    // meanwhile. One the caller holds outside the project is the caller's to keep.
    Pocket2DPath *target = &record;
    const std::string id = record.getId();
    const bool inProject = findRecord(id) == target;
    const bool started = cam::startPocket2DJob(
        *m_operationJob, std::move(input),
        [this, target, id, inProject, requests, finished = std::move(finished)](
            ::JobResult<cam::OperationResult> result) {
            Pocket2DPath *alive = target;
            if (inProject && findRecord(id) != target)
                alive = nullptr;
            const std::int32_t answer = finishPocket2DJob(alive, requests, std::move(result));
            if (finished)
                finished(answer);
        });
    if (!started) {
        qCWarning(lcWorkarea).noquote()
            << "2D pocket" << record.getPathName() << "not started: another job runs";
        return toolpath::kGenerationFailed;
    }
    qCInfo(lcWorkarea).noquote() << "2D pocket" << record.getPathName() << "started as a job";
    return kJobStarted;
}

void DesignAreaController::cancelOperationJob()
{
    if (m_operationJob)
        m_operationJob->cancel();
}

std::int32_t DesignAreaController::finishPocket2DJob(
    Pocket2DPath *record, const std::vector<toolpath::PathGenParams> &requests,
    ::JobResult<cam::OperationResult> result)
{
    if (!record) {
        qCInfo(lcWorkarea) << "2D pocket removed from the project while it generated";
        return toolpath::kGenerationStopped;
    }
    if (result.cancelled) {
        qCInfo(lcWorkarea).noquote() << "2D pocket" << record->getPathName() << "stopped";
        return toolpath::kGenerationStopped;
    }
    if (!result.ok()) {
        qCWarning(lcWorkarea).noquote()
            << "2D pocket" << record->getPathName() << "failed:" << result.error;
        return toolpath::kGenerationFailed;
    }
    const cam::OperationResult &made = *result.value;
    if (made.code != 0 || made.empty()) {
        qCInfo(lcWorkarea).noquote() << "2D pocket" << record->getPathName() << "generated"
                                     << (made.empty() ? "nothing" : "no toolpath") << "code"
                                     << made.code;
        if (made.code == toolpath::kInvalidRequest)
            return valueRefusal(requests);
        if (made.code == toolpath::kNoRegionLeft)
            return kFurtherToolIdle;
        return made.code != 0 ? made.code : kNothingGenerated;
    }

    // The new previews first: the record's old ones go only once the new ones stand.
    cam::PreviewNames names;
    cam::StoredLayers stored;
    for (const auto &[layer, paths] : made.passes)
        for (const auto &path : paths) {
            const std::string id = preview::placeToolpathMesh(*m_scene, path);
            if (id.empty())
                continue;
            names[layer].push_back(id);
            cam::StoredToolpath t;
            t.previewId = id;
            t.value.path = path;
            stored[layer].push_back(std::move(t));
        }
    if (names.empty())
        return kNothingGenerated;
    removePreviewMeshes(*record);
    record->setGcodeMeshUuidMap(names);
    record->setProcessingTime(made.processingTime);
    m_toolpaths.put(record->getId(), std::move(stored));
    for (const auto &entry : names)
        for (const std::string &uuid : entry.second)
            setPathMeshShowAllMoves(uuid, false);
    return 0;
}
