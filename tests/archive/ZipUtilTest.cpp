/*
 * Packs, lists and unpacks archives on real files in a temporary folder and checks contents, error
 * codes and what is left on disk afterwards. The fixtures build on one another: ZipUtilTest owns
 * the folder and hands out paths in it, and the extraction, writing and failure fixtures derive
 * from it. Sound archives mostly come from the code under test, while archives with odd names or
 * false headers are put together by RawZip or the ZipBuilder helpers, so that a reader is not
 * tested merely against its own writer. Failure tests record the archive and its folder after the
 * setup and before the call, and compare both afterwards. Tests needing root, symbolic links or a
 * special device skip themselves where these are lacking.
 */
#include <archive/ZipFunctions.h>
#include <archive/ZipUtil.h>

#include <support/AddressSpace.h>
#include <support/BoundedChild.h>
#include <support/DiskFaults.h>
#include <support/QtPrinters.h>
#include <support/ZipBuilder.h>
#include <support/Wait.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using fenrik::test::readAll;

namespace {

// Used for a member of one repeated character, with the cap for reading into memory set one byte
// below this size.
constexpr int kBigSizeForMemory = 1024 * 1024;

// Creates missing parent folders and replaces an existing file. It returns void because the ASSERT
// macros need that; a failed one leaves this helper but not the calling test, which goes on with
// the failure recorded.
void writeFile(const QString &path, const QByteArray &data)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

// Noise from a fixed seed, drawn as 32-bit words: 300000 bytes take 75000 of them. Deflate gains
// nothing on it, so an archive of noise is about as large as its input.
QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray data(int(size), Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32 *>(data.data()), int(size / 4));
    return data;
}

// Every path below `dir`, relative to it, hidden entries included.
QStringList treeOf(const QString &dir)
{
    QStringList names;
    // Links are listed but not followed, so files behind a linked folder do not appear. Folders
    // are listed without a trailing slash, and a folder that does not exist gives an empty list.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(dir).relativeFilePath(it.next()));
    // The file system returns entries in no fixed order; sorting lets two trees be compared as
    // lists.
    names.sort();
    return names;
}

// Asks for the effective user, since that is what decides whether mode bits are ignored and
// whether a mount is allowed.
bool isRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

// Runs the system's unzip; exitCode stays -1 when it is not installed.
ToolRun unzip(const QStringList &args)
{
    ToolRun run;
    const QString program = QStandardPaths::findExecutable("unzip");
    if (program.isEmpty())
        return run;
    QProcess p;
    p.start(program, args);
    // A tool that does not start or outlasts the limit also leaves exitCode at -1, so callers
    // treat it like a missing one. The QProcess destructor kills a process that is still running.
    if (!p.waitForFinished(fenrik::test::guardMs(30000)))
        return run;
    run.exitCode = p.exitCode();
    run.output = QString::fromUtf8(p.readAllStandardOutput());
    return run;
}

// Builds archives byte by byte, so entry names and contents can be anything a
// hostile or damaged file might hold. Entries are stored uncompressed.
class RawZip
{
public:
    // `declaredSize` is what the headers claim the data inflates to; -1: its real size.
    void add(const QByteArray &name, const QByteArray &data, qint64 declaredSize = -1)
    {
        // The false claim touches the uncompressed size alone; build() still writes the real
        // length as the compressed size and a CRC over the real data.
        m_entries.push_back({name, data, declaredSize < 0 ? quint32(data.size())
                                                          : quint32(declaredSize)});
    }

    // Local headers with their data go to `out` while the matching directory records gather in
    // `central`, because each record needs the offset of its local header. The directory follows
    // the last member and the end record closes the archive.
    QByteArray build() const
    {
        QByteArray out;
        QByteArray central;
        for (const Entry &e : m_entries) {
            const quint32 crc = crc32(e.data);
            // Read before the header is appended, so it points at the header's first byte. After a
            // first entry "ok.txt" holding "fine", the next offset is 30 + 6 + 4 = 40.
            const quint32 offset = quint32(out.size());
            put32(out, 0x04034b50);
            put16(out, 20);
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            // Time fields are constants, so the same entries give the same bytes on each build.
            put16(out, 0x21);
            put32(out, crc);
            put32(out, quint32(e.data.size()));
            // Directory and local header carry the same claim, so a reader cannot notice a false
            // size by comparing the two.
            put32(out, e.declared);
            put16(out, quint16(e.name.size()));
            put16(out, 0);
            out += e.name;
            out += e.data;

            put32(central, 0x02014b50);
            put16(central, 20);
            put16(central, 20);
            put16(central, 0);
            put16(central, 0);
            put16(central, 0);
            put16(central, 0x21);
            put32(central, crc);
            put32(central, quint32(e.data.size()));
            put32(central, e.declared);
            put16(central, quint16(e.name.size()));
            put16(central, 0);
            put16(central, 0);
            put16(central, 0);
            put16(central, 0);
            put32(central, 0);
            put32(central, offset);
            central += e.name;
        }
        const quint32 centralOffset = quint32(out.size());
        out += central;
        // Written low byte first this becomes "PK\x05\x06", the mark by which an end record is
        // found from the back of the file.
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        // Written twice, as entries on this disk and entries in total; the 16-bit field limits the
        // builder to 65535 entries.
        put16(out, quint16(m_entries.size()));
        put16(out, quint16(m_entries.size()));
        put32(out, quint32(central.size()));
        put32(out, centralOffset);
        put16(out, 0);
        return out;
    }

private:
    struct Entry
    {
        QByteArray name;
        QByteArray data;
        quint32 declared;
    };

    static void put16(QByteArray &out, quint16 v)
    {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    }
    // Low half first, and put16 writes the low byte first, which gives the little-endian order of
    // zip headers: 0x04034b50 becomes 50 4b 03 04.
    static void put32(QByteArray &out, quint32 v)
    {
        put16(out, quint16(v & 0xffff));
        put16(out, quint16(v >> 16));
    }
    // The CRC-32 that zip uses, worked out bit by bit: it starts with all bits set, uses the
    // reflected polynomial and is inverted at the end.
    static quint32 crc32(const QByteArray &data)
    {
        quint32 crc = 0xffffffffu;
        for (const char c : data) {
            // The cast matters where char is signed: a byte such as 0xe6 would otherwise be
            // widened with ones and disturb the upper 24 bits.
            crc ^= quint8(c);
            // Each round shifts out one bit. 0 - (crc & 1) is all ones when that bit was set and
            // zero otherwise, so the polynomial is applied or masked away without a branch.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }

    std::vector<Entry> m_entries;
};

// Takes write permission away from a file or folder for the lifetime of the
// object. Root ignores mode bits, so it falls back to the immutable flag.
class WriteLock
{
public:
    explicit WriteLock(QString path) : m_path(std::move(path))
    {
        // Remembered before anything changes, so that the destructor restores the exact mode and
        // not a guess at a default.
        m_permissions = QFile::permissions(m_path);
        QFile::setPermissions(m_path, m_permissions & ~(QFile::WriteOwner | QFile::WriteUser |
                                                        QFile::WriteGroup | QFile::WriteOther));
        // Still writable after losing its write bits means that they do not bind this user. If
        // chattr fails too, nothing is thrown and locked() reports the outcome.
        if (QFileInfo(m_path).isWritable() && isRoot())
            m_immutable = QProcess::execute("chattr", {"+i", m_path}) == 0;
    }
    ~WriteLock()
    {
        // The flag has to go first, because the mode of an immutable file cannot be changed. Left
        // in place, it would also keep the temporary folder from being removed.
        if (m_immutable)
            QProcess::execute("chattr", {"-i", m_path});
        QFile::setPermissions(m_path, m_permissions);
    }
    // A copy would restore the permissions a second time, and the first of the two to go would
    // lift the lock early.
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // Asks the file system instead of trusting the steps taken, so a lock that had no effect lets
    // the test skip rather than fail.
    bool locked() const { return !QFileInfo(m_path).isWritable(); }

private:
    QString m_path;
    QFile::Permissions m_permissions;
    bool m_immutable = false;
};

// A tmpfs of the given size mounted for the lifetime of the object; only
// possible as root.
class SmallVolume
{
public:
    // Failure to mount is not reported here; callers must ask mounted() before using the folder,
    // or they would write to the ordinary disk.
    SmallVolume(const QString &mountPoint, const QString &size) : m_mountPoint(mountPoint)
    {
        if (!isRoot() || !QDir().mkpath(mountPoint))
            return;
        m_mounted = QProcess::execute(
                        "mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", mountPoint}) == 0;
    }
    ~SmallVolume()
    {
        // Unmounts only what the constructor mounted; a mount still in place would block the
        // removal of the folder holding it.
        if (m_mounted)
            QProcess::execute("umount", {m_mountPoint});
    }
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    bool mounted() const { return m_mounted; }

private:
    QString m_mountPoint;
    bool m_mounted = false;
};

class ZipUtilTest : public ::testing::Test
{
protected:
    QString path(const QString &relative) const { return m_dir.path() + "/" + relative; }

    // A small project-like tree below "src".
    void makeTree()
    {
        writeFile(path("src/a/b/x.txt"), "deep file");
        writeFile(path("src/fenrik"), QByteArray());
        writeFile(path("src/fenrik.prj"), "{\"project\":{}}");
        writeFile(path("src/configure/Pocket2DPath.json"), "{}");
        writeFile(path("src/.hidden"), "hidden too");
        writeFile(path("src/模板.json"), "utf-8 name");
    }

    // Created anew for each test, so fixed names such as "src" and "p.fks" do not clash between
    // tests.
    QTemporaryDir m_dir;
};

TEST_F(ZipUtilTest, CompressedTreeIsAValidZipAndExtractsIdentically)
{
    makeTree();
    // Noise keeps the packed member as large as the source, and the extra 13 bytes keep its length
    // off round block sizes, so the last piece is a partial one.
    writeFile(path("src/big.bin"), randomBytes(9 * 1024 * 1024 + 13, 7));

    const ZipResult result = ZipUtil::compressDirectory(path("src"), path("out/p.fks"));
    ASSERT_TRUE(result.success) << result.message.toStdString();
    EXPECT_EQ(result.errorCode, 0);
    EXPECT_TRUE(result.message.isEmpty());

    // With -t unzip unpacks in memory and checks the CRCs, which gives a second opinion from a
    // program that shares no code with the test.
    const ToolRun test = unzip({"-t", "-qq", path("out/p.fks")});
    if (test.exitCode != -1) {
        EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    }

    ASSERT_TRUE(ZipUtil::extractAll(path("out/p.fks"), path("back")));
    // Comparing the trees first catches entries that are missing or extra; the loop below would
    // not see an extra one.
    EXPECT_EQ(treeOf(path("back")), treeOf(path("src")));
    for (const QString &name : treeOf(path("src"))) {
        if (QFileInfo(path("src/" + name)).isFile()) {
            EXPECT_EQ(readAll(path("back/" + name)), readAll(path("src/" + name)))
                << name.toStdString();
        }
    }
}

TEST_F(ZipUtilTest, NestedFoldersGetTheirOwnEntries)
{
    writeFile(path("src/a/b/x.txt"), "x");
    QFile file(path("src/a/b/x.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The seconds are even because zip stores time in steps of two seconds; an odd value could not
    // come back unchanged.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)),
                                 QFileDevice::FileModificationTime));
    file.close();
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("n.zip")).success);

    const ToolRun list = unzip({"-Z1", path("n.zip")});
    if (list.exitCode == -1)
        GTEST_SKIP() << "unzip is not installed";
    // Folders stand before their contents, each with a trailing slash, so unpacking in this order
    // finds the parent already there.
    EXPECT_EQ(list.output, "a/\na/b/\na/b/x.txt\n");
    EXPECT_EQ(unzip({"-l", path("n.zip")}).exitCode, 0);
    // Deflated, stamped with the file's own time.
    const QString details = unzip({"-Z", "-T", path("n.zip"), "a/b/x.txt"}).output;
    EXPECT_TRUE(details.contains(" defN ")) << details.toStdString();
    EXPECT_TRUE(details.contains("20110203.040506")) << details.toStdString();
}

TEST_F(ZipUtilTest, EmptySourceGivesAValidEmptyArchive)
{
    ASSERT_TRUE(QDir().mkpath(path("empty")));
    const ZipResult result = ZipUtil::compressDirectory(path("empty"), path("e.zip"));
    ASSERT_TRUE(result.success) << result.message.toStdString();

    // The end record alone, as every zip tool writes an empty archive.
    const QByteArray bytes = readAll(path("e.zip"));
    // 4 + 18 = 22 bytes, the fixed part of the end record, with counts, sizes, offset and comment
    // length all zero.
    EXPECT_EQ(bytes, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    EXPECT_TRUE(ZipUtil::getFileList(path("e.zip")).isEmpty());
    EXPECT_TRUE(ZipUtil::extractAll(path("e.zip"), path("e-out")));
    EXPECT_TRUE(treeOf(path("e-out")).isEmpty());
    EXPECT_TRUE(decompress(path("e.zip"), path("e-out2")));

    writeFile(path("later.txt"), "later");
    // An archive without members must still accept one, and because it exists, the given entry
    // name is used; a missing archive ignores that name.
    ASSERT_TRUE(ZipUtil::addFileToZip(path("e.zip"), path("later.txt"), "first/entry.txt"));
    EXPECT_EQ(ZipUtil::getFileList(path("e.zip")), QStringList{"first/entry.txt"});
}

TEST_F(ZipUtilTest, MissingArchiveFolderIsCreated)
{
    writeFile(path("src/f.txt"), "f");
    ASSERT_TRUE(ZipUtil::tryCompressDirectory(path("src"), path("new/deeper/f.zip")));
    EXPECT_EQ(ZipUtil::getFileList(path("new/deeper/f.zip")), QStringList{"f.txt"});
}

namespace {

// Reads at an unaligned offset without a bounds check, so the caller must make sure that the value
// lies inside `bytes`.
template <typename T> int littleEndian(const QByteArray &bytes, int at)
{
    return int(qFromLittleEndian<T>(bytes.constData() + at));
}

// The archive with the time stamp of every member blanked, in its local header and in the
// central directory: members from memory take the time of writing.
QByteArray withoutTimes(QByteArray zip)
{
    // Searched from the back, since the end record closes the archive and the same four bytes
    // could occur earlier in packed data.
    const int end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return QByteArray("no end record");
    // The end record holds the number of members at byte 10 and the offset of the central
    // directory at byte 16.
    const int count = littleEndian<quint16>(zip, end + 10);
    int at = littleEndian<quint32>(zip, end + 16);
    for (int k = 0; k < count; ++k) {
        // 46 bytes is the fixed part of a directory record. Checking the room for it first keeps
        // the reads below inside the archive.
        if (at + 46 > zip.size() || littleEndian<quint32>(zip, at) != 0x02014b50)
            return QByteArray("bad central directory");
        const int local = littleEndian<quint32>(zip, at + 42);
        // Time and date are two adjacent 16-bit fields, at byte 12 here and at byte 10 of the
        // local header. Four bytes replace four, so the offsets stay valid.
        zip.replace(at + 12, 4, QByteArray(4, '\0'));
        zip.replace(local + 10, 4, QByteArray(4, '\0'));
        // Name, extra field and comment follow the fixed part and vary in length. A record named
        // "fenrik" with neither of the other two is 46 + 6 = 52 bytes long.
        at += 46 + littleEndian<quint16>(zip, at + 28) + littleEndian<quint16>(zip, at + 30) +
              littleEndian<quint16>(zip, at + 32);
    }
    return zip;
}

} // namespace

// Members deflated ahead of writing make the archive the zip library makes deflating them
// itself, but for the time stamps: text, nothing, and data that does not compress.
TEST_F(ZipUtilTest, MembersDeflatedBeforehandGiveTheSameArchive)
{
    QByteArray text;
    for (int k = 0; k < 60000; ++k)
        text += "        \"value" + QByteArray::number(k % 97) +
                "\": " + QByteArray::number(k * 0.37) + ",\n";
    QVector<ZipSource> plain;
    for (const auto &[name, data] :
         std::vector<std::pair<QString, QByteArray>>{{"fenrik.prj", text},
                                                     {"fenrik", QByteArray()},
                                                     {"noise.bin", randomBytes(300000, 3)}}) {
        ZipSource member;
        member.entryName = name;
        member.data = data;
        plain.append(member);
    }
    ZipSource folder;
    folder.entryName = "configure/";
    plain.append(folder);

    // The copy shares its data until it is changed, so deflating these members leaves `plain` as
    // it was.
    QVector<ZipSource> deflated = plain;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(ZipUtil::deflateMember(deflated[k])) << k;
        // The repetitive text must shrink below a quarter. The empty member and the noise cannot
        // shrink and may grow by less than 200 bytes, the noise thus staying under 300200.
        EXPECT_LT(deflated[k].data.size(), k == 0 ? text.size() / 4 : plain[k].data.size() + 200);
    }
    // A folder, or a member deflated already, is left for the writer.
    EXPECT_FALSE(ZipUtil::deflateMember(deflated[3]));
    ZipSource twice = deflated[0];
    // Deflating twice would leave a member that unpacks to deflated data, so the second call must
    // refuse and change nothing.
    EXPECT_FALSE(ZipUtil::deflateMember(twice));
    EXPECT_EQ(twice.data, deflated[0].data);

    ASSERT_TRUE(ZipUtil::compressMembers(plain, path("plain.zip")).success);
    ASSERT_TRUE(ZipUtil::compressMembers(deflated, path("deflated.zip")).success);
    // Equal bytes mean that both routes use the same compression settings and write the same
    // headers, so callers may mix them freely.
    EXPECT_EQ(withoutTimes(readAll(path("deflated.zip"))),
              withoutTimes(readAll(path("plain.zip"))));

    const ToolRun test = unzip({"-t", "-qq", path("deflated.zip")});
    if (test.exitCode != -1) {
        EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
        // -p writes the bare member to standard output, so the unpacked text can be compared
        // directly.
        const ToolRun member = unzip({"-p", path("deflated.zip"), "fenrik.prj"});
        EXPECT_EQ(member.output.toUtf8(), text);
    }
}

#ifdef Q_OS_UNIX
// With no memory left for the deflated copy, the member stays as it was for compressMembers to
// deflate as it goes, rather than the save failing with an exception.
TEST_F(ZipUtilTest, AMemberThatCannotBeDeflatedForWantOfMemoryIsLeftAsItWas)
{
    FENRIK_SKIP_WHERE_A_SANITIZER_ALLOCATES();
    // Noise deflates to about its own 64 MiB, which cannot fit into the 16 MiB of address space
    // left later. It is allocated before the limit applies, and the member shares it instead of
    // copying.
    const QByteArray data = randomBytes(64 * 1024 * 1024, 11);
    const fenrik::test::ChildTempFolder childTemp;
    // The statement runs in a child process, so the memory limit does not bind later tests. The
    // child exits with 0 when the member is unchanged or no limit could be set, with 2 after an
    // exception and with 3 when the member was altered or reported as deflated.
    EXPECT_EXIT(
        {
            ZipSource member;
            member.entryName = "fenrik.prj";
            member.data = data;
            // Room for zlib's state but not for a copy of the member.
            if (!boundAddressSpaceAbove(16 * 1024 * 1024))
                std::_Exit(0);
            bool deflated = true;
            try {
                deflated = ZipUtil::deflateMember(member);
            } catch (...) {
                // _Exit skips destructors and exit handlers, which could need memory that is no
                // longer there.
                std::_Exit(2);
            }
            std::_Exit(!deflated && !member.deflated && member.data == data ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(ZipUtilTest, ReplacesAnExistingArchive)
{
    writeFile(path("src/new.txt"), "new");
    // The old file is no archive at all, so replacing it must not depend on reading it.
    writeFile(path("p.fks"), "an older archive");
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("p.fks")).success);
    EXPECT_EQ(ZipUtil::getFileList(path("p.fks")), QStringList{"new.txt"});
    // Lists the whole temporary folder, so a temporary file left over from the save would show.
    EXPECT_EQ(treeOf(m_dir.path()), (QStringList{"p.fks", "src", "src/new.txt"}));
}

// A constant instead of #ifdef around the tests, so their code is compiled on each platform and
// skipped at run time.
constexpr bool kUnix =
#ifdef Q_OS_UNIX
    true;
#else
    false;
#endif

// Declared ahead because the two types need each other: a case's setup takes the fixture, and the
// fixture takes the case as its parameter.
class CompressFailure;

// Each case prepares a failing save beside an existing archive; the failure
// must be reported with its code and leave that archive byte for byte, with
// no temporary file left beside it.
struct FailureCase
{
    const char *name;
    int code;
    // Adjusts source, archive and the expected message (empty: any text);
    // returns a reason to skip, or an empty string.
    std::function<QString(CompressFailure &, QString &source, QString &zip, QString &message)>
        setup;
};

// GoogleTest finds this by the type's namespace; without it a failing case would be printed as raw
// bytes.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// Makes path() public, since the setups are free lambdas and could not call the protected member
// of the base.
class CompressFailure : public ZipUtilTest, public ::testing::WithParamInterface<FailureCase>
{
public:
    using ZipUtilTest::path;

    // Puts a small valid archive at `zip`, the one a failed save must keep.
    void previousArchive(const QString &zip)
    {
        // Put together without the code under test, so the archive to be kept does not depend on a
        // working save.
        RawZip previous;
        previous.add("keep.txt", "keep me");
        writeFile(zip, previous.build());
    }

    // As members of the derived class, the lock and the volume are destroyed before the base's
    // m_dir, so write access is back and the volume unmounted by the time the folder is removed.
    std::unique_ptr<WriteLock> lock;
    std::unique_ptr<SmallVolume> volume;
};

TEST_P(CompressFailure, ReportsCodeAndKeepsPreviousArchive)
{
    QString source = path("src");
    writeFile(path("src/f.txt"), "content");
    QString zip = path("dest/p.fks");
    previousArchive(zip);
    QString message;
    // Runs after the default source and archive exist and may point either somewhere else, so what
    // follows must use `source` and `zip` rather than the paths set above.
    const QString skip = GetParam().setup(*this, source, zip, message);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    // Taken after the setup, which may have moved the archive to another volume. Where the folder
    // cannot be created, its listing is empty both times.
    const QByteArray before = readAll(zip);
    const QString folder = QFileInfo(zip).absolutePath();
    const QStringList folderBefore = treeOf(folder);

    const ZipResult result = ZipUtil::compressDirectory(source, zip);

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorCode, GetParam().code) << result.message.toStdString();
    EXPECT_FALSE(result.message.isEmpty());
    if (!message.isEmpty()) {
        EXPECT_EQ(result.message, message);
    }
    EXPECT_FALSE(result.path.isEmpty());
    EXPECT_EQ(readAll(zip), before);
    EXPECT_EQ(treeOf(folder), folderBefore);
    // The lock or volume is still in place here, so the wrapper must fail for the same cause.
    EXPECT_FALSE(ZipUtil::tryCompressDirectory(source, zip));
}

const FailureCase kFailureCases[] = {
    {"MissingSource", 1,
     [](CompressFailure &t, QString &source, QString &, QString &message) {
         source = t.path("nowhere");
         message = "Source directory not found: " + source;
         return QString();
     }},
    {"FolderCannotBeCreated", 2,
     [](CompressFailure &t, QString &, QString &zip, QString &message) {
         // A plain file in the place of a parent folder stops mkpath even for root, so this case
         // needs no skip.
         writeFile(t.path("blocker"), "a file where a folder should be");
         zip = t.path("blocker/sub/p.fks");
         message = "Cannot create directory: " + t.path("blocker/sub");
         return QString();
     }},
    {"FolderNotWritable", 3,
     [](CompressFailure &t, QString &, QString &zip, QString &message) {
         t.lock = std::make_unique<WriteLock>(QFileInfo(zip).absolutePath());
         message = "Destination folder is not writable: " + QFileInfo(zip).absolutePath();
         return t.lock->locked() ? QString() : QString("cannot make a folder read-only here");
     }},
    {"TargetReadOnly", 3,
     [](CompressFailure &t, QString &, QString &zip, QString &message) {
         // The folder stays writable. On Unix a rename over the file asks for the folder's
         // permission and not the file's, so an ordinary user's save would succeed unless the
         // target were checked.
         t.lock = std::make_unique<WriteLock>(zip);
         message = "Target file is read-only: " + zip;
         return t.lock->locked() ? QString() : QString("cannot make a file read-only here");
     }},
    {"EstimatedSpaceTooSmall", 5,
     [](CompressFailure &t, QString &source, QString &zip, QString &message) {
         t.volume = std::make_unique<SmallVolume>(t.path("vol"), "64k");
         if (!t.volume->mounted())
             return QString("needs root to mount a small tmpfs");
         zip = t.path("vol/p.fks");
         // The archive made by the test body lies outside the volume, so a second one is needed at
         // the new place.
         t.previousArchive(zip);
         writeFile(source + "/big.bin", randomBytes(100 * 1024, 3));
         // f.txt with 7 bytes and big.bin with 102400 give 102407; with the margin of 10485760 the
         // message asks for 10588167 bytes.
         const qint64 required = ZipUtil::directorySize(source) + 10 * 1024 * 1024;
         // The free space is read after the earlier archive has taken its share, so it matches
         // what the save will find.
         message = QString("Available: %1 bytes, required: ~%2 bytes")
                       .arg(QStorageInfo(t.path("vol")).bytesAvailable())
                       .arg(required);
         return QString();
     }},
    // Hidden files are packed but not counted by the estimate, so the disk
    // runs full while the archive is being written.
    {"DiskFillsWhileWriting", 5,
     [](CompressFailure &t, QString &source, QString &zip, QString &) {
         // The estimate sees the 7 bytes of f.txt plus 10 MiB, which fits into 11 MiB, so the save
         // starts; the 12 MiB of hidden noise then cannot fit.
         t.volume = std::make_unique<SmallVolume>(t.path("vol"), "11m");
         if (!t.volume->mounted())
             return QString("needs root to mount a small tmpfs");
         zip = t.path("vol/p.fks");
         t.previousArchive(zip);
         writeFile(source + "/.cache.bin", randomBytes(12 * 1024 * 1024, 5));
         return QString();
     }},
    {"UnopenableSourceFile", 6,
     [](CompressFailure &, QString &source, QString &, QString &message) {
         if (!kUnix)
             return QString("needs symbolic links");
         // The link's target does not exist, so the walk finds a name that cannot be opened; the
         // message must give that name relative to the source.
         QFile::link(source + "/gone", source + "/dangling");
         message = "Could not add 1 file(s) to the archive: dangling";
         return QString();
     }},
    {"SourceReadFails", 6,
     [](CompressFailure &, QString &source, QString &, QString &message) {
         if (!kUnix || !QFileInfo::exists("/proc/self/mem"))
             return QString("needs /proc/self/mem, whose first page cannot be read");
         // Unlike the dangling link this one opens, and the first read fails, so the error arises
         // after the member has been begun.
         QFile::link("/proc/self/mem", source + "/mem");
         message = "Could not add 1 file(s) to the archive: mem";
         return QString();
     }},
};

INSTANTIATE_TEST_SUITE_P(ZipUtil, CompressFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase> &param) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, which the case names have to respect.
                             return std::string(param.param.name);
                         });

TEST(ZipUtilErrorCode, MapsFileErrors)
{
    // OpenError, NoError and ReadError share 9; NoError in particular must not turn into 0, since
    // the code is asked for after something has failed.
    const std::pair<QFileDevice::FileError, int> table[] = {
        {QFileDevice::WriteError, 5},       {QFileDevice::ResourceError, 8},
        {QFileDevice::PermissionsError, 3}, {QFileDevice::OpenError, 9},
        {QFileDevice::NoError, 9},          {QFileDevice::ReadError, 9},
    };
    for (const auto &[error, code] : table) {
        EXPECT_EQ(ZipUtil::errorCodeFor(error), code) << int(error);
    }
}

class ZipExtract : public ZipUtilTest
{
protected:
    QString rawZip(const QString &name, const RawZip &zip)
    {
        const QString file = path(name);
        writeFile(file, zip.build());
        return file;
    }
};

TEST_F(ZipExtract, RefusesEntriesLeavingTheDestination)
{
    const QString outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    RawZip zip;
    zip.add("ok.txt", "fine");
    zip.add("../x.txt", "parent");
    // Starts with a slash and points at a real, writable folder, so only the extractor's own check
    // keeps the file from being created.
    zip.add((outside + "/abs.txt").toUtf8(), "absolute");
    // Goes down one level and up two, so it ends beside the destination although it does not begin
    // with "..".
    zip.add("a/../../y.txt", "sneaky");
    zip.add("sub\\..\\..\\z.txt", "backslashes");
    // Contains ".." but resolves to kept.txt inside the destination, so refusing on the mere sight
    // of ".." would be too strict.
    zip.add("inner/../kept.txt", "stays inside");
    const QString archive = rawZip("evil.zip", zip);

    // Reports failure although two files were written: a refused entry does not stop the walk, and
    // the sound ones are kept.
    EXPECT_FALSE(ZipUtil::extractAll(archive, path("dest")));

    EXPECT_EQ(treeOf(path("dest")), (QStringList{"kept.txt", "ok.txt"}));
    EXPECT_EQ(readAll(path("dest/ok.txt")), "fine");
    // Lists the whole temporary folder, so an x.txt or y.txt that landed beside the destination
    // would be caught.
    EXPECT_EQ(treeOf(m_dir.path()),
              (QStringList{"dest", "dest/kept.txt", "dest/ok.txt", "evil.zip", "outside"}));

    EXPECT_FALSE(decompress(archive, path("dest2")));
    EXPECT_EQ(treeOf(path("dest2")), (QStringList{"kept.txt", "ok.txt"}));
    EXPECT_TRUE(treeOf(outside).isEmpty());
}

TEST_F(ZipExtract, DoesNotWriteThroughALinkInTheDestination)
{
    if (!kUnix)
        GTEST_SKIP() << "needs symbolic links";
    ASSERT_TRUE(QDir().mkpath(path("outside")));
    ASSERT_TRUE(QDir().mkpath(path("dest")));
    ASSERT_TRUE(QFile::link(path("outside"), path("dest/link")));
    writeFile(path("outside/victim.txt"), "original");
    // A link to a file is a separate case: no folder on the way is a link, and opening the name
    // for writing would empty the target.
    ASSERT_TRUE(QFile::link(path("outside/victim.txt"), path("dest/file-link")));
    RawZip zip;
    zip.add("link/evil.txt", "through a folder link");
    zip.add("file-link", "through a file link");
    const QString archive = rawZip("links.zip", zip);

    EXPECT_FALSE(ZipUtil::extractAll(archive, path("dest")));
    EXPECT_FALSE(decompress(archive, path("dest")));

    // Looks into the real folder, because treeOf does not descend through the link in the
    // destination.
    EXPECT_EQ(treeOf(path("outside")), QStringList{"victim.txt"});
    EXPECT_EQ(readAll(path("outside/victim.txt")), "original");
}

TEST_F(ZipExtract, NotAZipFailsAfterCreatingTheDestination)
{
    writeFile(path("fake.zip"), "this is plain text, not an archive");
    EXPECT_FALSE(ZipUtil::extractAll(path("fake.zip"), path("made/dest")));
    // The destination is created before the archive proves readable, so a failed call can leave an
    // empty folder behind.
    EXPECT_TRUE(QFileInfo(path("made/dest")).isDir());
    EXPECT_TRUE(ZipUtil::getFileList(path("fake.zip")).isEmpty());
    EXPECT_FALSE(ZipUtil::fileExistsInZip(path("fake.zip"), "x"));
    EXPECT_FALSE(decompress(path("fake.zip"), path("made/dest2")));
}

TEST_F(ZipExtract, TruncatedArchiveFails)
{
    makeTree();
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("whole.zip")).success);
    const QByteArray whole = readAll(path("whole.zip"));
    // Ten bytes end inside the first local header, half ends somewhere in the middle, and 30 bytes
    // off the end remove the 22-byte end record together with the last 8 bytes of the directory.
    for (const int cut : {10, whole.size() / 2, whole.size() - 30}) {
        writeFile(path("cut.zip"), whole.left(cut));
        EXPECT_FALSE(ZipUtil::extractAll(path("cut.zip"), path("cut-out"))) << cut;
        QByteArray data;
        EXPECT_FALSE(ZipUtil::extractFile(path("cut.zip"), "fenrik.prj", data)) << cut;
    }
}

TEST_F(ZipExtract, DamagedDataFailsTheCrcCheck)
{
    RawZip zip;
    zip.add("good.txt", "intact");
    zip.add("bad.txt", "this text gets one byte flipped");
    QByteArray bytes = zip.build();
    const int at = bytes.indexOf("one byte");
    ASSERT_GT(at, 0);
    // RawZip stores data uncompressed, so the text can be found in the archive and changed after
    // its CRC was computed.
    bytes[at] = 'O';
    writeFile(path("crc.zip"), bytes);

    EXPECT_FALSE(ZipUtil::extractAll(path("crc.zip"), path("out")));
    EXPECT_EQ(treeOf(path("out")), QStringList{"good.txt"});

    QByteArray data;
    EXPECT_FALSE(ZipUtil::extractFile(path("crc.zip"), "bad.txt", data));
    // Bytes already read before the CRC failed must not reach the caller.
    EXPECT_TRUE(data.isEmpty());
    writeFile(path("kept.txt"), "before");
    EXPECT_FALSE(ZipUtil::extractFile(path("crc.zip"), "bad.txt", path("kept.txt")));
    // The old file survives a failed extraction, so the target may not be emptied before the
    // member has passed its check.
    EXPECT_EQ(readAll(path("kept.txt")), "before");
    // Damage is reported as an empty result, the same answer as for a name that is not there.
    EXPECT_TRUE(readZipEntry(path("crc.zip"), "bad.txt").isEmpty());
    EXPECT_FALSE(decompress(path("crc.zip"), path("out2")));
}

TEST_F(ZipExtract, NamedMembersAreReadIntoMemoryAndTheRestWrittenOut)
{
    RawZip zip;
    zip.add("settings.json", "{\"a\": 1}");
    zip.add("scene.bin", "scene bytes");
    zip.add("sub/kept.txt", "on disk");
    zip.add("bad.txt", "this text gets one byte flipped");
    QByteArray bytes = zip.build();
    bytes[bytes.indexOf("one byte")] = 'O';
    writeFile(path("m.zip"), bytes);

    // The keys choose which members go to memory. "stale" stands for old contents that must be
    // replaced, or dropped with the key when the archive has no such member.
    QHash<QString, QByteArray> members{{"settings.json", "stale"}, {"bad.txt", {}},
                                       {"absent.png", "stale"}};
    const ZipResult result =
        ZipUtil::extractArchive(path("m.zip"), path("out"), ZipLimits(), {}, &members);

    // The damaged member read into memory fails the whole as on disk, and is dropped.
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorCode, ZipDamagedArchive);
    EXPECT_EQ(members.keys(), QStringList{"settings.json"});
    EXPECT_EQ(members.value("settings.json"), "{\"a\": 1}");
    // Members named in the hash are not written to disk, not even the damaged one.
    EXPECT_EQ(treeOf(path("out")), (QStringList{"scene.bin", "sub", "sub/kept.txt"}));
}

// Room reserved beside a name is filled in place when the member fits it, and holds just
// the member's bytes; room too small grows.
TEST_F(ZipExtract, NamedMembersAreReadIntoTheRoomGiven)
{
    RawZip zip;
    zip.add("settings.json", "{\"a\": 1}");
    zip.add("long.txt", QByteArray(300, 'l'));
    writeFile(path("m.zip"), zip.build());

    QByteArray room(200, 's');
    room.reserve(200);
    // The address is kept so that the test can tell a buffer filled in place from one allocated
    // again.
    const char *place = room.constData();
    QByteArray small("tiny");
    // Far too small for the 300 bytes of long.txt, so this buffer has to grow.
    small.reserve(8);
    // Swapped in, so that the hash holds the only reference.
    QHash<QString, QByteArray> members;
    // A second reference to the bytes would force QByteArray to copy them on the first write, and
    // the address checked below would change.
    members["settings.json"].swap(room);
    members["long.txt"].swap(small);
    ASSERT_TRUE(
        ZipUtil::extractArchive(path("m.zip"), path("out"), ZipLimits(), {}, &members).success);
    EXPECT_EQ(members.value("settings.json"), "{\"a\": 1}");
    EXPECT_EQ(members.value("settings.json").constData(), place);
    EXPECT_EQ(members.value("long.txt"), QByteArray(300, 'l'));
    EXPECT_TRUE(treeOf(path("out")).isEmpty());
}

TEST_F(ZipExtract, MemberReadIntoMemoryKeepsItsCap)
{
    writeFile(path("src/big.json"), QByteArray(int(kBigSizeForMemory), ' '));
    writeFile(path("src/small.txt"), "small");
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("bomb.zip")).success);
    ZipLimits limits;
    // One byte below the member's size, the smallest excess that must still be refused.
    limits.namedEntryBytes.insert("big.json", kBigSizeForMemory - 1);

    QHash<QString, QByteArray> members{{"big.json", {}}};
    const ZipResult result =
        ZipUtil::extractArchive(path("bomb.zip"), path("out"), limits, {}, &members);

    EXPECT_EQ(result.errorCode, ZipEntryTooLarge);
    EXPECT_TRUE(members.isEmpty());
    // small.txt is within its limits but is not written either: the caps are checked before the
    // first member is unpacked.
    EXPECT_TRUE(treeOf(path("out")).isEmpty());
}

TEST_F(ZipExtract, FileListLeavesOutFolderEntries)
{
    writeFile(path("src/configure/Pocket2DPath.json"), "{}");
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("t.zip")).success);
    // The low-level listing keeps folder entries, recognisable by their trailing slash; the two
    // listings below leave them out.
    EXPECT_EQ(listZipEntries(path("t.zip")),
              (QStringList{"configure/", "configure/Pocket2DPath.json"}));
    EXPECT_EQ(ZipUtil::getFileList(path("t.zip")), QStringList{"configure/Pocket2DPath.json"});
    EXPECT_EQ(listZipFileEntries(path("t.zip")), QStringList{"configure/Pocket2DPath.json"});
    EXPECT_TRUE(ZipUtil::getFileList(path("missing.zip")).isEmpty());
}

TEST_F(ZipExtract, SingleEntryIntoBytesAndIntoAFile)
{
    makeTree();
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("p.fks")).success);

    QByteArray data;
    ASSERT_TRUE(ZipUtil::extractFile(path("p.fks"), "a/b/x.txt", data));
    EXPECT_EQ(data, "deep file");
    // An empty member is a success that clears the earlier contents of `data`, whereas an absent
    // name returns false; the return value is what tells them apart.
    EXPECT_TRUE(ZipUtil::extractFile(path("p.fks"), "fenrik", data));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(ZipUtil::extractFile(path("p.fks"), "absent.png", data));
    EXPECT_TRUE(ZipUtil::fileExistsInZip(path("p.fks"), "模板.json"));
    EXPECT_FALSE(ZipUtil::fileExistsInZip(path("p.fks"), "absent.png"));

    // Longer than the new contents, so writing over it without truncating would leave a tail
    // behind.
    writeFile(path("target/x.txt"), "old content, longer than the new one");
    ASSERT_TRUE(ZipUtil::extractFile(path("p.fks"), "a/b/x.txt", path("target/x.txt")));
    EXPECT_EQ(readAll(path("target/x.txt")), "deep file");
    ASSERT_TRUE(ZipUtil::extractFile(path("p.fks"), "模板.json", path("new/dir/t.json")));
    EXPECT_EQ(readAll(path("new/dir/t.json")), "utf-8 name");
    EXPECT_FALSE(ZipUtil::extractFile(path("p.fks"), "absent", path("never.txt")));
    // A name that is not found must not leave an empty target file.
    EXPECT_FALSE(QFileInfo::exists(path("never.txt")));
}

// Each case lowers one cap below what a small archive declares (or sets the
// caps exactly at it); a refused archive must leave nothing behind.
struct LimitCase
{
    const char *name;
    // Receives limits at their default values, so the cap it changes is the one that decides the
    // case.
    std::function<void(ZipLimits &)> lower;
    int code;
    // The entry the result names; empty when it names the archive.
    QString offender;
};

void PrintTo(const LimitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ZipLimitsTest : public ZipExtract, public ::testing::WithParamInterface<LimitCase>
{
};

constexpr qint64 kBigSize = 2 * 1024 * 1024;
constexpr qint64 kSmallSize = 100;

TEST_P(ZipLimitsTest, OversizedArchiveIsRefusedBeforeAnythingIsWritten)
{
    // 2 MiB of zeros deflate to a few KB: a small archive that inflates past a cap.
    writeFile(path("src/big.bin"), QByteArray(int(kBigSize), '\0'));
    writeFile(path("src/small.txt"), QByteArray(int(kSmallSize), 's'));
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("bomb.zip")).success);
    // Guards the premise: under 64 KiB packed against more than 2 MiB unpacked, so the size of the
    // archive gives no warning.
    ASSERT_LT(QFileInfo(path("bomb.zip")).size(), 64 * 1024);
    ZipLimits limits;
    GetParam().lower(limits);

    const ZipResult result = ZipUtil::extractArchive(path("bomb.zip"), path("dest"), limits);

    EXPECT_EQ(result.errorCode, GetParam().code);
    if (GetParam().code == ZipNoError) {
        EXPECT_TRUE(result.success);
        EXPECT_EQ(readAll(path("dest/big.bin")), readAll(path("src/big.bin")));
        EXPECT_EQ(readAll(path("dest/small.txt")), readAll(path("src/small.txt")));
        return;
    }
    EXPECT_FALSE(result.success);
    // An oversized member is named by its entry, while an excess of the total belongs to no single
    // member and names the archive.
    EXPECT_EQ(result.path, GetParam().offender.isEmpty() ? path("bomb.zip") : GetParam().offender);
    EXPECT_TRUE(treeOf(path("dest")).isEmpty());

    // The whole-entry reader keeps to the same caps.
    if (GetParam().code == ZipEntryTooLarge) {
        // Filled beforehand, so the check below shows that a refusal clears the buffer.
        QByteArray data("stale");
        const ZipResult read =
            ZipUtil::readEntry(path("bomb.zip"), GetParam().offender, data, limits);
        EXPECT_FALSE(read.success);
        EXPECT_EQ(read.errorCode, ZipEntryTooLarge);
        EXPECT_TRUE(data.isEmpty());
    }
}

// Each refused case exceeds one cap by a single byte. For the total, 2097152 + 100 stands against
// a cap of 2097251, while both members pass on their own.
const LimitCase kLimitCases[] = {
    {"MemberPastTheCap", [](ZipLimits &l) { l.entryBytes = kBigSize - 1; }, ZipEntryTooLarge,
     "big.bin"},
    {"MemberPastItsNamedCap",
     [](ZipLimits &l) { l.namedEntryBytes.insert("small.txt", kSmallSize - 1); },
     ZipEntryTooLarge, "small.txt"},
    {"MembersTogetherPastTheTotal",
     [](ZipLimits &l) { l.totalBytes = kBigSize + kSmallSize - 1; }, ZipArchiveTooLarge, ""},
    {"ExactlyAtTheCaps",
     [](ZipLimits &l) {
         // Caps are inclusive: a member or a total that reaches its cap exactly is still unpacked.
         l.entryBytes = kBigSize;
         l.namedEntryBytes.insert("small.txt", kSmallSize);
         l.totalBytes = kBigSize + kSmallSize;
     },
     ZipNoError, ""},
};

INSTANTIATE_TEST_SUITE_P(ZipUtil, ZipLimitsTest, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase> &param) {
                             return std::string(param.param.name);
                         });

// Members read whole into memory and members streamed to files are checked alike: each
// damaged member is refused both ways, and the sound one after it still reads.
TEST_F(ZipExtract, DamagedMembersAreRefusedInMemoryAndOnDisk)
{
    // Digits in varying order deflate only in part, so the packed member stays well above the 3000
    // bytes at which one case cuts it.
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += QByteArray::number(i * 7919 % 10007) + (i % 13 ? " " : "\n");
    auto member = [&](bool deflate) {
        fenrik::test::ZipMember m;
        m.name = "member.bin";
        m.data = text;
        m.deflate = deflate;
        return m;
    };
    // A member's CRC, from the local header of an archive holding it alone.
    auto crcOf = [](const fenrik::test::ZipMember &m) {
        const QByteArray zip = fenrik::test::buildZip({m});
        // The CRC stands at bytes 14 to 17 of the local header, low byte first. The quint8 casts
        // keep a signed char from spreading its sign bit over the other bytes.
        return quint32(quint8(zip[14])) | quint32(quint8(zip[15])) << 8 |
               quint32(quint8(zip[16])) << 16 | quint32(quint8(zip[17])) << 24;
    };
    // A CRC covers the unpacked data, so the value taken from a stored member also fits the
    // deflated one.
    const quint32 intactCrc = crcOf(member(false));
    struct Case
    {
        const char *name;
        std::function<void(fenrik::test::ZipMember &)> damage;
        bool sound;
    };
    const Case cases[] = {
        {"intact", [](fenrik::test::ZipMember &) {}, true},
        {"wrong CRC", [](fenrik::test::ZipMember &m) { m.crc = 0x12345678; }, false},
        {"one byte changed",
         [&](fenrik::test::ZipMember &m) {
             // Set to the CRC of the unchanged text, since one matching the altered data would
             // make the member sound.
             m.crc = intactCrc;
             // The text holds digits, spaces and line breaks, so an 'x' is certain to change the
             // byte.
             m.data[5000] = 'x';
         },
         false},
        {"declares more than it holds",
         [&](fenrik::test::ZipMember &m) { m.declaredSize = quint32(text.size() + 1); }, false},
        {"declares less than it holds",
         [&](fenrik::test::ZipMember &m) { m.declaredSize = quint32(text.size() - 1); }, false},
        {"data cut short", [](fenrik::test::ZipMember &m) { m.storedBytes = 3000; }, false},
        {"data said to run past the file's end",
         [&](fenrik::test::ZipMember &m) {
             // Adds about 6 KB to the claim, far more than the small member and the directory
             // behind it take up, so the data would have to run past the end of the file.
             m.storedSize = quint32(text.size() + text.size() / 16);
         },
         false},
        // The CRC cannot tell missing zeros from the zeros a buffer starts with.
        {"ends before trailing zeros",
         [&](fenrik::test::ZipMember &m) {
             // Size and CRC both describe the text with 64 zeros added, while the data ends with
             // the text. The two claims agree with each other, so only counting the bytes that
             // really arrived shows the loss.
             fenrik::test::ZipMember longer = member(false);
             longer.data += QByteArray(64, '\0');
             m.crc = crcOf(longer);
             m.declaredSize = quint32(longer.data.size());
         },
         false},
    };
    for (const bool deflate : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (deflate ? " deflated" : " stored"));
            fenrik::test::ZipMember m = member(deflate);
            // Works on a fresh member each time, so damage does not carry over from one case to
            // the next.
            c.damage(m);
            fenrik::test::ZipMember good;
            good.name = "good.txt";
            good.data = "good";
            const QString archive = path("members.zip");
            ASSERT_TRUE(fenrik::test::writeZip(archive, {m, good}));

            QByteArray data = "before";
            const ZipResult read = ZipUtil::readEntry(archive, "member.bin", data);
            EXPECT_EQ(read.success, c.sound);
            EXPECT_EQ(read.errorCode, c.sound ? ZipNoError : ZipDamagedArchive);
            // A failed read empties the buffer: neither the old "before" nor part of the member
            // stays.
            EXPECT_EQ(data, c.sound ? text : QByteArray());

            // The archive and the destination have the same names in each round, so files from the
            // last round would otherwise pass for results of this one.
            QDir(path("dest")).removeRecursively();
            // Room of zeros, kept and filled in place: bytes a read leaves out stay zeros.
            QHash<QString, QByteArray> inMemory{{"member.bin", QByteArray(text.size() + 64, '\0')}};
            // Without a hash of names both members are streamed to files, so the damaged one must
            // be removed again while good.txt stays.
            const ZipResult streamed =
                ZipUtil::extractArchive(archive, path("dest"), ZipLimits(), {}, nullptr);
            EXPECT_EQ(streamed.success, c.sound);
            EXPECT_EQ(treeOf(path("dest")),
                      c.sound ? QStringList({"good.txt", "member.bin"}) : QStringList{"good.txt"});
            QDir(path("dest")).removeRecursively();
            const ZipResult whole =
                ZipUtil::extractArchive(archive, path("dest"), ZipLimits(), {}, &inMemory);
            EXPECT_EQ(whole.success, c.sound);
            // The buffer offered was 64 bytes longer than the text, so equality also shows that it
            // was cut to the member's length. A dropped key reads as empty.
            EXPECT_EQ(inMemory.value("member.bin"), c.sound ? text : QByteArray());
            EXPECT_EQ(treeOf(path("dest")), QStringList{"good.txt"});
        }
    }
}

TEST_F(ZipExtract, DataDisagreeingWithItsDeclaredSizeIsDamaged)
{
    const QByteArray data(100, 'd');
    // Shorter: the CRC fits the data, so only the size shows the damage.
    for (const qint64 declared : {qint64(200), qint64(50)}) {
        SCOPED_TRACE(declared);
        RawZip zip;
        zip.add("ok.txt", "fine");
        zip.add("liar.bin", data, declared);
        const QString archive = rawZip("liar.zip", zip);
        QDir(path("dest")).removeRecursively();
        QDir(path("dest2")).removeRecursively();

        const ZipResult result = ZipUtil::extractArchive(archive, path("dest"));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorCode, ZipDamagedArchive);
        EXPECT_EQ(treeOf(path("dest")), QStringList{"ok.txt"});

        QByteArray read;
        EXPECT_FALSE(ZipUtil::extractFile(archive, "liar.bin", read));
        EXPECT_TRUE(read.isEmpty());
        EXPECT_FALSE(decompress(archive, path("dest2")));
        EXPECT_EQ(treeOf(path("dest2")), QStringList{"ok.txt"});
    }
}

TEST_F(ZipExtract, FullDiskIsNamedAndLeavesNoMemberBehind)
{
    if (!fenrik::test::openFullDevice())
        GTEST_SKIP() << "needs /dev/full";
    writeFile(path("src/a.txt"), "first member");
    writeFile(path("src/b.txt"), "second member");
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("p.zip")).success);

    int opened = 0;
    // The callback supplies the output for each file, which lets the test put in a device that
    // refuses data and count how many were asked for.
    const ZipResult result =
        ZipUtil::extractArchive(path("p.zip"), path("dest"), ZipLimits(), [&](const QString &) {
            ++opened;
            return fenrik::test::openFullDevice();
        });

    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorCode, ZipExtractDiskFull);
    // The result names the file meant for the destination, not the device that took its place.
    EXPECT_TRUE(result.path.startsWith(path("dest/"))) << result.path.toStdString();
    // Nothing after a full disk can succeed: the first member ends it.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(treeOf(path("dest")).isEmpty());
    // Cleaning up after the failure must remove the file by its own path and not the device the
    // data went to.
    EXPECT_TRUE(QFileInfo::exists("/dev/full"));
}

class ZipWrite : public ZipUtilTest
{
};

TEST_F(ZipWrite, AddFileToZipUsesTheFileNameWhenNoEntryNameIsGiven)
{
    writeFile(path("src/first.txt"), "1");
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("a.zip")).success);
    writeFile(path("files/second.txt"), "2");
    writeFile(path("files/third.txt"), "3");

    ASSERT_TRUE(ZipUtil::addFileToZip(path("a.zip"), path("files/second.txt"), QString()));
    ASSERT_TRUE(ZipUtil::addFileToZip(path("a.zip"), path("files/third.txt"), "deep/3.txt"));

    // Added members are appended, so the listing keeps the order of adding: "second.txt" stands
    // before "deep/3.txt".
    EXPECT_EQ(ZipUtil::getFileList(path("a.zip")),
              (QStringList{"first.txt", "second.txt", "deep/3.txt"}));
    QByteArray data;
    ASSERT_TRUE(ZipUtil::extractFile(path("a.zip"), "second.txt", data));
    EXPECT_EQ(data, "2");
    // Filters for names that begin with a.zip, so a temporary copy left over from the rewriting
    // would appear as a second entry.
    EXPECT_EQ(treeOf(m_dir.path()).filter(QRegularExpression("^a\\.zip")), QStringList{"a.zip"});
    const ToolRun test = unzip({"-t", "-qq", path("a.zip")});
    if (test.exitCode != -1) {
        EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    }
}

TEST_F(ZipWrite, AddFileToZipCreatesAMissingArchive)
{
    writeFile(path("files/only.txt"), "only");
    // With no archive there yet, the given entry name is not used and the member gets the file's
    // own name.
    ASSERT_TRUE(ZipUtil::addFileToZip(path("fresh.zip"), path("files/only.txt"), "ignored.txt"));
    EXPECT_EQ(ZipUtil::getFileList(path("fresh.zip")), QStringList{"only.txt"});
}

TEST_F(ZipWrite, AddFileToZipWithAMissingFileKeepsTheArchive)
{
    writeFile(path("src/first.txt"), "1");
    ASSERT_TRUE(ZipUtil::compressDirectory(path("src"), path("a.zip")).success);
    const QByteArray before = readAll(path("a.zip"));
    EXPECT_FALSE(ZipUtil::addFileToZip(path("a.zip"), path("files/none.txt"), QString()));
    EXPECT_EQ(readAll(path("a.zip")), before);
}

TEST_F(ZipWrite, CompressFilesStoresBareNamesAndFailsWithoutTouchingTheArchive)
{
    writeFile(path("x/one.txt"), "one");
    writeFile(path("y/z/two.txt"), "two");
    // Folders are dropped from the names: y/z/two.txt becomes two.txt.
    ASSERT_TRUE(ZipUtil::compressFiles({path("x/one.txt"), path("y/z/two.txt")}, path("f.zip")));
    EXPECT_EQ(ZipUtil::getFileList(path("f.zip")), (QStringList{"one.txt", "two.txt"}));
    const QByteArray before = readAll(path("f.zip"));

    EXPECT_FALSE(ZipUtil::compressFiles({}, path("f.zip")));
    // The first file is fine and the second is missing, so the failure comes when a member could
    // already have been written; the old archive must still be intact.
    EXPECT_FALSE(ZipUtil::compressFiles({path("x/one.txt"), path("x/missing.txt")}, path("f.zip")));
    EXPECT_EQ(readAll(path("f.zip")), before);

    ASSERT_TRUE(ZipUtil::compressFile(path("y/z/two.txt"), path("sub/g.zip")));
    EXPECT_EQ(ZipUtil::getFileList(path("sub/g.zip")), QStringList{"two.txt"});
}

TEST_F(ZipWrite, DirectorySizeCountsVisibleFilesOnly)
{
    writeFile(path("d/a.bin"), QByteArray(100, 'a'));
    writeFile(path("d/sub/b.bin"), QByteArray(23, 'b'));
    writeFile(path("d/.hidden"), QByteArray(1000, 'h'));
    writeFile(path("d/.git/c"), QByteArray(1000, 'c'));
    // 100 + 23. The hidden file and the contents of the hidden folder are left out, though
    // compressDirectory does pack hidden files, so the figure can be lower than what is written.
    EXPECT_EQ(ZipUtil::directorySize(path("d")), 123);
}

TEST_F(ZipWrite, QtZipFamilyRoundTrips)
{
    makeTree();
    ASSERT_TRUE(compressZip(path("src"), path("q.zip")));
    // Folder entries are not written; hidden files are not collected.
    EXPECT_EQ(listZipEntries(path("q.zip")),
              (QStringList{"a/b/x.txt", "configure/Pocket2DPath.json", "fenrik", "fenrik.prj",
                           "模板.json"}));
    EXPECT_EQ(readZipEntry(path("q.zip"), "a/b/x.txt"), "deep file");
    // Names are matched by exact case, whatever the file system does.
    EXPECT_TRUE(readZipEntry(path("q.zip"), "A/B/X.TXT").isEmpty());

    ASSERT_TRUE(decompress(path("q.zip"), path("q-out")));
    EXPECT_EQ(readAll(path("q-out/a/b/x.txt")), "deep file");
    EXPECT_EQ(readAll(path("q-out/模板.json")), "utf-8 name");

    // Without parent creation only top-level files can be written.
    EXPECT_FALSE(decompressWithoutParents(path("q.zip"), path("flat")));
    EXPECT_EQ(treeOf(path("flat")), (QStringList{"fenrik", "fenrik.prj", "模板.json"}));
}

TEST_F(ZipWrite, QtZipFamilyWritesAndRepacks)
{
    const QByteArray text = QByteArray(4000, 'z');
    ASSERT_TRUE(zipData(path("d.zip"), "data.txt", text));
    EXPECT_EQ(readZipEntry(path("d.zip"), "data.txt"), text);

    writeFile(path("files/one.txt"), "one");
    writeFile(path("files/two.txt"), "two");
    // Needs an existing archive, unlike addFileToZip, which creates a missing one.
    EXPECT_FALSE(zipOneFile(path("absent.zip"), path("files/one.txt")));
    ASSERT_TRUE(zipOneFile(path("d.zip"), path("files/one.txt")));
    // The former data.txt is gone: the archive is replaced, not extended.
    EXPECT_EQ(listZipEntries(path("d.zip")), QStringList{"one.txt"});
    ASSERT_TRUE(zipFileList(path("d.zip"), {path("files/one.txt"), path("files/two.txt")}));
    EXPECT_EQ(listZipEntries(path("d.zip")), (QStringList{"one.txt", "two.txt"}));
    // The pair is source path first, then the name inside the archive.
    ASSERT_TRUE(zipFilePairs(path("d.zip"), {{path("files/two.txt"), "named/2.txt"}}));
    EXPECT_EQ(readZipEntry(path("d.zip"), "named/2.txt"), "two");

    ASSERT_TRUE(addDataToZipByRepack(path("d.zip"), "extra.bin", "extra", path("work")));
    ASSERT_TRUE(addFileToZipByRepack(path("d.zip"), path("files/one.txt"), path("work")));
    EXPECT_EQ(listZipFileEntries(path("d.zip")),
              (QStringList{"extra.bin", "named/2.txt", "one.txt"}));
    EXPECT_FALSE(addDataToZipByRepack(path("d.zip"), "../escape.bin", "x", path("work2")));
    // "../escape.bin" seen from work2 would land exactly here.
    EXPECT_FALSE(QFileInfo::exists(path("escape.bin")));

    ASSERT_TRUE(extractZipToFolder(path("d.zip"), path("unpacked")));
    EXPECT_EQ(readAll(path("unpacked/extra.bin")), "extra");
}

TEST_F(ZipWrite, RepackRefusesToOverwriteAnUnreadableArchive)
{
    writeFile(path("broken.zip"), "not a zip at all");
    writeFile(path("files/one.txt"), "one");
    // Going on after a failed unpacking would replace the user's file with an archive holding
    // one.txt alone.
    EXPECT_FALSE(addFileToZipByRepack(path("broken.zip"), path("files/one.txt"), path("w")));
    EXPECT_EQ(readAll(path("broken.zip")), "not a zip at all");
}

} // namespace
