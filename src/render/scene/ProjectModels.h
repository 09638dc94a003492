#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Mesh;

// A project model record the work area has taken out of its list for a
// command to keep while the command's solid is out of the scene. Destroying
// it destroys the record.
class DetachedModelRecord
{
public:
    virtual ~DetachedModelRecord() = default;

    // Position the record had in the project's model list.
    int position = -1;
};

// What the scene's commands need of the project's 3D-model records. The CAM
// work area implements it and answers each call before it returns, on the
// GUI thread.
class ProjectModels
{
public:
    virtual ~ProjectModels() = default;

    // A new record for a created solid and a group mesh (kind 256) under the
    // current coordinate node; sets the scene's shapeGroupUuid and
    // shapeGroupColor and lists the group's uuid in the record.
    virtual void shapeCreated(Mesh *solid) = 0;
    // The same for a pasted (copy) or mirrored (clone) model; answers the new
    // record's id.
    virtual std::int32_t registerModelCopy(Mesh *mesh) = 0;
    virtual std::int32_t registerModelClone(Mesh *mesh) = 0;
    // add true: a record per names entry (id, name, colour i, the uuids). A
    // record whose id exists already takes the uuids it lacks: announcing the
    // same id twice never makes two records. add false: each named record
    // loses the given uuids; records left without uuids are removed.
    virtual void modelRecordsChanged(const std::map<std::int32_t, std::string> &names,
                                     const std::vector<glm::vec3> &colours, bool add,
                                     const std::vector<std::string> &uuids) = 0;
    virtual void modelListChanged() = 0;
    // Takes the first record listing the uuid out of the project (null when
    // none does); restoreRecord puts it back at its position, or at the end
    // when the list has become shorter.
    virtual std::unique_ptr<DetachedModelRecord> takeRecordListing(const std::string &uuid) = 0;
    virtual void restoreRecord(std::unique_ptr<DetachedModelRecord> record) = 0;
    // The same for the record with the id (null when there is none).
    virtual std::unique_ptr<DetachedModelRecord> takeRecord(std::int32_t id) = 0;
    // add: the record of the source's model (the first listing the source or
    // an ancestor below its coordinate node) lists the copy too, unless the
    // copy or one of its ancestors is listed already. Otherwise the record
    // lists the copy no more.
    virtual void updateModelListing(Mesh *source, Mesh *copy, bool add) = 0;
    // Marks the project modified and its auto-save pending.
    virtual void setProjectModified(bool modified) = 0;
};
