#include "internal/MaintenanceResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands.
void registerMaintenanceResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(maintenance);
        return true;
    }();
    Q_UNUSED(done)
}
