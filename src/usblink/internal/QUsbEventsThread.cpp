/*
 * Pumps libusb events for one context until interrupted or until libusb reports that handling must
 * end.
 */
#include "internal/QUsbEventsThread.h"

#include "UsbBackend.h"

namespace {

constexpr long kEventWaitUs = 100000;

} // namespace

QUsbEventsThread::QUsbEventsThread(libusb_context *context, QObject *parent)
    : QThread(parent)
    , m_context(context)
{
}

void QUsbEventsThread::stop()
{
    // The loop checks this flag between waits, so wait() can block for about 100 ms, or longer
    // while a callback runs.
    requestInterruption();
    wait();
}

void QUsbEventsThread::run()
{
    usblink::UsbBackend &backend = usblink::usbBackend();
    while (!isInterruptionRequested()) {
        if (!m_context || backend.eventHandlingOk(m_context) == 0)
            return;
        timeval tv{0, kEventWaitUs};
        if (backend.handleEventsTimeoutCompleted(m_context, &tv, nullptr) < 0)
            return;
    }
}
