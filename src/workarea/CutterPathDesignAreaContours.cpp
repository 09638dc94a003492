// The contours a 3D contour or 3D chamfer operation machines along, made from its chosen
// models or faces before its toolpath is generated, and taken away again.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "SchemeContourPreviewScene.h"
#include "board/internal/SceneNames.h"

#include <preview/SchemeContourPreview.h>
#include <project/PathType.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>
#include <render/primitives/Mesh.h>

#include <QStackedWidget>

#include <algorithm>

namespace {

// QT_TRANSLATE_NOOP only marks the text for the translation files; the lookup happens in tr() at
// the point of use. The context named here has to stay the class name, since that is the context
// tr() searches.
const char *const kErrorTitle = QT_TRANSLATE_NOOP("CutterPathDesignArea", "error");
const char *const kNoMeshSelected = QT_TRANSLATE_NOOP("CutterPathDesignArea", "no mesh selected ");

// Picks answer solid-model faces while the contours are shown; 0 answers any mesh.
constexpr int kFacePickMode = MeshKind::FaceSelectable;
constexpr int kAnyPickMode = 0;

// A selection still queued for rings that go would clear the user's next pick: it is dropped.
void removeRings(DesignAreaController *controller, const std::vector<std::string> &rings)
{
    SchemeContourPreview::advanceGeneration();
    controller->removeMeshesByUuid(rings);
}

// Keeps the order of first appearance. Two solids in the same model group both report that group,
// and it is listed once.
void addOnce(std::vector<std::string> &list, const std::string &id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

// The solid models among the meshes, each once, in order.
std::vector<Mesh *> distinctSolids(const std::vector<Mesh *> &meshes)
{
    // The kind is compared as a whole, not as a bit mask, so a mesh carrying further kind bits is
    // left out. Null entries are skipped, and an input without solids gives an empty list.
    std::vector<Mesh *> solids;
    for (Mesh *mesh : meshes)
        if (mesh && mesh->kind == MeshKind::FaceSelectable &&
            std::find(solids.begin(), solids.end(), mesh) == solids.end())
            solids.push_back(mesh);
    return solids;
}

// The model a solid belongs to: the group it sits in, or the solid itself.
const Mesh *ownerOf(const Mesh *solid)
{
    // Looks one level up only. A solid under a model group or under another solid answers that
    // parent; with no parent, or one of another kind, it answers itself. The solid must not be
    // null.
    const Mesh *parent = solid->parent;
    if (parent && (parent->kind == workarea::scene::kModelGroupKind ||
                   parent->kind == MeshKind::FaceSelectable))
        return parent;
    return solid;
}

// Only 3D contours and 3D chamfers are machined along generated contours.
bool isContourRecord(const Paths *record)
{
    // A null record answers false, which lets both slots below take one without a check of their
    // own.
    return record && (record->getType() == PathType::kContour3D ||
                      record->getType() == PathType::kChamfer3D);
}

} // namespace

// Replaces the user's selection with the given models and returns what the controller then holds
// as selected. The selection stays that way afterwards, also when the contours are built.
std::vector<Mesh *> CutterPathDesignArea::contourSources(const std::vector<std::string> &ids)
{
    DesignAreaController *controller = DesignAreaController::instance();
    controller->selectMeshesByUuid(ids);
    std::vector<Mesh *> sources = controller->selectedMeshes();
    // The user is told here, so callers simply return on an empty list.
    if (sources.empty())
        tellUser(tr(kErrorTitle), tr(kNoMeshSelected));
    return sources;
}

// Makes the contours solid by solid and returns their ids in that order. Owners are added to the
// list passed in, which is not emptied first; the callers use it to deactivate the models.
std::vector<std::string> CutterPathDesignArea::buildFaceContours(const std::vector<Mesh *> &sources,
                                                                 bool chamfer,
                                                                 std::vector<std::string> &owners)
{
    DesignAreaController *controller = DesignAreaController::instance();
    std::vector<std::string> contours;
    for (Mesh *solid : distinctSolids(sources)) {
        // A choice that lost its faces still shows them highlighted: those are the ones.
        if (solid->selectedFaces.empty()) {
            // The list of faces wins over the single face, and its last entry becomes the picked
            // one: secondFaces {4, 7} gives selectedFaces {4, 7} and pickedFace 7.
            if (!solid->secondFaces.empty()) {
                solid->selectedFaces = solid->secondFaces;
                solid->pickedFace = solid->secondFaces.back();
            } else if (solid->secondFace > 0) {
                // Zero or less counts as no face. A solid with neither source keeps an empty
                // selection and is still handed to the preview.
                solid->selectedFaces = {solid->secondFace};
                solid->pickedFace = solid->secondFace;
            }
        }
        const std::vector<Mesh *> made =
            chamfer ? controller->contourPreviews().previewThreadGroupOutlines(solid)
                    : controller->contourPreviews().previewThreadGroupContours(solid);
        for (const std::string &name : workarea::scene::idsOf(made))
            contours.push_back(name);
        // The owner is recorded even when the solid yielded no contour.
        addOnce(owners, ownerOf(solid)->id);
    }
    return contours;
}

// Keeps to one order: select the sources, remove the old rings, build new ones, then deactivate
// the models. Removal has to read the record's ids before new ones replace them.
void CutterPathDesignArea::sltGenerateContour(Paths *pPathInfo)
{
    if (!isContourRecord(pPathInfo))
        return;
    DesignAreaController *controller = DesignAreaController::instance();
    if (auto *contour = dynamic_cast<Contour3DPath *>(pPathInfo)) {
        const int mode = contour->getChooseType();
        // Mode 2 chooses among contours already made.
        if (mode != 0 && mode != 1)
            return;
        const std::vector<Mesh *> sources = contourSources(contour->getModelMeshIds());
        // Leaving before the removal keeps the earlier contours and their ids when none of the
        // models can be selected.
        if (sources.empty())
            return;
        // Contours made before are replaced, not left behind unnamed.
        removeRings(controller, contour->getContourMeshIds());
        std::vector<std::string> contours;
        if (mode == 1) {
            std::vector<std::string> owners;
            contours = buildFaceContours(sources, false, owners);
            contour->setContourMeshIds(contours);
            controller->setMeshesActive(owners, false);
        } else {
            // Mode 0 hands over the record itself together with the list; the list is read below
            // only to decide whether picking changes.
            SchemeContourPreview::generateContourPreview(contour, controller, sources, contours);
            if (!contour->keepModelOpaque)
                controller->setMeshesActive(contour->getModelMeshIds(), false);
        }
        // Without new contours the pick mode stays as it was.
        if (!contours.empty())
            controller->setSceneViewMode(kFacePickMode);
        return;
    }
    auto *chamfer = dynamic_cast<Chamfer3DPath *>(pPathInfo);
    // The check at the top goes by getType(), this one by the class; a record must pass both
    // before anything is changed.
    if (!chamfer)
        return;
    const std::vector<Mesh *> sources = contourSources(chamfer->getModelMeshIds());
    if (sources.empty())
        return;
    removeRings(controller, chamfer->getContourMeshIds());
    // With selectModel set, the projected contour is requested without passing any sources, unlike
    // the face contours in the other branch.
    if (chamfer->selectModel) {
        chamfer->setContourMeshIds(workarea::scene::idsOf(
            controller->contourPreviews().previewSelectionProjectedContour()));
        controller->setMeshesActive(chamfer->getModelMeshIds(), false);
    } else {
        std::vector<std::string> owners;
        chamfer->setContourMeshIds(buildFaceContours(sources, true, owners));
        controller->setMeshesActive(owners, false);
    }
    controller->setSceneViewMode(kFacePickMode);
}

// Undoes sltGenerateContour: models active again, rings gone, ids emptied, any mesh pickable. The
// rings go before the ids are emptied, because the ids are the only handle on them here; the other
// way round they would stay in the scene.
void CutterPathDesignArea::sltClearContour(Paths *pPathInfo)
{
    if (!isContourRecord(pPathInfo))
        return;
    DesignAreaController *controller = DesignAreaController::instance();
    controller->setContourModelsActive(pPathInfo, true);
    if (auto *contour = dynamic_cast<Contour3DPath *>(pPathInfo)) {
        removeRings(controller, contour->getContourMeshIds());
        contour->setContourMeshIds({});
    } else if (auto *chamfer = dynamic_cast<Chamfer3DPath *>(pPathInfo)) {
        removeRings(controller, chamfer->getContourMeshIds());
        chamfer->setContourMeshIds({});
    }
    controller->setSceneViewMode(kAnyPickMode);
}

void CutterPathDesignArea::clearSchemeContourPreviews()
{
    // Starts false on every call and is not read afterwards.
    bool secondChoose = false;
    SchemeContourPreview::clearSchemeContourPreviews(m_sidePanel, DesignAreaController::instance(),
                                                     m_vecSavedSelection, m_bChoosingObj,
                                                     secondChoose);
}
