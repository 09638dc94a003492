// The contour previews the work area shows before a contour-type operation is generated:
// outlines of solid models, previewed per thread when their selected faces hold threads, and
// the projected contours of the selection.

#include "ContourPreviews.h"

#include "DesignAreaController.h"

#include "internal/Log.h"

#include <geometry/GeometryError.h>
#include <geometry/mesh/FaceRecord.h>
#include <preview/FeatureQueries.h>
#include <preview/ToolpathBuilder.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <slicer/AreaSlicer.h>

#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

// A face without a record, or marked but with a thread group of 0 or below, does not count as
// threaded.
bool isThreadMarked(const Mesh &model, std::int32_t faceId)
{
    const FaceRecord *record = findFaceRecord(model.faceRecords, faceId);
    return record && record->threadMark && record->threadGroup > 0;
}

// The grouping used when threads cannot be looked up or none is marked: ids {4, 9} become {{4},
// {9}}.
std::vector<std::vector<std::int32_t>> oneGroupPerId(const std::vector<std::int32_t> &ids)
{
    std::vector<std::vector<std::int32_t>> groups;
    groups.reserve(ids.size());
    for (std::int32_t id : ids)
        groups.push_back({id});
    return groups;
}

// The slicer's previews in the scene's hold: the ones it attached, and those it left to the
// caller attached under the current node, or deleted when there is none.
void takePreviews(Scene &scene, AreaSlicer::PreviewMeshes previews, std::vector<Mesh *> &out)
{
    out.insert(out.end(), previews.attached.begin(), previews.attached.end());
    // Ownership passes to the scene only once attaching has succeeded. Until then the unique_ptr
    // keeps the mesh, so one that could not be attached is deleted when previews goes out of
    // scope.
    for (std::unique_ptr<Mesh> &mesh : previews.inner)
        if (mesh && scene.attachToAxisNode(mesh.get()))
            out.push_back(mesh.release());
}

} // namespace

ContourPreviews::ContourPreviews(DesignAreaController &controller) : m_controller(controller) {}

// Keeps the order of selection and puts the picked face last if it is not selected already; ids of
// 0 or below mean no face. Selected {5, 0, 5, 7} with picked 3 gives {5, 7, 3}.
std::vector<std::int32_t> ContourPreviews::distinctSelectedFaceIds(const Mesh *model)
{
    std::vector<std::int32_t> ids;
    if (!model)
        return ids;
    std::unordered_set<std::int32_t> seen;
    for (int id : model->selectedFaces)
        if (id > 0 && seen.insert(id).second)
            ids.push_back(id);
    if (model->pickedFace > 0 && seen.insert(model->pickedFace).second)
        ids.push_back(model->pickedFace);
    return ids;
}

// Uses thread features only when the model's triangles could be updated and at least one selected
// face is thread-marked; otherwise each face is a group of its own. No selected face gives no
// groups.
std::vector<std::vector<std::int32_t>> ContourPreviews::groupSelectedFacesByThread(Mesh *model)
{
    const std::vector<std::int32_t> ids = distinctSelectedFaceIds(model);
    if (ids.empty())
        return {};
    if (!contourFeatureQueries)
        contourFeatureQueries = std::make_shared<preview::FeatureQueries>();
    if (!contourFeatureQueries->updateMeshWorldTriangles(*model))
        return oneGroupPerId(ids);
    if (std::none_of(ids.begin(), ids.end(),
                     [model](std::int32_t id) { return isThreadMarked(*model, id); }))
        return oneGroupPerId(ids);
    std::vector<std::vector<std::int32_t>> groups;
    // Only this model's features with faces are kept; if none remain, the single-face groups take
    // over so that the selection still gets previews.
    for (const preview::FaceFeature &feature : contourFeatureQueries->threadFeatureList({model}))
        if (feature.model == model && !feature.faces.empty())
            groups.push_back(feature.faces);
    return groups.empty() ? oneGroupPerId(ids) : groups;
}

namespace {

// Runs slice once per face group of a solid model that asks for it, else once; the model's
// face selection is put back however the slices end.
template <typename Slice>
std::vector<Mesh *> sliceByFaceGroups(ContourPreviews &controller, Mesh *model,
                                      preview::FeatureQueries &features, Slice slice)
{
    std::vector<Mesh *> result;
    if (!model)
        return result;
    // A model of any other kind is sliced once with its selection as it stands.
    if (model->kind == MeshKind::FaceSelectable) {
        const std::vector<std::int32_t> ids = ContourPreviews::distinctSelectedFaceIds(model);
        bool threaded = false;
        if (!ids.empty() && features.updateMeshWorldTriangles(*model))
            threaded = std::any_of(ids.begin(), ids.end(),
                                   [model](std::int32_t id) { return isThreadMarked(*model, id); });
        // A single face without a thread needs no split. A single threaded face does go through
        // the grouping, because its thread's group can hold more faces than the one selected.
        if (ids.size() >= 2 || threaded) {
            // Copies, not references: the loop below overwrites both fields on the model itself.
            const std::vector<int> savedSelection = model->selectedFaces;
            const int savedPicked = model->pickedFace;
            // Also runs when an exception leaves the loop; guardedSlice stops only GeometryError,
            // so others can pass through here.
            const auto restore = qScopeGuard([&] {
                model->selectedFaces = savedSelection;
                model->pickedFace = savedPicked;
            });
            // The grouping reads the model's selection, and the range is evaluated once, before
            // the first slice replaces that selection.
            for (const std::vector<std::int32_t> &group :
                 controller.groupSelectedFacesByThread(model)) {
                if (group.empty())
                    continue;
                model->selectedFaces.assign(group.begin(), group.end());
                // The picked face counts as selected too, as in distinctSelectedFaceIds, so
                // leaving the old one would bring a face of another group into this slice.
                model->pickedFace = group.back();
                slice(result);
            }
            return result;
        }
    }
    slice(result);
    return result;
}

// One slice's previews, a failing outline leaving that slice without any.
template <typename Make> void guardedSlice(const char *what, Make make)
{
    // Caught per slice, so a group whose outline fails is logged and the remaining groups still
    // get their previews.
    try {
        make();
    } catch (const GeometryError &e) {
        qCWarning(lcWorkarea) << what << "preview failed:" << e.what();
    }
}

} // namespace

std::vector<Mesh *> ContourPreviews::previewThreadGroupContours(Mesh *model)
{
    if (!contourFeatureQueries)
        contourFeatureQueries = std::make_shared<preview::FeatureQueries>();
    // Prefers the slicer the source hands out and borrows it without owning it; without a source,
    // or when it gives null, a slicer is made for this call.
    AreaSlicer *slicer = areaSlicerSource ? areaSlicerSource() : nullptr;
    // Declared outside the branch so that the slicer lives until every group is sliced; the lambda
    // below uses it through the raw pointer.
    std::unique_ptr<AreaSlicer> own;
    if (!slicer) {
        own = std::make_unique<AreaSlicer>(m_controller.scene());
        slicer = own.get();
    }
    return sliceByFaceGroups(*this, model, *contourFeatureQueries, [&](std::vector<Mesh *> &out) {
        guardedSlice("contour", [&] {
            takePreviews(*m_controller.scene(),
                         slicer->previewContours(slicer->collectModelMeshes(), model), out);
        });
    });
}

// Unlike previewThreadGroupContours, makes a new slicer for each slice and does not ask
// areaSlicerSource.
std::vector<Mesh *> ContourPreviews::previewThreadGroupOutlines(Mesh *model)
{
    if (!contourFeatureQueries)
        contourFeatureQueries = std::make_shared<preview::FeatureQueries>();
    return sliceByFaceGroups(*this, model, *contourFeatureQueries, [&](std::vector<Mesh *> &out) {
        guardedSlice("outline", [&] {
            AreaSlicer slicer(m_controller.scene());
            // No model meshes: the first outline alone.
            takePreviews(*m_controller.scene(), slicer.previewFirstContours({}, model), out);
        });
    });
}

// Passes the whole selection on in one call, without splitting it by face groups or touching the
// models' selected faces. A GeometryError is not caught here but reaches the caller.
std::vector<Mesh *> ContourPreviews::previewSelectionProjectedContour()
{
    std::vector<Mesh *> selection = m_controller.selectedMeshes();
    return m_controller.pathBuilder()->buildProjectedContourMesh(
        selection, glm::vec3(1.0f, 0.0f, 0.0f), false, 0);
}
