/*
 * Implements the library's USB backend interface in memory and hands out its own records, cast to
 * libusb's opaque pointer types, as contexts, devices and handles. A submitted transfer or a
 * change on the bus does not call back directly: it becomes a closure in the queue of its context,
 * and the next event pump on that context runs it. IN data meets its transfer in either order,
 * through a list of pending transfers and a script per endpoint. One non-recursive mutex guards
 * the queues and lists, so callbacks run with it released and can call back in. Records stay
 * allocated after unplug, close or exit, because raw pointers to them remain in circulation.
 */
#include "FakeUsbBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

// One plugged-in period of a device. Replugging creates a new record, so the claim, the
// configuration count and the detached flag start afresh while the old index still answers for the
// old one.
struct FakeUsbBackend::DeviceRec
{
    Device device;
    bool attached = true;
    // Number of the claimed interface, or -1 when none is claimed.
    int claimed = -1;
    int setConfigCalls = 0;
    // Refers to the kernel driver, not to the device leaving the bus; that is what attached
    // records.
    bool detached = false;
};

struct FakeUsbBackend::Callback
{
    int handle;
    int events;
    int vendor;
    int product;
    libusb_hotplug_callback_fn fn;
    void *userData;
};

// Stands behind a libusb_context pointer. The events queue holds work that is ready to run, in the
// order it was queued.
struct FakeUsbBackend::Context
{
    bool alive = true;
    std::deque<std::function<void()>> events;
    std::vector<Callback> callbacks;
};

// Stands behind a libusb_device pointer. It carries the context as well as the record, so that a
// handle opened from it knows which queue its completions belong in.
struct FakeUsbBackend::DeviceRef
{
    DeviceRec *rec;
    Context *context;
};

struct FakeUsbBackend::Handle
{
    DeviceRec *rec;
    Context *context;
    bool open = true;
};

// Owns the memory behind one configuration descriptor. The libusb structs point into these
// vectors, so the vectors must not be resized once the pointers are set.
struct FakeUsbBackend::ConfigHolder
{
    libusb_config_descriptor config{};
    std::vector<libusb_interface> interfaces;
    std::vector<std::vector<libusb_interface_descriptor>> settings;
    std::vector<std::vector<std::vector<libusb_endpoint_descriptor>>> endpoints;
};

namespace {

// Undoes the reinterpret_cast made when the pointer was handed out. Nothing checks the type, so T
// must be the struct the pointer was created from.
template<typename T>
T *fromOpaque(void *p)
{
    return static_cast<T *>(p);
}

} // namespace

FakeUsbBackend::Device FakeUsbBackend::bulkDevice(uint16_t vid, uint16_t pid, uint8_t bus,
                                                  std::vector<uint8_t> portNumbers,
                                                  const QString &serial)
{
    Device device;
    device.vid = vid;
    device.pid = pid;
    device.bus = bus;
    device.portNumbers = std::move(portNumbers);
    device.serial = serial;
    AltSetting setting;
    setting.endpoints = {{0x81, LIBUSB_TRANSFER_TYPE_BULK}, {0x01, LIBUSB_TRANSFER_TYPE_BULK}};
    Config config;
    // One interface with one alternate setting. The default configuration value of 1 equals the
    // device's default currentConfig, so the device starts out in this configuration.
    config.interfaces = {{setting}};
    device.configs = {config};
    return device;
}

FakeUsbBackend::FakeUsbBackend()
{
    usblink::setUsbBackend(this);
}

FakeUsbBackend::~FakeUsbBackend()
{
    usblink::setUsbBackend(nullptr);
}

int FakeUsbBackend::plug(const Device &device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return plugLocked(device);
}

void FakeUsbBackend::unplug(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    unplugLocked(index);
}

// Both halves run under one lock, so no device list can be built between them. The departure is
// queued before the arrival.
int FakeUsbBackend::replug(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    unplugLocked(index);
    Device device = m_devices.at(size_t(index))->device;
    // Zero makes plugLocked pick a new address; the copied record still holds the old one.
    device.address = 0;
    return plugLocked(device);
}

uint8_t FakeUsbBackend::addressOf(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices.at(size_t(index))->device.address;
}

// Expects m_mutex to be held. Unplugged records count too, which keeps a replugged device from
// getting its previous address back: with 5 as the highest on the bus the result is 6. An empty
// bus gives 1, and 127 wraps round to 1.
uint8_t FakeUsbBackend::nextAddress(uint8_t bus) const
{
    // Hosts count addresses up from 1 and do not reuse one soon.
    int highest = 0;
    for (const auto &rec : m_devices) {
        if (rec->device.bus == bus)
            highest = std::max(highest, int(rec->device.address));
    }
    return uint8_t(highest % 127 + 1);
}

// Expects m_mutex to be held. The returned index stays valid for the life of the backend, since
// records are added at the end and not removed.
int FakeUsbBackend::plugLocked(const Device &device)
{
    m_devices.push_back(std::make_unique<DeviceRec>());
    m_devices.back()->device = device;
    if (device.address == 0)
        m_devices.back()->device.address = nextAddress(device.bus);
    queueHotplug(m_devices.back().get(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return int(m_devices.size()) - 1;
}

// Expects m_mutex to be held. Pending transfers on the device are ended with NO_DEVICE before the
// departure is queued, so within one context their callbacks run ahead of the hot-plug callback.
void FakeUsbBackend::unplugLocked(int index)
{
    DeviceRec *device = m_devices.at(size_t(index)).get();
    device->attached = false;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        auto *handle = fromOpaque<Handle>((*it)->dev_handle);
        if (handle->rec == device) {
            complete(*it, LIBUSB_TRANSFER_NO_DEVICE, {});
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    queueHotplug(device, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
}

// Expects m_mutex to be held. All contexts share one condition variable, so every waiter is woken
// and checks its own queue.
void FakeUsbBackend::queueEvent(Context *context, std::function<void()> event)
{
    context->events.push_back(std::move(event));
    m_cv.notify_all();
}

// Expects m_mutex to be held. Filters by event mask, vendor and product now, but looks the
// callback up again when the event runs.
void FakeUsbBackend::queueHotplug(DeviceRec *device, int event)
{
    for (auto &context : m_contexts) {
        if (!context->alive)
            continue;
        for (const Callback &callback : context->callbacks) {
            if (!(callback.events & event))
                continue;
            if (callback.vendor != LIBUSB_HOTPLUG_MATCH_ANY && callback.vendor != device->device.vid)
                continue;
            if (callback.product != LIBUSB_HOTPLUG_MATCH_ANY
                && callback.product != device->device.pid)
                continue;
            // Each matching callback gets its own reference. References are kept until the backend
            // is destroyed, so the pointer is still valid when the event runs later.
            m_refs.push_back(std::make_unique<DeviceRef>(DeviceRef{device, context.get()}));
            auto *ref = reinterpret_cast<libusb_device *>(m_refs.back().get());
            Context *ctx = context.get();
            const int handle = callback.handle;
            // Captures the callback's number rather than its function, so a callback deregistered
            // between queueing and running is skipped.
            queueEvent(ctx, [this, ctx, ref, event, handle] {
                libusb_hotplug_callback_fn fn = nullptr;
                void *userData = nullptr;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    for (const Callback &c : ctx->callbacks) {
                        if (c.handle == handle) {
                            fn = c.fn;
                            userData = c.userData;
                        }
                    }
                }
                // The lock is released by now, because the callback may call the backend and
                // hotplugDeregisterCallback takes the same mutex. A nonzero return removes the
                // callback, as libusb specifies.
                if (!fn)
                    return;
                if (fn(reinterpret_cast<libusb_context *>(ctx), ref,
                       static_cast<libusb_hotplug_event>(event), userData)
                    != 0)
                    hotplugDeregisterCallback(reinterpret_cast<libusb_context *>(ctx), handle);
            });
        }
    }
}

void FakeUsbBackend::queueOddHotplugEvent(int device, int event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    DeviceRec *rec = m_devices.at(size_t(device)).get();
    for (auto &context : m_contexts) {
        // Adds the code to every callback's mask so that queueHotplug lets it through. The widened
        // mask stays in place afterwards; vendor and product filters still apply.
        for (Callback &callback : context->callbacks)
            callback.events |= event;
    }
    queueHotplug(rec, event);
}

// Expects m_mutex to be held and only queues the result. The transfer and its buffer must stay
// allocated until the event has run.
void FakeUsbBackend::complete(libusb_transfer *transfer, int status, const QByteArray &data)
{
    auto *handle = fromOpaque<Handle>(transfer->dev_handle);
    queueEvent(handle->context, [transfer, status, data] {
        // Data beyond the transfer's length is dropped: 100 bytes fed to a 64-byte transfer
        // deliver 64.
        const int n = std::min(int(data.size()), transfer->length);
        if (n > 0)
            std::memcpy(transfer->buffer, data.constData(), size_t(n));
        transfer->actual_length = n;
        transfer->status = static_cast<libusb_transfer_status>(status);
        // Must be the last use of the transfer, since the callback may free or resubmit it.
        transfer->callback(transfer);
    });
}

// The endpoint is compared with its direction bit included, so 0x81 rather than 1. Without a
// pending transfer the result is stored, and submitTransfer hands stored results out in the order
// they were fed.
void FakeUsbBackend::feedIn(uint8_t endpoint, int status, const QByteArray &data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if ((*it)->endpoint == endpoint) {
            complete(*it, status, data);
            m_pending.erase(it);
            return;
        }
    }
    m_inScript[endpoint].emplace_back(status, data);
}

void FakeUsbBackend::scriptOut(const OutResult &result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outScript.push_back(result);
}

QByteArray FakeUsbBackend::written() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

int FakeUsbBackend::pendingTransfers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_pending.size());
}

int FakeUsbBackend::submittedReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_submittedReads;
}

int FakeUsbBackend::cancelCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelCalls;
}

// Checks the running count as well as the queues, since a pump empties its queue before it runs
// the events. IN transfers still waiting for data do not count as events.
bool FakeUsbBackend::eventsDrained() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &context : m_contexts) {
        if (!context->events.empty())
            return false;
    }
    return m_runningEvents == 0;
}

int FakeUsbBackend::openHandles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const auto &handle : m_handles)
        count += handle->open ? 1 : 0;
    return count;
}

int FakeUsbBackend::claimedInterface(int device) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices.at(size_t(device))->claimed;
}

int FakeUsbBackend::setConfigurationCalls(int device) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices.at(size_t(device))->setConfigCalls;
}

bool FakeUsbBackend::kernelDriverDetached(int device) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices.at(size_t(device))->detached;
}

int FakeUsbBackend::init(libusb_context **context)
{
    if (initError)
        return initError;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_contexts.push_back(std::make_unique<Context>());
    *context = reinterpret_cast<libusb_context *>(m_contexts.back().get());
    return 0;
}

// Only marks the context dead and drops its callbacks and queued events. The object itself stays,
// because handles and device references still point to it.
void FakeUsbBackend::exit(libusb_context *context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto *ctx = fromOpaque<Context>(context);
    ctx->alive = false;
    ctx->callbacks.clear();
    ctx->events.clear();
}

ssize_t FakeUsbBackend::getDeviceList(libusb_context *context, libusb_device ***list)
{
    ++listCalls;
    if (listError)
        return listError;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<libusb_device *> devices;
    for (auto &device : m_devices) {
        if (!device->attached)
            continue;
        // Every listing creates new references, so the same device appears under a different
        // pointer each time; compare bus and address rather than pointers.
        m_refs.push_back(
            std::make_unique<DeviceRef>(DeviceRef{device.get(), fromOpaque<Context>(context)}));
        devices.push_back(reinterpret_cast<libusb_device *>(m_refs.back().get()));
    }
    // The extra zeroed element gives the list the null terminator that libusb lists have.
    auto **array = static_cast<libusb_device **>(
        std::calloc(devices.size() + 1, sizeof(libusb_device *)));
    for (size_t i = 0; i < devices.size(); ++i)
        array[i] = devices[i];
    *list = array;
    return ssize_t(devices.size());
}

// Frees the array alone. The references in it stay owned by m_refs, so a device taken from the
// list can still be opened.
void FakeUsbBackend::freeDeviceList(libusb_device **list, int)
{
    std::free(list);
}

FakeUsbBackend::DeviceRec *FakeUsbBackend::rec(libusb_device *device) const
{
    return fromOpaque<DeviceRef>(device)->rec;
}

int FakeUsbBackend::getDeviceDescriptor(libusb_device *device,
                                        libusb_device_descriptor *descriptor)
{
    const Device &d = rec(device)->device;
    *descriptor = libusb_device_descriptor{};
    descriptor->bLength = LIBUSB_DT_DEVICE_SIZE;
    descriptor->bDescriptorType = LIBUSB_DT_DEVICE;
    descriptor->bcdUSB = 0x0200;
    descriptor->bDeviceClass = d.deviceClass;
    descriptor->bDeviceSubClass = d.deviceSubClass;
    descriptor->bDeviceProtocol = d.deviceProtocol;
    descriptor->bMaxPacketSize0 = d.maxPacketSize0;
    descriptor->idVendor = d.vid;
    descriptor->idProduct = d.pid;
    descriptor->bcdDevice = 0x0100;
    // Index 0 means the device has no such string. The numbers 1, 2 and 3 must agree with the
    // choice made in getStringDescriptorAscii.
    descriptor->iManufacturer = d.manufacturer.isEmpty() ? 0 : 1;
    descriptor->iProduct = d.product.isEmpty() ? 0 : 2;
    descriptor->iSerialNumber = d.serial.isEmpty() ? 0 : 3;
    descriptor->bNumConfigurations = uint8_t(d.configs.size());
    return 0;
}

uint8_t FakeUsbBackend::getBusNumber(libusb_device *device)
{
    return rec(device)->device.bus;
}

uint8_t FakeUsbBackend::getDeviceAddress(libusb_device *device)
{
    return rec(device)->device.address;
}

uint8_t FakeUsbBackend::getPortNumber(libusb_device *device)
{
    const auto &ports = rec(device)->device.portNumbers;
    // The last number in the path is the port the device itself sits in: for the path 1, 4 this is
    // 4.
    return ports.empty() ? 0 : ports.back();
}

int FakeUsbBackend::getPortNumbers(libusb_device *device, uint8_t *numbers, int length)
{
    const auto &ports = rec(device)->device.portNumbers;
    if (int(ports.size()) > length)
        return LIBUSB_ERROR_OVERFLOW;
    std::copy(ports.begin(), ports.end(), numbers);
    return int(ports.size());
}

int FakeUsbBackend::getDeviceSpeed(libusb_device *device)
{
    return rec(device)->device.speed;
}

int FakeUsbBackend::getConfigDescriptor(libusb_device *device, uint8_t index,
                                        libusb_config_descriptor **config)
{
    const Device &d = rec(device)->device;
    if (index >= d.configs.size())
        return LIBUSB_ERROR_NOT_FOUND;
    const Config &source = d.configs[index];
    auto holder = std::make_unique<ConfigHolder>();
    const size_t count = source.interfaces.size();
    // All outer vectors get their final size here, before any address inside them is taken.
    holder->interfaces.resize(count);
    holder->settings.resize(count);
    holder->endpoints.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto &settings = source.interfaces[i];
        holder->settings[i].resize(settings.size());
        holder->endpoints[i].resize(settings.size());
        for (size_t a = 0; a < settings.size(); ++a) {
            const AltSetting &s = settings[a];
            auto &eps = holder->endpoints[i][a];
            for (const Endpoint &e : s.endpoints) {
                libusb_endpoint_descriptor ep{};
                ep.bEndpointAddress = e.address;
                ep.bmAttributes = e.attributes;
                ep.wMaxPacketSize = 64;
                eps.push_back(ep);
            }
            libusb_interface_descriptor &out = holder->settings[i][a];
            out = libusb_interface_descriptor{};
            out.bInterfaceNumber = s.number;
            out.bAlternateSetting = s.alternate;
            out.bInterfaceClass = s.interfaceClass;
            out.bInterfaceSubClass = s.interfaceSubClass;
            out.bInterfaceProtocol = s.interfaceProtocol;
            out.bNumEndpoints = uint8_t(eps.size());
            // Taken after the endpoints have been appended, since appending may move the vector's
            // storage.
            out.endpoint = eps.data();
        }
        holder->interfaces[i].altsetting = holder->settings[i].data();
        holder->interfaces[i].num_altsetting = int(settings.size());
    }
    holder->config.bConfigurationValue = source.value;
    holder->config.bNumInterfaces = uint8_t(count);
    holder->config.interface = holder->interfaces.data();
    *config = &holder->config;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Keyed by the descriptor's address, which freeConfigDescriptor receives back. Moving the
    // unique_ptr does not move the holder, so the pointer already given out stays valid.
    m_configs[*config] = std::move(holder);
    return 0;
}

void FakeUsbBackend::freeConfigDescriptor(libusb_config_descriptor *config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_configs.erase(config);
}

int FakeUsbBackend::open(libusb_device *device, libusb_device_handle **handle)
{
    auto *ref = fromOpaque<DeviceRef>(device);
    if (ref->rec->device.openError)
        return ref->rec->device.openError;
    if (!ref->rec->attached)
        return LIBUSB_ERROR_NO_DEVICE;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handles.push_back(std::make_unique<Handle>(Handle{ref->rec, ref->context, true}));
    *handle = reinterpret_cast<libusb_device_handle *>(m_handles.back().get());
    return 0;
}

// The handle is kept and only marked closed: pending transfers may still refer to it, and
// unplugLocked reads it through them.
void FakeUsbBackend::close(libusb_device_handle *handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    fromOpaque<Handle>(handle)->open = false;
}

int FakeUsbBackend::getStringDescriptorAscii(libusb_device_handle *handle, uint8_t index,
                                             unsigned char *data, int length)
{
    const Device &d = fromOpaque<Handle>(handle)->rec->device;
    // Any index other than 1 or 2 yields the serial number.
    const QString text = index == 1 ? d.manufacturer : index == 2 ? d.product : d.serial;
    if (text.isEmpty())
        return LIBUSB_ERROR_INVALID_PARAM;
    // Leaves room for the terminator: with a length of 8, a ten-character serial gives 7 bytes, a
    // zero in data[7] and a return value of 7. The length must be at least 1.
    const QByteArray bytes = text.toLatin1().left(length - 1);
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    data[bytes.size()] = 0;
    return int(bytes.size());
}

int FakeUsbBackend::kernelDriverActive(libusb_device_handle *handle, int)
{
    DeviceRec *r = fromOpaque<Handle>(handle)->rec;
    return r->device.kernelDriver && !r->detached ? 1 : 0;
}

int FakeUsbBackend::detachKernelDriver(libusb_device_handle *handle, int)
{
    fromOpaque<Handle>(handle)->rec->detached = true;
    return 0;
}

int FakeUsbBackend::getConfiguration(libusb_device_handle *handle, int *config)
{
    *config = fromOpaque<Handle>(handle)->rec->device.currentConfig;
    return 0;
}

int FakeUsbBackend::setConfiguration(libusb_device_handle *handle, int config)
{
    DeviceRec *r = fromOpaque<Handle>(handle)->rec;
    // Counted before the error check, so failed attempts are included.
    ++r->setConfigCalls;
    if (r->device.setConfigError)
        return r->device.setConfigError;
    r->device.currentConfig = config;
    return 0;
}

int FakeUsbBackend::claimInterface(libusb_device_handle *handle, int interfaceNumber)
{
    DeviceRec *r = fromOpaque<Handle>(handle)->rec;
    if (r->device.claimError)
        return r->device.claimError;
    r->claimed = interfaceNumber;
    return 0;
}

int FakeUsbBackend::releaseInterface(libusb_device_handle *handle, int)
{
    fromOpaque<Handle>(handle)->rec->claimed = -1;
    return 0;
}

// The flags and device class are ignored, so devices already plugged in cause no arrival events on
// registration. Callback numbers are unique across contexts.
int FakeUsbBackend::hotplugRegisterCallback(libusb_context *context, int events, int,
                                            int vendorId, int productId, int,
                                            libusb_hotplug_callback_fn callback, void *userData,
                                            libusb_hotplug_callback_handle *handle)
{
    if (hotplugRegisterError)
        return hotplugRegisterError;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int id = m_nextCallback++;
    fromOpaque<Context>(context)->callbacks.push_back(
        Callback{id, events, vendorId, productId, callback, userData});
    *handle = id;
    return 0;
}

void FakeUsbBackend::hotplugDeregisterCallback(libusb_context *context,
                                               libusb_hotplug_callback_handle handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto &callbacks = fromOpaque<Context>(context)->callbacks;
    for (auto it = callbacks.begin(); it != callbacks.end(); ++it) {
        if (it->handle == handle) {
            callbacks.erase(it);
            return;
        }
    }
}

// Waits until the context has an event or the time is up, then runs what it found. A null tv means
// no waiting.
int FakeUsbBackend::handleEventsTimeoutCompleted(libusb_context *context, timeval *tv, int *)
{
    ++pumpCalls;
    auto *ctx = fromOpaque<Context>(context);
    std::deque<std::function<void()>> events;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto limit = std::chrono::seconds(tv ? tv->tv_sec : 0)
                           + std::chrono::microseconds(tv ? tv->tv_usec : 0);
        m_cv.wait_for(lock, limit, [ctx] { return !ctx->events.empty(); });
        // Takes the whole queue at once. Events queued by the callbacks below go into the emptied
        // queue and wait for the next pump.
        events.swap(ctx->events);
        // Raised under the same lock as the swap, so eventsDrained cannot see an empty queue with
        // its events uncounted.
        m_runningEvents += int(events.size());
    }
    for (auto &event : events) {
        // Runs without the mutex because a transfer callback typically submits again, and
        // submitTransfer locks it.
        event();
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_runningEvents;
    }
    return 0;
}

libusb_transfer *FakeUsbBackend::allocTransfer(int isoPackets)
{
    // libusb_transfer ends in a variable-length array of packet descriptors, so their space is
    // added to the same block.
    const size_t size =
        sizeof(libusb_transfer) + sizeof(libusb_iso_packet_descriptor) * size_t(isoPackets);
    auto *transfer = static_cast<libusb_transfer *>(std::calloc(1, size));
    transfer->num_iso_packets = isoPackets;
    return transfer;
}

int FakeUsbBackend::submitTransfer(libusb_transfer *transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (nextSubmitError) {
        const int error = nextSubmitError;
        // The error applies to a single submission, in either direction; such a transfer is
        // neither queued nor called back.
        nextSubmitError = 0;
        return error;
    }
    auto *handle = fromOpaque<Handle>(transfer->dev_handle);
    if (!handle->rec->attached || !handle->open)
        return LIBUSB_ERROR_NO_DEVICE;
    if (transfer->endpoint & LIBUSB_ENDPOINT_IN) {
        ++m_submittedReads;
        auto &script = m_inScript[transfer->endpoint];
        if (!script.empty()) {
            // A result was fed before this read, so it completes at once, though its callback
            // still waits for the pump.
            complete(transfer, script.front().first, script.front().second);
            script.pop_front();
        } else {
            m_pending.push_back(transfer);
        }
        return 0;
    }
    // Without a script entry an OUT transfer succeeds in full.
    OutResult result{LIBUSB_TRANSFER_COMPLETED, -1};
    if (!m_outScript.empty()) {
        result = m_outScript.front();
        m_outScript.pop_front();
    }
    // For a 64-byte transfer, -1 accepts 64, 10 accepts 10 and 100 is cut to 64.
    const int accepted = result.accepted < 0 ? transfer->length
                                             : std::min(result.accepted, transfer->length);
    const QByteArray bytes(reinterpret_cast<const char *>(transfer->buffer), accepted);
    // Recorded at submission, before the callback runs, and whatever the scripted status is.
    m_written += bytes;
    queueEvent(handle->context, [transfer, result, accepted] {
        transfer->actual_length = accepted;
        transfer->status = static_cast<libusb_transfer_status>(result.status);
        transfer->callback(transfer);
    });
    return 0;
}

// Only IN transfers still waiting for data can be cancelled; one whose completion is already
// queued gives NOT_FOUND. Every call is counted, whatever its outcome.
int FakeUsbBackend::cancelTransfer(libusb_transfer *transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_cancelCalls;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (*it != transfer)
            continue;
        // Reports success but leaves the transfer pending, so it can still be fed, unplugged or
        // cancelled later. While this flag is set, ignoreNextCancels is not used up.
        if (ignoreCancel)
            return 0;
        if (ignoreNextCancels > 0) {
            --ignoreNextCancels;
            return 0;
        }
        m_pending.erase(it);
        complete(transfer, LIBUSB_TRANSFER_CANCELLED, {});
        return 0;
    }
    return LIBUSB_ERROR_NOT_FOUND;
}

void FakeUsbBackend::freeTransfer(libusb_transfer *transfer)
{
    std::free(transfer);
}
