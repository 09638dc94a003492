#include <support/BoundedChild.h>
#include <support/ScopedEnvironment.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A child that makes a temporary folder and ends with exit leaves nothing where the parent's
// temporary folders go.
TEST(ChildTempFolder, WhatADeathTestsChildLeavesGoesWithIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir outer;
    ASSERT_TRUE(outer.isValid());
    fenrik::test::ScopedEnvironment environment;
    environment.set("TMPDIR", QFile::encodeName(outer.path()));
    {
        fenrik::test::ChildTempFolder folder;
        EXPECT_EXIT(
            {
                QTemporaryDir left;
                std::exit(left.isValid() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    EXPECT_TRUE(QDir(outer.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << QDir(outer.path())
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
               .join(' ')
               .toStdString();
}

// A child's peak is its own: a parent grown by earlier tests (here by 600 MB it touched)
// does not count against a case whose child spends little.
TEST(BoundedChild, ThePeakIsTheChildsOwn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this body again from its start: only the parent grows.
    const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const std::size_t kParentBytes = child ? 1 : std::size_t(600) << 20;
    const std::unique_ptr<char[]> grown(new char[kParentBytes]);
    std::memset(grown.get(), 1, kParentBytes);
    EXPECT_EXIT(
        {
            const fenrik::test::ChildSpent spent = fenrik::test::childSpent();
            std::fprintf(stderr, "child peak %ld MB\n", spent.peakMb);
            std::_Exit(spent.peakMb > 0 && spent.peakMb < 400 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(grown[kParentBytes - 1], 1);
}

} // namespace
