#include "LibraryListsReload.h"

#include "DatabaseControl.h"

#include <project/LibraryLists.h>

void reloadLibraryLists(const QString &connectionName)
{
    LibraryLists &lists = LibraryLists::instance();
    DatabaseControl control(connectionName);
    // Each read keeps its list on failure, so the results need no checking.
    control.loadMachineTypes(lists.machineTypes);
    control.loadMaterialCategories(lists.materialCategories);
    control.loadMaterials(lists.materials);
    control.loadMaterialSpecs(lists.materialSpecs);
}
