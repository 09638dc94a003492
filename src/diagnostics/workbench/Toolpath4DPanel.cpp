/*
 * Draws the rotary toolpath window and carries out its actions: the fields and the selected meshes
 * become a job, finished previews become scene meshes with one project operation per stage, and
 * stored programs go to a file or the cutting simulation. Drawing itself edits only panel state;
 * work on the scene or project is queued, and dialogs are put off further, to a zero-delay timer.
 * Panel state and job service are function statics shared by drawing and actions. A stage index of
 * 0 to 2 ties together mesh ids, visibility flags and operations, and tool numbers and export
 * kinds are that index plus one.
 */
#include "internal/Toolpath4DPanel.h"

#include "DiagnosticActionQueue.h"
#include "DiagnosticWorkbench.h"
#include "internal/TriDexelPanel.h"

#include <fouraxis/job/RoughStage.h>
#include <fouraxis/job/StageRecords.h>
#include <fouraxis/radial/PlannerRecords.h>
#include <fouraxis/workbench/MiddleFileStages.h>
#include <fouraxis/workbench/ResearchOutput.h>
#include <fouraxis/workbench/ResearchRoughing.h>
#include <preview/HeightMapDiagnostics.h>
#include <project/DesignItem.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/RotationVReliefPath.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <toolpath/fitting/PathGenParams.h>
#include <tridexel/TriDexelSimulation.h>

#include <QFileDialog>
#include <QStandardPaths>
#include <QString>
#include <QTimer>

#include <imgui.h>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

namespace workbench {

namespace {

// Operations are found again by their whole id, so a different prefix would no longer match
// records made with this one.
constexpr char kOperationPrefix[] = "toolpath4d:";
constexpr char kMeshPrefix[] = "Toolpath4D ";
constexpr int kToolpath4DTypeCode = 15;
constexpr std::int32_t kPanelSpindleSpeed = 12000;
// The position in these lists is the panel's tool type number. The plain list must stay the
// beginning of the finish list, since both go through the same mapping to library types.
const char *const kPlainTools[] = {"Flat end", "Ball nose"};
const char *const kFinishTools[] = {"Flat end", "Ball nose", "Tapered ball nose", "Tapered flat end"};
const ImVec4 kErrorColour(1.0f, 0.45f, 0.35f, 1.0f);
const ImVec4 kNormalColour(0.45f, 1.0f, 0.55f, 1.0f);

// There is one message slot: a new text replaces the last, and an empty one removes the line from
// the panel.
void setMessage(const std::string &text, bool error)
{
    Toolpath4DPanelState &s = toolpath4DPanel();
    s.message = text;
    s.messageIsError = error;
}

// The header callback is optional; without it programs begin with no header.
std::string header()
{
    const WorkbenchSettings &w = settings();
    return w.gcodeHeader ? w.gcodeHeader() : std::string();
}

// For the finish stage this is the tip, not the shank.
float stageDiameter(const Toolpath4DPanelState &s, int stage)
{
    return stage == 0 ? s.roughDiameter : stage == 1 ? s.middleDiameter : s.finishTipDiameter;
}

int stagePanelType(const Toolpath4DPanelState &s, int stage)
{
    return stage == 0 ? s.roughToolType : stage == 1 ? s.middleToolType : s.finishToolType;
}

// A callback in the settings takes the place of the Qt dialog. Callers treat an empty path as
// cancelled.
std::string chooseExportPath()
{
    const std::string title = "Export Toolpath4D GCode";
    const std::string start =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString() +
        "/toolpath4d.nc";
    const std::string filter = "GCode files (*.nc *.gcode);;All files (*)";
    if (settings().saveFileName)
        return settings().saveFileName(title, start, filter);
    return QFileDialog::getSaveFileName(nullptr, QString::fromStdString(title),
                                        QString::fromStdString(start),
                                        QString::fromStdString(filter))
        .toStdString();
}

std::string chooseOpenPath(const std::string &title, const std::string &filter)
{
    const std::string start =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    if (settings().openFileName)
        return settings().openFileName(title, start, filter);
    return QFileDialog::getOpenFileName(nullptr, QString::fromStdString(title),
                                        QString::fromStdString(start),
                                        QString::fromStdString(filter))
        .toStdString();
}

std::string chooseSavePath(const std::string &title, const std::string &name,
                           const std::string &filter)
{
    const std::string start =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString() + "/" +
        name;
    if (settings().saveFileName)
        return settings().saveFileName(title, start, filter);
    return QFileDialog::getSaveFileName(nullptr, QString::fromStdString(title),
                                        QString::fromStdString(start),
                                        QString::fromStdString(filter))
        .toStdString();
}

constexpr char kCsvFilter[] = "CSV files (*.csv);;All files (*)";

// The panel's middle tool as the job makes it: no stick-out of its own, the job's default length.
fouraxis::ToolShape panelMiddleTool(const Toolpath4DPanelState &s)
{
    // Made only to read the default tool length, so this tool and a real job agree on it.
    const fouraxis::FourAxisJob defaults;
    return fouraxis::makeToolShape(s.middleToolType, s.middleDiameter, s.middleDiameter,
                                   defaults.defaultToolLength, 0.0);
}

// One middle-tool file step: an input and an output file, then the step; its outcome or its
// failure in the panel's message. Cancelling either dialog does nothing.
void runMiddleFileStep(const std::string &what, const std::string &inputTitle,
                       const std::string &outputName, const std::string &outputFilter,
                       const std::function<std::string(const std::string &, const std::string &)> &step)
{
    Toolpath4DPanelState &s = toolpath4DPanel();
    // The step returns its success text and signals failure by throwing. Nothing may escape from
    // here, because this runs from a timer and Qt does not support exceptions passing through its
    // event loop.
    try {
        const std::string in = chooseOpenPath(inputTitle, kCsvFilter);
        if (!in.empty()) {
            const std::string out = chooseSavePath("Save " + what, outputName, outputFilter);
            if (!out.empty())
                setMessage(step(in, out), false);
        }
    } catch (const std::exception &e) {
        setMessage(what + " failed: " + e.what(), true);
    } catch (...) {
        setMessage(what + " failed: unknown error.", true);
    }
    // Reached after success, cancel and failure alike. If it stayed set, the panel would keep its
    // file steps hidden.
    s.middleFilesPending = false;
}

} // namespace

// Types 0, 1 and 2 map one to one; 3 and any number outside the list become the engraving type.
std::int32_t toolpath4DLibraryToolType(int panelToolType)
{
    switch (panelToolType) {
    case 0:
        return toolpath::kFlatEndToolType;
    case 1:
        return toolpath::kBallNoseToolType;
    case 2:
        return toolpath::kTaperedBallNoseToolType;
    default:
        return toolpath::kEngravingToolType;
    }
}

// The same job service as the work area's four-axis operation.
fouraxis::ToolpathExport &toolpath4DJobs()
{
    static fouraxis::ToolpathExport service;
    return service;
}

// One state for the whole process, so that queued actions and timers running after a frame see the
// same fields as the drawing code.
Toolpath4DPanelState &toolpath4DPanel()
{
    static Toolpath4DPanelState state;
    return state;
}

// The numbers are the places of the two tapered tools in the finish list.
bool isTaperedFinishTool(int finishToolType) { return finishToolType == 2 || finishToolType == 3; }

// Gates the generate buttons. The sizes are tested as a negated "all hold", so a NaN in a field
// fails too. The rough tool may equal the middle tool in diameter but not be smaller.
bool toolpath4DInputsValid(const Toolpath4DPanelState &s)
{
    if (!(s.roughDiameter > 0.0f && s.middleDiameter > 0.0f && s.finishTipDiameter > 0.0f &&
          s.roughDiameter >= s.middleDiameter))
        return false;
    // A straight finish tool has no shank or angle fields on screen, so stale values in them must
    // not block generation.
    if (!isTaperedFinishTool(s.finishToolType))
        return true;
    // A tip as wide as the shank passes; angles of exactly 0 and 180 do not.
    return s.finishTipDiameter <= s.finishShankDiameter && s.finishIncludedAngle > 0.0f &&
           s.finishIncludedAngle < 180.0f;
}

// The prefix, the item's uuid and the stage name, joined by colons. An item without a uuid uses
// its number, so item 12 gives "toolpath4d:12:" and the stage name. A null item or a stage out of
// range gives an empty id, which the lookup takes as no operation.
std::string toolpath4DOperationId(const DesignItem *item, int stage)
{
    if (!item || stage < 0 || stage >= kToolpath4DStages)
        return {};
    const std::string uuid = item->getUuid();
    return kOperationPrefix + (uuid.empty() ? std::to_string(item->getId()) : uuid) + ":" +
           kToolpath4DStageNames[std::size_t(stage)];
}

// Copies the panel into a job value, so later edits in the window do not reach a job already
// built. Fields not set here keep the job's own defaults.
fouraxis::FourAxisJob toolpath4DJob(const Toolpath4DPanelState &s, int mode,
                                    const std::vector<glm::vec3> &positions)
{
    fouraxis::FourAxisJob r;
    fouraxis::selectFourAxisStages(r, mode);
    r.roughShape = s.roughToolType;
    r.middleShape = s.middleToolType;
    r.finishShape = s.finishToolType;
    r.roughDiameter = s.roughDiameter;
    r.middleDiameter = s.middleDiameter;
    r.finishTipDiameter = s.finishTipDiameter;
    r.finishShankDiameter = s.finishShankDiameter;
    r.finishIncludedAngle = s.finishIncludedAngle;
    // Taken from the middle tool whatever stage runs: a middle diameter of 3 gives layers of 1.5.
    r.layerHeight = s.middleDiameter * 0.5f;
    // With the box unticked the job's folder keeps its default, even if the panel remembers one.
    if (s.writeMiddleFiles)
        r.middleDiagnosticsFolder = s.middleFilesFolder;
    // The stage tools the panel records turn at this speed too.
    r.spindleSpeeds = {kPanelSpindleSpeed, kPanelSpindleSpeed, kPanelSpindleSpeed};
    r.vertices.reserve(positions.size());
    for (const glm::vec3 &p : positions)
        r.vertices.push_back({p.x, p.y, p.z});
    return r;
}

// Uses the selection as it is when the queued action runs, which may differ from the one at the
// click.
void startToolpath4DGeneration(int mode)
{
    Scene *sc = workbenchScene();
    const std::vector<Mesh *> selected = sc ? sc->selection : std::vector<Mesh *>();
    std::vector<glm::vec3> positions = preview::worldTriangleVertices(selected);
    // Cuts the list to whole triangles: ten vertices become nine.
    positions.resize(positions.size() / 3 * 3);
    if (positions.empty()) {
        setMessage("Select at least one triangle model first.", true);
        return;
    }
    Toolpath4DPanelState &s = toolpath4DPanel();
    // Gathered now but stored only once the job is accepted, so a refused start does not detach
    // the panel from the meshes of the previous run.
    std::vector<std::string> ids;
    for (Mesh *mesh : selected)
        if (mesh)
            ids.push_back(mesh->id);
    if (!toolpath4DJobs().startJob(toolpath4DJob(s, mode, positions)))
        return;
    s.sourceMeshIds = std::move(ids);
    setMessage(std::string(), false);
}

// Replaces the meshes of the stages that occur in this result; a stage without segments keeps its
// earlier mesh, so stages can be generated one by one.
void applyToolpath4DResult(const std::vector<fouraxis::PreviewSegment> &segments)
{
    Scene *sc = workbenchScene();
    if (!sc || segments.empty())
        return;
    Toolpath4DPanelState &s = toolpath4DPanel();
    std::array<std::vector<glm::vec3>, kToolpath4DStages> positions, colours;
    for (const fouraxis::PreviewSegment &seg : segments) {
        // The tool number tells the stage: 1 goes to index 0, 3 to index 2. Other numbers have no
        // slot and would index outside the arrays.
        if (seg.toolNumber < 1 || seg.toolNumber > kToolpath4DStages)
            continue;
        const std::size_t k = std::size_t(seg.toolNumber - 1);
        const glm::vec3 colour(seg.colour[0], seg.colour[1], seg.colour[2]);
        // Each segment adds two points and the same colour twice, which keeps the two lists
        // equally long.
        positions[k].emplace_back(seg.start[0], seg.start[1], seg.start[2]);
        positions[k].emplace_back(seg.end[0], seg.end[1], seg.end[2]);
        colours[k].push_back(colour);
        colours[k].push_back(colour);
    }
    for (int stage = 0; stage < kToolpath4DStages; ++stage) {
        const std::size_t k = std::size_t(stage);
        if (positions[k].empty())
            continue;
        // The old preview is looked up by id because it may have left the scene since the last
        // run; a kept pointer could dangle.
        if (!s.stageMeshIds[k].empty()) {
            if (Mesh *old = sc->findMeshRecursive(s.stageMeshIds[k]))
                sc->removeMesh(old);
            s.stageMeshIds[k].clear();
        }
        // The unique_ptr frees the geometry if the upload throws; after that it is released to the
        // mesh.
        auto geometry = std::make_unique<GCodeGeometry>(positions[k], colours[k]);
        geometry->upload();
        auto *mesh = new Mesh(geometry.release(), new GCodeMaterial, MeshKind::Toolpath);
        mesh->name = kMeshPrefix + std::string(kToolpath4DStageNames[k]);
        mesh->setVisible(s.stageVisible[k]);
        // Under an axis node the preview must appear where it would without a parent. Multiplying
        // by the inverse of the node's world matrix cancels the parent's transform, and that
        // matrix is refreshed first because a stale one would leave an offset.
        if (AxisNodeMesh *node = sc->currentAxisNode()) {
            refreshWorldMatrices(node);
            mesh->setMatrix(glm::inverse(node->worldMatrix) * mesh->localMatrix, false);
            node->add(mesh);
        } else {
            sc->addToLayer(kWorkbenchGeometryLayer, mesh);
        }
        s.stageMeshIds[k] = mesh->id;
        updateToolpath4DOperation(stage, stageDiameter(s, stage), mesh->id);
    }
    // Done after the loop, so listeners hear of the change once for each result rather than once
    // for each stage.
    if (ProjectManager *project = settings().project) {
        project->setProjectModified(true);
        emit project->sigPathListChanged();
    }
}

// Gives null for an unknown id and also when the id belongs to a path of another class.
RotationVReliefPath *findToolpath4DOperation(const DesignItem *item, int stage)
{
    const std::string id = toolpath4DOperationId(item, stage);
    if (id.empty())
        return nullptr;
    for (Paths *path : item->getPathList())
        if (path && path->getId() == id)
            return dynamic_cast<RotationVReliefPath *>(path);
    return nullptr;
}

// Creates the stage's record on first use and refreshes it afterwards. What is set inside the
// creation branch is written once and left alone by later runs; what follows it is overwritten on
// every call.
void updateToolpath4DOperation(int stage, float diameter, const std::string &meshId)
{
    DesignItem *item = workbenchDesignItem();
    if (!item || stage < 0 || stage >= kToolpath4DStages)
        return;
    const Toolpath4DPanelState &s = toolpath4DPanel();
    const std::string stageName = kToolpath4DStageNames[std::size_t(stage)];
    RotationVReliefPath *record = findToolpath4DOperation(item, stage);
    if (!record) {
        record = new RotationVReliefPath;
        record->setMachiningAllowance({0.0});
        record->setFinishing({stage == 2});
        record->setBounding(0);
        record->setBoundOffset(0.0f);
        record->setPocketStrategy(1);
        record->setDirection(0);
        record->setParallelAngle(0.0);
        record->setPathDirection(1);
        record->setToolContainment(2);
        PathRamping ramping;
        ramping.setUseRamping(false);
        ramping.setRampingType(0);
        ramping.setAngle(0.0);
        ramping.setRampingZ(0.0);
        ramping.setRampingdistance(0.0);
        record->setRamping(ramping);
        record->setReliefDirection(0);
        record->setEnableStartPosition(false);
        record->setId(toolpath4DOperationId(item, stage));
        // The item's list is copied, extended and set back as a whole.
        QList<Paths *> list = item->getPathList();
        list.append(record);
        item->setPathList(list);
    }
    record->setType(kToolpath4DTypeCode);
    record->setPathName(QString::fromStdString(kMeshPrefix + stageName));
    record->setPathState(1);
    record->setShowState(s.stageVisible[std::size_t(stage)]);
    record->setSelectedMeshes(s.sourceMeshIds);
    record->setSelectObjCount(int(s.sourceMeshIds.size()));
    // Names the one preview mesh of this stage, so a new run drops the id of the mesh it replaced.
    record->setGcodeMeshUuidMap({{0, {meshId}}});

    const int panelType = stagePanelType(s, stage);
    const bool taperedFinish = stage == 2 && isTaperedFinishTool(panelType);
    // Ball nose and tapered ball nose have a rounded tip, with half the tip diameter as corner
    // radius. The flat types get 0.
    const bool ball = panelType == 1 || panelType == 2;
    // The tool is built anew from the panel on each call instead of being edited in place.
    auto *tool = new Tool;
    tool->setToolNumber(stage + 1);
    tool->setToolType(toolpath4DLibraryToolType(panelType));
    // A tapered finish tool with a 3.175 shank and a 0.2 tip is recorded with diameter 3.175, tip
    // 0.2 and, if ball nosed, corner radius 0.1. For other tools the diameter and the tip are the
    // same.
    const double body = taperedFinish ? s.finishShankDiameter : diameter;
    tool->setDiameter(body);
    tool->setHandleDiameter(body);
    tool->setTipDiameter(diameter);
    tool->setCornerRadius(ball ? diameter / 2.0 : 0.0);
    tool->setAngle(taperedFinish ? s.finishIncludedAngle : 0.0);
    tool->setStickoutLength(200.0);
    tool->setShoulderLength(200.0);
    tool->setFluteLength(200.0);
    tool->setSpindleSpeed(kPanelSpindleSpeed);
    tool->setFeedrate(800);
    tool->setPlungeFeedrate(800);
    // The step-over is stored twice, in percent and in length. The length is half the cutting
    // diameter, so 1.5 for a 3 mm tool; on a tapered finish tool it follows the tip.
    tool->setStepOver(50.0);
    tool->setStepOverMM(diameter / 2.0);
    tool->setStepDown(diameter / 2.0);
    tool->setCoolant(0);
    tool->setToolName(QStringLiteral("Toolpath4D %1").arg(QString::fromStdString(stageName)));
    // The ids depend only on the stage, so a tool made by a later run carries the same ones.
    tool->setId(QStringLiteral("toolpath4d-tool-%1").arg(stage + 1));
    tool->setGroupId(QStringLiteral("toolpath4d"));
    tool->setgID(QStringLiteral("toolpath4d-t%1").arg(stage + 1));
    // Clearing first keeps the record at exactly one tool however often it is refreshed.
    record->clearTools();
    record->addTool(tool);
}

// Sets the flag, the mesh and the operation together. The panel reads the flag back from the
// operation each frame, so leaving the record out would make the checkbox jump back.
void setToolpath4DStageVisible(int stage, bool visible)
{
    if (stage < 0 || stage >= kToolpath4DStages)
        return;
    Toolpath4DPanelState &s = toolpath4DPanel();
    s.stageVisible[std::size_t(stage)] = visible;
    // The mesh may not exist yet; the flag is kept and applied when the result creates it.
    const std::string &id = s.stageMeshIds[std::size_t(stage)];
    if (Scene *sc = workbenchScene(); sc && !id.empty())
        if (Mesh *mesh = sc->findMeshRecursive(id))
            mesh->setVisible(visible);
    if (RotationVReliefPath *record = findToolpath4DOperation(workbenchDesignItem(), stage))
        record->setShowState(visible);
}

// A stage counts only if it is switched on, its preview mesh is still in the scene and the service
// reports a program for it. Deleting the mesh therefore also takes the stage out of the export.
// The numbers returned are 1 to 3, not indices.
std::vector<std::int32_t> visibleToolpath4DStages(const fouraxis::FourAxisJobStatus &status)
{
    const Toolpath4DPanelState &s = toolpath4DPanel();
    Scene *sc = workbenchScene();
    const bool kept[kToolpath4DStages] = {status.hasRough, status.hasMiddle, status.hasFinish};
    std::vector<std::int32_t> kinds;
    for (int stage = 0; stage < kToolpath4DStages; ++stage) {
        const std::size_t k = std::size_t(stage);
        if (s.stageVisible[k] && !s.stageMeshIds[k].empty() && sc &&
            sc->findMeshRecursive(s.stageMeshIds[k]) && kept[k])
            kinds.push_back(stage + 1);
    }
    return kinds;
}

// The list is captured by value, since the timer fires after this function has returned and its
// argument may be gone.
void exportToolpath4DGcode(const std::vector<std::int32_t> &stageKinds)
{
    // The dialog opens from the event loop, not inside the frame.
    QTimer::singleShot(0, [stageKinds] {
        Toolpath4DPanelState &s = toolpath4DPanel();
        try {
            const std::string path = chooseExportPath();
            // Cancelling leaves the previous message in place.
            if (!path.empty()) {
                std::string error;
                if (toolpath4DJobs().exportToFile(path, header(), stageKinds, error))
                    setMessage("Exported: " + path, false);
                else
                    setMessage("Export failed: " + error, true);
            }
        } catch (const std::exception &e) {
            setMessage(std::string("Export failed: ") + e.what(), true);
        } catch (...) {
            setMessage("Export failed: unknown error.", true);
        }
        // Every way through the dialog ends here; without it the export button would not come
        // back.
        s.exportPending = false;
    });
}

// The program is fetched before anything is hidden, so a failure leaves the scene as it was.
void launchToolpath4DTriDexel(const std::vector<std::int32_t> &stageKinds, float cellSize)
{
    std::string program, error;
    if (!toolpath4DJobs().collectVisibleToolpaths(header(), stageKinds, program, error)) {
        setMessage("TriDexel: " + error, true);
        return;
    }
    TriDexelPanelState &dexel = triDexelPanel();
    // Created at the first launch and reused by later ones.
    if (!dexel.simulation)
        dexel.simulation = tridexel::createTriDexelSimulation();
    Toolpath4DPanelState &s = toolpath4DPanel();
    // The models and the previews are hidden so that they do not overlap the simulated stock. They
    // are not shown again here.
    if (Scene *sc = workbenchScene())
        for (const std::string &id : s.sourceMeshIds)
            if (Mesh *mesh = sc->findMeshRecursive(id))
                mesh->setVisible(false);
    // Goes through the setter so that the operations and checkboxes follow the meshes.
    for (int stage = 0; stage < kToolpath4DStages; ++stage)
        setToolpath4DStageVisible(stage, false);
    dexel.lastCutterMove = -1;
    dexel.programText = program;
    dexel.cellSize = cellSize;
    // The loader gets a copy of its own, so the program text kept for the panel stays as
    // collected.
    std::string text = program;
    tridexel::loadTriDexelGcode(*dexel.simulation, text, cellSize);
    dexel.appliedCell = cellSize;
    dexel.windowOpen = true;
}

void chooseToolpath4DMiddleFilesFolder()
{
    Toolpath4DPanelState &s = toolpath4DPanel();
    const std::string title = "Folder for the middle-tool CSV files";
    // Opens at the folder chosen before, or at the documents folder the first time.
    const std::string start =
        s.middleFilesFolder.empty()
            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()
            : s.middleFilesFolder;
    const std::string chosen =
        settings().chooseFolder
            ? settings().chooseFolder(title, start)
            : QFileDialog::getExistingDirectory(nullptr, QString::fromStdString(title),
                                                QString::fromStdString(start))
                  .toStdString();
    // Cancelling keeps the folder that was set.
    if (!chosen.empty())
        s.middleFilesFolder = chosen;
    // No folder, no files.
    s.writeMiddleFiles = s.writeMiddleFiles && !s.middleFilesFolder.empty();
    s.middleFilesPending = false;
}

void runToolpath4DMiddleRegionsFromFile()
{
    runMiddleFileStep("Middle regions", "Open middle intersections CSV", "middle_regions.csv",
                      kCsvFilter, [](const std::string &in, const std::string &out) {
                          // The dialog paths are UTF-8 strings, and u8path reads them as such even
                          // where the platform's narrow encoding is another one, so names with
                          // accents survive.
                          const fouraxis::middletool::MiddleRegionPlan plan =
                              fouraxis::middletool::runMiddleRegionsFromCsv(
                                  std::filesystem::u8path(in), std::filesystem::u8path(out),
                                  {15.0, 30.0, 1.0, true});
                          return "Middle regions: " + std::to_string(plan.rows.size()) +
                                 " rows written to " + out;
                      });
}

// The regions file is in the planning frame of a run, so the selected model must be brought into
// that frame before the connection can use it. Without a transform from the job service there is
// no frame to use.
void runToolpath4DMiddleConnectionFromFile()
{
    std::array<float, 16> toModel{};
    if (!toolpath4DJobs().currentTransform(toModel)) {
        setMessage("Middle connection: generate a run on the model first; its planning frame "
                   "places the part.",
                   true);
        // The early returns clear the flag themselves, because the shared file step that normally
        // does so is not reached.
        toolpath4DPanel().middleFilesPending = false;
        return;
    }
    Scene *sc = workbenchScene();
    std::vector<glm::vec3> positions =
        preview::worldTriangleVertices(sc ? sc->selection : std::vector<Mesh *>());
    positions.resize(positions.size() / 3 * 3);
    if (positions.empty()) {
        setMessage("Middle connection: select the model the files were made for.", true);
        toolpath4DPanel().middleFilesPending = false;
        return;
    }
    // Program axes X, Y, Z are the planning frame's z', x', y'; the run's transform takes
    // them to the model.
    glm::mat4 fromProgram;
    // The flat array holds the matrix column by column, as glm does: element 4k + j goes to column
    // k, row j, so elements 12 to 14 land in the last column as the translation.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            fromProgram[k][j] = toModel[std::size_t(4 * k + j)];
    // The transform leads from program to model, and the vertices are in model coordinates, so its
    // inverse is needed.
    const glm::mat4 toProgram = glm::inverse(fromProgram);
    fouraxis::PlannerMesh mesh;
    for (std::size_t i = 0; i < positions.size(); i += 3) {
        fouraxis::MeshTriangle t;
        for (std::size_t c = 0; c < 3; ++c) {
            // The fourth component of 1 makes the translation count.
            const glm::vec4 q = toProgram * glm::vec4(positions[i + c], 1.0f);
            // Undoes the axis order described above: planning x', y', z' are program Y, Z, X, so
            // program point (1, 2, 3) becomes (2, 3, 1).
            t.corners[c] = {q.y, q.z, q.x};
            // Corners are not shared between triangles: ten triangles give thirty vertices.
            mesh.vertices.push_back(t.corners[c]);
        }
        mesh.triangles.push_back(t);
    }
    const fouraxis::ToolShape tool = panelMiddleTool(toolpath4DPanel());
    // Capturing the mesh and tool by reference holds because the step is called before this
    // function returns.
    runMiddleFileStep("Middle connection", "Open middle regions CSV", "middle_connected.csv",
                      kCsvFilter, [&mesh, &tool](const std::string &in, const std::string &out) {
                          const fouraxis::middletool::MiddleConnectionResult made =
                              fouraxis::middletool::runMiddleConnectionFromCsv(
                                  std::filesystem::u8path(in), std::filesystem::u8path(out), mesh,
                                  tool, {15.0, 1.0, 0.02, 2.0, true});
                          return "Middle connection: " + std::to_string(made.moves.size()) +
                                 " moves written to " + out;
                      });
}

void runToolpath4DMiddleProgramFromFile()
{
    const fouraxis::ToolShape tool = panelMiddleTool(toolpath4DPanel());
    // The feed comes from a default job, not from the panel, which has no feed field.
    const double feed = double(fouraxis::FourAxisJob().feeds[1]);
    runMiddleFileStep("Middle program", "Open connected middle path CSV", "middle.nc",
                      "GCode files (*.nc *.gcode);;All files (*)",
                      [&tool, feed](const std::string &in, const std::string &out) {
                          const std::int64_t blocks =
                              fouraxis::middletool::writeMiddleFinishGcodeFromCsv(
                                  std::filesystem::u8path(in), std::filesystem::u8path(out), tool,
                                  feed, true);
                          return "Middle program: " + std::to_string(blocks) +
                                 " motion blocks written to " + out;
                      });
}

// Plans one axial roughing of the given triangles and writes it to a chosen file, in the calling
// thread and apart from the job service.
void runToolpath4DResearchRoughing(const std::vector<glm::vec3> &positions)
{
    Toolpath4DPanelState &s = toolpath4DPanel();
    try {
        fouraxis::PlannerMesh mesh;
        for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
            fouraxis::MeshTriangle t;
            for (std::size_t c = 0; c < 3; ++c) {
                t.corners[c] = {positions[i + c].x, positions[i + c].y, positions[i + c].z};
                mesh.vertices.push_back(t.corners[c]);
            }
            mesh.triangles.push_back(t);
        }
        // Returning here skips the common end of the function, so the pending flag is cleared on
        // the spot.
        if (mesh.triangles.empty()) {
            setMessage("Research roughing: select the model to rough.", true);
            s.middleFilesPending = false;
            return;
        }
        // The rough stage's record for the panel's rough tool, about the model's X axis.
        const fouraxis::FourAxisJob job = toolpath4DJob(s, 0, positions);
        fouraxis::radial::PlannerParams p;
        // The finishing tool is a fixed shape; only the roughing tool follows the panel.
        p.finishing_tool = fouraxis::ToolShape{tridexel::BallEnd, 0, 0.4, 0.4, 20.0, 20.0, 0.0};
        p.roughing_tool = fouraxis::makeToolShape(s.roughToolType, s.roughDiameter,
                                                  s.roughDiameter, job.defaultToolLength, 0.0);
        // The job derives this from the middle tool, so changing the middle diameter also changes
        // the layers of this roughing.
        p.layer_height_mm = job.layerHeight;
        p.roughing_tool_radius_mm = s.roughDiameter * 0.5f;
        p.tool_length_mm = job.defaultToolLength;
        p.roughing_strategy = fouraxis::radial::RoughingStrategy::Axial;
        p.roughing_finish_allowance_mm = job.allowance;
        p.roughing_stepover_mm = job.roughStep;
        p.roughing_segment_spacing_mm = 1.0f;
        p.SliceDirection = {1.0f, 0.0f, 0.0f};
        // The stock as the rough stage takes it: the job's, else the part's radius and a margin.
        p.cylinder_stock_radius_mm =
            job.stockRadius > 0.0f
                ? job.stockRadius
                : float(fouraxis::radialSizeAcross(mesh.vertices, p.SliceDirection) +
                        double(fouraxis::RestParams().stockMargin));
        // Checked before the dialog, so a request that cannot be planned fails without asking for
        // a file name. The returned parameters are the ones used from here on.
        const fouraxis::radial::PlannerParams request =
            fouraxis::radial::validateResearchSliceDirection(p);
        const std::string out = chooseSavePath("Save research roughing", "research_roughing.nc",
                                               "GCode files (*.nc *.gcode);;All files (*)");
        // Planning waits until a file is chosen, so a cancelled dialog costs no computation.
        if (!out.empty()) {
            const fouraxis::radial::PlannerResult planned =
                fouraxis::radial::planResearchRadialRoughing(request, mesh);
            fouraxis::radial::writeResearchToolpath(planned, request, out,
                                                    fouraxis::radial::PathKind::Roughing);
            setMessage("Research roughing: " + std::to_string(planned.roughing_pose_count) +
                           " poses in " + std::to_string(planned.roughing_radial_layer_count) +
                           " radius layers written to " + out,
                       false);
        }
    } catch (const std::exception &e) {
        setMessage(std::string("Research roughing failed: ") + e.what(), true);
    } catch (...) {
        setMessage("Research roughing failed: unknown error.", true);
    }
    s.middleFilesPending = false;
}

// Called once per frame. With the window closed it returns before asking for a preview, so a
// finished one is not collected until the window opens again.
void drawToolpath4DPanel(DiagnosticActionQueue &queue)
{
    // A reference, so the window's close button writes directly to the setting.
    bool &open = settings().toolpath4DWindow;
    if (!open)
        return;
    fouraxis::ToolpathExport &jobs = toolpath4DJobs();
    std::vector<fouraxis::PreviewSegment> finished;
    // The segments are copied into the action, since the local list is gone by the time the queue
    // runs.
    if (jobs.takePreview(finished))
        queue.append([finished] { applyToolpath4DResult(finished); });
    // Read once, so every button and figure in this frame reflects the same moment.
    const fouraxis::FourAxisJobStatus status = jobs.status();
    Toolpath4DPanelState &s = toolpath4DPanel();
    ImGui::SetNextWindowSize(ImVec2(560.0f, 360.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Toolpath4D", &open)) {
        ImGui::TextUnformatted("Input: currently selected model");
        // Room for the longest label beside the fields.
        ImGui::PushItemWidth(-(ImGui::CalcTextSize("Finish included angle (deg)").x +
                               ImGui::GetStyle().ItemInnerSpacing.x * 2.0f));
        ImGui::Combo("Rough tool type", &s.roughToolType, kPlainTools, IM_ARRAYSIZE(kPlainTools));
        ImGui::InputFloat("Rough tool diameter (mm)", &s.roughDiameter, 0.1f, 0.5f, "%.2f");
        ImGui::Combo("Middle tool type", &s.middleToolType, kPlainTools, IM_ARRAYSIZE(kPlainTools));
        ImGui::InputFloat("Middle tool diameter (mm)", &s.middleDiameter, 0.1f, 0.5f, "%.2f");
        ImGui::Combo("Finish tool type", &s.finishToolType, kFinishTools, IM_ARRAYSIZE(kFinishTools));
        ImGui::InputFloat("Finish tip diameter (mm)", &s.finishTipDiameter, 0.05f, 0.1f, "%.3f");
        if (isTaperedFinishTool(s.finishToolType)) {
            ImGui::InputFloat("Finish shank diameter (mm)", &s.finishShankDiameter, 0.1f, 0.5f, "%.3f");
            ImGui::InputFloat("Finish included angle (deg)", &s.finishIncludedAngle, 1.0f, 5.0f, "%.1f");
        }
        ImGui::PopItemWidth();
        const DesignItem *item = workbenchDesignItem();
        // The operation's own show state wins over the panel's flag, so a change made elsewhere in
        // the project appears here.
        for (int stage = 0; stage < kToolpath4DStages; ++stage) {
            if (const RotationVReliefPath *record = findToolpath4DOperation(item, stage))
                s.stageVisible[std::size_t(stage)] = record->getShowState();
        }
        for (int stage = 0; stage < kToolpath4DStages; ++stage) {
            if (stage > 0)
                ImGui::SameLine();
            const std::string label = std::string("Show ") + kToolpath4DStageNames[std::size_t(stage)];
            // The checkbox edits a local copy; the stored flag changes when the queued action
            // runs.
            bool visible = s.stageVisible[std::size_t(stage)];
            if (ImGui::Checkbox(label.c_str(), &visible))
                queue.append([stage, visible] { setToolpath4DStageVisible(stage, visible); });
        }
        const float fullWidth = ImGui::GetContentRegionAvail().x;
        if (status.running) {
            // Only a placeholder for the generate buttons; its click is ignored.
            ImGui::Button("Generating...", ImVec2(fullWidth, 0.0f));
        } else if (toolpath4DInputsValid(s)) {
            // The position of a label is the mode passed to the job; mode 3, all stages, has the
            // wide button below.
            const char *labels[] = {"Generate rough", "Generate middle", "Generate finish"};
            for (int mode = 0; mode < 3; ++mode) {
                if (mode > 0)
                    ImGui::SameLine();
                if (ImGui::Button(labels[mode], ImVec2(160.0f, 0.0f)))
                    queue.append([mode] { startToolpath4DGeneration(mode); });
            }
            if (ImGui::Button("Generate all", ImVec2(fullWidth, 0.0f)))
                queue.append([] { startToolpath4DGeneration(3); });
        } else {
            ImGui::TextColored(kErrorColour, "Check tool diameters and tapered-tool angle.");
        }
        const std::vector<std::int32_t> visible = visibleToolpath4DStages(status);
        if (!status.running) {
            // While an export is pending the first test fails and the button is not drawn at all.
            if (!s.exportPending && ImGui::Button("Export GCode...", ImVec2(fullWidth, 0.0f))) {
                if (visible.empty()) {
                    setMessage("No visible generated toolpath is available for export.", true);
                } else {
                    // Set at the click rather than when the dialog opens. The queue and the timer
                    // come later, and a second click in between would open a second dialog.
                    s.exportPending = true;
                    queue.append([visible] { exportToolpath4DGcode(visible); });
                }
            }
            if (!visible.empty()) {
                // A reference to the simulation panel's own value, so both windows show the same
                // cell size.
                float &cell = triDexelPanel().cellSize;
                ImGui::SliderFloat("TriDexel cell (mm)", &cell, kTriDexelMinCell, kTriDexelMaxCell, "%.1f");
                // ImGui lets a user type a value past the ends of a slider, so the range is
                // enforced again.
                cell = std::clamp(cell, kTriDexelMinCell, kTriDexelMaxCell);
                const float chosen = cell;
                if (ImGui::Button(kTriDexelButtonLabel, ImVec2(fullWidth, 0.0f)))
                    queue.append([visible, chosen] { launchToolpath4DTriDexel(visible, chosen); });
            }
        }
        if (ImGui::CollapsingHeader("Middle-tool files")) {
            bool write = s.writeMiddleFiles;
            if (ImGui::Checkbox("Write the middle stage's CSV files", &write)) {
                s.writeMiddleFiles = write;
                // Ticking the box without a folder asks for one at once; cancelling that dialog
                // unticks the box again.
                if (write && s.middleFilesFolder.empty() && !s.middleFilesPending) {
                    s.middleFilesPending = true;
                    queue.append([] { QTimer::singleShot(0, chooseToolpath4DMiddleFilesFolder); });
                }
            }
            ImGui::SameLine();
            if (ImGui::Button("Folder...") && !s.middleFilesPending) {
                s.middleFilesPending = true;
                queue.append([] { QTimer::singleShot(0, chooseToolpath4DMiddleFilesFolder); });
            }
            ImGui::TextWrapped("Folder: %s",
                               s.middleFilesFolder.empty() ? "(none)" : s.middleFilesFolder.c_str());
            // The file steps disappear while a job runs or another dialog of this group is
            // pending, as they share one flag.
            if (!status.running && !s.middleFilesPending) {
                // Pairs each label with a plain function, so that a button only has to queue a
                // pointer.
                const struct
                {
                    const char *label;
                    void (*step)();
                } steps[] = {{"Regions from intersections CSV...", runToolpath4DMiddleRegionsFromFile},
                             {"Connection from regions CSV...", runToolpath4DMiddleConnectionFromFile},
                             {"GCode from connected path CSV...", runToolpath4DMiddleProgramFromFile}};
                for (const auto &step : steps)
                    if (ImGui::Button(step.label, ImVec2(fullWidth, 0.0f))) {
                        s.middleFilesPending = true;
                        // The dialogs open from the event loop, not inside the frame.
                        auto run = step.step;
                        // The pointer is captured by value because the table lives only inside
                        // this block, while the timer fires after the frame.
                        queue.append([run] { QTimer::singleShot(0, run); });
                    }
            }
        }
        // The button is the last operand, so it is drawn only if the header is open, no job runs
        // and no file dialog is pending.
        if (ImGui::CollapsingHeader("Research planner") && !status.running &&
            !s.middleFilesPending &&
            ImGui::Button("Axial roughing of the selection to file...", ImVec2(fullWidth, 0.0f))) {
            s.middleFilesPending = true;
            // The dialog opens from the event loop, not inside the frame.
            queue.append([] {
                QTimer::singleShot(0, [] {
                    // The selection is read when the timer fires, not at the click.
                    Scene *sc = workbenchScene();
                    runToolpath4DResearchRoughing(preview::worldTriangleVertices(
                        sc ? sc->selection : std::vector<Mesh *>()));
                });
            });
        }
        // The text goes through "%s" because paths and error texts may contain percent signs that
        // would be read as formats.
        if (!s.message.empty())
            ImGui::TextColored(s.messageIsError ? kErrorColour : kNormalColour, "%s", s.message.c_str());
        ImGui::Separator();
        ImGui::TextWrapped("Status: %s", status.statusText.c_str());
        // Before a job has set its stage count the bar is left out, which also avoids dividing by
        // zero.
        if (status.stageCount > 0)
            ImGui::ProgressBar(float(status.stageIndex) / float(status.stageCount), ImVec2(fullWidth, 0.0f));
        ImGui::Text("Triangles: %zu", std::size_t(status.triangleCount));
        ImGui::Text("Moves: %zu", std::size_t(status.moveCount));
        ImGui::Text("Elapsed Seconds: %.3f", status.elapsedSeconds);
        if (!status.running)
            ImGui::Text("Total Seconds: %.3f", status.totalSeconds);
    }
    // ImGui requires End for every Begin, even when Begin returned false for a collapsed window,
    // so this stands outside the if.
    ImGui::End();
}

} // namespace workbench
