#pragma once

// Log texts and limits that more than one of the byte streams use.
namespace Machine::Internal {

// Written by the serial port and by the stream over it.
constexpr char kMsgSerialClosed[] = "Serial port closed";
constexpr char kMsgSerialRemoved[] = "Serial device removed: ";

// How long a stream's destructor waits for its I/O thread to quit.
constexpr unsigned long kStreamThreadQuitMs = 3000;

} // namespace Machine::Internal
