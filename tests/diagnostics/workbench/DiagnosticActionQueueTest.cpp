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
        queue.append([&] { ran.push_back("appended while running"); });
    });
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
    EXPECT_FALSE(file.absoluteFilePath().startsWith(QDir::currentPath() + QLatin1Char('/')));
    const QFileInfo folder(file.absolutePath());
    EXPECT_TRUE(folder.isDir());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

} // namespace
