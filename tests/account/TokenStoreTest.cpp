/*
 * Saves tokens through a TokenStore and checks what later reads return, what lands in the config
 * file and what reaches the log. The fixture selects the File backend of ProtectedData for each
 * test and keeps the settings in temporary application data. Several tests bypass the store and
 * write the "OAuth2" keys through a separate QSettings, which lets them set up incomplete,
 * unsealed or altered entries. Expiry is judged from the stored expires_at, and tokenExpired is
 * expected only when complete data has run out.
 */
#include <account/TokenStore.h>

#include <platform/ProtectedData.h>
#include <platform/AppDataPaths.h>
#include <support/LogCapture.h>
#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QSignalSpy>


namespace {

using fenrik::test::LogCapture;

// Each text carries a distinct eight-character part, such as 7f3a9c1e, which the tests search for
// in the file and the log, so that a token written only in part is found too.
const QString kAccess = QStringLiteral("access-7f3a9c1e-token-text");
const QString kId = QStringLiteral("id-5b2d8e4f-token-text");
const QString kRefresh = QStringLiteral("refresh-9c6a1d3b-token-text");

// The token store's category, debug lines included: they must not leak a token either.
const QStringList kAuthLog = {QStringLiteral("fenrik.app.auth")};

class TokenStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend is a static setting shared by the whole process, so TearDown has to restore
        // Automatic for the tests that run later.
        ProtectedData::setBackend(ProtectedData::Backend::File);
    }
    void TearDown() override
    {
        ProtectedData::setBackend(ProtectedData::Backend::Automatic);
    }

    static QByteArray configText()
    {
        // QSettings objects on the same file share unsaved changes within a process, so this
        // temporary one flushes them to disk before the raw bytes are read. A file that can't be
        // opened gives an empty array.
        QSettings(AppDataPaths::configIni(), QSettings::IniFormat).sync();
        QFile file(AppDataPaths::configIni());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes raw values into "OAuth2" as another settings object would.
    static void writeRaw(const QVariantMap &values)
    {
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.beginGroup(QStringLiteral("OAuth2"));
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
    }

    static qint64 msecsFromNow(qint64 secs)
    {
        return QDateTime::currentDateTime().addSecs(secs).toMSecsSinceEpoch();
    }

    fenrik::test::TempAppData m_appData;
};

TEST_F(TokenStoreTest, SavedTokensReadBackButNeverAppearInTheFile)
{
    LogCapture log(kAuthLog);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    {
        // The inner scope destroys this store, so the one below can only answer from what was
        // saved.
        TokenStore store;
        store.saveTokens(kAccess, kId, kRefresh, 3600);
    }
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    TokenStore store; // a later run
    QSignalSpy expired(&store, &TokenStore::tokenExpired);
    EXPECT_EQ(store.validAccessToken(), kAccess);
    EXPECT_EQ(store.idToken(), kId);
    EXPECT_EQ(store.refreshToken(), kRefresh);
    EXPECT_TRUE(store.hasRefreshToken());
    EXPECT_EQ(expired.count(), 0);

    const qint64 expiry = store.expiresAt().toMSecsSinceEpoch();
    // The stored expiry is 60 seconds earlier than the lifetime says: 3600 - 60 = 3540. The clock
    // readings before and after the save bound it.
    EXPECT_GE(expiry, before + 3540 * 1000);
    EXPECT_LE(expiry, after + 3540 * 1000);
    EXPECT_FALSE(store.expiresWithin(3000));
    EXPECT_TRUE(store.expiresWithin(4000));

    const QByteArray text = configText();
    EXPECT_TRUE(text.contains("[OAuth2]"));
    EXPECT_TRUE(text.contains("expires_at="));
    for (const char *secret : {"7f3a9c1e", "5b2d8e4f", "9c6a1d3b"}) {
        EXPECT_FALSE(text.contains(secret)) << secret;
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;
    }
    // Shows that the capture did receive the store's messages, without which the missing secrets
    // would prove nothing.
    EXPECT_TRUE(log.contains(QStringLiteral("保存令牌，有效期至:")));
}

TEST_F(TokenStoreTest, ZeroLifetimeIsAlreadyExpired)
{
    TokenStore store;
    store.saveTokens(kAccess, kId, kRefresh, 0);
    // With the same 60 seconds taken off, a lifetime of 0 ends a minute in the past.
    EXPECT_LT(store.expiresAt(), QDateTime::currentDateTime());

    LogCapture log(kAuthLog);
    QSignalSpy expired(&store, &TokenStore::tokenExpired);
    EXPECT_EQ(store.validAccessToken(), QString());
    EXPECT_EQ(expired.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("令牌已过期:"))) << log.text().toStdString();
    // The refresh token stays usable for a refresh.
    EXPECT_EQ(store.refreshToken(), kRefresh);
}

TEST_F(TokenStoreTest, IncompleteDataGivesNoToken)
{
    const QVariant access = kAccess;
    const QVariant refresh = kRefresh;
    const QVariant expiry = msecsFromNow(3600);
    const struct
    {
        const char *name;
        QVariantMap values;
    } cases[] = {
        {"no refresh_token", {{"access_token", access}, {"expires_at", expiry}}},
        {"no access_token", {{"refresh_token", refresh}, {"expires_at", expiry}}},
        {"no expires_at", {{"access_token", access}, {"refresh_token", refresh}}},
    };
    for (const auto &c : cases) {
        TokenStore store;
        // Drops the keys left by the previous case, as writeRaw only adds or overwrites.
        store.clearTokens();
        writeRaw(c.values);
        LogCapture log(kAuthLog);
        QSignalSpy expired(&store, &TokenStore::tokenExpired);
        EXPECT_EQ(store.validAccessToken(), QString()) << c.name;
        EXPECT_EQ(expired.count(), 0) << c.name;
        EXPECT_TRUE(log.contains(QStringLiteral("令牌数据不完整"))) << c.name;
    }
}

TEST_F(TokenStoreTest, EmptyRefreshTokenCountsAsPresentButNotAsRefreshable)
{
    TokenStore store;
    // The empty refresh token is still stored as a key, so the data counts as complete, unlike the
    // case without refresh_token above.
    store.saveTokens(kAccess, QString(), QString(), 3600);
    EXPECT_EQ(store.validAccessToken(), kAccess);
    EXPECT_FALSE(store.hasRefreshToken());
    EXPECT_EQ(store.idToken(), QString());
}

TEST_F(TokenStoreTest, TokenCloseToExpiryIsStillReturnedWithANotice)
{
    // Written directly because saveTokens would take its 60 seconds off the 200. The absent
    // id_token must not make the data incomplete.
    writeRaw({{"access_token", kAccess},
              {"refresh_token", kRefresh},
              {"expires_at", msecsFromNow(200)}});
    TokenStore store;
    LogCapture log(kAuthLog);
    QSignalSpy expired(&store, &TokenStore::tokenExpired);
    EXPECT_EQ(store.validAccessToken(), kAccess);
    EXPECT_EQ(expired.count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("令牌即将过期，建议提前刷新")));
}

TEST_F(TokenStoreTest, WithoutExpiryNothingExpiresWithin)
{
    TokenStore store;
    EXPECT_FALSE(store.expiresAt().isValid());
    for (int seconds : {-100000, 0, 1, 100000000})
        EXPECT_FALSE(store.expiresWithin(seconds)) << seconds;
}

TEST_F(TokenStoreTest, ClearRemovesOnlyTheTokenKeys)
{
    m_appData.writeFile(QStringLiteral("config.ini"),
                        "[General]\nlanguage=de\n\n[Window]\nwidth=1024\n");
    TokenStore store;
    store.saveTokens(kAccess, kId, kRefresh, 3600);
    store.clearTokens();

    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    settings.sync();
    settings.beginGroup(QStringLiteral("OAuth2"));
    EXPECT_TRUE(settings.childKeys().isEmpty()) << settings.childKeys().join(',').toStdString();
    // Leaves the group so that the next keys are looked up from the root, where QSettings lists
    // the entries of [General] without a prefix.
    settings.endGroup();
    EXPECT_EQ(settings.value(QStringLiteral("language")).toString(), QStringLiteral("de"));
    EXPECT_EQ(settings.value(QStringLiteral("Window/width")).toInt(), 1024);
    EXPECT_EQ(store.validAccessToken(), QString());
    EXPECT_FALSE(store.hasRefreshToken());
}

TEST_F(TokenStoreTest, ClearTextFromAnEarlierVersionIsUsedThenSealedOnSave)
{
    writeRaw({{"access_token", kAccess},
              {"id_token", kId},
              {"refresh_token", kRefresh},
              {"expires_at", msecsFromNow(3600)}});
    TokenStore store;
    EXPECT_EQ(store.validAccessToken(), kAccess);
    EXPECT_EQ(store.refreshToken(), kRefresh);

    // The arguments are evaluated before the call starts, so the clear values are fetched first
    // and then replaced by sealed ones.
    store.saveTokens(store.validAccessToken(), store.idToken(), store.refreshToken(), 3600);
    EXPECT_FALSE(configText().contains("7f3a9c1e"));
    EXPECT_EQ(store.validAccessToken(), kAccess);
    EXPECT_EQ(store.idToken(), kId);
}

TEST_F(TokenStoreTest, AlteredSealedTokensAreRefused)
{
    TokenStore store;
    store.saveTokens(kAccess, kId, kRefresh, 3600);

    QSettings raw(AppDataPaths::configIni(), QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("OAuth2"));
    const QString sealedAccess = raw.value(QStringLiteral("access_token")).toString();
    const QString sealedRefresh = raw.value(QStringLiteral("refresh_token")).toString();
    QString altered = sealedAccess;
    // Swaps one character for a different one whatever it was: A becomes B, anything else becomes
    // A. The length stays the same.
    altered[altered.size() - 3] = altered.at(altered.size() - 3) == QLatin1Char('A')
        ? QLatin1Char('B')
        : QLatin1Char('A');
    raw.setValue(QStringLiteral("access_token"), altered);
    // A sealed refresh token moved under another key must not open there.
    raw.setValue(QStringLiteral("id_token"), sealedRefresh);
    raw.sync();

    EXPECT_EQ(store.validAccessToken(), QString());
    EXPECT_EQ(store.idToken(), QString());
    // The refresh token still opens under its own key, so the failure above comes from the key it
    // was moved to and not from damaged text.
    EXPECT_EQ(store.refreshToken(), kRefresh);

    QFile::remove(ProtectedData::keyFilePath());
    // Without the key file even the untouched token can't be opened, and the same store object
    // must notice the loss.
    EXPECT_EQ(store.refreshToken(), QString());
    EXPECT_FALSE(store.hasRefreshToken());
}

} // namespace
