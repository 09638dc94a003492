#pragma once

#include "MachineInfo.h"
#include "MaterialInfo.h"
#include "MaterialObject.h"
#include "MaterialStockSize.h"

#include <QList>

// The process-wide in-memory copy of the library's machine types, material
// categories, materials and their stock sizes. Empty until the library
// reloads it (reloadLibraryLists in <library/LibraryListsReload.h>); readers must
// cope with empty lists. GUI thread only: the lists carry no lock.
class LibraryLists
{
public:
    // The one instance, created with four empty lists on the first call.
    static LibraryLists &instance();

    LibraryLists(const LibraryLists &) = delete;
    LibraryLists &operator=(const LibraryLists &) = delete;

    // Each list is read in place or replaced by the reload; entries are
    // searched by id, the first match wins.
    QList<MachineInfo> machineTypes;
    QList<MaterialInfo> materialCategories;
    QList<MaterialObject> materials;
    QList<MaterialStockSize> materialSpecs;

private:
    LibraryLists() = default;
};
