// The lookups read from a real strace log. Two processes open the two ends of a pipe in the
// file system: the first waits in its open until the second opens the other end, so strace
// writes the first open in two lines ("<unfinished ...>", then "<... openat resumed>"), the
// way a busy program's lookups from several threads come out.

#include "startup/FileTrace.h"

#include <support/Wait.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fenrik::test {
namespace {

TEST(FileLookupLog, ACallSplitByAnotherThreadsCountsOnceItResumes)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is missing; scripts/install-deps installs it";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const QString log = dir.filePath(QStringLiteral("trace.txt"));

    QProcess traced;
    traced.setProcessChannelMode(QProcess::ForwardedChannels);
    traced.start(strace,
                 fileTraceArguments(log, QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"),
                                     QStringLiteral("cat \"$1\" > /dev/null & echo x > \"$1\"; "
                                                    "wait; test -e \"$2\""),
                                     QStringLiteral("sh"), pipe, missing}));
    ASSERT_TRUE(traced.waitForFinished(guardMs(60000)));

    QFile raw(log);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    ASSERT_TRUE(text.contains("resumed>")) << "strace split no call:\n" << text.toStdString();

    int pipeOpens = 0;
    bool missingSeen = false;
    for (const FileLookup &lookup : fileLookups(log)) {
        if (lookup.path == pipe) {
            EXPECT_TRUE(lookup.found);
            ++pipeOpens;
        } else if (lookup.path == missing) {
            EXPECT_FALSE(lookup.found);
            missingSeen = true;
        }
    }
    // The reader's open and the writer's, the one split across two lines among them.
    EXPECT_EQ(pipeOpens, 2) << text.toStdString();
    EXPECT_TRUE(missingSeen) << text.toStdString();
}

} // namespace
} // namespace fenrik::test
