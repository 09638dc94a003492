/*
 * Exercises the BluFi layer without a radio: checksum, credential escaping, key agreement, cipher,
 * framing, the Wi-Fi list parser, the BLE worker thread and the scanner's name filter. A
 * BlufiFrameWriter splits a message into numbered frames, sealing them through a
 * BlufiCryptoContext if asked, and a BlufiFrameReader given the other end's context puts them
 * together again. The prime and key mask set through BlufiCryptoContext are shared by the whole
 * process, so a test that changes them must restore the built-in ones before it ends.
 */
#include <bluetooth/BlufiCryptoContext.h>
#include <bluetooth/BlufiFrame.h>
#include <bluetooth/BleRuntime.h>
#include <bluetooth/BluetoothDeviceScanner.h>

#include <QThread>

#include <QTemporaryDir>
#include <QSettings>
#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace {

QByteArray hex(const char *text)
{
    // fromHex skips characters that are not hex digits, so a typo in a literal gives fewer bytes
    // and no error.
    return QByteArray::fromHex(text);
}

// Two ends of one exchange, keys agreed.
struct KeyedPair
{
    // Both public values must exist before either end derives, since each end needs the other's.
    // gtest's ASSERT macros cannot be used in a constructor, so a failure here does not stop the
    // test; users check hasKey() themselves.
    KeyedPair()
    {
        QByteArray mine;
        QByteArray theirs;
        EXPECT_TRUE(program.makePublicValue(mine));
        EXPECT_TRUE(device.makePublicValue(theirs));
        EXPECT_TRUE(program.deriveSharedKey(theirs));
        EXPECT_TRUE(device.deriveSharedKey(mine));
    }
    BlufiCryptoContext program;
    BlufiCryptoContext device;
};

} // namespace

TEST(BlufiCrc16, MatchesTheGenibusCheckAndChains)
{
    const QByteArray text("123456789");
    const auto *bytes = reinterpret_cast<const uchar *>(text.constData());
    EXPECT_EQ(blufiCrc16(0, bytes, 9), 0xD64E);
    // The checksum of the first 4 bytes is the start value for the other 5, so a frame can be
    // summed in pieces with the same result as in one go.
    EXPECT_EQ(blufiCrc16(blufiCrc16(0, bytes, 4), bytes + 4, 5), 0xD64E);
    EXPECT_EQ(blufiCrc16(0, bytes, 0), 0);
}

TEST(BlufiCredential, EscapesTheFirmwaresFiveCharacters)
{
    // One byte replaces one byte, so the length stays the same: space becomes 01 and '!' becomes
    // 04. Below, '?', '*' and '~' become 02, 03 and 05, and UTF-8 bytes pass unchanged.
    EXPECT_EQ(Blufi::escapeWifiCredential("my net!").toHex().toStdString(), "6d79016e657404");
    EXPECT_EQ(Blufi::escapeWifiCredential("?*~").toHex().toStdString(), "020305");
    EXPECT_EQ(Blufi::escapeWifiCredential("\xe7\xbd\x91").toHex().toStdString(), "e7bd91");
}

TEST(BlufiCryptoContext, EncryptsAsAesCfb128WithTheSequenceAsIv)
{
    BlufiCryptoContext crypto;
    // Preset so that the check after the two refused calls shows they left the output alone.
    QByteArray out("untouched");
    // No key, no cipher: the caller must not send the data as if it were sealed.
    EXPECT_FALSE(crypto.encrypt("secret", 5, out));
    EXPECT_FALSE(crypto.decrypt("secret", 5, out));
    EXPECT_EQ(out, QByteArray("untouched"));

    crypto.setKey(hex("000102030405060708090a0b0c0d0e0f"));
    ASSERT_TRUE(crypto.hasKey());
    // 34 bytes, two AES blocks and 2 bytes more. CFB needs no padding, so the sealed text is also
    // 34 bytes long.
    const QByteArray plain("The Wi-Fi password travels sealed.");
    ASSERT_TRUE(crypto.encrypt(plain, 5, out));
    // openssl enc -aes-128-cfb -K 000102..0f -iv 05 followed by zeros.
    EXPECT_EQ(out.toHex().toStdString(),
              "2cf5a24c9c3be35a54997eaa46098161f9e6b1da2a97c0177aa39270a0bf243bbf20");
    QByteArray back;
    ASSERT_TRUE(crypto.decrypt(out, 5, back));
    EXPECT_EQ(back, plain);
    // A wrong sequence still returns true, so the result does not tell whether the text is right.
    // In CFB the IV affects only the first 16 bytes on decryption; the later blocks depend on the
    // ciphertext before them.
    ASSERT_TRUE(crypto.decrypt(out, 6, back));
    EXPECT_NE(back, plain);
}

TEST(BlufiCryptoContext, BothEndsDeriveOneKeyAndBadPublicValuesGiveNone)
{
    KeyedPair pair;
    EXPECT_EQ(pair.program.primeLength(), 128);
    EXPECT_EQ(pair.program.generatorBytes().toHex().toStdString(), "02");
    ASSERT_TRUE(pair.program.hasKey());
    EXPECT_EQ(pair.program.key(), pair.device.key());

    BlufiCryptoContext crypto;
    // Refused are an empty value, one longer than the 128-byte prime, 1, and the prime itself. 1
    // to any power stays 1 and the prime is 0 modulo itself, so the secret would not depend on the
    // private value.
    for (const QByteArray &bad : {QByteArray(), QByteArray(129, '\x05'), hex("01"),
                                  pair.program.primeBytes()}) {
        EXPECT_FALSE(crypto.deriveSharedKey(bad)) << bad.toHex().toStdString();
        EXPECT_FALSE(crypto.hasKey());
    }
}

// The firmware's mask and group are set from outside: both ends agree under new values, values of
// the wrong form are refused and leave the ones in use.
TEST(BlufiCryptoContext, SharedValuesAreCheckedBeforeUse)
{
    BlufiCryptoContext probe;
    probe.init();
    // 128 bytes give 256 hex digits. The setter takes the prime as hex text but the mask as 32 raw
    // bytes.
    const QByteArray primeHex = probe.primeBytes().toHex().toUpper();
    ASSERT_EQ(primeHex.size(), 256);
    EXPECT_FALSE(BlufiCryptoContext::setSharedValues(primeHex.left(200), QByteArray(32, 'm')));
    EXPECT_FALSE(BlufiCryptoContext::setSharedValues(primeHex, QByteArray(31, 'm')));
    QByteArray notHex = primeHex;
    // The length stays 256, so only a check of the digits themselves can refuse this one.
    notHex[10] = 'z';
    EXPECT_FALSE(BlufiCryptoContext::setSharedValues(notHex, QByteArray(32, 'm')));
    ASSERT_TRUE(BlufiCryptoContext::setSharedValues(primeHex, QByteArray(32, 'm')));
    {
        // Made after the change, so both ends work with the new mask.
        KeyedPair after;
        ASSERT_TRUE(after.program.hasKey());
        EXPECT_EQ(after.program.key(), after.device.key());
    }
    // Back to the built-in mask for the other tests of this program.
    QByteArray mask = QByteArray("FenrikBlufiKeyMask");
    // The text has 18 bytes; these 14 bring it to the 32 the setter demands.
    for (char c = 1; c <= 14; ++c)
        mask.append(c);
    EXPECT_TRUE(BlufiCryptoContext::setSharedValues(primeHex, mask));
}

// An installation's settings may carry the firmware's values; anything malformed keeps the ones
// in use.
TEST(BlufiCryptoContext, SharedValuesComeFromTheInstallationSettings)
{
    BlufiCryptoContext probe;
    probe.init();
    const QByteArray builtIn = probe.primeBytes().toHex().toUpper();
    QByteArray other = builtIn;
    // Gives a value of the right form that differs from the built-in one, so primeNow() can tell
    // which is in use. It relies on the upper case above: replacing an 'a' by 'A' would leave the
    // number unchanged.
    other[200] = other[200] == 'A' ? 'B' : 'A';
    // In the settings the mask is hex text too, 64 digits for 32 bytes.
    const QByteArray mask = QByteArray(32, 'm').toHex();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("setting.ini"));
    // Reads the prime through a fresh context, so it shows what the process-wide setting is now.
    auto primeNow = [] {
        BlufiCryptoContext c;
        c.init();
        return c.primeBytes().toHex().toUpper();
    };
    struct Case
    {
        const char *name;
        QByteArray prime;
        QByteArray mask;
        bool written;
        bool loaded;
        QByteArray primeAfter;
    };
    // A missing file or missing keys count as success and change nothing, while one value without
    // the other is refused. "short mask" has 62 digits, 31 bytes, and "short prime" 254 digits,
    // 127 bytes. "both" must stay last, because it changes the prime that the earlier rows expect
    // to be built in.
    const Case cases[] = {
        {"no file", {}, {}, false, true, builtIn},
        {"no keys", {}, {}, true, true, builtIn},
        {"short mask", other, mask.left(62), true, false, builtIn},
        {"mask not hex", other, QByteArray(64, 'z'), true, false, builtIn},
        {"prime alone", other, {}, true, false, builtIn},
        {"short prime", other.left(254), mask, true, false, builtIn},
        {"both", other, mask, true, true, other},
    };
    for (const Case &c : cases) {
        // Keys written for the previous case must not reach this one.
        QFile::remove(ini);
        if (c.written) {
            // The inner block matters: QSettings writes its changes to disk at the latest when it
            // is destroyed, which has to happen before the file is loaded.
            QSettings settings(ini, QSettings::IniFormat);
            // An unrelated key makes the file exist even when neither shared value is written, as
            // in "no keys".
            settings.setValue(QStringLiteral("Other/key"), 1);
            if (!c.prime.isEmpty())
                settings.setValue(QLatin1String(BlufiCryptoContext::kPrimeKey), c.prime);
            if (!c.mask.isEmpty())
                settings.setValue(QLatin1String(BlufiCryptoContext::kKeyMaskKey), c.mask);
        }
        EXPECT_EQ(BlufiCryptoContext::loadSharedValues(ini), c.loaded) << c.name;
        EXPECT_EQ(primeNow(), c.primeAfter) << c.name;
    }
    // Back to the built-in values for the other tests of this program.
    QByteArray builtInMask = QByteArray("FenrikBlufiKeyMask");
    for (char c = 1; c <= 14; ++c)
        builtInMask.append(c);
    EXPECT_TRUE(BlufiCryptoContext::setSharedValues(builtIn, builtInMask));
}

// A frame is type, control flags, sequence and data length, one byte each, then the data and, if
// asked for, a 2-byte checksum. A fragment with more to follow begins its data with a 2-byte
// total.
TEST(BlufiFrameWriter, FragmentsTheNegotiationAndNumbersEveryFrame)
{
    BlufiCryptoContext crypto;
    BlufiFrameWriter writer;
    writer.reset();
    const QByteArray message(264, '\x5a');
    const QList<QByteArray> frames =
        writer.buildMessage(Blufi::kNegotiationData, message, false, false, crypto);
    ASSERT_EQ(frames.size(), 3);
    // A full fragment holds 124 data bytes: the 2-byte total and 122 of the message. So 264 leaves
    // 142, then 20, and the last fragment carries no total.
    const int dataLengths[] = {124, 124, 20};
    // The total counts what is still to come, this fragment included: 264, then 264 - 122 = 142.
    // It is sent low byte first.
    const int totals[] = {264, 142};
    for (int i = 0; i < 3; ++i) {
        const QByteArray &frame = frames.at(i);
        EXPECT_EQ(quint8(frame.at(0)), 0x01);
        EXPECT_EQ(quint8(frame.at(2)), i) << "sequence";
        EXPECT_EQ(quint8(frame.at(3)), dataLengths[i]);
        EXPECT_EQ(frame.size(), 4 + dataLengths[i]);
        EXPECT_EQ(bool(frame.at(1) & Blufi::MoreFragments), i < 2);
        if (i < 2) {
            EXPECT_EQ(quint8(frame.at(4)) | (quint8(frame.at(5)) << 8), totals[i]);
        }
    }
    // The largest frame with a checksum.
    BlufiFrameWriter other;
    const QList<QByteArray> checked =
        other.buildMessage(Blufi::kStationSsid, QByteArray(300, 'a'), false, true, crypto);
    ASSERT_FALSE(checked.isEmpty());
    // 4 header bytes, 122 of data and 2 of checksum. The checksum takes its room from the data, so
    // such a fragment carries 120 bytes of the message.
    EXPECT_EQ(checked.first().size(), 128);

    BlufiFrameWriter wrap;
    // The sequence is one byte: these calls use up 0 to 255 and the next frame is numbered 0
    // again.
    for (int i = 0; i < 256; ++i)
        wrap.nextSequence();
    EXPECT_EQ(quint8(wrap.buildMessage(Blufi::kQueryWifiState, {}, false, false, crypto)
                         .first()
                         .at(2)),
              0);
    // Encryption without a key sends nothing at all.
    EXPECT_TRUE(wrap.buildMessage(Blufi::kStationPassword, "pw", true, true, crypto).isEmpty());
}

TEST(BlufiFrameReader, ReassemblesWhatTheWriterSealed)
{
    KeyedPair pair;
    BlufiFrameWriter writer;
    const QByteArray password = Blufi::escapeWifiCredential("correct horse battery staple!");
    // 290 bytes, more than one frame can hold, so the sealing is tested across fragments.
    const QByteArray longer = password.repeated(10);
    const QList<QByteArray> frames =
        writer.buildMessage(Blufi::kStationPassword, longer, true, true, pair.program);
    ASSERT_GT(frames.size(), 1);
    BlufiFrameReader reader;
    // From here on the reader refuses unsealed frames, so the loop also shows that each fragment
    // was marked as sealed.
    reader.setSecured(true);
    BlufiMessage message;
    for (int i = 0; i < frames.size(); ++i) {
        // The password never travels in clear, in any fragment.
        EXPECT_FALSE(frames.at(i).contains("horse"));
        const auto result = reader.feed(frames.at(i), pair.device, message);
        EXPECT_EQ(result, i + 1 < frames.size() ? BlufiFrameReader::Result::Fragment
                                                : BlufiFrameReader::Result::Message);
    }
    EXPECT_EQ(message.kind, Blufi::Data);
    EXPECT_EQ(message.subtype, 3);
    EXPECT_EQ(message.data, longer);
}

TEST(BlufiFrameReader, RefusesGarbageUnsealedAndOversizedFrames)
{
    KeyedPair pair;
    BlufiCryptoContext none;
    BlufiMessage message;
    using Result = BlufiFrameReader::Result;
    {
        BlufiFrameReader reader;
        // Two bytes cannot hold the 4-byte header.
        EXPECT_EQ(reader.feed(hex("0100"), none, message), Result::Short);
        // Says 10 bytes of data, carries 2.
        EXPECT_EQ(reader.feed(hex("3d00010a0102"), none, message), Result::Malformed);
        // A fragment too short to hold its total.
        EXPECT_EQ(reader.feed(hex("451002" "01" "00"), none, message), Result::Malformed);
        // A total beyond any real message.
        EXPECT_EQ(reader.feed(hex("451003020120"), none, message), Result::TooLarge);
    }
    {
        BlufiFrameWriter writer;
        QList<QByteArray> frames =
            writer.buildMessage(Blufi::frameType(Blufi::Data, 15), "\x01\x00\x00", false, true, none);
        ASSERT_EQ(frames.size(), 1);
        QByteArray corrupt = frames.first();
        // Byte 4 is the first data byte, right after the header, so the frame keeps its form and
        // only the checksum can reveal the change.
        corrupt[4] = char(corrupt.at(4) ^ 0x40);
        BlufiFrameReader reader;
        EXPECT_EQ(reader.feed(corrupt, none, message), Result::BadChecksum);
        // Once secured a plain frame is dropped even with a good checksum.
        reader.setSecured(true);
        EXPECT_EQ(reader.feed(frames.first(), none, message), Result::Unsecured);
    }
    {
        // A peer streaming fragments without end is cut off at the bound.
        BlufiFrameReader reader;
        BlufiFrameWriter writer;
        Result last = Result::Fragment;
        for (int i = 0; i < 200 && last == Result::Fragment; ++i) {
            QByteArray data;
            // Each fragment claims a total of 0x1fff, 8191 bytes, and brings 100 more. All 200
            // would make 20000, so the reader has to stop the loop before its end.
            data.append(char(0xff)).append(char(0x1f)).append(QByteArray(100, 'x'));
            QByteArray frame;
            ASSERT_TRUE(BlufiFrameWriter::buildFrame(Blufi::frameType(Blufi::Data, 17),
                                                     Blufi::MoreFragments, writer.nextSequence(),
                                                     data, none, frame));
            last = reader.feed(frame, none, message);
        }
        EXPECT_EQ(last, Result::TooLarge);
        // Being cut off also frees what was collected so far.
        EXPECT_EQ(reader.pendingBytes(), 0);
    }
}

TEST(BlufiFrameReader, AGapOrBadChecksumDropsTheHalfMessage)
{
    BlufiCryptoContext none;
    BlufiFrameWriter writer;
    const QList<QByteArray> frames =
        writer.buildMessage(Blufi::frameType(Blufi::Data, 17), QByteArray(300, 'y'), false, true, none);
    // With a checksum 300 bytes split into 120, 120 and 60.
    ASSERT_EQ(frames.size(), 3);
    BlufiFrameReader reader;
    BlufiMessage message;
    EXPECT_EQ(reader.feed(frames.at(0), none, message), BlufiFrameReader::Result::Fragment);
    // Frame 1 lost: frame 2 alone is not the message's end of 300 bytes.
    const auto result = reader.feed(frames.at(2), none, message);
    EXPECT_TRUE(reader.sequenceGap());
    // The 120 bytes of frame 0 are dropped and the last 60 come out as a message of their own.
    // Result::Message therefore does not prove that a message is whole; sequenceGap() has to be
    // asked as well.
    EXPECT_EQ(result, BlufiFrameReader::Result::Message);
    EXPECT_EQ(message.data.size(), 60);
}

TEST(BlufiWifiList, ReadsRecordsAndStopsAtTheEnd)
{
    // A record is a length, a signed signal strength and the name, the length counting the
    // strength byte: 05 c4 "home" is -60 and four letters. 01 d0 has no name and is skipped. 04
    // takes only "caf", so the 'e' is read as a length of 101, more than is left, and parsing
    // stops.
    const QByteArray data = hex("05c4") + "home" + hex("01d0") + hex("04ba") + "cafe" + hex("09c0");
    const QList<BlufiWifiItem> items = parseBlufiWifiList(data);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).ssid.toStdString(), "home");
    EXPECT_EQ(items.at(0).rssi, -60);
    EXPECT_EQ(items.at(1).ssid.toStdString(), "caf");
    EXPECT_TRUE(parseBlufiWifiList(hex("05")).isEmpty());
}

TEST(BleRuntime, OneWorkerThatRestartsAfterShutdown)
{
    QThread *first = BleRuntime::ensureStarted();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName().toStdString(), "BleWorker");
    // Starting again while the worker runs returns the same thread.
    EXPECT_EQ(BleRuntime::ensureStarted(), first);
    QObject onWorker;
    onWorker.moveToThread(first);
    EXPECT_TRUE(BleRuntime::canReach(&onWorker));
    BleRuntime::shutdown();
    EXPECT_FALSE(BleRuntime::isRunning());
    // An object left on the old worker is not reachable by a blocking call any more.
    QThread *second = BleRuntime::ensureStarted();
    EXPECT_TRUE(BleRuntime::isRunning());
    EXPECT_TRUE(second->isRunning());
    // Leaves no worker running for the tests that follow.
    BleRuntime::shutdown();
}

TEST(BluetoothDeviceScanner, TakesTheNamesOfItsMode)
{
    using S = BluetoothDeviceScanner;
    EXPECT_TRUE(S::acceptsName(S::Controller, QStringLiteral("Fenrik_Q7_A1B2")));
    EXPECT_TRUE(S::acceptsName(S::Controller, QStringLiteral("FX_mill")));
    EXPECT_FALSE(S::acceptsName(S::Controller, QStringLiteral("RFT_0042")));
    EXPECT_FALSE(S::acceptsName(S::Controller, QStringLiteral("fx_mill")));
    EXPECT_TRUE(S::acceptsName(S::RftTag, QStringLiteral("RFT_0042")));
    EXPECT_FALSE(S::acceptsName(S::RftTag, QStringLiteral("Fenrik_Q7")));
    // An unknown mode accepts no name.
    EXPECT_FALSE(S::acceptsName(7, QStringLiteral("RFT_0042")));
    // A tag's name begins with its marker; a controller's may hold it anywhere.
    EXPECT_TRUE(S::acceptsName(S::RftTag, QStringLiteral("RFT_")));
    EXPECT_FALSE(S::acceptsName(S::RftTag, QStringLiteral("xRFT_A1")));
    EXPECT_FALSE(S::acceptsName(S::RftTag, QStringLiteral("rft_A1")));
    EXPECT_TRUE(S::acceptsName(S::Controller, QStringLiteral("My Fenrik_Q7")));
    EXPECT_FALSE(S::acceptsName(S::Controller, QString()));
}
