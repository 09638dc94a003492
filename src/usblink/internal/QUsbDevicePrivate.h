/*
 * Groups the libusb handles, cached device details and hotplug registration of one device with its
 * event thread.
 */
#pragma once

#include "QUsbDevice.h"
#include "QUsbDeviceInfo.h"
#include "internal/QUsbEventsThread.h"

#include <libusb.h>

#include <memory>
#include <utility>

class QUsbDevicePrivate
{
public:
    libusb_context *context = nullptr;
    libusb_device_handle *handle = nullptr;
    libusb_device *device = nullptr;
    libusb_device_descriptor descriptor{};
    QUsbDeviceInfo info;
    QString manufacturer;
    QString product;
    QString serial;
    bool hasHotplug = false;
    bool callbackRegistered = false;
    libusb_hotplug_callback_handle callbackHandle = 0;
    std::pair<QUsbDevicePrivate *, QUsbDevice *> callbackData{nullptr, nullptr};
    /* Must be stopped before it is destroyed and before context is closed, since its loop uses
       that context. */
    std::unique_ptr<QUsbEventsThread> events;
};
