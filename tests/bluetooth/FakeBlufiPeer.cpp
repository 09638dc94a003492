/*
 * Plays the device's end of a BluFi exchange in memory. A frame written by the client is recorded
 * and fed to the peer's reader; a complete message goes to handle(), which stores it or answers
 * through the client's notify handler. Answers are delivered inside writeRequest(), so the client
 * can be called back before its write returns. Links and peer hold the same Shared state, and the
 * client must connect and subscribe before it negotiates.
 */
#include "FakeBlufiPeer.h"

namespace {

class FakeLink : public BleLink
{
public:
    explicit FakeLink(std::shared_ptr<FakeBlufiPeer::Shared> shared) : m(std::move(shared)) {}

    bool connectTo(const QString &, QString &error) override
    {
        if (m->connectFails) {
            error = QStringLiteral("no such device");
            return false;
        }
        m_bConnected = true;
        // Both directions start a connection afresh, with no half-read message. The recorded
        // writes, credentials and key stay.
        m->writer.reset();
        m->reader.reset();
        return true;
    }
    bool isConnected() const override { return m_bConnected; }
    bool subscribe(const char *, const char *, NotifyHandler handler, QString &) override
    {
        // There is one handler for all characteristics; a second subscription replaces the first.
        m->notify = std::move(handler);
        return true;
    }
    void unsubscribe(const char *, const char *) override { m->notify = nullptr; }
    bool disconnectLink() override
    {
        m_bConnected = false;
        return true;
    }
    bool writeRequest(const char *, const char *, const QByteArray &frame) override
    {
        // Recorded before any check, so frames the reader refuses are kept as well.
        m->writes.append(frame);
        BlufiMessage message;
        // Recognised by its type byte alone and never passed to the reader.
        if (quint8(frame.at(0)) == Blufi::kCloseConnection) {
            m->closed = true;
            return true;
        }
        if (m->reader.feed(frame, m->crypto, message) == BlufiFrameReader::Result::Message)
            handle(message);
        return true;
    }

private:
    // sealed asks for both encryption and checksum. Without an agreed key the writer then builds
    // no frames and the peer stays silent.
    void notify(quint8 type, const QByteArray &data, bool sealed)
    {
        if (!m->notify)
            return;
        for (const QByteArray &frame : m->writer.buildMessage(type, data, sealed, sealed, m->crypto))
            m->notify(frame);
    }

    void handle(const BlufiMessage &message)
    {
        const quint8 type = Blufi::frameType(message.kind, message.subtype);
        if (type == Blufi::kNegotiationData && message.data.startsWith('\x01')) {
            if (m->mode == FakeBlufiPeer::Mode::IgnoresNegotiation)
                return;
            if (m->mode == FakeBlufiPeer::Mode::Garbage) {
                // The first and third are shorter than the 4-byte header; the second announces
                // 0xff data bytes and carries four.
                m->notify(QByteArray::fromHex("01ff"));
                m->notify(QByteArray::fromHex("3d0200ff00112233"));
                m->notify(QByteArray(3, '\x7f'));
                return;
            }
            if (m->mode == FakeBlufiPeer::Mode::Floods) {
                QByteArray data;
                // Each fragment claims 0xffff bytes to come and brings 100, and no last fragment
                // follows.
                data.append(char(0xff)).append(char(0xff)).append(QByteArray(100, 'f'));
                for (int i = 0; i < 200; ++i) {
                    QByteArray frame;
                    BlufiFrameWriter::buildFrame(Blufi::kNegotiationData, Blufi::MoreFragments,
                                                 m->writer.nextSequence(), data, m->crypto, frame);
                    m->notify(frame);
                }
                return;
            }
            // 0x01, then p, g and the client's public value, each after a 2-byte length.
            const QByteArray &d = message.data;
            int at = 1;
            QByteArray parts[3];
            for (QByteArray &part : parts) {
                // These lengths are high byte first, unlike the total in a fragment. For example
                // 00 80 is 128, and at moves on by 130.
                const int length = (quint8(d.at(at)) << 8) | quint8(d.at(at + 1));
                part = d.mid(at + 2, length);
                at += 2 + length;
            }
            QByteArray mine;
            m->crypto.makePublicValue(mine);
            // The key must be ready before the answer goes out, because the client may write
            // sealed frames from within the notification. p and g are parsed but the peer uses its
            // own.
            m->crypto.deriveSharedKey(parts[2]);
            notify(Blufi::kNegotiationData, mine, false);
            return;
        }
        if (type == Blufi::kSetSecurityMode) {
            // Only noted: the peer's reader goes on accepting plain frames.
            m->secured = true;
            return;
        }
        // Credentials are kept decrypted but still escaped, as they were sent.
        if (type == Blufi::kStationSsid)
            m->ssid = message.data;
        else if (type == Blufi::kStationPassword)
            m->password = message.data;
        else if (type == Blufi::kRequestWifiList)
            notify(Blufi::frameType(Blufi::Data, Blufi::kWifiListSubtype), m->wifiList,
                   m->mode != FakeBlufiPeer::Mode::PlainAfterSecuring);
        else if (type == Blufi::kQueryWifiState)
            notify(Blufi::frameType(Blufi::Data, Blufi::kWifiStateSubtype), m->state,
                   m->mode != FakeBlufiPeer::Mode::PlainAfterSecuring);
    }

    std::shared_ptr<FakeBlufiPeer::Shared> m;
    bool m_bConnected = false;
};

} // namespace

std::unique_ptr<BleLink> FakeBlufiPeer::link()
{
    return std::make_unique<FakeLink>(m_shared);
}

QByteArray FakeBlufiPeer::allWritten() const
{
    QByteArray all;
    // Frame headers stand between the fragments, so a text split over two frames is not found in
    // one piece.
    for (const QByteArray &frame : m_shared->writes)
        all += frame;
    return all;
}
