// Pictures traced into outlines and 3D models outlined into a vector entry. A picture keeps the
// uuids of the meshes its last trace made, so that a new trace, or the trace dialog's cancel,
// takes exactly those out again.
#include "ImageTracing.h"

#include "DesignAreaController.h"

#include "internal/EntryPalette.h"
#include "internal/Log.h"
#include "board/internal/SceneNames.h"

#include <cam/PocketSections.h>
#include <geometry/FlaggedContour.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ImageAttributes.h>
#include <render/scene/MeshColor.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/view/Application.h>
#include <render/view/ImageOutline.h>
#include <render/view/ImageTrace.h>
#include <slicer/PocketSnapshot.h>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kContourEntryType = 1;
constexpr int kPictureEntryType = 0;
constexpr int kTracedModelBits = 1 | 1024 | 2048;

std::vector<std::string> traceIdsOf(const QStringList &names)
{
    std::vector<std::string> ids;
    ids.reserve(static_cast<std::size_t>(names.size()));
    for (const QString &name : names)
        ids.push_back(name.toStdString());
    return ids;
}

// The pictures among the meshes, taken before any mesh leaves the scene.
std::vector<Mesh *> selectedPicturesOf(const std::vector<Mesh *> &meshes)
{
    std::vector<Mesh *> pictures;
    for (Mesh *mesh : meshes)
        if (mesh && mesh->kind == workarea::scene::kImageKind)
            pictures.push_back(mesh);
    return pictures;
}

// The model a mesh belongs to: its top-most ancestor below the coordinate node.
const Mesh *tracedModelRoot(const Mesh *mesh)
{
    while (mesh->parent && mesh->parent->kind != MeshKind::AxisNode)
        mesh = mesh->parent;
    return mesh;
}

// The file part of a label; loaders may write either separator.
QString labelFileName(const QString &label)
{
    const int separator =
        std::max(label.lastIndexOf(QLatin1Char('/')), label.lastIndexOf(QLatin1Char('\\')));
    return separator >= 0 ? label.mid(separator + 1) : label;
}

// A closed line mesh (segment pairs) of the contour at height z, in the colour.
Mesh *contourOutlineMesh(const FlaggedContour &contour, float z, const QColor &colour)
{
    const std::vector<glm::dvec2> &points = contour.points;
    std::vector<glm::vec3> segments;
    segments.reserve(points.size() * 2);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::dvec2 &a = points[i];
        const glm::dvec2 &b = points[(i + 1) % points.size()];
        segments.emplace_back(static_cast<float>(a.x), static_cast<float>(a.y), z);
        segments.emplace_back(static_cast<float>(b.x), static_cast<float>(b.y), z);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(segments);
    geometry->drawMode = kDrawLines;
    auto *mesh = new Mesh(geometry, nullptr, MeshKind::Shape);
    applyColor(mesh, glm::vec3(colour.redF(), colour.greenF(), colour.blueF()), true);
    return mesh;
}

} // namespace

ImageTracing::ImageTracing(ProjectManager &project, DesignAreaController &controller)
    : m_project(project), m_controller(controller)
{
}

ImageEditState *ImageTracing::traceState()
{
    if (Application *app = m_controller.application())
        if (app->imageEditState)
            return app->imageEditState.get();
    if (!m_ownTraceState)
        m_ownTraceState = std::make_shared<ImageEditState>();
    return m_ownTraceState.get();
}

void ImageTracing::removeTraceMeshesOf(Mesh *picture)
{
    if (picture->traceMeshIds.empty())
        return;
    const std::vector<std::string> ids = std::move(picture->traceMeshIds);
    picture->traceMeshIds.clear();
    m_controller.hideAndRemoveMeshes(ids);
    traceState()->setTraceMeshNames({});
}

void ImageTracing::discardTracePreviews()
{
    for (Mesh *picture : selectedPicturesOf(m_controller.scene()->selection)) {
        removeTraceMeshesOf(picture);
        removeImageOutline(picture);
    }
    if (tracePreviewIds.empty())
        return;
    const std::vector<std::string> previews = std::move(tracePreviewIds);
    tracePreviewIds.clear();
    m_controller.hideAndRemoveMeshes(previews);
    traceState()->setTraceMeshNames({});
}

void ImageTracing::traceSelectedPictures(bool preview, int cutOff, int threshold,
                                         const QColor &colour, bool flag, double smoothness,
                                         double optimize)
{
    const std::vector<Mesh *> pictures = selectedPicturesOf(m_controller.scene()->selection);
    if (pictures.empty())
        return;
    // Previews of pictures no longer selected would stay in the scene for good.
    if (!tracePreviewIds.empty()) {
        const std::vector<std::string> previews = std::move(tracePreviewIds);
        tracePreviewIds.clear();
        m_controller.hideAndRemoveMeshes(previews);
    }
    ImageEditState *state = traceState();
    for (Mesh *picture : pictures) {
        picture->updateBoundingBox();
        removeTraceMeshesOf(picture);
        const QStringList made =
            preview ? traceImageMeshPreview(*state, m_controller.scene(), picture, cutOff,
                                            threshold, colour, flag, smoothness, optimize)
                    : traceImageMeshes(*state, m_controller.scene(), picture, cutOff, threshold,
                                       colour, smoothness, optimize);
        picture->traceMeshIds = traceIdsOf(made);
        if (preview)
            tracePreviewIds.insert(tracePreviewIds.end(), picture->traceMeshIds.begin(),
                                   picture->traceMeshIds.end());
    }
}

void ImageTracing::previewTrace(int cutOff, int threshold, const QColor &colour, bool flag,
                                double smoothness, double optimize)
{
    traceSelectedPictures(true, cutOff, threshold, colour, flag, smoothness, optimize);
}

void ImageTracing::applyTrace(int cutOff, int threshold, const QColor &colour, double smoothness,
                              double optimize)
{
    if (selectedPicturesOf(m_controller.scene()->selection).empty())
        return;
    traceSelectedPictures(false, cutOff, threshold, colour, false, smoothness, optimize);
    Sigs::instance()->progressVisible(false);
}

void ImageTracing::hideTracedImages()
{
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return;
    // The selection shrinks as the pictures are hidden.
    const std::vector<Mesh *> selected = m_controller.scene()->selection;
    for (const Mesh *mesh : selected) {
        if (!mesh)
            continue;
        const std::string uuid = mesh->id;
        for (Graphics *entry : item->getGraphicsList()) {
            if (!entry || entry->getType() != kPictureEntryType)
                continue;
            const std::vector<std::string> uuids = entry->getListMeshesUuids();
            if (uuids.empty() || uuids.front() != uuid)
                continue;
            entry->setShowState(false);
            for (const std::string &id : uuids)
                m_controller.setMeshDisplayMode(id, false, 0);
        }
    }
}

int ImageTracing::traceModelContour()
{
    const std::vector<Mesh *> models = m_controller.scene()->selection;
    if (models.empty() || std::any_of(models.begin(), models.end(), [](const Mesh *m) {
            return !m || (m->kind & kTracedModelBits) == 0;
        }))
        return -1;
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return -1;
    const QString name =
        labelFileName(QString::fromStdString(tracedModelRoot(models.front())->name));

    Graphics *entry = nullptr;
    QList<Graphics *> entries = item->getGraphicsList();
    for (Graphics *candidate : entries)
        if (candidate && candidate->getName() == name)
            entry = candidate;
    const bool created = entry == nullptr;
    if (created) {
        ProjectData &project = m_project.projectData();
        const int id = project.nGraphihcessMaxNum++;
        entry = new Graphics;
        entry->setType(kContourEntryType);
        entry->setName(name);
        entry->setId(id);
        entry->setColor(workarea::entryPaletteColour(id));
        entry->setActiveState(false);
        entry->setShowState(true);
        entries.append(entry);
        item->setGraphicsList(entries);
    }

    std::vector<FlaggedContour> outlines;
    float bottom = 0.0f;
    float top = 0.0f;
    try {
        // The outlines the 3D pocket sees, read off a copy of the models as they are now.
        std::vector<std::size_t> taken;
        cam::PocketScene copy = slicer::pocketSceneOf(m_controller.scene(), models, taken);
        outlines = cam::PocketSections(copy).outlineContoursWithHeights(taken, bottom, top);
    } catch (const std::exception &e) {
        qCWarning(lcWorkarea) << "no outline of" << name << ":" << e.what();
    }
    std::vector<std::string> uuids =
        created ? std::vector<std::string>() : entry->getListMeshesUuids();
    const std::size_t before = uuids.size();
    for (const FlaggedContour &outline : outlines) {
        if (outline.points.size() < 3)
            continue;
        std::unique_ptr<Mesh> made(contourOutlineMesh(outline, top, entry->getColor()));
        Mesh *mesh = m_controller.scene()->attachToAxisNode(made.get());
        if (!mesh)
            break;
        made.release();
        mesh->updateMatrixWorld();
        uuids.push_back(mesh->id);
    }
    entry->setListMeshesUuids(uuids);
    m_controller.colorMeshesByUuid(
        std::vector<std::string>(uuids.begin() + static_cast<std::ptrdiff_t>(before), uuids.end()),
        entry->getColor());
    // The outlines are project data: closing without saving must ask.
    if (created || uuids.size() > before)
        m_project.setProjectModified(true);
    if (created)
        Sigs::instance()->objectListChanged();
    return 0;
}
