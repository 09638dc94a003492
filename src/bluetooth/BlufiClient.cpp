/*
 * Drives one BluFi session over a BleLink: connect, subscribe to notifications, exchange keys
 * after a short delay, then send credentials and queries as framed messages. Outgoing data goes
 * through send, which has the writer build frames and writes them one by one. Incoming bytes
 * arrive on the Bluetooth stack's thread, are queued to the client's thread and pass through the
 * reader into handleMessage. The m_bEncrypt flag gates credentials and scan requests and is set
 * once the shared key is derived. An abort flag and a generation counter shared with the
 * notification handler make late notifications fall away.
 */
#include "BlufiClient.h"

#include "BleLink.h"
#include "internal/Log.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace {

// Only the low byte is kept and the field is zero-padded, so 5 gives "05" and 255 gives "ff".
QString hex2(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0'));
}

// The size goes first as two bytes, high byte first: 128 bytes of data get the prefix 00 80. Data
// must therefore stay below 65536 bytes.
QByteArray lengthPrefixed(const QByteArray &bytes)
{
    QByteArray out;
    out.append(char((bytes.size() >> 8) & 0xFF)).append(char(bytes.size() & 0xFF));
    return out + bytes;
}

} // namespace

BlufiClient::BlufiClient(std::unique_ptr<BleLink> link, QObject *parent)
    : QObject(parent), m_link(std::move(link)), m_context(std::make_shared<NotificationContext>())
{
    // Registered so that wifiListReceived can be delivered through queued connections between
    // threads.
    qRegisterMetaType<BlufiWifiItem>("BlufiWifiItem");
    qRegisterMetaType<QList<BlufiWifiItem>>("QList<BlufiWifiItem>");
    m_context->client = this;
    m_pause = [](int ms) { QThread::msleep(ulong(ms)); };
}

// Aborting comes first so that no notification is queued for an object being destroyed: the
// handler checks and queues under the same mutex that abortPending takes.
BlufiClient::~BlufiClient()
{
    abortPending();
    disconnectDevice();
    m_security.release();
}

void BlufiClient::pause(int ms)
{
    if (m_pause)
        m_pause(ms);
}

// Clearing the client stops the handler from queuing more, and the new generation makes
// notifications already queued drop themselves. The atomic flag stops send between fragments. The
// abort lasts until resetForConnection clears it.
void BlufiClient::abortPending()
{
    QMutexLocker lock(&m_context->mutex);
    m_bAbort = true;
    m_context->client = nullptr;
    ++m_context->generation;
}

QVariantMap BlufiClient::wifiState() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_wifiState;
}

// Undoes an earlier abortPending and starts a new session. Frame sequences, key exchange and flags
// are reset together, because a peer that has just connected knows nothing of the old key or
// numbering. The generation moves on as well: if a handler was made with 1, an abort makes it 2
// and this call 3, so the old handler stays shut out.
void BlufiClient::resetForConnection()
{
    {
        QMutexLocker lock(&m_context->mutex);
        ++m_context->generation;
        m_context->client = this;
        m_bAbort = false;
    }
    m_bEncrypt = false;
    m_bChecksum = false;
    m_writer.reset();
    m_reader.reset();
    m_security.init();
    QMutexLocker lock(&m_stateMutex);
    m_wifiState.clear();
}

void BlufiClient::connectToDevice(const QString &address)
{
    resetForConnection();
    if (!m_link || m_bAbort) {
        emit disconnected();
        return;
    }
    emit logMessage(QStringLiteral("Connecting to Bluetooth device: ") + address);
    QString error;
    if (!m_link->connectTo(address, error)) {
        emit logMessage(QStringLiteral("Bluetooth Connection Failed: %1").arg(error));
        emit disconnected();
        return;
    }
    // The connect call can take a while, and abortPending may have run on another thread
    // meanwhile; the fresh link is then dropped before anyone hears connected().
    if (m_bAbort) {
        m_link->disconnectLink();
        emit disconnected();
        return;
    }
    if (!m_link->isConnected()) {
        emit logMessage(QStringLiteral("Bluetooth Connection Failed."));
        emit disconnected();
        return;
    }
    m_bLinked = true;
    emit logMessage(QStringLiteral("Bluetooth Connected. Subscribing to Notify..."));
    emit connected();
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_context->mutex);
        generation = m_context->generation;
    }
    // Held weakly so that a handler kept by the stack does not prolong the context's life after
    // the client is gone.
    std::weak_ptr<NotificationContext> weak = m_context;
    // Runs on the stack's thread: copy, then queue onto the client's thread if still current.
    auto handler = [weak, generation](const QByteArray &bytes) {
        auto context = weak.lock();
        if (!context)
            return;
        // The lock is held until the call is queued, so the client cannot get past abortPending in
        // its destructor between the check and invokeMethod.
        QMutexLocker lock(&context->mutex);
        if (!context->client || context->generation != generation)
            return;
        BlufiClient *client = context->client;
        QMetaObject::invokeMethod(
            client,
            [weak, generation, bytes, client] {
                auto now = weak.lock();
                if (!now)
                    return;
                {
                    // Checked again because an abort or a reconnect may have happened while the
                    // call sat in the queue. The lock ends with this block: onNotification can
                    // lead to abortPending, which takes the same non-recursive mutex.
                    QMutexLocker again(&now->mutex);
                    if (now->client != client || now->generation != generation)
                        return;
                }
                client->onNotification(bytes);
            },
            Qt::QueuedConnection);
    };
    if (!m_link->subscribe(Blufi::kServiceUuid, Blufi::kNotifyUuid, handler, error)) {
        emit logMessage(QStringLiteral("Subscribe Failed: %1").arg(error));
        m_link->disconnectLink();
        m_bLinked = false;
        emit disconnected();
        return;
    }
    // Runs from the event loop, so the link may have gone by then; negotiateSecurity checks the
    // abort and link flags again. With this as the timer's context, nothing fires after
    // destruction.
    QTimer::singleShot(m_nNegotiateDelayMs, this, [this] { negotiateSecurity(); });
}

// Sends the key exchange in two messages: first the total size, then the prime, generator and our
// public value. The device's public value comes back as a notification, and handleMessage finishes
// the exchange, so true here does not yet mean a secured link.
bool BlufiClient::negotiateSecurity()
{
    if (m_bAbort || !m_bLinked)
        return false;
    const QByteArray p = m_security.primeBytes();
    const QByteArray g = m_security.generatorBytes();
    QByteArray y;
    if (!m_security.makePublicValue(y)) {
        emit logMessage(QStringLiteral("Error: Failed to get Y bytes for security negotiation."));
        return false;
    }
    // The 6 is three two-byte length prefixes; the leading 01 of the second message is not
    // counted. With a 128-byte prime, a one-byte generator and a 128-byte public value the total
    // is 263, announced as 00 01 07.
    const int total = p.size() + g.size() + y.size() + 6;
    QByteArray announce;
    announce.append('\0').append(char((total >> 8) & 0xFF)).append(char(total & 0xFF));
    send(Blufi::kNegotiationData, announce, false, false);
    pause(kNegotiationPauseMs);
    QByteArray values;
    values.append('\x01');
    values += lengthPrefixed(p) + lengthPrefixed(g) + lengthPrefixed(y);
    send(Blufi::kNegotiationData, values, false, false);
    return true;
}

bool BlufiClient::postStaWifiInfo(const QString &ssid, const QString &pwd)
{
    if (!m_bEncrypt || !m_security.hasKey()) {
        emit logMessage(
            QStringLiteral("Error: Cannot send Wi-Fi credentials before security negotiation."));
        return false;
    }
    // A state from an earlier attempt must not answer for this one.
    {
        QMutexLocker lock(&m_stateMutex);
        m_wifiState.clear();
    }
    emit logMessage(QStringLiteral("正在发送无线网络名称..."));
    // Converted to UTF-8 before escaping, so non-ASCII names are sent as bytes. The name and
    // password both go before the connect request, which has no data of its own to encrypt.
    send(Blufi::kStationSsid, Blufi::escapeWifiCredential(ssid.toUtf8()), m_bEncrypt, m_bChecksum);
    emit logMessage(QStringLiteral("Sending Password..."));
    send(Blufi::kStationPassword, Blufi::escapeWifiCredential(pwd.toUtf8()), m_bEncrypt,
         m_bChecksum);
    send(Blufi::kConnectStation, {}, false, false);
    pause(kStationPauseMs);
    emit logMessage(QStringLiteral("Setting Operation Mode to STA..."));
    send(Blufi::kSetOperationMode, QByteArray(1, '\x01'), m_bEncrypt, m_bChecksum);
    pause(kStationPauseMs);
    return true;
}

// Needs a secured link although the request itself is sent unencrypted: it has no data. The list
// arrives later through handleMessage as wifiListReceived.
void BlufiClient::requestWifiScan()
{
    if (!m_bEncrypt) {
        emit logMessage(QStringLiteral("Error: Cannot scan WiFi before security negotiation."));
        return;
    }
    emit logMessage(QStringLiteral("Requesting device to scan WiFi networks..."));
    send(Blufi::kRequestWifiList, {}, false, m_bChecksum);
}

// Only asks; the answer is stored by handleMessage and read with wifiState(). Before negotiation
// both flags are false, so the query goes out plain.
void BlufiClient::checkWifiStatus()
{
    emit logMessage(QStringLiteral("Querying WiFi Status..."));
    send(Blufi::kQueryWifiState, {}, m_bEncrypt, m_bChecksum);
}

// Turns one message into frames and writes them in order, pausing after each successful write in
// the fragment loop. A failed fragment makes the result false while the remaining ones are still
// written. No frames from the writer counts as a failure.
bool BlufiClient::send(quint8 type, const QByteArray &data, bool encrypt, bool checksum)
{
    if (m_bAbort || !m_link)
        return false;
    const QList<QByteArray> frames = m_writer.buildMessage(type, data, encrypt, checksum, m_security);
    if (frames.isEmpty())
        return false;
    // A message without data fits one frame and needs no pause after it.
    if (frames.size() == 1 && data.isEmpty()) {
        if (!m_link->writeRequest(Blufi::kServiceUuid, Blufi::kWriteUuid, frames.first())) {
            qCWarning(lcBluetooth) << "Failed to post BluFi packet";
            return false;
        }
        return true;
    }
    bool ok = true;
    for (const QByteArray &frame : frames) {
        if (m_bAbort)
            return false;
        if (!m_link->writeRequest(Blufi::kServiceUuid, Blufi::kWriteUuid, frame)) {
            qCWarning(lcBluetooth) << "Failed to send BluFi ContainData packet";
            ok = false;
            continue;
        }
        pause(kFragmentPauseMs);
    }
    return ok;
}

// Feeds one notification to the reader, which reports a message once one is complete. A sequence
// gap is only logged; the result still decides what happens. Results without a case here are
// passed over silently.
void BlufiClient::onNotification(const QByteArray &bytes)
{
    if (m_bAbort)
        return;
    BlufiMessage message;
    const BlufiFrameReader::Result result = m_reader.feed(bytes, m_security, message);
    if (m_reader.sequenceGap())
        qCWarning(lcBluetooth) << "BluFi: sequence gap";
    switch (result) {
    case BlufiFrameReader::Result::Message:
        handleMessage(message);
        break;
    case BlufiFrameReader::Result::BadChecksum:
        emit logMessage(QStringLiteral("CRC Check Failed!"));
        break;
    case BlufiFrameReader::Result::Unsecured:
        qCWarning(lcBluetooth) << "BluFi: dropped a frame sent without encryption";
        break;
    case BlufiFrameReader::Result::TooLarge:
        qCWarning(lcBluetooth) << "BluFi: the device sent more than a message can hold";
        break;
    default:
        break;
    }
}

void BlufiClient::handleMessage(const BlufiMessage &message)
{
    if (message.kind == Blufi::Control) {
        if (message.subtype == Blufi::kAckSubtype && !message.data.isEmpty())
            emit logMessage(QStringLiteral("Received ACK for seq: %1").arg(quint8(message.data.at(0))));
        return;
    }
    if (message.kind != Blufi::Data)
        return;
    switch (message.subtype) {
    case Blufi::kNegotiationSubtype:
        // A second reply on a secured link would swap the key under the page's feet.
        if (m_bEncrypt || !m_security.deriveSharedKey(message.data))
            return;
        emit logMessage(QStringLiteral("DH Negotiation successful. Shared key generated."));
        // Sent unencrypted but with a checksum, and before the flags change. From then on outgoing
        // credentials are encrypted and the reader takes only secured frames. securityNegotiated
        // is emitted last so that its listeners already find isSecured() true.
        send(Blufi::kSetSecurityMode, QByteArray(1, '\x03'), false, true);
        m_bEncrypt = true;
        m_bChecksum = true;
        m_reader.setSecured(true);
        emit logMessage(QStringLiteral("Security Mode Set (Encrypted + Checksum)."));
        emit securityNegotiated(true);
        return;
    case Blufi::kWifiStateSubtype: {
        if (message.data.size() < 3) {
            emit logMessage(QStringLiteral("Error: Invalid wifi state data length."));
            return;
        }
        const int op = quint8(message.data.at(0));
        const int sta = quint8(message.data.at(1));
        const int ap = quint8(message.data.at(2));
        {
            // Locked only for the update: a slot connected directly to logMessage may call
            // wifiState(), which takes this mutex. Data bytes 01 00 02 store opMode 1, staConn 0
            // and softAPConn 2.
            QMutexLocker lock(&m_stateMutex);
            m_wifiState.insert(QStringLiteral("opMode"), op);
            m_wifiState.insert(QStringLiteral("staConn"), sta);
            m_wifiState.insert(QStringLiteral("softAPConn"), ap);
        }
        emit logMessage(QStringLiteral("WiFi State Update -> OpMode: 0x%1, StaConn: 0x%2, SoftAPConn: 0x%3")
                            .arg(hex2(op), hex2(sta), hex2(ap)));
        return;
    }
    case Blufi::kWifiListSubtype: {
        emit logMessage(QStringLiteral("Received WiFi List packet."));
        const QList<BlufiWifiItem> items = parseBlufiWifiList(message.data);
        emit logMessage(QStringLiteral("Parsed %1 WiFi networks.").arg(items.size()));
        emit wifiListReceived(items);
        return;
    }
    case Blufi::kErrorSubtype:
        if (!message.data.isEmpty())
            emit logMessage(QStringLiteral("Blufi error data, error code: 0x%1")
                                .arg(hex2(quint8(message.data.at(0)))));
        return;
    default:
        emit logMessage(QStringLiteral("Unknown Data SubType: 0x%1").arg(hex2(message.subtype)));
        return;
    }
}

// Can be called at any stage, also without a link; disconnected() is emitted in each case, so
// listeners must accept it more than once. Afterwards nothing is sent until resetForConnection.
void BlufiClient::disconnectDevice()
{
    abortPending();
    if (m_link && m_bLinked && m_link->isConnected()) {
        // Built by hand because send() refuses once the abort flag is set. It still takes the
        // writer's next sequence number, and its last byte is a data length of zero.
        QByteArray close;
        close.append(char(Blufi::kCloseConnection)).append('\0');
        close.append(char(m_writer.nextSequence())).append('\0');
        if (!m_link->writeRequest(Blufi::kServiceUuid, Blufi::kWriteUuid, close))
            qCWarning(lcBluetooth) << "Failed to send BluFi close packet";
        else
            pause(kClosePauseMs);
        m_link->unsubscribe(Blufi::kServiceUuid, Blufi::kNotifyUuid);
        if (!m_link->disconnectLink())
            qCWarning(lcBluetooth) << "Failed to disconnect bluetooth device";
    }
    m_bLinked = false;
    m_bEncrypt = false;
    m_bChecksum = false;
    emit disconnected();
}
