# Machine link core: connection, command dispatch, supervision and probing.
set(MACHINE_SOURCES_LINK
    DiscoveredDevice.h
    USBStream.h USBStream.cpp
    FileTransferManager.h FileTransferManager.cpp
    ConnectionManager.h ConnectionManager.cpp
    ConnectionManagerSupervision.cpp
    CommandDispatcher.h CommandDispatcher.cpp
    AdvancedProcessingManager.h AdvancedProcessingManager.cpp
)
# Public headers name usblink's device records.
set(MACHINE_LIBS_LINK Fenrik::usblink)
