// What a model, drawing, picture or board file becomes in the project once its meshes are in
// the scene: numbered, named and coloured entries, and 3D models placed onto the stock.
#include "DesignAreaController.h"

#include "internal/EntryPalette.h"
#include "board/internal/SceneNames.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/ImportedMeshes.h>

#include <import/ModelImport.h>
#include <platform/Job.h>

#include <QColor>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// 3D models are drawn near white, in their own light.
constexpr QRgb kModelColour = 0xFBFDFD;

// The type numbers stored on an entry. kModelType must stay equal to kModelEntryType in
// DesignAreaControllerModels.cpp, because entries from both places go into lst3DModels.
constexpr int kImageType = 0;
constexpr int kVectorType = 1;
constexpr int kPcbType = 2;
constexpr int kModelType = 3;

// The comparison is case-sensitive, so the suffix must come in lower case, as the list is written.
bool oneOf(const QString &suffix, std::initializer_list<const char *> list)
{
    return std::any_of(list.begin(), list.end(),
                       [&suffix](const char *s) { return suffix == QLatin1String(s); });
}

} // namespace

// Only the text after the last dot decides, in any case: "Board.GTL" is a board. The file is not
// opened, and a name without a suffix gives None.
DesignAreaController::ImportKind DesignAreaController::importKindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (oneOf(suffix, {"dxf", "svg"}))
        return ImportKind::Vector;
    if (oneOf(suffix, {"stl", "step", "stp", "obj"}))
        return ImportKind::Model;
    if (oneOf(suffix, {"png", "jpg", "jpeg", "bmp"}))
        return ImportKind::Image;
    if (oneOf(suffix,
              {"gbr", "gdl", "gtl", "pho", "gpt", "gpb", "gbl", "gbp", "grb", "top", "bot",
               "gm2", "gbo", "gko", "art", "cmp", "sol", "gm3", "gbs", "gts", "gto", "gtp",
               "gm1", "gm4", "xln", "drl", "pcb", "wt5", "txt", "rou", "gd1", "gg1", "gdd"}))
        return ImportKind::Pcb;
    return ImportKind::None;
}

// "/work/part.stl" gives "part.stl", or "part.stl(1)" and then "part.stl(2)" while those are
// taken. The names compared are those of the current design item or of the 3D models, never both.
// Without a current item nothing is taken and the bare name is returned.
QString DesignAreaController::uniqueGraphicsName(const QString &text, bool inDesignItem) const
{
    // The file part only; a "--" label stays with it.
    const int separator =
        std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    const QString base = separator >= 0 ? text.mid(separator + 1) : text;
    std::vector<QString> taken;
    if (inDesignItem) {
        if (DesignItem *item = m_project.currentDesignItem())
            for (const Graphics *entry : item->getGraphicsList())
                if (entry)
                    taken.push_back(entry->getName());
    } else {
        for (const std::unique_ptr<Graphics> &entry : m_project.projectData().lst3DModels)
            if (entry)
                taken.push_back(entry->getName());
    }
    QString candidate = base;
    // One arg() call: a name holding "%1" must not be filled in again.
    for (int n = 1; std::find(taken.begin(), taken.end(), candidate) != taken.end(); ++n)
        candidate = QStringLiteral("%1(%2)").arg(base, QString::number(n));
    return candidate;
}

// Gives either one mesh for each name, in the same order, or nothing at all.
std::vector<Mesh *>
DesignAreaController::meshesJustImported(const std::vector<std::string> &names) const
{
    // The loader attaches what it read, in order, at the end of the current node.
    AxisNodeMesh *node = m_scene->currentAxisNode();
    // More names than children must be refused here, since the range below would otherwise start
    // before the first child.
    if (!node || names.empty() || names.size() > node->children.size())
        return {};
    std::vector<Mesh *> meshes(node->children.end() - static_cast<std::ptrdiff_t>(names.size()),
                               node->children.end());
    // One differing name rejects the whole batch, so that meshes which were in the node before are
    // not entered as part of this file.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (meshes[i]->name != names[i])
            return {};
    return meshes;
}

// Does nothing without a current design item, a known suffix or a mesh. Model entries are owned by
// the project's list, while the others are released into the design item's list. The ids, colours
// and names depend on the order of the meshes.
void DesignAreaController::enterImportedFile(const QString &path, const std::vector<Mesh *> &meshes)
{
    DesignItem *item = m_project.currentDesignItem();
    const ImportKind kind = importKindOf(path);
    if (!item || kind == ImportKind::None || meshes.empty())
        return;
    ProjectData &project = m_project.projectData();
    // One entry for a model or picture, one per mesh for drawings and boards; labels taken
    // before any entry of this file is added.
    std::vector<std::vector<std::string>> uuidLists;
    std::vector<QString> names;
    if (kind == ImportKind::Model || kind == ImportKind::Image) {
        std::vector<std::string> uuids;
        for (const Mesh *mesh : meshes)
            uuids.push_back(mesh->id);
        uuidLists.push_back(uuids);
        // The name is checked against the list the entry will join: the design item's for a
        // picture, the 3D models for a model.
        names.push_back(uniqueGraphicsName(path, kind == ImportKind::Image));
    } else {
        for (const Mesh *mesh : meshes) {
            uuidLists.push_back({mesh->id});
            const QString label =
                QString::fromStdString(mesh->typeName.empty() ? mesh->name : mesh->typeName);
            // The path stays in front for now, and uniqueGraphicsName cuts the folders off in the
            // loop below: "/work/plate.dxf" with the label "cut" ends as "plate.dxf--cut".
            names.push_back(path + QStringLiteral("--") + label);
        }
    }
    // A board's entries gather in this copy and reach the design item in one call after the loop.
    QList<Graphics *> boardEntries = item->getGraphicsList();
    for (std::size_t i = 0; i < uuidLists.size(); ++i) {
        auto entry = std::make_unique<Graphics>();
        // The counter is read here and raised further down, so each entry gets a number of its
        // own. The same number picks the palette colour.
        const int id = project.nGraphihcessMaxNum;
        const bool model = kind == ImportKind::Model;
        entry->setType(model                        ? kModelType
                       : kind == ImportKind::Image  ? kImageType
                       : kind == ImportKind::Vector ? kVectorType
                                                    : kPcbType);
        // Drawings of one file with the same label still get names of their own.
        // A drawing's layers are named against the entries added so far, a board's against
        // those the item had before the file.
        entry->setName(kind == ImportKind::Vector || kind == ImportKind::Pcb
                           ? uniqueGraphicsName(names[i], true)
                           : names[i]);
        entry->setId(id);
        entry->setActiveState(false);
        entry->setShowState(true);
        entry->setListMeshesUuids(uuidLists[i]);
        const QColor colour =
            model ? QColor(kModelColour) : workarea::entryPaletteColour(id);
        entry->setColor(colour);
        ++project.nGraphihcessMaxNum;
        colorMeshesByUuid(uuidLists[i], colour);
        // The entry's ownership moves on below, but the object stays where it is, so this pointer
        // remains usable for selecting and placing.
        Graphics *made = entry.get();
        if (model) {
            project.lst3DModels.push_back(std::move(entry));
            clearSelectionHighlight();
            selectGraphicsMeshes(*made);
            const QString suffix = QFileInfo(path).suffix().toLower();
            // The last argument is true for STEP files only; stl and obj pass false.
            m_stock.placeImportedModel(
                made, true, suffix == QLatin1String("step") || suffix == QLatin1String("stp"));
        } else if (kind == ImportKind::Pcb) {
            boardEntries.append(entry.release());
        } else {
            QList<Graphics *> list = item->getGraphicsList();
            list.append(entry.release());
            item->setGraphicsList(list);
            if (kind == ImportKind::Image) {
                // The picture is selected only to be moved: the anchor is set first, then the
                // selection goes to the item's origin point, and the highlight is cleared again.
                setGizmoAnchor(0);
                clearSelectionHighlight();
                selectGraphicsMeshes(*made);
                m_edits.placeSelectionAtOrigin(item->getOriginPoint());
                clearSelectionHighlight();
            }
        }
    }
    if (kind == ImportKind::Pcb)
        item->setGraphicsList(boardEntries);
    // Runs after the loop, when the new entry is already in lst3DModels, so that markModelMeshes
    // marks its meshes too.
    if (kind == ImportKind::Model) {
        m_stock.updateStockVolume();
        markModelMeshes();
    }
}

// The loader returns only names, and meshesJustImported turns them into meshes by their place at
// the end of the node. Nothing may be attached to that node between the two calls. If the names do
// not match, no entry is made.
void DesignAreaController::importModel(const QString &path)
{
    Application *app = application();
    const ImportKind kind = importKindOf(path);
    if (!app || kind == ImportKind::None || !m_project.currentDesignItem())
        return;
    // Only pictures and drawings are lifted, and only in a project with b4DType set.
    const bool lift = (kind == ImportKind::Image || kind == ImportKind::Vector) &&
                      m_project.projectData().b4DType;
    const std::vector<std::string> names =
        app->importModels(path.toStdString(), kind == ImportKind::Pcb ? 1 : 0, lift);
    enterImportedFile(path, meshesJustImported(names));
}

// Returns false before touching reason or notes if there is no node, no design item or the suffix
// is not a board's. Once the file is read, both are overwritten where given, even on success. True
// means that at least one mesh was attached.
bool DesignAreaController::importBoardFile(const QString &path, QString *reason, QStringList *notes)
{
    AxisNodeMesh *node = m_scene ? m_scene->currentAxisNode() : nullptr;
    if (!node || !m_project.currentDesignItem() || importKindOf(path) != ImportKind::Pcb)
        return false;
    InlineJobContext context;
    ImportResult read = readModelFile(path.toStdWString(), 1, false, context);
    if (reason)
        *reason = read.error;
    if (notes)
        *notes = read.notes;
    std::vector<Mesh *> meshes;
    // The node's matrices are brought up to date first, because the world matrices of the meshes
    // attached below build on them.
    node->updateMatrixWorld();
    for (Mesh *mesh : buildImportedMeshes(read, nullptr)) {
        // A mesh the scene did not take still belongs to this function and is deleted. An attached
        // one must not be.
        if (!m_scene->attachToAxisNode(mesh)) {
            delete mesh;
            continue;
        }
        mesh->updateMatrixWorld();
        mesh->updateBoundingBox();
        meshes.push_back(mesh);
    }
    // The meshes are at hand here, so no search by name is needed. An empty list enters nothing.
    enterImportedFile(path, meshes);
    return !meshes.empty();
}

// Clears the mark on everything in the layers, then sets it on the meshes that model entries list.
// The clearing must come first, or it would wipe the new marks; through it, meshes whose entry has
// gone lose theirs.
void DesignAreaController::markModelMeshes()
{
    for (const auto &layer : m_scene->layers)
        for (const MeshRef &top : layer.second)
            if (top)
                top->markBodies(false);
    for (const std::unique_ptr<Graphics> &entry : m_project.projectData().lst3DModels) {
        if (!entry)
            continue;
        for (const std::string &uuid : entry->getListMeshesUuids())
            if (Mesh *mesh = m_scene->findMeshRecursive(uuid))
                mesh->markBodies(true);
    }
}
