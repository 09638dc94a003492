#pragma once

#include <bluetooth/BleLink.h>
#include <bluetooth/BlufiCryptoContext.h>
#include <bluetooth/BlufiFrame.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A provisioning device behind the Bluetooth seam: answers the key negotiation, keeps the
// credentials it was sent (decrypted), reports a Wi-Fi list and state. Its misbehaviours are
// switched on per test. Notifications are delivered from the writing call, as a stack might.
class FakeBlufiPeer
{
public:
    enum class Mode { Honest, IgnoresNegotiation, Garbage, Floods, PlainAfterSecuring };

    struct Shared
    {
        Mode mode = Mode::Honest;
        bool connectFails = false;
        QList<QByteArray> writes;
        QByteArray ssid;
        QByteArray password;
        bool secured = false;
        bool closed = false;
        BleLink::NotifyHandler notify;
        BlufiCryptoContext crypto;
        BlufiFrameWriter writer;
        BlufiFrameReader reader;
        QByteArray wifiList;
        QByteArray state = QByteArray::fromHex("010000");
    };

    FakeBlufiPeer() : m_shared(std::make_shared<Shared>()) {}
    // The link handed to the client; the peer keeps seeing what goes over it.
    std::unique_ptr<BleLink> link();
    Shared &shared() { return *m_shared; }
    // Everything the client wrote, concatenated.
    QByteArray allWritten() const;

private:
    std::shared_ptr<Shared> m_shared;
};
