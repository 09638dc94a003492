// The look of the simulated stock in a toolpath preview: a circuit board's for the 2D work of
// a board on a plain three-axis block, the standard one otherwise.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "board/PcbWorkflowHooks.h"
#include "board/internal/PCBLoopMeshes.h"
#include "internal/Log.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// The stock material the program ships for boards.
const char *const kPcbMaterialId = "019bfadc-e599-776d-b16b-b8b7e5a7b4ad";
// Layer graphics read from board files.
constexpr int kBoardGraphicType = 2;

// Whitelist for the board look: previewUsesPcbMaterial gives up at the first record whose type is
// missing here, so a new 2D operation previews with the standard stock until it is added.
bool isBoardWork(int type)
{
    return type == PathType::kPocket2D || type == PathType::kContour2D ||
           type == PathType::kDrill2D || type == PathType::kVCarve || type == PathType::kThread2D ||
           type == PathType::kChamfer2D || type == PathType::kVTool;
}

void addReference(std::set<std::string> &ids, const PcbGraphicsReference &reference)
{
    // References the board editor marked broken name nothing.
    if (reference.referenceState == PcbReferenceState::Invalid ||
        reference.referenceState == PcbReferenceState::NeedsRemap)
        return;
    for (const QString &id : reference.meshUuids)
        ids.insert(id.toStdString());
}

// One flat set of ids from sources, shared bottoms, imported layers, drill features and
// registration pins. Repeated ids collapse, and an empty set tells the caller that the board data
// names no usable mesh.
std::set<std::string> boardReferenceIds(const PcbProjectState &pcb)
{
    std::set<std::string> ids;
    for (const PcbSource &source : pcb.sources) {
        addReference(ids, source.objectReference);
        addReference(ids, source.sharedBottomObjectReference);
        for (const PcbImportedLayer &layer : source.importedLayers)
            addReference(ids, layer.objectReference);
    }
    for (const PcbDrillGroup &group : pcb.drillGroups)
        for (const PcbDrillFeature &feature : group.features)
            addReference(ids, feature.objectReference);
    for (const PcbRegistrationPinPosition &pin : pcb.registrationPins.positions)
        addReference(ids, pin.geometryReference);
    return ids;
}

// The meshes an id stands for: a loop or a centre line split from a board's mesh stands for
// that mesh (the split meshes lie outside the board's subtree), any other id for itself.
void addSources(const std::string &id, std::vector<std::string> &sources)
{
    using namespace workarea::boardmesh;
    std::string source;
    std::string inner;
    bool copper = false;
    if (parseLoopMeshId(id, source, copper)) {
        sources.push_back(source);
    } else if (parseCentreMeshId(id, source, inner)) {
        // A centre line's id carries two ids, and each may itself be a split id, so both are
        // resolved again until plain mesh ids remain. A loop's source above is taken as it is.
        addSources(source, sources);
        addSources(inner, sources);
    } else {
        sources.push_back(id);
    }
}

// A mark seen again keeps "board" only while every mark says so.
void mark(std::map<std::string, bool> &marks, const std::string &id, bool board)
{
    // emplace leaves an existing entry alone, so the first mark is stored as given and later ones
    // are ANDed in: true then false gives false, and a following true cannot bring it back.
    const auto [at, made] = marks.emplace(id, board);
    if (!made)
        at->second = at->second && board;
}

} // namespace

// Decides in two stages. The block and the operation types must fit in every case; then a board
// project is accepted outright, while another project must have each worked mesh traced to board
// data. A doubtful case answers false, which leaves the standard look.
bool CutterPathDesignArea::previewUsesPcbMaterial(const QList<Paths *> &records) const
{
    const ProjectData &project = m_project.projectData();
    Scene *scene = DesignAreaController::instance()->scene();
    if (records.isEmpty() || !scene || project.b4DType || project.stStockInfo.StockShape != 1)
        return false;
    const StockInfo &stock = project.stStockInfo;
    // One sign is enough: the PCB scheme, the shipped material's id, or a material named "PCB"
    // once trimmed and compared without case, so " pcb " counts too.
    const bool boardProject =
        project.emSchemeType == SchemePCB || stock.material.id == QLatin1String(kPcbMaterialId) ||
        stock.material.name.trimmed().compare(QLatin1String("PCB"), Qt::CaseInsensitive) == 0;
    std::vector<std::string> used;
    for (const Paths *record : records) {
        if (!record)
            return false;
        if (!isBoardWork(record->getType())) {
            qCDebug(lcWorkarea) << "PCB preview: unsupported path type" << record->getType();
            return false;
        }
        const std::vector<std::string> selected = record->getSelectedMeshes();
        // Without a board project the meshes are the only evidence, so a record that names none
        // refuses the look. This also keeps the list from being empty when the checks further down
        // run over it.
        if (selected.empty() && !boardProject) {
            qCDebug(lcWorkarea) << "PCB preview: missing source meshes";
            return false;
        }
        used.insert(used.end(), selected.begin(), selected.end());
    }
    // Tested only after the loop, so that a board project with an unsupported operation or a null
    // record is still refused.
    if (boardProject)
        return true;
    std::vector<std::string> sources;
    for (const std::string &id : used)
        addSources(id, sources);
    // The split ids must be replaced before the lookups below: split meshes lie outside the
    // board's subtree, so neither the walk down from the graphics nor the climb through the
    // parents would reach the board from them.
    used = std::move(sources);

    // Otherwise every mesh the operations work on must come from board data.
    std::map<std::string, bool> graphicMarks;
    const auto markGraphic = [&graphicMarks](const Graphics *graphic) {
        if (!graphic)
            return;
        const bool board = graphic->getType() == kBoardGraphicType;
        for (const std::string &id : graphic->getListMeshesUuids())
            mark(graphicMarks, id, board);
    };
    for (const auto &entry : project.designItems)
        if (entry.second)
            for (const Graphics *graphic : entry.second->getGraphicsList())
                markGraphic(graphic);
    for (const auto &graphic : project.lst3DModels)
        markGraphic(graphic.get());
    const std::set<std::string> referenced = boardReferenceIds(project.pcbProject);
    const bool anyBoardGraphic = std::any_of(graphicMarks.begin(), graphicMarks.end(),
                                             [](const auto &entry) { return entry.second; });
    // With neither a usable reference nor a mesh that is marked as board throughout, no id could
    // pass, so the walk through the scene is spared.
    if (referenced.empty() && !anyBoardGraphic)
        return false;

    const std::set<std::string> wanted(used.begin(), used.end());
    std::map<std::string, bool> usedMarks;
    for (const auto &[id, boardMark] : graphicMarks) {
        Mesh *root = scene->findMeshRecursive(id);
        if (!root)
            continue;
        // A structured binding cannot be captured before C++20.
        const bool board = boardMark;
        // Marks are passed from a graphic's mesh down to the meshes below it. A worked mesh under
        // both a board graphic and another one ends up as not board, whatever the order of the
        // walk.
        root->traverse([&](Mesh *m) {
            if (wanted.count(m->id))
                mark(usedMarks, m->id, board);
        });
    }
    for (const std::string &id : used) {
        const auto found = usedMarks.find(id);
        // A mark from the graphics is final in both directions; the board's references are
        // consulted only for meshes that no graphic covers.
        if (found != usedMarks.end()) {
            if (!found->second) {
                qCDebug(lcWorkarea).noquote()
                    << "PCB preview: non-PCB mesh" << QString::fromStdString(id);
                return false;
            }
            continue;
        }
        bool fromBoard = false;
        // Climbs from the mesh to its ancestors until one is referenced by the board data, so a
        // child of a referenced mesh counts as well. An id not found in the scene skips the loop
        // and is refused.
        for (const Mesh *m = scene->findMeshRecursive(id); m && !fromBoard; m = m->parent)
            fromBoard = referenced.count(m->id) > 0;
        if (!fromBoard) {
            qCDebug(lcWorkarea).noquote()
                << "PCB preview: unknown mesh source" << QString::fromStdString(id);
            return false;
        }
    }
    return true;
}
