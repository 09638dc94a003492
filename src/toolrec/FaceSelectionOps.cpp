/*
 * Set operations on the face ids listed under each mesh name, with no state between calls. merge
 * and normalised leave the lists they write sorted and without repeats, while subtract accepts
 * unsorted lists and keeps the order of what remains.
 */
#include "FaceSelectionOps.h"

#include <algorithm>

namespace FaceSelection {

namespace {

void sortUnique(std::vector<int> &ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

} // namespace

void merge(FaceSelectionMap &target, const FaceSelectionMap &source)
{
    for (const auto &[name, ids] : source) {
        // Skipped before the target is indexed, which would create an entry there.
        if (name.empty() || ids.empty())
            continue;
        std::vector<int> &into = target[name];
        into.insert(into.end(), ids.begin(), ids.end());
        sortUnique(into);
    }
}

FaceSelectionMap normalised(const FaceSelectionMap &selection)
{
    FaceSelectionMap out;
    for (const auto &[name, ids] : selection) {
        std::vector<int> kept;
        std::copy_if(ids.begin(), ids.end(), std::back_inserter(kept),
                     [](int id) { return id > 0; });
        // Tested for emptiness only after filtering: 3, -1, 3, 2 becomes 2, 3, while a list
        // holding just 0 loses its entry.
        sortUnique(kept);
        if (!name.empty() && !kept.empty())
            out.emplace(name, std::move(kept));
    }
    return out;
}

void subtract(FaceSelectionMap &selection, const FaceSelectionMap &other, bool dropEmptied)
{
    if (selection.empty() || other.empty())
        return;
    for (auto it = selection.begin(); it != selection.end();) {
        const auto found = other.find(it->first);
        if (found != other.end()) {
            // A sorted copy, because the binary search needs ascending ids and other may list them
            // in whatever order.
            std::vector<int> remove = found->second;
            sortUnique(remove);
            std::vector<int> &ids = it->second;
            ids.erase(std::remove_if(ids.begin(), ids.end(),
                                     [&](int id) {
                                         return std::binary_search(remove.begin(), remove.end(),
                                                                   id);
                                     }),
                      ids.end());
            if (dropEmptied && ids.empty()) {
                // erase already returns the next entry; advancing as well would step over it.
                it = selection.erase(it);
                continue;
            }
        }
        ++it;
    }
}

bool hasFaces(const FaceSelectionMap &selection)
{
    return std::any_of(selection.begin(), selection.end(), [](const auto &entry) {
        return !entry.first.empty() && !entry.second.empty();
    });
}

bool containsFeature(const std::string &meshName, const std::vector<int> &faceIds,
                     const FaceSelectionMap &selection)
{
    if (selection.empty())
        return true;
    const auto found = selection.find(meshName);
    if (found == selection.end())
        return false;
    return std::any_of(faceIds.begin(), faceIds.end(), [&](int id) {
        // A linear search, since the selection need not be normalised.
        return std::find(found->second.begin(), found->second.end(), id) != found->second.end();
    });
}

} // namespace FaceSelection
