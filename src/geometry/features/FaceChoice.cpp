/*
 * Orders hole keys, cleans face id lists and moves the choice state from one mode to the next.
 * Each start passes through clearForModeChange, which drops the excluded holes, the finishing
 * filter and the same-bounds switches, so those have to be set after a start, not before it. Hole
 * and thread wall choices share startMatching and differ in their mode alone. A start leaves the
 * stored choice as it is, while reset empties it as well.
 */
#include "FaceChoice.h"

#include <algorithm>
#include <cmath>

namespace features {

// Equal keys answer false both ways, as std::sort requires of its comparison. ("a", 2) comes
// before ("b", 1) because the group counts only between equal names.
bool compareNameKey(const HoleGroupKey &a, const HoleGroupKey &b)
{
    // std::string compares bytes as unsigned char, the shorter text first on a common prefix.
    const int names = a.meshName.compare(b.meshName);
    return names < 0 || (names == 0 && a.holeGroup < b.holeGroup);
}

std::int32_t holeSizeClass(double diameter)
{
    // Infinity lands in class 0 too, since std::isfinite rejects it along with NaN.
    if (!std::isfinite(diameter) || diameter < 0.0)
        return 0;
    // 3.19 counts as 3.2: the 0.01 allowance must survive rounding.
    return diameter + 0.01 >= 3.2 - 1e-9 ? 2 : 1;
}

std::vector<std::int32_t> distinctPositiveIds(const std::vector<std::int32_t> &ids)
{
    std::vector<std::int32_t> out;
    // The search through out keeps first-seen order without a second container, at a cost that
    // grows with the square of the distinct ids. {5, 0, 3, 5, -1} gives {5, 3}.
    for (std::int32_t id : ids)
        if (id > 0 && std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    return out;
}

std::vector<std::int32_t> selectedFaceIds(const std::vector<std::int32_t> &selectedFaces,
                                          std::int32_t pickedFace)
{
    std::vector<std::int32_t> ids = distinctPositiveIds(selectedFaces);
    // Tested after the cleaning, so a list holding nothing but ids of 0 or less still falls back
    // to the pick: {0, -2} with pick 7 gives {7}, {4} with pick 7 stays {4}.
    if (ids.empty() && pickedFace > 0)
        ids.push_back(pickedFace);
    return ids;
}

void FeatureCache::clearForModeChange()
{
    excludedHoles.clear();
    finishingWallFilter = false;
    settings.sameBoundsCenterZ = false;
    settings.sameBoundsSize = false;
}

// Leaves chainSameHeight as set, unlike startMatching, which turns it off.
void FeatureCache::resetKeep(bool enable)
{
    clearForModeChange();
    mode = enable ? FaceSelectionMode::Surface : FaceSelectionMode::Off;
    settings.active = enable;
    allowPlainFaces = false;
    selectionChanged = false;
}

void FeatureCache::startMatching(FaceSelectionMode on, bool enable, bool sameDiameter,
                                 bool sameDepth, bool allSimilar, bool plainFaces)
{
    clearForModeChange();
    mode = enable ? on : FaceSelectionMode::Off;
    settings.active = enable;
    allowPlainFaces = enable && plainFaces;
    // The switches are taken over even when enable is false; mode, active and allowPlainFaces are
    // what turn the choice off.
    setMatchSwitches(sameDiameter, sameDepth, allSimilar);
    settings.chainSameHeight = false;
    selectionChanged = false;
}

void FeatureCache::resetForHoles(bool enable, bool sameDiameter, bool sameDepth, bool allSimilar,
                                 bool plainFaces)
{
    startMatching(FaceSelectionMode::Hole, enable, sameDiameter, sameDepth, allSimilar, plainFaces);
}

void FeatureCache::resetWith(bool enable, bool sameDiameter, bool sameDepth, bool allSimilar)
{
    resetForHoles(enable, sameDiameter, sameDepth, allSimilar, false);
}

bool FeatureCache::resetForThreadWalls(bool enable, bool sameDiameter, bool sameDepth,
                                       bool allSimilar, bool plainFaces)
{
    startMatching(FaceSelectionMode::ThreadWall, enable, sameDiameter, sameDepth, allSimilar,
                  plainFaces);
    return enable;
}

// Leaves selectionChanged alone, so its value can still be read after the choice has ended; the
// next start clears it.
void FeatureCache::reset()
{
    excludedHoles.clear();
    finishingWallFilter = false;
    settings.active = false;
    settings.chainSameHeight = false;
    settings.sameBoundsCenterZ = false;
    settings.sameBoundsSize = false;
    mode = FaceSelectionMode::Off;
    matchSameDiameter = matchSameDepth = matchAllSimilar = false;
    allowPlainFaces = false;
    clearFaceMap();
}

void FeatureCache::setMatchSwitches(bool sameDiameter, bool sameDepth, bool allSimilar)
{
    matchSameDiameter = sameDiameter;
    matchSameDepth = sameDepth;
    matchAllSimilar = allSimilar;
}

void FeatureCache::setSameBounds(bool centerZ, bool size)
{
    settings.sameBoundsCenterZ = centerZ;
    settings.sameBoundsSize = size;
    // Switching both off again does not bring the chain and feature switches back.
    if (centerZ || size) {
        settings.chainSelection = false;
        settings.featureSelection = false;
        settings.chainSameHeight = false;
    }
}

void FeatureCache::setFinishing(bool on)
{
    finishingWallFilter = on;
}

void FeatureCache::setExcludedHoles(const std::vector<HoleGroupKey> &keys)
{
    std::vector<HoleGroupKey> sorted = keys;
    std::sort(sorted.begin(), sorted.end(), compareNameKey);
    // std::unique drops neighbouring repeats only, which suffices because the sort by the same two
    // fields has put equal keys side by side.
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const HoleGroupKey &a, const HoleGroupKey &b) {
                                 return a.meshName == b.meshName && a.holeGroup == b.holeGroup;
                             }),
                 sorted.end());
    excludedHoles = std::move(sorted);
}

std::int32_t FeatureCache::clearFaceMap()
{
    storedChoice.clear();
    hasStoredChoice = false;
    storedChoiceCount = 0;
    return 0;
}

void FeatureCache::setFaceMap(const FaceIdSet &choice, std::int32_t count)
{
    // The caller may hand in storedChoice itself to change just the count; the copy is then
    // skipped.
    if (&choice != &storedChoice)
        storedChoice = choice;
    storedChoiceCount = count;
    // A mesh entry with an empty id list still makes the map non-empty and so counts as a stored
    // choice. The count is taken as given, not checked against the map.
    hasStoredChoice = !storedChoice.empty() || count > 0;
}

void FeatureCache::markSelectionChanged()
{
    if (mode != FaceSelectionMode::Off)
        selectionChanged = true;
}

} // namespace features
