/*
 * Runs QuickLZProcess against the real packing tool for a round trip, and against small shell
 * scripts where a test needs a certain exit code, progress reading or stall. Time comes from a
 * manual clock that a timer moves on while events are processed, so time-outs of minutes pass
 * quickly. Tests steer that clock through step and holdAt, often from the progress signal in the
 * middle of a blocking call. After each test the private temporary folder must hold no file, which
 * checks the clean-up of the progress file on every path, failed and cancelled runs included.
 */
#include "ManualLinkClock.h"

#include <machine/internal/QuickLZProcess.h>

#include <support/CaseName.h>
#include <support/ScopedEnvironment.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using fenrik::test::ManualLinkClock;

// A stand-in for the tool: a shell script that records its arguments beside itself, finds its
// progress file and then runs `body`.
QString writeFakeTool(const QString &dir, const QByteArray &body)
{
    const QString path = QDir(dir).filePath(QStringLiteral("fake-lzpack"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The argument record is emptied at the start of a run, so it describes the latest run. The
    // loop remembers the previous argument, and when that was --progress-file the present one is
    // kept in $prog for the body to use.
    file.write("#!/bin/sh\n"
               "out=\"$0.args\"; : > \"$out\"; prog=''; prev=''\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\";\n"
               "  [ \"$prev\" = --progress-file ] && prog=\"$a\"; prev=\"$a\"; done\n");
    file.write(body + "\n");
    // Closed before it is run: the text must be on disk, and Linux refuses to execute a file that
    // is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList recordedArguments(const QString &tool)
{
    QFile file(tool + QStringLiteral(".args"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One argument per line, so a path with a space stays one entry. Empty arguments are dropped,
    // and a tool that never ran gives an empty list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The process on a manual clock that a real timer moves on by `step` ms every millisecond,
// so that the tool's own pace decides nothing but the speed of the test. The temporary
// folder is one of the test's own, so that every file left behind shows.
class QuickLZProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tempDir.isValid());
        ASSERT_TRUE(workDir.isValid());
        // Set before any run starts, so that the progress file is created in the folder TearDown
        // inspects.
        env.set("TMPDIR", QFile::encodeName(tempDir.path()));
        lz = std::make_unique<QuickLZProcess>(&clock);
        lz->setProgramPath(fenrik::test::builtFile(FENRIK_LZPACK));
        QObject::connect(lz.get(), &QuickLZProcess::progress, &context,
                         [this](int p) { reports.append(p); });
        // Advances by step but stops exactly at holdAt. With step 1000, now 299500 and holdAt
        // 300100, a full step would overshoot, so the clock moves by 600 and then stands still.
        QObject::connect(&driver, &QTimer::timeout, &context, [this] {
            const qint64 now = clock.nowMs();
            if (holdAt < 0 || now + step <= holdAt)
                clock.advance(step);
            else if (now < holdAt)
                clock.advance(holdAt - now);
        });
        // The timer fires only while events are processed, so the clock moves during a blocking
        // call because that call keeps handling events as it waits.
        driver.start(1);
    }

    void TearDown() override
    {
        driver.stop();
        // Destroyed before the folder is checked, so that files released by the destructor do not
        // count as left behind.
        lz.reset();
        EXPECT_TRUE(QDir(tempDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(tempDir.path()).entryList(QDir::Files).join(' ').toStdString();
    }

    QString work(const char *name) const { return QDir(workDir.path()).filePath(name); }

    // Returns void because ASSERT_TRUE needs it. A failed assertion leaves this helper but does
    // not end the calling test.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    fenrik::test::ScopedEnvironment env;
    QTemporaryDir tempDir;
    QTemporaryDir workDir;
    ManualLinkClock clock;
    QObject context;
    QTimer driver;
    // Slow enough that a tool on a loaded machine still writes before a long time-out.
    qint64 step = 10;
    // Once set, time goes no further than this: what must happen by then has to happen
    // without more time.
    qint64 holdAt = -1;
    QList<int> reports;
    // Declared after the clock it points to, so it is destroyed before that clock.
    std::unique_ptr<QuickLZProcess> lz;
};

TEST_F(QuickLZProcessTest, CompressesAndDecompressesWithTheRealTool)
{
    // X repeats every 97 lines and Y every 13, so the text repeats after 1261 lines. That makes it
    // certain to shrink, as the size check below expects.
    QByteArray gcode;
    for (int i = 0; i < 20000; ++i)
        gcode += "G1 X" + QByteArray::number(i % 97) + " Y" + QByteArray::number(i % 13) + "\n";
    write(work("in.nc"), gcode);

    ASSERT_TRUE(lz->compressFile(work("in.nc"), work("in.lz"), 3, 300000))
        << lz->lastError().toStdString();
    EXPECT_EQ(lz->status(), QuickLZProcess::Completed);
    // Status keeps the result of the last run, while the current operation goes back to none.
    EXPECT_EQ(lz->currentOperation(), QuickLZProcess::NoOperation);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), 100);
    EXPECT_LT(QFileInfo(work("in.lz")).size(), gcode.size());

    ASSERT_TRUE(lz->decompressFile(work("in.lz"), work("out.nc"), 300000));
    EXPECT_EQ(read(work("out.nc")), gcode);
}

TEST_F(QuickLZProcessTest, PassesEachArgumentApartAndTheLevelWithinOneToThree)
{
    const QString tool = writeFakeTool(workDir.path(), "exit 0");
    lz->setProgramPath(tool);
    // Levels outside the range are moved to the nearest end instead of being refused: 0 is passed
    // as 1 and 7 as 3, while 2 stays as it is.
    const struct
    {
        int level;
        const char *passed;
    } cases[] = {{0, "1"}, {7, "3"}, {2, "2"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(lz->compressFile(work("a b.nc"), work("a b.lz"), c.level, 300000));
        const QStringList args = recordedArguments(tool);
        // Nine entries although both paths contain a space: had the command line been split at
        // spaces, there would be more.
        ASSERT_EQ(args.size(), 9) << args.join('|').toStdString();
        EXPECT_EQ(args.mid(0, 7), (QStringList{"-c", "-i", work("a b.nc"), "-o", work("a b.lz"),
                                               "--level", QString::fromLatin1(c.passed)}));
        EXPECT_EQ(args.at(7), "--progress-file");
        EXPECT_TRUE(QFileInfo(args.at(8)).fileName().startsWith("fenrik-quicklz-progress-"));
        EXPECT_EQ(QFileInfo(args.at(8)).absolutePath(), QDir(tempDir.path()).absolutePath());
    }
    ASSERT_TRUE(lz->decompressFile(work("x.lz"), work("x.nc"), 300000));
    EXPECT_EQ(recordedArguments(tool).mid(0, 5),
              (QStringList{"-d", "-i", work("x.lz"), "-o", work("x.nc")}));
}

TEST_F(QuickLZProcessTest, ToolFailureReportsItsStandardError)
{
    // The real tool is used here, and its own message on standard error must come through as the
    // last error.
    EXPECT_FALSE(lz->decompressFile(work("missing.lz"), work("out.nc"), 300000));
    EXPECT_TRUE(lz->lastError().startsWith("Error: ")) << lz->lastError().toStdString();
    EXPECT_EQ(lz->status(), QuickLZProcess::Failed);
    EXPECT_FALSE(QFile::exists(work("out.nc")));

    // A tool that fails without a word leaves nothing to quote, so the exit code is reported
    // instead.
    lz->setProgramPath(writeFakeTool(workDir.path(), "exit 3"));
    EXPECT_FALSE(lz->decompressFile(work("a"), work("b"), 300000));
    EXPECT_EQ(lz->lastError(), "Process exited with code 3");

    lz->setProgramPath(work("no-such-tool"));
    EXPECT_FALSE(lz->decompressFile(work("a"), work("b"), 300000));
#ifdef Q_OS_WIN
    EXPECT_EQ(lz->lastError(), "Failed to start lzpack.exe. Please check the path.");
#else
    EXPECT_EQ(lz->lastError(), "Failed to start lzpack. Please check the path.");
#endif
}

TEST_F(QuickLZProcessTest, CancelEndsTheRunWithinOnePollInterval)
{
    // exec replaces the shell with sleep, so ending the process ends the sleeper itself and no
    // child is left running for a minute.
    lz->setProgramPath(writeFakeTool(workDir.path(), "printf 12.00 > \"$prog\"; exec sleep 60"));
    bool cancel = false;
    qint64 cancelledAt = -1;
    qint64 finishedAt = -1;
    QObject::connect(lz.get(), &QuickLZProcess::progress, &context, [&](int p) {
        if (p == 12 && !cancel) {
            cancel = true;
            cancelledAt = clock.nowMs();
            // Freezes time one poll interval after the cancel. A run that needed longer to notice
            // it would wait for time that never comes.
            holdAt = cancelledAt + QuickLZProcess::kPollMs;
        }
    });
    QObject::connect(lz.get(), &QuickLZProcess::operationFinished, &context,
                     [&](bool) { finishedAt = clock.nowMs(); });
    EXPECT_FALSE(lz->compressFile(work("a"), work("b"), 3, 300000, [&] { return cancel; }));
    EXPECT_EQ(lz->lastError(), "Compression canceled.");
    // Proves that the reading of 12 arrived and the cancel was set during the run; otherwise the
    // difference below would be taken from -1.
    ASSERT_GE(cancelledAt, 0);
    EXPECT_LE(finishedAt - cancelledAt, QuickLZProcess::kPollMs);
}

TEST_F(QuickLZProcessTest, CancelBeforeTheStartNeverRunsTheTool)
{
    const QString tool = writeFakeTool(workDir.path(), "exit 0");
    lz->setProgramPath(tool);
    QSignalSpy started(lz.get(), &QuickLZProcess::operationStarted);
    QSignalSpy finished(lz.get(), &QuickLZProcess::operationFinished);
    QSignalSpy errors(lz.get(), &QuickLZProcess::errorOccurred);
    // The callback asks for a cancel from the first time it is consulted. The run still raises a
    // started and a finished signal, the latter with false, but no error, and the missing argument
    // record shows that the script was not executed.
    EXPECT_FALSE(lz->compressFile(work("a"), work("b"), 3, 300000, [] { return true; }));
    EXPECT_EQ(lz->lastError(), "Compression canceled.");
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(QFile::exists(tool + ".args"));
}

struct StallCase
{
    const char *name;
    const char *tool;
    // Zero means that the caller sets no time-out; the default stall limit then ends the run.
    int timeoutMs;
    qint64 limitMs; // how long the run may stand still before it is ended
};

class QuickLZStall : public QuickLZProcessTest, public ::testing::WithParamInterface<StallCase>
{
};

TEST_P(QuickLZStall, StalledToolIsKilledOnceTheTimeOutHasPassed)
{
    const StallCase &c = GetParam();
    lz->setProgramPath(writeFakeTool(workDir.path(), c.tool));
    // Small steps until the tool has had its say, then large ones.
    const qint64 start = clock.nowMs();
    qint64 quietSince = -1;
    QObject::connect(lz.get(), &QuickLZProcess::progress, &context, [&](int p) {
        if (p == 12 && quietSince < 0) {
            quietSince = clock.nowMs();
            // Time may go one poll interval past the limit and no further. The run has to end
            // within that span, since the clock then stands still.
            holdAt = quietSince + c.limitMs + QuickLZProcess::kPollMs;
            step = 1000;
        }
    });
    // A script that writes a reading needs real time to start, so the clock stays slow until the
    // progress signal above speeds it up. A silent script gives no such sign, so its limit is
    // counted from the start and time runs fast at once.
    if (QByteArray(c.tool).contains("printf")) {
        // Wait for the reading before time runs fast.
        step = 10;
    } else {
        holdAt = start + c.limitMs + QuickLZProcess::kPollMs;
        step = 1000;
    }
    EXPECT_FALSE(lz->compressFile(work("a"), work("b"), 3, c.timeoutMs));
    EXPECT_EQ(lz->lastError(), "Operation timed out - no progress");
    // Standstill is counted from the first reading if there was one, otherwise from the start of
    // the run.
    const qint64 stoodStill = clock.nowMs() - (quietSince >= 0 ? quietSince : start);
    // Guards against ending too early; ending too late is ruled out by holdAt.
    EXPECT_GT(stoodStill, c.limitMs);
}

// The first case uses the caller's limit of 300000 ms. The other two pass 0 and must end at
// kDefaultStallMs, once after a reading and once without any.
INSTANTIATE_TEST_SUITE_P(
    Tools, QuickLZStall,
    ::testing::Values(StallCase{"ReadingThatNeverChanges",
                                "printf 12.00 > \"$prog\"; exec sleep 60", 300000, 300000},
                      StallCase{"NoTimeOutStillEndsAStalledReading",
                                "printf 12.00 > \"$prog\"; exec sleep 60", 0,
                                QuickLZProcess::kDefaultStallMs},
                      // Without any reading and without a time-out the wait would never end.
                      StallCase{"NoTimeOutStillEndsASilentTool", "exec sleep 60", 0,
                                QuickLZProcess::kDefaultStallMs}),
    [](const ::testing::TestParamInfo<StallCase> &param) {
        return fenrik::test::caseName(param.param.name);
    });

TEST_F(QuickLZProcessTest, SecondRunIsRefusedWhileOneRuns)
{
    // The sleep keeps the tool alive after it has written 50, so that the reading is picked up
    // while the run is still going.
    lz->setProgramPath(writeFakeTool(workDir.path(), "printf 50.00 > \"$prog\"; sleep 1"));
    bool refused = false;
    QSignalSpy errors(lz.get(), &QuickLZProcess::errorOccurred);
    QObject::connect(lz.get(), &QuickLZProcess::progress, &context, [&](int p) {
        // The second run is started from inside the first one's progress signal, on the same
        // thread. It must return false at once, and the outer run must still succeed.
        if (p == 50 && !refused)
            refused = !lz->decompressFile(work("c"), work("d"), 300000);
    });
    step = 10;
    EXPECT_TRUE(lz->compressFile(work("a"), work("b"), 3, 300000));
    EXPECT_TRUE(refused);
    ASSERT_GE(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "Another operation is already running");
}

TEST_F(QuickLZProcessTest, ProgressFileReadings)
{
    // -1.0 stands for no usable reading: empty text, words and numbers outside 0 to 100 all give
    // it, and so does a missing file. Surrounding white space is ignored, and 100.00 itself is
    // still accepted.
    const struct
    {
        const char *text;
        double reading;
    } cases[] = {{"37.50", 37.5}, {"100.00", 100.0}, {" 0.00\n", 0.0}, {"", -1.0},
                 {"abc", -1.0},   {"-1", -1.0},      {"150", -1.0}};
    for (const auto &c : cases) {
        write(work("p"), c.text);
        EXPECT_EQ(QuickLZProcess::readProgressFile(work("p")), c.reading) << c.text;
    }
    EXPECT_EQ(QuickLZProcess::readProgressFile(work("none")), -1.0);
}

TEST_F(QuickLZProcessTest, AsynchronousRunUsesAnExclusiveProgressFileAndCleansUp)
{
    // The script exits with 9 unless the progress file already exists, so the run succeeds only if
    // the file was created before the tool started.
    const QString tool = writeFakeTool(
        workDir.path(), "[ -f \"$prog\" ] || exit 9; printf 40.00 > \"$prog\"; echo completed");
    lz->setProgramPath(tool);
    QSignalSpy finished(lz.get(), &QuickLZProcess::operationFinished);
    lz->compress(work("a"), work("b"));
    // compress returns before the tool is done, so the test waits for the finished signal.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return finished.count() > 0; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << lz->lastError().toStdString();
    const QStringList args = recordedArguments(tool);
    ASSERT_FALSE(args.isEmpty());
    EXPECT_TRUE(QFileInfo(args.last()).fileName().startsWith("fenrik-quicklz-progress-"));
    EXPECT_EQ(lz->status(), QuickLZProcess::Completed);
}

TEST_F(QuickLZProcessTest, DefaultToolSitsBesideTheProgram)
{
    const QFileInfo tool(QuickLZProcess::defaultProgramPath());
    // The folder is that of the running program, not the current directory, so the place a user
    // starts it from makes no difference.
    EXPECT_EQ(tool.absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
#ifdef Q_OS_WIN
    EXPECT_EQ(tool.fileName(), "lzpack.exe");
#else
    EXPECT_EQ(tool.fileName(), "lzpack");
#endif
}

} // namespace
