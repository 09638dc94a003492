#include "RftTransport.h"

#include "internal/RftTexts.h"

#include <machine/WIFIStream.h>

#include <QTimer>
#include <QVariantMap>

#include <libusb.h>

using rft::text::t;

namespace {

constexpr quint16 kVendorId = 0x303A;
constexpr quint16 kProductId = 0x4002;
constexpr char kProduct[] = "FenrikRFT (USB)";
constexpr char kSerialPrefix[] = "RFT_";
constexpr int kInterface = 0;
constexpr int kConfiguration = 1;
constexpr unsigned char kEndpointOut = 0x01;
constexpr unsigned char kEndpointIn = 0x81;
constexpr uint8_t kSessionRequestType = 0x40;
constexpr uint8_t kSessionRequest = 0x5A;
constexpr unsigned kControlTimeoutMs = 500;
constexpr unsigned kWriteTimeoutMs = 2000;
constexpr unsigned kReadTimeoutMs = 20;
constexpr int kReadBufferSize = 64;
constexpr int kMaxPortNumbers = 8;

QString stringDescriptor(libusb_device_handle *handle, uint8_t index)
{
    if (index == 0)
        return {};
    unsigned char text[256] = {};
    const int n = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
    if (n <= 0)
        return {};
    return QString::fromLatin1(reinterpret_cast<const char *>(text), n);
}

QString devicePath(libusb_device *device)
{
    uint8_t ports[kMaxPortNumbers] = {};
    const int n = libusb_get_port_numbers(device, ports, kMaxPortNumbers);
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << QString::number(ports[i]);
    return QString::number(libusb_get_bus_number(device)) + QLatin1Char(':') + parts.join(QLatin1Char('.'));
}

bool isRftIds(libusb_device *device, libusb_device_descriptor &descriptor)
{
    return libusb_get_device_descriptor(device, &descriptor) == 0 && descriptor.idVendor == kVendorId
           && descriptor.idProduct == kProductId;
}

} // namespace

RftTransportWorker::RftTransportWorker() = default;

RftTransportWorker::~RftTransportWorker()
{
    Close();
    if (usbContext)
        libusb_exit(usbContext);
}

void RftTransportWorker::StartPolling()
{
    if (!pollTimer) {
        pollTimer = new QTimer(this);
        connect(pollTimer, &QTimer::timeout, this, &RftTransportWorker::Poll);
    }
    pollTimer->start(kPollIntervalMs);
}

bool RftTransportWorker::EnsureUsbContext()
{
    if (usbContext)
        return true;
    if (libusb_init(&usbContext) != 0) {
        usbContext = nullptr;
        return false;
    }
    return true;
}

void RftTransportWorker::OpenTcp(QString host, int port)
{
    Close();
    stream = new WIFIStream();
    const quint64 captured = generation;
    connect(stream, &WIFIStream::disconnected, this, [this, captured] {
        if (generation == captured && stream)
            Close();
    });
    connect(stream, &WIFIStream::errorOccurred, this, [this, captured](const QString &) {
        if (generation != captured)
            return;
        emit ErrorOccurred(t(rft::text::kNetError));
        Close();
    });
    const QString address = host + QLatin1Char(':') + QString::number(port);
    if (!stream->open(address.toStdString())) {
        emit ErrorOccurred(t(rft::text::kNetConnectFailed));
        Close();
        return;
    }
    StartPolling();
    emit Opened(address, false);
}

void RftTransportWorker::ScanUsb()
{
    if (!EnsureUsbContext()) {
        emit ErrorOccurred(t(rft::text::kUsbInit));
        return;
    }
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(usbContext, &list);
    if (count < 0) {
        emit ErrorOccurred(t(rft::text::kUsbEnumerate));
        return;
    }
    QVariantList devices;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        libusb_device_handle *handle = nullptr;
        if (!isRftIds(list[i], descriptor) || libusb_open(list[i], &handle) != 0)
            continue;
        const QString product = stringDescriptor(handle, descriptor.iProduct);
        const QString serial = stringDescriptor(handle, descriptor.iSerialNumber);
        libusb_close(handle);
        if (product == QLatin1String(kProduct) && serial.startsWith(QLatin1String(kSerialPrefix))) {
            devices.append(QVariantMap{{QStringLiteral("serial"), serial},
                                       {QStringLiteral("path"), devicePath(list[i])},
                                       {QStringLiteral("product"), product}});
        }
    }
    libusb_free_device_list(list, 1);
    emit UsbDevicesFound(devices);
}

void RftTransportWorker::OpenUsb(QString serial, QString path)
{
    Close();
    const auto fail = [this](const char *text) {
        emit ErrorOccurred(t(text));
        Close();
    };
    if (!EnsureUsbContext())
        return fail(rft::text::kUsbInit);
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(usbContext, &list);
    if (count < 0)
        return fail(rft::text::kUsbEnumerate);
    for (ssize_t i = 0; i < count && !usbHandle; ++i) {
        libusb_device_descriptor descriptor{};
        libusb_device_handle *handle = nullptr;
        if (!isRftIds(list[i], descriptor) || devicePath(list[i]) != path || libusb_open(list[i], &handle) != 0)
            continue;
        if (stringDescriptor(handle, descriptor.iSerialNumber) == serial
            && stringDescriptor(handle, descriptor.iProduct) == QLatin1String(kProduct))
            usbHandle = handle;
        else
            libusb_close(handle);
    }
    libusb_free_device_list(list, 1);
    if (!usbHandle)
        return fail(rft::text::kUsbNoAccess);
    int configuration = 0;
    if (libusb_get_configuration(usbHandle, &configuration) != 0
        || (configuration != kConfiguration && libusb_set_configuration(usbHandle, kConfiguration) != 0))
        return fail(rft::text::kUsbConfig);
    if (libusb_claim_interface(usbHandle, kInterface) != 0)
        return fail(rft::text::kUsbClaim);
    interfaceClaimed = true;
    if (libusb_control_transfer(usbHandle, kSessionRequestType, kSessionRequest, 1, 0, nullptr, 0, kControlTimeoutMs)
        < 0)
        return fail(rft::text::kUsbSession);
    sessionOpen = true;
    StartPolling();
    emit Opened(serial + QStringLiteral(" @ ") + path, true);
}

void RftTransportWorker::Close()
{
    ++generation;
    if (pollTimer)
        pollTimer->stop();
    sendQueue.clear();
    bool existed = false;
    if (stream) {
        WIFIStream *old = stream;
        stream = nullptr;
        disconnect(old, nullptr, this, nullptr);
        old->close();
        delete old;
        existed = true;
    }
    if (usbHandle) {
        if (sessionOpen)
            libusb_control_transfer(usbHandle, kSessionRequestType, kSessionRequest, 0, 0, nullptr, 0,
                                    kControlTimeoutMs);
        if (interfaceClaimed)
            libusb_release_interface(usbHandle, kInterface);
        libusb_close(usbHandle);
        usbHandle = nullptr;
        existed = true;
    }
    interfaceClaimed = false;
    sessionOpen = false;
    if (existed)
        emit Closed();
}

void RftTransportWorker::Send(QByteArray bytes)
{
    if (!stream && !usbHandle) {
        emit ErrorOccurred(t(rft::text::kLinkClosed));
        return;
    }
    if (sendQueue.size() >= kMaxQueuedFrames) {
        emit ErrorOccurred(t(rft::text::kQueueFull));
        Close();
        return;
    }
    sendQueue.append(bytes);
}

void RftTransportWorker::Poll()
{
    if (!sendQueue.isEmpty()) {
        const QByteArray frame = sendQueue.takeFirst();
        if (stream) {
            if (!stream->write(std::vector<uint8_t>(frame.begin(), frame.end()))) {
                emit ErrorOccurred(t(rft::text::kNetSendFailed));
                Close();
                return;
            }
        } else if (usbHandle) {
            int sent = 0;
            QByteArray copy = frame;
            const int result = libusb_bulk_transfer(usbHandle, kEndpointOut,
                                                    reinterpret_cast<unsigned char *>(copy.data()), copy.size(),
                                                    &sent, kWriteTimeoutMs);
            if (result != 0 || sent < frame.size()) {
                emit ErrorOccurred(t(rft::text::kUsbSendFailed));
                Close();
                return;
            }
        }
    }
    if (stream) {
        if (!stream->isOpen()) {
            Close();
            return;
        }
        for (int i = 0; i < kReadsPerPoll && stream; ++i) {
            const std::vector<uint8_t> chunk = stream->readAll();
            if (chunk.empty())
                break;
            emit BytesReceived(QByteArray(reinterpret_cast<const char *>(chunk.data()), int(chunk.size())));
        }
    } else if (usbHandle) {
        unsigned char buffer[kReadBufferSize];
        int received = 0;
        const int result = libusb_bulk_transfer(usbHandle, kEndpointIn, buffer, kReadBufferSize, &received,
                                                kReadTimeoutMs);
        if (received > 0)
            emit BytesReceived(QByteArray(reinterpret_cast<const char *>(buffer), received));
        if (result != 0 && result != LIBUSB_ERROR_TIMEOUT) {
            emit ErrorOccurred(t(rft::text::kUsbReceiveFailed).arg(result));
            Close();
        }
    }
}

RftTransport::RftTransport(QObject *parent) : QObject(parent), worker(new RftTransportWorker)
{
    worker->moveToThread(&workerThread);
    connect(&workerThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &RftTransport::ConnectTcp, worker, &RftTransportWorker::OpenTcp);
    connect(this, &RftTransport::ScanUsb, worker, &RftTransportWorker::ScanUsb);
    connect(this, &RftTransport::ConnectUsb, worker, &RftTransportWorker::OpenUsb);
    connect(this, &RftTransport::DisconnectDevice, worker, &RftTransportWorker::Close);
    connect(this, &RftTransport::Write, worker, &RftTransportWorker::Send);
    connect(worker, &RftTransportWorker::Opened, this, &RftTransport::Opened);
    connect(worker, &RftTransportWorker::Closed, this, &RftTransport::Closed);
    connect(worker, &RftTransportWorker::BytesReceived, this, &RftTransport::BytesReceived);
    connect(worker, &RftTransportWorker::ErrorOccurred, this, &RftTransport::ErrorOccurred);
    connect(worker, &RftTransportWorker::UsbDevicesFound, this, &RftTransport::UsbDevicesFound);
    workerThread.setObjectName(QStringLiteral("RftTransport"));
    workerThread.start(QThread::InheritPriority);
}

RftTransport::~RftTransport()
{
    QMetaObject::invokeMethod(worker, "Close", Qt::BlockingQueuedConnection);
    workerThread.quit();
    workerThread.wait();
}
