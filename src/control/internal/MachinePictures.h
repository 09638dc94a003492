#pragma once

// The control page's picture of the connected machine, by its model code, and of no machine.

#include <QString>

namespace MachinePictures {

inline constexpr char kNoDevicePicture[] =
    "image: url(:/images/ControlImage/Control_NoDevice.svg);";

inline QString modelPicture(int machineType)
{
    switch (machineType) {
    case 0:
    case 4:
        return QStringLiteral("image: url(:/images/MachineImage/Machine_Q5.svg);");
    case 1:
        return QStringLiteral("image: url(:/images/MachineImage/Machine_QV5.svg);");
    case 2:
    case 3:
        return QStringLiteral("image: url(:/images/MachineImage/Machine_Q7.svg);");
    case 5:
    case 6:
        return QStringLiteral("image: url(:/images/MachineImage/Machine_V3K.svg);");
    default:
        return QString::fromLatin1(kNoDevicePicture);
    }
}

} // namespace MachinePictures
