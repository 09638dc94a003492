/*
 * Seals short values under one 32-byte key and opens them again. protect() takes its key from
 * sealingKey(), which may create one in the keyring or in the key file, and writes a one-letter
 * tag into the result to say which was used. unprotect() reads that tag back and asks
 * openingKey(), which looks only in that place and creates nothing. The chosen backend and the
 * keyring's answer are process-wide variables without a lock, so calls must not overlap between
 * threads.
 */
#include "ProtectedData.h"

#include "internal/Log.h"

#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>

#include <mbedtls/gcm.h>
#include <mbedtls/platform_util.h>
#include <qt5keychain/keychain.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProtectedData {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// "fenrik-protected:1:" then 'k' (keyring key) or 'f' (key file), ':' and the
// base64 of nonce | ciphertext | tag.
const QByteArray kMarker = QByteArrayLiteral("fenrik-protected:1:");
// These letters are part of stored values: changing one leaves the values already sealed with it
// unopenable.
constexpr char kKeyringTag = 'k';
constexpr char kFileTag = 'f';

const QString kKeyringService = QStringLiteral("FenrikStudio");
const QString kKeyringEntry = QStringLiteral("token-protection-key");
const QString kKeyFolder = QStringLiteral("protected");
const QString kKeyFile = QStringLiteral("token.key");

Backend g_backend = Backend::Automatic;
// The keyring is asked once per process; its key is then kept.
std::optional<QByteArray> g_keyringKey;
// Set by the first ask, whatever came of it. After that, opening a value uses the kept result,
// while sealing without a kept key asks again.
bool g_keyringTried = false;

// Wipes key material when it goes out of scope.
struct KeyBuffer
{
    QByteArray bytes;
    ~KeyBuffer()
    {
        if (!bytes.isEmpty())
            mbedtls_platform_zeroize(bytes.data(), size_t(bytes.size()));
    }
};

// getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop goes
// on from what it has. On false the buffer may be partly filled and must not be used.
bool fillRandom(char *out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(got);
    }
    return true;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    if (!fillRandom(bytes.data(), size_t(size)))
        return {};
    return bytes;
}

QString keyFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/')
        + kKeyFolder;
}

bool ensureKeyFolder()
{
    const QString dir = keyFolderPath();
    if (!QDir().mkpath(dir))
        return false;
    // Tighten even a folder that an older run or another tool created.
    return ::chmod(QFile::encodeName(dir).constData(), S_IRWXU) == 0;
}

// The checks run on the opened descriptor, so the file examined is the file read, even if the name
// is replaced meanwhile. A missing file, a link, another owner or a size other than 32 bytes all
// give an empty result.
QByteArray readKeyFile()
{
    const QByteArray path = QFile::encodeName(keyFilePath());
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray key;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && info.st_size == kKeySize) {
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            ::fchmod(fd, S_IRUSR | S_IWUSR);
        std::array<char, kKeySize> buffer{};
        if (::read(fd, buffer.data(), buffer.size()) == kKeySize)
            key = QByteArray(buffer.data(), kKeySize);
        // A plain memset on a buffer about to go out of scope could be optimised away; this call
        // is not.
        mbedtls_platform_zeroize(buffer.data(), buffer.size());
    } else {
        qCWarning(lcPlatformAuth) << "Ignoring unusable key file";
    }
    ::close(fd);
    return key;
}

// Writes a fresh key under a temporary name and links it into place, so a
// concurrent instance sees either no key or a whole one, and never two keys.
QByteArray createKeyFile()
{
    if (!ensureKeyFolder()) {
        qCWarning(lcPlatformAuth) << "Cannot create the key folder" << keyFolderPath();
        return {};
    }
    std::array<char, kKeySize> buffer{};
    if (!fillRandom(buffer.data(), buffer.size()))
        return {};
    KeyBuffer key{QByteArray(buffer.data(), kKeySize)};
    mbedtls_platform_zeroize(buffer.data(), buffer.size());
    // mkstemp overwrites the six X's in place, so tmp then holds the real name. It lies in the
    // key's own folder because a hard link cannot cross file systems.
    QByteArray tmp = QFile::encodeName(keyFilePath()) + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data()); // created 0600
    if (fd < 0)
        return {};
    // Synced before it is linked, so that the final name does not come to stand for a key not yet
    // on disk.
    const bool written = ::write(fd, key.bytes.constData(), size_t(key.bytes.size())) == kKeySize
        && ::fsync(fd) == 0;
    ::close(fd);
    const QByteArray path = QFile::encodeName(keyFilePath());
    // link() fails when the name exists, where rename() would replace a key that another instance
    // may already have sealed values with.
    const bool linked = written && ::link(tmp.constData(), path.constData()) == 0;
    ::unlink(tmp.constData());
    // A failed write also ends here; with no other instance's key to read, the result is empty.
    if (!linked)
        return readKeyFile(); // another instance was first
    return key.bytes;
}

QByteArray fileKey(bool create)
{
    QByteArray key = readKeyFile();
    if (key.isEmpty() && create) {
        // An unusable key opens nothing; replace it so new values can be sealed.
        QFile::remove(keyFilePath());
        key = createKeyFile();
    }
    return key;
}

// Turns the asynchronous job into a blocking call with a local event loop. User input is held
// back, but timers and other events still run, so other code of this thread can run before it
// returns.
template <typename Job>
bool runJob(Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

std::optional<QByteArray> keyringKey(bool create)
{
    if (g_keyringTried && (g_keyringKey || !create))
        return g_keyringKey;
    g_keyringTried = true;

    QKeychain::ReadPasswordJob read(kKeyringService);
    // The job lives on the stack; left to delete itself when finished, it would be destroyed
    // twice.
    read.setAutoDelete(false);
    read.setKey(kKeyringEntry);
    if (runJob(read)) {
        QByteArray key = read.binaryData();
        // An entry of the wrong size is neither used nor overwritten; the caller gets nothing,
        // even with create set.
        if (key.size() == kKeySize)
            g_keyringKey = key;
        return g_keyringKey;
    }
    // Only a definite "no such entry" may lead to a new key. After any other error the keyring may
    // still hold one, and writing would replace it.
    if (read.error() != QKeychain::EntryNotFound) {
        qCInfo(lcPlatformAuth) << "No keyring available:" << read.errorString();
        return std::nullopt;
    }
    if (!create)
        return std::nullopt;
    QByteArray key = randomBytes(kKeySize);
    if (key.isEmpty())
        return std::nullopt;
    QKeychain::WritePasswordJob write(kKeyringService);
    write.setAutoDelete(false);
    write.setKey(kKeyringEntry);
    write.setBinaryData(key);
    if (!runJob(write)) {
        qCInfo(lcPlatformAuth) << "Keyring refused the key:" << write.errorString();
        return std::nullopt;
    }
    // Kept only once the keyring has stored it; otherwise values would be sealed under a key lost
    // when the process ends.
    g_keyringKey = key;
    return g_keyringKey;
}

// The key for sealing new values and the tag naming where it lives.
std::optional<std::pair<char, QByteArray>> sealingKey()
{
    // Automatic falls through to the key file when the keyring gives no key; Keyring fails
    // instead, and File does not ask the keyring.
    if (g_backend != Backend::File) {
        if (auto key = keyringKey(true))
            return std::make_pair(kKeyringTag, *key);
        if (g_backend == Backend::Keyring)
            return std::nullopt;
    }
    QByteArray key = fileKey(true);
    if (key.isEmpty())
        return std::nullopt;
    return std::make_pair(kFileTag, key);
}

// The value's tag decides, not the backend: an 'f' value opens under Backend::Keyring too, but a
// 'k' value is refused under Backend::File. Empty means no key.
QByteArray openingKey(char tag)
{
    if (tag == kKeyringTag) {
        if (g_backend == Backend::File)
            return {};
        return keyringKey(false).value_or(QByteArray());
    }
    if (tag == kFileTag)
        return fileKey(false);
    return {};
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

void setBackend(Backend newBackend)
{
    g_backend = newBackend;
}

Backend backend()
{
    return g_backend;
}

QString keyFilePath()
{
    return keyFolderPath() + QLatin1Char('/') + kKeyFile;
}

QByteArray protect(const QByteArray &plain, const QByteArray &purpose)
{
    const auto sealing = sealingKey();
    if (!sealing) {
        qCWarning(lcPlatformAuth) << "No protection key available; value not stored";
        return {};
    }
    KeyBuffer key{sealing->second};
    // A fresh nonce for each value: GCM loses its protection when one repeats under the same key.
    // Sealing the same text twice therefore gives different results.
    const QByteArray nonce = randomBytes(kNonceSize);
    if (nonce.isEmpty())
        return {};

    QByteArray sealed = nonce;
    // A 40-byte value takes 12 + 40 + 16 = 68 bytes, or 92 characters of base64. The pointer below
    // is taken after this resize, which may move the data.
    sealed.resize(kNonceSize + plain.size() + kTagSize);
    unsigned char *out = bytes(sealed) + kNonceSize;
    mbedtls_gcm_context gcm;
    mbedtls_gcm_init(&gcm);
    int rc = mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, bytes(key.bytes), kKeySize * 8);
    if (rc == 0)
        rc = mbedtls_gcm_crypt_and_tag(&gcm, MBEDTLS_GCM_ENCRYPT, size_t(plain.size()),
                                       bytes(nonce), kNonceSize, bytes(purpose),
                                       size_t(purpose.size()), bytes(plain), out, kTagSize,
                                       out + plain.size());
    mbedtls_gcm_free(&gcm);
    if (rc != 0)
        return {};
    return kMarker + sealing->first + ':' + sealed.toBase64();
}

bool isProtected(const QByteArray &stored)
{
    return stored.startsWith(kMarker);
}

std::optional<QByteArray> unprotect(const QByteArray &stored, const QByteArray &purpose)
{
    // The size check comes before at(), which must stay in range: the marker is 19 characters, so
    // the tag is at index 19 and the colon at 20.
    if (!isProtected(stored) || stored.size() < kMarker.size() + 2
        || stored.at(kMarker.size() + 1) != ':')
        return std::nullopt;
    // By default the decoder skips invalid characters; here they make the value fail.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kMarker.size() + 2),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 28 bytes is valid: a sealed empty value, which opens as an empty array and not as
    // nullopt.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return std::nullopt;
    KeyBuffer key{openingKey(stored.at(kMarker.size()))};
    if (key.bytes.size() != kKeySize)
        return std::nullopt;

    const QByteArray &sealed = decoded.decoded;
    const int length = sealed.size() - kNonceSize - kTagSize;
    QByteArray plain(length, Qt::Uninitialized);
    mbedtls_gcm_context gcm;
    mbedtls_gcm_init(&gcm);
    int rc = mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, bytes(key.bytes), kKeySize * 8);
    if (rc == 0)
        rc = mbedtls_gcm_auth_decrypt(&gcm, size_t(length), bytes(sealed), kNonceSize,
                                      bytes(purpose), size_t(purpose.size()),
                                      bytes(sealed) + kNonceSize + length, kTagSize,
                                      bytes(sealed) + kNonceSize, bytes(plain));
    mbedtls_gcm_free(&gcm);
    // A wrong purpose, altered bytes and a different key all fail alike here, and whatever is in
    // plain is not handed out.
    if (rc != 0) {
        qCWarning(lcPlatformAuth) << "Protected value failed its integrity check";
        return std::nullopt;
    }
    return plain;
}

} // namespace ProtectedData
