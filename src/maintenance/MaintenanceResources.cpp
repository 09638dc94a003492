#include "internal/MaintenanceResources.h"

#include <widgets/WidgetResources.h>

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands.
void registerMaintenanceResources()
{
    // The delete picture is shared with other pages and lives with the widgets.
    registerWidgetResources();
    static const bool done = [] {
        Q_INIT_RESOURCE(maintenance);
        return true;
    }();
    Q_UNUSED(done)
}
