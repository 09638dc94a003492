#pragma once

// Face selections of the hole analysis (mesh name to face ids, see FaceSelectionMap): merging,
// normalising, subtracting and the tests the analyses share. Plain values; any thread.

#include <project/FaceSelection.h>

#include <string>
#include <vector>

namespace FaceSelection {

// For every source entry with a name and ids: append them to the entry of that name, then
// sort that entry and drop repeats.
void merge(FaceSelectionMap &target, const FaceSelectionMap &source);
// Ids above 0, ascending, once each; entries without a name or ids are dropped.
FaceSelectionMap normalised(const FaceSelectionMap &selection);
// Removes from `selection` every id that `other` lists under the same name; the entries keep
// their order. Emptied entries stay unless `dropEmptied`.
void subtract(FaceSelectionMap &selection, const FaceSelectionMap &other, bool dropEmptied = false);
// Some entry has a name and at least one id.
bool hasFaces(const FaceSelectionMap &selection);
// An empty selection admits every feature; otherwise the feature's mesh must be listed with
// at least one of its faces.
bool containsFeature(const std::string &meshName, const std::vector<int> &faceIds,
                     const FaceSelectionMap &selection);

} // namespace FaceSelection
