#pragma once

// Registers the library dialogs' compiled-in pictures. The library is static,
// so they are not reachable before this runs. Safe to call repeatedly.
void registerLibraryUiResources();
