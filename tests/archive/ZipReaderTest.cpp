// The member-by-member reader on archives written byte by byte: what the directory declares
// comes out unchanged, and no member hands on more than it declares or than the cap allows.

#include <archive/ZipReader.h>

#include <support/CaseName.h>
#include <support/ZipBuilder.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using fenrik::test::ZipMember;

namespace {

// Fields left alone keep the builder's own values, so a test that then sets one of them makes a
// single header claim disagree with the data.
ZipMember zipMember(const QByteArray &name, const QByteArray &data)
{
    ZipMember m;
    m.name = name;
    m.data = data;
    return m;
}

// An output that takes `room` bytes and then refuses, as a full disk does.
class LimitedDevice : public QIODevice
{
public:
    // Opens itself because QIODevice::write refuses a device that is not open for writing, and
    // writeData would then not be reached.
    explicit LimitedDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    qint64 taken() const { return m_taken; }

protected:
    // Pure virtual in QIODevice, so it has to exist; the device is opened for writing alone and
    // has nothing to give.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        // Takes a short count instead of reporting an error: with room for 2500, pieces of 1000
        // are answered with 1000, 1000 and 500, and later ones with 0. The writer has to compare
        // the count with what it offered.
        const qint64 accepted = std::min(size, m_room - m_taken);
        m_taken += accepted;
        return accepted;
    }

private:
    qint64 m_room;
    qint64 m_taken = 0;
};

} // namespace

class ZipReaderTest : public ::testing::Test
{
protected:
    QString write(const std::vector<ZipMember> &members)
    {
        const QString path = dir.filePath("test.zip");
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
        EXPECT_TRUE(fenrik::test::writeZip(path, members));
        return path;
    }

    // Each test gets a new fixture object and so a folder of its own, removed with its contents
    // when the fixture goes. Within one test, write() reuses the same path.
    QTemporaryDir dir;
};

TEST_F(ZipReaderTest, ListsWhatTheDirectoryDeclares)
{
    // "顶层" (top layer) in GB18030 without the UTF-8 flag, and in UTF-8 with it.
    const QByteArray gbName = QByteArray::fromHex("b6a5b2e3") + ".gtl";
    ZipMember gb = zipMember(gbName, "gb");
    ZipMember utf8 = zipMember(QString::fromUtf8("顶层.gbl").toUtf8(), "utf8");
    utf8.flags = 0x0800;
    // Flagged UTF-8 whose characters all lie below U+0100: its bytes are not Latin-1.
    ZipMember accented = zipMember(QString::fromUtf8("é.txt").toUtf8(), "e");
    accented.flags = 0x0800;
    ZipMember folder = zipMember("dir/", QByteArray());
    // Octal mode of a folder with rwxr-xr-x; it is expected back in the upper 16 bits of the
    // external attributes.
    folder.unixMode = 040755;
    ZipMember packed = zipMember("dir/packed.txt", QByteArray(5000, 'p'));
    packed.deflate = true;
    ZipMember claims = zipMember("claims.bin", "tiny");
    // Four stored bytes claiming 123456: the listing must repeat the claim, not measure the data.
    claims.declaredSize = 123456;

    ZipReader reader(write({gb, utf8, accented, folder, packed, claims}));
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.memberCount(), 6);

    std::vector<ZipMemberInfo> seen;
    // toNext() returns false at the end of the directory and also where the directory breaks off,
    // so directoryDamaged() is asked once the walk is over.
    for (bool more = reader.toFirst(); more; more = reader.toNext()) {
        ZipMemberInfo info;
        ASSERT_TRUE(reader.current(info));
        seen.push_back(info);
    }
    EXPECT_FALSE(reader.directoryDamaged());
    // Fatal, because the indexing below would run past the vector if a member were missing.
    ASSERT_EQ(seen.size(), 6u);

    EXPECT_EQ(seen[0].rawName, gbName);
    EXPECT_FALSE(seen[0].hasUtf8Name());
    EXPECT_EQ(seen[1].rawName, utf8.name);
    EXPECT_EQ(seen[1].name, QString::fromUtf8("顶层.gbl"));
    EXPECT_TRUE(seen[1].hasUtf8Name());
    EXPECT_EQ(seen[2].rawName, accented.name);
    EXPECT_EQ(seen[2].name, QString::fromUtf8("é.txt"));
    EXPECT_EQ(seen[3].name, "dir/");
    EXPECT_EQ(seen[3].externalAttributes >> 16, 040755u);
    EXPECT_EQ(seen[4].method, 8);
    EXPECT_EQ(seen[4].declaredSize, 5000u);
    EXPECT_LT(seen[4].compressedSize, 5000u);
    EXPECT_EQ(seen[5].method, 0);
    EXPECT_EQ(seen[5].declaredSize, 123456u);
    // No mode was set for this member, so this is the builder's default, a regular file with
    // rw-r--r--.
    EXPECT_EQ(seen[5].externalAttributes >> 16, 0100644u);
    EXPECT_FALSE(seen[5].isEncrypted());
}

TEST_F(ZipReaderTest, ReadsStoredAndDeflatedMembersIntoDevicesAndBuffers)
{
    const QByteArray text = "%FSLAX24Y24*%\n%MOMM*%\nM02*\n";
    QByteArray large;
    // Comes to 108890 bytes, 88890 digits and 20000 commas, far more than one chunk of 1000 holds.
    for (int i = 0; i < 20000; ++i)
        large += QByteArray::number(i) + ',';
    ZipMember packed = zipMember("large.csv", large);
    packed.deflate = true;

    // A chunk smaller than the members makes each take several pieces.
    ZipReader reader(write({zipMember("a.gbr", text), packed}), 1000);
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(reader.toFirst());
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    EXPECT_EQ(reader.readCurrent(bytes, 1 << 20), ZipMemberRead::Ok);
    EXPECT_EQ(bytes.data(), text);
    ASSERT_TRUE(reader.toNext());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The cap equals the member's size exactly, so a reader that refused at the cap instead of
    // past it would fail here.
    EXPECT_EQ(reader.readCurrent(out, large.size()), ZipMemberRead::Ok);
    EXPECT_EQ(out.data(), large);
    EXPECT_FALSE(reader.toNext());
    EXPECT_FALSE(reader.directoryDamaged());
}

// Each archive holds the member under test and a sound one after it: the walk goes on
// past a refused member, and the refused one never hands on more than it may.
TEST_F(ZipReaderTest, RefusesMembersItCannotTrust)
{
    ZipMember overCap = zipMember("over.bin", QByteArray(200, 'o'));
    ZipMember bomb = zipMember("bomb.bin", QByteArray(1 << 20, 'b'));
    bomb.deflate = true;
    // The claim of 100 lies below the cap of 150, so the declared size alone gives no ground for
    // refusal; the excess shows up while inflating.
    bomb.declaredSize = 100;
    ZipMember badCrc = zipMember("crc.bin", "checked data");
    badCrc.crc = 1234;
    ZipMember truncated = zipMember("short.bin", "only this");
    // Nine bytes are stored against a claim of 50.
    truncated.declaredSize = 50;
    ZipMember encrypted = zipMember("secret.bin", "xx");
    encrypted.flags = 1;
    ZipMember bzip2 = zipMember("bzip2.bin", "xx");
    bzip2.method = 12;

    struct Case
    {
        const char *name;
        ZipMember member;
        ZipMemberRead outcome;
    };
    const Case cases[] = {
        {"declares more than the cap", overCap, ZipMemberRead::TooLarge},
        {"inflates past its declared size", bomb, ZipMemberRead::Damaged},
        {"fails its CRC", badCrc, ZipMemberRead::Damaged},
        {"ends before its declared size", truncated, ZipMemberRead::Damaged},
        {"encrypted", encrypted, ZipMemberRead::CannotOpen},
        {"unknown method", bzip2, ZipMemberRead::CannotOpen},
    };
    // Lies between the 100 bytes the bomb declares and the 200 that over.bin declares, so the two
    // are refused for different reasons.
    const qint64 cap = 150;
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        ZipReader reader(write({c.member, zipMember("good.txt", "good")}));
        ASSERT_TRUE(reader.open());
        ASSERT_TRUE(reader.toFirst());
        ZipMemberInfo info;
        ASSERT_TRUE(reader.current(info));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_EQ(reader.readCurrent(out, cap), c.outcome);
        // The tighter of both bounds holds: 100 for the bomb, where the declared size is below the
        // cap, and 150 for over.bin, where it is above.
        EXPECT_LE(out.data().size(), std::min<qint64>(cap, qint64(info.declaredSize)));
        // Damage may be found after some bytes have been handed on, so output is allowed there;
        // the other outcomes must be settled before the first byte.
        if (c.outcome != ZipMemberRead::Damaged) {
            EXPECT_TRUE(out.data().isEmpty());
        }

        ASSERT_TRUE(reader.toNext());
        QBuffer good;
        good.open(QIODevice::WriteOnly);
        EXPECT_EQ(reader.readCurrent(good, cap), ZipMemberRead::Ok);
        EXPECT_EQ(good.data(), "good");
    }
}

TEST_F(ZipReaderTest, OutputThatRefusesDataIsAWriteFailure)
{
    ZipReader reader(write({zipMember("a.bin", QByteArray(5000, 'a'))}), 1000);
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(reader.toFirst());
    LimitedDevice out(2500);
    EXPECT_EQ(reader.readCurrent(out, 1 << 20), ZipMemberRead::WriteFailed);
    // The half-taken third piece counts: 1000 + 1000 + 500. The write failure must come from that
    // short count, since the device reports no error of its own.
    EXPECT_EQ(out.taken(), 2500);
}

TEST_F(ZipReaderTest, OpensArchivesWithoutMembersAndRefusesOthers)
{
    ZipReader empty(write({}));
    ASSERT_TRUE(empty.open());
    EXPECT_EQ(empty.memberCount(), 0);
    // No first member is the normal state of an empty archive, so the walk ends at once without
    // the directory counting as damaged.
    EXPECT_FALSE(empty.toFirst());
    EXPECT_FALSE(empty.directoryDamaged());

    const QString text = dir.filePath("not.zip");
    ASSERT_TRUE(fenrik::test::writeFile(text, "this is not a zip archive"));
    EXPECT_FALSE(ZipReader(text).open());
    EXPECT_FALSE(ZipReader(dir.filePath("missing.zip")).open());
}

TEST_F(ZipReaderTest, DirectoryClaimingMoreMembersThanItHoldsIsDamaged)
{
    QByteArray bytes = fenrik::test::buildZip(
        {zipMember("a.txt", "a"), zipMember("b.txt", "b"), zipMember("c.txt", "c")});
    // The end record's two member counts, 8 and 10 bytes after its signature.
    const int end = bytes.lastIndexOf("PK\x05\x06");
    ASSERT_GT(end, 0);
    // Both counts are little-endian 16-bit values whose high bytes are already 0 for three
    // members, so setting the low bytes is enough to claim 5.
    bytes[end + 8] = 5;
    bytes[end + 10] = 5;
    const QString path = dir.filePath("claims.zip");
    ASSERT_TRUE(fenrik::test::writeFile(path, bytes));

    ZipReader reader(path);
    ASSERT_TRUE(reader.open());
    // The count repeats the end record's claim, while the walk finds the three real entries; the
    // failed step to a fourth is what marks the directory as damaged.
    EXPECT_EQ(reader.memberCount(), 5);
    int walked = 0;
    for (bool more = reader.toFirst(); more; more = reader.toNext())
        ++walked;
    EXPECT_EQ(walked, 3);
    EXPECT_TRUE(reader.directoryDamaged());
}
