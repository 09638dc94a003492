/*
 * Turns the line chains of a traced grey band into line meshes in the scene and records the
 * meshes' ids in the edit state. The trace runs either at once on the calling thread or as a job,
 * and both ways end in the same two builders, one for the preview and one for the final outlines.
 * A builder empties the state's list first, gives each mesh its parent and only then places it
 * over the picture. What the state calls trace mesh names are ids, not the display names set here.
 */
#include "ImageTrace.h"

#include "../scene/Sigs.h"

#include "../internal/Log.h"
#include "../primitives/Line3DGeometry.h"
#include "../primitives/Mesh.h"
#include "../primitives/MeshBasicMaterial.h"
#include "../scene/ImageAttributes.h"
#include "../scene/MeshColor.h"
#include "../scene/PictureExchange.h"
#include "../scene/Scene.h"

#include <platform/Job.h>

#include <glm/vec3.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The preview floats one pixel size above the picture, so that it is never hidden by it.
constexpr float kPreviewLift = 0.1f;

// Maps channels of 0..255 to 0..1, so 51 becomes 0.2; alpha is dropped.
glm::vec3 colourOf(const QColor &c)
{
    return glm::vec3(c.red(), c.green(), c.blue()) / 255.0f;
}

// A line mesh of the segments named after the image mesh, not yet in the scene.
std::unique_ptr<Mesh> traceMesh(const std::vector<glm::vec3> &segments, const glm::vec3 &colour,
                                const Mesh &image)
{
    auto mesh = std::make_unique<Mesh>(new Line3DGeometry(segments), new MeshBasicMaterial(colour),
                                       MeshKind::Ordinary);
    mesh->name = kTraceMeshNamePrefix + image.id;
    mesh->kind = MeshKind::Shape;
    return mesh;
}

// Puts the mesh where the image mesh is, relative to its new parent.
void placeOver(Mesh &mesh, const Mesh &image)
{
    // The mesh must already hang under its final parent, and the image mesh's world matrix must be
    // current when this runs.
    mesh.setMatrix(image.worldMatrix, true);
    mesh.updateMatrixWorld();
}

// Whichever branch is taken, the mesh has a parent afterwards, which placeOver needs.
void attachOrAdd(Scene &scene, Mesh *mesh)
{
    if (!scene.attachToAxisNode(mesh))
        scene.add(mesh);
}

} // namespace

QImage tracePictureOf(Mesh *image)
{
    return meshTextureToImage(image);
}

QStringList addTracePreviewMeshes(ImageEditState &state, Scene &scene, Mesh &image,
                                  const BandTraceLines &lines, const QColor &colour)
{
    // Emptied before anything is built, so a trace without points leaves no ids of an earlier one
    // behind.
    state.setTraceMeshNames({});
    std::vector<glm::vec3> all;
    std::size_t count = 0;
    // Counting first lets the list be allocated once: chains of 4 and 6 points reserve 10.
    for (const std::vector<glm::vec3> &chain : lines.chains)
        count += chain.size();
    all.reserve(count);
    // The chains' own z is replaced by the lift here, while the final meshes keep it.
    for (const std::vector<glm::vec3> &chain : lines.chains)
        for (const glm::vec3 &p : chain)
            all.emplace_back(p.x, p.y, kPreviewLift);
    if (all.empty())
        return state.traceMeshNames();
    std::unique_ptr<Mesh> mesh = traceMesh(all, colourOf(colour), image);
    mesh->pickable = false;
    mesh->material->useColor = true;
    // The scene takes a plain pointer, so ownership is given up before attaching; the pointer is
    // still needed for the placing and the id.
    Mesh *made = mesh.release();
    attachOrAdd(scene, made);
    placeOver(*made, image);
    state.setTraceMeshNames({QString::fromStdString(made->id)});
    return state.traceMeshNames();
}

QStringList addTraceMeshes(ImageEditState &state, Scene &scene, Mesh &image,
                           const BandTraceLines &lines)
{
    state.setTraceMeshNames({});
    Sigs *sigs = Sigs::instance();
    const auto chains = static_cast<std::int32_t>(lines.chains.size());
    sigs->progressStarted(QString(), chains);
    std::int32_t value = 1;
    sigs->progressStep(value);
    sigs->progressVisible(true);
    QStringList names;
    names.reserve(chains);
    // An empty chain makes no mesh and no id but still takes a progress step, so the list can be
    // shorter than the number of chains.
    for (const std::vector<glm::vec3> &chain : lines.chains) {
        if (!chain.empty()) {
            std::unique_ptr<Mesh> mesh = traceMesh(chain, glm::vec3(1.0f), image);
            applyColor(mesh.get(), scene.contourGroupColor, true);
            mesh->material->useColor = true;
            Mesh *made = mesh.release();
            if (Mesh *group = scene.findMeshRecursive(scene.contourGroupUuid))
                group->add(made);
            else
                attachOrAdd(scene, made);
            placeOver(*made, image);
            names << QString::fromStdString(made->id);
        }
        sigs->progressStep(++value);
    }
    // The ids are stored once all meshes exist; until then the state's list is empty.
    state.setTraceMeshNames(std::move(names));
    return state.traceMeshNames();
}

namespace {

// The builders are reached only after a successful trace, so each early return leaves the scene
// and the state's list as they were.
QStringList traceNow(ImageEditState &state, Scene *scene, Mesh *image,
                     const BandTraceSettings &settings, bool preview, const QColor &colour)
{
    if (!scene || !image)
        return {};
    const QImage picture = tracePictureOf(image);
    if (picture.isNull())
        return {};
    BandTraceLines lines;
    try {
        // The inline context lets the job's trace function run on this thread, which is blocked
        // until the trace ends.
        InlineJobContext context;
        lines = traceBandLines(picture, settings, context);
    } catch (const std::exception &e) {
        qCWarning(lcRender) << "picture trace of" << image->id.c_str() << "failed:" << e.what();
        return {};
    }
    return preview ? addTracePreviewMeshes(state, *scene, *image, lines, colour)
                   : addTraceMeshes(state, *scene, *image, lines);
}

} // namespace

QStringList traceImageMeshPreview(ImageEditState &state, Scene *scene, Mesh *image, double cutOff,
                                  double threshold, const QColor &colour, bool, double smoothness,
                                  double optimize)
{
    // The braces fill the settings by position, so these four values must follow the order of the
    // struct's fields.
    return traceNow(state, scene, image, {cutOff, threshold, smoothness, optimize}, true, colour);
}

QStringList traceImageMeshes(ImageEditState &state, Scene *scene, Mesh *image, double cutOff,
                             double threshold, const QColor &, double smoothness, double optimize)
{
    return traceNow(state, scene, image, {cutOff, threshold, smoothness, optimize}, false,
                    QColor());
}

bool startImageTrace(Job &job, ImageEditState &state, Scene &scene, Mesh *image,
                     const BandTraceSettings &settings, bool preview, const QColor &colour,
                     std::function<void(const QStringList &, const QString &)> done)
{
    if (!image || job.isRunning())
        return false;
    QImage picture = tracePictureOf(image);
    if (picture.isNull())
        return false;
    // The id is kept instead of the pointer, because the mesh can be deleted while the job runs.
    const std::string imageId = image->id;
    // The work owns its picture and a copy of the settings, so it touches neither the mesh nor the
    // scene.
    return job.start<BandTraceLines>(
        [picture = std::move(picture), settings](JobContext &context) {
            return traceBandLines(picture, settings, context);
        },
        [&state, &scene, imageId, preview, colour,
         done = std::move(done)](JobResult<BandTraceLines> result) {
            QStringList names;
            QString error = result.error;
            Mesh *target = scene.findMeshRecursive(imageId);
            // A failed trace has no value to read, so the value is used only after ok().
            if (result.ok() && target)
                names = preview
                            ? addTracePreviewMeshes(state, scene, *target, *result.value, colour)
                            : addTraceMeshes(state, scene, *target, *result.value);
            if (!error.isEmpty())
                qCWarning(lcRender) << "picture trace of" << imageId.c_str() << "failed:" << error;
            // Calling an empty std::function would throw.
            if (done)
                done(names, error);
        });
}
