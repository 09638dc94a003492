#include "FakeBlufiTag.h"

#include <bluetooth/BluetoothDeviceScanner.h>
#include <bluetooth/BlufiFrame.h>

#include <rft/RftBlufiWorker.h>

#include <QMutexLocker>

namespace {

class TagAdapter : public BleAdapter
{
public:
    bool isEnabled() const override { return true; }
    void setReportHandler(ReportHandler handler) override { m_handler = std::move(handler); }
    bool startScan() override
    {
        if (m_handler)
            m_handler({QString::fromLatin1(FakeBlufiTag::kAddress),
                       QString::fromLatin1(FakeBlufiTag::kName), -40},
                      false);
        return true;
    }
    bool stopScan() override { return true; }

private:
    ReportHandler m_handler;
};

class TagLink : public BleLink
{
public:
    explicit TagLink(std::shared_ptr<FakeBlufiTag::Shared> shared) : m_shared(std::move(shared)) {}

    bool connectTo(const QString &, QString &error) override
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->connected = !m_shared->connectFails;
        if (!m_shared->connected)
            error = QStringLiteral("org.bluez.Error.Failed");
        return m_shared->connected;
    }
    bool isConnected() const override
    {
        QMutexLocker lock(&m_shared->mutex);
        return m_shared->connected;
    }
    bool subscribe(const char *, const char *, NotifyHandler handler, QString &) override
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->notify = std::move(handler);
        m_shared->subscribed = true;
        return true;
    }
    void unsubscribe(const char *, const char *) override
    {
        QMutexLocker lock(&m_shared->mutex);
        ++m_shared->unsubscribes;
        m_shared->subscribed = false;
    }
    bool writeRequest(const char *, const char *characteristic, const QByteArray &data) override
    {
        std::function<void()> during;
        {
            QMutexLocker lock(&m_shared->mutex);
            during = m_shared->duringWrite;
        }
        if (during)
            during();
        QMutexLocker lock(&m_shared->mutex);
        if (m_shared->writeFails || qstrcmp(characteristic, Blufi::kWriteUuid) != 0)
            return false;
        m_shared->writes << data;
        return true;
    }
    bool disconnectLink() override
    {
        QMutexLocker lock(&m_shared->mutex);
        ++m_shared->disconnects;
        if (m_shared->disconnectFails)
            return false;
        m_shared->connected = false;
        return true;
    }
    int mtu() const override { return m_shared->mtu; }
    QStringList serviceUuids() const override
    {
        QMutexLocker lock(&m_shared->mutex);
        return m_shared->services;
    }
    void setDisconnectHandler(std::function<void()> handler) override
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->dropped = std::move(handler);
    }

private:
    std::shared_ptr<FakeBlufiTag::Shared> m_shared;
};

quint16 frameChecksum(quint8 sequence, const QByteArray &content)
{
    const uchar head[2] = {sequence, uchar(content.size())};
    return blufiCrc16(blufiCrc16(0, head, 2), reinterpret_cast<const uchar *>(content.constData()),
                      content.size());
}

} // namespace

void FakeBlufiTag::install()
{
    BluetoothDeviceScanner::setAdapterFactory([] { return std::make_unique<TagAdapter>(); });
    const std::shared_ptr<Shared> shared = m_shared;
    RftBlufiWorker::setLinkFactory([shared] { return std::make_unique<TagLink>(shared); });
}

void FakeBlufiTag::uninstall()
{
    BluetoothDeviceScanner::setAdapterFactory({});
    RftBlufiWorker::setLinkFactory({});
}

QList<QByteArray> FakeBlufiTag::writes() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->writes;
}

QList<QByteArray> FakeBlufiTag::messagesOfType(quint8 type) const
{
    QList<QByteArray> messages;
    QByteArray pending;
    for (const QByteArray &frame : writes()) {
        if (quint8(frame.at(0)) != type)
            continue;
        const quint8 control = quint8(frame.at(1));
        QByteArray content = frame.mid(4, quint8(frame.at(3)));
        if (control & Blufi::Encrypted) {
            QByteArray plain;
            m_shared->crypto.decrypt(content, quint8(frame.at(2)), plain);
            content = plain;
        }
        if (control & Blufi::MoreFragments) {
            pending += content.mid(2);
            continue;
        }
        messages << pending + content;
        pending.clear();
    }
    return messages;
}

bool FakeBlufiTag::answerNegotiation()
{
    const QList<QByteArray> negotiation = messagesOfType(Blufi::kNegotiationData);
    if (negotiation.size() < 2)
        return false;
    const QByteArray &block = negotiation.at(1);
    const int primeLength = (quint8(block.at(1)) << 8) | quint8(block.at(2));
    const int at = 3 + primeLength;
    const int generatorLength = (quint8(block.at(at)) << 8) | quint8(block.at(at + 1));
    const QByteArray hostPublic = block.mid(at + 2 + generatorLength + 2);
    QByteArray own;
    if (!m_shared->crypto.makePublicValue(own) || !m_shared->crypto.deriveSharedKey(hostPublic))
        return false;
    notify(frame(Blufi::kNegotiationData, 0, own));
    return true;
}

QByteArray FakeBlufiTag::frame(quint8 type, quint8 control, const QByteArray &content)
{
    return frameWithSequence(type, control, m_shared->sequence++, content);
}

QByteArray FakeBlufiTag::frameWithSequence(quint8 type, quint8 control, quint8 sequence,
                                           const QByteArray &content)
{
    QByteArray body = content;
    if (control & Blufi::Encrypted)
        m_shared->crypto.encrypt(content, sequence, body);
    QByteArray bytes;
    bytes.append(char(type)).append(char(control | 0x04)).append(char(sequence)).append(char(content.size()));
    bytes += body;
    if (control & Blufi::Checksum) {
        const quint16 crc = frameChecksum(sequence, content);
        bytes.append(char(crc & 0xFF)).append(char(crc >> 8));
    }
    return bytes;
}

void FakeBlufiTag::notify(const QByteArray &bytes)
{
    BleLink::NotifyHandler handler;
    {
        QMutexLocker lock(&m_shared->mutex);
        handler = m_shared->notify;
    }
    if (handler)
        handler(bytes);
}

void FakeBlufiTag::drop()
{
    std::function<void()> handler;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->connected = false;
        handler = m_shared->dropped;
    }
    if (handler)
        handler();
}
