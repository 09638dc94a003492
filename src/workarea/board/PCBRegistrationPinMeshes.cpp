/*
 * Keeps two sets of circle meshes in step with the pin positions. The static state holds ids and
 * the last sizes used, and each mesh is looked up in the scene when it is needed. Preview circles
 * are resized and moved in place, and spare ones are hidden for later use. Machining circles are
 * kept as a set or made anew as a set, after which the positions' geometry references are written
 * again.
 */
#include "PCBRegistrationPinMeshes.h"

#include "internal/PCBDerivedGraphics.h"

#include <project/ProjectManager.h>
#include <render/primitives/CircleGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/PCBRegistrationPinLineMaterial.h>
#include <render/scene/Scene.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kSame = 1e-9;
const char *const kPinColour = "#FF00D9";

// machiningIds and machiningCentres run in parallel: entry i of both belongs to the same mesh, so
// they must grow and be cleared together. A size of NaN means that nothing has been made yet.
struct PinMeshes
{
    std::vector<std::string> previewIds;
    double previewDiameter = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::string> machiningIds;
    std::vector<std::pair<double, double>> machiningCentres;
    double machiningDiameter = std::numeric_limits<double>::quiet_NaN();
    double machiningHeight = std::numeric_limits<double>::quiet_NaN();
};

PinMeshes &state()
{
    static PinMeshes meshes;
    return meshes;
}

// NaN and infinity equal nothing here, not even themselves, so a size that was never set always
// counts as changed.
bool same(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) <= kSame;
}

// A circle drawn at a fixed width on screen, in front of the board, solid (state 1).
Mesh *makePinCircle(const glm::vec2 &centre, double diameter, double z, const std::string &name)
{
    auto *circle = new CircleGeometry(centre.x, centre.y, static_cast<float>(diameter / 2.0));
    circle->setCircle(centre, static_cast<float>(diameter / 2.0), static_cast<float>(z));
    auto *mesh = new Mesh(circle, nullptr, MeshKind::Shape);
    mesh->material = new PCBRegistrationPinLineMaterial(parseRgbColor(QLatin1String(kPinColour)));
    mesh->name = name;
    mesh->pickable = false;
    mesh->setState(1, false);
    return mesh;
}

// Both lists hold bare pointers. A mesh has to leave them before it is freed, or they would keep a
// dangling entry, and before it is hidden, or it would stay selected unseen.
void leaveSelection(Scene &scene, Mesh *mesh)
{
    for (std::vector<Mesh *> *list : {&scene.selection, &scene.hoverExcluded})
        list->erase(std::remove(list->begin(), list->end(), mesh), list->end());
}

void removeFromScene(Scene *scene, const std::string &id)
{
    Mesh *mesh = scene ? scene->findMeshRecursive(id) : nullptr;
    if (!mesh)
        return;
    leaveSelection(*scene, mesh);
    // Dropping the answer lets the mesh go.
    scene->removeMesh(mesh);
}

PcbGraphicsReference machiningReference(const std::string &id)
{
    PcbGraphicsReference reference;
    reference.meshUuids << QString::fromStdString(id);
    reference.referenceState = PcbReferenceState::Valid;
    return reference;
}

void freshReferences(PcbRegistrationPins &pins)
{
    for (PcbRegistrationPinPosition &pin : pins.positions)
        pin.geometryReference = PcbGraphicsReference();
}

} // namespace

namespace pcbpins {

const std::vector<std::string> &previewIds()
{
    return state().previewIds;
}

Mesh *previewPin(Scene *scene, std::size_t index)
{
    const std::vector<std::string> &ids = state().previewIds;
    return scene && index < ids.size() ? scene->findMeshRecursive(ids[index]) : nullptr;
}

// True when no preview was ever made; false without a scene as soon as one id is known.
bool previewPinsInScene(Scene *scene)
{
    for (std::size_t i = 0; i < state().previewIds.size(); ++i)
        if (!previewPin(scene, i))
            return false;
    return true;
}

// Circles are built around the origin and placed by the mesh's position, so moving a pin leaves
// its geometry alone. A change of diameter resizes the existing circles: 3 mm sets a radius of
// 1.5.
void syncPreviewPins(ProjectManager &project, Scene *scene, const PcbRegistrationPins &pins,
                     double topZ)
{
    PinMeshes &s = state();
    const double d = pins.diameterMm;
    // Tested before the scene, since hiding also switches the derived layer, which needs no scene.
    if (!pins.enabled || pins.executionSide != PcbSide::Top || pins.positions.isEmpty() ||
        !std::isfinite(d) || d <= 0.0 || !std::isfinite(topZ)) {
        hidePreviewPins(project.projectData(), scene);
        return;
    }
    if (!scene)
        return;
    const int count = pins.positions.size();
    for (int i = 0; i < count; ++i) {
        const PcbRegistrationPinPosition &pin = pins.positions[i];
        if (!std::isfinite(pin.x) || !std::isfinite(pin.y))
            continue;
        Mesh *mesh = previewPin(scene, std::size_t(i));
        if (mesh) {
            auto *circle = dynamic_cast<CircleGeometry *>(mesh->geometry);
            if (circle && !same(d, s.previewDiameter)) {
                circle->setCircle({0.0f, 0.0f}, static_cast<float>(d / 2.0), 0.0f);
                mesh->updateBoundingBox();
            }
        } else {
            mesh = makePinCircle({0.0f, 0.0f}, d, 0.0,
                                 "pcb_registration_pin_preview_" + std::to_string(i + 1));
            // The id follows from the index, counted from 1, so a circle made again for the same
            // pin gets the same id as before.
            mesh->id = pcbDerivedPrefix(1) + "preview-" + std::to_string(i + 1);
            // One left behind by a scene that was not ours is taken out of the way.
            removeFromScene(scene, mesh->id);
            scene->addUnsaved(mesh);
            // A known slot means that its mesh has gone from the scene; the new one takes that
            // slot rather than adding another.
            if (std::size_t(i) < s.previewIds.size())
                s.previewIds[std::size_t(i)] = mesh->id;
            else
                s.previewIds.push_back(mesh->id);
        }
        mesh->setPosition(glm::vec3(float(pin.x), float(pin.y), float(topZ)));
        mesh->updateMatrixWorld();
        mesh->updateBoundingBox();
        mesh->pickable = false;
        mesh->setState(1, false);
        mesh->setVisible(true);
    }
    // After a change from four positions to two, the circles at indices 2 and 3 stay in the scene,
    // hidden, ready for reuse.
    for (std::size_t i = std::size_t(count); i < s.previewIds.size(); ++i)
        if (Mesh *spare = previewPin(scene, i))
            spare->setVisible(false);
    s.previewDiameter = d;
    // Hidden spares are left out of the layer. The minimum keeps the range inside the vector when
    // it holds fewer ids than there are positions.
    std::vector<std::string> named(
        s.previewIds.begin(),
        s.previewIds.begin() +
            std::min<std::ptrdiff_t>(count, std::ptrdiff_t(s.previewIds.size())));
    registerPcbDerivedGraphics(project, 1, named);
    setPcbDerivedGroupVisible(project.projectData(), 1, true);
}

// The meshes and their ids stay, so the next sync can show them again without making new ones.
void hidePreviewPins(const ProjectData &project, Scene *scene)
{
    if (!isEditablePinLayout(project))
        setPcbDerivedGroupVisible(project, 1, false);
    for (std::size_t i = 0; i < state().previewIds.size(); ++i)
        if (Mesh *mesh = previewPin(scene, i)) {
            leaveSelection(*scene, mesh);
            mesh->pickable = false;
            mesh->setState(1, false);
            mesh->setVisible(false);
        }
}

void deletePreviewPins(Scene *scene)
{
    PinMeshes &s = state();
    for (const std::string &id : s.previewIds)
        removeFromScene(scene, id);
    s.previewIds.clear();
    s.previewDiameter = std::numeric_limits<double>::quiet_NaN();
}

const std::vector<std::string> &machiningIds()
{
    return state().machiningIds;
}

// Works in one of four ways: an editable layout is handed to syncRegistrationPinPositions,
// unusable pins lose their meshes, unchanged pins keep them, and the rest are rebuilt. In the last
// three, a scene being present, the positions' references are rewritten, which is why pins is not
// const.
void syncMachiningPins(ProjectManager &project, Scene *scene, PcbRegistrationPins &pins,
                       double topZ)
{
    if (isEditablePinLayout(project.projectData())) {
        syncRegistrationPinPositions(project, scene);
        return;
    }
    const double d = pins.diameterMm;
    if (!pins.enabled || pins.executionSide != PcbSide::Top || !std::isfinite(d) || d <= 0.0 ||
        !std::isfinite(topZ)) {
        deleteMachiningPins(scene);
        freshReferences(pins);
        return;
    }
    if (!scene)
        return;
    PinMeshes &s = state();
    const int count = pins.positions.size();
    // The size checks also guard the indexing in the loop below. A position without a finite place
    // gets no mesh, so the counts then differ and the set is rebuilt on each call.
    bool reuse = s.machiningIds.size() == std::size_t(count) &&
                 s.machiningCentres.size() == std::size_t(count) && same(d, s.machiningDiameter) &&
                 same(topZ, s.machiningHeight);
    for (int i = 0; reuse && i < count; ++i) {
        const PcbRegistrationPinPosition &pin = pins.positions[i];
        // A mesh may have left the scene while its id is still remembered; one such loss is enough
        // to rebuild the whole set.
        reuse = scene->findMeshRecursive(s.machiningIds[std::size_t(i)]) &&
                same(pin.x, s.machiningCentres[std::size_t(i)].first) &&
                same(pin.y, s.machiningCentres[std::size_t(i)].second);
    }
    if (reuse) {
        for (int i = 0; i < count; ++i)
            pins.positions[i].geometryReference =
                machiningReference(s.machiningIds[std::size_t(i)]);
        return;
    }
    // The ids the positions named: a mesh made again takes its pin's id back where it is free.
    std::vector<std::string> named;
    // Must be read before freshReferences wipes them. A reference without meshes yields an empty
    // string, which keeps the list aligned with the positions.
    for (const PcbRegistrationPinPosition &pin : pins.positions)
        named.push_back(pin.geometryReference.meshUuids.value(0).toStdString());
    deleteMachiningPins(scene);
    freshReferences(pins);
    const std::string prefix = pcbDerivedPrefix(1);
    for (int i = 0; i < count; ++i) {
        PcbRegistrationPinPosition &pin = pins.positions[i];
        if (!std::isfinite(pin.x) || !std::isfinite(pin.y))
            continue;
        Mesh *mesh = makePinCircle(glm::vec2(float(pin.x), float(pin.y)), d, topZ,
                                   "pcb_registration_pin_machining_" + std::to_string(i + 1));
        const std::string &before = named[std::size_t(i)];
        // The old id is taken back if it carries this layer's prefix, no mesh in the scene has it
        // and no earlier pin of this pass took it. If two positions name the same id, the first
        // gets it and the second a new one.
        const bool takeBack =
            before.rfind(prefix, 0) == 0 && !scene->findMeshRecursive(before) &&
            std::find(s.machiningIds.begin(), s.machiningIds.end(), before) == s.machiningIds.end();
        mesh->id = takeBack ? before : prefix + "machining-" + mesh->id;
        mesh->setVisible(false);
        // A refused mesh still belongs to this function and is deleted here. Its position keeps
        // the empty reference set above, and nothing is recorded for it.
        if (!scene->addUnsaved(mesh)) {
            delete mesh;
            continue;
        }
        s.machiningIds.push_back(mesh->id);
        s.machiningCentres.emplace_back(pin.x, pin.y);
        pin.geometryReference = machiningReference(mesh->id);
    }
    // Recorded after the rebuild for the next call's comparison; deleteMachiningPins had reset
    // both to NaN.
    s.machiningDiameter = d;
    s.machiningHeight = topZ;
}

void deleteMachiningPins(Scene *scene)
{
    PinMeshes &s = state();
    for (const std::string &id : s.machiningIds)
        removeFromScene(scene, id);
    forgetMachiningPins();
}

// Drops the ids without touching the scene, so meshes still there are no longer removed or reused
// by later calls. The NaN sizes force a rebuild even when there are no positions to compare.
void forgetMachiningPins()
{
    PinMeshes &s = state();
    s.machiningIds.clear();
    s.machiningCentres.clear();
    s.machiningDiameter = std::numeric_limits<double>::quiet_NaN();
    s.machiningHeight = std::numeric_limits<double>::quiet_NaN();
}

} // namespace pcbpins
