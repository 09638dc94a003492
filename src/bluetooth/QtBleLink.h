#pragma once

#include "BleLink.h"

#include <QString>

#include <memory>

// BleLink over Qt Bluetooth LE (BlueZ on Linux). Qt 5 does not tell the negotiated MTU, so the
// link reports the smallest one. Every call waits in a local event loop, at
// most kTimeoutMs, for the stack's answer; call it on the Bluetooth worker thread.
class QtBleLink : public BleLink
{
public:
    static constexpr int kTimeoutMs = 10000;

    QtBleLink();
    ~QtBleLink() override;

    bool connectTo(const QString &address, QString &error) override;
    bool isConnected() const override;
    bool subscribe(const char *service, const char *characteristic, NotifyHandler handler,
                   QString &error) override;
    void unsubscribe(const char *service, const char *characteristic) override;
    bool writeRequest(const char *service, const char *characteristic,
                      const QByteArray &data) override;
    bool disconnectLink() override;
    QStringList serviceUuids() const override;
    void setDisconnectHandler(std::function<void()> handler) override;

private:
    struct State;
    std::unique_ptr<State> d;
};
