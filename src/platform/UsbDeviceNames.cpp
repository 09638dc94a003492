#include "UsbDeviceNames.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The kernel cuts string descriptors far below this; a larger file is not one of its entries.
constexpr qint64 kMaxNameBytes = 512;

QString &deviceFolder()
{
    static QString folder;
    return folder;
}

} // namespace

namespace UsbDeviceNames {

QString productName(int bus, const QString &portPath)
{
#ifdef Q_OS_LINUX
    // Only digits and dots reach the path: a port path never names another file.
    static const QRegularExpression ports(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){0,6}$"));
    if (bus <= 0 || bus > 255 || !ports.match(portPath).hasMatch())
        return {};
    const QString folder =
        deviceFolder().isEmpty() ? QStringLiteral("/sys/bus/usb/devices") : deviceFolder();
    QFile file(QStringLiteral("%1/%2-%3/product").arg(folder).arg(bus).arg(portPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(kMaxNameBytes + 1);
    if (text.size() > kMaxNameBytes)
        return {};
    return QString::fromUtf8(text).trimmed();
#else
    Q_UNUSED(bus)
    Q_UNUSED(portPath)
    return {};
#endif
}

void setDeviceFolder(const QString &folder)
{
    deviceFolder() = folder;
}

} // namespace UsbDeviceNames
