/*
 * Packs rules JSON into an authenticated blob and unpacks it again. Encryption compresses the
 * text, draws a new IV and runs AES-GCM. Decryption checks header, version and sizes, verifies the
 * tag, bounds the unpacked size and only then decompresses. The blob holds four magic bytes, a
 * two-byte version, a two-byte zero word, the IV, the ciphertext and the tag, in that order. A
 * failing step yields an empty array or false, with the error text set if the caller gave a place
 * for it.
 */
#include "internal/RulesCrypto.h"

#include "internal/RulesKey.h"

#include <QtEndian>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/gcm.h>

namespace RulesCrypto {

namespace {

const QByteArray kMagic = QByteArrayLiteral("FNKL");
constexpr quint16 kVersion = 1;
// Seventeen bytes, without a terminating zero.
constexpr char kPersonalisation[] = "fenrik-rules-iv-1";
static_assert(sizeof(kPersonalisation) - 1 == 17, "personalisation text is 17 bytes");

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The pointer is valid only while the array lives and is not modified.
const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

// A GCM context with the key set; false, context freed and error set, when that fails.
bool startGcm(mbedtls_gcm_context &gcm, const QByteArray &key, QString *error)
{
    // Initialised before the key length is checked, so the failure path can free the context in
    // either case. After success the caller must free it.
    mbedtls_gcm_init(&gcm);
    const int rc = key.size() == kKeySize
                       ? mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, bytes(key), kKeySize * 8)
                       : MBEDTLS_ERR_GCM_BAD_INPUT;
    if (rc == 0)
        return true;
    mbedtls_gcm_free(&gcm);
    setError(error, QStringLiteral("mbedtls_gcm_setkey failed (%1)").arg(rc));
    return false;
}

} // namespace

QByteArray buildKey()
{
    // fromHex() skips characters that are not hex digits, so a malformed text gives a shorter key,
    // which startGcm() refuses by its length.
    return QByteArray::fromHex(QByteArray(RulesKey::kHex));
}

bool isRulesBlob(const QByteArray &b)
{
    // The size test keeps the reads at fixed offsets inside the array. A blob of just header and
    // tag passes here, and decryptWithKey() then refuses it as too short.
    return b.size() >= kHeaderSize + kTagSize && b.startsWith(kMagic);
}

QByteArray decrypt(const QByteArray &blob, QString *error)
{
    return decryptWithKey(blob, buildKey(), error);
}

QByteArray encrypt(const QByteArray &plainJson, QString *error)
{
    return encryptWithKey(plainJson, buildKey(), error);
}

QByteArray decryptWithKey(const QByteArray &blob, const QByteArray &key, QString *error)
{
    if (!isRulesBlob(blob)) {
        setError(error, QStringLiteral("Invalid rules blob magic"));
        return {};
    }
    const quint16 version = qFromLittleEndian<quint16>(blob.constData() + 4);
    if (version != kVersion) {
        setError(error, QStringLiteral("Unsupported rules blob version %1").arg(version));
        return {};
    }
    // GCM adds no padding, so ciphertext and packed text have the same length: 100 packed bytes
    // take 100 bytes in the blob.
    const int n = blob.size() - kHeaderSize - kTagSize;
    if (n <= 0) {
        setError(error, QStringLiteral("Rules blob too short"));
        return {};
    }
    if (blob.size() > kMaxBlobBytes) {
        setError(error, QStringLiteral("Rules blob too large"));
        return {};
    }
    mbedtls_gcm_context gcm;
    if (!startGcm(gcm, key, error))
        return {};
    QByteArray plain(n, Qt::Uninitialized);
    // The IV starts at byte 8, after magic, version and zero word, so kHeaderSize must equal 8 +
    // kIvSize. No additional data is passed, matching encryptWithKey(); a difference between the
    // two would make the tag check fail.
    const int rc = mbedtls_gcm_auth_decrypt(&gcm, size_t(n), bytes(blob) + 8, kIvSize, nullptr, 0,
                                  bytes(blob) + kHeaderSize + n, kTagSize,
                                  bytes(blob) + kHeaderSize,
                                  reinterpret_cast<unsigned char *>(plain.data()));
    mbedtls_gcm_free(&gcm);
    // A wrong key and altered bytes end here alike, as the tag check cannot tell them apart.
    if (rc != 0) {
        setError(error, QStringLiteral("AES-GCM decrypt/auth failed (%1)").arg(rc));
        return {};
    }
    // qCompress puts the unpacked size first, big-endian: bound it before qUncompress
    // allocates it.
    if (plain.size() < 4 || qFromBigEndian<quint32>(plain.constData()) > quint32(kMaxPlainBytes)) {
        setError(error, QStringLiteral("qUncompress failed"));
        return {};
    }
    // Damaged data unpacks to an empty array. Since encryptWithKey() refuses empty input,
    // emptiness can stand for failure.
    QByteArray json = qUncompress(plain);
    if (json.isEmpty()) {
        setError(error, QStringLiteral("qUncompress failed"));
        return {};
    }
    return json;
}

QByteArray encryptWithKey(const QByteArray &plainJson, const QByteArray &key, QString *error)
{
    if (plainJson.isEmpty()) {
        setError(error, QStringLiteral("Plain JSON is empty"));
        return {};
    }
    const QByteArray packed = qCompress(plainJson, 9);
    if (packed.isEmpty()) {
        setError(error, QStringLiteral("qCompress failed"));
        return {};
    }
    // Each blob needs its own IV, because repeating one under the same key breaks GCM's
    // protection. Encrypting the same JSON twice therefore gives different blobs.
    unsigned char iv[kIvSize];
    if (!generateIv(iv, kIvSize, error))
        return {};
    mbedtls_gcm_context gcm;
    // startGcm() has already freed the context when it fails, so returning directly leaks nothing.
    if (!startGcm(gcm, key, error))
        return {};
    QByteArray cipher(packed.size(), Qt::Uninitialized);
    unsigned char tag[kTagSize];
    const int rc = mbedtls_gcm_crypt_and_tag(&gcm, MBEDTLS_GCM_ENCRYPT, size_t(packed.size()), iv, kIvSize,
                                   nullptr, 0, bytes(packed),
                                   reinterpret_cast<unsigned char *>(cipher.data()), kTagSize, tag);
    mbedtls_gcm_free(&gcm);
    if (rc != 0) {
        setError(error, QStringLiteral("AES-GCM encrypt failed (%1)").arg(rc));
        return {};
    }
    // The order of these appends must mirror the offsets decryptWithKey() reads from.
    QByteArray blob = kMagic;
    char word[2];
    qToLittleEndian<quint16>(kVersion, word);
    blob.append(word, 2);
    // The zero word brings the part before the IV to 4 + 2 + 2 = 8 bytes.
    qToLittleEndian<quint16>(0, word);
    blob.append(word, 2);
    blob.append(reinterpret_cast<const char *>(iv), kIvSize);
    blob.append(cipher);
    blob.append(reinterpret_cast<const char *>(tag), kTagSize);
    return blob;
}

bool generateIv(unsigned char *buffer, int length, QString *error)
{
    // Both contexts are initialised before seeding so that either can be freed if it fails. The
    // generator is freed first, as it refers to the entropy context.
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&drbg);
    int rc = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy,
                                   reinterpret_cast<const unsigned char *>(kPersonalisation),
                                   sizeof(kPersonalisation) - 1);
    if (rc != 0) {
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
        setError(error, QStringLiteral("Failed to seed RNG (%1)").arg(rc));
        return false;
    }
    // `length` must not be negative, since the cast would turn it into a huge size. The library
    // refuses requests above its limit per call, which is reported below.
    rc = mbedtls_ctr_drbg_random(&drbg, buffer, size_t(length));
    mbedtls_ctr_drbg_free(&drbg);
    mbedtls_entropy_free(&entropy);
    if (rc != 0) {
        setError(error, QStringLiteral("Failed to generate IV (%1)").arg(rc));
        return false;
    }
    return true;
}

} // namespace RulesCrypto
