/*
 * Reduces a set of chosen faces to the holes behind them: sizes with counts, object counts, group
 * keys, or the set with some groups removed. Each function that takes a lookup fetches a model per
 * set entry and resolves face ids against its user records. Grouped holes are then collapsed to
 * one by group number, while group numbers are kept apart per model because they are paired with
 * the model key or collected afresh for each entry.
 */
#include "HoleSizes.h"

#include "UcsFaceRecords.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace features {

namespace {

bool sameKey(const HoleGroupKey &a, const HoleGroupKey &b)
{
    return a.meshName == b.meshName && a.holeGroup == b.holeGroup;
}

// Removing duplicates compares neighbours, so the sort has to come first. The same order serves
// the binary search in withoutHoleGroups.
void sortKeys(std::vector<HoleGroupKey> &keys)
{
    std::sort(keys.begin(), keys.end(), compareNameKey);
    keys.erase(std::unique(keys.begin(), keys.end(), sameKey), keys.end());
}

} // namespace

std::vector<HoleSize> holeSizeList(const FaceIdSet &set, const ModelLookup &lookup)
{
    std::vector<HoleSize> sizes;
    for (const auto &[key, ids] : set) {
        ModelFaces model;
        if (!lookup(key, model))
            continue;
        std::set<std::int32_t> seenGroups;
        for (std::int32_t id : ids) {
            const FaceRecord *r = id > 0 ? findFaceRecord(model.ucs(), id) : nullptr;
            if (!r || !r->isHoleFace)
                continue;
            // The first listed face of a group stands for the whole hole. Hole faces without a
            // positive group number pass through and count one by one.
            if (r->holeGroup > 0 && !seenGroups.insert(r->holeGroup).second)
                continue;
            const double radius = r->holeRadius > 0.01 ? r->holeRadius : r->radius;
            // The diameter is projected through the user matrix, so it needs the model's own
            // record, not the one already in user coordinates.
            const FaceRecord *m = findFaceRecord(model.records(), id);
            double d = 0.0;
            if (!m || !projectedHoleDiameter(model.ucsMatrix, *m, radius, d))
                continue;
            // The hole's own depth wins, then the face height, and the axial range is used when
            // both are at most 0.01.
            double depth = r->height;
            if (r->holeDepth > 0.01)
                depth = r->holeDepth;
            else if (r->height <= 0.01 && r->axialMin <= r->axialMax)
                depth = r->axialMax - r->axialMin;
            if (!std::isfinite(d) || !std::isfinite(depth) || d <= 0.01 || depth <= 0.01)
                continue;
            const bool blind = r->hasFlatBottom;
            // A new hole is compared with the stored size, which keeps the values of the first
            // hole that made it: 10.00005 joins an entry of 10.0 and leaves it at 10.0.
            const auto same = std::find_if(sizes.begin(), sizes.end(), [&](const HoleSize &s) {
                return std::fabs(s.diameter - d) <= 1e-4 && std::fabs(s.depth - depth) <= 1e-4 &&
                       s.isBlind == blind;
            });
            if (same != sizes.end())
                ++same->count;
            else
                sizes.push_back(HoleSize{d, depth, blind, 1});
        }
    }
    // Near-equal sizes are already merged, so exact comparison is enough here, and it keeps the
    // order consistent as std::sort requires; a tolerance would not be transitive.
    std::sort(sizes.begin(), sizes.end(), [](const HoleSize &a, const HoleSize &b) {
        if (a.diameter != b.diameter)
            return a.diameter < b.diameter;
        if (a.depth != b.depth)
            return a.depth < b.depth;
        return a.isBlind && !b.isBlind;
    });
    return sizes;
}

std::int32_t countHoleObjects(const std::vector<FaceRecord> &ucsRecords,
                              const std::vector<std::int32_t> &ids)
{
    std::int32_t n = 0;
    std::set<std::int32_t> groups;
    for (std::int32_t id : ids) {
        const FaceRecord *r = groupedHoleFace(ucsRecords, id);
        // With faces 4 and 5 in group 2 and face 9 in no hole, the result is 2: one for the group
        // and one for face 9.
        if (!r || groups.insert(r->holeGroup).second)
            ++n;
    }
    return n;
}

std::vector<HoleGroupKey> holeGroupKeys(const FaceIdSet &set, const ModelLookup &lookup)
{
    std::vector<HoleGroupKey> keys;
    for (const auto &[key, ids] : set) {
        ModelFaces model;
        if (key.empty() || !lookup(key, model))
            continue;
        for (std::int32_t id : ids)
            if (const FaceRecord *r = groupedHoleFace(model.ucs(), id))
                keys.push_back(HoleGroupKey{key, r->holeGroup});
    }
    sortKeys(keys);
    return keys;
}

FaceIdSet withoutHoleGroups(const FaceIdSet &set, const std::vector<HoleGroupKey> &keys,
                            const ModelLookup &lookup)
{
    // With nothing to remove the set comes back as it is, without the sorting and deduplication
    // done below.
    if (set.empty() || keys.empty())
        return set;
    std::vector<HoleGroupKey> sorted = keys;
    sortKeys(sorted);
    FaceIdSet result;
    for (const auto &[key, ids] : set) {
        ModelFaces model;
        // Without the model its faces cannot be matched to groups, so the entry is kept whole.
        if (!lookup(key, model)) {
            result.emplace(key, ids);
            continue;
        }
        std::vector<std::int32_t> kept;
        for (std::int32_t id : ids) {
            const FaceRecord *r = groupedHoleFace(model.ucs(), id);
            if (r && std::binary_search(sorted.begin(), sorted.end(),
                                        HoleGroupKey{key, r->holeGroup}, compareNameKey))
                continue;
            kept.push_back(id);
        }
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        if (!kept.empty())
            result.emplace(key, std::move(kept));
    }
    return result;
}

} // namespace features
