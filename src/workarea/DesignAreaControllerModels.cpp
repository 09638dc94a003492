// The project's 3D model entries kept in step with the scene's commands: created, pasted and
// mirrored models get entries, deleted and cut ones lose them, and undo brings back the very
// entries that went.
#include "DesignAreaController.h"

#include "internal/SceneWalks.h"
#include "board/internal/SceneMeshIndex.h"
#include "board/internal/SceneNames.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/ProjectModels.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/scene/commands/CommandStack.h>

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kModelEntryType = 3;
// The highest number a new primitive's entry name is tried with.
constexpr int kMaxNameNumber = 999;

QColor defaultModelColour()
{
    return QColor(0xFB, 0xFD, 0xFD);
}

glm::vec3 toUnit(const QColor &colour)
{
    return glm::vec3(colour.red() / 255.0f, colour.green() / 255.0f, colour.blue() / 255.0f);
}

QColor fromUnit(const glm::vec3 &colour)
{
    auto channel = [](float c) {
        return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
    };
    return QColor(channel(colour.r), channel(colour.g), channel(colour.b));
}

bool lists(const Graphics &entry, const std::string &uuid)
{
    const std::vector<std::string> uuids = entry.getListMeshesUuids();
    return std::find(uuids.begin(), uuids.end(), uuid) != uuids.end();
}

class HeldRecord : public DetachedModelRecord
{
public:
    std::unique_ptr<Graphics> entry;
    // Group meshes made for the entry that went with it, and where they were.
    std::vector<MeshRef> groups;
    std::vector<MeshRef> groupParents;
};

// The scene's commands reach the project's entries through this; one per process, like the
// controller.
class ControllerModels : public ProjectModels
{
public:
    Scene *scene = nullptr;
    // The project whose model entries these are; set before any command reports.
    ProjectManager *project = nullptr;

    void shapeCreated(Mesh *solid) override
    {
        if (!solid)
            return;
        std::unique_ptr<Graphics> entry = newEntry(entryNameFor(*solid));
        attachGroup(*entry, entry->getName().toStdString());
        // Without a work frame there is no group: the entry lists the solid, so that undo
        // still finds it.
        if (entry->getListMeshesUuids().empty())
            entry->setListMeshesUuids({solid->id});
        // The origin point the model was made for; a missing design item stays missing.
        if (DesignItem *item = project->currentDesignItem())
            solid->originPoint = item->getOriginPoint();
        entries().push_back(std::move(entry));
    }

    std::int32_t registerModelCopy(Mesh *mesh) override
    {
        if (!mesh)
            return 0;
        return registerModel(*mesh, mesh->name);
    }

    std::int32_t registerModelClone(Mesh *mesh) override
    {
        if (!mesh)
            return -1;
        const std::string name = isFaceModelRoot(mesh) ? makeCloneName(mesh->name) : mesh->name;
        return registerModel(*mesh, name);
    }

    void modelRecordsChanged(const std::map<std::int32_t, std::string> &names,
                             const std::vector<glm::vec3> &colours, bool add,
                             const std::vector<std::string> &uuids) override
    {
        if (names.empty())
            return;
        if (add)
            restoreEntries(names, colours, uuids);
        else
            stripEntries(names, uuids);
        modelListChanged();
    }

    void modelListChanged() override { Sigs::instance()->objectListChanged(); }

    std::unique_ptr<DetachedModelRecord> takeRecordListing(const std::string &uuid) override
    {
        auto &list = entries();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] && lists(*list[i], uuid))
                return detach(i);
        return nullptr;
    }

    void restoreRecord(std::unique_ptr<DetachedModelRecord> record) override
    {
        auto *held = dynamic_cast<HeldRecord *>(record.get());
        if (!held || !held->entry)
            return;
        for (std::size_t g = 0; g < held->groups.size(); ++g) {
            Mesh *group = held->groups[g].get();
            if (!scene || scene->findMeshRecursive(group->id))
                continue;
            if (Mesh *parent = held->groupParents[g].get())
                parent->add(group);
            else
                scene->attachToAxisNode(group);
            refreshWorldMatrices(group);
        }
        auto &list = entries();
        const std::size_t at = held->position >= 0
                                   ? std::min(static_cast<std::size_t>(held->position), list.size())
                                   : list.size();
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(held->entry));
    }

    std::unique_ptr<DetachedModelRecord> takeRecord(std::int32_t id) override
    {
        auto &list = entries();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i] || list[i]->getId() != id)
                continue;
            std::unique_ptr<DetachedModelRecord> record = detach(i);
            auto *held = static_cast<HeldRecord *>(record.get());
            // A group this side made for a copy the command has taken back would stay behind
            // empty.
            for (const std::string &uuid : held->entry->getListMeshesUuids()) {
                Mesh *group = scene ? scene->findMeshRecursive(uuid) : nullptr;
                if (!group || group->kind != workarea::scene::kModelGroupKind ||
                    !group->children.empty())
                    continue;
                held->groups.emplace_back(group);
                held->groupParents.emplace_back(group->parent);
                scene->removeMesh(group);
            }
            return record;
        }
        return nullptr;
    }

    void updateModelListing(Mesh *source, Mesh *copy, bool add) override
    {
        if (!copy)
            return;
        auto &list = entries();
        if (!add) {
            for (const std::unique_ptr<Graphics> &entry : list)
                if (entry && lists(*entry, copy->id)) {
                    std::vector<std::string> uuids = entry->getListMeshesUuids();
                    uuids.erase(std::remove(uuids.begin(), uuids.end(), copy->id), uuids.end());
                    entry->setListMeshesUuids(uuids);
                }
            return;
        }
        for (Mesh *up = copy; up && up->kind != MeshKind::AxisNode; up = up->parent)
            for (const std::unique_ptr<Graphics> &entry : list)
                if (entry && lists(*entry, up->id))
                    return;
        for (Mesh *up = source; up && up->kind != MeshKind::AxisNode; up = up->parent)
            for (const std::unique_ptr<Graphics> &entry : list)
                if (entry && lists(*entry, up->id)) {
                    std::vector<std::string> uuids = entry->getListMeshesUuids();
                    uuids.push_back(copy->id);
                    entry->setListMeshesUuids(uuids);
                    return;
                }
    }

    // A new scene starts a new history: nothing taken out before can come back.
    void forgetTakenEntries()
    {
        emptied.clear();
        stripped.clear();
    }

    void setProjectModified(bool modified) override { project->setProjectModified(modified); }

private:
    std::vector<std::unique_ptr<Graphics>> &entries() const
    {
        return project->projectData().lst3DModels;
    }

    // Entries that a delete or cut emptied, by id, and the uuids others lost: undo gives each
    // back what it had (its own uuids, type and colour), not what the command's lists say.
    std::map<std::int32_t, std::unique_ptr<HeldRecord>> emptied;
    std::map<std::int32_t, std::vector<std::string>> stripped;

    std::unique_ptr<DetachedModelRecord> detach(std::size_t i)
    {
        auto &list = entries();
        auto held = std::make_unique<HeldRecord>();
        held->position = static_cast<int>(i);
        held->entry = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return held;
    }

    std::unique_ptr<Graphics> newEntry(const std::string &name)
    {
        ProjectData &data = project->projectData();
        auto entry = std::make_unique<Graphics>();
        entry->setType(kModelEntryType);
        entry->setName(QString::fromStdString(name));
        entry->setId(data.nGraphihcessMaxNum++);
        entry->setActiveState(false);
        entry->setShowState(true);
        entry->setColor(defaultModelColour());
        return entry;
    }

    std::string entryNameFor(const Mesh &solid) const
    {
        std::vector<std::string> taken;
        for (const std::unique_ptr<Graphics> &entry : entries())
            if (entry)
                taken.push_back(entry->getName().toStdString());
        for (int n = 1; n <= kMaxNameNumber; ++n) {
            const std::string candidate = solid.typeName + std::to_string(n);
            if (std::find(taken.begin(), taken.end(), candidate) == taken.end())
                return candidate;
        }
        return solid.name;
    }

    // A group mesh (kind 256) of that name under the current node holds the entry's meshes.
    void attachGroup(Graphics &entry, const std::string &name)
    {
        auto *group = new Mesh(std::string());
        group->name = name;
        group->kind = workarea::scene::kModelGroupKind;
        if (!scene || !scene->attachToAxisNode(group)) {
            delete group;
            return;
        }
        scene->shapeGroupUuid = group->id;
        scene->shapeGroupColor = toUnit(entry.getColor());
        group->traverse(SceneWalks::setMeshColor(scene->shapeGroupColor));
        entry.setListMeshesUuids({group->id});
    }

    std::int32_t registerModel(Mesh &mesh, const std::string &name)
    {
        std::unique_ptr<Graphics> entry = newEntry(name);
        const std::int32_t id = entry->getId();
        if (scene) {
            scene->shapeGroupColor = toUnit(entry->getColor());
            if (isFaceModelRoot(&mesh)) {
                // A whole face model is its own group.
                if (!mesh.parent)
                    scene->attachToAxisNode(&mesh);
                scene->shapeGroupUuid = mesh.id;
                entry->setListMeshesUuids({mesh.id});
                mesh.traverse(SceneWalks::setMeshColor(scene->shapeGroupColor));
            } else {
                attachGroup(*entry, name);
            }
        }
        entries().push_back(std::move(entry));
        modelListChanged();
        return id;
    }

    void stripEntries(const std::map<std::int32_t, std::string> &names,
                      const std::vector<std::string> &uuids)
    {
        auto &list = entries();
        for (std::size_t i = list.size(); i-- > 0;) {
            Graphics *entry = list[i].get();
            if (!entry || !names.count(entry->getId()))
                continue;
            std::vector<std::string> kept, lost;
            for (const std::string &uuid : entry->getListMeshesUuids())
                (std::find(uuids.begin(), uuids.end(), uuid) != uuids.end() ? lost : kept)
                    .push_back(uuid);
            if (kept.empty()) {
                std::unique_ptr<DetachedModelRecord> record = detach(i);
                emptied[entry->getId()].reset(static_cast<HeldRecord *>(record.release()));
            } else {
                entry->setListMeshesUuids(kept);
                std::vector<std::string> &had = stripped[entry->getId()];
                had.insert(had.end(), lost.begin(), lost.end());
            }
        }
    }

    bool inScene(const std::string &uuid) const { return scene && scene->findMeshRecursive(uuid); }
    bool listedByAnother(const std::string &uuid, std::int32_t id) const
    {
        for (const std::unique_ptr<Graphics> &entry : entries())
            if (entry && entry->getId() != id && lists(*entry, uuid))
                return true;
        return false;
    }
    // What an entry lists on its way back: what it had, where that is in the scene again (an
    // undone delete or cut); else the announced uuids no other entry lists (a paste after a
    // cut lists the copies). The announced list alone would give every entry of a
    // many-model step all of the step's uuids.
    std::vector<std::string> uuidsBack(std::int32_t id, const std::vector<std::string> &had,
                                       const std::vector<std::string> &announced) const
    {
        std::vector<std::string> back;
        for (const std::string &uuid : had)
            if (inScene(uuid))
                back.push_back(uuid);
        if (!back.empty())
            return back;
        for (const std::string &uuid : announced)
            if (inScene(uuid) && !listedByAnother(uuid, id))
                back.push_back(uuid);
        return back;
    }

    void restoreEntries(const std::map<std::int32_t, std::string> &names,
                        const std::vector<glm::vec3> &colours,
                        const std::vector<std::string> &uuids)
    {
        auto &list = entries();
        std::size_t i = 0;
        for (const auto &[id, name] : names) {
            const glm::vec3 colour = i < colours.size() ? colours[i] : glm::vec3(1.0f);
            ++i;
            const auto existing = std::find_if(list.begin(), list.end(), [id = id](const auto &e) {
                return e && e->getId() == id;
            });
            if (existing != list.end()) {
                // Only stripped, or announced twice: it takes back the uuids it lacks.
                std::vector<std::string> have = (*existing)->getListMeshesUuids();
                const auto lost = stripped.find(id);
                const std::vector<std::string> had =
                    lost != stripped.end() ? lost->second : std::vector<std::string>();
                for (const std::string &uuid : uuidsBack(id, had, uuids))
                    if (std::find(have.begin(), have.end(), uuid) == have.end())
                        have.push_back(uuid);
                (*existing)->setListMeshesUuids(have);
                if (lost != stripped.end())
                    stripped.erase(lost);
                continue;
            }
            const auto held = emptied.find(id);
            if (held != emptied.end()) {
                std::unique_ptr<HeldRecord> record = std::move(held->second);
                emptied.erase(held);
                record->entry->setListMeshesUuids(
                    uuidsBack(id, record->entry->getListMeshesUuids(), uuids));
                restoreRecord(std::move(record));
                continue;
            }
            // An entry this process never held: made afresh, a model entry in the announced
            // colour.
            auto entry = std::make_unique<Graphics>();
            entry->setType(kModelEntryType);
            entry->setId(id);
            entry->setName(QString::fromStdString(name));
            entry->setActiveState(false);
            entry->setShowState(true);
            entry->setColor(fromUnit(colour));
            entry->setListMeshesUuids(uuidsBack(id, {}, uuids));
            list.push_back(std::move(entry));
        }
    }
};

ControllerModels &controllerModels()
{
    static ControllerModels models;
    return models;
}

} // namespace

void DesignAreaController::installProjectModels()
{
    ControllerModels &models = controllerModels();
    models.scene = m_scene.get();
    models.project = &m_project;
    models.forgetTakenEntries();
    m_scene->projectModels = &models;
    commandStack()->projectModels = &models;
}

void DesignAreaController::colorMeshesByUuid(const std::vector<std::string> &uuids,
                                             const QColor &colour)
{
    const glm::vec3 unit = toUnit(colour);
    // One walk for all: a board layer colours tens of thousands of outlines at once.
    const workarea::SceneMeshIndex index(m_scene.get());
    for (const std::string &uuid : uuids)
        if (Mesh *mesh = index.find(uuid))
            mesh->traverse(SceneWalks::setMeshColor(unit));
}

void DesignAreaController::colorMeshesByEntries()
{
    const ProjectData &project = m_project.projectData();
    const workarea::SceneMeshIndex index(m_scene.get());
    const auto colour = [&index](const Graphics *entry) {
        if (!entry)
            return;
        const glm::vec3 unit = toUnit(entry->getColor());
        for (const std::string &uuid : entry->getListMeshesUuids())
            if (Mesh *mesh = index.find(uuid))
                mesh->traverse(SceneWalks::setMeshColor(unit));
    };
    for (const auto &[face, item] : project.designItems)
        if (item)
            for (const Graphics *entry : item->getGraphicsList())
                colour(entry);
    for (const std::unique_ptr<Graphics> &model : project.lst3DModels)
        colour(model.get());
}
