// A new stock size or shape: into the project, the scene's stock and, on a four-axis project,
// the depths and safe heights of the operations, which then want recalculating.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "board/internal/SceneNames.h"

#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/operation/PathDepth.h>
#include <project/operation/PathSafePosition.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/MainWidget.h>
#include <sections/SectionModals.h>

#include <algorithm>
#include <cmath>

namespace {

const char *const kParametersUpdatedTitle =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Toolpath Parameters Updated");
const char *const kParametersUpdated = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "Changing the stock size has updated the affected toolpath "
                            "parameters. Recalculate these toolpaths before previewing or "
                            "exporting.");

const char *const kChuckSupport = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Chuck Support");
const char *const kTailstockSupport =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Tailstock Support");

// Model entries that are supports of a four-axis relief, built again with every change.
constexpr int kSupportEntryType = 4;
// The body kind handed to createModelAt, a separate numbering from the entry type above, which
// marks what the model entry is for.
constexpr int kConeBody = 2;
// Sides of a support's cone and its default length; the thinnest end a model may rest on.
constexpr double kDefaultSupportLength = 5.0;
// Both minimums are lower bounds on the end that faces the model: a smaller cross extent of the
// model is raised to them, a larger one is used as it is.
constexpr double kMinMetalSupport = 3.0;
constexpr double kMinSupport = 8.0;
// A support size below this counts as not set yet, and one such size is enough for all three to be
// filled in again.
constexpr double kUnsetSize = 1e-4;

// Above the stock's surface a rotary operation retracts and starts by this much.
constexpr double kRotaryClearance = 3.0;
// Depths and heights closer together than this count as the same, so rounding alone does not send
// an operation back to be recalculated.
constexpr double kUnchanged = 1e-9;

bool near(double a, double b)
{
    return std::abs(a - b) <= kUnchanged;
}

} // namespace

// Stores the new stock first, since applyStockToScene and sltUpdatePathInfoList take no arguments
// and read it back from the project. The project is marked modified even when the values are the
// ones it already had.
void CutterPathDesignArea::sltStockSizeChanged(double dLength, double dWidth, double dHeight,
                                               double dDiameter, int emShapeType)
{
    ProjectManager *manager = &m_project;
    manager->setProjectModified(true);
    ProjectData &project = manager->projectData();
    StockInfo &stock = project.stStockInfo;
    stock.length = dLength;
    stock.width = dWidth;
    stock.height = dHeight;
    stock.diameter = dDiameter;
    stock.StockShape = emShapeType;
    applyStockToScene();
    // Only a four-axis project derives its depths and heights from the stock's radius here; on
    // other projects the operations keep theirs.
    if (project.b4DType)
        sltUpdatePathInfoList();
}

// Shape 0 is the round bar and any other value a cuboid. A bar of diameter 100 gives a cross
// section of about 70.7 by 70.7, while its length is used unchanged.
void CutterPathDesignArea::applyStockToScene()
{
    const ProjectData &project = m_project.projectData();
    const StockInfo &stock = project.stStockInfo;
    const bool cuboid = stock.StockShape != 0;
    // A round bar's cross section is the square inside its circle.
    const double side = stock.diameter / std::sqrt(2.0);
    const double width = cuboid ? stock.width : side;
    const double height = cuboid ? stock.height : side;
    DesignAreaController *controller = DesignAreaController::instance();
    controller->stock().resizeGrid(float(stock.length), float(width), float(height), cuboid,
                                   !project.b4DType);
    controller->stock().updateStockVolume();
    // The still view shows the new stock now, not when the mouse next comes over it.
    m_view->requestFrame();
}

// Fits the operations of every face to the stock's radius and returns how many really changed. A
// bar of diameter 100 and a cuboid 60 wide and 80 high both give a radius of 50. Running it again
// with the same stock normally changes nothing, because an end depth between the negated radius
// and zero is left alone.
int CutterPathDesignArea::sltUpdatePathInfoList()
{
    const ProjectData &project = m_project.projectData();
    const StockInfo &stock = project.stStockInfo;
    // The stock's radius about the rotary axis: a cuboid's half diagonal.
    const float radius =
        stock.StockShape == 0
            ? float(stock.diameter) * 0.5f
            : std::sqrt(float(stock.width) * float(stock.width) +
                        float(stock.height) * float(stock.height)) *
                  0.5f;
    const double r = radius;
    int changed = 0;
    for (const auto &entry : project.designItems) {
        if (!entry.second)
            continue;
        for (Paths *record : entry.second->getPathList()) {
            if (!record)
                continue;
            // The new values are worked out on copies, so that the record still holds the old ones
            // for the comparison below.
            PathDepth depth = record->depth();
            PathSafePosition safe = record->getSafePosition();
            depth.setStartDepth(-r);
            const int type = record->getType();
            // Chamfers keep their end depth; only their start depth and heights follow the stock.
            if (type != PathType::kChamfer2D && type != PathType::kChamfer3D) {
                // A positive end depth is shifted by the radius: with radius 50, 5 becomes -45.
                // One at or beyond the negated radius is pulled back to 3 inside it: when the
                // radius then shrinks to 40, -45 becomes -37. Zero and values in between stay.
                if (depth.getEndDepth() > 0.0)
                    depth.setEndDepth(depth.getEndDepth() - r);
                else if (depth.getEndDepth() <= -r)
                    depth.setEndDepth(kRotaryClearance - r);
            }
            safe.setSafeZ(r + kRotaryClearance);
            safe.setStartZ(r + kRotaryClearance);
            // This is a reference into the record, so the comparison has to come before the
            // record's depth is overwritten.
            const PathDepth &was = record->depth();
            const PathSafePosition wasSafe = record->getSafePosition();
            // An operation whose four values all stay the same keeps its calculated state and its
            // card, and is not counted.
            if (near(depth.getStartDepth(), was.getStartDepth()) &&
                near(depth.getEndDepth(), was.getEndDepth()) &&
                near(safe.getSafeZ(), wasSafe.getSafeZ()) &&
                near(safe.getStartZ(), wasSafe.getStartZ()))
                continue;
            record->depth() = depth;
            record->setSafePosition(safe);
            // State 0 means not calculated: the existing toolpath was made for the old depths.
            record->setPathState(0);
            // An operation may have no card in the list; its record is updated all the same.
            if (KnifePathDragWdg *card = m_pathControl->findPathCard(record->getId()))
                card->setPathInfo(record);
            ++changed;
        }
    }
    // One message covers the whole pass, however many operations changed, and none appears when
    // nothing did.
    if (changed > 0) {
        m_pathControl->setNeedPreview(true);
        SectionModals::inform(this, tr(kParametersUpdatedTitle), tr(kParametersUpdated));
    }
    return changed;
}

// Finds where the selection's anchor must go, in the origin's frame. With origin 7, anchor 8 and a
// stock of 100 by 60 by 20, the row is 2, the column 3 and the level 1, which gives (50, 30, 0),
// or (50, 30, -0.5) for models sunk by 0.5. A code outside 0 to 14 returns false and leaves the
// target untouched.
bool CutterPathDesignArea::stockAlignTarget(int originType, int anchorMode, double length,
                                            double width, double height, bool modelsIntoStock,
                                            double topOffset, glm::vec3 &target)
{
    if (anchorMode < 0 || anchorMode > 14 || originType < 0 || originType > 14)
        return false;
    // Origins 0 to 4 and 5 to 9 share the first five rows, 10 has row 5, and 11 to 14 share row 6.
    const int row = originType <= 9 ? originType % 5 : originType == 10 ? 5 : 6;
    // An anchor code is five times its level plus its column: the column picks the centre or a
    // corner in plan, the level picks middle, top or bottom.
    const int column = anchorMode % 5;
    const int level = anchorMode / 5;
    const double l = length, w = width, h = height;
    // By origin row: the stock's centre and its four corners (left-top, left-bottom,
    // right-top, right-bottom) as the origin's frame sees them.
    const double lows[7][2] = {{0, 0}, {-l, 0}, {-l / 2, -w / 2}, {0, -w}, {-l, -w},
                               {-l / 2, 0}, {0, -w / 2}};
    // The stock's lowest x and y as seen from the origin; the centre and corners follow by adding
    // the length and width.
    const double x0 = lows[row][0], y0 = lows[row][1];
    const double xs[5] = {x0 + l / 2, x0, x0, x0 + l, x0 + l};
    const double ys[5] = {y0 + w / 2, y0 + w, y0, y0 + w, y0};
    double z = 0.0;
    if (originType <= 9) {
        // For these origins z is zero on the stock's top and -h at its bottom. The offset lowers
        // the top level only; middle and bottom anchors ignore it.
        const double top = modelsIntoStock ? -topOffset : 0.0;
        z = level == 0 ? -h / 2 : level == 1 ? top : -h;
    } else {
        // For the remaining origins z is zero at mid-height, so top and bottom lie half a height
        // either way.
        z = level == 0 ? 0.0 : level == 1 ? h / 2 : -h / 2;
    }
    target = glm::vec3(float(xs[column]), float(ys[column]), float(z));
    return true;
}

// Aligns solid models only, with the top level lowered by the offset; a selection holding flat
// meshes is refused. The gizmo's operation is set before the checks, so it changes even when
// nothing is moved.
void CutterPathDesignArea::sltQuickAlign3DModelsToStock(double topOffset)
{
    DesignAreaController *controller = DesignAreaController::instance();
    controller->setGizmoOperation(true, false, false);
    const DesignItem *item = m_project.currentDesignItem();
    if (!item || controller->selectedMeshes().empty() || controller->selectionHasFlatMeshes())
        return;
    const int originType = item->getOriginPoint();
    // Four-axis faces other than the top are not aligned this way.
    if (originType > 11)
        return;
    Scene *scene = controller->scene();
    const Mesh *grid = scene->findMesh(workarea::scene::kStockGrid);
    if (!grid)
        return;
    const glm::vec3 size = const_cast<Mesh *>(grid)->worldBoundingBox().size();
    glm::vec3 target;
    if (!stockAlignTarget(originType, controller->gizmoAnchorCode(), size.x, size.y, size.z,
                          true, topOffset, target))
        return;
    // In the work frame, as the move takes it; one undoable step.
    const glm::vec3 delta = target - controller->selectionPositionInOrigin();
    scene->moveSelection(delta.x, delta.y, delta.z);
    refreshSelectionBox();
}

// Replaces the current selection with all the project's models and the current face's graphics of
// types 0 to 2, then sets the anchor. Without a current face only the models are selected.
void CutterPathDesignArea::sltSelectAndSetAnchorMode(int nAnchorMode)
{
    DesignAreaController *controller = DesignAreaController::instance();
    ProjectManager *manager = &m_project;
    controller->clearSelectionHighlight();
    for (const auto &model : manager->projectData().lst3DModels)
        if (model)
            controller->selectGraphicsMeshes(*model);
    if (const DesignItem *item = manager->currentDesignItem())
        for (const Graphics *graphic : item->getGraphicsList())
            if (graphic && graphic->getType() >= 0 && graphic->getType() <= 2)
                controller->selectGraphicsMeshes(*graphic);
    controller->setGizmoAnchor(nAnchorMode);
    refreshSelectionBox();
}

// Aligns whatever is selected, flat or solid, with the stock's own surfaces and no offset. The
// stock's size is read from the grid in the scene, so applyStockToScene must have run for a new
// size to count.
void CutterPathDesignArea::sltQuickAlignStock()
{
    DesignAreaController *controller = DesignAreaController::instance();
    const DesignItem *item = m_project.currentDesignItem();
    Scene *scene = controller->scene();
    if (!item || !scene || controller->selectedMeshes().empty())
        return;
    Mesh *grid = scene->findMesh(workarea::scene::kStockGrid);
    if (!grid)
        return;
    const int originType = item->getOriginPoint();
    const bool flat = controller->selectionHasFlatMeshes();
    // Outlines and pictures lie on a three-axis face; only their plan position is aligned.
    if (flat && (originType < 0 || originType > 9))
        return;
    const int anchor = controller->gizmoAnchorCode();
    if (anchor < 0)
        return;
    const glm::vec3 size = grid->worldBoundingBox().size();
    glm::vec3 target;
    // The remainder drops the level of a flat selection's anchor, so 8 becomes 3, the same corner
    // in plan. The height that results does not matter, as the z part of the move is cleared
    // below.
    if (!stockAlignTarget(originType, flat ? anchor % 5 : anchor, size.x, size.y, size.z, false,
                          0.0, target))
        return;
    glm::vec3 delta = target - controller->selectionPositionInOrigin();
    if (flat)
        delta.z = 0.0f;
    // A selection already exactly in place is not moved; only its box is refreshed.
    if (delta != glm::vec3(0.0f))
        scene->moveSelection(delta.x, delta.y, delta.z);
    refreshSelectionBox();
}

void CutterPathDesignArea::slt3DReliefSchemeAlign()
{
    sltQuickAlign3DModelsToStock(0.5);
}

void CutterPathDesignArea::sltAutoscaleModelsToStock()
{
    DesignAreaController::instance()->stock().autoscaleToStock();
    refreshSelectionBox();
}

// Works in two passes: the meshes leave the scene while their entries still exist, then the
// entries are erased and freed. Pointers to support entries are invalid afterwards.
void CutterPathDesignArea::removeSupportBodies()
{
    DesignAreaController *controller = DesignAreaController::instance();
    auto &models = m_project.projectData().lst3DModels;
    for (const auto &entry : models)
        if (entry && entry->getType() == kSupportEntryType)
            controller->removeModelMeshes(*entry);
    models.erase(std::remove_if(models.begin(), models.end(),
                                [](const std::unique_ptr<Graphics> &entry) {
                                    return entry && entry->getType() == kSupportEntryType;
                                }),
                 models.end());
}

void CutterPathDesignArea::sltUpdate4DSupport()
{
    updateFourAxisSupports();
}

// Rebuilds the supports from nothing and returns how many were made, from 0 to 2. It does nothing
// outside a four-axis relief scheme.
int CutterPathDesignArea::updateFourAxisSupports()
{
    ProjectManager *manager = &m_project;
    ProjectData &project = manager->projectData();
    if (project.emSchemeType != Scheme4DRelief)
        return 0;
    // Comes before the checks that follow, so that switching automatic supports off, or having no
    // model to support, still removes the old ones.
    removeSupportBodies();
    manager->setProjectModified(true);
    Relief4DSchemeInfo &scheme = project.relief4DScheme;
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = controller->scene();
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    if (!scheme.bAutoTab || !node)
        return 0;
    std::vector<std::string> ids;
    // The page's current choice goes first; the list stored in the scheme serves when there is no
    // page callback or it gives nothing.
    if (reliefPageModelIds)
        ids = reliefPageModelIds();
    if (ids.empty())
        ids = scheme.lstSelectMashID;
    // Ids that no longer name a mesh are skipped; if none does, the box stays empty and no support
    // is made.
    Box3 bounds;
    for (const std::string &id : ids)
        if (Mesh *mesh = scene->findMeshRecursive(id))
            bounds.unionWith(mesh->worldBoundingBox());
    if (bounds.isEmpty())
        return 0;
    // The centre is taken into the axis node's frame because makeSupport places bodies by their x
    // along that axis, with y and z zero.
    const glm::mat4 toWorld = node->worldMatrix;
    const glm::vec3 centre(glm::inverse(toWorld) * glm::vec4(bounds.center(), 1.0f));
    const glm::vec3 extent = bounds.size();
    const double half = extent.x / 2.0;
    const StockInfo &stock = project.stStockInfo;
    const double stockSize = stock.StockShape == 0
                                 ? stock.diameter
                                 : std::min({stock.length, stock.width, stock.height});
    // A metal stock rests on a thinner end than a soft one.
    const double modelSize =
        std::max(stock.material.metalDuty != 0 ? kMinMetalSupport : kMinSupport,
                 double(std::min(extent.y, extent.z)));
    // One missing size replaces all three, including those already set. For a soft stock and a
    // model 6 by 20 across, the model's end becomes 8; for a metal one it becomes 6.
    const bool unset = scheme.dDiameter1 < kUnsetSize || scheme.dDiameter2 < kUnsetSize ||
                       scheme.dLength < kUnsetSize;
    // The sizes are stored before the page is told of them at the end, so a repeated call from
    // there finds them set and does not report again.
    if (unset) {
        scheme.dDiameter1 = stockSize;
        scheme.dDiameter2 = modelSize;
        scheme.dLength = kDefaultSupportLength;
    }
    int made = 0;
    // Here x is the middle of the support. For a model 100 long centred at 0 and supports 5 long,
    // the chuck's goes to -52.5 and the tailstock's to 52.5, so that each just meets the model's
    // end.
    const auto makeSupport = [&](double x, double first, double second, const char *name) {
        // The count shows whether an entry was really added. Without that check a failed creation
        // could mark an existing model as a support, and the next update would delete it.
        const std::size_t before = project.lst3DModels.size();
        const glm::vec3 world(toWorld * glm::vec4(float(x), 0.0f, 0.0f, 1.0f));
        // The made body comes with an entry of its own, the newest.
        if (!controller->createModelAt(kConeBody, world, first, second, scheme.dLength, 1) ||
            project.lst3DModels.size() <= before || !project.lst3DModels.back())
            return;
        Graphics &entry = *project.lst3DModels.back();
        // This type is how removeSupportBodies finds the body again; without it each update would
        // leave the old supports and add new ones.
        entry.setType(kSupportEntryType);
        entry.setName(tr(name));
        ++made;
    };
    makeSupport(centre.x - half - scheme.dLength / 2.0, scheme.dDiameter1, scheme.dDiameter2,
                kChuckSupport);
    // The tailstock's mirrors the chuck's: its thin end towards the model.
    if (scheme.bEnableTailstock)
        makeSupport(centre.x + half + scheme.dLength / 2.0, scheme.dDiameter2, scheme.dDiameter1,
                    kTailstockSupport);
    m_view->requestFrame();
    // Last: the page that shows the sizes may ask for the supports again while it reloads.
    if (unset && reliefSupportSizesChanged)
        reliefSupportSizesChanged();
    return made;
}
