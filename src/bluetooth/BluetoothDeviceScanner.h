#pragma once

#include <QString>

// Which advertised names the scans take: mode 0 finds the machines' provisioning devices,
// mode 1 the RFT tags.
namespace BluetoothDeviceScanner {

enum Mode : int { Controller = 0, RftTag = 1 };

inline constexpr char kControllerMarker[] = "Fenrik_Q7";
inline constexpr char kControllerShortMarker[] = "FX_";
inline constexpr char kRftMarker[] = "RFT_";

bool acceptsName(int mode, const QString &name);

} // namespace BluetoothDeviceScanner
