/*
 * Seals sample values, damages the sealed text, the key file or its folder, and checks what still
 * opens. The fixture forces the file backend, so protect and unprotect depend on one shared thing:
 * the key file below the test's own application data folder. A tampering test first seals a value,
 * which also gives it a key, then changes one part and tries to open. A refusal shows as
 * std::nullopt, a failed sealing as an empty byte array.
 */
#include <platform/ProtectedData.h>

#include <support/FileModes.h>
#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The backend choice is static and outlives a test, so TearDown puts Automatic back for whatever
// runs later in the process. GoogleTest builds a new fixture for each test and destroys m_appData
// only after TearDown.
class ProtectedDataTest : public ::testing::Test
{
protected:
    void SetUp() override { ProtectedData::setBackend(ProtectedData::Backend::File); }
    void TearDown() override { ProtectedData::setBackend(ProtectedData::Backend::Automatic); }

    fenrik::test::TempAppData m_appData;
};

const QByteArray kSecret = QByteArrayLiteral("eyJhbGciOiJSUzI1NiJ9.secret-access-token");
const QByteArray kPurpose = QByteArrayLiteral("OAuth2/access_token");

TEST_F(ProtectedDataTest, RoundTripHidesTheValueAndKeepsTheKeyPrivate)
{
    const QByteArray sealed = ProtectedData::protect(kSecret, kPurpose);
    ASSERT_FALSE(sealed.isEmpty());
    EXPECT_TRUE(ProtectedData::isProtected(sealed));
    EXPECT_FALSE(sealed.contains("secret-access-token"));
    EXPECT_EQ(ProtectedData::unprotect(sealed, kPurpose), kSecret);

    // Sealing twice gives different texts (fresh nonce) that both open.
    const QByteArray again = ProtectedData::protect(kSecret, kPurpose);
    EXPECT_NE(again, sealed);
    EXPECT_EQ(ProtectedData::unprotect(again, kPurpose), kSecret);

    const QString keyFile = ProtectedData::keyFilePath();
    EXPECT_TRUE(keyFile.startsWith(m_appData.appDataDir()));
    EXPECT_EQ(fenrik::test::modeOf(keyFile), mode_t(0600));
    EXPECT_EQ(fenrik::test::modeOf(QFileInfo(keyFile).absolutePath()), mode_t(0700));
    QFile file(keyFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret"));
}

TEST_F(ProtectedDataTest, EmptyValueRoundTrips)
{
    const QByteArray sealed = ProtectedData::protect({}, kPurpose);
    ASSERT_FALSE(sealed.isEmpty());
    // An optional that holds an empty array is not equal to std::nullopt, so this tells an opened
    // empty value from a refusal.
    EXPECT_EQ(ProtectedData::unprotect(sealed, kPurpose), QByteArray());
}

TEST_F(ProtectedDataTest, LooseKeyFolderIsTightened)
{
    const QString folder = QFileInfo(ProtectedData::keyFilePath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // mkpath leaves the mode to the umask; chmod makes it 0755 for certain, so a later 0700 can
    // only come from protect.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_FALSE(ProtectedData::protect(kSecret, kPurpose).isEmpty());
    EXPECT_EQ(fenrik::test::modeOf(folder), mode_t(0700));
}

TEST_F(ProtectedDataTest, AlteredOrMisusedValuesAreRefused)
{
    const QByteArray sealed = ProtectedData::protect(kSecret, kPurpose);
    ASSERT_FALSE(sealed.isEmpty());
    // The text is a marker, a version, one letter for the key holder, then base64. Behind
    // "fenrik-protected:1:" the search starts at 19, on the letter, finds the colon at 20 and
    // gives payload 21; payload - 2 is the letter again.
    const int payload = sealed.indexOf(':', sealed.indexOf(":1:") + 3) + 1;
    const QByteArray raw = QByteArray::fromBase64(sealed.mid(payload));

    auto withRaw = [&](QByteArray changed) { return sealed.left(payload) + changed.toBase64(); };
    QByteArray flippedCipher = raw;
    // Byte 14 lies past the nonce and within the ciphertext, so this damage differs from that to
    // the tag at the end.
    flippedCipher[14] = char(flippedCipher[14] ^ 0x01);
    QByteArray flippedTag = raw;
    flippedTag[raw.size() - 1] = char(flippedTag[raw.size() - 1] ^ 0x80);
    QByteArray otherTag = sealed;
    otherTag[payload - 2] = 'k';

    const struct
    {
        const char *name;
        QByteArray stored;
        QByteArray purpose;
    } cases[] = {
        {"flipped ciphertext bit", withRaw(flippedCipher), kPurpose},
        {"flipped tag bit", withRaw(flippedTag), kPurpose},
        {"truncated", withRaw(raw.left(raw.size() - 3)), kPurpose},
        {"too short for nonce and tag", withRaw(raw.left(20)), kPurpose},
        {"not base64", sealed.left(payload) + "!!!!", kPurpose},
        {"other purpose", sealed, QByteArrayLiteral("OAuth2/refresh_token")},
        {"unknown key holder", sealed.left(payload - 2) + "x:" + sealed.mid(payload), kPurpose},
        {"keyring holder while the file backend is forced", otherTag, kPurpose},
        {"marker only", QByteArrayLiteral("fenrik-protected:1:"), kPurpose},
        {"clear text", kSecret, kPurpose},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProtectedData::unprotect(c.stored, c.purpose), std::nullopt) << c.name;
    // The unchanged text still opens, so the refusals above come from the changes and not from a
    // lost key.
    EXPECT_EQ(ProtectedData::unprotect(sealed, kPurpose), kSecret);
}

TEST_F(ProtectedDataTest, ReplacedKeyOpensNothingAndIsRenewed)
{
    const QByteArray sealed = ProtectedData::protect(kSecret, kPurpose);
    ASSERT_FALSE(sealed.isEmpty());
    QFile key(ProtectedData::keyFilePath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write(QByteArray(32, 'A'));
    key.close();
    // The key has to be read from the file again here: a copy kept in memory since protect would
    // still open the value.
    EXPECT_EQ(ProtectedData::unprotect(sealed, kPurpose), std::nullopt);

    // A damaged key file neither opens old values nor blocks new ones.
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("short");
    key.close();
    EXPECT_EQ(ProtectedData::unprotect(sealed, kPurpose), std::nullopt);
    const QByteArray fresh = ProtectedData::protect(kSecret, kPurpose);
    ASSERT_FALSE(fresh.isEmpty());
    EXPECT_EQ(ProtectedData::unprotect(fresh, kPurpose), kSecret);
    EXPECT_EQ(fenrik::test::modeOf(ProtectedData::keyFilePath()), mode_t(0600));
}

TEST_F(ProtectedDataTest, MissingKeyFileIsNotCreatedJustToOpen)
{
    const QByteArray sealed = ProtectedData::protect(kSecret, kPurpose);
    ASSERT_TRUE(QFile::remove(ProtectedData::keyFilePath()));
    EXPECT_EQ(ProtectedData::unprotect(sealed, kPurpose), std::nullopt);
    // Opening must not leave a new key behind, since that key could not open the old value anyway.
    EXPECT_FALSE(QFile::exists(ProtectedData::keyFilePath()));
}

} // namespace
