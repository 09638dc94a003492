#include "LaserVectorGenerator.h"

#include <platform/Job.h>
#include <platform/StoppableWork.h>
#include <toolpath/ToolpathError.h>

#include <memory>
#include <optional>
#include <utility>

namespace cam {

using toolpath::LaserOutlineData;
using toolpath::LaserVectorPreview;

OperationResult generateLaserVector(const LaserVectorInput &input, JobContext &job)
{
    OperationResult made;
    std::vector<std::vector<const LaserOutlineData *>> groups;
    made.code = toolpath::laserVectorGroups(input.outlines, input.settings, groups);
    if (made.code != toolpath::kLaserVectorDone)
        return made;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        job.throwIfCancelled();
        // The engraving runs aside on its own copies: Stop may leave it to finish alone.
        std::vector<LaserOutlineData> group;
        for (const LaserOutlineData *outline : groups[g])
            group.push_back(*outline);
        std::optional<LaserVectorPreview> preview;
        try {
            auto engrave = [group = std::move(group), s = input.settings]() {
                std::vector<const LaserOutlineData *> members;
                for (const LaserOutlineData &outline : group)
                    members.push_back(&outline);
                return toolpath::engraveLaserGroup(members, s);
            };
            preview = runStoppable(&job, "laser vector group", std::move(engrave));
        } catch (const ToolpathError &) {
            // The passes refuse a line interval or indent they cannot build from: nothing of
            // this run is kept, rather than toolpaths that silently lack their fills.
            OperationResult refused;
            refused.code = toolpath::kLaserVectorInvalid;
            return refused;
        }
        if (preview) {
            made.processingTime = preview->seconds;
            made.passParams.push_back(preview->params);
            made.passes[0].push_back(
                std::make_shared<const toolpath::Toolpath>(std::move(preview->path)));
        }
        job.progress(double(g + 1) / double(groups.size()));
    }
    return made;
}

} // namespace cam
