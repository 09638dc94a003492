#pragma once

// The face choice of the view's feature recognition, kept in its own source: the scene's
// feature summary and the recommendation's hole types share names. On the scene of
// selection::faceChoiceScene, as the choosers; nothing without one.

#include <project/FaceSelection.h>

namespace schemeui_internal {

// Starts a face choice that keeps the stored faces and their count.
void startSceneFaceChoice(const FaceSelectionMap &faces, int count);
// The faces become the view's face selection, their holes pickable.
void applySceneFaceChoice(const FaceSelectionMap &faces);
void endSceneFaceChoice();

} // namespace schemeui_internal
