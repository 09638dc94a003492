#pragma once

#include <QByteArray>
#include <QString>

#include <QStringList>

#include <functional>

// One Bluetooth LE peripheral as the program uses it: connect, subscribe to a notify
// characteristic, write with response, disconnect. The platform backend implements it over
// the system's Bluetooth stack; tests put a fake peer behind it. Notifications may arrive on
// any thread. Calls block their caller until the stack answered.
class BleLink
{
public:
    using NotifyHandler = std::function<void(const QByteArray &)>;

    virtual ~BleLink() = default;
    // False with error set when the link did not come up.
    virtual bool connectTo(const QString &address, QString &error) = 0;
    virtual bool isConnected() const = 0;
    virtual bool subscribe(const char *service, const char *characteristic,
                           NotifyHandler handler, QString &error) = 0;
    virtual void unsubscribe(const char *service, const char *characteristic) = 0;
    virtual bool writeRequest(const char *service, const char *characteristic,
                              const QByteArray &data) = 0;
    virtual bool disconnectLink() = 0;

    // The ATT MTU of the link; 23, the smallest the standard allows, when the stack cannot tell.
    virtual int mtu() const { return 23; }
    // The lower-case UUID texts of the services found on connecting; empty when unknown.
    virtual QStringList serviceUuids() const { return {}; }
    // Called, on any thread, when the peer or the stack drops the link (not on disconnectLink).
    virtual void setDisconnectHandler(std::function<void()> handler) { (void)handler; }
};
