#pragma once

#include "BaseStream.h"

#include <usblink/QUsbDeviceInfo.h>

#include <QObject>
#include <QString>

#include <string>
#include <vector>

// Placeholder for the USB bulk stream: this build has no USB transport, so
// open() always fails with a clear error and the stream never carries bytes.
// It keeps the signals the connection manager connects to.
class USBStream : public BaseStream
{
    Q_OBJECT

public:
    static constexpr char NOT_AVAILABLE[] = "USB connection is not available in this build";

    explicit USBStream(QObject *parent = nullptr);
    ~USBStream() override;

    // Reports NOT_AVAILABLE through errorOccurred and returns false.
    bool open(const std::string &address) override;
    void close() override;
    bool isOpen() override;
    bool write(const std::vector<uint8_t> &data) override;
    std::vector<uint8_t> readAll() override;
    bool isReady() override;
    bool hasData() override;
    int type() override;
    std::string statusText() override;
    void pauseOtherOperations() override;
    void resumeOtherOperations() override;

    // The device of the open link; always empty here.
    QUsbDeviceInfo deviceInfo() const;

signals:
    void portOpened();
    void portClosed();
    // The stream's own signal, apart from the base's of the same name.
    void errorOccurred(QString error);
    void deviceRemoved(QString reason);
};
