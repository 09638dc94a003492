// The workbench's OpenCL BVH items over the real 3D view under Xvfb: run from the Image menu on
// a selected cube, they answer what the host BVH answers.

#include <diagnostics/workbench/DiagnosticActionQueue.h>
#include <diagnostics/workbench/internal/GpuBvhItems.h>

#include <compute/bvh/Bvh.h>
#include <compute/opencl/ClRuntime.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>
#include <render/scene/SceneBvh.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>

#include <support/ImGuiClicks.h>
#include <support/TempAppData.h>
#include <support/WorkbenchView.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using simulation::BVHImp::QueryPath;

// Rows of the Image menu.
constexpr int kCpuBvhRow = 10;
constexpr int kGpuBvhArrayRow = 11;
constexpr int kGpuBvhDepthMapRow = 12;

class WorkbenchGpuItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = fenrik::test::showWorkbenchView(QSize(1000, 700));
        if (!widget->app())
            GTEST_SKIP() << "no GL context (run under xvfb-run)";
        Scene *s = scene();
        // Off the axis, so the ray down through x, y 0 meets the top of the cube and not an edge.
        cube = s->createCubeMesh({10.0f, 5.0f, 20.0f}, 50.0f, 50.0f, 40.0f);
        s->add(cube);
        // The BVH is built in the frame of the current coordinate node.
        ASSERT_TRUE(s->setCurrentAxisNode(s->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0),
                                                         glm::vec3(0, 0, 1), std::string())));
        s->selectMesh(cube, true);
        ASSERT_EQ(s->selection.size(), 1u);
        widget->app()->fitAll();
        frame();
    }

    void TearDown() override
    {
        widget.reset();
        DiagnosticActionQueue::release();
    }

    Scene *scene() { return widget->app()->scene; }
    void frame() { widget->grabFramebuffer(); }

    // What the row-th item of the Image menu prints.
    std::string printedBy(int row)
    {
        const auto draw = [this] { frame(); };
        fenrik::test::imguiClick(*widget, fenrik::test::imguiMenuCentre("Image"), draw, 1);
        if (GImGui->OpenPopupStack.empty()) {
            ADD_FAILURE() << "the Image menu did not open";
            return {};
        }
        testing::internal::CaptureStdout();
        fenrik::test::imguiClick(*widget, fenrik::test::imguiMenuItemCentre(row), draw);
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    static bool distanceIn(const std::string &out, double &distance)
    {
        const std::size_t at = out.find("test distance is ");
        return at != std::string::npos &&
               std::sscanf(out.c_str() + at, "test distance is %lf", &distance) == 1;
    }

    fenrik::test::TempAppData appData;
    std::unique_ptr<MainWidget> widget;
    Mesh *cube = nullptr;
};

TEST_F(WorkbenchGpuItems, TheGpuRayAnswersTheDistanceTheCpuBvhPrints)
{
    double cpu = 0.0, gpu = 0.0;
    ASSERT_TRUE(distanceIn(printedBy(kCpuBvhRow), cpu));
    const std::string printed = printedBy(kGpuBvhArrayRow);
    ASSERT_TRUE(distanceIn(printed, gpu)) << printed;
    // The cube's top lies at z 40.
    EXPECT_NEAR(cpu, 100000.0 - 40.0, 1e-2);
    EXPECT_DOUBLE_EQ(gpu, cpu);

    if (!simulation::openClAvailable())
        GTEST_SKIP() << "no OpenCL platform with a GPU or CPU device";
    float distance = 0.0f;
    QueryPath side = QueryPath::Host;
    ASSERT_TRUE(workbench::gpuBvhRayDistance(*scene(), scene()->selection, distance, &side));
    EXPECT_EQ(side, QueryPath::Device);
    EXPECT_DOUBLE_EQ(double(distance), cpu);
}

TEST_F(WorkbenchGpuItems, TheGpuRayPrintsAMissAndNothingWithoutASelection)
{
    // Moved off the ray: the device answers a miss.
    cube->setPosition(glm::vec3(200.0f, 0.0f, 20.0f));
    cube->updateMatrixWorld();
    double gpu = 0.0;
    ASSERT_TRUE(distanceIn(printedBy(kGpuBvhArrayRow), gpu));
    EXPECT_EQ(gpu, -1.0);
    scene()->selection.clear();
    EXPECT_EQ(printedBy(kGpuBvhArrayRow), "");
}

TEST_F(WorkbenchGpuItems, TheGpuDepthMapIsTheHostDepthMap)
{
    // A tower on one corner of the cube: a map laid out any other way differs.
    Mesh *tower = scene()->createCubeMesh({30.0f, 25.0f, 30.0f}, 10.0f, 10.0f, 60.0f);
    scene()->add(tower);
    scene()->selection = {cube, tower};
    ASSERT_EQ(scene()->selection.size(), 2u);
    // The item runs from the menu and leaves the scene as it was.
    printedBy(kGpuBvhDepthMapRow);
    EXPECT_TRUE(DiagnosticActionQueue::instance().empty());
    EXPECT_EQ(scene()->selection.size(), 2u);

    QueryPath side = QueryPath::Host;
    const std::vector<float> device =
        workbench::gpuBvhDepthMap(*scene(), scene()->selection, &side);
    const auto bvh = buildMeshBvh(*scene(), scene()->selection);
    ASSERT_TRUE(bvh);
    std::vector<float> host;
    bvh->queryBvhMapCpu(workbench::kGpuDepthMapWidth, workbench::kGpuDepthMapHeight, host);
    ASSERT_EQ(device.size(), std::size_t(3000000));
    ASSERT_EQ(device.size(), host.size());
    std::size_t differing = 0, onTower = 0;
    for (std::size_t i = 0; i < host.size(); ++i) {
        differing += device[i] == host[i] ? 0 : 1;
        onTower += host[i] < host.front() - 10.0f ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u);
    // The rays span the selection's box corner to corner: the tower's top is a share of it.
    EXPECT_GT(onTower, 0u);
    EXPECT_LT(onTower, host.size() / 4);
    if (simulation::openClAvailable()) {
        EXPECT_EQ(side, QueryPath::Device);
    }
    // Nothing selected: no BVH, no map.
    EXPECT_TRUE(workbench::gpuBvhDepthMap(*scene(), {}).empty());
}

} // namespace
