/*
 * Supplies the default backend, which passes calls straight to libusb, and the switch that selects
 * the backend in use. usbBackend() returns the installed object or, when none is set, a single
 * shared forwarder. Results and error codes come back as libusb gives them, except that the
 * hotplug capability is reduced to a bool. Ownership also follows libusb: lists, configurations,
 * handles and transfers obtained here must be returned through the matching method.
 */
#include "UsbBackend.h"

#include <atomic>

namespace usblink {

namespace {

// Holds no data, so one instance can serve several contexts and threads at once.
class LibusbBackend final : public UsbBackend
{
public:
    int init(libusb_context **context) override { return libusb_init(context); }
    void exit(libusb_context *context) override { libusb_exit(context); }
    void setLogLevel(libusb_context *context, int level) override
    {
        libusb_set_option(context, LIBUSB_OPTION_LOG_LEVEL, level);
    }
    bool hasHotplug() override { return libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0; }

    ssize_t getDeviceList(libusb_context *context, libusb_device ***list) override
    {
        // The result is the device count or a negative libusb code.
        return libusb_get_device_list(context, list);
    }
    void freeDeviceList(libusb_device **list, int unrefDevices) override
    {
        // A nonzero unrefDevices also drops the list's reference on each device. A device pointer
        // then stays valid only while something else, such as an open handle, holds a reference.
        libusb_free_device_list(list, unrefDevices);
    }
    int getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor) override
    {
        return libusb_get_device_descriptor(device, descriptor);
    }
    uint8_t getBusNumber(libusb_device *device) override { return libusb_get_bus_number(device); }
    uint8_t getDeviceAddress(libusb_device *device) override
    {
        return libusb_get_device_address(device);
    }
    uint8_t getPortNumber(libusb_device *device) override
    {
        return libusb_get_port_number(device);
    }
    int getPortNumbers(libusb_device *device, uint8_t *numbers, int length) override
    {
        // Gives an error rather than a shortened chain when length is too small.
        return libusb_get_port_numbers(device, numbers, length);
    }
    int getDeviceSpeed(libusb_device *device) override { return libusb_get_device_speed(device); }
    int getConfigDescriptor(libusb_device *device, uint8_t index,
                            libusb_config_descriptor **config) override
    {
        return libusb_get_config_descriptor(device, index, config);
    }
    void freeConfigDescriptor(libusb_config_descriptor *config) override
    {
        libusb_free_config_descriptor(config);
    }

    int open(libusb_device *device, libusb_device_handle **handle) override
    {
        return libusb_open(device, handle);
    }
    void close(libusb_device_handle *handle) override { libusb_close(handle); }
    int getStringDescriptorAscii(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                 int length) override
    {
        return libusb_get_string_descriptor_ascii(handle, index, data, length);
    }
    int kernelDriverActive(libusb_device_handle *handle, int interfaceNumber) override
    {
        // 1 means active, 0 means not active and a negative value is an error, so a plain truth
        // test would take a failure for an active driver.
        return libusb_kernel_driver_active(handle, interfaceNumber);
    }
    int detachKernelDriver(libusb_device_handle *handle, int interfaceNumber) override
    {
        return libusb_detach_kernel_driver(handle, interfaceNumber);
    }
    int getConfiguration(libusb_device_handle *handle, int *config) override
    {
        return libusb_get_configuration(handle, config);
    }
    int setConfiguration(libusb_device_handle *handle, int config) override
    {
        return libusb_set_configuration(handle, config);
    }
    int claimInterface(libusb_device_handle *handle, int interfaceNumber) override
    {
        return libusb_claim_interface(handle, interfaceNumber);
    }
    int releaseInterface(libusb_device_handle *handle, int interfaceNumber) override
    {
        return libusb_release_interface(handle, interfaceNumber);
    }

    int hotplugRegisterCallback(libusb_context *context, int events, int flags, int vendorId,
                                int productId, int deviceClass,
                                libusb_hotplug_callback_fn callback, void *userData,
                                libusb_hotplug_callback_handle *handle) override
    {
        return libusb_hotplug_register_callback(context, events, flags, vendorId, productId,
                                                deviceClass, callback, userData, handle);
    }
    void hotplugDeregisterCallback(libusb_context *context,
                                   libusb_hotplug_callback_handle handle) override
    {
        libusb_hotplug_deregister_callback(context, handle);
    }
    int handleEventsTimeoutCompleted(libusb_context *context, timeval *tv, int *completed) override
    {
        // Transfer and hotplug callbacks can run on the calling thread before this returns.
        // completed may be null.
        return libusb_handle_events_timeout_completed(context, tv, completed);
    }
    int eventHandlingOk(libusb_context *context) override
    {
        return libusb_event_handling_ok(context);
    }

    libusb_transfer *allocTransfer(int isoPackets) override
    {
        return libusb_alloc_transfer(isoPackets);
    }
    int submitTransfer(libusb_transfer *transfer) override
    {
        // Success means only that the transfer was queued; its outcome arrives in the callback.
        return libusb_submit_transfer(transfer);
    }
    int cancelTransfer(libusb_transfer *transfer) override
    {
        // Only requests cancellation. The transfer still ends through its callback, so it must not
        // be freed before that.
        return libusb_cancel_transfer(transfer);
    }
    void freeTransfer(libusb_transfer *transfer) override { libusb_free_transfer(transfer); }
};

LibusbBackend &libusbBackend()
{
    // Built on first use; the language makes this initialisation thread-safe.
    static LibusbBackend backend;
    return backend;
}

// Null stands for the libusb forwarder. The pointer is atomic because usbBackend() may be called
// from any thread.
std::atomic<UsbBackend *> installed{nullptr};

} // namespace

UsbBackend::~UsbBackend() = default;

UsbBackend &usbBackend()
{
    // Loaded once, so the null test and the dereference see the same pointer even if another
    // thread installs a backend in between.
    UsbBackend *backend = installed.load();
    return backend ? *backend : libusbBackend();
}

void setUsbBackend(UsbBackend *backend)
{
    // A caller that already holds a reference from usbBackend(), as the event loop does while it
    // runs, keeps using the earlier backend.
    installed.store(backend);
}

} // namespace usblink
