#pragma once

#include <project/LibraryLists.h>
#include <project/MachineInfo.h>
#include <project/MaterialInfo.h>
#include <project/MaterialObject.h>
#include <project/MaterialStockSize.h>

// The library's name for the in-memory catalogue; the type itself lives in the project
// model.
using LibraryCatalogue = LibraryLists;

// The one catalogue of the process.
inline LibraryCatalogue &libraryCatalogue()
{
    return LibraryLists::instance();
}
