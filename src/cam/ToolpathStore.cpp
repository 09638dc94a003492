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
    return &it->second;
}

PreviewNames ToolpathStore::namesOf(const StoredLayers &layers)
{
    PreviewNames names;
    for (const auto &[layer, stored] : layers) {
        std::vector<std::string> &ids = names[layer];
        for (const StoredToolpath &t : stored)
            ids.push_back(t.previewId);
    }
    return names;
}

StoredLayers storedLayersOf(const ToolpathLayers &passes, const PreviewNames &names)
{
    StoredLayers layers;
    for (const auto &[layer, paths] : passes) {
        const auto ids = names.find(layer);
        if (ids == names.end())
            continue;
        std::vector<StoredToolpath> &into = layers[layer];
        for (std::size_t i = 0; i < paths.size() && i < ids->second.size(); ++i) {
            StoredToolpath t;
            t.previewId = ids->second[i];
            t.value.polylineMesh = true;
            t.value.path = paths[i];
            into.push_back(std::move(t));
        }
    }
    return layers;
}

} // namespace cam
