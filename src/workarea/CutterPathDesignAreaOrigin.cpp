// The faces of the stock a project is machined from and their work origins.
#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "board/PcbWorkflowHooks.h"
#include "internal/Log.h"

#include <operations/KnifePathControl.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <cmath>

namespace {

constexpr int kTop = 0, kBottom = 1, kFront = 2, kBack = 3;
constexpr int kFourAxisOrigin = 11;

// A face as the origin edit wants it.
struct FaceWanted
{
    int key;
    const char *name;
    bool shown;
    int originType;
    bool placed; // false: the origin type names no position here, the origin stays
    glm::vec3 position;
    glm::vec3 yAxis;
    glm::vec3 zAxis;
};

// Moves the node's origin while its objects stay where they are on the stock.
void moveNodeKeepingChildren(Scene &scene, const std::string &uuid, const glm::vec3 &position)
{
    AxisNodeMesh *node = scene.findAxisNodeMesh(uuid);
    if (!node)
        return;
    std::vector<std::pair<Mesh *, glm::mat4>> kept;
    for (Mesh *child : node->children)
        if (child)
            kept.emplace_back(child, child->worldMatrix);
    scene.setAxisNodeOrigin(uuid, position);
    for (const auto &[child, world] : kept)
        child->setMatrix(world, true);
}

// Where the work origin of a type (0-14) lies, from the stock's centre, for a stock of those
// sizes; the centre for a type that names no position.
glm::vec3 originPosition(int originType, double length, double width, double height)
{
    const float l = float(length / 2), w = float(width / 2), h = float(height / 2);
    switch (originType) {
    case 0: return {-l, -w, h};
    case 1: return {l, -w, h};
    case 2: return {0.0f, 0.0f, h};
    case 3: return {-l, w, h};
    case 4: return {l, w, h};
    // The bottom frame is the top one turned about Y: left and right as seen from below.
    case 5: return {l, -w, -h};
    case 6: return {-l, -w, -h};
    case 7: return {0.0f, 0.0f, -h};
    case 8: return {l, w, -h};
    case 9: return {-l, w, -h};
    case 11:
    case 12:
    case 13:
    case 14: return {-l, 0.0f, 0.0f};
    default: return {0.0f, 0.0f, 0.0f};
    }
}

} // namespace

void CutterPathDesignArea::removeFace(int key)
{
    ProjectData &project = m_project.projectData();
    const auto found = project.designItems.find(key);
    if (found == project.designItems.end())
        return;
    std::unique_ptr<DesignItem> item = std::move(found->second);
    project.designItems.erase(found);
    if (!item)
        return;
    DesignAreaController *controller = DesignAreaController::instance();
    if (m_pathDialog && item->getPathList().contains(m_pathDialog->pathInfo()))
        sltBackToPathList(nullptr);
    for (const Paths *record : item->getPathList()) {
        if (m_project.currentPath() == record)
            m_project.setCurrentPath(nullptr);
        controller->removeOperationMeshes(record);
    }
    for (const Graphics *entry : item->getGraphicsList())
        if (entry)
            controller->removeModelMeshes(*entry);
    if (!item->getUuid().empty())
        controller->scene()->removeAxisNode(item->getUuid());
    // The item's layers and records go with it.
}

void CutterPathDesignArea::sltEditCoordinate(bool bShowTop, bool bShowBottom, bool bShowFront,
                                             bool bShowBack, OriginPoint emPtType, bool b4DType)
{
    // The open dialogs show positions in the frames about to move.
    if (closeEditDialogs)
        closeEditDialogs(false);
    ProjectManager *manager = &m_project;
    ProjectData &project = manager->projectData();
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = controller->scene();
    const int type = static_cast<int>(emPtType);
    project.emOriginPoint = type;
    const StockInfo &stock = project.stStockInfo;
    // A round bar's faces lie on the square inside its circle.
    const bool round = stock.StockShape == 0;
    const double length = stock.length;
    const double width = round ? stock.diameter / std::sqrt(2.0) : stock.width;
    const double height = round ? stock.diameter / std::sqrt(2.0) : stock.height;
    const auto at = [&](int originType) {
        return originPosition(originType, length, width, height);
    };
    // The faces sit on the project's stock: the scene's stock is made that size first.
    applyStockToScene();

    std::vector<FaceWanted> faces;
    if (!b4DType) {
        const bool placed = type >= 0 && type <= 4;
        faces.push_back({kTop, "TOP", bShowTop, type, placed, at(type), {0, 1, 0}, {0, 0, 1}});
        faces.push_back({kBottom, "BOTTOM", bShowBottom, type + 5, placed, at(type + 5),
                         {0, 1, 0}, {0, 0, -1}});
    } else {
        // Around the rotary X axis, a quarter turn apart.
        const bool placed = type == kFourAxisOrigin;
        const glm::vec3 end = at(kFourAxisOrigin);
        faces.push_back({kTop, "TOP", bShowTop, 11, placed, end, {0, 1, 0}, {0, 0, 1}});
        faces.push_back({kFront, "FRONT", bShowFront, 12, placed, end, {0, 0, 1}, {0, -1, 0}});
        faces.push_back({kBottom, "BOTTOM", bShowBottom, 13, placed, end, {0, -1, 0}, {0, 0, -1}});
        faces.push_back({kBack, "BACK", bShowBack, 14, placed, end, {0, 0, -1}, {0, 1, 0}});
    }

    for (const FaceWanted &face : faces) {
        const auto found = project.designItems.find(face.key);
        DesignItem *item = found != project.designItems.end() ? found->second.get() : nullptr;
        if (!face.shown) {
            if (item)
                removeFace(face.key);
            continue;
        }
        const bool made = !item;
        if (!item) {
            auto created = std::make_unique<DesignItem>();
            item = created.get();
            project.designItems[face.key] = std::move(created);
            item->setId(face.key);
            item->setName(QString::fromLatin1(face.name));
            item->setActive(true);
        }
        // The node the objects went under serves a top face that has none yet.
        if (item->getUuid().empty() && face.key == kTop && scene->currentAxisNode())
            item->setUuid(scene->currentAxisNode()->id);
        if (face.placed)
            item->setOriginPoint(face.originType);
        if (item->getUuid().empty() || !scene->findAxisNodeMesh(item->getUuid())) {
            const glm::vec3 position = face.placed ? face.position : glm::vec3(0.0f);
            if (AxisNodeMesh *node =
                    controller->addCoordinateNode(position, face.yAxis, face.zAxis, std::string()))
                item->setUuid(node->id);
        } else if (face.placed) {
            moveNodeKeepingChildren(*scene, item->getUuid(), face.position);
        }
        if (made)
            addDefaultLayer(*item);
    }

    // The current face, or the top one when the current has gone.
    auto current = project.designItems.find(project.emCurMachiningAngle);
    if (current == project.designItems.end() || !current->second) {
        current = project.designItems.find(kTop);
        if (current != project.designItems.end())
            project.emCurMachiningAngle = kTop;
    }
    if (current != project.designItems.end() && current->second) {
        current->second->setActive(true);
        if (!current->second->getUuid().empty())
            scene->setCurrentAxisNode(current->second->getUuid());
    }
    manager->setProjectModified(true);
    rebuildOperationsList();
    emit sigEditCoordinateFinshed(bShowTop, bShowBottom, bShowFront, bShowBack);
}

DesignItem *CutterPathDesignArea::ensureCurrentFace()
{
    ProjectManager *manager = &m_project;
    if (DesignItem *current = manager->currentDesignItem())
        return current;
    const AxisNodeMesh *node = DesignAreaController::instance()->scene()->currentAxisNode();
    if (!node)
        return nullptr;
    ProjectData &project = manager->projectData();
    static const char *const names[] = {"TOP", "BOTTOM", "FRONT", "BACK"};
    const int faces = project.b4DType ? 4 : 2;
    int key = project.emCurMachiningAngle;
    if (key < 0 || key >= faces) {
        key = kTop;
        project.emCurMachiningAngle = kTop;
    }
    auto created = std::make_unique<DesignItem>();
    DesignItem *item = created.get();
    project.designItems[key] = std::move(created);
    item->setId(key);
    item->setName(QString::fromLatin1(names[key]));
    item->setActive(true);
    // The objects already went under this node: it is the face's work origin.
    item->setUuid(node->id);
    item->setOriginPoint(project.emOriginPoint);
    addDefaultLayer(*item);
    qCInfo(lcWorkarea) << "Face made for an import:" << key;
    return item;
}

void CutterPathDesignArea::sltChangeCoordinate(int emCurMachiningAngle)
{
    // A dialog's numbers and the selection belong to the face being left: a move typed there
    // would go by the old frame's position, and the selection would act on hidden objects.
    if (closeEditDialogs)
        closeEditDialogs(false);
    DesignAreaController::instance()->clearSelectionHighlight();
    ProjectData &project = m_project.projectData();
    const auto found = project.designItems.find(emCurMachiningAngle);
    if (found == project.designItems.end() || !found->second)
        return;
    for (auto &entry : project.designItems)
        if (entry.second)
            entry.second->setActive(entry.first == emCurMachiningAngle);
    if (!found->second->getUuid().empty())
        DesignAreaController::instance()->scene()->setCurrentAxisNode(found->second->getUuid());
    if (PcbWorkflowHooks *workflow = boardWorkflow())
        workflow->setExecutionSide(PcbPageBridge::executionSideOf(emCurMachiningAngle));
}
