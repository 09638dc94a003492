#pragma once

// The pictures of the edit dialogs (shape buttons, corner marks, the rotation reset); safe to
// call more than once.
void registerEditingResources();
