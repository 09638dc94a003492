// The 3D relief job: one request per tool of the operation, the first leading, carved by the
// relief run on the scene's snapshot.
#include "OperationJobs.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"
#include "OperationTabs.h"

#include <cam/Relief3DGenerator.h>
#include <preview/ReliefSnapshot.h>
#include <preview/TriDexelSessionSimulation.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/PathRamping.h>
#include <project/operation/Relief3DPath.h>

#include <memory>
#include <utility>

using toolpath::PathGenParams;

cam::ReliefRestSources
OperationJobs::reliefRestSources(const Relief3DPath &record,
                                 const toolpath::PathGenParams &primary) const
{
    cam::ReliefRestSources sources;
    if (!primary.useReferencePaths || primary.referencePathIds.empty())
        return sources;
    // The job writes them as a program only simulated; sources the export refuses give none,
    // and the rest run fails.
    if (!m_controller.programExport().exportSnapshots(record.getRestMachiningPaths(), 0, false,
                                                      nullptr, false, sources.project,
                                                      sources.operations))
        return cam::ReliefRestSources();
    return sources;
}

std::int32_t OperationJobs::prepareRelief3DOperation(Relief3DPath &record, ShapeOperation &op)
{
    std::vector<PathGenParams> requests;
    if (const std::int32_t refused = m_requests.relief3DRequests(record, requests))
        return refused;
    std::vector<PathGenParams> further(requests.begin() + 1, requests.end());
    cam::Relief3DInput taken = preview::relief3DInputOf(
        *m_controller.scene(), m_controller.uniqueMeshesByUuid(record.getSelectedMeshes()),
        requests.front(), std::move(further));
    if (taken.primary.useReferencePaths && !taken.primary.referencePathIds.empty()) {
        taken.restSources = reliefRestSources(record, taken.primary);
        // A fresh simulation on the job's thread, the program's own unless a caller supplied
        // another.
        taken.restSimulation =
            reliefSimulationFactory ? reliefSimulationFactory : preview::triDexelSessionFactory();
    }
    auto input = std::make_shared<const cam::Relief3DInput>(std::move(taken));
    op.what = "3D relief";
    op.run = [input](JobContext &job) { return cam::generateRelief3D(*input, job); };
    // The relief's refusals keep their own codes and texts.
    op.requests.clear();
    return 0;
}
