#pragma once

// Putting a recommendation into a scheme item's tool combo and taking the combo's tool back
// into the item's record: replacing the item's tool, or keeping a tool the item already has.
// The combo (may be null) emits no change signals for these updates. GUI thread.

#include <toolrec/RecommendationTypes.h>

class CutterCmbWgt;

// Both id and name set.
bool toolIsIdentified(const Tool &tool);
bool toolHasName(const Tool &tool);

void fillToolCombo(CutterCmbWgt *combo, const RecommendedTool &entry, Tool &tool);
void fillToolComboFromResult(CutterCmbWgt *combo, const RecommendationResult &result, Tool &tool);
void fillToolComboKeepingTool(CutterCmbWgt *combo, const RecommendedTool &entry, Tool &tool);
void fillToolComboFromResultKeepingTool(CutterCmbWgt *combo, const RecommendationResult &result,
                                        Tool &tool);
void clearToolCombo(CutterCmbWgt *combo, Tool &tool);
