// The lzpack program as the file transfer starts it: exit codes, texts, files.

#include "LzpackTestData.h"

#include <support/QtPrinters.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lzpacktest;

namespace {

// Result of one lzpack run. An exitCode of -1 means the program did not end by itself, so it
// matches neither the 0 nor the 1 that the tests expect.
struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun runLzpack(const QStringList &arguments)
{
    QProcess process;
    process.start(fenrik::test::builtFile(LZPACK_PROGRAM), arguments);
    ProgramRun run;
    // False from waitForFinished covers a program that could not be started as well as one that
    // ran too long; the exit status adds crashes. The output read further down is complete because
    // the process has ended by then.
    if (!process.waitForFinished(fenrik::test::guardMs(300000)) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // kill() only sends the signal, so wait until the process is really gone before its
        // QProcess is destroyed.
        process.waitForFinished();
        run.err = "lzpack did not finish normally";
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The whole help text, compared byte for byte, so a change to the program's options or wording has
// to be repeated here.
QByteArray usageText()
{
    // "@" stands for the program path as it was started.
    return QByteArray("QuickLZ Command Line Tool\n"
                      "Usage:\n"
                      "  @ -c -i <input_file> -o <output_file> [options]\n"
                      "  @ -d -i <input_file> -o <output_file> [options]\n"
                      "\n"
                      "Options:\n"
                      "  -c, --compress    Compress mode\n"
                      "  -d, --decompress  Decompress mode\n"
                      "  -i, --input       Input file path\n"
                      "  -o, --output      Output file path\n"
                      "  --level           Compression level (1-3, default: 3)\n"
                      "  --progress-file   Progress file path (for progress monitoring)\n"
                      "  -v, --verbose     Show detailed information\n"
                      "  --json            Output results in JSON format\n"
                      "  --verify          Verify compression result\n"
                      "  -h, --help        Show this help message\n"
                      "\n"
                      "Return codes:\n"
                      "  0   Success\n"
                      "  1   Error\n"
                      "\n"
                      "Examples:\n"
                      "  @ -c -i input.bin -o output.lz --level 3 -v\n"
                      "  @ -d -i input.lz -o output.bin\n")
        .replace('@', QFile::encodeName(fenrik::test::builtFile(LZPACK_PROGRAM)));
}

QString ratioText(double ratio)
{
    return QString::number(ratio, 'g', 6);
}

// Permission bits of the file `path` names, links followed; -1 when it does not exist.
int modeOf(const QString &path)
{
    // The mask 07777 keeps the set-user-ID, set-group-ID and sticky bits along with the nine
    // permission bits, and drops the file type.
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool setMode(const QString &path, int mode)
{
    // chmod ignores the umask, so the file ends up with exactly this mode, unlike a mode given
    // when a file is created.
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

int currentUmask()
{
    // The mask can only be read by setting another one, so it is 0 for a moment and then put back.
    // It belongs to the whole process: no other thread may create files in between.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return int(mask);
}

// Gives each test a fresh temporary folder, since the test framework builds a new fixture object
// per test. The folder and all that lzpack left in it go away with m_dir.
class LzpackProgram : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running with paths that lead nowhere.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Only joins the two parts. A "./" or "real/../" in the name survives, and the tests that
    // spell one file in two ways depend on it.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Creates or replaces a file in the folder and returns its full path for use as an argument. A
    // failed write is reported, but the test goes on.
    QString write(const QString &name, const QByteArray &data) const
    {
        const QString file = path(name);
        EXPECT_TRUE(writeFile(file, data));
        return file;
    }

    // Every entry below the folder with what it holds (links not followed), to show that a run
    // wrote nothing.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> tree;
        // Hidden shows names with a leading dot, such as lzpack's temporary files. System is
        // needed for dangling links, which would otherwise be left out. Subdirectories alone does
        // not descend through links, so a linked folder is listed once, as a link.
        QDirIterator it(m_dir.path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            const QString name = QDir(m_dir.path()).relativeFilePath(entry.filePath());
            // Has to come before the isDir() test, which follows links and would report a link to
            // a folder as a folder.
            if (entry.isSymLink())
                tree[name] = "-> " + QFile::encodeName(entry.symLinkTarget());
            else
                tree[name] = entry.isDir() ? QByteArray("/") : readFile(entry.filePath());
        }
        return tree;
    }

    // Every name in the folder, hidden ones too, so leftovers show.
    QStringList entries(const QString &folder = QString()) const
    {
        // Sorted by name, so the tests can compare the result with a literal list. Unlike
        // snapshot() it neither descends into folders nor looks at contents.
        return QDir(folder.isEmpty() ? m_dir.path() : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    QTemporaryDir m_dir;
};

TEST_F(LzpackProgram, UsageErrorsPrintTheReasonAndTheUsage)
{
    // A real, readable input, so that in the cases naming it the command line is the only thing at
    // fault.
    const QString input = write("in.txt", "abc");
    struct Case
    {
        QStringList arguments;
        QByteArray error;
    };
    // Arguments are read from left to right and the first fault wins: "-c -x" reports -x although
    // both paths are lacking, and "--level 9 -h" fails before -h is reached. An empty path counts
    // as no path. A level too large for an integer gets the same text as 0 or 4.
    const Case cases[] = {
        {{}, "Must specify either -c (compress) or -d (decompress)"},
        {{"-c", "-d", "-i", input, "-o", path("b")}, "Cannot specify both -c and -d"},
        {{"-i", input, "-o", path("b")}, "Must specify either -c (compress) or -d (decompress)"},
        {{"-c", "-o", path("b")}, "Input file path is required (-i)"},
        {{"-c", "-i", "", "-o", path("b")}, "Input file path is required (-i)"},
        {{"-c", "-i", input}, "Output file path is required (-o)"},
        {{"-c", "-x"}, "Unknown option: -x"},
        {{"-c", "input.txt"}, "Unknown option: input.txt"},
        {{"-C", "-i", input, "-o", path("b")}, "Unknown option: -C"},
        {{"-c", "-i"}, "Missing input file path after -i"},
        {{"-c", "--input"}, "Missing input file path after --input"},
        {{"-c", "-i", input, "--output"}, "Missing output file path after --output"},
        {{"-c", "--level"}, "Missing compression level after --level"},
        {{"-c", "--progress-file"}, "Missing progress file path after --progress-file"},
        {{"-c", "--level", "0"}, "Compression level must be 1, 2, or 3"},
        {{"-c", "--level", "4"}, "Compression level must be 1, 2, or 3"},
        {{"-c", "--level", "x"}, "Compression level must be 1, 2, or 3"},
        {{"-c", "--level", "99999999999999999999"}, "Compression level must be 1, 2, or 3"},
        {{"--level", "9", "-h"}, "Compression level must be 1, 2, or 3"},
        // Usage errors stay plain text even when JSON was asked for.
        {{"--json", "-c", "-i", input, "-o", path("b"), "--bogus"}, "Unknown option: --bogus"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = runLzpack(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        // The reason goes to standard error and the usage to standard output, so both streams are
        // compared in full.
        EXPECT_EQ(run.err, "Error: " + c.error + "\n");
        EXPECT_EQ(run.out, usageText());
    }
    // Several cases name this output together with a valid input; none of them may have got as far
    // as creating it.
    EXPECT_FALSE(QFileInfo::exists(path("b")));
}

TEST_F(LzpackProgram, HelpPrintsTheUsageAndTouchesNothing)
{
    const QString input = write("in.txt", "abc");
    // The last two lists are complete compress commands, which -h turns into a mere help request.
    // In the last one --bogus goes unreported because reading stops at --help.
    for (const QStringList &arguments :
         {QStringList{"-h"}, QStringList{"--help"},
          QStringList{"-c", "-i", input, "-o", path("b"), "-h"},
          QStringList{"-c", "-i", input, "-o", path("b"), "--help", "--bogus"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun run = runLzpack(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, usageText());
        EXPECT_TRUE(run.err.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path("b")));
}

TEST_F(LzpackProgram, CompressesAbcToTheGoldenContainerAndBack)
{
    const QString input = write("abc.txt", "abc");
    ProgramRun run = runLzpack({"-c", "-i", input, "-o", path("abc.lz")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Compression completed successfully.\n");
    EXPECT_TRUE(run.err.isEmpty());
    // Same 18 bytes as in the container tests: stored length 12, the 12-byte packet and the
    // checksum 0x0126.
    EXPECT_EQ(readFile(path("abc.lz")).toHex(),
              hex("0000000c 4d0c03 00000080 616263 0000 0126").toHex());

    // Uses the long option names where the first run used the short ones, so both spellings are
    // exercised.
    run = runLzpack({"--decompress", "--input", path("abc.lz"), "--output", path("abc.out")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Decompression completed successfully.\n");
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_EQ(readFile(path("abc.out")), QByteArray("abc"));
}

TEST_F(LzpackProgram, JsonResultsListTheMembersInOrder)
{
    const QString input = write("abc.txt", "abc");
    const QString packed = path("abc.lz");
    ProgramRun run = runLzpack({"-c", "-i", input, "-o", packed, "--json", "-v"});
    EXPECT_EQ(run.exitCode, 0);
    // Compared as text, since a parsed object would hide the member order and the number format.
    // The ratio is packed size in percent of the original: 18 * 100 / 3 = 600. "verified" is false
    // because --verify was not given, and -v adds no plain text next to the JSON.
    EXPECT_EQ(QString::fromUtf8(run.out),
              QString("{\"success\":true,\"operation\":\"compress\",\"input\":\"%1\","
                      "\"output\":\"%2\",\"original_size\":3,\"compressed_size\":18,"
                      "\"compression_ratio\":600,\"level\":3,\"verified\":false}\n")
                  .arg(input, packed));
    EXPECT_TRUE(run.err.isEmpty());

    const QString unpacked = path("abc.out");
    run = runLzpack({"-d", "-i", packed, "-o", unpacked, "--json"});
    EXPECT_EQ(run.exitCode, 0);
    // The ratio keeps its direction when unpacking, packed against unpacked size, so it is 600
    // again. "verified" is true here without --verify.
    EXPECT_EQ(QString::fromUtf8(run.out),
              QString("{\"success\":true,\"operation\":\"decompress\",\"input\":\"%1\","
                      "\"output\":\"%2\",\"compressed_size\":18,\"decompressed_size\":3,"
                      "\"compression_ratio\":600,\"verified\":true}\n")
                  .arg(packed, unpacked));
}

TEST_F(LzpackProgram, JsonFailureIsOneLineOnStandardOutput)
{
    const QString missing = path("missing.txt");
    const ProgramRun run = runLzpack({"-c", "-i", missing, "-o", path("out.lz"), "--json", "-v"});
    EXPECT_EQ(run.exitCode, 1);
    // With --json a failed run reports on standard output and leaves standard error empty, so a
    // caller has one stream to parse. Command line errors differ: they stay plain text.
    EXPECT_EQ(
        QString::fromUtf8(run.out),
        QString("{\"success\":false,\"error\":\"Cannot open input file: %1\"}\n").arg(missing));
    EXPECT_TRUE(run.err.isEmpty());
}

TEST_F(LzpackProgram, JsonEscapesQuotesAndBackslashesInPaths)
{
    // The name on disk is say "hi"\now.txt. Its backslash stands before an n on purpose: written
    // to JSON unescaped, the pair would be read back as a line break.
    const QString input = write("say \"hi\"\\now.txt", "hello");
    const QString packed = path("tab\there.lz");
    const ProgramRun run = runLzpack({"-c", "-i", input, "-o", packed, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    // Checks the raw escapes first: a backslash before each quote, a doubled backslash and \t for
    // the tab. Parsing then shows that they lead back to the same paths.
    EXPECT_TRUE(run.out.contains("say \\\"hi\\\"\\\\now.txt"));
    EXPECT_TRUE(run.out.contains("tab\\there.lz"));
    QJsonParseError error;
    const QJsonObject result = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    EXPECT_EQ(result.value("input").toString(), input);
    EXPECT_EQ(result.value("output").toString(), packed);
}

TEST_F(LzpackProgram, VerboseResultsShowSizesRatioAndChecks)
{
    const QByteArray data = gcodeText(10000, 5);
    const QString input = write("job.nc", data);
    const QString packed = path("job.lz");
    // Level 2 rather than the default 3, so the level line shows that the argument was taken over.
    // --verify is what puts the PASSED line there.
    ProgramRun run = runLzpack({"-c", "-i", input, "-o", packed, "-v", "--level", "2", "--verify"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const qint64 packedSize = QFileInfo(packed).size();
    // In "%4%" the first part is the placeholder and the last character a literal percent sign.
    // The packed size comes from the file on disk, so the printed size and ratio are checked
    // against what was really written.
    EXPECT_EQ(QString::fromUtf8(run.out), QString("Compression completed successfully.\n"
                                                  "Input file:    %1\n"
                                                  "Output file:   %2\n"
                                                  "Original size: 10000 bytes\n"
                                                  "Compressed size: %3 bytes\n"
                                                  "Compression ratio: %4%\n"
                                                  "Compression level: 2\n"
                                                  "Verification:  PASSED\n")
                                              .arg(input, packed)
                                              .arg(packedSize)
                                              .arg(ratioText(packedSize * 100.0 / 10000)));

    const QString unpacked = path("job.out");
    run = runLzpack({"-d", "-i", packed, "-o", unpacked, "--verbose"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Unpacking prints a checksum line without being asked for it, and no level, as the container
    // tests show no level among the block fields.
    EXPECT_EQ(QString::fromUtf8(run.out), QString("Decompression completed successfully.\n"
                                                  "Input file:      %1\n"
                                                  "Output file:     %2\n"
                                                  "Compressed size: %3 bytes\n"
                                                  "Decompressed size: 10000 bytes\n"
                                                  "Compression ratio: %4%\n"
                                                  "Checksum:       PASSED\n")
                                              .arg(packed, unpacked)
                                              .arg(packedSize)
                                              .arg(ratioText(packedSize * 100.0 / 10000)));
    EXPECT_EQ(readFile(unpacked), data);
}

TEST_F(LzpackProgram, LevelsAreRecordedButGiveIdenticalContainers)
{
    const QString input = write("job.nc", gcodeText(9000, 8));
    // Only the leading number of the argument counts: "2abc" is level 2, and " +3" with a space
    // and a sign is level 3.
    const struct
    {
        const char *argument;
        int level;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"2abc", 2}, {" +3", 3}};
    QByteArray first;
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        // A new output name per round, so a run that wrote nothing could not pass with the
        // container of the round before.
        const QString packed = path(QString("job%1.lz").arg(index++));
        const ProgramRun run =
            runLzpack({"-c", "-i", input, "-o", packed, "--level", c.argument, "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
        const QJsonObject result = QJsonDocument::fromJson(run.out).object();
        EXPECT_EQ(result.value("level").toInt(), c.level);
        const QByteArray container = readFile(packed);
        if (first.isEmpty())
            first = container;
        // The first round compares its container with itself; from the second on this shows that
        // the level changes the reported number but no byte of the output.
        EXPECT_EQ(container, first);
    }
}

TEST_F(LzpackProgram, EmptyFileGivesTheTwoByteContainer)
{
    const QString input = write("empty.nc", QByteArray());
    const QString packed = path("empty.lz");
    const QString progress = path("progress.txt");
    ProgramRun run =
        runLzpack({"-c", "-i", input, "-o", packed, "--json", "--progress-file", progress});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(readFile(packed).toHex(), QByteArray("0000"));
    QJsonObject result = QJsonDocument::fromJson(run.out).object();
    // The default of -1 makes an absent member fail; a plain toInt() would return 0 and look like
    // the right answer.
    EXPECT_EQ(result.value("original_size").toInt(-1), 0);
    EXPECT_EQ(result.value("compressed_size").toInt(-1), 2);
    // With an original size of 0 the ratio has no value, and 0 is printed instead of a division by
    // zero. The comma in the pattern rules out numbers such as 0.5.
    EXPECT_EQ(run.out.contains("\"compression_ratio\":0,"), true);
    // There is no block to report on, yet the file must still reach its end value, or a reader
    // waiting for 100 would wait forever.
    EXPECT_EQ(readFile(progress), QByteArray("100.00"));

    const QString unpacked = path("empty.out");
    run = runLzpack({"-d", "-i", packed, "-o", unpacked, "--json"});
    ASSERT_EQ(run.exitCode, 0);
    result = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(result.value("decompressed_size").toInt(-1), 0);
    EXPECT_EQ(run.out.contains("\"compression_ratio\":0,"), true);
    // Needed beside the size check, because QFileInfo gives size 0 for a file that does not exist
    // too.
    EXPECT_TRUE(QFileInfo::exists(unpacked));
    EXPECT_EQ(QFileInfo(unpacked).size(), 0);
}

TEST_F(LzpackProgram, ProgressFileEndsAtOneHundred)
{
    // 50000 bytes are 13 chunks, twelve full ones and one of 848 bytes. The file must hold just
    // the last value afterwards, not a list of all the steps.
    const QByteArray data = gcodeText(50000, 2);
    const QString input = write("job.nc", data);
    const QString progress = path("progress.txt");
    ProgramRun run =
        runLzpack({"-c", "-i", input, "-o", path("job.lz"), "--progress-file", progress});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(readFile(progress), QByteArray("100.00"));

    // Without this the value left by the compress run would satisfy the check on the decompress
    // run.
    QFile::remove(progress);
    run =
        runLzpack({"-d", "-i", path("job.lz"), "-o", path("job.out"), "--progress-file", progress});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(readFile(progress), QByteArray("100.00"));
    EXPECT_EQ(readFile(path("job.out")), data);
}

TEST_F(LzpackProgram, RefusesAProgressFileThatIsTheInputOrTheOutput)
{
    const QByteArray data = gcodeText(9000, 4);
    const QString input = write("job.nc", data);
    // A valid container, so the -d cases below would succeed if the progress file were not
    // refused.
    const QString packed = write("job.lz", containerOf(data));
    const QString earlier = write("earlier.out", "an earlier upload");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    ASSERT_TRUE(QFile::link(path("real"), path("linked")));
    ASSERT_TRUE(QFile::link(input, path("input.link")));
    // Points to new.lz, which does not exist yet. A run that opened this link for its progress
    // would create the very file it is about to write as output.
    ASSERT_TRUE(QFile::link(path("new.lz"), path("pending.link")));
    // Hard links share the file but have unrelated paths, so resolving links and comparing names
    // cannot find them; the files themselves have to be compared.
    for (const char *name : {"job.lz", "earlier.out"}) {
        const QString link = path(QString(name) + ".hard");
        ASSERT_EQ(
            ::link(QFile::encodeName(path(name)).constData(), QFile::encodeName(link).constData()),
            0);
    }
    const QMap<QString, QByteArray> before = snapshot();

    struct Case
    {
        const char *what;
        QStringList arguments;
        QString progress;
        QString error;
    };
    const QString isInput = "Progress file and input are the same file: ";
    const QString isOutput = "Progress file and output are the same file: ";
    // Where the output is new there is no file to compare yet. "real/new.lz" and "linked/new.lz"
    // can then be matched only through their folder, and pending.link only through the target it
    // names.
    const Case cases[] = {
        {"input by name", {"-c", "-i", input, "-o", path("new.lz")}, input, isInput},
        {"input by link", {"-c", "-i", input, "-o", path("new.lz")}, path("input.link"), isInput},
        {"input by hard link",
         {"-d", "-i", packed, "-o", path("new.out")},
         path("job.lz.hard"),
         isInput},
        {"output spelt apart",
         {"-d", "-i", packed, "-o", earlier},
         path("./earlier.out"),
         isOutput},
        {"output by hard link",
         {"-d", "-i", packed, "-o", earlier},
         path("earlier.out.hard"),
         isOutput},
        {"new output behind a linked folder",
         {"-c", "-i", input, "-o", path("real/new.lz")},
         path("linked/new.lz"),
         isOutput},
        {"new output through a linked folder",
         {"-c", "-i", input, "-o", path("linked/new.lz")},
         path("real/../real/new.lz"),
         isOutput},
        {"new output by a dangling link",
         {"-c", "-i", input, "-o", path("new.lz")},
         path("pending.link"),
         isOutput},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runLzpack(c.arguments + QStringList{"--progress-file", c.progress});
        EXPECT_EQ(run.exitCode, 1);
        // The message ends with the progress path as it was typed, not with the resolved one.
        EXPECT_EQ(QString::fromUtf8(run.err), "Error: " + c.error + c.progress + "\n");
        EXPECT_TRUE(run.out.isEmpty());
        // Covers contents as well as names, so a progress value written into the input or the
        // earlier output shows up. It also guarantees that the next case starts from the same
        // folder.
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(LzpackProgram, UnwritableProgressFileIsSkippedSilently)
{
    // The progress file's folder does not exist, so it cannot be created. Progress is only a side
    // product: the run still succeeds and says nothing about it.
    const QString input = write("job.nc", gcodeText(9000, 2));
    const ProgramRun run = runLzpack({"-c", "-i", input, "-o", path("job.lz"), "--progress-file",
                                      path("no/such/folder/progress.txt")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Compression completed successfully.\n");
    EXPECT_TRUE(run.err.isEmpty());
}

TEST_F(LzpackProgram, VerifyPassesAndLeavesNoScratchFile)
{
    const QString input = write("job.nc", gcodeText(20000, 6) + QByteArray(20000, '\0'));
    const QString packed = path("job.lz");
    const ProgramRun run = runLzpack({"-c", "-i", input, "-o", packed, "--verify", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(run.out).object().value("verified").toBool());
    // The exact list of two names shows that whatever --verify wrote for its check is gone again.
    EXPECT_EQ(entries(), (QStringList{"job.lz", "job.nc"}));
}

TEST_F(LzpackProgram, VerifyLeavesFilesNamedLikeItsScratchFileAlone)
{
    const QByteArray data = gcodeText(5000, 6);
    // The name a scratch file beside job.lz might have. The cases occupy it with a file, a folder
    // and the input itself; verification must work in each and leave it untouched.
    const QString taken = path("job.lz.verify");
    enum class Taken
    {
        File,
        Folder,
        Input
    };
    const struct
    {
        const char *what;
        Taken by;
    } cases[] = {{"a file of the user's", Taken::File},
                 {"a folder", Taken::Folder},
                 {"the input", Taken::Input}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the round before put there: the first call removes a folder and does nothing
        // to a file, the second the other way round.
        QDir(taken).removeRecursively();
        QFile::remove(taken);
        if (c.by == Taken::Folder)
            ASSERT_TRUE(QDir(m_dir.path()).mkdir("job.lz.verify"));
        else
            write("job.lz.verify", c.by == Taken::Input ? data : QByteArray("the user's"));
        // In the last case the occupied name is itself the input, so overwriting or deleting it
        // would destroy the user's data.
        const QString input = c.by == Taken::Input ? taken : write("job.nc", data);
        const QMap<QString, QByteArray> before = snapshot();

        const ProgramRun run = runLzpack({"-c", "-i", input, "-o", path("job.lz"), "--verify"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(readFile(path("job.lz")), containerOf(data));
        QMap<QString, QByteArray> after = snapshot();
        // job.lz is the one permitted difference. With it taken out, the folder must equal the
        // snapshot from before the run, contents included.
        after.remove("job.lz");
        EXPECT_EQ(after, before);
        // Otherwise the next round's "before" would contain job.lz, while it is taken out of
        // "after", and the two could not match.
        QFile::remove(path("job.lz"));
    }
}

TEST_F(LzpackProgram, DamagedContainersFailWithTheirReason)
{
    const QByteArray data = gcodeText(10000, 33);
    const QByteArray good = containerOf(data);
    const int secondBlock = 4 + int(blocksOf(good).at(0).storedLength);
    QByteArray flipped = good;
    // The second-last byte is the high byte of the checksum, so this changes the sum by 0x1000.
    flipped[good.size() - 2] = char(flipped[good.size() - 2] ^ 0x10);
    QByteArray disagreeing = good;
    // The low byte of the second packet's size, behind the 4 length bytes and the flag. The stored
    // length no longer agrees with it.
    disagreeing[secondBlock + 4 + 1] = char(disagreeing[secondBlock + 4 + 1] ^ 0x01);

    struct Case
    {
        const char *what;
        QByteArray container;
        QByteArray error;
    };
    // In the cases that damage the second block or the checksum, good data has been decoded before
    // the fault. Those show best that no partial output is kept.
    const Case cases[] = {
        {"checksum flipped", flipped, "Decompression failed - checksum mismatch"},
        {"cut mid-block", good.left(secondBlock + 200), "Failed to read compressed block"},
        {"header sizes disagree", disagreeing, "Invalid compressed block header"},
        {"match offset before the start",
         singleBlockContainer(hex("4d100e 08000080 616161 1201 61616161"), QByteArray(14, 'a')),
         "Failed to decompress block - decompressed size is 0"},
        {"match length past the end",
         singleBlockContainer(hex("4d110e 08000080 616161 03fe0100 616161"), QByteArray(14, 'a')),
         "Failed to decompress block - decompressed size is 0"},
        {"empty file", QByteArray(), "Failed to read checksum"},
        {"one byte", QByteArray(1, '\x7f'), "Failed to read checksum"},
    };
    const QByteArray earlier = "an earlier upload";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString packed = write("damaged.lz", c.container);
        const QString unpacked = path("damaged.out");
        ProgramRun run = runLzpack({"-d", "-i", packed, "-o", unpacked});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "Error: " + c.error + "\n");
        EXPECT_TRUE(run.out.isEmpty());
        // Nothing is left of a failed run, not even the blocks decoded before the fault.
        EXPECT_EQ(entries(), QStringList{"damaged.lz"});

        // A file already there is not truncated before the container proves good.
        write("damaged.out", earlier);
        ASSERT_TRUE(setMode(unpacked, 0640));
        run = runLzpack({"-d", "-i", packed, "-o", unpacked});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "Error: " + c.error + "\n");
        EXPECT_EQ(readFile(unpacked), earlier);
        // Together with the content this shows that the old file was not replaced by a copy or had
        // its permissions changed by the failed run.
        EXPECT_EQ(modeOf(unpacked), 0640);
        EXPECT_EQ(entries(), (QStringList{"damaged.lz", "damaged.out"}));
        // The next case starts with a run that expects no output file to be there.
        QFile::remove(unpacked);
    }
}

TEST_F(LzpackProgram, FailedCompressionLeavesTheExistingOutput)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    // A real container, so the output that must survive is a plausible earlier result and not just
    // some text.
    const QByteArray earlier = containerOf("an earlier upload");
    const QString packed = write("job.lz", earlier);
    // Opening a folder works, reading it does not: the run fails after the output was opened.
    const ProgramRun run = runLzpack({"-c", "-i", path("folder"), "-o", packed});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.err),
              "Error: Cannot read input file: " + path("folder") + "\n");
    EXPECT_EQ(readFile(packed), earlier);
    EXPECT_EQ(entries(), (QStringList{"folder", "job.lz"}));
}

TEST_F(LzpackProgram, OutputsGetTheModeOfTheFileTheyReplace)
{
    const QByteArray data = gcodeText(9000, 3);
    const QString input = write("job.nc", data);
    const QString packed = path("job.lz");
    ProgramRun run = runLzpack({"-c", "-i", input, "-o", packed});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A new file gets the mode any program would create it with.
    EXPECT_EQ(modeOf(packed), 0666 & ~currentUmask());

    struct Case
    {
        const char *what;
        QStringList arguments;
        QString target;
        QByteArray content;
    };
    const QString unpacked = write("job.out", "old");
    ASSERT_TRUE(QFile::link(unpacked, path("link.out")));
    // The order matters: the first case ends with a valid container in packed, which the two
    // decompress cases then use as their input.
    const Case cases[] = {
        {"compressed", {"-c", "-i", input, "-o", packed, "--verify"}, packed, containerOf(data)},
        {"decompressed", {"-d", "-i", packed, "-o", unpacked}, unpacked, data},
        // The link stays a link; the file it names gets the output.
        {"through a link", {"-d", "-i", packed, "-o", path("link.out")}, unpacked, data},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Puts content there that differs from the expected result, so a run that left the target
        // alone would fail. For the link case the target is the file behind the link.
        write(QFileInfo(c.target).fileName(), "old");
        // Two modes that differ from both the usual 0644 of a new file and the 0600 of the
        // temporary one, so neither default can pass for a copied mode.
        for (const int mode : {0604, 0640}) {
            ASSERT_TRUE(setMode(c.target, mode));
            run = runLzpack(c.arguments);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(readFile(c.target), c.content);
            EXPECT_EQ(modeOf(c.target), mode);
        }
    }
    EXPECT_TRUE(QFileInfo(path("link.out")).isSymLink());
    // No temporary file is left beside the targets after six runs.
    EXPECT_EQ(entries(), (QStringList{"job.lz", "job.nc", "job.out", "link.out"}));
}

TEST_F(LzpackProgram, WritesBesideTheTargetUntilTheRunSucceeds)
{
    // A FIFO lets the test hold lzpack in the middle of a run: it blocks on reading until data
    // comes, and the folder can be looked at in that state.
    const QString fifo = path("input.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Held open for reading and writing, so neither side waits for the other to open; not
    // inherited, so closing it ends lzpack's input.
    const int feed = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    const QByteArray earlier = containerOf("an earlier upload");
    const QString packed = write("job.lz", earlier);
    ASSERT_TRUE(setMode(packed, 0644));

    QProcess process;
    process.start(fenrik::test::builtFile(LZPACK_PROGRAM), {"-c", "-i", fifo, "-o", packed});
    // lzpack now waits for input with its output open.
    QString temporary;
    const bool opened = fenrik::test::waitUntil([&] {
        // The temporary file sits in the target's own folder, named after it with a leading dot
        // and a further part, as in ".job.lz." plus some characters.
        const QStringList names = entries().filter(QRegularExpression("^\\.job\\.lz\\..+$"));
        // value(0) gives an empty string while the list is still empty, where at(0) would be out
        // of range.
        temporary = names.value(0);
        return names.size() == 1;
    });
    // Not an ASSERT: leaving the test here would skip the write and close below, with lzpack still
    // waiting for its input.
    EXPECT_TRUE(opened) << entries().join(' ').toStdString();
    if (opened) {
        // The unfinished file is readable by its owner alone, although the target has 0644; that
        // mode appears only on the finished output.
        EXPECT_EQ(modeOf(path(temporary)), 0600);
        EXPECT_EQ(readFile(packed), earlier);
    }

    const QByteArray data = gcodeText(20000, 9);
    // One call has to take all 20000 bytes, as the descriptor does not block. They fit the usual
    // Linux pipe buffer of 64 KiB even before lzpack reads. Closing the last writer then gives
    // lzpack its end of file.
    EXPECT_EQ(::write(feed, data.constData(), size_t(data.size())), data.size());
    ::close(feed);
    ASSERT_TRUE(process.waitForFinished(fenrik::test::guardMs(300000)));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(readFile(packed), containerOf(data));
    EXPECT_EQ(modeOf(packed), 0644);
    EXPECT_EQ(entries(), (QStringList{"input.fifo", "job.lz"}));
}

TEST_F(LzpackProgram, RepetitiveDataDecompresses)
{
    // 1048576 zeros fill exactly 256 chunks. The next chunk mixes 3000 bytes of text with the
    // first 1096 of the 'G' run, so a repetitive stretch also begins in the middle of a chunk.
    const QByteArray data = QByteArray(1 << 20, '\0') + gcodeText(3000, 1) + QByteArray(9000, 'G');
    const QString input = write("zeros.bin", data);
    ProgramRun run = runLzpack({"-c", "-i", input, "-o", path("zeros.lz"), "--verify"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = runLzpack({"-d", "-i", path("zeros.lz"), "-o", path("zeros.out")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(path("zeros.out")), data);
}

TEST_F(LzpackProgram, BlockOverOneChunkIsRefused)
{
    // A well-formed stored packet of 5000 bytes (packet size 5009).
    const QByteArray packet = hex("4e 91130000 88130000") + QByteArray(5000, 'q');
    const QString packed = write("big.lz", singleBlockContainer(packet, QByteArray(5000, 'q')));
    const ProgramRun run = runLzpack({"-d", "-i", packed, "-o", path("big.out")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error: Decompressed size exceeds buffer capacity\n");
}

TEST_F(LzpackProgram, FullDiskFailsTheRun)
{
    // On Linux every write to this device fails with "no space left", which gives a full disk
    // without filling one. Other systems may not have it.
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Large enough that writing fails while the run is still going on, in contrast to the 3-byte
    // output below.
    const QString input = write("job.nc", gcodeText(300000, 4));
    ProgramRun run = runLzpack({"-c", "-i", input, "-o", "/dev/full"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error: Cannot write output file: /dev/full\n");
    EXPECT_TRUE(run.out.isEmpty());

    // Small outputs sit in the write buffer until the file is closed.
    write("abc.lz", hex("0000000c 4d0c03 00000080 616263 0000 0126"));
    // A run that ignored the result of closing the file would report success here. The reason must
    // also arrive as JSON when that was asked for.
    run = runLzpack({"-d", "-i", path("abc.lz"), "-o", "/dev/full", "--json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "{\"success\":false,\"error\":\"Cannot write output file: /dev/full\"}\n");
}

TEST_F(LzpackProgram, FilesThatCannotBeOpenedOrReadFailTheRun)
{
    const QString input = write("job.nc", "G1 X1\n");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    struct Case
    {
        QStringList arguments;
        QString error;
    };
    // A path that does not exist fails on opening, for input and output alike. The folder can be
    // opened and fails on the first read, which has its own text.
    const Case cases[] = {
        {{"-c", "-i", path("missing"), "-o", path("x.lz")},
         "Cannot open input file: " + path("missing")},
        {{"-d", "-i", path("missing"), "-o", path("x.out")},
         "Cannot open input file: " + path("missing")},
        {{"-c", "-i", input, "-o", path("no/folder/x.lz")},
         "Cannot open output file: " + path("no/folder/x.lz")},
        {{"-c", "-i", path("folder"), "-o", path("x.lz")},
         "Cannot read input file: " + path("folder")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = runLzpack(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(run.err), "Error: " + c.error + "\n");
    }
}

TEST_F(LzpackProgram, RefusesToOverwriteItsInput)
{
    const QByteArray data = gcodeText(5000, 6);
    const QString input = write("job.nc", data);
    // Names job.nc with an extra "./", so comparing the two paths as text would not reveal that
    // they are one file.
    const QString sameFile = m_dir.path() + "/./job.nc";
    // For -d the input is no container at all. The reason must still be the shared file, which
    // shows that this check comes before any decoding.
    for (const char *mode : {"-c", "-d"}) {
        SCOPED_TRACE(mode);
        const ProgramRun run = runLzpack({mode, "-i", input, "-o", sameFile});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(run.err),
                  "Error: Input and output are the same file: " + sameFile + "\n");
        EXPECT_EQ(readFile(input), data);
    }
}

TEST_F(LzpackProgram, ReportsSizesPastTwoGibibytes)
{
    // A sparse file: zeros cost no disk and compress well, so only the size is large.
    const qint64 size = (qint64(1) << 31) + 4097;
    const QString input = path("huge.bin");
    {
        // The block around it closes the file before lzpack reads it.
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (!file.resize(size))
            GTEST_SKIP() << "cannot create a sparse 2 GiB file here";
    }
    const QString packed = path("huge.lz");
    const ProgramRun run = runLzpack({"-c", "-i", input, "-o", packed, "--json"});
    // Done before the assertion, so the huge file does not stay around while a failed run is
    // reported.
    QFile::remove(input);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(run.out).object();
    // toInt() would fall back to its default for a number this large; the 64-bit conversion keeps
    // it exact.
    EXPECT_EQ(result.value("original_size").toVariant().toLongLong(), size);
    EXPECT_EQ(result.value("compressed_size").toVariant().toLongLong(), QFileInfo(packed).size());
    // Zeros add nothing to the byte sum, however many there are. Reading just the container keeps
    // the 2 GiB out of memory.
    EXPECT_EQ(readFile(packed).right(2).toHex(), QByteArray("0000"));
}

} // namespace
