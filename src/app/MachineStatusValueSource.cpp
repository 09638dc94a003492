/*
 * Both getters ask the CNCStateManager singleton anew on each call and cache nothing here, so
 * repeated calls can return different values.
 */
#include "internal/MachineStatusValueSource.h"

#include <machine/CNCStateManager.h>

QString MachineStatusValueSource::configValue(const QString &key,
                                              const QString &defaultValue) const
{
    return CNCStateManager::instance().configValue(key, defaultValue);
}

bool MachineStatusValueSource::antiStaticAuto() const
{
    return CNCStateManager::instance().machineStatus().antiStaticAuto;
}
