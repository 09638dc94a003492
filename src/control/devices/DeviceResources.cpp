#include "internal/DeviceResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands.
void registerDeviceResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(devices);
        return true;
    }();
    Q_UNUSED(done)
}
