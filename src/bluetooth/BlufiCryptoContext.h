#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

// The BluFi checksum, CRC-16/GENIBUS. The start and the result are inverted, so a result can
// start the next call: crc(crc(0, A), B) == crc(0, A + B).
quint16 blufiCrc16(quint16 start, const uchar *data, int length);

// The keys of one BluFi connection: a Diffie-Hellman exchange over the machine firmware's
// fixed group, the shared secret masked and hashed into an AES-128 key, and AES-CFB128 with
// the frame's sequence number as IV. The firmware fixes this scheme; it keeps the Wi-Fi
// password off the air in clear but does not prove who the peer is. One thread at a time.
class BlufiCryptoContext
{
public:
    static constexpr int kKeyBytes = 16;

    BlufiCryptoContext();
    ~BlufiCryptoContext();
    BlufiCryptoContext(const BlufiCryptoContext &) = delete;
    BlufiCryptoContext &operator=(const BlufiCryptoContext &) = delete;

    // The group prime (256 hexadecimal digits) and the 32-byte key mask that the machine
    // firmware shares; they come from the program's settings, with built-in defaults. False,
    // and nothing changed, for values of the wrong form. Exchanges begun later use them.
    static bool setSharedValues(const QByteArray &primeHex, const QByteArray &keyMask);
    // Takes the two values from an installation's settings file: "Bluetooth/blufiPrime"
    // (256 hexadecimal digits) and "Bluetooth/blufiKeyMask" (64 hexadecimal digits). Without
    // either key the defaults stay; false, and a warning, for values of the wrong form.
    static bool loadSharedValues(const QString &iniPath);
    static constexpr char kPrimeKey[] = "Bluetooth/blufiPrime";
    static constexpr char kKeyMaskKey[] = "Bluetooth/blufiKeyMask";

    // A fresh exchange: no key, a new random generator and the group loaded.
    void init();
    void release();

    int primeLength() const;
    QByteArray primeBytes() const;
    QByteArray generatorBytes() const;
    bool makePublicValue(QByteArray &out);
    // False, with no key, for a value that is empty, longer than the prime or rejected.
    bool deriveSharedKey(const QByteArray &devicePublic);

    bool hasKey() const { return m_key.size() == kKeyBytes; }
    QByteArray key() const { return m_key; }
    // A key agreed elsewhere (the tag tools' own exchange); anything but 16 bytes clears it.
    void setKey(const QByteArray &key);

    // Without a key nothing is encrypted or decrypted: false, out untouched.
    bool encrypt(const QByteArray &data, quint8 sequence, QByteArray &out) const;
    bool decrypt(const QByteArray &data, quint8 sequence, QByteArray &out) const;

private:
    bool crypt(bool encrypting, const QByteArray &data, quint8 sequence, QByteArray &out) const;

    struct Contexts;
    std::unique_ptr<Contexts> d;
    QByteArray m_key;
};
