// The page's side of choosing an operation's objects in the 3D view: the picking mode each
// choice puts the scene in, the lock of the edit menus while it runs, the faces kept in the
// record, and the highlight of the active operation's objects.

#include "CutterPathDesignArea.h"
#include "board/internal/SceneNames.h"

#include "DesignAreaController.h"
#include "internal/Log.h"

#include <operations/KnifePathControl.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>
#include <selection/ChooseObjBtnWgt.h>

#include <geometry/features/FaceChoice.h>
#include <render/primitives/Mesh.h>
#include <render/scene/FeatureCounts.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>

#include <QStackedWidget>

#include <algorithm>
#include <map>

namespace {

// A missing record gives -1. Code below uses the record straight after a type test, without a null
// check of its own, so -1 must stay a value that matches no operation type.
int typeOf(const Paths *record)
{
    return record ? record->getType() : -1;
}

// Records of these types carry a map from mesh id to chosen faces. Starting a choice copies that
// map onto the meshes, and ending one writes it back, so a type left out here has its faces
// neither restored nor stored by those two steps.
bool isFaceRecordType(int type)
{
    return type == PathType::kPocket3D || type == PathType::kContour3D ||
           type == PathType::kDrill3D || type == PathType::kRotationRelief ||
           type == PathType::kThread3D || type == PathType::kChamfer3D;
}

bool isContourOrChamfer(int type)
{
    return type == PathType::kContour3D || type == PathType::kChamfer3D;
}

// Accepts null, so the result of a scene lookup can be passed straight in. The picked-face fields
// are touched here just for meshes that pass this test.
bool isSolidModel(const Mesh *mesh)
{
    return mesh && mesh->kind == MeshKind::FaceSelectable;
}

// Contour3DPath and Chamfer3DPath are each tried by cast. A null record or another type fails both
// casts and gives an empty list, so loops over the result simply do nothing.
std::vector<std::string> contourIdsOf(Paths *record)
{
    if (auto *c = dynamic_cast<Contour3DPath *>(record))
        return c->getContourMeshIds();
    if (auto *c = dynamic_cast<Chamfer3DPath *>(record))
        return c->getContourMeshIds();
    return {};
}

std::vector<std::string> modelIdsOf(Paths *record)
{
    if (auto *c = dynamic_cast<Contour3DPath *>(record))
        return c->getModelMeshIds();
    if (auto *c = dynamic_cast<Chamfer3DPath *>(record))
        return c->getModelMeshIds();
    return {};
}

// Other record types report 0. The highlight compares the result with 1 to decide whether a
// contour record was chosen by faces.
int chooseTypeOf(const Paths *record)
{
    if (auto *c = dynamic_cast<const Contour3DPath *>(record))
        return c->getChooseType();
    if (auto *c = dynamic_cast<const Chamfer3DPath *>(record))
        return c->getChooseType();
    return 0;
}

void setChooseTypeOf(Paths *record, int type)
{
    if (auto *contour = dynamic_cast<Contour3DPath *>(record))
        contour->setChooseType(type);
    else if (auto *chamfer = dynamic_cast<Chamfer3DPath *>(record))
        chamfer->setChooseType(type);
}

void setContourMeshesVisible(Paths *record, bool visible)
{
    DesignAreaController *c = DesignAreaController::instance();
    for (const std::string &id : contourIdsOf(record))
        c->setMeshDisplayMode(id, visible, 0);
}

} // namespace

bool CutterPathDesignArea::operationsListShown() const
{
    return m_sidePanel && m_sidePanel->currentWidget() == m_pathControl;
}

void CutterPathDesignArea::connectChooseSignals()
{
    // Match settings go in before the choice starts and are reset before it is ended, cleared or
    // closed, so each slot runs with the settings already in their new state.
    connect(m_pathControl, &KnifePathControl::sigStartChooseObj, this,
            [this](const std::vector<std::string> &ids, QWidget *widget, int type) {
                ChooseObjBtnWgt::applyMatchSettings(m_project, widget, type, 1);
                sltStartChooseObj(ids, widget, type);
            });
    connect(m_pathControl, &KnifePathControl::sigEndChooseObj, this, [this](bool contour) {
        ChooseObjBtnWgt::resetMatchSettings();
        sltEndChooseObj(contour);
    });
    connect(m_pathControl, &KnifePathControl::sigClearChooseObj, this, [this] {
        ChooseObjBtnWgt::resetMatchSettings();
        sltClearChooseObj();
    });
    connect(m_pathControl, &KnifePathControl::sigCloseChooseDlg, this, [this](Paths *record) {
        ChooseObjBtnWgt::resetMatchSettings();
        sltCloseChooseDlg(record);
    });
    connect(m_pathControl, &KnifePathControl::sigActivePathChanged, this,
            &CutterPathDesignArea::sltActivePathMeshHighlight);
    // A contour or chamfer chooser makes and clears its operation's contours in the view.
    connect(m_pathControl, &KnifePathControl::sigGenerateContour, this,
            &CutterPathDesignArea::sltGenerateContour);
    connect(m_pathControl, &KnifePathControl::sigClearContour, this,
            &CutterPathDesignArea::sltClearContour);
    // The picks of a running choice go to its chooser as they change. The view announces a
    // pick before the scene takes it as its selection, so the picks are read once it has.
    const std::weak_ptr<int> alive = m_hubGuard;
    // The lambda holds a weak pointer to m_hubGuard and tests it before reading any member,
    // because this subscription is not given the page as its context the way the Qt connections
    // above are.
    Sigs::instance()->selectMeshes.connect([this, alive](const Sigs::MeshList &) {
        if (alive.expired() || !m_bChoosingObj)
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested a second time because the choice can end between the posting of this call
                // and its run; a late pick must not reach a chooser whose choice is over.
                if (!m_bChoosingObj || m_bSuppressGroupExpand)
                    return;
                // Widening comes first, so what is delivered is the selection with whole groups in
                // it and not the single mesh that was clicked.
                widenPicksToGroups();
                deliverCurrentPicks();
            },
            Qt::QueuedConnection);
    });
}

// With a face map given, features are counted from that map; with null they are counted from the
// faces now picked on the selected meshes. The record comes from the chooser if it has one,
// otherwise from the project's current path.
int CutterPathDesignArea::chosenObjectCount(const FaceSelectionMap *faces) const
{
    DesignAreaController *c = DesignAreaController::instance();
    std::map<const Mesh *, std::vector<Mesh *>> groups;
    int count = 0;
    c->selectedObjectCount(groups, count);
    Paths *record = m_pCurChooseBtn && m_pCurChooseBtn->pathInfo() ? m_pCurChooseBtn->pathInfo()
                                                                   : m_project.currentPath();
    const int mode = ChooseObjBtnWgt::featureMatchMode(m_pCurChooseBtn.data(), record);
    // Without feature matching and without an active feature pick, each selected object counts as
    // itself, so the plain count is the answer.
    if (mode == 0 && !c->scene()->featureCache.isPickActive())
        return count;
    // Faces, holes and thread walls count as the machining objects they make up.
    const std::vector<Mesh *> selected = c->selectedMeshes();
    features::FaceIdSet set;
    if (faces) {
        set = *faces;
    } else {
        // Meshes without picked faces get no entry in the set, so a present entry has at least one
        // face id.
        for (const Mesh *mesh : selected)
            if (isSolidModel(mesh))
                if (std::vector<std::int32_t> ids = selectedFaceIdsOf(mesh); !ids.empty())
                    set[mesh->id] = std::move(ids);
    }
    return countSelectedFeatures(c->scene(), static_cast<ChooserCountKind>(mode), selected, set,
                                 count, record ? record->getSelectObjCount() : 0);
}

// The flag does more than mark a state: while it is set, picks are delivered to the chooser and
// sltActivePathMeshHighlight returns at once. Code that ends a choice must therefore clear it
// before asking for the highlight.
void CutterPathDesignArea::setChoosing(bool choosing)
{
    m_bChoosingObj = choosing;
    // Clicks add to the selection while choosing: the choice reads the selection as it grows.
    DesignAreaController::instance()->setRenderOption(choosing ? 1 : 0);
}

// Compares the scene's selection with m_vecSavedSelection to find what the last click changed,
// toggles the whole group of each changed mesh, then selects the result. It applies to choosers in
// 2D feature mode and leaves other choices alone.
void CutterPathDesignArea::widenPicksToGroups()
{
    if (!m_pCurChooseBtn || !m_pCurChooseBtn->is2DFeatureMode())
        return;
    DesignAreaController *c = DesignAreaController::instance();
    const std::vector<Mesh *> picked = c->selectedMeshes();
    const ChoiceCandidates &choice = c->choice();
    // With no matching in force the picks stand as they are, but they are still saved, so that if
    // matching applies to a later click it is compared with the present selection and not an
    // outdated one.
    if (choice.chooseCandidateKind == 0 || !m_pCurChooseBtn->matchesSameDiameter2D()) {
        m_vecSavedSelection = workarea::scene::idsOf(picked);
        return;
    }
    // What the click changed against the choice before it: the meshes it added, then those
    // it took out. Saved meshes that left the scene are dropped.
    std::vector<Mesh *> chosen;
    for (const std::string &id : m_vecSavedSelection)
        if (Mesh *mesh = c->scene()->findMeshRecursive(id))
            chosen.push_back(mesh);
    const auto holds = [](const std::vector<Mesh *> &list, const Mesh *mesh) {
        return std::find(list.begin(), list.end(), mesh) != list.end();
    };
    // A copy is needed because the loop below keeps replacing the chosen list, while the final
    // filter has to know what was chosen before the click.
    const std::vector<Mesh *> before = chosen;
    // Example: with A and B saved and B and C now picked, C is found as added and A as taken out,
    // so the list becomes C, A. B is in both and its group is not touched on its account.
    std::vector<Mesh *> toggled;
    for (Mesh *mesh : picked)
        if (!holds(chosen, mesh))
            toggled.push_back(mesh);
    for (Mesh *mesh : chosen)
        if (!holds(picked, mesh))
            toggled.push_back(mesh);
    // Each group toggles once, however many of its members the click touched.
    std::vector<const Mesh *> groupsDone;
    for (Mesh *mesh : toggled) {
        const std::vector<Mesh *> group = choice.candidateGroupOf(mesh);
        // The first member stands for the group. If one drag adds two circles of the same group,
        // the second finds this key already done and is skipped; otherwise it would toggle the
        // group back. A mesh without a group is its own key.
        const Mesh *key = group.empty() ? mesh : group.front();
        if (std::find(groupsDone.begin(), groupsDone.end(), key) != groupsDone.end())
            continue;
        groupsDone.push_back(key);
        chosen = choice.toggleCandidateGroup({mesh}, std::move(chosen), true);
    }
    // The groups were gathered when the choice began: only members still among the scene's
    // outlines (or chosen before, or picked just now) are chosen.
    std::vector<Mesh *> live = choice.candidateOutlines();
    live.insert(live.end(), before.begin(), before.end());
    live.insert(live.end(), picked.begin(), picked.end());
    std::vector<std::string> ids;
    for (Mesh *mesh : chosen)
        if (holds(live, mesh))
            ids.push_back(mesh->id);
    // Saved before the new selection is made: if that selection is announced as a pick in turn, it
    // is compared with the widened list, and the groups just added do not count as a fresh change.
    m_vecSavedSelection = ids;
    if (ids != workarea::scene::idsOf(picked))
        c->selectMeshesByUuid(ids);
}

// Reports an interim state: the end flag is false, so the chooser stays current and further picks
// can follow.
void CutterPathDesignArea::deliverCurrentPicks()
{
    const std::vector<std::string> ids = workarea::scene::idsOf(DesignAreaController::instance()->selectedMeshes());
    deliverChosenObjects(ids, chosenObjectCount(), false);
}

void CutterPathDesignArea::chooseImportedModel()
{
    DesignAreaController *c = DesignAreaController::instance();
    const ProjectData &project = m_project.projectData();
    // Takes the last model in the project's list. If the list is empty or its last entry is null,
    // nothing new is selected and the present selection is delivered as the result.
    if (!project.lst3DModels.empty() && project.lst3DModels.back())
        c->selectGraphicsMeshes(*project.lst3DModels.back());
    const std::vector<std::string> ids = workarea::scene::idsOf(c->selectedMeshes());
    deliverChosenObjects(ids, chosenObjectCount(), true);
}

// Routes a result. The chooser gets it first; if it was active in a pop-up, delivery stops there.
// Otherwise the operations list gets it when shown, or else the scheme page through its callback.
void CutterPathDesignArea::deliverChosenObjects(const std::vector<std::string> &lstObjID,
                                                int nCount, bool bEnd)
{
    if (m_pCurChooseBtn) {
        // Read before the hand-over, so the routing below follows the state in which the result
        // arrived even if setChooseObjList changes it.
        const bool inPopup = m_pCurChooseBtn->isChooseActive();
        m_pCurChooseBtn->setChooseObjList(lstObjID, nCount, bEnd);
        // An ended choice outside a pop-up lets go of its chooser here, which is also why the
        // scheme page's last argument is true for it. A pop-up's chooser stays current, since the
        // pop-up can still act on the result.
        if (bEnd && !inPopup)
            m_pCurChooseBtn = nullptr;
        if (inPopup)
            return;
    }
    if (operationsListShown())
        m_pathControl->setChosenObjects(lstObjID, nCount, bEnd);
    else if (schemePageChosenObjects)
        schemePageChosenObjects(lstObjID, nCount, bEnd, !m_pCurChooseBtn);
}

// Type -1 shows a contour or chamfer record's stored objects again without running a choice. The
// other types start one: 0 picks whole objects, and 2 works on the record's contours. The order
// inside matters: lock, picking mode, old faces cleared, given objects selected, stored faces put
// back.
void CutterPathDesignArea::sltStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                                             int emChooseType)
{
    DesignAreaController *c = DesignAreaController::instance();
    ProjectManager *manager = &m_project;
    // A widget of another class gives null; the choice still runs, and its results then go to the
    // page instead of a chooser.
    m_pCurChooseBtn = qobject_cast<ChooseObjBtnWgt *>(widget);
    // The previous chooser's connection goes first. Otherwise its later destruction could abandon
    // this choice, above all when the new one has no chooser to compare with.
    disconnect(m_chooserGone);
    if (m_pCurChooseBtn)
        m_chooserGone = connect(m_pCurChooseBtn, &QObject::destroyed, this,
                                [this](QObject *gone) { abandonChoice(gone); });
    const bool group = m_pCurChooseBtn && m_pCurChooseBtn->is2DFeatureMode();
    // A pick of a 2D feature chooser stands for its group: circles of one diameter (thread,
    // drilling) or outlines of one size (pocket).
    c->choice().buildChooseCandidates(group ? m_pCurChooseBtn->controllerSelectMode() : 0);

    // The chooser's own record wins and is made the current path. This is needed because
    // sltEndChooseObj stores the chosen faces in the current path, not in a record remembered from
    // here.
    Paths *record = m_pCurChooseBtn ? m_pCurChooseBtn->pathInfo() : nullptr;
    if (record)
        manager->setCurrentPath(record);
    else
        record = manager->currentPath();
    const int type = typeOf(record);
    enterChooseMode(record);

    if (emChooseType == -1) {
        if (!isContourOrChamfer(type))
            return;
        m_vecSavedSelection.clear();
        setChoosing(false);
        m_bSuppressGroupExpand = false;
        const std::vector<std::string> selected = record->getSelectedMeshes();
        if (selected.empty())
            return;
        // The cast is null for a chamfer record, so the second argument is then false.
        auto *contour = dynamic_cast<Contour3DPath *>(record);
        c->applyPathInfo(record, contour && contour->keepModelOpaque);
        for (const std::string &id : selected)
            c->setMeshDisplayMode(id, true, 0);
        c->selectMeshesByUuid(selected);
        // Contours outside the stored selection are hidden. With contours a, b, c and only b
        // stored, b stays shown while a and c disappear.
        for (const std::string &id : contourIdsOf(record))
            if (std::find(selected.begin(), selected.end(), id) == selected.end())
                c->setMeshDisplayMode(id, false, 0);
        return;
    }

    setChoosing(true);
    const auto selectGiven = [&] {
        m_bSuppressGroupExpand = group;
        c->selectMeshesByUuid(lstObjID);
        m_bSuppressGroupExpand = false;
    };
    if (emChooseType == 2)
        selectGiven();

    if (record) {
        // Every start goes back to view mode 0 first, so a mode left from a contour choice cannot
        // carry over into another kind.
        c->setSceneViewMode(0);
        const auto showContours = [&] {
            c->setSceneViewFlags(false, false);
            c->setSceneViewMode(MeshKind::FaceSelectable);
            if (!contourIdsOf(record).empty()) {
                c->applyPathInfo(record, false);
                setContourMeshesVisible(record, true);
            }
        };
        switch (type) {
        case PathType::kPocket3D:
            // The first flag decides between picking whole meshes and picking faces. A pocket
            // picks whole meshes for every type but 1, which picks faces.
            c->setSceneViewFlags(emChooseType != 1, false);
            break;
        case PathType::kContour3D:
        case PathType::kChamfer3D:
            // Kept in the record because sltActivePathMeshHighlight reads it later to choose how a
            // contour record's objects are shown.
            setChooseTypeOf(record, emChooseType);
            if (emChooseType == 2) {
                showContours();
            } else {
                c->setSceneViewFlags(emChooseType == 0, false);
                if (auto *contour = dynamic_cast<Contour3DPath *>(record))
                    contour->selectModel = emChooseType == 0;
                else if (auto *chamfer = dynamic_cast<Chamfer3DPath *>(record))
                    chamfer->alreadyChamfer = emChooseType == 0;
            }
            break;
        case PathType::kDrill3D:
        case PathType::kThread3D:
            // Drilling and threads pick faces whatever type was asked for.
            c->setSceneViewFlags(false, false);
            break;
        default:
            c->setSceneViewFlags(true, false);
            break;
        }
    }

    if (emChooseType == 0) {
        // A fresh whole-object choice starts from the objects, not from faces picked before.
        for (const std::string &id : lstObjID) {
            Mesh *mesh = c->scene()->findMeshRecursive(id);
            if (!mesh)
                continue;
            // Walks the whole subtree with a stack of its own, so meshes nested at any depth lose
            // their selected flag, not just the ones named in the list.
            std::vector<Mesh *> stack{mesh};
            while (!stack.empty()) {
                Mesh *m = stack.back();
                stack.pop_back();
                m->selected = false;
                if (isSolidModel(m)) {
                    m->pickedFace = -1;
                    m->selectedFaces.clear();
                }
                for (Mesh *child : m->children)
                    stack.push_back(child);
            }
        }
    }
    // Has to follow the reset above, which also clears the selected flag of these very meshes;
    // selecting them earlier would leave them unselected. Contour choices skip that reset and were
    // selected before the view changed.
    if (emChooseType != 2)
        selectGiven();

    Paths *current = manager->currentPath();
    if (isFaceRecordType(typeOf(current))) {
        const FaceSelectionMap faces = current->getStepMeshFaceSelectionMap();
        for (Mesh *mesh : c->selectedMeshes()) {
            if (!isSolidModel(mesh))
                continue;
            // A record with no stored faces drops just the second set and leaves the picked faces
            // alone. Once the record has faces, a selected mesh missing from the map loses both
            // sets.
            if (faces.empty()) {
                mesh->secondFaces.clear();
                mesh->secondFace = -1;
                continue;
            }
            const auto it = faces.find(mesh->id);
            if (it != faces.end() && !it->second.empty()) {
                // The last id is taken as the current face: stored faces 4 and 9 give both lists
                // 4, 9 and both single fields 9.
                mesh->selectedFaces = it->second;
                mesh->secondFaces = it->second;
                mesh->pickedFace = it->second.back();
                mesh->secondFace = it->second.back();
            } else {
                mesh->selectedFaces.clear();
                mesh->secondFaces.clear();
                mesh->pickedFace = -1;
                mesh->secondFace = -1;
            }
        }
    }
    // Gives widenPicksToGroups its starting point. Without it the objects given at the start would
    // look newly added at the first click, and their groups would be toggled.
    if (group)
        m_vecSavedSelection = workarea::scene::idsOf(c->selectedMeshes());
    qCDebug(lcWorkarea) << "Object choice started, type" << emChooseType << "record type" << type;
}

void CutterPathDesignArea::sltEndChooseObj(bool bContour)
{
    DesignAreaController *c = DesignAreaController::instance();
    // Comes first so that picks still queued are ignored and the highlight further down is not
    // refused.
    setChoosing(false);
    const std::vector<Mesh *> selected = c->selectedMeshes();
    const std::vector<std::string> ids = workarea::scene::idsOf(selected);
    // Counted before the candidates are cleared, while the chooser is still set; delivery below
    // may let go of it.
    int count = chosenObjectCount();
    if (m_pCurChooseBtn && m_pCurChooseBtn->is2DFeatureMode()) {
        c->choice().clearChooseCandidates();
        m_vecSavedSelection.clear();
    }

    Paths *current = m_project.currentPath();
    const int type = typeOf(current);
    if (!bContour && isFaceRecordType(type)) {
        FaceSelectionMap faces;
        for (const Mesh *mesh : selected) {
            if (!isSolidModel(mesh))
                continue;
            std::vector<int> list =
                features::selectedFaceIds(mesh->selectedFaces, mesh->pickedFace);
            if (!list.empty())
                faces[mesh->id] = std::move(list);
        }
        // Written even when the map is empty, so that faces from an earlier choice do not remain
        // in the record.
        current->setStepMeshFaceSelectionMap(faces);
        // The first count read the faces from the meshes; this one uses exactly the map that was
        // stored.
        if (!faces.empty())
            count = chosenObjectCount(&faces);
    }

    // A pop-up hands its result to its record only after this end: the record's own
    // highlight follows once it has.
    const bool fromPopup = m_pCurChooseBtn && m_pCurChooseBtn->isChooseActive();
    deliverChosenObjects(ids, count, true);

    if (bContour && isContourOrChamfer(type)) {
        setContourMeshesVisible(current, false);
        for (const std::string &id : current->getSelectedMeshes())
            c->setMeshDisplayMode(id, false, 0);
        c->applyPathInfo(current, true);
    } else if (!bContour && (type == PathType::kPocket3D || type == PathType::kDrill3D ||
                             type == PathType::kThread3D)) {
        // Makes the second face set match the final picks, as the start of a choice does when it
        // restores stored faces.
        for (Mesh *mesh : selected) {
            if (!isSolidModel(mesh))
                continue;
            mesh->secondFaces = mesh->selectedFaces;
            mesh->secondFace = mesh->pickedFace;
        }
    }
    // Returns to whole-mesh picking before the highlight, which remembers the picking flag it
    // finds and puts that same value back.
    c->setSceneViewFlags(true, false);
    c->setSceneViewMode(0);
    sltActivePathMeshHighlight(current);
    leaveChooseMode(true);
    if (fromPopup)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // By the time this runs a new choice may have begun, and its selection must not be
                // replaced. The current path is read afresh for the same reason.
                if (!m_bChoosingObj)
                    sltActivePathMeshHighlight(m_project.currentPath());
            },
            Qt::QueuedConnection);
}

// Empties both the record's face map and the chooser's list, and ends the running choice by
// delivering an empty result with the end flag set.
void CutterPathDesignArea::sltClearChooseObj()
{
    DesignAreaController *c = DesignAreaController::instance();
    Paths *current = m_project.currentPath();
    if (current)
        current->setStepMeshFaceSelectionMap({});
    for (Mesh *mesh : c->selectedMeshes()) {
        if (isSolidModel(mesh)) {
            mesh->secondFaces.clear();
            mesh->secondFace = -1;
        }
    }
    c->clearSelectionHighlight();
    setChoosing(false);
    c->choice().clearChooseCandidates();
    m_vecSavedSelection.clear();
    deliverChosenObjects({}, 0, true);
    c->setSceneViewFlags(true, false);
    sltActivePathMeshHighlight(current);
    // Delivery keeps the chooser just when it is active in a pop-up. The menus then stay locked,
    // because the pop-up is still open for another choice.
    if (!m_pCurChooseBtn)
        leaveChooseMode(true);
}

void CutterPathDesignArea::sltCloseChooseDlg(Paths *record)
{
    if (!record) {
        ChooseObjBtnWgt::resetMatchSettings();
        return;
    }
    DesignAreaController *c = DesignAreaController::instance();
    if (isContourOrChamfer(typeOf(record)))
        setContourMeshesVisible(record, false);
    c->applyPathInfo(record, true);
    c->setSceneViewFlags(true, false);
    c->setSceneViewMode(0);
    c->clearSelectionHighlight();
    // Only a chooser working on this same record is released; closing one record's dialog leaves
    // another record's chooser in place.
    if (m_pCurChooseBtn && m_pCurChooseBtn->pathInfo() == record) {
        m_pCurChooseBtn = nullptr;
        setChoosing(false);
    }
    leaveChooseMode(true);
}

void CutterPathDesignArea::cancelChooseObj()
{
    // Nothing is done for a chooser that is neither choosing nor open, so this can be called at
    // any time.
    if (!m_pCurChooseBtn || !(m_bChoosingObj || m_pCurChooseBtn->isChooseActive()))
        return;
    // A guarded copy, because closing can reset m_pCurChooseBtn or even destroy the chooser; the
    // copy turns null in the second case and is tested before its button is updated.
    QPointer<ChooseObjBtnWgt> chooser = m_pCurChooseBtn;
    // Closing ends the chooser's choice, which may come back here through sltEndChooseObj.
    chooser->closeChoose();
    if (chooser)
        chooser->updateButtonStyle(chooser->chosenCount(), false, true);
    // Closing may have done these steps already. Repeating them does no harm, as leaveChooseMode
    // returns at once when the menus are not locked.
    setChoosing(false);
    m_pCurChooseBtn = nullptr;
    leaveChooseMode(true);
}

// The pointer is used for comparison alone: when destroyed is emitted the chooser's own class part
// is already gone, so none of its methods may be called. A guard that is already null counts as a
// match.
void CutterPathDesignArea::abandonChoice(QObject *gone)
{
    // Its chooser went with its card (the list was rebuilt): nothing can end the choice now.
    // The guard itself is left alone: it lets go of the chooser as its destruction ends.
    if (m_pCurChooseBtn && static_cast<QObject *>(m_pCurChooseBtn.data()) != gone)
        return;
    if (!m_bChoosingObj && !m_bMenuLocked)
        return;
    DesignAreaController *c = DesignAreaController::instance();
    setChoosing(false);
    c->choice().clearChooseCandidates();
    m_vecSavedSelection.clear();
    c->setSceneViewFlags(true, false);
    c->setSceneViewMode(0);
    leaveChooseMode(true);
}

void CutterPathDesignArea::endObjectChoice()
{
    cancelChooseObj();
}

// The highlight writes face ids straight into the meshes, so they are taken back mesh by mesh from
// the map kept when it was made. Meshes that have since left the scene are skipped.
void CutterPathDesignArea::clearPathHighlight()
{
    DesignAreaController *c = DesignAreaController::instance();
    for (const auto &entry : m_highlightFaces) {
        Mesh *mesh = c->scene()->findMeshRecursive(entry.first);
        if (isSolidModel(mesh)) {
            mesh->pickedFace = -1;
            mesh->selectedFaces.clear();
        }
    }
    c->clearSelectionHighlight();
    m_highlightIds.clear();
    m_highlightFaces.clear();
    m_strHighlightPathId.clear();
}

void CutterPathDesignArea::sltActivePathMeshHighlight(Paths *path)
{
    if (m_bChoosingObj)
        return;
    // Runs before the null test, so passing no path is the way to switch the old highlight off.
    clearPathHighlight();
    if (!path)
        return;
    const int type = typeOf(path);
    std::vector<std::string> ids;
    FaceSelectionMap faces;
    if (isContourOrChamfer(type)) {
        // For these types the highlight shows the models, not the contours, which are kept in a
        // separate list.
        ids = modelIdsOf(path);
        faces = path->getStepMeshFaceSelectionMap();
    } else {
        ids = path->getSelectedMeshes();
        if (type == PathType::kPocket3D || type == PathType::kDrill3D ||
            type == PathType::kRotationRelief || type == PathType::kThread3D)
            faces = path->getStepMeshFaceSelectionMap();
    }
    // Face entries can stand in for a missing object list: faces 3 and 7 stored for mesh m1 and no
    // ids make m1 the highlighted mesh, with 7 as its picked face.
    if (ids.empty())
        for (const auto &entry : faces)
            ids.push_back(entry.first);
    if (ids.empty())
        return;

    DesignAreaController *c = DesignAreaController::instance();
    Scene *scene = c->scene();
    const bool facePicking = !faces.empty() || type == PathType::kPocket3D ||
                             type == PathType::kDrill3D || type == PathType::kThread3D ||
                             type == PathType::kChamfer3D ||
                             (type == PathType::kContour3D && chooseTypeOf(path) == 1);
    // Kept so that the face mode needed while selecting lasts just for this call and the view's
    // picking is afterwards as it was found.
    const bool wasWhole = scene->pickWholeMeshes;
    if (facePicking)
        c->setSceneViewFlags(false, false);
    c->selectMeshesByUuid(ids);
    for (Mesh *mesh : c->selectedMeshes()) {
        if (!isSolidModel(mesh))
            continue;
        const auto it = faces.find(mesh->id);
        if (it == faces.end() || it->second.empty())
            continue;
        mesh->selectedFaces = it->second;
        mesh->pickedFace = it->second.back();
    }
    if (facePicking)
        c->setSceneViewFlags(wasWhole, false);
    // Remembered for clearPathHighlight, which needs the face map to undo exactly what was set
    // here.
    m_highlightIds = ids;
    m_highlightFaces = faces;
    m_strHighlightPathId = path->getId();
}
