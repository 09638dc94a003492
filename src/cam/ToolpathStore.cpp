/*
 * Keeps stored layers by record id and hands them back only while their preview ids still match
 * the caller's.
 */
#include "ToolpathStore.h"

#include <utility>

namespace cam {

void ToolpathStore::put(const std::string &recordId, StoredLayers layers)
{
    m_records[recordId] = std::move(layers);
}

void ToolpathStore::erase(const std::string &recordId)
{
    m_records.erase(recordId);
}

void ToolpathStore::clear()
{
    m_records.clear();
}

const StoredLayers *ToolpathStore::find(const std::string &recordId,
                                        const PreviewNames &names) const
{
    const auto it = m_records.find(recordId);
    if (it == m_records.end() || namesOf(it->second) != names)
        return nullptr;
    // Points into the map: puts for other records leave it valid, erasing this record or clearing
    // ends it.
    return &it->second;
}

PreviewNames ToolpathStore::namesOf(const StoredLayers &layers)
{
    PreviewNames names;
    for (const auto &[layer, stored] : layers) {
        // Indexing adds the layer even when it holds no toolpaths, so {2: []} differs from an
        // empty map.
        std::vector<std::string> &ids = names[layer];
        for (const StoredToolpath &t : stored)
            ids.push_back(t.previewId);
    }
    return names;
}

} // namespace cam
