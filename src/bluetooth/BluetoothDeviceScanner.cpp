#include "BluetoothDeviceScanner.h"

namespace BluetoothDeviceScanner {

bool acceptsName(int mode, const QString &name)
{
    if (mode == Controller)
        return name.contains(QLatin1String(kControllerMarker))
               || name.contains(QLatin1String(kControllerShortMarker));
    if (mode == RftTag)
        return name.contains(QLatin1String(kRftMarker));
    return false;
}

} // namespace BluetoothDeviceScanner
