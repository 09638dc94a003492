// What an import left off the stock, told over the 3D view: drawings keep their file
// coordinates and pictures their size of a tenth of a millimetre a pixel, so a drawing may lie
// beside the stock and a photograph cover it many times. The user is told and offered to place
// them on it: a drawing is moved onto the stock's middle, a picture larger than the stock made
// as large as the stock takes, in one undo step.
#include "internal/OffStockNotice.h"

#include "DesignAreaController.h"
#include "board/internal/SceneNames.h"
#include "internal/Texts.h"
#include "internal/StockPlacementNotice.h"

#include <logging/DisplayText.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>
#include <render/view/MainWidget.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace {

using workarea::texts::pageText;

const char *const kOffStock =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "%1 does not lie on the stock.");
const char *const kFlatLargerThanStock = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "%1 is %2 x %3 mm, larger than the stock (%4 x %5 mm).");
const char *const kModelLargerThanStock = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "%1 is %2 x %3 x %4 mm, larger than the stock (%5 x %6 x %7 mm).");

const char *const kMoreOffStock = QT_TRANSLATE_NOOP("CutterPathDesignArea", "...and %n more.");

// Files named one a line, at most; the rest are counted.
constexpr int kNamedFiles = 5;
constexpr int kPictureType = 0;
constexpr int kDrawingType = 1;
constexpr int kModelType = 3;
// Of a millimetre: what float positions a few hundred millimetres out may be off by.
constexpr float kSlack = 1e-3f;
// Widest the notice grows, and its distance from the view's top and sides.
constexpr int kNoticeWidth = 640;
constexpr int kNoticeMargin = 12;

Box3 stockBox(Scene *scene)
{
    Mesh *grid = scene ? scene->findMesh(workarea::scene::kStockGrid) : nullptr;
    if (!grid)
        return Box3::makeEmpty();
    grid->updateBoundingBox();
    return grid->worldBoundingBox();
}

std::vector<Mesh *> topMeshes(Scene *scene, const std::vector<std::string> &ids)
{
    std::vector<Mesh *> meshes;
    for (const std::string &id : ids)
        if (Mesh *mesh = scene->findMeshRecursive(id))
            meshes.push_back(mesh);
    return meshes;
}

Box3 worldBox(const std::vector<Mesh *> &meshes)
{
    Box3 box;
    for (Mesh *mesh : meshes) {
        mesh->updateBoundingBox();
        box.unionWith(mesh->worldBoundingBox());
    }
    return box;
}

// How many of x, y (and z for a model) the box passes the stock in.
bool within(const Box3 &box, const Box3 &stock, int axes)
{
    for (int axis = 0; axis < axes; ++axis)
        if (box.min[axis] < stock.min[axis] - kSlack || box.max[axis] > stock.max[axis] + kSlack)
            return false;
    return true;
}

bool fits(const Box3 &box, const Box3 &stock, int axes)
{
    for (int axis = 0; axis < axes; ++axis)
        if (box.max[axis] - box.min[axis] > stock.max[axis] - stock.min[axis] + kSlack)
            return false;
    return true;
}

QString mm(float value)
{
    return QString::number(double(value), 'f', 1);
}

} // namespace

OffStockNotice::OffStockNotice(QWidget *page, MainWidget *view, ProjectManager &project,
                               std::function<void()> placed)
    : QObject(page), m_page(page), m_view(view), m_project(project), m_placed(std::move(placed))
{
}

void OffStockNotice::tell(const std::vector<ImportedFile> &imported)
{
    m_offStock.clear();
    if (m_notice)
        m_notice->hide();
    // A rotary project's drawings wrap its bar and a board's layers follow the board.
    const ProjectData &project = m_project.projectData();
    Scene *scene = DesignAreaController::instance()->scene();
    const Box3 stock = stockBox(scene);
    if (project.b4DType || project.emSchemeType == SchemePCB || stock.isEmpty())
        return;
    QStringList lines;
    for (const ImportedFile &file : imported) {
        const bool flat = file.type == kPictureType || file.type == kDrawingType;
        if (!flat && file.type != kModelType)
            continue;
        const Box3 box = worldBox(topMeshes(scene, file.meshIds));
        const int axes = flat ? 2 : 3;
        if (box.isEmpty() || within(box, stock, axes))
            continue;
        const QString name = DisplayText::safeName(QFileInfo(file.file).fileName());
        const glm::vec3 size = box.size(), room = stock.size();
        if (fits(box, stock, axes))
            lines << pageText(kOffStock).arg(name);
        else if (flat)
            lines << pageText(kFlatLargerThanStock)
                         .arg(name, mm(size.x), mm(size.y), mm(room.x), mm(room.y));
        else
            lines << pageText(kModelLargerThanStock)
                         .arg(name, mm(size.x), mm(size.y), mm(size.z), mm(room.x), mm(room.y),
                              mm(room.z));
        // A model is placed on the stock as it comes in: one larger than it is only told.
        // A drawing larger than the stock keeps its size; a picture has none of its own.
        if (file.type != kModelType)
            m_offStock.push_back(file);
    }
    if (lines.isEmpty())
        return;
    if (lines.size() > kNamedFiles) {
        const int more = lines.size() - kNamedFiles;
        lines.erase(lines.begin() + kNamedFiles, lines.end());
        lines << pageText(kMoreOffStock, more);
    }
    if (!m_notice) {
        m_notice = new StockPlacementNotice(m_page);
        connect(m_notice, &StockPlacementNotice::placeRequested, this,
                &OffStockNotice::placeOffStock);
    }
    m_notice->showNotice(lines.join(QLatin1Char('\n')), !m_offStock.empty());
    place();
    // What is told is seen: the stock beside what lies off it.
    m_view->frameStockAndModels();
}

void OffStockNotice::place()
{
    if (!m_notice || m_notice->isHidden() || !m_view)
        return;
    QRect view(m_view->mapTo(m_page, QPoint(0, 0)), m_view->size());
    // The tool column floats over the view's left edge: the notice stands right of it.
    if (const QWidget *column = m_page->findChild<QWidget *>(QStringLiteral("widget3"));
        column && column->isVisible()) {
        const QRect tools(column->mapTo(m_page, QPoint(0, 0)), column->size());
        if (tools.intersects(view))
            view.setLeft(std::max(view.left(), tools.right() + 1));
    }
    const int width = std::min(kNoticeWidth, view.width() - 2 * kNoticeMargin);
    const int height = m_notice->heightForWidth(width) > 0 ? m_notice->heightForWidth(width)
                                                           : m_notice->sizeHint().height();
    m_notice->setGeometry(view.center().x() - width / 2, view.top() + kNoticeMargin, width, height);
    m_notice->raise();
}

void OffStockNotice::placeOffStock()
{
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = controller->scene();
    const Box3 stock = stockBox(scene);
    std::vector<Mesh *> targets;
    std::vector<glm::mat4> moves;
    for (const ImportedFile &file : m_offStock) {
        const std::vector<Mesh *> meshes = topMeshes(scene, file.meshIds);
        const Box3 box = worldBox(meshes);
        if (box.isEmpty() || stock.isEmpty())
            continue;
        // In the plan only: a drawing keeps the height it lies at.
        float scale = 1.0f;
        if (file.type == kPictureType && !fits(box, stock, 2)) {
            const glm::vec3 size = box.size(), room = stock.size();
            scale = std::min(room.x / size.x, room.y / size.y);
        }
        const glm::vec3 from(box.center().x, box.center().y, 0.0f);
        const glm::vec3 to(stock.center().x, stock.center().y, 0.0f);
        const glm::mat4 move = glm::translate(glm::mat4(1.0f), to) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 1.0f)) *
                               glm::translate(glm::mat4(1.0f), -from);
        for (Mesh *mesh : meshes) {
            targets.push_back(mesh);
            moves.push_back(move);
        }
    }
    m_offStock.clear();
    if (targets.empty())
        return;
    scene->transformMeshes(targets, moves);
    if (GizmoController *tool = controller->gizmo())
        tool->refresh();
    if (m_placed)
        m_placed();
    m_view->frameStockAndModels();
}
