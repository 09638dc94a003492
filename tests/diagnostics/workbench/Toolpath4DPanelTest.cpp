// The four-axis window's input check, the job it hands the service and the ids its stage
// records are found by.

#include "../../project/ProjectTestSupport.h"

#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <diagnostics/workbench/internal/Toolpath4DPanel.h>

#include <project/DesignItem.h>
#include <project/operation/RotationVReliefPath.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using workbench::Toolpath4DPanelState;

TEST(Toolpath4DInputs, ValidityFollowsTheToolsAndIgnoresTaperValuesOfPlainTools)
{
    // One change to the default panel and the verdict expected for it. The text is printed on
    // failure, as the cases share one check.
    struct Case
    {
        const char *what;
        std::function<void(Toolpath4DPanelState &)> change;
        bool valid;
    };
    const Case cases[] = {
        {"defaults", [](Toolpath4DPanelState &) {}, true},
        {"equal rough and middle", [](Toolpath4DPanelState &s) { s.middleDiameter = s.roughDiameter; }, true},
        {"middle wider than rough", [](Toolpath4DPanelState &s) { s.middleDiameter = s.roughDiameter + 0.1f; }, false},
        {"zero rough", [](Toolpath4DPanelState &s) { s.roughDiameter = 0.0f; }, false},
        {"zero tip", [](Toolpath4DPanelState &s) { s.finishTipDiameter = 0.0f; }, false},
        {"tapered tip wider than shank", [](Toolpath4DPanelState &s) { s.finishTipDiameter = 4.0f; }, false},
        {"tapered angle 180", [](Toolpath4DPanelState &s) { s.finishIncludedAngle = 180.0f; }, false},
        {"tapered angle 0", [](Toolpath4DPanelState &s) { s.finishIncludedAngle = 0.0f; }, false},
        {"plain finish ignores the angle",
         [](Toolpath4DPanelState &s) {
             // The angle of 0 and the tip of 4 are each refused in the cases above, which leave
             // the tool type at its default. Type 1 alone makes the same values acceptable.
             s.finishToolType = 1;
             s.finishIncludedAngle = 0.0f;
             s.finishTipDiameter = 4.0f;
         },
         true},
    };
    for (const Case &c : cases) {
        // A fresh state for each case, so that one case's bad value can't decide the next one's
        // result.
        Toolpath4DPanelState state;
        c.change(state);
        EXPECT_EQ(workbench::toolpath4DInputsValid(state), c.valid) << c.what;
    }
}

TEST(Toolpath4DOperationId, UsesTheUuidElseTheNumberAndRefusesOtherStages)
{
    // Without an item there is no id at all, not one with an empty middle part.
    EXPECT_EQ(workbench::toolpath4DOperationId(nullptr, 0), "");
    DesignItem item;
    item.setUuid("abc");
    EXPECT_EQ(workbench::toolpath4DOperationId(&item, 0), "toolpath4d:abc:Rough");
    EXPECT_EQ(workbench::toolpath4DOperationId(&item, 2), "toolpath4d:abc:Finish");
    // Stages count from 0, so 3 is the first number past Finish; it gives an empty id, although
    // the item has a uuid.
    EXPECT_EQ(workbench::toolpath4DOperationId(&item, 3), "");
    // The number takes over only once the uuid is empty, and the id keeps the same three-part
    // form.
    item.setUuid(std::string());
    item.setId(42);
    EXPECT_EQ(workbench::toolpath4DOperationId(&item, 1), "toolpath4d:42:Middle");
}

// The panel's tools reach the job as they are; the mode picks the stages and the layer height
// is half the middle tool.
// A stage's record goes to the current design item of the project the workbench was given.
TEST(Toolpath4DOperation, AStageRecordJoinsTheWorkbenchsProject)
{
    fenrik::test::FreshProjectManager own;
    own.projectData().designItems[0] = std::make_unique<DesignItem>();
    DesignItem *item = own.currentDesignItem();
    ASSERT_NE(item, nullptr);
    // The workbench holds a plain pointer to the project. It is put back before the checks below,
    // because a failing ASSERT returns at once and would leave the shared settings pointing at
    // this test's destroyed manager.
    ProjectManager *const kept = workbench::settings().project;
    workbench::settings().project = &own;
    workbench::updateToolpath4DOperation(1, 4.0f, "stage-mesh");
    workbench::settings().project = kept;
    ASSERT_EQ(item->getPathList().size(), 1);
    // The lookup has to find the very record the update added, which ties the id written to the id
    // searched for.
    EXPECT_EQ(workbench::findToolpath4DOperation(item, 1), item->getPathList().first());
}

TEST(Toolpath4DJob, CarriesThePanelsToolsAndTheModesStages)
{
    Toolpath4DPanelState state;
    state.roughToolType = 1;
    state.middleDiameter = 2.5f;
    state.finishToolType = 3;
    state.finishIncludedAngle = 40.0f;
    const std::vector<glm::vec3> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 2}};
    // Mode 2 is the finish stage alone.
    const fouraxis::FourAxisJob job = workbench::toolpath4DJob(state, 2, points);
    EXPECT_FALSE(job.roughEnabled);
    EXPECT_FALSE(job.middleEnabled);
    EXPECT_TRUE(job.finishEnabled);
    // The rough tool's shape is carried over even though the rough stage is switched off.
    EXPECT_EQ(job.roughShape, 1);
    EXPECT_EQ(job.finishShape, 3);
    EXPECT_FLOAT_EQ(job.finishIncludedAngle, 40.0f);
    // The middle diameter of 2.5 halved, though the middle stage does not run in this mode.
    EXPECT_FLOAT_EQ(job.layerHeight, 1.25f);
    ASSERT_EQ(job.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(job.vertices[2][2], 2.0f);
    EXPECT_NO_THROW(fouraxis::checkFourAxisJob(job));
    // An unknown mode throws while the job is being built, before any check of the job itself.
    EXPECT_THROW(workbench::toolpath4DJob(state, 4, points), std::invalid_argument);
}

} // namespace
