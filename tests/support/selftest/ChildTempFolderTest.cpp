#include <support/BoundedChild.h>
#include <support/ScopedEnvironment.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace
