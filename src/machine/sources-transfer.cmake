# Packet file transfer and USB identity records.
set(MACHINE_SOURCES_TRANSFER
    TransState.h
    XMODEM.h XMODEM.cpp
    XMODEMSend.cpp
    XMODEMRecv.cpp
    QUsb.h QUsb.cpp
    QUsbDeviceInfo.h QUsbDeviceInfo.cpp
)
