#pragma once

#include "UsbLinkExport.h"

#include <libusb.h>

namespace usblink {

// The libusb calls the library makes, one virtual per function, so a test
// can stand in for the bus. The default forwards to libusb itself. Every
// method may be called from any thread, as libusb's own functions may.
class USBLINK_EXPORT UsbBackend
{
public:
    virtual ~UsbBackend();

    virtual int init(libusb_context **context) = 0;
    virtual void exit(libusb_context *context) = 0;
    virtual void setLogLevel(libusb_context *context, int level) = 0;
    virtual bool hasHotplug() = 0;

    virtual ssize_t getDeviceList(libusb_context *context, libusb_device ***list) = 0;
    virtual void freeDeviceList(libusb_device **list, int unrefDevices) = 0;
    virtual int getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor) = 0;
    virtual uint8_t getBusNumber(libusb_device *device) = 0;
    virtual uint8_t getDeviceAddress(libusb_device *device) = 0;
    virtual uint8_t getPortNumber(libusb_device *device) = 0;
    virtual int getPortNumbers(libusb_device *device, uint8_t *numbers, int length) = 0;
    virtual int getDeviceSpeed(libusb_device *device) = 0;
    virtual int getConfigDescriptor(libusb_device *device, uint8_t index,
                                    libusb_config_descriptor **config) = 0;
    virtual void freeConfigDescriptor(libusb_config_descriptor *config) = 0;

    virtual int open(libusb_device *device, libusb_device_handle **handle) = 0;
    virtual void close(libusb_device_handle *handle) = 0;
    virtual int getStringDescriptorAscii(libusb_device_handle *handle, uint8_t index,
                                         unsigned char *data, int length) = 0;
    virtual int kernelDriverActive(libusb_device_handle *handle, int interfaceNumber) = 0;
    virtual int detachKernelDriver(libusb_device_handle *handle, int interfaceNumber) = 0;
    virtual int getConfiguration(libusb_device_handle *handle, int *config) = 0;
    virtual int setConfiguration(libusb_device_handle *handle, int config) = 0;
    virtual int claimInterface(libusb_device_handle *handle, int interfaceNumber) = 0;
    virtual int releaseInterface(libusb_device_handle *handle, int interfaceNumber) = 0;

    virtual int hotplugRegisterCallback(libusb_context *context, int events, int flags,
                                        int vendorId, int productId, int deviceClass,
                                        libusb_hotplug_callback_fn callback, void *userData,
                                        libusb_hotplug_callback_handle *handle) = 0;
    virtual void hotplugDeregisterCallback(libusb_context *context,
                                           libusb_hotplug_callback_handle handle) = 0;
    virtual int handleEventsTimeoutCompleted(libusb_context *context, timeval *tv,
                                             int *completed) = 0;
    virtual int eventHandlingOk(libusb_context *context) = 0;

    virtual libusb_transfer *allocTransfer(int isoPackets) = 0;
    virtual int submitTransfer(libusb_transfer *transfer) = 0;
    virtual int cancelTransfer(libusb_transfer *transfer) = 0;
    virtual void freeTransfer(libusb_transfer *transfer) = 0;
};

// The backend in use: libusb unless a test installed another.
USBLINK_EXPORT UsbBackend &usbBackend();

// Installs backend (not owned; it must outlive every usblink object made
// while it is installed); nullptr goes back to libusb. Call it while no
// usblink object exists.
USBLINK_EXPORT void setUsbBackend(UsbBackend *backend);

} // namespace usblink
