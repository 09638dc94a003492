#pragma once

#include <project/LibraryLists.h>
#include <project/MachineInfo.h>
#include <project/MaterialInfo.h>
#include <project/MaterialObject.h>
#include <project/MaterialSpec.h>

// The library's names for the in-memory catalogue and its rows; the types
// themselves live in the project model.
using LibraryCatalogue = LibraryLists;
using MachineTypeRecord = MachineInfo;
using MaterialCategoryRecord = MaterialInfo;
using MaterialRecord = MaterialObject;
using MaterialSpecRecord = MaterialSpec;

// The one catalogue of the process.
inline LibraryCatalogue &libraryCatalogue()
{
    return LibraryLists::instance();
}
