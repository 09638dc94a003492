# Byte streams to a machine over a serial port and TCP.
find_package(Qt5 5.15 REQUIRED COMPONENTS SerialPort Network)
set(MACHINE_SOURCES_STREAMS
    internal/ThreadCall.h
    BaseStream.h BaseStream.cpp
    SerialPort.h SerialPort.cpp
    SerialPortStream.h SerialPortStream.cpp
    WIFIStream.h WIFIStream.cpp
)
set(MACHINE_LIBS_STREAMS Qt5::SerialPort Qt5::Network)
