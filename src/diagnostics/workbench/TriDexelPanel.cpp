/*
 * Shows a running milling simulation as two scene meshes, the stock and the cutter, and draws the
 * window that controls it. Each draw call reads one status from the simulation, then queues the
 * scene changes as actions, which look up the scene and the shared panel state again when they
 * run. Meshes are remembered by id and not by pointer, so one that has left the scene is simply
 * not found and gets built anew. The mesh updates go on while the window is closed.
 */
#include "internal/TriDexelPanel.h"

#include "DiagnosticActionQueue.h"
#include "DiagnosticWorkbench.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/PBRMaterial.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <toolpath/heightmap/PrimitiveMeshes.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace workbench {

namespace {

constexpr char kStockName[] = "TriDexel milling stock";
constexpr char kCutterName[] = "TriDexel G-code cutter";
// Sizes that differ by no more than this count as the same, so float noise does not rebuild the
// cutter mesh.
constexpr float kShapeTolerance = 1e-5f;
// A zero or negative size in the status is raised to this, which keeps the cutter mesh from
// collapsing.
constexpr float kMinCutterSize = 0.01f;
constexpr int kCutterSegments = 36;
constexpr int kSphereStacks = 18;

CutterShape shapeOf(const tridexel::TriDexelStatus &status)
{
    return {static_cast<std::int32_t>(status.cutterToolNumber), status.cutterDiameter,
            status.cutterFluteLength, status.cutterIsBall};
}

// Under the current coordinate node when there is one, else in the geometry layer.
bool place(Scene &scene, Mesh *mesh)
{
    return scene.attachToAxisNode(mesh) || scene.addToLayer(kWorkbenchGeometryLayer, mesh);
}

// Clears the id even when the mesh is no longer in the scene, so after this call an empty id means
// that nothing is placed.
void removeById(Scene &scene, std::string &id)
{
    if (id.empty())
        return;
    if (Mesh *old = scene.findMeshRecursive(id))
        scene.removeMesh(old);
    id.clear();
}

void appendPart(const MeshData &part, float zOffset, MeshData &all)
{
    // The part's indices count from its own first vertex and must be shifted by the vertices
    // already present: with 10 in the list, index 2 becomes 12. The count has to be taken before
    // the positions are appended.
    const auto first = static_cast<std::uint32_t>(all.positions.size());
    for (const glm::vec3 &p : part.positions)
        all.positions.push_back(p + glm::vec3(0.0f, 0.0f, zOffset));
    all.normals.insert(all.normals.end(), part.normals.begin(), part.normals.end());
    all.uvs.insert(all.uvs.end(), part.uvs.begin(), part.uvs.end());
    for (std::uint32_t index : part.indices)
        all.indices.push_back(first + index);
}

void reload(TriDexelPanelState &state)
{
    state.appliedCell = state.cellSize;
    // No real move number equals -1, so the next visible status counts as a new move and the
    // cutter is placed again.
    state.lastCutterMove = -1;
    // The load takes the text over; the panel keeps its own for later reloads.
    std::string text = state.programText;
    tridexel::loadTriDexelGcode(*state.simulation, text, state.cellSize);
}

} // namespace

TriDexelPanelState &triDexelPanel()
{
    static TriDexelPanelState state;
    return state;
}

bool cutterShapeChanged(const CutterShape &cached, const tridexel::TriDexelStatus &status)
{
    // A hidden cutter reports no change, whatever its sizes say, so the cached shape stays valid
    // for when it comes back.
    if (!status.cutterVisible)
        return false;
    const CutterShape now = shapeOf(status);
    return now.kind != cached.kind || std::abs(now.diameter - cached.diameter) > kShapeTolerance ||
           std::abs(now.length - cached.length) > kShapeTolerance || now.ballEnd != cached.ballEnd;
}

// Decides whether a cutter update must be queued and records the move at the same time, so asking
// twice for the same move gives true once, unless the shape still differs. A hidden cutter is due
// while a mesh id is kept, since that mesh may still have to be hidden.
bool takeCutterRefresh(TriDexelPanelState &state, const tridexel::TriDexelStatus &status)
{
    const auto move = static_cast<std::int64_t>(status.currentMove);
    const bool due = status.cutterVisible
                         ? move != state.lastCutterMove || cutterShapeChanged(state.cutterShape, status)
                         : !state.cutterMeshId.empty();
    if (due)
        state.lastCutterMove = status.cutterVisible ? move : -1;
    return due;
}

// Builds the cutter with its tip at the local origin and its axis along +z, as
// updateTriDexelCutterMesh expects. The caller owns the returned mesh until it is placed in a
// scene.
Mesh *buildTriDexelPanelCutterMesh(const tridexel::TriDexelStatus &status)
{
    const float r = std::max(status.cutterDiameter * 0.5f, kMinCutterSize);
    const float length = std::max(status.cutterFluteLength, kMinCutterSize);
    MeshData all;
    float shank = length;
    float shankCentre = length * 0.5f;
    // The sphere is raised by r so that it touches z = 0, and the shank starts at its centre.
    // Diameter 6 and flute length 20 give r = 3, a shank of 17 and a centre at 11.5, so it runs
    // from 3 to 20.
    if (status.cutterIsBall) {
        appendPart(toolpath::buildSphereMesh(r, kCutterSegments, kSphereStacks), r, all);
        shank = std::max(length - r, kMinCutterSize);
        shankCentre = r + shank * 0.5f;
    }
    appendPart(toolpath::buildRevolvedMesh(r, r, shank, kCutterSegments, 1), shankCentre, all);

    auto *geometry = new Geometry;
    geometry->position.setData(all.positions);
    geometry->normal.setData(all.normals);
    if (!all.uvs.empty())
        geometry->uv.setData(all.uvs);
    geometry->indices.setData(all.indices);
    auto *material = new PBRMaterial;
    material->setColor(glm::vec3(0.88f, 0.22f, 0.08f));
    auto *mesh = new Mesh(geometry, material, MeshKind::Ordinary);
    mesh->name = kCutterName;
    return mesh;
}

void buildTriDexelStockDisplayMesh(Scene &scene, TriDexelPanelState &state,
                                   const tridexel::TriDexelMesh &snapshot)
{
    // The old stock goes first, so an empty snapshot leaves no stock on display.
    removeById(scene, state.stockMeshId);
    if (snapshot.vertices.empty() || snapshot.indices.empty())
        return;
    // The upper 3 x 3 part suits normals under rotation and uniform scale; the lengths are
    // restored below.
    const glm::mat3 normalMatrix(state.stockTransform);
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    positions.reserve(snapshot.vertices.size());
    normals.reserve(snapshot.vertices.size());
    for (const tridexel::TriDexelVertex &v : snapshot.vertices) {
        // Stock vertices are stored already transformed, while the cutter mesh stays in local
        // coordinates and gets its transform as a matrix.
        positions.emplace_back(state.stockTransform * glm::vec4(v.x, v.y, v.z, 1.0f));
        const glm::vec3 n = normalMatrix * glm::vec3(v.nx, v.ny, v.nz);
        const float size = glm::length(n);
        // A zero normal is kept as it is, because dividing by its length would give NaN.
        normals.push_back(size > 0.0f ? n / size : n);
    }
    Mesh *mesh = Mesh::createPhongMesh(positions, snapshot.indices, normals, {});
    if (!mesh)
        return;
    mesh->name = kStockName;
    // The Phong material made with the mesh is replaced, so it has to be deleted before its
    // pointer is overwritten.
    delete mesh->material;
    mesh->material = new MatcapMaterial;
    mesh->material->setColor(glm::vec3(0.72f, 0.76f, 0.82f));
    mesh->setVisible(state.showStock);
    // A mesh that finds no place is still owned here. Its id is not recorded, and the state keeps
    // the empty id left by removeById.
    if (!place(scene, mesh)) {
        delete mesh;
        return;
    }
    state.stockMeshId = mesh->id;
}

void updateTriDexelCutterMesh(Scene &scene, TriDexelPanelState &state,
                              const tridexel::TriDexelStatus &status)
{
    Mesh *cutter = state.cutterMeshId.empty() ? nullptr : scene.findMeshRecursive(state.cutterMeshId);
    if (!status.cutterVisible) {
        if (cutter)
            cutter->setVisible(false);
        return;
    }
    // The mesh is rebuilt only for a new shape or a lost mesh; a plain move changes just the
    // matrix below.
    if (!cutter || cutterShapeChanged(state.cutterShape, status)) {
        removeById(scene, state.cutterMeshId);
        cutter = buildTriDexelPanelCutterMesh(status);
        state.cutterShape = shapeOf(status);
        if (!place(scene, cutter)) {
            delete cutter;
            return;
        }
        state.cutterMeshId = cutter->id;
    }
    // The glm constructor takes w first, so cutterRotation holds w, x, y, z in that order.
    glm::quat rotation(status.cutterRotation[0], status.cutterRotation[1], status.cutterRotation[2],
                       status.cutterRotation[3]);
    const float size = glm::length(rotation);
    // A quaternion of almost no length has no direction to normalize and is replaced by the
    // identity.
    rotation = size < 1e-6f ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : rotation / size;
    const glm::vec3 tip(status.cutterPosition[0], status.cutterPosition[1], status.cutterPosition[2]);
    // Read from right to left: turn about the tip, move the tip into place, then apply the stock's
    // display transform. Without a turn, a tip at (1, 2, 3) takes the local point (0, 0, 5) to (1,
    // 2, 8) before that last step.
    cutter->setMatrix(state.stockTransform * glm::translate(glm::mat4(1.0f), tip) * glm::mat4_cast(rotation),
                      true);
    cutter->setVisible(true);
}

void drawTriDexelSimulationPanel(DiagnosticActionQueue &queue)
{
    TriDexelPanelState &state = triDexelPanel();
    const tridexel::TriDexelStatus status =
        state.simulation ? tridexel::getTriDexelStatus(*state.simulation) : tridexel::TriDexelStatus();
    // Set before any action is queued, because both mesh builders read the transform from the
    // state when they run.
    state.stockTransform = glm::make_mat4(status.displayTransform.data());

    const auto withScene = [](auto run) {
        return [run = std::move(run)] {
            Application *a = Application::instance();
            if (a && a->scene)
                run(*a->scene, triDexelPanel());
        };
    };
    if (state.simulation) {
        // The shared pointer lets the queued action keep the snapshot alive after this call
        // returns, without copying its vertices.
        auto snapshot = std::make_shared<tridexel::TriDexelMesh>();
        if (tridexel::takeTriDexelStockMesh(*state.simulation, *snapshot))
            queue.append(withScene([snapshot](Scene &scene, TriDexelPanelState &s) {
                buildTriDexelStockDisplayMesh(scene, s, *snapshot);
            }));
    }
    if (takeCutterRefresh(state, status))
        queue.append(withScene([status](Scene &scene, TriDexelPanelState &s) {
            updateTriDexelCutterMesh(scene, s, status);
        }));

    if (!state.windowOpen)
        return;
    ImGui::SetNextWindowSize(ImVec2(440.0f, 230.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("TriDexel Simulation", &state.windowOpen)) {
        ImGui::SliderFloat("Cell size (mm)", &state.cellSize, kTriDexelMinCell, kTriDexelMaxCell, "%.1f");
        // Typed input can leave the slider's range, so the value is clamped before a reload can
        // use it.
        state.cellSize = std::clamp(state.cellSize, kTriDexelMinCell, kTriDexelMaxCell);
        // This refers to the slider, the last item submitted. Reloading when the edit ends avoids
        // one load for every step of the drag; an item added in between would take over the test.
        if (ImGui::IsItemDeactivatedAfterEdit() && state.simulation && !state.programText.empty())
            reload(state);
        ImGui::Text("Applied cell: %.1f mm", double(state.appliedCell));
        if (ImGui::Checkbox("Show stock", &state.showStock))
            if (Application *a = Application::instance(); a && a->scene && !state.stockMeshId.empty())
                if (Mesh *stock = a->scene->findMeshRecursive(state.stockMeshId))
                    stock->setVisible(state.showStock);
        ImGui::TextWrapped("Status: %s", status.text.c_str());
        // Move 25 of 100 gives 0.25; without moves the bar stays at 0 and the division is skipped.
        float fraction = status.moveCount > 0 ? float(double(status.currentMove) / double(status.moveCount)) : 0.0f;
        ImGui::ProgressBar(fraction, ImVec2(-1.0f, 0.0f));
        if (status.loaded && state.simulation) {
            // The drag may go back: scrubbing rebuilds the stock from the start then.
            if (ImGui::SliderFloat("Progress", &fraction, 0.0f, 1.0f, "%.3f", ImGuiSliderFlags_AlwaysClamp))
                tridexel::scrubTriDexelSimulation(*state.simulation, fraction);
            if (status.running ? ImGui::Button("Pause") : ImGui::Button("Play")) {
                if (status.running)
                    tridexel::pauseTriDexelSimulation(*state.simulation);
                else
                    tridexel::playTriDexelSimulation(*state.simulation);
            }
            ImGui::SameLine();
            if (ImGui::Button("Step"))
                tridexel::stepTriDexelSimulation(*state.simulation);
            ImGui::SameLine();
            if (ImGui::Button("Reset"))
                tridexel::stopTriDexelSimulation(*state.simulation);
            if (!state.programText.empty()) {
                ImGui::SameLine();
                if (ImGui::Button("Restart precision"))
                    reload(state);
            }
        }
        ImGui::Text("Move: %zu / %zu", std::size_t(status.currentMove), std::size_t(status.moveCount));
        ImGui::Text("Elapsed: %.2f s", status.elapsedSeconds);
        if (status.failed)
            ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.3f, 1.0f), "Increase cell size if the grid is too large.");
    }
    // ImGui wants End after every Begin, also when Begin returned false for a collapsed window.
    ImGui::End();
}

} // namespace workbench
