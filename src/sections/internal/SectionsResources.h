#pragma once

// Registers the compiled-in pictures of the sections (":/images/PathInfo/..."). The library
// is static, so nothing is reachable before this runs. Safe to call repeatedly.
void registerSectionsResources();
