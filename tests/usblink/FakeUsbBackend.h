#pragma once

#include <usblink/UsbBackend.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// A USB bus in memory behind the library's libusb seam. Devices are plugged
// and unplugged by the test; IN transfers stay pending until the test feeds
// them (or cancels them), OUT transfers complete as scripted. Completions
// and hot-plug events run inside handleEventsTimeoutCompleted of the context
// they belong to, as with libusb. Installed for its own lifetime.
class FakeUsbBackend : public usblink::UsbBackend
{
public:
    struct Endpoint
    {
        uint8_t address;
        uint8_t attributes; // LIBUSB_TRANSFER_TYPE_*
    };
    struct AltSetting
    {
        uint8_t number = 0;
        uint8_t alternate = 0;
        uint8_t interfaceClass = 255;
        uint8_t interfaceSubClass = 0;
        uint8_t interfaceProtocol = 0;
        std::vector<Endpoint> endpoints;
    };
    struct Config
    {
        uint8_t value = 1;
        std::vector<std::vector<AltSetting>> interfaces; // settings per interface
    };
    struct Device
    {
        uint16_t vid = 0x303A;
        uint16_t pid = 0x4002;
        uint8_t bus = 1;
        std::vector<uint8_t> portNumbers{3};
        // 0: plug() hands out the bus's next free address, as a host does.
        uint8_t address = 0;
        uint8_t deviceClass = 0;
        uint8_t deviceSubClass = 0;
        uint8_t deviceProtocol = 0;
        uint8_t maxPacketSize0 = 64;
        QString manufacturer;
        QString product;
        QString serial;
        int openError = 0;
        int speed = LIBUSB_SPEED_FULL;
        int currentConfig = 1;
        int setConfigError = 0;
        int claimError = 0;
        bool kernelDriver = false;
        std::vector<Config> configs;
    };
    // Interface 0 with a bulk IN 0x81 and a bulk OUT 0x01 endpoint.
    static Device bulkDevice(uint16_t vid, uint16_t pid, uint8_t bus,
                             std::vector<uint8_t> portNumbers, const QString &serial);

    struct OutResult
    {
        int status;
        int accepted; // bytes the device takes; -1 for all
    };

    FakeUsbBackend();
    ~FakeUsbBackend() override;

    // Returns a handle for unplug().
    int plug(const Device &device);
    void unplug(int device);
    // Unplugs the device and plugs it back into the same port at once, so
    // that no enumeration sees it gone; it comes back with a new address.
    // Returns the new handle.
    int replug(int device);
    // The address the device got when it was plugged.
    uint8_t addressOf(int device) const;

    // Completes the oldest pending IN transfer of the endpoint (or the next
    // one submitted) with status and up to data.size() bytes.
    void feedIn(uint8_t endpoint, int status, const QByteArray &data);
    void scriptOut(const OutResult &result);
    QByteArray written() const;
    int pendingTransfers() const;
    int submittedReads() const;
    int cancelCalls() const;
    // True once every queued completion and hot-plug event has run and returned.
    bool eventsDrained() const;
    int openHandles() const;
    int claimedInterface(int device) const;
    int setConfigurationCalls(int device) const;
    bool kernelDriverDetached(int device) const;
    // Queues a hot-plug event with a code libusb does not define.
    void queueOddHotplugEvent(int device, int event);

    bool hotplug = false;
    int initError = 0;
    int listError = 0;
    int hotplugRegisterError = 0;
    int nextSubmitError = 0;
    // Cancel requests that change nothing: every one, or only the next few.
    bool ignoreCancel = false;
    int ignoreNextCancels = 0;

    // Calls that show a tick reached a monitor: a presence poll or a rescan
    // reads the device list once, a hot-plug tick pumps its context once.
    std::atomic<int> listCalls{0};
    std::atomic<int> pumpCalls{0};

    // UsbBackend
    int init(libusb_context **context) override;
    void exit(libusb_context *context) override;
    void setLogLevel(libusb_context *, int) override {}
    bool hasHotplug() override { return hotplug; }
    ssize_t getDeviceList(libusb_context *context, libusb_device ***list) override;
    void freeDeviceList(libusb_device **list, int unrefDevices) override;
    int getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor) override;
    uint8_t getBusNumber(libusb_device *device) override;
    uint8_t getDeviceAddress(libusb_device *device) override;
    uint8_t getPortNumber(libusb_device *device) override;
    int getPortNumbers(libusb_device *device, uint8_t *numbers, int length) override;
    int getDeviceSpeed(libusb_device *device) override;
    int getConfigDescriptor(libusb_device *device, uint8_t index,
                            libusb_config_descriptor **config) override;
    void freeConfigDescriptor(libusb_config_descriptor *config) override;
    int open(libusb_device *device, libusb_device_handle **handle) override;
    void close(libusb_device_handle *handle) override;
    int getStringDescriptorAscii(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                 int length) override;
    int kernelDriverActive(libusb_device_handle *handle, int interfaceNumber) override;
    int detachKernelDriver(libusb_device_handle *handle, int interfaceNumber) override;
    int getConfiguration(libusb_device_handle *handle, int *config) override;
    int setConfiguration(libusb_device_handle *handle, int config) override;
    int claimInterface(libusb_device_handle *handle, int interfaceNumber) override;
    int releaseInterface(libusb_device_handle *handle, int interfaceNumber) override;
    int hotplugRegisterCallback(libusb_context *context, int events, int flags, int vendorId,
                                int productId, int deviceClass, libusb_hotplug_callback_fn callback,
                                void *userData, libusb_hotplug_callback_handle *handle) override;
    void hotplugDeregisterCallback(libusb_context *context,
                                   libusb_hotplug_callback_handle handle) override;
    int handleEventsTimeoutCompleted(libusb_context *context, timeval *tv,
                                     int *completed) override;
    int eventHandlingOk(libusb_context *) override { return 1; }
    libusb_transfer *allocTransfer(int isoPackets) override;
    int submitTransfer(libusb_transfer *transfer) override;
    int cancelTransfer(libusb_transfer *transfer) override;
    void freeTransfer(libusb_transfer *transfer) override;

private:
    struct DeviceRec;
    struct Context;
    struct Handle;
    struct DeviceRef;
    struct Callback;
    struct ConfigHolder;

    DeviceRec *rec(libusb_device *device) const;
    int plugLocked(const Device &device);
    void unplugLocked(int device);
    uint8_t nextAddress(uint8_t bus) const;
    void queueEvent(Context *context, std::function<void()> event);
    void queueHotplug(DeviceRec *device, int event);
    void complete(libusb_transfer *transfer, int status, const QByteArray &data);

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::unique_ptr<DeviceRec>> m_devices;
    std::vector<std::unique_ptr<Context>> m_contexts;
    std::vector<std::unique_ptr<Handle>> m_handles;
    std::vector<std::unique_ptr<DeviceRef>> m_refs;
    std::map<libusb_config_descriptor *, std::unique_ptr<ConfigHolder>> m_configs;
    std::deque<libusb_transfer *> m_pending;
    std::map<uint8_t, std::deque<std::pair<int, QByteArray>>> m_inScript;
    std::deque<OutResult> m_outScript;
    QByteArray m_written;
    int m_submittedReads = 0;
    int m_cancelCalls = 0;
    int m_runningEvents = 0;
    int m_nextCallback = 1;
};
