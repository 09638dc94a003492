#pragma once

#include <render/scene/ProjectModels.h>

#include <glm/vec3.hpp>

#include <map>
#include <string>
#include <vector>

class Scene;

// A stand-in for the work area's model records that answers like it and
// records every call: groups of kind 256 under the current coordinate node,
// one record per id (announcing an id again only adds missing uuids).
class RecordingProjectModels : public ProjectModels
{
public:
    struct Record
    {
        std::int32_t id = 0;
        std::string name;
        glm::vec3 colour{1.0f};
        std::vector<std::string> uuids;
    };

    explicit RecordingProjectModels(Scene &scene);

    void shapeCreated(Mesh *solid) override;
    std::int32_t registerModelCopy(Mesh *mesh) override;
    std::int32_t registerModelClone(Mesh *mesh) override;
    void modelRecordsChanged(const std::map<std::int32_t, std::string> &names,
                             const std::vector<glm::vec3> &colours, bool add,
                             const std::vector<std::string> &uuids) override;
    void modelListChanged() override;
    std::unique_ptr<DetachedModelRecord> takeRecordListing(const std::string &uuid) override;
    void restoreRecord(std::unique_ptr<DetachedModelRecord> record) override;
    std::unique_ptr<DetachedModelRecord> takeRecord(std::int32_t id) override;
    void updateModelListing(Mesh *source, Mesh *copy, bool add) override;
    void setProjectModified(bool modified) override;

    // What the work area fills into a cut or delete command for the meshes.
    void describe(const std::vector<Mesh *> &meshes, std::map<std::int32_t, std::string> &names,
                  std::map<std::int32_t, std::string> &firstUuids,
                  std::vector<glm::vec3> &colours) const;
    const Record *find(std::int32_t id) const;

    Scene &scene;
    std::vector<Record> records;
    std::vector<std::string> calls;
    int modifiedCount = 0;
    int listChanges = 0;

private:
    std::int32_t makeRecord(Mesh *mesh, const std::string &name);

    std::int32_t nextId = 1;
};
