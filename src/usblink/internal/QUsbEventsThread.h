#pragma once

#include <QThread>

#include <libusb.h>

// Runs libusb's event handling of one context in 100 ms waits, so the
// transfer callbacks of a device's endpoints run here.
class QUsbEventsThread : public QThread
{
    Q_OBJECT

public:
    explicit QUsbEventsThread(libusb_context *context, QObject *parent = nullptr);

    // Asks the loop to end and waits for it; returns at once when not running.
    void stop();

protected:
    void run() override;

private:
    libusb_context *m_context;
};
