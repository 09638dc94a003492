/*
 * Watches the USB bus and turns arrivals and departures into signals. A timer on a private thread
 * gives the beat, but its ticks are queued to the owner's thread, where checkDevices() does the
 * work. That slot takes one of three ways: it pumps libusb's hotplug events, rescans the records
 * found by an earlier scan, or compares a fresh device list with the last presence snapshot. The
 * libusb context, the hotplug registration and the tick connection depend on each other, so
 * construction and destruction keep a strict order.
 */
#include "QUsb.h"

#include "UsbBackend.h"
#include "internal/Log.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kTickMs = 250;
constexpr int kMonitorTickMs = 1000;

} // namespace

class QUsbPrivate
{
public:
    // The timer is moved to the thread before the thread starts, so it is started and stopped
    // there through the thread's own signals. It runs from now on, but has no effect until
    // connectTick() attaches it.
    explicit QUsbPrivate(QUsb *q_)
        : q(q_)
    {
        timer.setInterval(kTickMs);
        timer.setSingleShot(false);
        timer.moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, &timer, qOverload<>(&QTimer::start));
        QObject::connect(&thread, &QThread::finished, &timer, &QTimer::stop);
        thread.start(QThread::InheritPriority);
    }

    // Waiting for the thread means the timer has been stopped on its own thread before the members
    // are destroyed.
    ~QUsbPrivate()
    {
        thread.quit();
        thread.wait();
        QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    }

    // The timer lives on the tick thread and must be driven there.
    void runOnTimerThread(const std::function<void()> &call)
    {
        // A blocking queued call from the tick thread to itself would deadlock, so there the
        // function runs directly. From other threads the call returns only when it has run, which
        // makes capturing locals by reference valid but needs the thread's event loop to be
        // running.
        if (QThread::currentThread() == &thread)
            call();
        else
            QMetaObject::invokeMethod(&timer, call, Qt::BlockingQueuedConnection);
    }

    // QTimer is not meant to be used across threads, so even this query goes over to the tick
    // thread.
    bool timerActive()
    {
        bool active = false;
        runOnTimerThread([&] { active = timer.isActive(); });
        return active;
    }

    void connectTick()
    {
        ticking = true;
        // A second connection would run checkDevices() twice per tick, so repeated calls only set
        // the flag again.
        if (!tickConnection)
            tickConnection = QObject::connect(
                &timer, &QTimer::timeout, q,
                [this] {
                    // A tick queued before the tick was disconnected still
                    // arrives; it must not run once monitoring has stopped.
                    if (ticking)
                        q->checkDevices();
                },
                Qt::QueuedConnection);
    }

    void disconnectTick()
    {
        ticking = false;
        QObject::disconnect(tickConnection);
        tickConnection = {};
    }

    static int LIBUSB_CALL hotplugCallback(libusb_context *context, libusb_device *device,
                                           libusb_hotplug_event event, void *userData);

    QUsb *q;
    libusb_context *context = nullptr;
    bool hasHotplug = false;
    bool callbackRegistered = false;
    libusb_hotplug_callback_handle callbackHandle = 0;
    QThread thread;
    QTimer timer;
    QMetaObject::Connection tickConnection;
    // Owner's thread only, like the queued tick that reads it.
    bool ticking = false;
};

// Called by libusb while events are handled, which this class does in checkDevices() and in the
// destructor, so the signals are emitted on the thread making those calls.
int LIBUSB_CALL QUsbPrivate::hotplugCallback(libusb_context *, libusb_device *device,
                                             libusb_hotplug_event event, void *userData)
{
    auto *q = static_cast<QUsb *>(userData);
    USBLINK_TRACE(q->logLevel());
    if (q->logLevel() >= 4)
        qCDebug(lcUsb, "hotplugCallback");

    usblink::UsbBackend &backend = usblink::usbBackend();
    const quint8 bus = backend.getBusNumber(device);
    const quint8 port = backend.getPortNumber(device);
    // Zeroed first, so a failed read gives an id with vid and pid 0 and not random values.
    libusb_device_descriptor descriptor{};
    backend.getDeviceDescriptor(device, &descriptor);
    const QUsb::Id id(descriptor.idProduct, descriptor.idVendor, bus, port,
                      descriptor.bDeviceClass, descriptor.bDeviceSubClass);

    switch (event) {
    case LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED:
        emit q->deviceInserted(id);
        return 0;
    case LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT:
        emit q->deviceRemoved(id);
        return 0;
    }
    if (q->logLevel() >= 2)
        qCWarning(lcUsb, "Unhandled hotplug event %d", int(event));
    // Non-zero makes libusb drop the callback.
    return 1;
}

QUsb::QUsb(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<QUsbPrivate>(this))
{
    qRegisterMetaType<QUsb::Id>("QUsb::Id");
    qRegisterMetaType<QUsb::Config>("QUsb::Config");
    qRegisterMetaType<QUsb::IdList>("QUsb::IdList");
    qRegisterMetaType<QUsb::ConfigList>("QUsb::ConfigList");
    qRegisterMetaType<QUsbDeviceInfo>("QUsbDeviceInfo");

    usblink::UsbBackend &backend = usblink::usbBackend();
    const int rc = backend.init(&d->context);
    // Without a context the object stays usable but idle: the tick is not connected, and later
    // methods test the context before using it.
    if (rc != 0) {
        qCCritical(lcUsb, "LibUsb Init Error %d", rc);
        d->context = nullptr;
        return;
    }
    backend.setLogLevel(d->context, LIBUSB_LOG_LEVEL_ERROR);
    // This is the baseline for polling, so devices already attached are not reported as inserted
    // by the first tick.
    m_presence = devices();
    d->hasHotplug = backend.hasHotplug();
    if (d->hasHotplug) {
        const int events = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
        // Without the enumerate flag libusb reports only later changes. It keeps the raw pointer
        // to this object, so the registration must be removed before the object goes away.
        const int registered = backend.hotplugRegisterCallback(
            d->context, events, LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, &QUsbPrivate::hotplugCallback, this,
            &d->callbackHandle);
        if (registered != LIBUSB_SUCCESS) {
            qCWarning(lcUsb, "Error creating hotplug callback");
            backend.exit(d->context);
            d->context = nullptr;
            return;
        }
        d->callbackRegistered = true;
    }
    d->connectTick();
}

QUsb::~QUsb()
{
    USBLINK_TRACE(m_logLevel);
    // Stops queued ticks from reaching checkDevices() while the context is being taken down.
    d->disconnectTick();
    usblink::UsbBackend &backend = usblink::usbBackend();
    if (d->callbackRegistered) {
        // A zero timeout handles what is already pending without waiting, so the callback can
        // still emit signals at this point.
        timeval zero{0, 0};
        backend.handleEventsTimeoutCompleted(d->context, &zero, nullptr);
        // Deregistering needs a live context and so comes before exit().
        backend.hotplugDeregisterCallback(d->context, d->callbackHandle);
        d->callbackRegistered = false;
    }
    if (d->context)
        backend.exit(d->context);
    d->context = nullptr;
}

QUsb::LogLevel QUsb::logLevel() const
{
    return m_logLevel;
}

void QUsb::setLogLevel(LogLevel level)
{
    USBLINK_TRACE(m_logLevel);
    m_logLevel = level;
    if (d->context)
        usblink::usbBackend().setLogLevel(d->context, level < 4 ? LIBUSB_LOG_LEVEL_ERROR
                                                                : LIBUSB_LOG_LEVEL_DEBUG);
}

QUsb::IdList QUsb::devices()
{
    usblink::UsbBackend &backend = usblink::usbBackend();
    IdList list;
    // A context of its own lets this static method work without an object and leaves a watcher's
    // context alone.
    libusb_context *context = nullptr;
    if (backend.init(&context) != 0)
        return list;
    backend.setLogLevel(context, LIBUSB_LOG_LEVEL_NONE);
    libusb_device **devices = nullptr;
    const ssize_t count = backend.getDeviceList(context, &devices);
    // A negative count is an error code; zero is a valid empty list.
    if (count < 0) {
        qCCritical(lcUsb, "libusb_get_device_list Error");
        backend.exit(context);
        return list;
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (backend.getDeviceDescriptor(devices[i], &descriptor) != 0)
            continue;
        list.append(Id(descriptor.idProduct, descriptor.idVendor,
                       backend.getBusNumber(devices[i]), backend.getPortNumber(devices[i]), 0,
                       0));
    }
    // The 1 also drops the list's reference on each device, which has to happen before the context
    // is closed.
    backend.freeDeviceList(devices, 1);
    backend.exit(context);
    return list;
}

int QUsb::findDevice(const Id &id, const IdList &list) const
{
    USBLINK_TRACE(m_logLevel);
    for (int i = 0; i < list.size(); ++i) {
        const Id &entry = list.at(i);
        // Class fields are not compared, since devices() fills them with 0.
        if (entry.pid != id.pid || entry.vid != id.vid)
            continue;
        // The position is ignored only when bus and port are both 255; otherwise both must be
        // equal.
        if ((id.bus == 255 && id.port == 255) || (entry.bus == id.bus && entry.port == id.port))
            return i;
    }
    return -1;
}

bool QUsb::isPresent(const Id &id) const
{
    USBLINK_TRACE(m_logLevel);
    return findDevice(id, m_presence) != -1;
}

bool QUsb::addDevice(const QUsb::Id &id)
{
    USBLINK_TRACE(m_logLevel);
    // Known means a match by findDevice(), so an id with bus and port 255 is refused as soon as
    // one entry has its vid and pid.
    if (findDevice(id, m_registered) != -1)
        return false;
    m_registered.append(id);
    return true;
}

bool QUsb::removeDevice(const QUsb::Id &id)
{
    USBLINK_TRACE(m_logLevel);
    const int index = findDevice(id, m_registered);
    // Removes the first match only; an unknown id changes nothing and still gives true.
    if (index != -1)
        m_registered.removeAt(index);
    return true;
}

void QUsb::monitorDevices(const QUsb::IdList &list)
{
    USBLINK_TRACE(m_logLevel);
    IdList inserted;
    IdList removed;
    for (const Id &id : list) {
        if (findDevice(id, m_presence) == -1)
            inserted.append(id);
    }
    for (const Id &id : qAsConst(m_presence)) {
        if (findDevice(id, list) == -1)
            removed.append(id);
    }
    // The snapshot is replaced before any signal, so a slot that calls isPresent() sees the new
    // state. With A and B known and B and C listed, C is reported inserted and A removed.
    m_presence = list;
    for (const Id &id : qAsConst(inserted))
        emit deviceInserted(id);
    for (const Id &id : qAsConst(removed))
        emit deviceRemoved(id);
}

void QUsb::checkDevices()
{
    USBLINK_TRACE(m_logLevel);
    // With hotplug a tick only lets libusb deliver its waiting events; hotplugCallback() emits the
    // signals.
    if (d->hasHotplug) {
        if (d->context) {
            timeval zero{0, 0};
            usblink::usbBackend().handleEventsTimeoutCompleted(d->context, &zero, nullptr);
        }
        return;
    }
    // Records held from a scan choose the rescan, which also reports deviceFound and deviceLost;
    // otherwise plain presence is compared.
    if (!m_deviceSet.isEmpty()) {
        quint16 vid = 0;
        quint16 pid = 0;
        for (const QUsbDeviceInfo &info : qAsConst(m_deviceSet)) {
            if (vid == 0)
                vid = info.vid();
            if (pid == 0)
                pid = info.pid();
        }
        scanForDevices(vid, pid);
        return;
    }
    monitorDevices(devices());
}

void QUsb::scanForDevices(quint16 vid, quint16 pid)
{
    USBLINK_TRACE(m_logLevel);
    const QList<QUsbDeviceInfo> records = findDevices(vid, pid, 255);
    // Keyed by device id, so the comparison with the previous scan does not depend on the order of
    // enumeration.
    QMap<QString, QUsbDeviceInfo> fresh;
    for (const QUsbDeviceInfo &info : records)
        fresh.insert(info.deviceId(), info);

    // The old set is kept aside and the new one stored before signals go out, so a slot that
    // starts another scan compares against current data.
    const QMap<QString, QUsbDeviceInfo> previous = m_deviceSet;
    m_deviceSet = fresh;
    for (const QUsbDeviceInfo &info : records) {
        if (previous.contains(info.deviceId()))
            continue;
        if (m_logLevel >= 3)
            qCInfo(lcUsb, "New device found: %s", info.label().toLocal8Bit().constData());
        emit deviceFound(info);
        // Id takes pid before vid, the reverse of the order in scanForDevices().
        emit deviceInserted(Id(info.pid(), info.vid(), info.bus(), info.port(),
                               info.deviceClass(), info.deviceSubClass()));
    }
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        if (fresh.contains(it.key()))
            continue;
        const QUsbDeviceInfo &info = it.value();
        if (m_logLevel >= 3)
            qCInfo(lcUsb, "Device removed: %s", info.label().toLocal8Bit().constData());
        emit deviceLost(it.key());
        emit deviceRemoved(Id(info.pid(), info.vid(), info.bus(), info.port(), info.deviceClass(),
                              info.deviceSubClass()));
    }
}

void QUsb::startMonitoring(quint16 vid, quint16 pid)
{
    USBLINK_TRACE(m_logLevel);
    // Runs on the calling thread, so records already attached are reported before this method
    // returns.
    scanForDevices(vid, pid);
    if (!d->context)
        return;
    d->connectTick();
    // A timer that is already running keeps its interval; the one-second interval applies when it
    // had been stopped.
    d->runOnTimerThread([this] {
        if (!d->timer.isActive())
            d->timer.start(kMonitorTickMs);
    });
}

bool QUsb::isTicking() const
{
    return d->ticking && d->timerActive();
}

void QUsb::stopMonitoring()
{
    USBLINK_TRACE(m_logLevel);
    if (d->timerActive()) {
        // The timer stops first, then the tick is disconnected; a tick already queued is dropped
        // by the ticking flag.
        d->runOnTimerThread([this] { d->timer.stop(); });
        d->disconnectTick();
    }
    // Forgetting the records emits no deviceLost, and the next scan reports devices still attached
    // as new.
    m_deviceSet.clear();
}
