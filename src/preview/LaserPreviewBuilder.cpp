/*
 * Builds laser previews in three steps: copy what the run needs out of the selected meshes,
 * compute on those copies, and place the result in the scene. The build methods do all three in
 * one call. The start methods do the first two, with the computation on a job, and leave placing
 * to the caller. Placing removes the previous previews first, so a run that throws before it
 * reaches that step leaves them standing. The core keeps the preview ids, parameters and time that
 * tie one run to the next.
 */
#include "LaserPreviewBuilder.h"

#include "ToolpathMesh.h"

#include <platform/Job.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/PictureExchange.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>

#include <glm/matrix.hpp>

#include <QScopeGuard>
#include <QString>

#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace toolpath {

namespace {

constexpr int kImageMeshKind = MeshKind::Transparent;

// The context of a run on the GUI thread: the progress display's Stop ends it.
class HubStopContext : public JobContext
{
public:
    bool cancelled() const override { return Sigs::instance()->calculationStopRequested; }
    void progress(double, const QString &) override {}
};

// The material's own picture wins. Another material type, a null material or an empty picture
// falls through to the image read from the mesh's texture.
QImage shownPicture(const Mesh *mesh)
{
    if (const auto *basic = dynamic_cast<const MeshBasicMaterial *>(mesh->material))
        if (!basic->picture().isNull())
            return basic->picture();
    return meshTextureToImage(mesh);
}

// The contour of the last mesh with positions met depth-first under mesh: its own line
// geometry first, then each child's, a later one replacing an earlier one.
void visitOutline(const Mesh *mesh, const glm::mat4 &toWork, std::vector<glm::dvec2> &contour)
{
    // Only meshes of kind Shape supply a contour; other kinds are merely walked through to their
    // children. The matrix product takes local positions to the world first and then into the work
    // frame. Each hit overwrites the contour, so of two Shape children the second one's remains.
    if (mesh->kind == MeshKind::Shape && mesh->geometry &&
        !mesh->geometry->position.values.empty())
        contour = laserContourPoints(mesh->geometry->position.values, toWork * mesh->worldMatrix);
    for (const Mesh *child : mesh->children)
        if (child)
            visitOutline(child, toWork, contour);
}

} // namespace

LaserPreviewBuilder::LaserPreviewBuilder(Scene *scene) : m_scene(scene) {}

LaserPreviewBuilder::~LaserPreviewBuilder() = default;

std::vector<cam::LaserImageSource> LaserPreviewBuilder::imageSources() const
{
    return preview::laserImageSourcesOf(m_selected);
}

std::vector<LaserOutlineData> LaserPreviewBuilder::outlineSources() const
{
    return preview::laserOutlinesOf(m_selected, m_scene);
}

// Works from ids rather than pointers, so a preview that has meanwhile left the scene is simply
// not found.
void LaserPreviewBuilder::removePreviousPreviews()
{
    for (const std::string &id : m_core.takePreviousPreviews()) {
        if (!m_scene)
            continue;
        // A second id of the same mesh finds nothing: it left with the first.
        if (Mesh *mesh = m_scene->findMeshRecursive(id))
            m_scene->removeMesh(mesh);
    }
}

// Takes over a mesh the caller has released: it goes under the current axis node or, if that is
// refused, into the scene itself. The id is copied before the mesh is handed on, so registering it
// no longer depends on the mesh.
void LaserPreviewBuilder::addPreview(Mesh *mesh, const PathGenParams &params)
{
    const std::string id = mesh->id;
    if (!m_scene->attachToAxisNode(mesh))
        m_scene->add(mesh);
    m_core.addPreview(id, params);
}

// A failure code does not stop the placing: if the third picture failed, the planes of the first
// two are still laid and the code is returned afterwards. Without a scene the result is dropped
// and reported as done.
std::int32_t LaserPreviewBuilder::placeImages(const cam::LaserImageResult &result)
{
    if (!m_scene)
        return cam::kLaserImageDone;
    removePreviousPreviews();
    for (const cam::LaserImagePlan &plan : result.plans) {
        // The core is told of the image before its plate is registered. Each plan sets the time
        // anew, so the last plan's seconds remain.
        m_core.beginImage(plan.width, plan.height, plan.origin);
        if (Mesh *plate = preview::placeLaserPlate(*m_scene, plan.picture, plan.plane))
            m_core.addPreview(plate->id, plan.params);
        m_core.setProcessingTime(plan.seconds);
    }
    return result.code;
}

std::int32_t LaserPreviewBuilder::placeVector(const LaserVectorResult &result)
{
    if (!m_scene)
        return kLaserVectorDone;
    removePreviousPreviews();
    for (const LaserVectorPreview &preview : result.previews) {
        // The result is const, so the mesh gets its own shared copy of the path and does not
        // depend on the result's lifetime.
        std::unique_ptr<Mesh> mesh =
            preview::makeToolpathMesh(std::make_shared<const Toolpath>(preview.path));
        addPreview(mesh.release(), preview.params);
    }
    // Without a time in the result, the core keeps the value it had.
    if (result.hasTime)
        m_core.setProcessingTime(result.processingTime);
    return result.code;
}

MeshNameMap LaserPreviewBuilder::buildImagePreview(const ImageEngravingSettings &settings,
                                                   std::int32_t &result)
{
    if (!m_scene) {
        result = cam::kLaserImageDone;
        return {};
    }
    InlineJobContext context;
    // The run finishes before placeImages is entered, so the old previews are removed only once
    // there is a result to replace them.
    result = placeImages(cam::runLaserImages(imageSources(), settings, context));
    return result == cam::kLaserImageDone ? previewMeshIds() : MeshNameMap{};
}

MeshNameMap LaserPreviewBuilder::buildVectorPaths(const VectorEngravingSettings &settings,
                                                  std::int32_t &result)
{
    if (!m_scene) {
        result = kLaserVectorDone;
        return {};
    }
    Sigs *hub = Sigs::instance();
    // A Stop left over from an earlier run would otherwise cancel this one at its first check.
    hub->calculationStopRequested = false;
    // Hides the progress display on every way out, including the stopped and failed ones.
    const auto endRun = qScopeGuard([hub] { hub->progressVisible(false); });
    LaserVectorProgress progress;
    progress.started = [hub](std::int32_t count) {
        hub->progressStarted(QStringLiteral("1/1"), count);
        hub->progressStep(1);
        hub->progressVisible(true);
    };
    progress.step = [hub](std::int32_t step) { hub->progressStep(step); };
    HubStopContext context;
    try {
        // The run is evaluated before placeVector starts, so a stop during it leaves the previous
        // previews and their ids, which are then what the method returns.
        result = placeVector(runLaserVector(outlineSources(), settings, context, progress));
    } catch (const JobCancelled &) {
        result = kGenerationStopped;
    } catch (const std::exception &) {
        result = kGenerationFailed;
    }
    return previewMeshIds();
}

bool LaserPreviewBuilder::startImagePreview(
    Job &job, const ImageEngravingSettings &settings,
    std::function<void(JobResult<cam::LaserImageResult>)> done)
{
    if (job.isRunning())
        return false;
    // Read here on the calling thread, after the busy check so that a refused start copies
    // nothing. The job owns the sources and settings it captures and never reaches back to the
    // meshes.
    std::vector<cam::LaserImageSource> sources = imageSources();
    return job.start<cam::LaserImageResult>(
        [sources = std::move(sources), settings](JobContext &context) {
            return cam::runLaserImages(sources, settings, context);
        },
        std::move(done));
}

bool LaserPreviewBuilder::startVectorPaths(
    Job &job, const VectorEngravingSettings &settings,
    std::function<void(JobResult<LaserVectorResult>)> done)
{
    if (job.isRunning())
        return false;
    std::vector<LaserOutlineData> outlines = outlineSources();
    // Unlike buildVectorPaths, this passes no progress callbacks and does not look at the hub's
    // Stop; cancelling goes through the job's own context.
    return job.start<LaserVectorResult>(
        [outlines = std::move(outlines), settings](JobContext &context) {
            return runLaserVector(outlines, settings, context);
        },
        std::move(done));
}

} // namespace toolpath

namespace preview {

// Null meshes and other kinds are skipped, so a source's index can differ from its mesh's index in
// the selection.
std::vector<cam::LaserImageSource> laserImageSourcesOf(const std::vector<Mesh *> &meshes)
{
    std::vector<cam::LaserImageSource> sources;
    for (Mesh *mesh : meshes) {
        if (!mesh || mesh->kind != toolpath::kImageMeshKind)
            continue;
        cam::LaserImageSource source;
        source.picture = toolpath::shownPicture(mesh);
        const Box3 box = mesh->worldBoundingBox();
        source.width = std::fabs(box.max.x - box.min.x);
        source.height = std::fabs(box.max.y - box.min.y);
        source.centre = mesh->centerInParent();
        // The turn about Z is that of the local matrix's X axis.
        const glm::mat4 &m = mesh->localMatrix;
        // m[0] is the first column, the image of the X axis: (0, 1) gives 90 degrees and (1, 0)
        // gives 0. A positive scale along X lengthens both components alike and leaves the angle
        // unchanged.
        source.angleDegrees =
            static_cast<float>(std::atan2(double(m[0][1]), double(m[0][0])) * 180.0 / M_PI);
        sources.push_back(std::move(source));
    }
    return sources;
}

// Every mesh that is not null yields an outline, whatever its kind, and the kind travels with it.
// Positions stay in the mesh's own coordinates beside its world matrix, while the contour points
// are already in the axis node's frame.
std::vector<toolpath::LaserOutlineData> laserOutlinesOf(const std::vector<Mesh *> &meshes,
                                                        Scene *scene)
{
    std::vector<toolpath::LaserOutlineData> outlines;
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    const glm::mat4 toWork = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    for (Mesh *mesh : meshes) {
        if (!mesh)
            continue;
        toolpath::LaserOutlineData outline;
        outline.kind = mesh->kind;
        if (mesh->geometry)
            outline.positions = mesh->geometry->position.values;
        // Refreshed first so that the world box read next matches the mesh as it now stands.
        mesh->updateBoundingBox();
        outline.worldBox = mesh->worldBoundingBox();
        outline.worldMatrix = mesh->worldMatrix;
        toolpath::visitOutline(mesh, toWork, outline.contourPoints);
        outlines.push_back(std::move(outline));
    }
    return outlines;
}

} // namespace preview
