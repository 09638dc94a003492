/*
 * Implements the BluFi checksum and the cryptography of one connection on top of mbedTLS. An
 * exchange runs in a fixed order: init loads the group and seeds the random generator,
 * makePublicValue creates the private exponent and our public value, and deriveSharedKey combines
 * it with the device's value into the AES key that encrypt and decrypt use. The prime and key mask
 * sit in one process-wide, mutex-guarded store that settings can replace. Calling init or release
 * discards the key and any exchange in progress.
 */
#include "BlufiCryptoContext.h"

#include "internal/Log.h"

#include <mbedtls/aes.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/dhm.h>
#include <mbedtls/entropy.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>

#include <array>
#include <cctype>
#include <mutex>

namespace {

// The 1024-bit MODP group (RFC 2409, group 2) with generator 2: the default until the
// firmware's own group is set.
const char kDefaultPrimeHex[] =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A0879"
    "8E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B"
    "0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF";
// Fixed in code: setSharedValues replaces the prime and the mask but not the generator.
const int kGenerator = 2;

// Mixed into the shared secret before hashing; the machine firmware holds the same 32 bytes.
// A default, replaced by the firmware's value through setSharedValues.
const std::array<uchar, 32> kDefaultKeyMask = {
    'F', 'e', 'n', 'r', 'i', 'k', 'B', 'l', 'u', 'f', 'i', 'K', 'e', 'y', 'M', 'a',
    's', 'k', 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};

// The mutex guards both values. Readers copy what they need under it and compute after letting go.
struct SharedValues
{
    std::mutex lock;
    QByteArray primeHex = QByteArray(kDefaultPrimeHex);
    std::array<uchar, 32> keyMask = kDefaultKeyMask;
};

SharedValues &sharedValues()
{
    static SharedValues values;
    return values;
}

const char kPersonalisation[] = "blufi";
// Room for the shared secret. A replacement prime has 256 hexadecimal digits, which is 128 bytes,
// so half of this is used.
constexpr int kMaxSecretBytes = 256;

} // namespace

// Holds the mbedTLS state out of the header. Without a seeded generator, makePublicValue and
// deriveSharedKey refuse to run.
struct BlufiCryptoContext::Contexts
{
    mbedtls_dhm_context dhm;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    bool seeded = false;
};

// Works a byte at a time with a table built once, on first use; entry 1, for instance, is 0x1021.
// For the single byte 00 and start 0 the register begins at FFFF, becomes E1F0 and is returned
// inverted as 1E0F. With length 0 the start comes back unchanged.
quint16 blufiCrc16(quint16 start, const uchar *data, int length)
{
    static const auto table = [] {
        std::array<quint16, 256> t{};
        for (int byte = 0; byte < 256; ++byte) {
            quint16 crc = quint16(byte << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
            t[size_t(byte)] = crc;
        }
        return t;
    }();
    quint16 crc = quint16(~start);
    for (int i = 0; i < length; ++i)
        crc = quint16((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return quint16(~crc);
}

BlufiCryptoContext::BlufiCryptoContext()
{
    init();
}

BlufiCryptoContext::~BlufiCryptoContext()
{
    release();
}

// Releases first, so it can be called again for every connection without leaking the old contexts.
void BlufiCryptoContext::init()
{
    release();
    d = std::make_unique<Contexts>();
    mbedtls_dhm_init(&d->dhm);
    mbedtls_entropy_init(&d->entropy);
    mbedtls_ctr_drbg_init(&d->drbg);
    d->seeded = mbedtls_ctr_drbg_seed(&d->drbg, mbedtls_entropy_func, &d->entropy,
                                      reinterpret_cast<const uchar *>(kPersonalisation),
                                      sizeof kPersonalisation - 1)
                == 0;
    if (!d->seeded)
        qCWarning(lcBluetooth) << "BluFi: the random generator could not be seeded";
    QByteArray primeHex;
    {
        SharedValues &values = sharedValues();
        const std::lock_guard<std::mutex> guard(values.lock);
        primeHex = values.primeHex;
    }
    mbedtls_mpi_read_string(&d->dhm.P, 16, primeHex.constData());
    mbedtls_mpi_lset(&d->dhm.G, kGenerator);
    // The group is written straight into the context's fields, so the length has to be set here
    // too. primeLength() and the size of our public value depend on it: 128 for the default prime.
    d->dhm.len = mbedtls_mpi_size(&d->dhm.P);
}

// The key is overwritten before its memory is let go. The random generator is freed before the
// entropy source it draws from. A second call finds no contexts and returns.
void BlufiCryptoContext::release()
{
    m_key.fill('\0');
    m_key.clear();
    if (!d)
        return;
    mbedtls_dhm_free(&d->dhm);
    mbedtls_ctr_drbg_free(&d->drbg);
    mbedtls_entropy_free(&d->entropy);
    d.reset();
}

int BlufiCryptoContext::primeLength() const
{
    return d ? int(d->dhm.len) : 0;
}

QByteArray BlufiCryptoContext::primeBytes() const
{
    QByteArray out(primeLength(), '\0');
    if (d)
        mbedtls_mpi_write_binary(&d->dhm.P, reinterpret_cast<uchar *>(out.data()), size_t(out.size()));
    return out;
}

// Uses the shortest form, so generator 2 becomes the single byte 02.
QByteArray BlufiCryptoContext::generatorBytes() const
{
    if (!d)
        return {};
    QByteArray out(int(mbedtls_mpi_size(&d->dhm.G)), '\0');
    mbedtls_mpi_write_binary(&d->dhm.G, reinterpret_cast<uchar *>(out.data()), size_t(out.size()));
    return out;
}

// Also stores the private exponent in the context, where deriveSharedKey needs it; both calls must
// therefore fall between the same init and release. The value is padded to the prime's length.
bool BlufiCryptoContext::makePublicValue(QByteArray &out)
{
    if (!d || !d->seeded)
        return false;
    out.resize(primeLength());
    return mbedtls_dhm_make_public(&d->dhm, primeLength(), reinterpret_cast<uchar *>(out.data()),
                                   size_t(out.size()), mbedtls_ctr_drbg_random, &d->drbg)
           == 0;
}

bool BlufiCryptoContext::deriveSharedKey(const QByteArray &devicePublic)
{
    // Cleared before any check, so a failed exchange cannot leave an earlier key in use.
    m_key.clear();
    if (!d || !d->seeded || devicePublic.isEmpty() || devicePublic.size() > primeLength())
        return false;
    if (mbedtls_dhm_read_public(&d->dhm, reinterpret_cast<const uchar *>(devicePublic.constData()),
                                size_t(devicePublic.size()))
        != 0)
        return false;
    std::array<uchar, kMaxSecretBytes> secret{};
    size_t length = 0;
    if (mbedtls_dhm_calc_secret(&d->dhm, secret.data(), secret.size(), &length,
                                mbedtls_ctr_drbg_random, &d->drbg)
            != 0
        || length == 0)
        return false;
    std::array<uchar, 32> mask;
    {
        SharedValues &values = sharedValues();
        const std::lock_guard<std::mutex> guard(values.lock);
        mask = values.keyMask;
    }
    // The 32-byte mask repeats over the secret: byte 33 is combined with mask byte 1, and a
    // 128-byte secret goes through it four times.
    for (size_t i = 0; i < length; ++i)
        secret[i] ^= mask[i % mask.size()];
    mask.fill(0);
    // MD5 gives exactly the 16 bytes hasKey() expects. fromRawData does not copy, so the secret
    // may be wiped only after the hash is done.
    m_key = QCryptographicHash::hash(
        QByteArray::fromRawData(reinterpret_cast<const char *>(secret.data()), int(length)),
        QCryptographicHash::Md5);
    secret.fill(0);
    return true;
}

void BlufiCryptoContext::setKey(const QByteArray &key)
{
    m_key = key.size() == kKeyBytes ? key : QByteArray();
}

bool BlufiCryptoContext::encrypt(const QByteArray &data, quint8 sequence, QByteArray &out) const
{
    return crypt(true, data, sequence, out);
}

bool BlufiCryptoContext::decrypt(const QByteArray &data, quint8 sequence, QByteArray &out) const
{
    return crypt(false, data, sequence, out);
}

// Handles each message on its own, with a fresh context and IV, so both sides must use the same
// sequence number. CFB needs no padding: the output is as long as the input. The result is built
// separately and assigned only on success.
bool BlufiCryptoContext::crypt(bool encrypting, const QByteArray &data, quint8 sequence,
                               QByteArray &out) const
{
    if (!hasKey())
        return false;
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    // CFB runs the block cipher forwards in both directions.
    mbedtls_aes_setkey_enc(&aes, reinterpret_cast<const uchar *>(m_key.constData()), 128);
    // Sequence 5 gives an IV of 05 followed by fifteen zero bytes.
    std::array<uchar, 16> iv{};
    iv[0] = sequence;
    size_t offset = 0;
    QByteArray result(data.size(), '\0');
    const int rc = mbedtls_aes_crypt_cfb128(
        &aes, encrypting ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT, size_t(data.size()),
        &offset, iv.data(), reinterpret_cast<const uchar *>(data.constData()),
        reinterpret_cast<uchar *>(result.data()));
    mbedtls_aes_free(&aes);
    if (rc != 0)
        return false;
    out = result;
    return true;
}

// Everything is checked before the lock is taken, so a refusal changes neither value. init reads
// the prime and deriveSharedKey the mask, so call this before a connection starts.
bool BlufiCryptoContext::setSharedValues(const QByteArray &primeHex, const QByteArray &keyMask)
{
    // A 1024-bit prime in hexadecimal, and the 32 mask bytes; anything else keeps the values.
    if (primeHex.size() != 256 || keyMask.size() != 32)
        return false;
    for (const char c : primeHex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    SharedValues &values = sharedValues();
    const std::lock_guard<std::mutex> guard(values.lock);
    values.primeHex = primeHex;
    std::copy(keyMask.begin(), keyMask.end(), values.keyMask.begin());
    return true;
}

bool BlufiCryptoContext::loadSharedValues(const QString &iniPath)
{
    if (!QFileInfo(iniPath).isFile())
        return true;
    const QSettings settings(iniPath, QSettings::IniFormat);
    const QByteArray prime = settings.value(QLatin1String(kPrimeKey)).toByteArray().trimmed();
    const QByteArray maskHex = settings.value(QLatin1String(kKeyMaskKey)).toByteArray().trimmed();
    // A missing file or two empty values is a normal installation and counts as success. Just one
    // of the two is refused below, as the prime and the mask belong together.
    if (prime.isEmpty() && maskHex.isEmpty())
        return true;
    // The digits are checked here because fromHex skips characters that are not hexadecimal: 64
    // characters with one bad among them would still decode to 32 bytes and pass the size check.
    bool hexMask = maskHex.size() == 64;
    for (const char c : maskHex)
        hexMask = hexMask && std::isxdigit(static_cast<unsigned char>(c));
    if (prime.isEmpty() || !hexMask
        || !setSharedValues(prime, QByteArray::fromHex(maskHex))) {
        qCWarning(lcBluetooth).noquote()
            << "The BluFi values in" << iniPath << "are not usable; the defaults stay";
        return false;
    }
    return true;
}
