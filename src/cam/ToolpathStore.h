#pragma once

// The toolpaths of a project's operations, kept by operation record: what the preview meshes
// show and what the export and the simulation read. Owned by the work area's controller.
// GUI thread.

#include "OperationResult.h"

#include <gcode/export/ExportSnapshot.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace cam {

// The preview ids of a record by layer, as the record keeps them (its pass map).
using PreviewNames = std::map<std::int32_t, std::vector<std::string>>;

// One preview's toolpath value (or a laser image's plane) and the id of the mesh that shows it.
struct StoredToolpath
{
    std::string previewId;
    gcode::ExportToolpath value;
    // False for a name whose preview was already gone when stored: nothing to write.
    bool present = true;
};
using StoredLayers = std::map<std::int32_t, std::vector<StoredToolpath>>;

class ToolpathStore
{
public:
    // Replaces what the record had.
    void put(const std::string &recordId, StoredLayers layers);
    void erase(const std::string &recordId);
    void clear();
    // The record's toolpaths when they are the ones its pass map names (same ids, same order),
    // else null: previews made since by other means, or removed, leave the entry stale.
    const StoredLayers *find(const std::string &recordId, const PreviewNames &names) const;
    std::size_t size() const { return m_records.size(); }

    // The names the layers were stored under.
    static PreviewNames namesOf(const StoredLayers &layers);

private:
    std::unordered_map<std::string, StoredLayers> m_records;
};

} // namespace cam
