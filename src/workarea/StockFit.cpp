// The controller's relation of models to the stock: imported models turned, scaled and placed
// onto it, the grid and the stock volume of the scene following the stock, stock checks and
// the common depth of chosen meshes.
#include "StockFit.h"

#include "DesignAreaController.h"

#include "board/internal/SceneNames.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/ChangeGridCommand.h>
#include <render/scene/gizmo/GizmoController.h>
#include <render/view/Application.h>

#include <algorithm>
#include <cmath>

namespace {

// A model fills this share of the stock in its tightest direction.
constexpr float kFillShare = 0.9f;
// The part of a model outside a see-through stock is drawn this opaque.
constexpr float kOutsideOpacity = 0.35f;
// Bottoms this close (mm) are one depth.
constexpr double kSameDepth = 1e-6;

// The stock's usable length, width and height: a round bar's is the square inside its
// section.
glm::vec3 usableStock(const StockInfo &stock)
{
    // The length is taken over whole in both cases; only the cross-section depends on the stock's
    // shape.
    const float length = static_cast<float>(stock.length);
    if (stock.StockShape == 0) {
        // The largest square inside a circle has the circle's diameter as its diagonal, so its
        // side is diameter / √2: a 50 mm bar leaves about 35.36 mm for both width and height.
        const float side = static_cast<float>(stock.diameter / std::sqrt(2.0));
        return glm::vec3(length, side, side);
    }
    return glm::vec3(length, static_cast<float>(stock.width), static_cast<float>(stock.height));
}

// The slack of 0.001 at both ends keeps float rounding from counting a model flush with the stock
// as standing out of it: with the stock ending at 50, a model ending at 50.0005 is still inside,
// one ending at 50.002 is not.
bool outside(const Box3 &inner, const Box3 &outer, int axis)
{
    return inner.min[axis] < outer.min[axis] - 0.001f || inner.max[axis] > outer.max[axis] + 0.001f;
}

} // namespace

StockFit::StockFit(ProjectManager &project, DesignAreaController &controller)
    : m_project(project), m_controller(controller)
{
}

// Works on the current selection and uses one factor for all three axes, so the model keeps its
// proportions. It grows a small model as well as shrinking a large one.
void StockFit::autoscaleToStock()
{
    if (m_controller.scene()->selection.empty())
        return;
    const glm::vec3 stock = usableStock(m_project.stockInfo());
    const Box3 box = m_controller.selectionBoxInOrigin();
    if (box.isEmpty())
        return;
    const glm::vec3 size = glm::abs(box.max - box.min);
    // A flat model, such as a single face with no height, would divide by almost zero below and is
    // left at its size.
    if (size.x < 1e-4f || size.y < 1e-4f || size.z < 1e-4f)
        return;
    // The smallest ratio wins, so that no direction passes its share. A 50 x 50 x 50 model on a
    // 100 x 50 x 20 stock gives 1.8, 0.9 and 0.36; scaled by 0.36 it is 18 high, 90 % of 20.
    const float s = std::min({kFillShare * stock.x / size.x, kFillShare * stock.y / size.y,
                              kFillShare * stock.z / size.z});
    // A model that fits already is not scaled again, so a repeated call changes nothing.
    if (std::fabs(s - 1.0f) < 1e-4f)
        return;
    if (GizmoController *tool = m_controller.gizmo())
        tool->setMode(896);
    // The scene scales about the selection's centre by 1 + change.
    m_controller.scene()->scaleSelection(s - 1.0f, s - 1.0f, s - 1.0f);
    if (GizmoController *tool = m_controller.gizmo())
        tool->setTargets(m_controller.scene()->selection);
}

// The placement comes before the measuring and stays in force even when no turn is needed or the
// box turns out empty.
void StockFit::alignLongestSideToX()
{
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return;
    m_controller.edits().placeSelectionAtOrigin(item->getOriginPoint());
    const Box3 box = m_controller.selectionBoxInOrigin();
    if (box.isEmpty())
        return;
    const glm::vec3 d = glm::abs(box.max - box.min);
    // A tie with x counts as lying along x already: a cube is not turned.
    if (d.x >= d.y && d.x >= d.z)
        return;
    if (GizmoController *tool = m_controller.gizmo())
        tool->setMode(56);
    // Axis 2 is z and axis 1 is y. A 20 x 80 x 30 model turns about z and becomes 80 x 20 x 30; a
    // 20 x 30 x 80 one turns about y and becomes 80 x 30 x 20. When y and z tie, the turn is about
    // z, which keeps the height.
    m_controller.scene()->rotateSelectionAboutAxis(90.0f, d.y >= d.z ? 2 : 1);
    if (GizmoController *tool = m_controller.gizmo())
        tool->setTargets(m_controller.scene()->selection);
}

// The steps below work on the scene's selection, so the entry's meshes are selected first and the
// selection is cleared at the end; what was selected before the import is not restored.
void StockFit::placeImportedModel(const Graphics *entry, bool autoProcess, bool step)
{
    if (!entry || !m_project.currentDesignItem())
        return;
    m_controller.clearSelectionHighlight();
    m_controller.selectGraphicsMeshes(*entry);
    if (GizmoController *tool = m_controller.gizmo()) {
        tool->pivotMode = 0;
        tool->setTargets(m_controller.scene()->selection);
    }
    const ModelAutoProcess &automatic = m_project.projectData().stModelAutoProcess;
    if (autoProcess) {
        // A STEP model keeps its size, but it may still be turned and aligned.
        const bool scale = automatic.bAutoScale && !step;
        if (!scale && !automatic.bAutoRotate && !automatic.bAutoAlign) {
            // With all automatic steps off, the model is still put at the item's origin.
            m_controller.edits().placeSelectionAtItemOrigin();
        } else {
            // The turn comes before the scaling because the tightest direction, and with it the
            // factor, depends on how the model lies. The alignment comes last since both earlier
            // steps change the box that is placed.
            if (automatic.bAutoRotate)
                alignLongestSideToX();
            if (scale)
                autoscaleToStock();
            if (automatic.bAutoAlign)
                m_controller.edits().placeSelectionAtItemOrigin();
        }
    } else if (automatic.bAutoAlign2D) {
        const Box3 stock = m_controller.gridBoxInOrigin();
        const Box3 model = m_controller.selectionBoxInOrigin();
        if (!stock.isEmpty() && !model.isEmpty()) {
            // Beside means a gap in x or y: a stock ending at x = 50 and a model starting at x =
            // 60 are apart. Boxes that touch or overlap in plan view are left alone, whatever
            // their heights.
            const bool beside = stock.min.x > model.max.x || model.min.x > stock.max.x ||
                                stock.min.y > model.max.y || model.min.y > stock.max.y;
            if (beside)
                m_controller.edits().placeSelectionAtItemOrigin();
        }
    }
    m_controller.clearSelectionHighlight();
}

void StockFit::keepModelsInsideStock(bool checkXY, bool checkZ)
{
    const ProjectData &project = m_project.projectData();
    // A 4D project, or one without automatic alignment, leaves the models where they are.
    if (!project.stModelAutoProcess.bAutoAlign || project.b4DType)
        return;
    m_controller.clearSelectionHighlight();
    // The models are gathered into one selection and measured as one box, so a single model
    // standing out is enough to have the whole selection centred.
    for (const std::unique_ptr<Graphics> &entry : project.lst3DModels)
        if (entry)
            m_controller.selectGraphicsMeshes(*entry);
    if (!m_controller.scene()->selection.empty()) {
        const Box3 stock = m_controller.gridBoxInOrigin();
        const Box3 models = m_controller.selectionBoxInOrigin();
        // An empty box has no corners to compare, so nothing is moved then.
        const bool known = !stock.isEmpty() && !models.isEmpty();
        const bool outXY =
            checkXY && known && (outside(models, stock, 0) || outside(models, stock, 1));
        const bool outZ = checkZ && known && outside(models, stock, 2);
        // Only the directions that stand out are centred: a model too low but well placed in plan
        // view keeps its x and y.
        if (outXY || outZ)
            m_controller.edits().centerSelectionOnStock(outXY, outZ, 0.5f);
    }
    m_controller.clearSelectionHighlight();
}

void StockFit::resizeGrid(float length, float width, float height, bool box, bool threeAxis)
{
    // A rotary job shows the stock's end circles about its axis, whatever the stock's shape.
    (void)box;
    // The command is local and run directly, so nothing reaches an undo stack. Without an
    // application it gets no predefined models and no camera.
    Application *app = m_controller.application();
    ChangeGridCommand command(m_controller.scene(), glm::vec3(length, width, height), threeAxis,
                              app ? app->predefinedModels.get() : nullptr, m_controller.gizmo(),
                              app ? app->camera.get() : nullptr);
    command.redo();
}

void StockFit::updateStockVolume()
{
    // Without a grid the identity stays, and the volume then lies about the world origin.
    glm::mat4 toStock(1.0f);
    if (Mesh *grid = m_controller.scene()->findMesh(workarea::scene::kStockGrid)) {
        // The inverse is only right for an up-to-date world matrix, so the grid is refreshed
        // first.
        refreshWorldMatrices(grid);
        toStock = glm::inverse(grid->worldMatrix);
    }
    const StockInfo stock = m_project.stockInfo();
    // The clip takes half extents: a 100 x 60 x 20 block gives 50, 30, 10, and a bar 100 long and
    // 40 across gives 50, 20, 20 with radius 20.
    const float length = static_cast<float>(stock.length) / 2.0f;
    if (stock.StockShape == 0) {
        const float radius = static_cast<float>(stock.diameter) / 2.0f;
        m_controller.scene()->setStockClip(1, glm::vec3(length, radius, radius), radius, toStock,
                                           kOutsideOpacity);
    } else {
        m_controller.scene()->setStockClip(0,
                                           glm::vec3(length, static_cast<float>(stock.width) / 2.0f,
                                                     static_cast<float>(stock.height) / 2.0f),
                                           0.0f, toStock, kOutsideOpacity);
    }
}

Box3 StockFit::stockBoxInOrigin(double length, double width, double height) const
{
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    if (!node)
        return Box3::makeEmpty();
    // The box is centred on zero before it is taken into the node's frame: 100 x 60 x 20 runs from
    // (-50, -30, -10) to (50, 30, 10).
    const glm::vec3 half(static_cast<float>(length / 2), static_cast<float>(width / 2),
                         static_cast<float>(height / 2));
    const glm::mat4 toNode = glm::inverse(node->worldMatrix);
    return Box3::fromPoints(glm::vec3(toNode * glm::vec4(-half, 1.0f)),
                            glm::vec3(toNode * glm::vec4(half, 1.0f)));
}

std::optional<double> StockFit::depthBelowStockTop(const std::vector<std::string> &uuids) const
{
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    if (uuids.empty() || !node)
        return std::nullopt;
    const glm::mat4 toNode = glm::inverse(node->worldMatrix);
    Box3 meshes;
    for (const std::string &uuid : uuids) {
        Mesh *mesh = m_controller.scene()->findMeshRecursive(uuid);
        if (!mesh)
            continue;
        // The box is brought up to date before it is read, since the mesh may have been moved
        // since it was last computed.
        mesh->updateBoundingBox();
        const Box3 world = mesh->worldBoundingBox();
        if (world.isEmpty())
            continue;
        meshes.unionWith(Box3::fromPoints(glm::vec3(toNode * glm::vec4(world.min, 1.0f)),
                                          glm::vec3(toNode * glm::vec4(world.max, 1.0f))));
    }
    // Reached empty when no uuid was found or the meshes found had no extent.
    if (meshes.isEmpty())
        return std::nullopt;
    const StockInfo stock = m_project.stockInfo();
    const Box3 top = stockBoxInOrigin(stock.length, stock.width, stock.height);
    if (top.isEmpty())
        return std::nullopt;
    // A stock top at 10 and a lowest point at -5 give 15; meshes lying wholly above the top give a
    // negative value.
    return static_cast<double>(top.max.z - meshes.min.z);
}

StockFit::BottomDepth StockFit::commonBottomDepth(const std::vector<std::string> &uuids) const
{
    BottomDepth answer;
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    // Without a current node the depths are measured from the world's zero instead.
    const glm::mat4 toNode = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    bool first = true;
    for (const std::string &uuid : uuids) {
        Mesh *mesh = m_controller.scene()->findMeshRecursive(uuid);
        if (!mesh)
            continue;
        const Box3 &box = mesh->worldBox;
        // The sign is turned so that depths count downwards: a bottom at z = -3 gives 3.
        const double depth = -static_cast<double>((toNode * glm::vec4(box.min, 1.0f)).z);
        // Later meshes are compared with the first one found, and nothing leads back from Mixed to
        // Common: depths 3, 5, 3 stay mixed.
        if (first) {
            answer.state = BottomDepth::Common;
            answer.depth = depth;
            first = false;
        } else if (std::fabs(depth - answer.depth) > kSameDepth) {
            answer.state = BottomDepth::Mixed;
        }
    }
    if (answer.state != BottomDepth::Common)
        answer.depth = 0.0;
    return answer;
}
