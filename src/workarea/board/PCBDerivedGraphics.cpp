/*
 * Keeps the project's list entries for generated board objects, the registration pins and the
 * outline, in step with the scene meshes behind them, and lets the pins be edited by hand. Editing
 * starts by gathering the pin circles in one group under the top face's node; syncing reads their
 * centres back into the project, and reverting takes the group out and returns to the rule layout.
 * The stored layout mode decides which of these steps apply. Changes to the entries raise a shared
 * generation counter, by which a reader can notice that its view is out of date.
 */
#include "internal/PCBDerivedGraphics.h"

#include "PCBWorkflowController.h"
#include "internal/PCBSceneMeshes.h"
#include "internal/SceneNames.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/CircleGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/PCBRegistrationPinLineMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QCoreApplication>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// The constants hold the untranslated text, marked for the translation tools. Names are compared
// with this form as well as with the translated one.
const char *const kPinsTitle = QT_TRANSLATE_NOOP("PCBWorkflowController", "PCB registration pins");
const char *const kOutlineTitle = QT_TRANSLATE_NOOP("PCBWorkflowController", "PCB outline");
const char *const kTopOutlineTitle = QT_TRANSLATE_NOOP("PCBWorkflowController", "PCB top outline");
const char *const kBottomOutlineTitle =
    QT_TRANSLATE_NOOP("PCBWorkflowController", "PCB bottom outline");
// These two are values of the stored layout mode, not texts for the user, and so are not
// translated.
const char *const kEditableLayout = "EditableGeometry";
const char *const kRuleLayout = "HorizontalStockMirror";
const QColor kDerivedColour(0xFF, 0x00, 0xD9);

// Plain and without a lock, so the functions that change or read it belong on one thread.
std::int64_t g_generation = 0;

QString derivedText(const char *source)
{
    return QCoreApplication::translate("PCBWorkflowController", source);
}

// Kind 3 lives under design item 1 and the other kinds under item 0. Null when the project has no
// such item.
DesignItem *faceFor(const ProjectData &project, int kind)
{
    const auto found = project.designItems.find(kind == 3 ? 1 : 0);
    return found == project.designItems.end() ? nullptr : found->second.get();
}

// Gives "pcb-derived-1:editable:". As it begins with the prefix of kind 1, the group also counts
// as a pin object.
std::string editableGroupPrefix()
{
    return pcbDerivedPrefix(1) + "editable:";
}

// Makes a circle in world coordinates with no parent yet; the caller must add it to a group. The
// stock is centred on height 0, so a stock 1.6 high puts the circle at 0.8 + 0.02 = 0.82.
Mesh *makePinMesh(const PcbRegistrationPinPosition &pin, double diameter, double stockHeight)
{
    auto *circle = new CircleGeometry(static_cast<float>(pin.x), static_cast<float>(pin.y),
                                      static_cast<float>(diameter / 2.0));
    // Just above the stock top, so the circle is not lost in it.
    circle->setCircle({static_cast<float>(pin.x), static_cast<float>(pin.y)},
                      static_cast<float>(diameter / 2.0),
                      static_cast<float>(stockHeight / 2.0 + 0.02));
    return new Mesh(circle, nullptr, MeshKind::Shape);
}

void giveFreshPinLook(Mesh &mesh, const QString &pointId)
{
    // A material the mesh does not own may be in use by others and must outlive this change, so it
    // is merely replaced.
    if (mesh.material && meshOwnsMaterial(mesh.material))
        delete mesh.material;
    // A fixed width on screen, in front of the board; dashed while selected.
    mesh.material = new PCBRegistrationPinLineMaterial(parseRgbColor(QStringLiteral("#FF00D9")));
    mesh.setState(1, false);
    mesh.name = "pcb_registration_pin_" + pointId.toStdString();
}

QByteArray pinsForm(const PcbRegistrationPins &pins)
{
    return QJsonDocument(pins.toJson()).toJson(QJsonDocument::Compact);
}

// Reads one circle back as a pin and appends it to out. Meshes that are not shapes, such as the
// group itself, or that have no points add nothing.
void pinPositionFromMesh(Mesh &mesh, const QList<PcbRegistrationPinPosition> &stored,
                         QList<PcbRegistrationPinPosition> &out)
{
    if (mesh.kind != MeshKind::Shape || !mesh.geometry)
        return;
    const std::vector<glm::vec3> &points = mesh.geometry->position.values;
    if (points.empty())
        return;
    // The centre is computed with the world matrix, which can be out of date after a move further
    // up the tree.
    workarea::refreshWorldFromRoot(&mesh);
    // A line list names each point of a circle twice, and its closing point once more: the
    // mean of the distinct points is the centre.
    std::vector<glm::vec3> distinct(points);
    const auto less = [](const glm::vec3 &a, const glm::vec3 &b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    };
    // Unique removes neighbours only, so equal points must first be sorted together. For x values
    // 0, 0 and 2 the plain mean would be 0.67, while the distinct points give 1.
    std::sort(distinct.begin(), distinct.end(), less);
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const std::size_t count = distinct.size();
    double sx = 0.0;
    double sy = 0.0;
    for (const glm::vec3 &p : distinct) {
        const glm::vec4 w = mesh.worldMatrix * glm::vec4(p, 1.0f);
        sx += w.x;
        sy += w.y;
    }
    const QString name = QString::fromStdString(mesh.id);
    QString pointId;
    const PcbRegistrationPinPosition *last = nullptr;
    for (const PcbRegistrationPinPosition &known : stored)
        if (known.geometryReference.meshUuids.contains(name)) {
            pointId = known.pointId;
            last = &known;
        }
    // A circle that no stored pin names, for instance one added by hand, gets an id made from its
    // mesh id, so reading it again gives the same id.
    if (pointId.isEmpty())
        pointId = QStringLiteral("registration-pin-") + name;
    PcbRegistrationPinPosition pin;
    pin.pointId = pointId;
    pin.x = sx / static_cast<double>(count);
    pin.y = sy / static_cast<double>(count);
    // The circle is single precision: an unmoved pin keeps its exact position, so reading the
    // pins back without a move changes nothing.
    if (last && std::fabs(last->x - pin.x) < 1e-4 && std::fabs(last->y - pin.y) < 1e-4) {
        // A stored 12.3 comes back from single precision as about 12.3000002, well within the
        // tolerance, and stays 12.3. Both axes must be within it: a move along one axis takes both
        // values from the circle.
        pin.x = last->x;
        pin.y = last->y;
    }
    pin.geometryReference.meshUuids << name;
    pin.geometryReference.referenceState = PcbReferenceState::Valid;
    out << pin;
}

} // namespace

// The closing colon keeps kinds apart: without it the prefix of kind 1 would also match that of
// kind 10.
std::string pcbDerivedPrefix(int kind)
{
    return "pcb-derived-" + std::to_string(kind) + ":";
}

// Searches the lists of all design items and returns the first match, still owned by its item. The
// pointer is dead once removePcbDerivedGraphics has run for that kind.
Graphics *findPcbDerivedGraphics(const ProjectData &project, int kind)
{
    if (kind == 0)
        return nullptr;
    for (const auto &[key, item] : project.designItems)
        if (item)
            for (Graphics *g : item->getGraphicsList())
                if (g && pcbDerivedKind(*g) == kind)
                    return g;
    return nullptr;
}

// Brings a generated name to the current language and folds the top and bottom outline titles into
// the plain one. Returns true when the name changed; marking the project as modified is left to
// the caller.
bool refreshPcbDerivedGraphicsName(Graphics &entry, int kind)
{
    const QString target = derivedText(kind == 1 ? kPinsTitle : kOutlineTitle);
    const QString now = entry.getName();
    bool known = false;
    if (kind == 1) {
        known = now == QLatin1String(kPinsTitle) || now == target;
    } else {
        known = now == QLatin1String(kOutlineTitle) || now == QLatin1String(kTopOutlineTitle) ||
                now == QLatin1String(kBottomOutlineTitle) || now == derivedText(kTopOutlineTitle) ||
                now == derivedText(kBottomOutlineTitle) || now == target;
    }
    // A name the user gave stays.
    if (!known || now == target)
        return false;
    entry.setName(target);
    ++g_generation;
    return true;
}

void registerPcbDerivedGraphics(ProjectManager &project, int kind,
                                const std::vector<std::string> &meshNames)
{
    // An empty mesh list is ignored and does not clear the entry; removing is a separate call.
    if (kind < 1 || kind > 3 || meshNames.empty())
        return;
    ProjectData &data = project.projectData();
    // Scheme 30 is let through when the project has PCB sources.
    if (data.emSchemeType != SchemePCB &&
        !(data.emSchemeType == 30 && !data.pcbProject.sources.isEmpty()))
        return;
    DesignItem *face = faceFor(data, kind);
    if (!face)
        return;
    Graphics *entry = findPcbDerivedGraphics(data, kind);
    if (!entry) {
        auto made = std::make_unique<Graphics>();
        made->setId(data.nGraphihcessMaxNum++);
        made->setType(2);
        made->setName(derivedText(kind == 1 ? kPinsTitle : kOutlineTitle));
        made->setActiveState(0);
        made->setShowState(true);
        made->setColor(kDerivedColour);
        // Named already, so the kind is known at once.
        made->setListMeshesUuids(meshNames);
        // The plain pointer is taken before release gives the object to the list, so entry stays
        // usable below.
        entry = made.get();
        // The list is a copy, so the new entry belongs to the face once the list is set back.
        QList<Graphics *> list = face->getGraphicsList();
        list << made.release();
        face->setGraphicsList(list);
        ++g_generation;
        project.setProjectModified(true);
    }
    if (refreshPcbDerivedGraphicsName(*entry, kind))
        project.setProjectModified(true);
    // An entry made above already has these names, so it does not raise the counter twice. A
    // change of meshes alone does not mark the project as modified.
    if (entry->getListMeshesUuids() != meshNames) {
        entry->setListMeshesUuids(meshNames);
        ++g_generation;
    }
}

void removePcbDerivedGraphics(ProjectData &project, int kind)
{
    if (kind == 0)
        return;
    for (auto &[key, item] : project.designItems) {
        if (!item)
            continue;
        QList<Graphics *> list = item->getGraphicsList();
        bool changed = false;
        // Going from the end keeps the indices still to be visited valid when an entry is taken
        // out.
        for (int i = list.size() - 1; i >= 0; --i)
            if (list[i] && pcbDerivedKind(*list[i]) == kind) {
                delete list[i];
                list.removeAt(i);
                ++g_generation;
                changed = true;
            }
        // The item's own list still holds the deleted pointers until the shortened copy replaces
        // it, so this must not be skipped.
        if (changed)
            item->setGraphicsList(list);
    }
}

// Changes the entry's flag alone; the meshes keep their visibility until something applies the
// flag to them. The counter rises on a real change only.
void setPcbDerivedGroupVisible(const ProjectData &project, int kind, bool shown)
{
    Graphics *entry = findPcbDerivedGraphics(project, kind);
    if (entry && entry->getShowState() != shown) {
        entry->setShowState(shown);
        ++g_generation;
    }
}

std::int64_t derivedPcbLayerGeneration()
{
    return g_generation;
}

bool isEditablePinLayout(const ProjectData &project)
{
    return project.pcbProject.registrationPins.layoutMode == QLatin1String(kEditableLayout);
}

// Looks at the direct children of the top face's node. Null covers a missing scene, face, node or
// group alike, so callers need one test.
Mesh *findEditablePinGroup(const ProjectData &project, Scene *scene)
{
    DesignItem *top = faceFor(project, 1);
    AxisNodeMesh *node = scene && top ? scene->findAxisNodeMesh(top->getUuid()) : nullptr;
    if (!node)
        return nullptr;
    const std::string prefix = editableGroupPrefix();
    for (Mesh *child : node->children)
        if (child && child->id.rfind(prefix, 0) == 0)
            return child;
    return nullptr;
}

// Moves the pins into an editable group, or returns true at once if they already are in one. The
// refusals come before the first change, so false leaves project and scene as they were.
bool buildEditableRegistrationPins(ProjectManager &project, Scene *scene)
{
    ProjectData &data = project.projectData();
    if (isEditablePinLayout(data))
        return true;
    PcbRegistrationPins &pins = data.pcbProject.registrationPins;
    if (data.pcbProject.preservedNewerSchema || !pins.enabled ||
        pins.executionSide != PcbSide::Top || pins.positions.isEmpty())
        return false;
    DesignItem *top = faceFor(data, 1);
    AxisNodeMesh *node = scene && top ? scene->findAxisNodeMesh(top->getUuid()) : nullptr;
    if (!node)
        return false;
    // The id the mesh already has stays as the ending, so the prefix marks the group and the
    // ending tells it from others.
    auto *group = new Mesh(std::string());
    group->id = editableGroupPrefix() + group->id;
    group->name = derivedText(kPinsTitle).toStdString();
    group->kind = workarea::scene::kModelGroupKind;
    node->add(group);
    // The group's world placement is set next, and that has to cancel the placement of the node
    // above, which must be up to date for it.
    workarea::refreshWorldFromRoot(group);
    // The group stands where the world is: its pins keep world coordinates.
    group->setMatrix(glm::mat4(1.0f), true);
    for (PcbRegistrationPinPosition &pin : pins.positions) {
        Mesh *mesh = nullptr;
        glm::mat4 world(1.0f);
        const QString known = pin.geometryReference.meshUuids.value(0);
        // Holds the mesh between its removal from the scene and its adding to the group, when no
        // parent keeps it.
        MeshRef held;
        if (!known.isEmpty()) {
            Mesh *found = scene->findMeshRecursive(known.toStdString());
            // A pin of an earlier editing session under a node, or the hidden machining circle
            // of a laid-out pin: it moves into the group with its id, so what drills it still
            // finds it.
            if (found && found != group) {
                // The world placement is read before the removal, because it depends on the
                // parents the mesh is about to lose.
                workarea::refreshWorldFromRoot(found);
                world = found->worldMatrix;
                held = scene->removeMesh(found);
                mesh = found;
            }
        }
        if (!mesh) {
            mesh = makePinMesh(pin, pins.diameterMm, data.stStockInfo.height);
            // The old id is given to the new circle if no mesh in the scene has it, so references
            // to it work again and no id occurs twice.
            if (!known.isEmpty() && !scene->findMeshRecursive(known.toStdString()))
                mesh->id = known.toStdString();
        }
        giveFreshPinLook(*mesh, pin.pointId);
        // The pin is added before its world placement is set, since the local matrix follows from
        // the new parent. A new circle has world coordinates already and so gets the identity.
        group->add(mesh);
        mesh->setMatrix(world, true);
        mesh->setVisible(true);
        mesh->pickable = true;
        pin.geometryReference = PcbGraphicsReference();
        pin.geometryReference.meshUuids << QString::fromStdString(mesh->id);
        pin.geometryReference.referenceState = PcbReferenceState::Valid;
    }
    // The group is registered, not its circles, so one entry stands for however many pins there
    // are.
    registerPcbDerivedGraphics(project, 1, {group->id});
    if (Graphics *entry = findPcbDerivedGraphics(data, 1); entry && !entry->getShowState()) {
        entry->setShowState(true);
        ++g_generation;
    }
    // Set after the group is complete, because the mode is what makes the other functions look for
    // it.
    pins.layoutMode = QLatin1String(kEditableLayout);
    project.setProjectModified(true);
    return true;
}

// Leaves the stored pin positions as they are. Marking the project as modified is up to the
// caller, as this gets the data and not the manager.
void revertRegistrationPinsToLayout(ProjectData &project, Scene *scene)
{
    if (!isEditablePinLayout(project))
        return;
    if (Mesh *group = findEditablePinGroup(project, scene)) {
        // The highlight is cleared while the group is still in the tree, so no selection mark is
        // left for pins that go.
        scene->clearSelectionHighlight();
        group->parent->remove(group);
        group->setVisible(false);
        group->pickable = false;
        // Kept out of the scene file, and out of the way.
        scene->addToLayer(SceneLayer::NoSave, group);
    }
    // The mode and the entry are reset even if no group was found, so the project cannot stay in
    // editable mode without one.
    project.pcbProject.registrationPins.layoutMode = QLatin1String(kRuleLayout);
    removePcbDerivedGraphics(project, 1);
}

// Takes the circles in the scene as the truth: moved, added and deleted ones all show in the new
// list. Returns true when the stored pins changed.
bool syncRegistrationPinPositions(ProjectManager &project, Scene *scene)
{
    ProjectData &data = project.projectData();
    if (!isEditablePinLayout(data))
        return false;
    PcbRegistrationPins &pins = data.pcbProject.registrationPins;
    const QByteArray before = pinsForm(pins);
    // A copy, because the readings are matched against the old pins before the new list replaces
    // them.
    const QList<PcbRegistrationPinPosition> stored = pins.positions;
    QList<PcbRegistrationPinPosition> now;
    if (Mesh *group = findEditablePinGroup(data, scene)) {
        registerPcbDerivedGraphics(project, 1, {group->id});
        group->traverse([&](Mesh *mesh) { pinPositionFromMesh(*mesh, stored, now); });
    }
    // Without a group the list becomes empty, just as when the last circle was deleted.
    pins.positions = now;
    pins.layoutError.clear();
    // Comparing the JSON form covers ids and references as well as positions, and keeps a mere
    // reading from marking the project as modified.
    if (pinsForm(pins) == before)
        return false;
    project.setProjectModified(true);
    return true;
}

void setEditablePinsInteractive(const ProjectData &project, Scene *scene, bool shown,
                                bool selectable)
{
    Mesh *group = findEditablePinGroup(project, scene);
    if (!group)
        return;
    const Graphics *entry = findPcbDerivedGraphics(project, 1);
    // The user's own choice on the entry can hide the pins but not force them into view. A missing
    // entry counts as shown.
    const bool visible = shown && (!entry || entry->getShowState());
    // Hidden pins are not to be picked: selectable with shown false gives false.
    const bool pick = selectable && visible;
    group->traverse([&](Mesh *mesh) {
        mesh->setVisible(visible);
        mesh->pickable = pick;
    });
    if (pick)
        return;
    // Walks up the parents, so the group itself and anything nested deeper in it are found too.
    const auto under = [group](const Mesh *mesh) {
        for (const Mesh *up = mesh; up; up = up->parent)
            if (up == group)
                return true;
        return false;
    };
    std::vector<Mesh *> &selection = scene->selection;
    // Pins that can no longer be picked must not stay selected. The rest keep their order, and
    // listeners are told only if something was dropped.
    const auto end = std::remove_if(selection.begin(), selection.end(), under);
    if (end != selection.end()) {
        selection.erase(end, selection.end());
        if (scene->selectionChanged)
            scene->selectionChanged(selection);
    }
}
