#include "USBStream.h"

#include "internal/Log.h"

USBStream::USBStream(QObject *parent) : BaseStream(parent) {}

USBStream::~USBStream() = default;

bool USBStream::open(const std::string &address)
{
    qCWarning(lcMachine).noquote() << NOT_AVAILABLE << QString::fromStdString(address);
    emit errorOccurred(QString::fromLatin1(NOT_AVAILABLE));
    return false;
}

void USBStream::close() {}

bool USBStream::isOpen()
{
    return false;
}

bool USBStream::write(const std::vector<uint8_t> &)
{
    return false;
}

std::vector<uint8_t> USBStream::readAll()
{
    return {};
}

bool USBStream::isReady()
{
    return false;
}

bool USBStream::hasData()
{
    return false;
}

int USBStream::type()
{
    return TYPE_USB;
}

std::string USBStream::statusText()
{
    return NOT_AVAILABLE;
}

void USBStream::pauseOtherOperations() {}

void USBStream::resumeOtherOperations() {}

QUsbDeviceInfo USBStream::deviceInfo() const
{
    return QUsbDeviceInfo();
}
