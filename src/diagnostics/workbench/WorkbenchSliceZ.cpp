// "test slice z": the dexel simulation of the export panel's toolpaths, shown in the scene.
#include "internal/WorkbenchSliceZ.h"

#include "DiagnosticActionQueue.h"
#include "DiagnosticWorkbench.h"
#include "internal/WorkbenchMenus.h"

#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <simulation/dexel/DexelVoxelRebuilder.h>

#include <QCoreApplication>
#include <QTimer>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace workbench {

namespace {

constexpr char kSimulationName[] = "im_gui_test";

ProjectData *projectData()
{
    ProjectManager *project = settings().project;
    return project ? &project->projectData() : nullptr;
}

// The scene, its coordinate node and the stock size the item needs; false when one is missing.
bool sliceZReady(glm::vec3 *size)
{
    Scene *s = scene();
    const ProjectData *project = projectData();
    glm::vec3 stock(0.0f);
    if (!s || !s->currentAxisNode() || !project || !sliceZStockSize(*project, stock))
        return false;
    if (size)
        *size = stock;
    return true;
}

void askForFrame()
{
    if (Application *a = app(); a && a->frameRequested)
        a->frameRequested();
}

} // namespace

bool sliceZStockSize(const ProjectData &project, glm::vec3 &size)
{
    const StockInfo &stock = project.stStockInfo;
    const bool bar = stock.StockShape == 0;
    const glm::vec3 s(float(stock.length), float(bar ? stock.diameter : stock.width),
                      float(bar ? stock.diameter : stock.height));
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(s[k]) || !(s[k] > 0.0f))
            return false;
    size = s;
    return true;
}

FinalResultOptions sliceZOptions(const ProjectData &project)
{
    FinalResultOptions options;
    options.cellSize = 0.1f;
    options.sourceName = kSimulationName;
    options.flipped = project.emCurMachiningAngle == 1;
    options.rotary = project.b4DType;
    options.cylinderStock = project.stStockInfo.StockShape == 0;
    return options;
}

Mesh *attachSliceZMesh(Scene &scene, const SurfaceMesh &stock, const glm::vec3 &stockSize)
{
    AxisNodeMesh *node = scene.currentAxisNode();
    if (!node || stock.triangles.empty())
        return nullptr;
    std::vector<glm::vec3> positions;
    positions.reserve(stock.triangles.size() * 3);
    for (const auto &triangle : stock.triangles)
        for (std::int32_t corner : triangle) {
            if (corner < 0 || std::size_t(corner) >= stock.vertices.size())
                return nullptr;
            const auto &v = stock.vertices[std::size_t(corner)];
            positions.emplace_back(v[0], v[1], v[2]);
        }
    // Every corner a vertex of its own: the mesh needs its triangles named all the same.
    std::vector<std::uint32_t> indices(positions.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint32_t(i);
    const MeshRef mesh(Mesh::createPhongMesh(positions, indices, {}, {}));
    if (!mesh)
        return nullptr;
    node->updateMatrixWorld();
    const glm::mat4 place =
        glm::inverse(node->worldMatrix) * glm::translate(glm::mat4(1.0f), -0.5f * stockSize);
    mesh->name = kSliceZMeshName;
    mesh->setMatrix(place, false);
    return scene.attachToAxisNode(mesh.get());
}

Mesh *runSliceZ(const std::string &program)
{
    // The project and scene as they are now: the export ran while the window went on.
    glm::vec3 size(0.0f);
    if (program.empty() || !sliceZReady(&size))
        return nullptr;
    DexelVoxelRebuilder simulation;
    DexelVoxelResult result;
    if (!simulation.runFinalResultFromText(program, result, sliceZOptions(*projectData())) ||
        !result.valid)
        return nullptr;
    return attachSliceZMesh(*scene(), result.mesh, size);
}

bool startSliceZ()
{
    if (!settings().exportPanelProgram || !sliceZReady(nullptr))
        return false;
    // From the event loop, not the frame: the export draws its thumbnail with the view's context.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        const auto &exportProgram = settings().exportPanelProgram;
        if (!exportProgram)
            return;
        exportProgram([](std::string program) {
            if (program.empty())
                return;
            DiagnosticActionQueue::instance().append(
                [program = std::move(program)] { runSliceZ(program); });
            askForFrame();
        });
    });
    return true;
}

} // namespace workbench
