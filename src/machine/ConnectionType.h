#pragma once

// How the machine is reached. The numbers are fixed: discovery records,
// BaseStream::type() and the program's connection choices carry them.
enum class ConnectionType : int
{
    Usb = 0,
    Wifi = 1,
    Serial = 2,
    // Runs over the serial stream.
    Bluetooth = 3,
};
