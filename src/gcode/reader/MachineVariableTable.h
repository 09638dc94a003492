#pragma once

#include "BoundingBox.h"

#include <map>
#include <mutex>
#include <string>

// The process-wide table of named machine values (probe results, work sizes, the extents of
// the loaded program) that the monitor panel and the job wizards read. Any thread may call
// it; every call takes the table's lock, so a reader never sees half of a program's extents.
class MachineVariableTable
{
public:
    // The six program-extent keys start at 0.
    MachineVariableTable();
    MachineVariableTable(const MachineVariableTable &) = delete;
    MachineVariableTable &operator=(const MachineVariableTable &) = delete;

    // The value of `name`; a missing name is added with 0 and reads 0.
    double value(const std::string &name);
    void setValue(const std::string &name, double value);
    std::map<std::string, double> snapshot() const;

    // Extents of the last program that loaded, in mm of work coordinates: "xmin", "xmax",
    // "ymin", "ymax", "zmin", "zmax" written together. An invalid box stores 0 for all six.
    // A failed load publishes nothing, so the last good extents stay.
    void publishProgramBounds(const BoundingBox &bounds);
    // The six keys read together; invalid when all six are 0 (no program has cut anything).
    BoundingBox programBounds() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, double> m_values;
};
