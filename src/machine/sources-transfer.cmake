# Packet file transfer.
set(MACHINE_SOURCES_TRANSFER
    TransState.h
    XMODEM.h XMODEM.cpp
    XMODEMSend.cpp
    XMODEMRecv.cpp
)
