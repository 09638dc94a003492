// The 3D relief job: its requests per tool, and what a build stores in the record.
#include "ControllerFixture.h"

#include <preview/HeightMapPreviewBuilder.h>
#include <project/PathType.h>
#include <project/operation/Relief3DPath.h>
#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>

#include <cstdint>

namespace controllertest {
namespace {

using toolpath::PathGenParams;

std::unique_ptr<Tool> ballTool(double diameter, int number)
{
    std::unique_ptr<Tool> tool = flatTool(diameter, number, QStringLiteral("ball"));
    tool->setToolType(0);
    tool->setTipDiameter(diameter);
    return tool;
}

TEST(ControllerReliefJob, RequestsCarryEachToolsOwnValuesAndTheFirstTheRestSources)
{
    Relief3DPath record;
    std::vector<PathGenParams> requests;
    EXPECT_EQ(DesignAreaController::relief3DRequests(record, requests),
              DesignAreaController::kNoTool);
    std::unique_ptr<Tool> rough = ballTool(6.0, 1);
    rough->setFluteLength(20.0);
    std::unique_ptr<Tool> finish = ballTool(2.0, 2);
    finish->setFluteLength(8.0);
    record.addTool(rough.release());
    record.addTool(finish.release());
    record.setPocketStrategy(1);
    record.setDirection(1);
    record.setBounding(2);
    record.setBoundOffset(0.5f);
    record.setToolContainment(1);
    record.setMachiningAllowance({0.3});
    record.setSideAllowance({0.2, 0.9});
    record.setFinishing({false, true});
    record.setReliefDirection(1);
    Relief3DPath earlier;
    earlier.setId("earlier-path");
    record.setRestMachiningPaths({&earlier});
    ASSERT_EQ(DesignAreaController::relief3DRequests(record, requests), 0);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].pathKind, toolpath::TwoWay);
    EXPECT_EQ(requests[0].clearDirection, 2);
    EXPECT_EQ(requests[1].bounding, 2);
    EXPECT_FLOAT_EQ(requests[1].boundOffset, 0.5f);
    EXPECT_EQ(requests[1].toolContainment, 1);
    EXPECT_EQ(requests[1].reliefDirection, 1);
    EXPECT_FLOAT_EQ(requests[0].fluteLength, 20.0f);
    EXPECT_FLOAT_EQ(requests[1].fluteLength, 8.0f);
    EXPECT_FLOAT_EQ(requests[0].axialAllowance, 0.3f);
    EXPECT_FLOAT_EQ(requests[1].axialAllowance, 0.0f) << "no entry: no allowance";
    EXPECT_FALSE(requests[0].finishing);
    EXPECT_TRUE(requests[1].finishing);
    EXPECT_FLOAT_EQ(requests[0].sideAllowance, 0.2f);
    EXPECT_FLOAT_EQ(requests[1].sideAllowance, 0.0f);
    EXPECT_EQ(requests[0].referencePathIds, std::vector<std::string>{"earlier-path"});
    EXPECT_TRUE(requests[1].referencePathIds.empty());
    EXPECT_FLOAT_EQ(requests[1].toolRadius, 1.0f);
}

class ControllerReliefScene : public ControllerTest
{
protected:
    // A ramp falling from z 0 to -4 along x over a 10 x 10 square, with a floor below.
    Mesh *addRamp()
    {
        const std::vector<glm::vec3> soup = {{0, 0, 0},   {10, 0, -4},  {10, 10, -4},
                                             {0, 0, 0},   {10, 10, -4}, {0, 10, 0},
                                             {0, 0, -5},  {10, 10, -5}, {10, 0, -5},
                                             {0, 0, -5},  {0, 10, -5},  {10, 10, -5}};
        auto *g = new Geometry;
        g->position.setData(soup);
        std::vector<std::uint32_t> indices(soup.size());
        for (std::uint32_t i = 0; i < indices.size(); ++i)
            indices[i] = i;
        g->indices.setData(indices);
        Mesh *mesh = scene->attachToAxisNode(new Mesh(g, nullptr, MeshKind::Ordinary));
        mesh->updateMatrixWorld();
        return mesh;
    }
    std::unique_ptr<Relief3DPath> reliefOf(Mesh *model)
    {
        auto record = std::make_unique<Relief3DPath>();
        record->addTool(ballTool(2.0, 1).release());
        record->setBounding(0);
        record->setPocketStrategy(0);
        record->setToolContainment(2);
        record->setFinishing({true});
        record->setRestMachining(true); // no sources ticked: a plain relief
        record->setSelectedMeshes({model->id});
        return record;
    }
};

TEST_F(ControllerReliefScene, ABuildStoresItsMapAndTimeAndTheNextReplacesThem)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    ASSERT_EQ(controller->assembleRelief3DJob(*record), 0);
    const auto first = record->getGcodeMeshUuidMap();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.begin()->first, 0);
    EXPECT_GT(record->getProcessingTime(), 0.0);
    EXPECT_NE(record->getProcessingTime(), 3210.0);
    EXPECT_EQ(previewsInScene(*record), first.begin()->second.size());

    ASSERT_EQ(controller->assembleRelief3DJob(*record), 0);
    expectGone(first);
    EXPECT_GT(previewsInScene(*record), 0u);

    // A build that makes nothing takes the old previews away and keeps no time.
    record->setSelectedMeshes({});
    const auto second = record->getGcodeMeshUuidMap();
    const std::int32_t answer = controller->assembleRelief3DJob(*record);
    EXPECT_LT(answer, 0);
    EXPECT_FALSE(DesignAreaController::jobResultMessage(PathType::kRelief3D, answer).isEmpty());
    expectGone(second);
    EXPECT_TRUE(record->getGcodeMeshUuidMap().empty());
    EXPECT_EQ(record->getProcessingTime(), 0.0);
}

TEST_F(ControllerReliefScene, ARecordWithoutToolsIsNoSuccessAndKeepsItsPreviews)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    ASSERT_EQ(controller->assembleRelief3DJob(*record), 0);
    const auto made = record->getGcodeMeshUuidMap();
    Relief3DPath toolless;
    toolless.setSelectedMeshes({model->id});
    toolless.setGcodeMeshUuidMap(made);
    const std::int32_t answer = controller->assembleRelief3DJob(toolless);
    EXPECT_EQ(answer, DesignAreaController::kNoTool);
    EXPECT_FALSE(DesignAreaController::jobResultMessage(PathType::kRelief3D, answer).isEmpty());
    EXPECT_EQ(toolless.getGcodeMeshUuidMap(), made) << "nothing ran, nothing is taken away";
    EXPECT_EQ(previewsInScene(*record), made.begin()->second.size());
}

TEST_F(ControllerReliefScene, RestMachiningWithoutASimulationFailsAndSaysSo)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    std::unique_ptr<Relief3DPath> earlier = reliefOf(model);
    earlier->setId("earlier");
    ASSERT_EQ(controller->assembleRelief3DJob(*earlier), 0);
    record->setRestMachiningPaths({earlier.get()});
    controller->reliefSimulationFactory = [] { return nullptr; };
    const std::int32_t answer = controller->assembleRelief3DJob(*record);
    EXPECT_EQ(answer, toolpath::kReliefRestFailed);
    EXPECT_FALSE(DesignAreaController::jobResultMessage(PathType::kRelief3D, answer).isEmpty());
    EXPECT_TRUE(record->getGcodeMeshUuidMap().empty());
}

// A big ball first, then a small one on the program's own simulation of the first: the rest
// passes are made and the simulated stock does not stay in the scene.
TEST_F(ControllerReliefScene, RestMachiningSimulatesItsSourcesOnTheTriDexelStock)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> earlier = reliefOf(model);
    earlier->setId("earlier");
    earlier->clearTools();
    earlier->addTool(ballTool(6.0, 1).release());
    ASSERT_EQ(controller->assembleRelief3DJob(*earlier), 0);
    // What the job runner marks after a build: the export writes only calculated records.
    earlier->setPathState(1);
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    record->setRestMachiningPaths({earlier.get()});
    const std::int32_t answer = controller->assembleRelief3DJob(*record);
    EXPECT_EQ(answer, 0) << DesignAreaController::jobResultMessage(PathType::kRelief3D, answer)
                                .toStdString();
    EXPECT_FALSE(record->getGcodeMeshUuidMap().empty());
    bool residual = false;
    scene->currentAxisNode()->traverse(
        [&](Mesh *m) { residual = residual || m->name == toolpath::kResidualMeshName; });
    EXPECT_FALSE(residual);
}

} // namespace
} // namespace controllertest
