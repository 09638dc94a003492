#pragma once

#include <bluetooth/BleAdapter.h>
#include <bluetooth/BleLink.h>
#include <bluetooth/BlufiCryptoContext.h>

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

// The tag tools' texts are UTF-8 Chinese.
inline QString blufiText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// An RFT tag's BluFi side behind the Bluetooth seams: an adapter that advertises it and a link
// that records what the host writes and lets a test notify frames. Frames the host writes may
// come from the Bluetooth thread; the test reads them under the lock.
class FakeBlufiTag
{
public:
    struct Shared
    {
        QMutex mutex;
        int mtu = 185;
        bool connectFails = false;
        bool disconnectFails = false;
        bool writeFails = false;
        QStringList services{QStringLiteral("0000ffff-0000-1000-8000-00805f9b34fb")};
        QList<QByteArray> writes;
        bool connected = false;
        bool subscribed = false;
        int unsubscribes = 0;
        int disconnects = 0;
        // Runs inside each write, outside the lock, as a stack's nested event loop would.
        std::function<void()> duringWrite;
        BleLink::NotifyHandler notify;
        std::function<void()> dropped;
        BlufiCryptoContext crypto;
        quint8 sequence = 0;
    };

    static constexpr char kAddress[] = "C0:FF:EE:00:00:01";
    static constexpr char kName[] = "RFT_0001";

    FakeBlufiTag() : m_shared(std::make_shared<Shared>()) {}
    // Puts this tag behind the scanner's adapter and the worker's link factory.
    void install();
    static void uninstall();
    Shared &shared() { return *m_shared; }

    QList<QByteArray> writes() const;
    // Messages of a given type the host sent, reassembled and decrypted with the tag's key.
    QList<QByteArray> messagesOfType(quint8 type) const;
    // Answers the host's key negotiation from what it wrote; false without one.
    bool answerNegotiation();
    // A frame from the tag with the direction bit; checksum and encryption follow control.
    QByteArray frame(quint8 type, quint8 control, const QByteArray &content);
    QByteArray frameWithSequence(quint8 type, quint8 control, quint8 sequence,
                                 const QByteArray &content);
    void notify(const QByteArray &bytes);
    void drop();

private:
    std::shared_ptr<Shared> m_shared;
};
