// Zip extraction on archives the tests write byte by byte: every refusal gets its own
// message, nothing lands outside the destination and a refused archive leaves nothing.

#include <pcb/PcbZipArchive.h>

#include <support/CaseName.h>
#include <support/DiskFaults.h>
#include <support/ZipBuilder.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using fenrik::test::ZipMember;

namespace {

const QByteArray kGerber = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1*%\nD10*\nX0Y0D03*\nM02*\n";
const QByteArray kDrill = "M48\nMETRIC\nT1C1.0\n%\nT1\nX1.0Y1.0\nM30\n";

// Members are plain regular files unless a test changes a field afterwards; each refusal test
// alters just the header field it is about.
ZipMember member(const char *name, const QByteArray &data = kGerber)
{
    ZipMember m;
    m.name = name;
    m.data = data;
    return m;
}

// A directory entry (mode 040755) with no data. Its declared size is only a claim in the header,
// which lets a test reach the size limits without writing that many bytes.
ZipMember folder(const char *name, std::uint32_t declared)
{
    ZipMember m;
    m.name = name;
    m.unixMode = 040755;
    m.declaredSize = declared;
    return m;
}

// Everything a test may check after the temporary folder is gone. The paths in entries no longer
// lead to files by then, so compare contents, whose indexes follow entries.
struct Extraction
{
    bool ok = false;
    QString error;
    std::vector<ZipExtractedEntry> entries;
    int nested = 0;
    QStringList textMembers;
    QStringList filesLeft;
    // Files under the temporary root that are neither the archive nor inside the destination,
    // which means the extraction wrote outside its folder.
    QStringList filesBeside;
    // What each entry's file held (the folder is gone after extract()).
    QList<QByteArray> contents;
};

QStringList filesBelow(const QString &dir)
{
    QStringList files;
    // Hidden and System are needed so that dot files and special files such as devices are listed
    // too, and cannot pass as nothing left.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// Writes the archive beside an empty destination folder and extracts it there.
Extraction extract(const std::vector<ZipMember> &members)
{
    Extraction result;
    // Deleted with all its files on return, so whatever a test needs must be copied into the
    // result before then.
    QTemporaryDir root;
    const QString archive = root.filePath("board.zip");
    EXPECT_TRUE(fenrik::test::writeZip(archive, members));
    const QString destination = root.filePath("out");
    QDir().mkpath(destination);
    result.ok = extractPcbZipArchive(archive, destination, result.entries, result.error,
                                     result.nested, result.textMembers);
    result.filesLeft = filesBelow(destination);
    for (const ZipExtractedEntry &entry : result.entries) {
        QFile file(entry.extractedPath);
        // A file that does not open adds an empty array, which keeps the indexes in step with
        // entries.
        result.contents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    result.filesBeside = filesBelow(root.path());
    // Takes away the archive and then the destination's files by path text. Both are spelled from
    // the same root, so the strings match and only strays remain.
    result.filesBeside.removeAll(archive);
    for (const QString &left : result.filesLeft)
        result.filesBeside.removeAll(left);
    return result;
}

} // namespace

TEST(PcbZipArchive, ExtractsFabricationMembersIntoNumberedFolders)
{
    // A .txt member is judged by its content: this prose is only reported by name, while the drill
    // program in the next one is extracted.
    ZipMember prose = member("notes/readme.txt", "Fabrication notes\n");
    // M48 stands on the second line, after a lone %, and must still be recognised. The space in
    // the name tests the escaping to %20 in the source key.
    ZipMember drill = member("drill/board drill.txt", "%\nM48\nMETRIC\n%\n");
    ZipMember deflated = member("a/board.GTL");
    deflated.deflate = true;
    // Ten members go in and four come out. The nested archive is counted, the prose is listed, and
    // the __MACOSX, ._, .pdf and .gml members are passed over without failing the archive.
    const Extraction x = extract({deflated, member("b/board.gtl.gbr"), member("__MACOSX/x.gbr"),
                                  member("._board.gbr"), member("inner.zip"), member("board.pdf"),
                                  member("board.gml"), prose, drill, member("./c//top.gbr")});
    ASSERT_TRUE(x.ok) << x.error.toStdString();
    ASSERT_EQ(x.entries.size(), 4u);
    EXPECT_EQ(x.entries[0].entryPath, "a/board.GTL");
    // The numbered folder keeps members with equal file names from overwriting each other.
    EXPECT_TRUE(x.entries[0].extractedPath.endsWith("/1/board.GTL"));
    EXPECT_TRUE(x.entries[0].sourceKey.startsWith("zip:file://"));
    EXPECT_TRUE(x.entries[0].sourceKey.endsWith("board.zip!/a/board.GTL"));
    EXPECT_EQ(x.entries[2].entryPath, "drill/board drill.txt");
    EXPECT_TRUE(x.entries[2].sourceKey.endsWith("!/drill/board%20drill.txt"));
    // The entry path is the tidied one: "./c//top.gbr" loses its dot and its doubled slash.
    EXPECT_EQ(x.entries[3].entryPath, "c/top.gbr");
    EXPECT_EQ(x.nested, 1);
    EXPECT_EQ(x.textMembers, QStringList{"notes/readme.txt"});
    EXPECT_EQ(x.contents.value(0), kGerber);
    EXPECT_TRUE(x.filesBeside.isEmpty());
}

TEST(PcbZipArchive, RefusalsGetTheirMessagesAndLeaveNothing)
{
    ZipMember symlink = member("link.gbr", "/etc/passwd");
    // The type bits 0120000 mean a symbolic link, whose data is its target. The 020000 below means
    // a character device.
    symlink.unixMode = 0120777;
    ZipMember device = member("dev.gbr", "");
    device.unixMode = 020644;
    ZipMember encrypted = member("secret.gbr");
    // Bit 0 of a ZIP entry's flags marks encryption. The data itself stays plain, so the flag
    // alone must cause the refusal.
    encrypted.flags = 1;
    ZipMember bzip2 = member("packed.gbr");
    // Method 12 is bzip2 in the ZIP format. The number in the header is what gets refused.
    bzip2.method = 12;
    ZipMember oversized = member("big.gbr");
    // One byte over the cap, in the header only; the data is the short default.
    oversized.declaredSize = kMaxZipEntryBytes + 1;
    // 1 MiB of one letter is far below the 64 MiB cap, so the refusal has to come from passing the
    // 100 bytes declared.
    ZipMember bomb = member("bomb.gbr", QByteArray(1 << 20, 'G'));
    bomb.deflate = true;
    bomb.declaredSize = 100;
    ZipMember badCrc = member("crc.gbr");
    badCrc.crc = 1234;

    struct Case
    {
        const char *name;
        std::vector<ZipMember> members;
        QString error;
    };
    const QString unsafe = "The ZIP contains an unsafe path or a special file: %1";
    // Some rows put a good member first, so that a file written before the refusal would show up
    // in filesLeft. The duplicate row differs only in letter case, which would be one file on a
    // file system that ignores case, and the message names the second of the two.
    const std::vector<Case> cases = {
        {"climbs out",
         {member("good.gbr"), member("../../evil.gbr")},
         unsafe.arg("../../evil.gbr")},
        {"climbs out with backslashes",
         {member("a\\..\\..\\evil.gbr")},
         unsafe.arg("a\\..\\..\\evil.gbr")},
        {"absolute", {member("/tmp/evil.gbr")}, unsafe.arg("/tmp/evil.gbr")},
        {"drive letter", {member("C:/evil.gbr")}, unsafe.arg("C:/evil.gbr")},
        {"device name", {member("CON.gbr")}, unsafe.arg("CON.gbr")},
        {"numbered device name", {member("x/com1.drl")}, unsafe.arg("x/com1.drl")},
        {"trailing dot", {member("board.gbr.")}, unsafe.arg("board.gbr.")},
        {"trailing space", {member("dir /a.gbr")}, unsafe.arg("dir /a.gbr")},
        {"symbolic link", {member("good.gbr"), symlink}, unsafe.arg("link.gbr")},
        {"device file", {device}, unsafe.arg("dev.gbr")},
        {"encrypted", {encrypted}, "Encrypted ZIP files are not supported."},
        {"other method", {bzip2}, "Unsupported ZIP compression method: packed.gbr"},
        {"declared size over the cap",
         {oversized},
         "The ZIP exceeds the extraction limit (64 MiB per file, 256 MiB total)."},
        {"inflates past its declared size",
         {member("good.gbr"), bomb},
         "ZIP entry is damaged or could not be written: bomb.gbr"},
        {"damaged data", {badCrc}, "ZIP entry is damaged or could not be written: crc.gbr"},
        {"case duplicates",
         {member("a/Board.gbr"), member("a/board.GBR")},
         "The ZIP contains duplicate or empty file paths: a/board.GBR"},
        {"only a nested archive",
         {member("inner.zip")},
         "The ZIP contains no supported Gerber or drill files. Nested ZIP files are not "
         "imported."},
        {"only prose",
         {member("readme.txt", "hello\n")},
         "The ZIP contains no supported Gerber or drill files. Nested ZIP files are not "
         "imported."},
        {"no members",
         {},
         "The ZIP contains no supported Gerber or drill files. Nested ZIP files are not "
         "imported."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        const Extraction x = extract(c.members);
        EXPECT_FALSE(x.ok);
        EXPECT_EQ(x.error, c.error);
        // A refusal must also hand back no entries, so a caller cannot pick up files that were
        // removed.
        EXPECT_TRUE(x.entries.empty());
        EXPECT_TRUE(x.filesLeft.isEmpty()) << x.filesLeft.join(' ').toStdString();
        EXPECT_TRUE(x.filesBeside.isEmpty()) << x.filesBeside.join(' ').toStdString();
    }
}

TEST(PcbZipArchive, CountsAndTotalsAtTheirLimits)
{
    std::vector<ZipMember> many;
    // kMaxZipEntries folders and one file are one entry too many. Dropping a folder lands exactly
    // on the limit, and the file stays because an archive with no fabrication member is refused
    // for that reason.
    for (int k = 0; k < kMaxZipEntries; ++k)
        many.push_back(folder(QByteArray("d" + QByteArray::number(k) + "/").constData(), 0));
    many.push_back(member("board.gbr"));
    EXPECT_EQ(extract(many).error, "The ZIP file is invalid or contains more than 1024 entries.");
    many.erase(many.begin());
    const Extraction exact = extract(many);
    EXPECT_TRUE(exact.ok) << exact.error.toStdString();

    // Folders count against the total too, so declared sizes alone reach the limits.
    const std::uint32_t cap = static_cast<std::uint32_t>(kMaxZipEntryBytes);
    EXPECT_TRUE(extract({folder("a/", cap), member("board.gbr")}).ok);
    EXPECT_EQ(extract({folder("a/", cap + 1), member("board.gbr")}).error,
              "The ZIP exceeds the extraction limit (64 MiB per file, 256 MiB total).");
    // The folders leave 100 bytes of the 256 MiB total, and the default Gerber text takes 53 of
    // them.
    EXPECT_TRUE(extract({folder("a/", cap), folder("b/", cap), folder("c/", cap),
                         folder("d/", cap - 100), member("board.gbr")})
                    .ok);
    // Four folders at 64 MiB use up the 256 MiB, so the single byte of x.gbr goes over the total
    // though every entry is within its own cap.
    EXPECT_EQ(extract({folder("a/", cap), folder("b/", cap), folder("c/", cap), folder("d/", cap),
                       member("x.gbr", "1")})
                  .error,
              "The ZIP exceeds the extraction limit (64 MiB per file, 256 MiB total).");
}

TEST(PcbZipArchive, DecodesMemberNames)
{
    // "顶层" (top layer) in GB18030 and in UTF-8, neither with the UTF-8 flag.
    const QByteArray gb = QByteArray::fromHex("b6a5b2e3") + ".gtl";
    const QByteArray utf8 = QString::fromUtf8("顶层.gbl").toUtf8();
    ZipMember a = member("");
    a.name = gb;
    ZipMember b = member("");
    b.name = utf8;
    const Extraction x = extract({a, b});
    ASSERT_TRUE(x.ok) << x.error.toStdString();
    ASSERT_EQ(x.entries.size(), 2u);
    EXPECT_EQ(x.entries[0].entryPath, QString::fromUtf8("顶层.gtl"));
    EXPECT_EQ(x.entries[1].entryPath, QString::fromUtf8("顶层.gbl"));
}

TEST(PcbZipArchive, SanitizesMemberPaths)
{
    struct Case
    {
        const char *name;
        bool ok;
        const char *path;
    };
    // "./" is accepted but leaves an empty path, so success alone does not promise a usable name.
    // Device names count up to the first dot and in folder parts too, as "con.d/x.gbr" shows, but
    // COM10 is not one of them. A refused name leaves the path empty.
    const Case cases[] = {
        {"a/./b//c.gbr", true, "a/b/c.gbr"},
        {"./", true, ""},
        {"a/../b.gbr", false, ""},
        {"a/b?.gbr", false, ""},
        {"LPT9.txt", false, ""},
        {"COM10.gbr", true, "COM10.gbr"},
        {"aux", false, ""},
        {"con.d/x.gbr", false, ""},
    };
    for (const Case &c : cases) {
        QString path;
        EXPECT_EQ(sanitizeZipEntryPath(QString::fromUtf8(c.name), path), c.ok) << c.name;
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.name;
    }
}

// A disk that fills up while a member is written stops the archive, and what was
// written of it goes again.
TEST(PcbZipArchive, OutputThatFillsUpStopsTheArchive)
{
    QTemporaryDir root;
    const QString archive = root.filePath("board.zip");
    // More than 300 KiB against a limit of 100 KiB, while small.gbr fits. The first member is
    // therefore complete when the second fails, and it has to be removed as well.
    QByteArray large = kGerber;
    while (large.size() < 300 * 1024)
        large += "X0Y0D03*\n";
    ASSERT_TRUE(fenrik::test::writeZip(archive, {member("small.gbr"), member("large.gbr", large)}));
    const QString destination = root.filePath("out");
    QDir().mkpath(destination);

    // Starts as true so that the false checked below can only come from the call.
    bool ok = true;
    std::vector<ZipExtractedEntry> entries;
    QString error;
    int nested = 0;
    QStringList texts;
    {
        // The limit covers the extraction alone. The archive holds the same large member, so it is
        // written before the limit applies.
        const fenrik::test::FileSizeLimit limit(100 * 1024);
        if (!limit.valid())
            GTEST_SKIP() << "cannot lower the file size limit";
        ok = extractPcbZipArchive(archive, destination, entries, error, nested, texts);
    }

    EXPECT_FALSE(ok);
    // The message names the member that ran out of room, which also shows that small.gbr got
    // through.
    EXPECT_EQ(error, "Cannot completely extract ZIP entry: large.gbr");
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(filesBelow(destination).isEmpty()) << filesBelow(destination).join(' ').toStdString();
}
