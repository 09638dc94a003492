#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

class BlufiCryptoContext;

// BluFi framing: type, frame control, sequence, length, data and an optional CRC-16, with
// messages longer than a frame sent as fragments that carry the remaining total.
namespace Blufi {

inline constexpr char kServiceUuid[] = "0000ffff-0000-1000-8000-00805f9b34fb";
inline constexpr char kWriteUuid[] = "0000ff01-0000-1000-8000-00805f9b34fb";
inline constexpr char kNotifyUuid[] = "0000ff02-0000-1000-8000-00805f9b34fb";

enum FrameControl : quint8 {
    Encrypted = 0x01,
    Checksum = 0x02,
    AckRequired = 0x08,
    MoreFragments = 0x10,
};

enum Kind : int { Control = 0, Data = 1 };

constexpr quint8 frameType(int kind, int subtype)
{
    return quint8((subtype << 2) | kind);
}

// Sent.
inline constexpr quint8 kNegotiationData = frameType(Data, 0);
inline constexpr quint8 kSetSecurityMode = frameType(Control, 1);
inline constexpr quint8 kStationSsid = frameType(Data, 2);
inline constexpr quint8 kStationPassword = frameType(Data, 3);
inline constexpr quint8 kConnectStation = frameType(Control, 3);
inline constexpr quint8 kSetOperationMode = frameType(Control, 2);
inline constexpr quint8 kQueryWifiState = frameType(Control, 5);
inline constexpr quint8 kRequestWifiList = frameType(Control, 9);
inline constexpr quint8 kCloseConnection = frameType(Control, 8);
// Received.
inline constexpr int kAckSubtype = 0;
inline constexpr int kNegotiationSubtype = 0;
inline constexpr int kWifiStateSubtype = 15;
inline constexpr int kWifiListSubtype = 17;
inline constexpr int kErrorSubtype = 18;

inline constexpr int kHeaderBytes = 4;
inline constexpr int kMaxContentWithChecksum = 120;
inline constexpr int kMaxContent = 122;
// No message the machine sends comes near this; more is refused.
inline constexpr int kMaxMessageBytes = 8192;

// Blank, "?", "*", "!" and "~" as the bytes 0x01 to 0x05, as the firmware reads credentials.
QByteArray escapeWifiCredential(const QByteArray &utf8);

} // namespace Blufi

// One network of a device's Wi-Fi list.
struct BlufiWifiItem
{
    QString ssid;
    int rssi = 0;
};
Q_DECLARE_METATYPE(BlufiWifiItem)

// Records of length, RSSI and SSID to the end of the data; records without an SSID give none.
QList<BlufiWifiItem> parseBlufiWifiList(const QByteArray &data);

// The sending side of one connection: sequence numbers and the frames of a message.
class BlufiFrameWriter
{
public:
    // The next frame after a reset carries sequence 0.
    void reset() { m_sequence = 255; }
    quint8 nextSequence() { return ++m_sequence; }
    // The frames of one message, each with its own sequence number. Empty when encryption is
    // asked for without a key: nothing leaves unencrypted by mistake.
    QList<QByteArray> buildMessage(quint8 type, const QByteArray &data, bool encrypt,
                                   bool checksum, const BlufiCryptoContext &crypto);
    static bool buildFrame(quint8 type, quint8 control, quint8 sequence, const QByteArray &data,
                           const BlufiCryptoContext &crypto, QByteArray &frame);

private:
    quint8 m_sequence = 255;
};

// A whole message from the device.
struct BlufiMessage
{
    int kind = 0;
    int subtype = 0;
    QByteArray data;
};

// The receiving side of one connection: checks, decrypts and reassembles notifications.
// Once secured, only encrypted frames with a checksum are taken.
class BlufiFrameReader
{
public:
    enum class Result {
        Message,
        Fragment,
        Short,
        Malformed,
        BadChecksum,
        Unsecured,
        TooLarge,
        NoKey,
    };

    void reset();
    void setSecured(bool secured) { m_bSecured = secured; }
    bool isSecured() const { return m_bSecured; }
    // Message: message holds it. Anything else leaves message alone.
    Result feed(const QByteArray &notification, const BlufiCryptoContext &crypto,
                BlufiMessage &message);
    // The last frame did not follow its predecessor's sequence number.
    bool sequenceGap() const { return m_bGap; }
    int pendingBytes() const { return m_buffer.size(); }

private:
    void dropPartial();

    QByteArray m_buffer;
    int m_nPendingType = -1;
    int m_nLastSequence = -1;
    bool m_bGap = false;
    bool m_bSecured = false;
};
