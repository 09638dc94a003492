// The workbench's contour and Clipper menus, run by its own toolpath builder.
#include "internal/WorkbenchMenus.h"

#include "DiagnosticWorkbench.h"
#include "internal/ToolpathTestActions.h"

#include <preview/ToolpathBuilder.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>

#include <imgui.h>

#include <functional>
#include <memory>
#include <iostream>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

namespace workbench {

namespace {

// The workbench's own builder on the view's scene, made anew when the view shows another: the
// view keeps no builder of its own.
preview::ToolpathBuilder *builder()
{
    static std::unique_ptr<preview::ToolpathBuilder> own;
    static const Scene *boundTo = nullptr;
    Application *a = app();
    if (!a || !a->scene)
        return nullptr;
    if (!own || boundTo != a->scene) {
        own = std::make_unique<preview::ToolpathBuilder>(a->scene);
        boundTo = a->scene;
    }
    return own.get();
}

} // namespace

void contourMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Contour"))
        return;
    const std::vector<ContourTest> &tests = contourTests();
    const auto pathItem = [&](std::size_t index) {
        const ContourTest test = tests[index];
        queued(queue, test.label, nullptr, [test] {
            if (preview::ToolpathBuilder *b = builder())
                runContourTest(*b, selectedMeshes(), test);
        });
    };
    pathItem(0);
    pathItem(1);
    queued(queue, "Drill", nullptr, [] {
        if (Scene *s = scene())
            addDrillMarker(*s, selectedMeshes());
    });
    for (std::size_t index = 2; index < tests.size(); ++index)
        pathItem(index);
    ImGui::EndMenu();
}

namespace {

// A "Clipper" item that runs the builder over the selection.
void builderItem(DiagnosticActionQueue &queue, const char *label,
                 std::function<void(preview::ToolpathBuilder &, const std::vector<Mesh *> &)> run)
{
    queued(queue, label, nullptr, [run = std::move(run)] {
        if (preview::ToolpathBuilder *b = builder())
            run(*b, selectedMeshes());
    });
}

} // namespace

void clipperMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Clipper"))
        return;
    for (const char *label : {"project_2d_contour", "project_2d_boundary_contour", "test_tris_simple"})
        unavailable(label);
    // Bound to nothing: a click does nothing.
    ImGui::MenuItem("test_centerline");
    unavailable("test_hole");
    ImGui::MenuItem("test_cutting_simulation");
    // Shows "0" whenever it is not being edited; the number keeps the last value typed.
    char buffer[256] = "0";
    if (ImGui::InputText("slice_num", buffer, sizeof buffer))
        settings().sliceNumber = sliceNumberOf(buffer);
    for (const char *label :
         {"test_slice_paths", "test_suitable_radius", "test_slice_single_path", "test_narrow_dist",
          "test_round_corner", "test_vertical_round_corner", "test_round_corner_3d"})
        unavailable(label);
    builderItem(queue, "offset-1", [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &) {
        runRingPreview(b, -0.5f);
    });
    builderItem(queue, "offset+1", [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &) {
        runRingPreview(b, 0.1f);
    });
    unavailable("test contain");
    unavailable("test pair");
    builderItem(queue, "test offset",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runClippedOffset(b, selection, -0.5f);
                });
    builderItem(queue, "test offset tiny",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runClippedOffset(b, selection, -0.05f);
                });
    builderItem(queue, "test union",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runRegionTest(b, selection, 0);
                });
    builderItem(queue, "test subtract",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runRegionTest(b, selection, 1);
                });
    builderItem(queue, "export Arc to pts",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runContourReset(b, selection);
                });
    // The Gerber fixture lives on a developer drive the program does not ship.
    unavailable("load gerber test");
    ImGui::EndMenu();
}

} // namespace workbench
