/*
 * Crashes a helper process once per test case and inspects what its crash handler leaves on disk,
 * so the test process itself survives. Each test builds a temporary folder, hands it with a limit
 * and a way of dying to runChild, and then compares the terminating signal and the folder's files
 * with what it expects. Two suites are driven by tables, one of signals and one of folder
 * fillings, and a last test covers a folder path that is too long. The child is reaped before
 * anything is read, so the listings and its output are final by then.
 */
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <support/QtPrinters.h>
#include <support/TestData.h>

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

namespace {

struct ChildResult
{
    // Tells a child that never started from one that ran, as both can leave signal at 0.
    bool spawned = false;
    int signal = 0;   // terminating signal, 0 when the child exited
    int exitCode = -1;
    QByteArray output;
};

// Runs the crash helper with stdout captured in a file. posix_spawn rather
// than QProcess, so the terminating signal itself can be checked.
ChildResult runChild(const QString &folder, int limit, const char *how, const QString &outFile)
{
    ChildResult result;
    const QByteArray program = QFile::encodeName(fenrik::test::builtFile(FENRIK_CRASH_CHILD));
    const QByteArray folderArg = QFile::encodeName(folder);
    const QByteArray limitArg = QByteArray::number(limit);
    const QByteArray outPath = QFile::encodeName(outFile);
    // posix_spawn wants non-const pointers and a null at the end. They point into the byte arrays
    // above, which therefore have to live until the spawn call returns.
    char *argv[] = {const_cast<char *>(program.constData()),
                    const_cast<char *>(folderArg.constData()),
                    const_cast<char *>(limitArg.constData()), const_cast<char *>(how), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is opened in the child only. Its stderr stays that of the test run.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // The error comes back as the return value and not through errno. The program path is used as
    // given, without a search of PATH.
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return result;
    result.spawned = true;
    int status = 0;
    // A signal to the test process can interrupt the wait. Without the retry, status would still
    // be 0 and read as a normal exit with code 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    QFile out(outFile);
    if (out.open(QIODevice::ReadOnly))
        result.output = out.readAll();
    return result;
}

QStringList dumpsBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QStringList{QStringLiteral("*.dmp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // Directory iteration has no fixed order, so the lists are sorted to be comparable.
    found.sort();
    return found;
}

QStringList allFilesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Returns void because the ASSERT macros need it. A failed one leaves only this function, so
// callers have to check HasFatalFailure themselves.
void writeFileAged(const QString &path, qint64 ageSeconds)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close(); // a later flush would set the time to now again
    const QDateTime when = QDateTime::currentDateTime().addSecs(-ageSeconds);
    // setFileTime needs an open file, and ReadWrite opens it without truncating.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Anchored at both ends, so a relative path such as "old/20000101000007.dmp" does not match: a new
// dump has to lie directly in the folder.
const QRegularExpression kDumpName(QStringLiteral("^(\\d{14})\\.dmp$"));

struct SignalCase
{
    const char *how;
    int signal;
    const char *name;
};

class CrashHandlerSignals : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(CrashHandlerSignals, CrashLeavesNamedReportAndStillDiesOfTheSignal)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The folder does not exist yet: the handler creates it with its parents.
    const QString folder = tmp.path() + QStringLiteral("/user/FenrikStudio/dmp/");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const ChildResult child =
        runChild(folder, 30, GetParam().how, tmp.path() + QStringLiteral("/out.txt"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_TRUE(child.spawned);
    EXPECT_EQ(child.signal, GetParam().signal) << child.output.constData();

    const QStringList dumps = dumpsBelow(folder);
    ASSERT_EQ(dumps.size(), 1);
    const QRegularExpressionMatch match = kDumpName.match(dumps.first());
    ASSERT_TRUE(match.hasMatch()) << dumps.first().toStdString();
    // The name is the local time of the crash.
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMddhhmmss"));
    ASSERT_TRUE(stamp.isValid());
    // The name holds whole seconds, so the lower bound drops its milliseconds too: with before at
    // 12:00:04.700, a stamp of 12:00:04 still passes.
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, after);

    QFile report(folder + dumps.first());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    // For the segv case on Linux this looks for "signal: 11 (SIGSEGV)".
    EXPECT_TRUE(text.contains(QByteArray("signal: ") + QByteArray::number(GetParam().signal)
                              + " (" + GetParam().name + ")"))
        << text.left(400).constData();
    EXPECT_TRUE(text.contains("backtrace:"));
}

INSTANTIATE_TEST_SUITE_P(Fatal, CrashHandlerSignals,
                         ::testing::Values(SignalCase{"segv", SIGSEGV, "SIGSEGV"},
                                           SignalCase{"abort", SIGABRT, "SIGABRT"},
                                           SignalCase{"fpe", SIGFPE, "SIGFPE"},
                                           SignalCase{"bus", SIGBUS, "SIGBUS"},
                                           SignalCase{"ill", SIGILL, "SIGILL"}),
                         [](const ::testing::TestParamInfo<SignalCase> &p) {
                             return std::string(p.param.name);
                         });

struct LimitCase
{
    const char *label;
    int topLevel;     // dumps directly in the folder
    int inSubFolder;  // dumps in "old/", all older than the top-level ones
    int limit;
    bool expectDeletion;
};

class CrashHandlerLimit : public ::testing::TestWithParam<LimitCase>
{
};

// Existing dumps are named in the reverse order of their ages, so a handler
// that picks by name instead of by time removes the wrong one.
TEST_P(CrashHandlerLimit, RemovesOnlyTheOldestDumpByTime)
{
    const LimitCase &c = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.path() + QStringLiteral("/dmp/");
    int index = 0;
    const int total = c.topLevel + c.inSubFolder;
    QString oldest;
    for (int i = 0; i < total; ++i, ++index) {
        const bool sub = i >= c.topLevel;
        // Twelve fixed digits and a two-digit index give the 14 digits of a dump name: index 7
        // becomes 20000101000007.dmp, aged 3600 + 420 = 4020 seconds.
        const QString name = QStringLiteral("200001010000%1.dmp").arg(index, 2, 10, QLatin1Char('0'));
        const QString rel = sub ? QStringLiteral("old/") + name : name;
        // Age grows with the index: the last name is the oldest file.
        writeFileAged(folder + rel, 3600 + 60 * index);
        if (HasFatalFailure())
            return;
        // Ends as the last file written. For subFolderCounted that is index 29,
        // old/20000101000029.dmp, so the deletion has to reach into the subfolder.
        oldest = rel;
    }
    // Files that are not dumps are neither counted nor removed, even when older.
    writeFileAged(folder + QStringLiteral("notes.txt"), 999999);
    // Near misses of the "*.dmp" pattern: one has a further suffix, the other no dot.
    writeFileAged(folder + QStringLiteral("old/trace.dmp.bak"), 999999);
    writeFileAged(folder + QStringLiteral("old/dmp"), 999999);
    const QStringList before = allFilesBelow(folder);

    // The output file lies beside the dump folder, not in it, so it does not show up in the
    // listing afterwards.
    const ChildResult child = runChild(folder, c.limit, "segv", tmp.path() + QStringLiteral("/out.txt"));
    ASSERT_TRUE(child.spawned);
    EXPECT_EQ(child.signal, SIGSEGV);

    const QStringList after = allFilesBelow(folder);
    QStringList expected = before;
    if (c.expectDeletion)
        expected.removeAll(oldest);
    // The new dump's name depends on the time of the crash, so it is taken from the listing once
    // its form is checked.
    for (const QString &file : after) {
        if (!before.contains(file)) {
            EXPECT_TRUE(kDumpName.match(file).hasMatch()) << file.toStdString();
            expected << file;
        }
    }
    expected.sort();
    EXPECT_EQ(after, expected);
    // Catches a second new dump, which the loop above would accept. One crash removes at most one
    // file: 29 dumps become 30, while 45 stay 45 and are not trimmed to the limit of 30.
    EXPECT_EQ(dumpsBelow(folder).size(), total + (c.expectDeletion ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Folder, CrashHandlerLimit,
    ::testing::Values(LimitCase{"full", 30, 0, 30, true},
                      LimitCase{"belowLimit", 29, 0, 30, false},
                      LimitCase{"overFullKeepsSize", 45, 0, 30, true},
                      LimitCase{"subFolderCounted", 20, 10, 30, true}),
    [](const ::testing::TestParamInfo<LimitCase> &p) { return std::string(p.param.label); });

TEST(CrashHandlerFolder, OverlongFolderGivesNoDumpButStillCrashes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QString folder = tmp.path() + QLatin1Char('/');
    // Adds 11 characters a round until the path has at least 260.
    while (folder.size() < 260)
        folder += QStringLiteral("abcdefghij/");
    const ChildResult child = runChild(folder, 30, "abort", tmp.path() + QStringLiteral("/out.txt"));
    ASSERT_TRUE(child.spawned);
    EXPECT_EQ(child.signal, SIGABRT);
    EXPECT_TRUE(child.output.startsWith("Failed to create directory " + QFile::encodeName(folder)))
        << child.output.constData();
    // Not even the first of the nested folders may exist, so the path has to be refused before any
    // part of it is created.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/abcdefghij")));
}

} // namespace
