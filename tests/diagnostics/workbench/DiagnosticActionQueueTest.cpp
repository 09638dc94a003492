/*
 * Checks the queue that defers workbench actions, and the workbench's helpers for slice numbers,
 * output paths and path dumps. The queue tests share one instance(), so each leaves it empty for
 * whichever runs next. The helper tests compare returned values and the folder that asking for a
 * path leaves on disk.
 */
#include <diagnostics/workbench/DiagnosticActionQueue.h>
#include <diagnostics/workbench/DiagnosticWorkbench.h>

#include <support/TempAppData.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(DiagnosticActionQueue, RunsActionsInClickOrderAndLaterOnesAtTheNextDrain)
{
    DiagnosticActionQueue &queue = DiagnosticActionQueue::instance();
    std::vector<std::string> ran;
    queue.append([&] { ran.push_back("first"); });
    queue.append([&] {
        ran.push_back("second");
        // The first drain runs three actions and leaves this one queued, so an action that appends
        // itself again can't keep a drain going forever.
        queue.append([&] { ran.push_back("appended while running"); });
    });
    // The same text again shows that equal actions are not merged.
    queue.append([&] { ran.push_back("first"); });
    queue.runPending();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "first"}));
    EXPECT_FALSE(queue.empty());
    queue.runPending();
    EXPECT_EQ(ran.back(), "appended while running");
    EXPECT_TRUE(queue.empty());
}

TEST(DiagnosticActionQueue, ReleaseDropsQueuedActionsWithoutRunningThem)
{
    auto owned = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owned;
    DiagnosticActionQueue::instance().append([owned] { ++*owned; });
    // The queued closure now holds the last reference, so `watch` expires only once release() has
    // destroyed that closure.
    owned.reset();
    DiagnosticActionQueue::release();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(DiagnosticActionQueue::instance().empty());
}

TEST(Workbench, SliceNumbersFollowAtoi)
{
    EXPECT_EQ(workbench::sliceNumberOf("12abc"), 12);
    EXPECT_EQ(workbench::sliceNumberOf("-3"), -3);
    EXPECT_EQ(workbench::sliceNumberOf("abc"), 0);
    EXPECT_EQ(workbench::sliceNumberOf(""), 0);
}

TEST(Workbench, WritesIntoTheUsersOwnFolderNeverTheWorkingFolder)
{
    fenrik::test::TempAppData appData;
    const std::string path = workbench::outputPath("test.bin");
    const QFileInfo file(QString::fromStdString(path));
    EXPECT_EQ(file.absolutePath(), appData.appDataDir() + QStringLiteral("/workbench"));
    // The added slash keeps a sibling that merely shares the prefix from matching: /tmp/ab starts
    // with /tmp/a but not with /tmp/a/.
    EXPECT_FALSE(file.absoluteFilePath().startsWith(QDir::currentPath() + QLatin1Char('/')));
    const QFileInfo folder(file.absolutePath());
    // Asking for the path has already created the folder.
    EXPECT_TRUE(folder.isDir());
    // The mask keeps the read and write bits of group and others, and an empty result means none
    // of them is set.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

} // namespace

#include <render/primitives/GCodeGeometry.h>

namespace {

TEST(Workbench, DumpsPathsAsNumberedBlocksOfPointsAndColours)
{
    GCodeGeometry first({{1.0f, 2.0f, 3.0f}, {0.5f, -0.25f, 0.0f}}, {{1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 1.0f}});
    GCodeGeometry second({{-1.0f, 0.0f, 10.0f}}, {{0.2f, 0.2f, 0.2f}});
    // Coordinates carry 16 decimals, so the inputs are values a float holds exactly, such as
    // -0.25. Colours carry two, where the inexact 0.2f still prints as 0.20.
    EXPECT_EQ(workbench::pathDumpText({&first, &second}),
              "path_ 0(count:2):\n"
              "1.0000000000000000 2.0000000000000000 3.0000000000000000 1.00 0.00 0.00\n"
              "0.5000000000000000 -0.2500000000000000 0.0000000000000000 0.00 0.50 1.00\n"
              "path_ 1(count:1):\n"
              "-1.0000000000000000 0.0000000000000000 10.0000000000000000 0.20 0.20 0.20\n");
    EXPECT_EQ(workbench::pathDumpText({}), "");
}

} // namespace
