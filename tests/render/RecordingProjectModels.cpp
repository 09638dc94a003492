/*
 * Keeps a plain list of model records in memory and changes it as the scene commands announce,
 * take out and put back models. A record is tied to the scene by the uuids it lists; a mesh
 * belongs to a record when its own id, or that of an ancestor below the coordinate node, is
 * listed. Registering and announcing calls also leave their names in calls, while taking and
 * restoring a record do not.
 */
#include "RecordingProjectModels.h"

#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <algorithm>

namespace {

// Carries a copy of the record behind the base pointer the commands hold, so that restoreRecord
// can recognise it and put the same id and uuids back.
struct HeldRecord : DetachedModelRecord
{
    RecordingProjectModels::Record record;
};

} // namespace

RecordingProjectModels::RecordingProjectModels(Scene &s) : scene(s) {}

std::int32_t RecordingProjectModels::makeRecord(Mesh *mesh, const std::string &name)
{
    const std::int32_t id = nextId++;
    // A face model's root is its own group; anything else gets a new one.
    const bool root = mesh && mesh->kind == MeshKind::FaceSelectable && mesh->pickChildren;
    // The mesh is not added to the new group here. The caller finds the group through
    // shapeGroupUuid, and the record lists the group's id, not that of the mesh inside.
    Mesh *group = root ? mesh : new Mesh(name, nullptr, 256);
    if (!scene.attachToAxisNode(group))
        scene.add(group);
    // Red follows the last digit of the id, so id 3 gives 0.3 and id 13 gives 0.3 again.
    const glm::vec3 colour(0.1f * static_cast<float>(id % 10), 0.5f, 0.8f);
    scene.shapeGroupUuid = group->id;
    scene.shapeGroupColor = colour;
    records.push_back({id, name, colour, {group->id}});
    return id;
}

void RecordingProjectModels::shapeCreated(Mesh *solid)
{
    calls.push_back("shapeCreated");
    // The name is built before makeRecord advances nextId, so the number in it equals the record's
    // id: the first is Model1 with id 1.
    makeRecord(solid, "Model" + std::to_string(nextId));
}

std::int32_t RecordingProjectModels::registerModelCopy(Mesh *mesh)
{
    calls.push_back("registerModelCopy");
    return makeRecord(mesh, mesh->name);
}

std::int32_t RecordingProjectModels::registerModelClone(Mesh *mesh)
{
    calls.push_back("registerModelClone");
    const bool root = mesh->kind == MeshKind::FaceSelectable && mesh->pickChildren;
    // Only a face model root has its record name changed here; another mesh is recorded under the
    // name it already has.
    return makeRecord(mesh, root ? makeCloneName(mesh->name) : mesh->name);
}

void RecordingProjectModels::modelRecordsChanged(const std::map<std::int32_t, std::string> &names,
                                                 const std::vector<glm::vec3> &colours, bool add,
                                                 const std::vector<std::string> &uuids)
{
    calls.push_back(add ? "modelRecordsChanged+" : "modelRecordsChanged-");
    if (add) {
        std::size_t i = 0;
        for (const auto &[id, name] : names) {
            // Colours pair with names by position, in ascending id order because names is a map.
            // One is read even for a known id, and at() throws when there are fewer colours than
            // names.
            const glm::vec3 colour = colours.at(i++);
            const auto found = std::find_if(records.begin(), records.end(),
                                            [id = id](const Record &r) { return r.id == id; });
            if (found == records.end()) {
                // All the uuids of the call go to each named record, so models with different
                // uuids need separate calls.
                records.push_back({id, name, colour, uuids});
            } else {
                for (const std::string &u : uuids) {
                    if (std::find(found->uuids.begin(), found->uuids.end(), u) ==
                        found->uuids.end())
                        found->uuids.push_back(u);
                }
            }
            // Keeps later ids free: announcing id 7 while nextId is 3 moves nextId to 8.
            nextId = std::max(nextId, id + 1);
        }
        return;
    }
    for (Record &r : records) {
        if (!names.count(r.id))
            continue;
        for (const std::string &u : uuids)
            r.uuids.erase(std::remove(r.uuids.begin(), r.uuids.end(), u), r.uuids.end());
    }
    // A record lives as long as it lists something; losing one of two uuids leaves it in place.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const Record &r) { return r.uuids.empty(); }),
                  records.end());
}

void RecordingProjectModels::modelListChanged()
{
    calls.push_back("modelListChanged");
    ++listChanges;
}

std::unique_ptr<DetachedModelRecord>
RecordingProjectModels::takeRecordListing(const std::string &uuid)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto &u = records[i].uuids;
        if (std::find(u.begin(), u.end(), uuid) == u.end())
            continue;
        auto held = std::make_unique<HeldRecord>();
        // Copied before the erase, which shifts the later records down. The index goes along so
        // that restoreRecord can use the old place.
        held->record = records[i];
        held->position = static_cast<int>(i);
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        return held;
    }
    return nullptr;
}

std::unique_ptr<DetachedModelRecord> RecordingProjectModels::takeRecord(std::int32_t id)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].id != id)
            continue;
        auto held = std::make_unique<HeldRecord>();
        held->record = records[i];
        held->position = static_cast<int>(i);
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        return held;
    }
    return nullptr;
}

void RecordingProjectModels::updateModelListing(Mesh *source, Mesh *copy, bool add)
{
    calls.push_back(add ? "updateModelListing+" : "updateModelListing-");
    auto listed = [](const Record &r, const std::string &uuid) {
        return std::find(r.uuids.begin(), r.uuids.end(), uuid) != r.uuids.end();
    };
    for (Record &r : records) {
        bool owns = false;
        // Climbs from the source to the coordinate node, so a record that lists only the group
        // still owns the solid inside it.
        for (Mesh *m = source; m && !dynamic_cast<AxisNodeMesh *>(m); m = m->parent)
            owns = owns || listed(r, m->id);
        if (!owns)
            continue;
        if (add) {
            for (Mesh *m = copy; m && !dynamic_cast<AxisNodeMesh *>(m); m = m->parent) {
                // A copy placed under a listed group is already covered by that group's uuid and
                // gets no entry of its own.
                if (listed(r, m->id))
                    return;
            }
            r.uuids.push_back(copy->id);
        } else {
            r.uuids.erase(std::remove(r.uuids.begin(), r.uuids.end(), copy->id), r.uuids.end());
        }
        return;
    }
}

void RecordingProjectModels::restoreRecord(std::unique_ptr<DetachedModelRecord> record)
{
    // A null pointer or a foreign record type gives null here and changes nothing.
    auto *held = dynamic_cast<HeldRecord *>(record.get());
    if (!held)
        return;
    // The list may have shrunk since the record was taken: position 3 with one record left inserts
    // at 1, the end.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, held->position)),
                                          records.size());
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), held->record);
}

void RecordingProjectModels::setProjectModified(bool modified)
{
    if (modified)
        ++modifiedCount;
}

void RecordingProjectModels::describe(const std::vector<Mesh *> &meshes,
                                      std::map<std::int32_t, std::string> &names,
                                      std::map<std::int32_t, std::string> &firstUuids,
                                      std::vector<glm::vec3> &colours) const
{
    for (Mesh *mesh : meshes) {
        if (!(mesh->kind & 1) && !(mesh->kind & 1024))
            continue;
        for (const Record &r : records) {
            // Two meshes of one record yield one name and one colour.
            if (names.count(r.id))
                continue;
            for (Mesh *m = mesh; m && !dynamic_cast<AxisNodeMesh *>(m); m = m->parent) {
                if (std::find(r.uuids.begin(), r.uuids.end(), m->id) == r.uuids.end())
                    continue;
                names[r.id] = r.name;
                // The match just found proves the list is not empty, so front() is valid.
                firstUuids[r.id] = r.uuids.front();
                colours.push_back(r.colour);
                break;
            }
        }
    }
}

// The pointer goes into the records vector, so it holds only until records are added or removed.
const RecordingProjectModels::Record *RecordingProjectModels::find(std::int32_t id) const
{
    for (const Record &r : records) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}
