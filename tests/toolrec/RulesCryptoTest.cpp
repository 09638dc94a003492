// The rules envelope: what opens, what is refused with which text, and that a refused rule
// file never replaces the rules in force.

#include <toolrec/internal/RulesCrypto.h>
#include <toolrec/internal/RulesLoading.h>
#include <toolrec/ToolRecommendationAPI.h>
#include <toolrec/internal/ToolRuleEngine.h>

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Carries an id because installRules refuses a set without one. The text is 28 bytes, which makes
// the sealed blob 64: 8 of header, 12 of IV, 28 of ciphertext and 16 of tag.
const QByteArray kRules = QByteArrayLiteral(R"({"id":"t1","defaultScore":1})");

// Checks on the way that a refused blob yields no bytes, so callers need to compare just the
// message.
QString decryptError(const QByteArray &blob)
{
    QString error;
    EXPECT_TRUE(RulesCrypto::decrypt(blob, &error).isEmpty());
    return error;
}

} // namespace

TEST(RulesCrypto, RoundTripGivesTheInputAndFreshIvs)
{
    QString error;
    const QByteArray a = RulesCrypto::encrypt(kRules, &error);
    // The same text is sealed twice under the same key. GCM needs a new IV for each message, and a
    // reused one would make the two blobs equal.
    const QByteArray b = RulesCrypto::encrypt(kRules, &error);
    ASSERT_FALSE(a.isEmpty()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith("FNKL"));
    // The version is a 16-bit little-endian number right after the four magic bytes, read here
    // independently of the host's byte order.
    EXPECT_EQ(qFromLittleEndian<quint16>(a.constData() + 4), 1);
    EXPECT_EQ(RulesCrypto::decrypt(a), kRules);
    EXPECT_EQ(RulesCrypto::decrypt(b), kRules);
    EXPECT_TRUE(RulesCrypto::isRulesBlob(a));
}

TEST(RulesCrypto, EveryFlippedBitIsRefused)
{
    const QByteArray blob = RulesCrypto::encrypt(kRules);
    // IV, ciphertext and tag.
    for (int offset : {8, 19, 20, blob.size() - 17, blob.size() - 16, blob.size() - 1}) {
        QByteArray bad = blob;
        // Flips a single bit at the first and last byte of each region: IV 8 to 19, ciphertext
        // from 20 to size - 17, tag in the last 16.
        bad[offset] = char(bad[offset] ^ 0x04);
        const QString error = decryptError(bad);
        EXPECT_TRUE(error.startsWith(QLatin1String("AES-GCM decrypt/auth failed (-")))
            << offset << " " << error.toStdString();
    }
    // Another key never opens it.
    QString error;
    // 32 bytes is a valid AES-256 key length, so the refusal comes from authentication and not
    // from a malformed key.
    EXPECT_TRUE(RulesCrypto::decryptWithKey(blob, QByteArray(32, 'k'), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("AES-GCM decrypt/auth failed (-18)"));
}

TEST(RulesCrypto, HeaderChecksComeInOrder)
{
    // 36 bytes hold a header, an IV and a tag with no ciphertext between them.
    QByteArray header = QByteArrayLiteral("FNKL") + QByteArray(32, '\0');
    header[4] = 1;
    EXPECT_EQ(decryptError(header), QStringLiteral("Rules blob too short"));
    // One byte less and the message changes: below 36 bytes the blob is reported as having bad
    // magic even though its first four bytes are right.
    EXPECT_EQ(decryptError(header.left(35)), QStringLiteral("Invalid rules blob magic"));
    EXPECT_EQ(decryptError(QByteArray(40, 'x')), QStringLiteral("Invalid rules blob magic"));

    QByteArray blob = RulesCrypto::encrypt(kRules);
    QByteArray v256 = blob;
    // Low byte 0 and high byte 1 read as 256 in little-endian order. A reader that looked at the
    // low byte alone would report 0.
    v256[4] = 0;
    v256[5] = 1;
    EXPECT_EQ(decryptError(v256), QStringLiteral("Unsupported rules blob version 256"));
    // Reserved bytes are not read.
    blob[6] = 7;
    blob[7] = 9;
    EXPECT_EQ(RulesCrypto::decrypt(blob), kRules);

    QString error = QStringLiteral("untouched");
    // An empty result is how encrypt reports failure, so empty input has to be an error and cannot
    // be sealed.
    EXPECT_TRUE(RulesCrypto::encrypt(QByteArray(), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("Plain JSON is empty"));
}

TEST(RulesLoading, TruncatedTamperedOrForeignBlobsAreRefused)
{
    // A marker that must survive every refusal: loadRulesBlob may write to its output after all
    // checks have passed, not before.
    QJsonObject rules{{QStringLiteral("keep"), 1}};
    const QByteArray blob = RulesCrypto::encrypt(kRules);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    QByteArray tampered = blob;
    // Byte 30 lies inside the ciphertext, which starts at 20, so the header checks pass and the
    // tag check has to catch it.
    tampered[30] = char(tampered[30] ^ 1);
    // The cases fail at different stages. Cutting 5 of 64 bytes leaves 59, enough for the header
    // checks, so authentication refuses it; 20 bytes fall under the 36-byte minimum; the array
    // authenticates and parses but is not an object.
    const Case cases[] = {
        {"truncated", blob.left(blob.size() - 5), "AES-GCM decrypt/auth failed (-18)"},
        {"header only", blob.left(20), "Invalid rules blob magic"},
        {"tampered", tampered, "AES-GCM decrypt/auth failed (-18)"},
        {"array", RulesCrypto::encrypt("[1,2]"), "Decrypted rules are not a JSON object"},
        {"empty", QByteArray(), "Invalid rules blob magic"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(RulesLoading::loadRulesBlob(rules, c.bytes, &error)) << c.name;
        EXPECT_EQ(error, QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(rules, QJsonObject({{QStringLiteral("keep"), 1}})) << c.name;
    }
}

TEST(RulesLoading, ShippedResourcesOpenAndOutsideFilesAreRefused)
{
    for (const char *path : {RulesLoading::kRulesAll, RulesLoading::kRules2D, RulesLoading::kRules3D}) {
        ToolRuleEngine engine{QLatin1String(path)};
        EXPECT_TRUE(engine.isLoaded()) << path << " " << engine.lastLoadError().toStdString();
    }
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("rules.dat"));
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content is a valid blob under the right key, so the refusal below is about where the
    // file lies and not about what it holds.
    f.write(RulesCrypto::encrypt(kRules));
    f.close();
    QJsonObject rules;
    QString error;
    EXPECT_FALSE(loadRulesFile(rules, outside, &error));
    EXPECT_TRUE(rules.isEmpty());
    EXPECT_TRUE(error.startsWith(QLatin1String("Failed to open rules file:")));
    EXPECT_FALSE(ToolRuleEngine(outside).isLoaded());
    EXPECT_FALSE(ToolRuleEngine(QStringLiteral(":/config/none.dat")).isLoaded());
}

TEST(RulesLoading, ARefusedRuleFileLeavesThePreviousRulesInForce)
{
    // Engines are kept per path and shared by the whole process, so the test starts from a known
    // state and resets again at the end.
    ToolRecommendationAPI::resetEngines();
    const QString path = QLatin1String(RulesLoading::kRules3D);
    const QJsonObject before = ToolRecommendationAPI::engineFor(path).ruleSet();
    ASSERT_TRUE(ToolRecommendationAPI::engineFor(path).isLoaded());

    QByteArray blob = RulesCrypto::encrypt(kRules);
    QString error;
    // The refusals run before the successful install, because after it there would be no earlier
    // rules left to compare with.
    EXPECT_FALSE(ToolRecommendationAPI::installRules(path, blob.left(blob.size() - 1), &error));
    EXPECT_EQ(error, QStringLiteral("AES-GCM decrypt/auth failed (-18)"));
    EXPECT_EQ(ToolRecommendationAPI::engineFor(path).ruleSet(), before);

    // A well-formed set without an id is refused too.
    EXPECT_FALSE(ToolRecommendationAPI::installRules(path, RulesCrypto::encrypt("{\"a\":1}"), &error));
    EXPECT_EQ(error, QStringLiteral("Rule set has no id"));
    EXPECT_EQ(ToolRecommendationAPI::engineFor(path).ruleSet(), before);

    // The same blob that failed with its last byte missing is accepted whole, and engineFor then
    // answers with the new set.
    EXPECT_TRUE(ToolRecommendationAPI::installRules(path, blob, &error));
    EXPECT_EQ(ToolRecommendationAPI::engineFor(path).ruleSet().value(QLatin1String("id")).toString(),
              QStringLiteral("t1"));
    ToolRecommendationAPI::resetEngines();
}
